/*
 * Translates between the insurers' enum values, their code texts and their acts codes. insurerCode
 * holds the numbers from which the texts, the lookup and the SQL list are derived, so a changed
 * code needs changing only there.
 */
#include "core/data/RegionalInsurers.h"

#include <QStringList>

namespace core {

int insurerCode(RegionalInsurer insurer) {
    switch (insurer) {
    case RegionalInsurer::First:
        return 2778;
    case RegionalInsurer::Second:
        return 2779;
    case RegionalInsurer::Third:
        return 2989;
    }
    return 0;
}

QString insurerCodeText(RegionalInsurer insurer) {
    return QString::number(insurerCode(insurer));
}

// Compared as text, not as a number: " 2778 " matches, "02778" does not.
std::optional<RegionalInsurer> regionalInsurerOf(const QString& polis) {
    const QString code = polis.trimmed();
    for (RegionalInsurer insurer : RegionalInsurers) {
        if (code == insurerCodeText(insurer)) {
            return insurer;
        }
    }
    return std::nullopt;
}

// An empty argument list gives an empty text, which leaves an `in ()` that SQL does not accept.
QString insurerCodeList(std::initializer_list<RegionalInsurer> insurers) {
    QStringList codes;
    for (RegionalInsurer insurer : insurers) {
        codes << QLatin1Char('\'') + insurerCodeText(insurer) + QLatin1Char('\'');
    }
    return codes.join(QLatin1String(", "));
}

// An unknown code is treated as Third because both end without a value.
std::optional<int> regionalActsCode(const QString& polis) {
    switch (regionalInsurerOf(polis).value_or(RegionalInsurer::Third)) {
    case RegionalInsurer::First:
        return 45001;
    case RegionalInsurer::Second:
        return 45002;
    case RegionalInsurer::Third:
        break;
    }
    return std::nullopt;
}

int actsInsurerCode(const QString& polis) {
    return regionalActsCode(polis).value_or(FundActsCode);
}

} // namespace core
