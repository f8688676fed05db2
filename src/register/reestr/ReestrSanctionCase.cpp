#include "register/reestr/ReestrSanctionCase.h"

#include "core/data/CodeSets.h"

namespace reg {

namespace {

constexpr int kFundCode = 45;

std::optional<int> regionalInsurerCode(const QString& polis) {
    const QString code = polis.trimmed();
    if (code == QLatin1String("2778")) {
        return 45001;
    }
    if (code == QLatin1String("2779")) {
        return 45002;
    }
    return std::nullopt;
}

int intOf(const RowValue& row, const char* field) {
    return row(QLatin1String(field)).toInt();
}

QString textOf(const RowValue& row, const char* field) {
    return row(QLatin1String(field)).toString().trimmed();
}

} // namespace

int SmoCodeForCase(const QString& polis) {
    return regionalInsurerCode(polis).value_or(kFundCode);
}

int SmoCodeForBatch(const QString& polis, int inogor) {
    if (inogor != 0) {
        return kFundCode;
    }
    return regionalInsurerCode(polis).value_or(0);
}

SanctionCase SanctionCaseFromRow(const RowValue& row) {
    SanctionCase c;
    c.UslOk = core::careCondition(intOf(row, "TIP_STAC"), intOf(row, "OPLAT"));
    c.Repn = intOf(row, "REPN");
    c.IdCase = intOf(row, "IDCASE");
    c.ExpertCode = textOf(row, "EXPERT").left(1);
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
    item.SmoCode = SmoCodeForBatch(textOf(row, "POLIS"), textOf(row, "INOGOR").toInt());
    item.Mcod = textOf(row, "MCOD").left(6);
    item.Repn = intOf(row, "REPN");
    item.DateEnd = row(QStringLiteral("DATE_END")).toDate();
    item.UslOk = core::careCondition(intOf(row, "TIP_STAC"), intOf(row, "OPLAT"));
    item.Cost = row(QStringLiteral("COST")).toDouble();
    return item;
}

} // namespace reg
