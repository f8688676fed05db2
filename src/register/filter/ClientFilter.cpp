/*
 * Decides on the client side whether a register row passes the user's filters, and renders the
 * same filters as readable text. ClientFilters asks each named filter, an active filter asks each
 * of its terms, and TermAccepts compares the row's value, fetched through the valueOf callback,
 * with the term's value. The comparisons reduce to a negative, zero or positive order that Holds
 * matches against the operator. Everything is and-ed, so the first failing term rejects the row.
 */
#include "register/filter/ClientFilter.h"

#include "platform/text/CodePage.h"
#include "platform/text/VariantKind.h"

#include <QDateTime>

namespace reg {

namespace {

bool IsDate(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// A text value is read only in the form 31.12.2020; anything else gives an invalid date, which
// TermAccepts turns into a rejection when it comes from the row.
QDate DateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().date();
    }
    if (v.typeId() == QMetaType::QDate) {
        return v.toDate();
    }
    return QDate::fromString(v.toString().trimmed(), QStringLiteral("dd.MM.yyyy"));
}

// Only trailing spaces go. Leading ones stay and count in the comparison, which values padded on
// the left rely on.
QString WithoutTrailingBlanks(QString s) {
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    s.truncate(end);
    return s;
}

// The register's texts come from a WIN1251 database, so they are ordered as
// its bytes are (this puts "я" after every other letter, "ё" included).
int CompareTexts(const QString& a, const QString& b) {
    const QByteArray x =
        platform::text::encode(platform::text::CodePage::Win1251, WithoutTrailingBlanks(a));
    const QByteArray y =
        platform::text::encode(platform::text::CodePage::Win1251, WithoutTrailingBlanks(b));
    const int common = int(std::min(x.size(), y.size()));
    for (int i = 0; i < common; ++i) {
        // Cyrillic letters have codes above 127 in this code page; as signed chars they would turn
        // negative and sort before Latin letters and digits.
        const auto cx = static_cast<unsigned char>(x[i]);
        const auto cy = static_cast<unsigned char>(y[i]);
        if (cx != cy) {
            return cx < cy ? -1 : 1;
        }
    }
    // When one text begins with the other, the shorter comes first: "Иван" is less than "Иванов".
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// The order is that of the row against the term: negative when the row's value is smaller.
bool Holds(FilterTerm::Op op, int order) {
    switch (op) {
    case FilterTerm::Op::Less:
        return order < 0;
    case FilterTerm::Op::LessEqual:
        return order <= 0;
    case FilterTerm::Op::Equal:
        return order == 0;
    case FilterTerm::Op::NotEqual:
        return order != 0;
    case FilterTerm::Op::GreaterEqual:
        return order >= 0;
    case FilterTerm::Op::Greater:
        return order > 0;
    }
    return false;
}

QString OpText(FilterTerm::Op op) {
    switch (op) {
    case FilterTerm::Op::Less:
        return QStringLiteral("<");
    case FilterTerm::Op::LessEqual:
        return QStringLiteral("<=");
    case FilterTerm::Op::Equal:
        return QStringLiteral("=");
    case FilterTerm::Op::NotEqual:
        return QStringLiteral("<>");
    case FilterTerm::Op::GreaterEqual:
        return QStringLiteral(">=");
    case FilterTerm::Op::Greater:
        return QStringLiteral(">");
    }
    return {};
}

} // namespace

QString TermText(const FilterTerm& term) {
    QString value;
    if (IsDate(term.value)) {
        value = QLatin1Char('\'') + DateOf(term.value).toString(QStringLiteral("dd.MM.yyyy")) +
                QLatin1Char('\'');
    } else if (platform::text::isNumberValue(term.value)) {
        // Fifteen significant digits keep binary noise out of the text, so 0.1 reads as 0.1.
        value = term.value.typeId() == QMetaType::Double || term.value.typeId() == QMetaType::Float
                    ? QString::number(term.value.toDouble(), 'g', 15)
                    : term.value.toString();
    } else {
        QString text = term.value.toString();
        // A quote inside the text is doubled, so the closing quote stays recognisable to the
        // reader.
        value = QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
                QLatin1Char('\'');
    }
    return term.field + QLatin1Char(' ') + OpText(term.op) + QLatin1Char(' ') + value;
}

bool TermAccepts(const FilterTerm& term, const QVariant& rowValue) {
    // This also holds for NotEqual: a row without a value does not pass "<>", just as in SQL.
    if (!rowValue.isValid() || rowValue.isNull()) {
        return false;
    }
    // The type of the term's value picks the kind of comparison, and the row's value is converted
    // to it. Times are dropped, so 05.03.2020 14:30 equals 05.03.2020.
    if (IsDate(term.value)) {
        const QDate row = DateOf(rowValue);
        const QDate wanted = DateOf(term.value);
        if (!row.isValid()) {
            return false;
        }
        return Holds(term.op, row < wanted ? -1 : (row == wanted ? 0 : 1));
    }
    if (platform::text::isNumberValue(term.value)) {
        bool ok = false;
        // A number stored as text is accepted with blanks around it, so " 12 " counts as 12. Text
        // that is no number fails under every operator, NotEqual included; "1,5" is such a text,
        // because the conversion expects a decimal point.
        const double row = platform::text::isNumberValue(rowValue)
                               ? rowValue.toDouble(&ok)
                               : rowValue.toString().trimmed().toDouble(&ok);
        if (!ok) {
            return false;
        }
        const double wanted = term.value.toDouble();
        return Holds(term.op, row < wanted ? -1 : (row == wanted ? 0 : 1));
    }
    return Holds(term.op, CompareTexts(rowValue.toString(), term.value.toString()));
}

bool ClientFilter::isActive() const {
    return active_;
}

// The lines are kept when a filter is switched off, so it can be switched on again without being
// rebuilt; clear drops both.
void ClientFilter::setActive(bool active) {
    active_ = active;
}

void ClientFilter::clear() {
    lines_.clear();
    active_ = false;
}

void ClientFilter::addLine(const QList<FilterTerm>& terms) {
    lines_.append(terms);
}

QStringList ClientFilter::lines() const {
    QStringList texts;
    for (const QList<FilterTerm>& line : lines_) {
        QStringList terms;
        for (const FilterTerm& term : line) {
            terms << TermText(term);
        }
        texts << terms.join(QStringLiteral(" and "));
    }
    return texts;
}

// An active filter without lines rejects nothing, because there is no term to fail.
bool ClientFilter::accepts(const std::function<QVariant(const QString&)>& valueOf) const {
    if (!active_) {
        return true;
    }
    for (const QList<FilterTerm>& line : lines_) {
        for (const FilterTerm& term : line) {
            if (!TermAccepts(term, valueOf(term.field))) {
                return false;
            }
        }
    }
    return true;
}

// An unknown name is inserted, so even a look-up through this operator adds to names(); contains
// does not. The reference should not be held while another name is added, since the hash may then
// move its entries.
ClientFilter& ClientFilters::operator[](const QString& name) {
    return filters_[name];
}

bool ClientFilters::accepts(const std::function<QVariant(const QString&)>& valueOf) const {
    for (const ClientFilter& filter : filters_) {
        if (!filter.accepts(valueOf)) {
            return false;
        }
    }
    return true;
}

void ClientFilters::deactivateAll() {
    // The filters stay in the hash with their lines; only their flags change.
    for (ClientFilter& filter : filters_) {
        filter.setActive(false);
    }
}

bool ClientFilters::anyActive() const {
    for (const ClientFilter& filter : filters_) {
        if (filter.isActive()) {
            return true;
        }
    }
    return false;
}

} // namespace reg
