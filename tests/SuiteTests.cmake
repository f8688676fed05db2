# Read by ctest as it starts (see tests/CMakeLists.txt): registers one test
# per suite of a test program, each run in a process of its own.
#
# A process per suite rather than per test: every process pays for the
# database engine's start (it looks for a character-set library under a
# thousand names) and for Qt's, which was about half of the tests' CPU time,
# and a suite's shared fixture (a generated year) is made once. Tests of one
# suite still get fresh fixtures from gtest; tests of different suites never
# share a process.
#
# Set by the including file: program, program_name, working_dir, environment,
# cmake_command.
if(NOT EXISTS "${program}")
  add_test("${program_name}_NOT_BUILT" "${program_name}_NOT_BUILT")
  return()
endif()

execute_process(
  COMMAND "${cmake_command}" -E env ${environment} "${program}" --gtest_list_tests
  WORKING_DIRECTORY "${working_dir}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_status
  TIMEOUT 120)
if(NOT listing_status EQUAL 0)
  message(WARNING "${program_name} did not list its tests (${listing_status}): ${listing_errors}")
  add_test("${program_name}_LISTING_FAILED" "${program}" --gtest_list_tests)
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot (typed suites
  # add a comment after it); the tests below them are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(test_name "${suite}")
    list(FIND registered_suites "${test_name}" known)
    if(NOT known EQUAL -1)
      set(test_name "${program_name}.${suite}")
    endif()
    list(APPEND registered_suites "${test_name}")
    add_test("${test_name}" "${program}" "--gtest_filter=${suite}.*")
    # A suite whose every test was skipped (a program it needs is missing)
    # shows as skipped (the test programs' main ends with 77 then); one with
    # a passing test passes, and one with a failing test fails.
    set_tests_properties("${test_name}" PROPERTIES
      WORKING_DIRECTORY "${working_dir}"
      ENVIRONMENT "${environment}"
      SKIP_RETURN_CODE 77
      TIMEOUT 900)
  endif()
endforeach()
