#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace platform::fb {
class Database;
}

// The plans as dBase IV exchange files between the fund's databases: the
// plan by profile as "ProfPlan.dbf", its months as "PlanIdx.dbf" and their
// adults/children split as "PlanDiv.dbf"; the general plan as
// "PlanCommon.dbf". Exports cover whole tables; text is in the OEM code page.
namespace refbooks {

// A file that cannot be written or read, or a value that does not fit its
// field; the text is for the user.
class PlanExchangeError : public std::runtime_error {
public:
    explicit PlanExchangeError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

using ExchangeProgress = std::function<void(int done, int total)>;

const QStringList& planFileNames(); // ProfPlan, PlanIdx, PlanDiv, in this order
extern const char* const kPlanCommonFile;

// The numbers the plan files can hold only rounded: a numeric field of a
// dBase file takes at most 20 characters, and a value such as 1/3 beside a
// large one of its column leaves too few for its decimals. One line per
// record and field ("Файл ProfPlan.dbf, запись 7, поле LONGTM: хранится
// 0.3333333333333333, будет записано 0.333333333333333"); empty when every
// number is written as stored.
QStringList planExportRoundings(platform::fb::Database& db);
// The question put before an export that rounds (ends with "Продолжить?").
QString planExportRoundingQuestion(const QStringList& roundings);
// Writes the three plan files into the folder, all of them or none. A
// number that fits only rounded is written so when its line (as
// planExportRoundings gives it) is among `agreedRoundings`; any other
// refuses the export, naming its file, record and field.
void exportPlanFiles(platform::fb::Database& db, const QString& folder,
                     const ExchangeProgress& progress = {},
                     const QStringList& agreedRoundings = {});
// The first of the three plan files missing beside the chosen one; empty
// when all are there.
QString missingPlanFile(const QString& chosenFile);
// What an import of the plan files would do to the database: the years it
// replaces, the rows it removes (of those years, missing from the files)
// and the rows it adds (in the files, missing from the database), and how
// many added rows will lack the columns the files do not carry.
struct PlanImportSummary {
    QList<int> years;
    int plansRemoved = 0;
    int monthsRemoved = 0;
    int splitsRemoved = 0;
    int plansAdded = 0;
    int monthsAdded = 0;
    int splitsAdded = 0;
    int plansLacking = 0;  // children's beds, dates, calculated beds: empty
    int monthsLacking = 0; // comments: empty
};
PlanImportSummary summarizePlanImport(platform::fb::Database& db, const QString& chosenFile,
                                      int workYear);
// The question put before an import (ends with "Продолжить?").
QString planImportQuestion(const PlanImportSummary& summary, const QString& folder);

// Replaces the plans of the years the files carry (YEARS; a blank year is
// `workYear`) by the files' records, in one transaction: rows of the files
// are updated in place or added, so columns the files do not carry (beds of
// children, dates, comments) stay; plans of those years missing from the
// files go with their months and splits. An added row takes those columns
// from a removed row for the same institution, care, payment source,
// profile and year (a month: of the same plan and month), when there is
// one. Plans of other years stay. Returns the number of records read.
int importPlanFiles(platform::fb::Database& db, const QString& chosenFile, int workYear,
                    const ExchangeProgress& progress = {});

// What an export of the general plan would change in its texts: a
// character the OEM code page of the file has no place for is written as
// "?", and a text longer than its field is cut. One line per record and
// field ("Файл PlanCommon.dbf, запись 2, поле MEDFIO: ..."); empty when
// every text is written as stored.
QStringList planCommonExportChanges(platform::fb::Database& db);
// The question put before an export that changes texts (ends with "Продолжить?").
QString planExportChangesQuestion(const QStringList& changes);
// The general plan's numbers that its file can hold only rounded, as
// planExportRoundings gives the plan files'.
QStringList planCommonExportRoundings(platform::fb::Database& db);
// Writes the general plan's file; a number that fits only rounded is
// written so when its line is among `agreedRoundings`, any other refuses
// the export.
void exportPlanCommon(platform::fb::Database& db, const QString& folder,
                      const QStringList& agreedRoundings = {});
// Replaces the whole general plan by the file, in one transaction.
int importPlanCommon(platform::fb::Database& db, const QString& file);

} // namespace refbooks
