#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// Morbidity of the region's residents: the sheets of accepted registers per
// institution and per diagnosis group of the book DIAGNOZ, with each group's
// share of all the institution's sheets.
namespace workbooks {

// Which institutions take part: the whole region, or the union of the
// ticked institution groups (LPU_GRPS 1..4) and the marked institutions.
struct LpuChoice {
    bool wholeRegion = true;
    std::set<int> groups;
    std::set<int> marked;

    bool empty() const { return !wholeRegion && groups.empty() && marked.empty(); }
};

// The where-condition of the choice, ending in " and " (empty for the whole
// region). Institution codes and groups are numbers the program holds, never
// typed text.
QString LpuCondition(const LpuChoice& choice);

// The items of a group's code list: split at ",", blanks around an item
// dropped, empty items left out, letters in upper case.
QStringList SplitMkbList(const QString& list);

// A condition on the sheet's diagnosis for a group's items, with its values
// as bound parameters: a range "I20-I25" takes the codes from I20 to I259 in
// text order (so I25.9 is in, I26 is not), any other item the codes that
// begin with it. A group without items selects nothing. The parameters are
// named after `tag` ("d0", "d1_from"...), so that several groups can share
// one statement.
struct DiagCondition {
    QString sql;
    QVariantMap params;
};
DiagCondition BuildDiagCondition(const QStringList& items,
                                 const QString& tag = QStringLiteral("d"));

struct DiagGroup {
    QString name;
    QString mkb;
};

struct MorbidityRequest {
    LpuChoice lpus;
    QDate from; // first day of the first month
    QDate to;   // first day of the last month: registers are found by DATE_BEG
    QList<DiagGroup> groups;
};

struct MorbidityInstitution {
    int id = 0;
    QString name;
    qint64 sheets = 0; // every sheet of its accepted registers in the period
};

struct MorbidityGroupResult {
    QString name;
    QMap<int, qint64> counts; // by institution id; institutions without sheets absent
    qint64 total = 0;
};

struct MorbidityResult {
    std::vector<MorbidityInstitution> institutions; // by id
    std::vector<MorbidityGroupResult> groups;       // in book order
    qint64 sheets = 0;
};

// The groups of the book in its order.
QList<DiagGroup> ReadDiagGroups(platform::fb::Database& db);

// Runs the counts; `idle` runs after each group so that the window paints.
MorbidityResult ComputeMorbidity(platform::fb::Database& db, const MorbidityRequest& request,
                                 const std::function<void()>& idle = {});

// A share as the workbook shows it: three significant digits; nothing when
// the base is 0.
std::optional<double> MorbidityShare(qint64 count, qint64 base);

// The workbook "t30.xlt" of `templates` filled with the result; `title` goes
// into D1.
std::unique_ptr<platform::sheet::Workbook> MakeMorbidityWorkbook(const MorbidityResult& result,
                                                                 const QString& templates,
                                                                 const QString& title);

// "Заболеваемость жителей Тальмирской области за январь-март 2025г."
QString MorbidityTitle(const QString& fromMonth, const QString& toMonth, int workYear);

inline constexpr const char* kMorbidityTemplate = "t30.xlt";

} // namespace workbooks
