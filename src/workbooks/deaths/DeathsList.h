#pragma once

#include "workbooks/kit/MonthPeriod.h"
#include "workbooks/kit/UserTalk.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace core {
class ReportQueries;
}
namespace platform::sheet {
class Workbook;
}

// The list of cases that ended in death, with the lethal mark it gives them
// and, on request, their hand-over to the expertise of the quality of care
// (ЭКМП). Runs without a window: the form only collects the options.
namespace workbooks {

// One case handed to the ЭКМП, every value taken from the case itself.
struct ExpertiseCase {
    int IdCase = 0;
    int IdIll = 0;
    int SmoCode = 0;
    int Repn = 0;
    QDate DateEnd;
    int UslOk = 0; // CareCondition
    QString Mcod;
    double PaidSum = 0;  // what the register paid for the case
    QString ExpertCode;  // the case's EXPERT when handed over
    int Source = 1;      // SanctionSource
    int ParamGroup = 10; // reason group of lethal cases
};

struct ExpertiseOutcome {
    enum class Status { Added, Skipped, Failed };
    Status status = Status::Failed;
    QString message; // why it failed
};

// What the list needs of the sanctions, which live in another part of the
// program: whether the user may add an ЭКМП, and the adding itself.
struct ExpertiseHooks {
    std::function<bool()> mayAdd;
    std::function<ExpertiseOutcome(const ExpertiseCase&)> add;
};

struct DeathsOptions : MonthPeriod {
    int payMode = 1;
    bool allLpu = false;
    int lpuId = 0;
    bool smoSort = false;
    bool local = true;
    bool outOfRegion = true;
    bool toExpertise = false;
    bool expFilter = false;
    int whoDetail = 1;
    QString excelPath;
};

struct DeathCase {
    int lpu = 0;
    int idIll = 0;
    int idCase = 0;
    int repn = 0;
    int tipStac = 0;
    int oplat = 0;
    QString nomib, seria, number, family, name, father;
    QDateTime dr, inStac, outStac;
    QDate dateEnd;
    int vozrast = 0;
    QString punct, strit, house, courp, flat;
    QString polis, lpuName, stName, profilName, diagnosis, mcod, expertText;
    double cost = 0; // every sheet of the case
};

// The source of the sanctions the list adds: "ТФОМС к МО" for the fund's
// experts (Who_Detail 2), else "СМО к МО".
int ExpertiseSource(int whoDetail);
// The query text ordered by the insurer first: " s.polis," after the first
// "group by" and the first "order by".
QString InsurerFirstOrder(const QString& sql);

// The cases of the period, as the options choose them.
QList<DeathCase> ReadDeathCases(core::ReportQueries& zr, const DeathsOptions& options);
// Raises each case's selection mark to 40; returns how many rose.
int RaiseLethalMarks(core::ReportQueries& zr, const QList<DeathCase>& cases);
// The case as the sanctions get it, read afresh: its paid sum and current
// expertise code.
ExpertiseCase ExpertiseCaseOf(core::ReportQueries& zr, const DeathCase& c, int whoDetail);

// Counts of a run, for the closing message.
struct DeathsReport {
    int listed = 0;
    bool confirmed = false; // the user agreed to marks (and sanctions)
    int marked = 0;
    int added = 0;
    int skipped = 0;
    QStringList failures;
};
QString DeathsReportText(const DeathsReport& report, bool toExpertise);

// Fills the list into the workbook of "t22_15.xlt".
void WriteDeathsWorkbook(platform::sheet::Workbook& book, const QList<DeathCase>& cases,
                         const DeathsOptions& options, const QMap<QString, QString>& insurerNames);
// The short names of the region's first two insurers by code.
QMap<QString, QString> RegionalInsurerNames(core::ReportQueries& zr);

// "Сформировать": checks the options, reads the list, asks before it marks
// and hands over, writes the workbook and says what it did (through `talk`). Nothing when it
// stopped with a message. Database errors go to the caller.
std::unique_ptr<platform::sheet::Workbook> BuildDeathsList(core::ReportQueries& zr,
                                                           const DeathsOptions& options,
                                                           const ExpertiseHooks& hooks,
                                                           UserTalk& talk);

} // namespace workbooks
