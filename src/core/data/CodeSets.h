#pragma once

#include <QChar>
#include <QString>

#include <optional>

// The code sets stored in the main and acts databases, with the mappings
// between them that several windows need. The database columns hold plain
// numbers and letters; the *FromCode functions are where an unknown value is
// noticed (they give no value for it).
namespace core {

// ---- Kind of care (REPORTS.TIP_STAC, PLANINDEX.TS, STACIONAR.ID) -----------

enum class CareKind {
    RoundTheClock = 1,
    DayPolyclinic = 2, // day stay at a polyclinic
    HospitalAtHome = 3,
    DayHospital = 4, // day stay at a hospital
};

// Passed as a query parameter in place of a kind: all day kinds (2, 3, 4).
inline constexpr int AllDayCareKinds = 5;

std::optional<CareKind> careKindFromCode(int code);
inline int code(CareKind kind) {
    return static_cast<int>(kind);
}
// Caption of the main window's radio button ("стационар круглосуточный", ...).
QString careKindCaption(CareKind kind);
// The same by code; empty for a code that is no kind.
QString careKindCaption(int code);
// The analysis form's short caption: "Круглосуточный", "При поликлинике",
// "На дому", "При стационаре"; empty for a code that is no kind.
QString careKindShortCaption(int code);
// The words of a title: "круглосуточный", "дневной при поликлинике", "на
// дому", "при стационаре"; empty for a code that is no kind.
QString careKindTitleWords(int code);

// ---- Payment source (OPLAT of REPORTS, MTL, PLANINDEX, PASS_LPU) -----------

enum class PaymentSource {
    Oms = 1, // compulsory medical insurance
    Budget = 2,
    HighTech = 6, // high-tech care (ВМП)
    Rehabilitation = 7,
};

std::optional<PaymentSource> paymentSourceFromCode(int code);
inline int code(PaymentSource source) {
    return static_cast<int>(source);
}
// Name as VIDOPLAT.NAIM holds it: "ОМС", "Бюджет", "ВМП", "Реабилитация".
QString paymentSourceName(PaymentSource source);

// ---- Acceptance status (REPORTS.SEE1 insurance, SEE2 economists, SEE3
// experts; names in SEEOMS, SEEECON, SEEEXP) ---------------------------------

inline constexpr int ReportStatusAccepted = 1;
// The same rule as SQL text, for statements written as literals: the
// register whose columns are named with `prefix` ("r.", or "" for a list's
// own columns) is accepted by both departments.
#define SQL_STATUS_ACCEPTED "1"
#define SQL_ACCEPTED_REGISTER(prefix)                                                              \
    prefix "see1 = " SQL_STATUS_ACCEPTED " and " prefix "see2 = " SQL_STATUS_ACCEPTED
static_assert(SQL_STATUS_ACCEPTED[0] - '0' == ReportStatusAccepted && SQL_STATUS_ACCEPTED[1] == 0);

// A register is accepted when both the insurance department and the
// economists accepted it; the experts' status does not count.
bool isAcceptedRegister(int see1, int see2);
// What the report lists show for the experts' status: "V" when accepted.
QString expertStatusMark(int see3);

// ---- Patient origin (REPORTS.INOGOR) ---------------------------------------

enum class PatientOrigin { Local, OutOfRegion };

// The rule as SQL text, for statements written as literals: a register is
// local when its INOGOR is '0', and out-of-region with any other code ('1',
// '2', ...) and with none at all. SQL's "<>" is unknown for NULL and would
// drop such a register from both parts, so the out-of-region side is
// "is distinct from". originCondition builds the same text at run time; the
// stored procedures write the same two conditions.
#define LOCAL_ORIGIN_CODE "0"
#define SQL_LOCAL_ORIGIN_CODE "'" LOCAL_ORIGIN_CODE "'"
#define SQL_LOCAL_ORIGIN(column) column " = " SQL_LOCAL_ORIGIN_CODE
#define SQL_OUT_OF_REGION_ORIGIN(column) column " is distinct from " SQL_LOCAL_ORIGIN_CODE
// 1 for an out-of-region register, 0 for a local one (the YESNO key).
#define SQL_OUT_OF_REGION_FLAG(column) "iif(" SQL_LOCAL_ORIGIN(column) ", 0, 1)"

// "0" is local; every other value, empty or NULL included, is out-of-region.
PatientOrigin patientOriginOf(const QString& inogor);
// "мест." or "иног." as the report lists show it.
QString patientOriginShortName(PatientOrigin origin);

// The origin choice of the selections: 0 local, 1 out-of-region, 2 both.
enum class OriginChoice { Local = 0, OutOfRegion = 1, Both = 2 };
// The SQL condition that keeps the registers of a choice, on the origin
// column `column` (such as "r.inogor"): "r.inogor = '0'", "r.inogor is
// distinct from '0'" (every code but "0", and NULL, is out-of-region), or
// empty for both, so local and out-of-region always add up to both. The
// column is text and is compared as text, so an odd code never breaks the
// query.
QString originCondition(OriginChoice choice, const QString& column);
// The same to follow other conditions: " and (r.inogor = '0')", or empty.
QString andOriginCondition(OriginChoice choice, const QString& column);
// The choice of a pair of boxes "local" and "out-of-region"; none when
// neither is ticked.
std::optional<OriginChoice> originChoiceOf(bool local, bool outOfRegion);
// The condition of a pair of boxes, to follow other conditions: as
// andOriginCondition, and one that keeps no register when neither is ticked.
QString andOriginCondition(bool local, bool outOfRegion, const QString& column);

// ---- Child (STACION.VOZRAST, DR, IN_STAC) ----------------------------------

// A patient is a child while under 18 full years on the day of admission:
// by the case's age VOZRAST where it is known, else by the birth date DR on
// the admission day IN_STAC (the discharge day OUT_STAC where IN_STAC is
// missing). With neither age nor birth date the patient is never a child
// and counts with the adults. The rule as SQL text on the case's columns
// named with `prefix` ("s.", or "" for a list's own columns): 1 for a child,
// 0 otherwise, never NULL, so "= 0" keeps exactly the adults. The stored
// procedures that count children write the same expression.
#define SQL_CHILD_FLAG(prefix)                                                                     \
    "iif(" prefix "vozrast < 18 or (" prefix "vozrast is null and dateadd(18 year to " prefix      \
    "dr) > coalesce(" prefix "in_stac, " prefix "out_stac)), 1, 0)"
#define SQL_CHILD(prefix) SQL_CHILD_FLAG(prefix) " = 1"

// ---- Home region (COMPANY.TERR_CODE, STACION.POL_OBL) -----------------------

// The territory code of the fund's own region: its insurers carry it
// (COMPANY.TERR_CODE), and a policy issued here names it (STACION.POL_OBL,
// text). SQL_HOME_TERRITORY is the code as a number in SQL text.
#define SQL_HOME_TERRITORY "1137"
int homeTerritory();

// ---- Selection mark (STACION.VASEXP) ---------------------------------------

enum class SelectionMark {
    None = 0,
    OverLongStay = 10,
    RepeatedAfter29Days = 20, // repeated stay after 29 to 30 days
    RepeatedWithin28Days = 21,
    OverShortStay = 30,
    Lethal = 40,
};

inline int code(SelectionMark mark) {
    return static_cast<int>(mark);
}

// ---- Sanctions: kind (sank.S_TIP) and source (sank.S_IST) ------------------

enum class SanctionKind {
    Mek = 1,  // medical-economic control (МЭК)
    Mee = 2,  // medical-economic expertise (МЭЭ)
    Ekmp = 3, // expertise of the quality of care (ЭКМП)
};

std::optional<SanctionKind> sanctionKindFromCode(int code);
inline int code(SanctionKind kind) {
    return static_cast<int>(kind);
}
// "МЭК", "МЭЭ", "ЭКМП".
QString sanctionKindName(SanctionKind kind);
// The STACION column that sums the case's sanctions of the kind:
// "SUM_MEK", "SUM_MEE", "SUM_EKMP".
QString sanctionSumColumn(SanctionKind kind);

enum class SanctionSource {
    InsurerToInstitution = 1, // "СМО к МО"
    FundToInstitution = 2,    // "ТФОМС к МО"
    FundToInsurer = 3,        // "ТФОМС к СМО"
};

// 0 (a source not yet known) and any other unknown value give no source.
std::optional<SanctionSource> sanctionSourceFromCode(int code);
inline int code(SanctionSource source) {
    return static_cast<int>(source);
}
QString sanctionSourceName(SanctionSource source);

// ---- Expertise code (STACION.EXPERT, texts in EXPERT_LOCKUP) ---------------

// The kinds of sanction a case has.
struct SanctionKinds {
    bool mek = false;
    bool mee = false;
    bool ekmp = false;
};

// 4 for МЭК + 1 for МЭЭ + 2 for ЭКМП, at most 6; 0 for none.
int expertiseCode(SanctionKinds kinds);
// The one-digit text stored in EXPERT: "1".."6", empty for 0. A code outside
// 0..6 gives no text.
std::optional<QString> expertiseCodeText(int code);

// ---- Care condition of the acts database (sank.USL_OK) ---------------------

// Round-the-clock care paid from source 1, 6 or 7 gives 1, 11 or 12; the
// day kinds 2, 3, 4 give 22, 23, 24 whatever the source; any other
// combination gives 0, a condition the acts database does not know.
int careCondition(int careKind, int paymentSource);

// ---- Event journal (AUDIT.USER_ACTION, AUDIT.TYPE_P) -----------------------

enum class AuditAction { Login, Logout, Print };

// 'C', 'D', 'P'.
QChar auditActionCode(AuditAction action);

// What was printed (TYPE_P of a print event).
enum class PrintKind {
    Register = 1,
    StatisticalCard = 2,
    Sheet = 3,
    ServiceSheet = 4, // sheet for a service
    FrequencyAnalysis = 5,
};

inline int code(PrintKind kind) {
    return static_cast<int>(kind);
}

} // namespace core
