#pragma once

#include "testdata/People.h"
#include "testdata/RegionCatalog.h"

#include <QDate>

#include <vector>

namespace testdata {

class Activity;
class ActRegistry;
class Books;
class Random;
struct RegisterKeys;
struct RegisterTables;
struct Sanction;
struct SanctionTotals;

// The register a case is built for.
struct RegisterContext {
    int repn;
    int institution; // index into Books::institutions()
    catalog::RegisterKind kind;
    QDate begin;
    QDate end;
    bool accepted;
    int careCondition; // USL_OK of its sanctions; 0: the acts database takes none
};

struct CaseTotals {
    qint64 paidKopecks = 0;     // MTLCOSTMTL
    qint64 withheldKopecks = 0; // МЭК
};

// Builds one treated case with its sheets and everything under them, and
// its sanctions, and stages the rows in the register tables.
class CaseBuilder {
public:
    CaseBuilder(const Books& books, PersonPool& people, RegisterTables& tables, RegisterKeys& keys,
                Activity& activity, ActRegistry& acts, Random& random);

    CaseTotals build(const RegisterContext& context);

    struct Sheet; // one stage of the stay (CaseSheet.h)

    // The stay as a whole, decided before its sheets.
    struct Stay {
        QDate admission;
        QDate discharge;
        int span = 0; // days from admission to discharge
        int sheets = 1;
        int firstBed = 0;
        bool emergency = false;
        bool death = false;
        Person patient;
        int age = 0;
        int ageDays = 0;
        int daysSinceLast = -1; // since the patient's previous discharge
        QString firstDiagnosis; // of the first sheet
        bool firstThisYear = true;
    };

    // Money and bed-days of a case over its sheets.
    struct Sums {
        qint64 paid = 0;    // lines: cost and extra payment
        qint64 cost = 0;    // lines: cost
        int bedDays = 0;    // lines
        int allBedDays = 0; // all sheets
    };

private:
    Stay planStay(const RegisterContext& context);
    std::vector<Sheet> planSheets(const RegisterContext& context, const Stay& stay);
    void planCare(const RegisterContext& context, const Stay& stay, Sheet& sheet);
    void priceSheet(const RegisterContext& context, const Stay& stay, Sheet& sheet);
    int chooseBed(const RegisterContext& context);
    int nextBed(const RegisterContext& context, const Stay& stay, int current);
    Sums sumLines(const RegisterContext& context, const Stay& stay,
                  const std::vector<Sheet>& sheets);
    int selectionMark(const Stay& stay, const Sheet& last);

    // The rows (CaseRows.cpp).
    void stageCase(const RegisterContext& context, const Stay& stay,
                   const std::vector<Sheet>& sheets, const Sums& sums, const SanctionTotals& totals,
                   int illness);
    void stageSheet(const RegisterContext& context, const Sheet& sheet, int illness);
    void stageSheetChildren(const RegisterContext& context, const Sheet& sheet, int illness,
                            int sheetId);
    void stageParent(const RegisterContext& context, const Person& parent, int illness);
    qint64 stageSanctions(const RegisterContext& context, const Stay& stay,
                          const std::vector<Sanction>& sanctions, qint64 paid, int illness);

    const Books& books_;
    PersonPool& people_;
    RegisterTables& tables_;
    RegisterKeys& keys_;
    Activity& activity_;
    ActRegistry& acts_;
    Random& random_;
    std::vector<int> caseNumbers_; // per institution: IDCASE and the history numbers
};

} // namespace testdata
