#pragma once

#include "platform/widgets/DataGrid.h"
#include "register/kit/FilterSelection.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <vector>

namespace platform::fb {
class Query;
}

namespace reg {

// ---- Query texts of the register window -------------------------------------
namespace reestrsql {
// The register of treated cases: one row per case, every selection a macro.
extern const char* const ReestrSQL;
// The sheets of the selected case; DetailWhereLine() gives its second line.
extern const char* const ReestrSQLMTL;
extern const char* const getParentsID;
extern const char* const Parents;
extern const char* const getAppList;
extern const char* const col_mtl;
// The case's expertise code after its sanctions changed.
extern const char* const upExpert;
// The per-case sums behind the calculated fields, for the cases of a set of
// registers at once instead of two queries per fetched row. Sent as raw
// text after "%REPNS" is replaced by a list of REPN values.
extern const char* const caseSums;
// The same sums' terms for every sheet of the year, read in one pass and
// added up by case in the window.
extern const char* const sheetTerms;
// The modernisation cost of each sheet of one case, for the sheet grid's
// colour of the standard-of-care cell.
extern const char* const chModern;
extern const char* const RxQ1;
// Whether a register has modernisation, retraining and single-channel sums
// (decides four columns of the grid).
extern const char* const rep_wmod;
} // namespace reestrsql

// The engine refuses longer "in (...)" lists.
inline constexpr int kMaxInListItems = 1500;

// ---- Conditions and macros ---------------------------------------------------

// The six conditions of the conditions dialog.
struct ReestrConditions {
    bool CondReport = true;
    bool CondOplat = true;
    bool CondTS = true;
    bool CondLPU = true;
    bool CondPeriod = true;
    bool CondInog = true;
};

// The report the register was opened for: every condition reads it.
struct ReestrReport {
    qint64 repn = 0;
    qint64 lpu = 0;
    qint64 tipStac = 0;
    QDate dateBeg;
    QString inogor;
};

// Everything the macros of the register query are made from.
struct ReestrMacroInput {
    ReestrConditions conditions;
    ReestrReport report;
    int payMode = 1;
    bool onlyNCZ = false;
    bool onlyRepeat = false;
    int fltInterrupt = -1;
    int fltExtren = -1;
    int fltIntensive = -1;
    int fltKuracia = -1;
    QString fltResult;
    QString fltIshod;
    QString fltMKB;
    QString fltMES;
    QString fltProf;
    QString fltRaion;
    QString fltMesStac;
    QString fltMidKD;
};

// The input with the register's column selections and the payment mode of
// the run state.
ReestrMacroInput MacroInputFromRunState(const ReestrConditions& conditions,
                                        const FilterSelection& selection,
                                        const ReestrReport& report, bool onlyNCZ, bool onlyRepeat);

// Every macro of the register query but m_SORT, by name; the menu
// selections (m_WEEKDAY, m_SVMES, m_ID_ILL) are empty.
QHash<QString, QString> ReestrMacros(const ReestrMacroInput& input);

// The second line of the sheet query: payment mode 1 shows the sheets paid
// from source 1 only.
QString DetailWhereLine(int payMode);

// A text as an SQL string literal: the one place where a value is quoted.
QString SqlText(const QString& text);

// Binds every value whose :name the query's expanded text uses (names
// ignore case); the others are left out, since the engine refuses
// parameters the text does not have.
void BindNamedParams(platform::fb::Query& query, const QVariantMap& values);

// "a,b,c" lists of at most kMaxInListItems values each.
QStringList InListChunks(const QList<qint64>& values);

// ---- Sorting ---------------------------------------------------------------

struct SortItem {
    QString name;    // menu item: N4 ...
    QString caption; // menu text
    QString order;   // order text; empty for "отменить сортировку (Esc)"
    QString field;   // the grid column that shows the sort
};
// The sort menu in its order (N4, N5, N6, N7, N10, N12, N11, N13, N9).
const QList<SortItem>& SortItems();
// The item of Shift+digit 1..8, or nullptr.
const SortItem* SortItemOfDigit(int digit);
// The order text with " ASC", or " DESC" when the macro already holds
// exactly the ascending one: the same choice twice turns the direction.
QString NextSortMacro(const QString& current, const QString& order);

// The digit 1..8 of Shift with a digit key of the main keyboard, whatever
// the layout made of it ("!", "@" or "\"", "#" or "№", ...); 0 otherwise.
int ShiftDigitOfKey(int key, Qt::KeyboardModifiers modifiers);
// The Z key in the Latin or the Russian layout.
bool IsZKey(int key);

// ---- Calculated fields -------------------------------------------------------

// The attending doctor: from the doctors' book after 2014, else the case's own text.
QString VrFio(int workYear, const QString& surname, const QString& name, const QString& patrName,
              const QString& caseFio);
// Short names of the kinds of care 1..4 and names of the payment sources 1..7;
// empty for other values.
QString TSShortName(qint64 tipStac);
QString OplatName(qint64 oplat);
// "МЭК", "МЭЭ", "ЭКМП" for each "n+" in the sanction text, joined by "+".
QString ExpertText(const QString& sankSt);

// ---- Colours -------------------------------------------------------------------

struct RowFacts {
    bool representative = false; // treated on a representative's policy
    bool veteran = false;
    bool jointStay = false; // joint stay with a parent
    bool marked = false;    // marked by the user
};
// Later rules win: representative, veteran, joint stay, marked.
platform::widgets::CellStyle ReestrRowStyle(int workYear, int careType, const RowFacts& facts);

// ---- Totals --------------------------------------------------------------------

struct InsurerTotals {
    qint64 cases = 0;
    qint64 kd = 0;
    double cost = 0;
};

// What "Расчет" counts: cases, bed-days claimed and paid, cost, and the same
// for each of the three insurers that the company selection shows.
struct RegisterTotals {
    qint64 cases = 0;
    qint64 kdClaimed = 0;
    qint64 kdPaid = 0;
    double cost = 0;
    std::map<int, InsurerTotals> insurers;

    void add(const QString& polis, qint64 kdmtl, qint64 kdoms, double cost);
    InsurerTotals insurer(int code) const;
};

// "1 234 567.89 р.": the cost label's currency form.
QString CurrencyText(double value);

// ---- Lists of cases ------------------------------------------------------------

// A sorted list of case ids without repeats.
class IdList {
public:
    bool contains(qint64 id) const;
    bool insert(qint64 id); // false when already there
    bool remove(qint64 id);
    void toggle(qint64 id);
    void clear() { ids_.clear(); }
    int count() const { return static_cast<int>(ids_.size()); }
    bool isEmpty() const { return ids_.empty(); }
    const std::vector<qint64>& values() const { return ids_; }
    // The ids as text joined by the separator.
    QString joined(const QString& separator = QStringLiteral(",")) const;

private:
    std::vector<qint64> ids_;
};

} // namespace reg
