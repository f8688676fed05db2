#pragma once

#include "workbooks/kit/GeneratorRun.h"

// Summary forms filled from database procedures and queries: insured
// shares by institution (20), patients treated (21), volumes of care (22),
// costs by diagnosis range (23), and the register of invoices with plan
// columns (77).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeOms10(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeEcon10(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeEcon12(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeEcon13(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeGosZadanie(GeneratorRun& run);

// The bounds of a diagnosis range "C00-C97": the first code and the last
// followed by "9"; a single code "K35" stands for itself ("K35", "K359").
struct DiagnosisBounds {
    QString d1;
    QString d2;
};
DiagnosisBounds DiagnosisRange(const QString& text);

// The care-type words of the patients-treated form; empty for another kind.
QString Econ10CareText(int careType);

extern const char* const Econ13;

} // namespace workbooks
