#pragma once

#include "platform/ui/ScriptedResponder.h"
#include "support/DataModuleTest.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"
#include "workbooks/kit/GeneratorRun.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace platform::sheet {
class Workbook;
class Worksheet;
} // namespace platform::sheet

// A year (2025) with three institutions and hand-made registers:
//
//   3 "ЦРБ Третья", level Р
//     300 January, local, accepted; cases 3001 (insurer 2778: sheets A, B
//         and the budget sheet E) and 3002 (2779: C, D and the budget F)
//     301 March, out-of-region, accepted; case 3011 (other insurer: G); the
//         patient of 3011 is the patient of 3001
//     302 February, not accepted; case 3021 (sheet H): never counted
//   27 "Госпиталь ветеранов", level Г; departments 2 "Кардиология",
//     5 "Хирургия", 8 "Неврология" (no cases)
//     400 February, local, accepted; cases 4001..4005 (sheets m1..m5)
//   9 "Больница Девятая": 900 March, day care at the polyclinic, accepted;
//     cases 9001, 9002 (insurer 2778)
//
// Every figure a test expects is worked out from these rows in the test.
class WorkbookFixture {
public:
    WorkbookFixture();
    platform::fb::Database& db() { return year_.db(); }
    QString path() const { return year_.path(); }

    // A run of institution `lpu` for the months of 2025, round-the-clock
    // care, payment source 1, the templates of the build.
    workbooks::GeneratorRun run(int number, int lpu, int fromMonth, int toMonth);
    // Saves the workbook and opens the file again, as the user would see it.
    std::unique_ptr<platform::sheet::Workbook> readBack(platform::sheet::Workbook& book);
    // Runs the generator and reads its workbook back; null when it made none.
    std::unique_ptr<platform::sheet::Workbook> generate(const workbooks::Generator& generator,
                                                        workbooks::GeneratorRun run);

private:
    testsupport::YearDatabase year_;
    testsupport::TempDir dir_;
    int saved_ = 0;
};

// Cells of a sheet row from `first` to `last` as their text, "|"-joined.
QString sheetRow(platform::sheet::Worksheet& sheet, int row, int first, int last);

// A test of generators on the fixture's year and the rows of its own
// scripts (run in order); their messages are answered, not shown.
class GeneratorTest : public ::testing::Test {
protected:
    explicit GeneratorTest(std::initializer_list<const char*> scripts = {});

    // Runs the generator and reads its workbook back; a failure when it made none.
    std::unique_ptr<platform::sheet::Workbook> generate(const workbooks::Generator& generator,
                                                        workbooks::GeneratorRun run);

    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

// A report form's test: the data module on a private year of 2025 with the
// test's rows, the templates of the build, no workbook opened on the
// desktop and none shown yet.
class ReportFormTest : public testsupport::DataModuleTest {
protected:
    void openYear2025(const QString& rows);
};
