#pragma once

// Header only: the platform benchmarks link the platform layer alone.

#include <cstdio>
#include <cstring>

namespace bench {

// True when the command line asks for help ("--help" or "-h" anywhere).
inline bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return true;
        }
    }
    return false;
}

// Prints "usage: PROGRAM OPTIONS" and, when given, what the benchmark does,
// on standard output: the answer to --help, after which it exits with 0
// without measuring anything.
inline void printUsage(const char* program, const char* options, const char* about = nullptr) {
    std::printf("usage: %s%s\n", program, options);
    if (about) {
        std::printf("%s\n", about);
    }
}

} // namespace bench
