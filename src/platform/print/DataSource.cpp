/*
 * Gives reports uniform access to rows, by field name and as display text. A Record pairs a source
 * with a row number: it turns the name into an index through the source, then asks the source for
 * the value or text. Sources without a text form of their own fall back on displayText().
 */
#include "platform/print/DataSource.h"

#include "platform/print/PrintError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace platform::print {

QString DataSource::text(int row, int field) const {
    return displayText(value(row, field));
}

QString displayText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        // Midnight counts as "no time given": 5 March 2024 00:00:00 reads "05.03.2024", while
        // 14:30 that day reads "05.03.2024 14:30:00".
        return stamp.time() == QTime(0, 0) ? stamp.date().toString(QStringLiteral("dd.MM.yyyy"))
                                           : stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

bool Record::isValid() const {
    return source_ != nullptr && row_ >= 0 && row_ < source_->rowCount();
}

// Needs a non-null source_, which both callers check first.
int Record::requireField(const QString& field) const {
    const int index = source_->fieldIndex(field);
    if (index < 0) {
        throw PrintError(
            QStringLiteral("Field '%1' not found in the data of the report").arg(field));
    }
    return index;
}

QVariant Record::value(const QString& field) const {
    if (source_ == nullptr) {
        return {};
    }
    // The name is resolved before the row is checked, so an unknown field throws even when the
    // source is empty.
    const int index = requireField(field);
    return isValid() ? source_->value(row_, index) : QVariant();
}

QString Record::text(const QString& field) const {
    if (source_ == nullptr) {
        return {};
    }
    const int index = requireField(field);
    return isValid() ? source_->text(row_, index) : QString();
}

MemorySource::MemorySource(QStringList fields) : fields_(std::move(fields)) {}

MemorySource& MemorySource::addRow(QVariantList values) {
    rows_.append(std::move(values));
    return *this;
}

// Returns the first match, so of two names differing only in case the later one can't be reached
// by name.
int MemorySource::fieldIndex(const QString& name) const {
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        if (fields_.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The row must exist, as at() does no recovery; Record checks it through isValid(). A row shorter
// than the field list gives an invalid QVariant for the fields it lacks.
QVariant MemorySource::value(int row, int field) const {
    const QVariantList& values = rows_.at(row);
    return field < values.size() ? values.at(field) : QVariant();
}

// A row outside the source makes this source empty, so a Record on it is invalid and value() is
// not asked for a row that isn't there.
int SingleRowSource::rowCount() const {
    return row_ >= 0 && row_ < source_.rowCount() ? 1 : 0;
}

} // namespace platform::print
