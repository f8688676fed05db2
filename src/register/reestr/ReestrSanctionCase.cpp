/*
 * Translates a register row, read field by field through a RowValue callback, into the structures
 * the sanctions dialogs work with. SanctionCaseFromRow serves a single case and ZapItemFromRow one
 * item of a batch. Both derive the care condition alike but take the insurer code by different
 * rules, so the same row can carry different codes on the two paths.
 */
#include "register/reestr/ReestrSanctionCase.h"

#include "core/data/CodeSets.h"
#include "core/data/RegionalInsurers.h"

namespace reg {

namespace {

// A null or non-numeric value comes out as 0, with no sign that it was missing.
int intOf(const RowValue& row, const char* field) {
    return row(QLatin1String(field)).toInt();
}

QString textOf(const RowValue& row, const char* field) {
    return row(QLatin1String(field)).toString().trimmed();
}

} // namespace

int SmoCodeForCase(const QString& polis) {
    return core::actsInsurerCode(polis);
}

int SmoCodeForBatch(const QString& polis, core::PatientOrigin origin) {
    // The origin is tested first, so the policy of an out-of-region case is not looked at.
    if (origin == core::PatientOrigin::OutOfRegion) {
        return core::FundActsCode;
    }
    return core::regionalActsCode(polis).value_or(0);
}

SanctionCase SanctionCaseFromRow(const RowValue& row) {
    SanctionCase c;
    c.UslOk = core::careCondition(intOf(row, "TIP_STAC"), intOf(row, "OPLAT"));
    c.Repn = intOf(row, "REPN");
    c.IdCase = intOf(row, "IDCASE");
    c.ExpertCode = textOf(row, "EXPERT").left(1);
    // textOf trims before the cut, so leading blanks do not use up any of the six characters.
    c.Mcod = textOf(row, "MCOD").left(6);
    c.DateEnd = row(QStringLiteral("DATE_END")).toDate();
    c.PaidSum = row(QStringLiteral("COST")).toDouble();
    c.IdIll = intOf(row, "ID_ILL");
    c.SmoCode = SmoCodeForCase(textOf(row, "POLIS"));
    return c;
}

rZapList ZapItemFromRow(const RowValue& row) {
    rZapList item;
    item.IdIll = intOf(row, "ID_ILL");
    item.SmoCode = SmoCodeForBatch(textOf(row, "POLIS"),
                                   core::patientOriginOf(textOf(row, "INOGOR").trimmed()));
    item.Mcod = textOf(row, "MCOD").left(6);
    item.Repn = intOf(row, "REPN");
    item.DateEnd = row(QStringLiteral("DATE_END")).toDate();
    item.UslOk = core::careCondition(intOf(row, "TIP_STAC"), intOf(row, "OPLAT"));
    item.Cost = row(QStringLiteral("COST")).toDouble();
    return item;
}

} // namespace reg
