#pragma once

// GemoSvod: the haemodialysis (гемодиализ) summary (свод).

#include "workbooks/kit/GeneratorRun.h"

#include <QDate>

#include <vector>

// Haemodialysis summary (analysis 27): for one institution the patients
// with service sheets in the accepted compulsory-insurance registers of the
// period and care type, with the number and cost of their services, in
// three lists: sheets under a standard of care, service-only sheets of
// patients who were in round-the-clock care of the same institution at the
// same time, and the other service-only sheets.
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeGemoSvod(GeneratorRun& run);

struct TGemoRec {
    QString shortName;
    QDate birth;
    int count = 0;
    double amount = 0;
};

struct GemoLists {
    std::vector<TGemoRec> a; // under a standard of care
    std::vector<TGemoRec> b; // during a round-the-clock stay
    std::vector<TGemoRec> c; // the rest
};

// A standard code that names a standard: neither empty nor zero.
bool HasStandard(const QString& code);

extern const char* const SQLFindReps27;
extern const char* const gemoq;
extern const char* const gemoCasesWithoutStandard;
extern const char* const gemoRoundTheClockStays;

inline constexpr const char* kNoGemoRegisters = "За выбранный период не принято ни одного отчета";
inline constexpr const char* kNoGemoCases =
    "Не найдено ни одного случая оказания услуги гемодиализа";

} // namespace workbooks
