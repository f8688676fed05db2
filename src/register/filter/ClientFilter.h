#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace reg {

// One comparison of a register row's field with a value. The value is held
// as a value and compared as one; nothing a user typed is ever parsed as an
// expression.
struct FilterTerm {
    enum class Op { Less, LessEqual, Equal, NotEqual, GreaterEqual, Greater };
    QString field; // a field of the register query's row, e.g. "KDMTL", "FAMILY", "POLIS"
    Op op;
    QVariant value; // compared by value; never parsed from text
};

// Readable form of one term ("KDMTL >= 5", "FAMILY = 'О''Коннор'").
QString TermText(const FilterTerm& term);
// Compares a row's value with the term's value: dates as dates, numbers as
// numbers, texts ordinally with trailing blanks ignored. A null row value
// satisfies no comparison.
bool TermAccepts(const FilterTerm& term, const QVariant& rowValue);

// One client filter of the register window (fltKD, fltFAMILY, ...): lines of
// terms, all of them and-ed; shown to the user as text but never evaluated from text.
class ClientFilter {
public:
    bool isActive() const;
    void setActive(bool active);
    void clear(); // no lines, inactive
    void addLine(const QList<FilterTerm>& terms);
    QStringList lines() const; // readable text of each line
    bool accepts(
        const std::function<QVariant(const QString& field)>& valueOf) const; // true when inactive

    const QList<QList<FilterTerm>>& terms() const { return lines_; }

private:
    bool active_ = false;
    QList<QList<FilterTerm>> lines_;
};

// The window's set of client filters by name ("fltKD", "fltFAMILY", ...).
class ClientFilters {
public:
    ClientFilter& operator[](const QString& name); // created inactive on first use
    bool accepts(const std::function<QVariant(const QString& field)>& valueOf)
        const; // every active one accepts
    void deactivateAll();
    bool anyActive() const;

    bool contains(const QString& name) const { return filters_.contains(name); }
    QStringList names() const { return filters_.keys(); }

private:
    QHash<QString, ClientFilter> filters_;
};

} // namespace reg
