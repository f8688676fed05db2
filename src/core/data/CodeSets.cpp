/*
 * Translates stored codes into enum values, captions, column names and SQL conditions, and some
 * choices back into codes. The functions keep no changing state, so they can be called in any
 * order. A raw number is checked first, and an unknown one ends as no value, an empty text or 0,
 * depending on the return type. The origin conditions are built in layers: two boxes become a
 * choice, the choice becomes a condition, and the condition gets its leading "and".
 */
#include "core/data/CodeSets.h"

namespace core {

std::optional<CareKind> careKindFromCode(int code) {
    // The cast relies on the enumerators running from 1 to 4 without a gap. AllDayCareKinds (5) is
    // a query parameter, so it gives no kind here.
    if (code >= 1 && code <= 4)
        return static_cast<CareKind>(code);
    return std::nullopt;
}

QString careKindCaption(CareKind kind) {
    switch (kind) {
    case CareKind::RoundTheClock:
        return QStringLiteral("стационар круглосуточный");
    case CareKind::DayPolyclinic:
        return QStringLiteral("дневной при поликлинике");
    case CareKind::HospitalAtHome:
        return QStringLiteral("стационар на дому");
    case CareKind::DayHospital:
        return QStringLiteral("стационар при стационаре");
    }
    // Reached just for a value that is no enumerator. Without a default label, compilers can warn
    // when a new kind is missing from the switch.
    return {};
}

QString careKindCaption(int code) {
    const std::optional<CareKind> kind = careKindFromCode(code);
    return kind ? careKindCaption(*kind) : QString();
}

QString careKindShortCaption(int code) {
    static const char* const captions[] = {"Круглосуточный", "При поликлинике", "На дому",
                                           "При стационаре"};
    // The array follows the order of the codes, so code 3 reads captions[2], "На дому". The check
    // runs before the index is used, which keeps 0 or 5 from reading outside the array.
    return careKindFromCode(code) ? QString::fromUtf8(captions[code - 1]) : QString();
}

QString careKindTitleWords(int code) {
    static const char* const words[] = {"круглосуточный", "дневной при поликлинике", "на дому",
                                        "при стационаре"};
    return careKindFromCode(code) ? QString::fromUtf8(words[code - 1]) : QString();
}

std::optional<PaymentSource> paymentSourceFromCode(int code) {
    // The codes have gaps, so they are listed one by one; a range check from 1 to 7 would let 3, 4
    // and 5 through.
    switch (code) {
    case 1:
    case 2:
    case 6:
    case 7:
        return static_cast<PaymentSource>(code);
    default:
        return std::nullopt;
    }
}

QString paymentSourceName(PaymentSource source) {
    switch (source) {
    case PaymentSource::Oms:
        return QStringLiteral("ОМС");
    case PaymentSource::Budget:
        return QStringLiteral("Бюджет");
    case PaymentSource::HighTech:
        return QStringLiteral("ВМП");
    case PaymentSource::Rehabilitation:
        return QStringLiteral("Реабилитация");
    }
    return {};
}

bool isAcceptedRegister(int see1, int see2) {
    return see1 == ReportStatusAccepted && see2 == ReportStatusAccepted;
}

QString expertStatusMark(int see3) {
    return see3 == ReportStatusAccepted ? QStringLiteral("V") : QString();
}

// The comparison is exact: "00" or "0" with a space counts as out-of-region, just as a null string
// does.
PatientOrigin patientOriginOf(const QString& inogor) {
    return inogor == QLatin1String(LOCAL_ORIGIN_CODE) ? PatientOrigin::Local
                                                      : PatientOrigin::OutOfRegion;
}

QString patientOriginShortName(PatientOrigin origin) {
    return origin == PatientOrigin::Local ? QStringLiteral("мест.") : QStringLiteral("иног.");
}

QString originCondition(OriginChoice choice, const QString& column) {
    switch (choice) {
    case OriginChoice::Local:
        // The macro joins string literals at compile time, so it is given the placeholder, and arg
        // puts in the column name at run time.
        return QStringLiteral(SQL_LOCAL_ORIGIN("%1")).arg(column);
    case OriginChoice::OutOfRegion:
        return QStringLiteral(SQL_OUT_OF_REGION_ORIGIN("%1")).arg(column);
    case OriginChoice::Both:
        break;
    }
    return {};
}

QString andOriginCondition(OriginChoice choice, const QString& column) {
    const QString condition = originCondition(choice, column);
    // The brackets keep the condition one unit within the statement. An empty condition must add
    // nothing at all, since a bare " and ()" would break the SQL.
    return condition.isEmpty() ? QString() : QStringLiteral(" and (") + condition + u')';
}

std::optional<OriginChoice> originChoiceOf(bool local, bool outOfRegion) {
    if (local && outOfRegion) {
        return OriginChoice::Both;
    }
    if (local) {
        return OriginChoice::Local;
    }
    if (outOfRegion) {
        return OriginChoice::OutOfRegion;
    }
    return std::nullopt;
}

QString andOriginCondition(bool local, bool outOfRegion, const QString& column) {
    const std::optional<OriginChoice> choice = originChoiceOf(local, outOfRegion);
    // No tick must not give an empty text, because that means both origins and would keep every
    // register. The false condition leaves the statement valid and selects no rows.
    return choice ? andOriginCondition(*choice, column) : QStringLiteral(" and (1 = 0)");
}

int homeTerritory() {
    // Parsed from the SQL macro so that the number and the statements share one definition.
    return QStringLiteral(SQL_HOME_TERRITORY).toInt();
}

std::optional<SanctionKind> sanctionKindFromCode(int code) {
    if (code >= 1 && code <= 3)
        return static_cast<SanctionKind>(code);
    return std::nullopt;
}

QString sanctionKindName(SanctionKind kind) {
    switch (kind) {
    case SanctionKind::Mek:
        return QStringLiteral("МЭК");
    case SanctionKind::Mee:
        return QStringLiteral("МЭЭ");
    case SanctionKind::Ekmp:
        return QStringLiteral("ЭКМП");
    }
    return {};
}

QString sanctionSumColumn(SanctionKind kind) {
    switch (kind) {
    case SanctionKind::Mek:
        return QStringLiteral("SUM_MEK");
    case SanctionKind::Mee:
        return QStringLiteral("SUM_MEE");
    case SanctionKind::Ekmp:
        return QStringLiteral("SUM_EKMP");
    }
    return {};
}

std::optional<SanctionSource> sanctionSourceFromCode(int code) {
    if (code >= 1 && code <= 3)
        return static_cast<SanctionSource>(code);
    return std::nullopt;
}

QString sanctionSourceName(SanctionSource source) {
    switch (source) {
    case SanctionSource::InsurerToInstitution:
        return QStringLiteral("СМО к МО");
    case SanctionSource::FundToInstitution:
        return QStringLiteral("ТФОМС к МО");
    case SanctionSource::FundToInsurer:
        return QStringLiteral("ТФОМС к СМО");
    }
    return {};
}

namespace {
constexpr int MekWeight = 4;
constexpr int MeeWeight = 1;
constexpr int EkmpWeight = 2;
constexpr int MaxExpertiseCode = 6;
} // namespace

int expertiseCode(SanctionKinds kinds) {
    // The weights make each single kind and each pair distinct: МЭЭ with ЭКМП gives 1 + 2 = 3, МЭК
    // with МЭЭ gives 4 + 1 = 5, МЭК with ЭКМП gives 4 + 2 = 6.
    const int sum =
        (kinds.mek ? MekWeight : 0) + (kinds.mee ? MeeWeight : 0) + (kinds.ekmp ? EkmpWeight : 0);
    // All three kinds add up to 7, which is cut to 6, so a stored 6 does not tell whether МЭЭ was
    // among them.
    return std::min(sum, MaxExpertiseCode);
}

std::optional<QString> expertiseCodeText(int code) {
    // Code 0 is valid and gives a present but empty text, unlike the missing value for -1 or 7.
    // Callers have to test for a value, not for emptiness.
    if (code == 0)
        return QString();
    if (code >= 1 && code <= MaxExpertiseCode)
        return QString::number(code);
    return std::nullopt;
}

int careCondition(int careKind, int paymentSource) {
    switch (careKind) {
    case 1:
        switch (paymentSource) {
        case 1:
            return 1;
        case 6:
            return 11;
        case 7:
            return 12;
        default:
            return 0;
        }
    case 2:
    case 3:
    case 4:
        // Care kind 3 gives 20 + 3 = 23, and the payment source is not looked at, so even an
        // unknown source gets a condition here. For kind 1 an unlisted source such as 2 gives 0.
        return 20 + careKind;
    default:
        return 0;
    }
}

QChar auditActionCode(AuditAction action) {
    switch (action) {
    case AuditAction::Login:
        return QLatin1Char('C');
    case AuditAction::Logout:
        return QLatin1Char('D');
    case AuditAction::Print:
        return QLatin1Char('P');
    }
    // A value that is no enumerator gives the null character, not a space or a letter.
    return {};
}

} // namespace core
