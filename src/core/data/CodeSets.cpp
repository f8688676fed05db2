#include "core/data/CodeSets.h"

#include <algorithm>

namespace core {

std::optional<CareKind> careKindFromCode(int code) {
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
    return {};
}

QString careKindCaption(int code) {
    const std::optional<CareKind> kind = careKindFromCode(code);
    return kind ? careKindCaption(*kind) : QString();
}

QString careKindShortCaption(int code) {
    static const char* const captions[] = {"Круглосуточный", "При поликлинике", "На дому",
                                           "При стационаре"};
    return careKindFromCode(code) ? QString::fromUtf8(captions[code - 1]) : QString();
}

QString careKindTitleWords(int code) {
    static const char* const words[] = {"круглосуточный", "дневной при поликлинике", "на дому",
                                        "при стационаре"};
    return careKindFromCode(code) ? QString::fromUtf8(words[code - 1]) : QString();
}

std::optional<PaymentSource> paymentSourceFromCode(int code) {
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

PatientOrigin patientOriginOf(const QString& inogor) {
    return inogor == QLatin1String(LOCAL_ORIGIN_CODE) ? PatientOrigin::Local
                                                      : PatientOrigin::OutOfRegion;
}

QString patientOriginShortName(PatientOrigin origin) {
    return origin == PatientOrigin::Local ? QStringLiteral("мест.") : QStringLiteral("иног.");
}

bool originMatches(OriginChoice choice, PatientOrigin origin) {
    switch (choice) {
    case OriginChoice::Local:
        return origin == PatientOrigin::Local;
    case OriginChoice::OutOfRegion:
        return origin == PatientOrigin::OutOfRegion;
    case OriginChoice::Both:
        return true;
    }
    return false;
}

QString originCondition(OriginChoice choice, const QString& column) {
    switch (choice) {
    case OriginChoice::Local:
        return column + QStringLiteral(" = " SQL_LOCAL_ORIGIN_CODE);
    case OriginChoice::OutOfRegion:
        return column + QStringLiteral(" <> " SQL_LOCAL_ORIGIN_CODE);
    case OriginChoice::Both:
        break;
    }
    return {};
}

QString andOriginCondition(OriginChoice choice, const QString& column) {
    const QString condition = originCondition(choice, column);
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
    return choice ? andOriginCondition(*choice, column) : QStringLiteral(" and (1 = 0)");
}

int homeTerritory() {
    return QStringLiteral(SQL_HOME_TERRITORY).toInt();
}

std::optional<SelectionMark> selectionMarkFromCode(int code) {
    switch (code) {
    case 0:
    case 10:
    case 20:
    case 21:
    case 30:
    case 40:
        return static_cast<SelectionMark>(code);
    default:
        return std::nullopt;
    }
}

int raiseMark(int current, int proposed) {
    return std::max(current, proposed);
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
    const int sum =
        (kinds.mek ? MekWeight : 0) + (kinds.mee ? MeeWeight : 0) + (kinds.ekmp ? EkmpWeight : 0);
    return std::min(sum, MaxExpertiseCode);
}

std::optional<QString> expertiseCodeText(int code) {
    if (code == 0)
        return QString();
    if (code >= 1 && code <= MaxExpertiseCode)
        return QString::number(code);
    return std::nullopt;
}

std::optional<int> expertiseCodeFromText(const QString& text) {
    if (text.isEmpty())
        return 0;
    if (text.size() == 1 && text[0] >= QLatin1Char('1') &&
        text[0] <= QLatin1Char(char('0' + MaxExpertiseCode)))
        return text[0].unicode() - '0';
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
        return 20 + careKind;
    default:
        return 0;
    }
}

std::optional<LpuGroup> lpuGroupFromCode(int code) {
    if (code >= 1 && code <= 5)
        return static_cast<LpuGroup>(code);
    return std::nullopt;
}

std::optional<CareLevel> careLevelFromUrCost(int urCost) {
    if (urCost >= 1 && urCost <= 5)
        return static_cast<CareLevel>(urCost);
    return std::nullopt;
}

QChar careLevelLetter(CareLevel level) {
    switch (level) {
    case CareLevel::District:
        return QChar(0x0420); // Р
    case CareLevel::Rural:
        return QChar(0x0421); // С
    case CareLevel::City:
        return QChar(0x0413); // Г
    case CareLevel::Clinical:
        return QChar(0x041A); // К
    case CareLevel::Federal:
        return QChar(0x0424); // Ф
    }
    return {};
}

std::optional<CareLevel> careLevelFromLetter(const QString& letter) {
    const QString trimmed = letter.trimmed();
    if (trimmed.size() != 1)
        return std::nullopt;
    for (int urCost = 1; urCost <= 5; ++urCost) {
        const auto level = static_cast<CareLevel>(urCost);
        if (trimmed[0] == careLevelLetter(level))
            return level;
    }
    return std::nullopt;
}

QChar careLevelColumnLetter(CareLevel level) {
    switch (level) {
    case CareLevel::District:
        return QLatin1Char('R');
    case CareLevel::Rural:
        return QLatin1Char('S');
    case CareLevel::City:
        return QLatin1Char('G');
    case CareLevel::Clinical:
        return QLatin1Char('K');
    case CareLevel::Federal:
        return QLatin1Char('F');
    }
    return {};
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
    return {};
}

std::optional<AuditAction> auditActionFromCode(QChar code) {
    switch (code.unicode()) {
    case 'C':
        return AuditAction::Login;
    case 'D':
        return AuditAction::Logout;
    case 'P':
        return AuditAction::Print;
    default:
        return std::nullopt;
    }
}

std::optional<PrintKind> printKindFromCode(int code) {
    if (code >= 1 && code <= 5)
        return static_cast<PrintKind>(code);
    return std::nullopt;
}

std::optional<MtlKind> mtlKindFromCode(int code) {
    if (code == 0 || code == 1)
        return static_cast<MtlKind>(code);
    return std::nullopt;
}

bool isDeathCase(std::optional<int> result, std::optional<int> outcome) {
    return result == 6 || outcome == 9;
}

} // namespace core
