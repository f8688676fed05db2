#pragma once

#include <QDate>
#include <QString>

#include <optional>

// What the acts database holds, as the windows and commands read and write it.
namespace core::acts {

// One register of a year database: ID_REPORT = REPORTS.REPN, DATE_REPORT = REPORTS.DATE_END.
struct RegisterRef {
    int reportNo = 0;
    QDate reportDate;
};

// One case of a register: IDCASE = STACION.ID_ILL. Case keys of different
// years may meet in the acts database, so a case is named with its register.
struct CaseRef {
    int caseId = 0;
    RegisterRef report;
};

// A row of SANK. Amounts are kept to kopecks by the database.
struct SanctionRow {
    int code = 0;          // S_CODE; given by the database when a sanction is added
    int careCondition = 0; // USL_OK
    int reportNo = 0;      // ID_REPORT
    QDate reportDate;      // DATE_REPORT
    int caseId = 0;        // IDCASE
    QString mcod;
    std::optional<int> insurer;     // SMO
    double sum = 0;                 // S_SUM
    double penalty = 0;             // S_PENALTY
    int kind = 0;                   // S_TIP: 1 МЭК, 2 МЭЭ, 3 ЭКМП
    std::optional<int> basis;       // S_OSN
    QString comment;                // S_COM
    int source = 0;                 // S_IST; 0 while not yet known
    std::optional<double> caseCost; // SUMV
    std::optional<int> reasonGroup; // PARAM_GROUP
    std::optional<int> actId;       // ID_AKT: empty free, -1 register not accepted, above 0 the act
};

// A sanction as the sanctions dialog lists it.
struct ListedSanction {
    SanctionRow row;
    QString actNumber;       // empty without an act
    QString reasonGroupText; // "ID - FullName"; empty without a group
};

// The sums of one case's sanctions by kind; empty for a kind it has none of.
struct CaseSums {
    std::optional<double> mek;
    std::optional<double> mee;
    std::optional<double> ekmp;

    std::optional<double> ofKind(int kind) const {
        return kind == 1 ? mek : kind == 2 ? mee : kind == 3 ? ekmp : std::nullopt;
    }
};

// The act mark of one sanction; found is false when no such sanction exists.
struct SanctionActMark {
    bool found = false;
    std::optional<int> actId;
};

struct ReasonGroup {
    int id = 0;
    QString fullName;
    QString text; // "ID - FullName", as the reason box shows it
};

struct ViolationCode {
    int kod = 0;  // = S_OSN
    QString code; // such as "3.2.3"
};

// A sanction in an act with the code of its violation.
struct ActedViolation {
    int sanctionCode = 0;
    int basis = 0;
    QString violationCode;
};

// A register with sanctions outside any act and their mark: 0 free, -1 not accepted.
struct RegisterActState {
    RegisterRef report;
    int actMark = 0;
};

// A case whose sanctions do not yet know the case's cost (SUMV).
struct CaseWithoutCost {
    int caseId = 0;
    int year = 0; // of DATE_REPORT: which year database holds the case
    int reportNo = 0;
};

// One count of the questionnaire table.
struct SelectionRow {
    int ageGroup = 0;
    int count = 0;
    QString mcod;
    int sex = 0; // 0 men, 1 women
    QString insurerCode;
    int careKind = 0; // 1 round the clock, 2 day stay
};

} // namespace core::acts
