#pragma once

#include "testdata/CaseBuilder.h"

#include <functional>

namespace testdata {

// Makes the registers of the year: for every month, institution and kind of
// register the institution submits (care kind, payment source, origin) one
// register with its cases, as the acceptance program loads them. Most are
// accepted; the last months hold registers still under review, and now and
// then a register was rejected and submitted again.
class RegisterGenerator {
public:
    RegisterGenerator(const Books& books, PersonPool& people, RegisterTables& tables,
                      RegisterKeys& keys, Activity& activity, ActRegistry& acts, Random& random);

    // Calls progress after each month with the month's number.
    void run(const std::function<void(int)>& progress = {});

    int registers() const { return registers_; }
    int cases() const { return cases_; }

private:
    struct Status {
        int see1;
        int see2;
        int see3;
    };
    Status drawStatus(int month);
    void makeRegister(int institution, int kindIndex, int month, Status status, double volume);

    const Books& books_;
    RegisterTables& tables_;
    RegisterKeys& keys_;
    Random& random_;
    CaseBuilder builder_;
    int registers_ = 0;
    int cases_ = 0;
};

} // namespace testdata
