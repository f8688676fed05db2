/*
 * Shows a fetched result through a fixed list of columns. setTable resolves each column's field to
 * its place in the result once, and the cell reads then go by that place; a column the result
 * lacks is filled by the owner's calculation, or stays empty without one. columns_ and
 * tableColumn_ therefore run in parallel and must keep the same length and order. value is the
 * entry by field name, and it also reaches result fields that have no grid column.
 */
#include "register/kit/ReestrModel.h"

#include "platform/widgets/NumberText.h"

namespace reg {

// A model takes its own copy of this list, so setTitle on one grid does not change the titles of
// another.
const QList<GridColumn>& SheetDetailColumns() {
    static const QList<GridColumn> columns{
        {"RID", ""},
        {"RNMTL", "№ МТЛ"},
        {"RPROFNAME", "Профиль"},
        {"VID_RASCHETA", "Вид расчета"},
        {"RDIAG", "МКБ-10"},
        {"RKOD_MES", "МЭС"},
        {"RDOCDO", "Вр. действ."},
        {"RKURACIA", "Курация"},
        {"REXTREN", "Экстрен."},
        {"RINTENSIVE", "Интенсив."},
        {"RINTERRUPT", "Законч."},
        {"RRES_LECHEN", "Рез. госп."},
        {"RISHOD_LECE", "Исх. госп."},
        {"RKDMESSROK", "К-д МЭС"},
        {"RKDFMTL", "К-д всего"},
        {"RKD", "К-д"},
        {"RCOST", "Ст. всего, р"},
        {"RKDMES", "К-д 100%"},
        {"RKDSVMES", "К-д 60%"},
        {"RKDNOT", "К-д 0%"},
        {"ROCNCOST", "Ст. по МЭС, р"},
        {"RDOPCOST", "Ст. сверх МЭС, р"},
    };
    return columns;
}

using platform::fb::ColumnType;

// Only a date-time at exactly midnight changes its type; one with a time of day, and a value of
// another type, pass through as they are.
QVariant asDate(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        if (moment.time() == QTime(0, 0)) {
            return moment.date();
        }
    }
    return value;
}

ReestrFieldModel::ReestrFieldModel(QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {
    // Gives every column its entry, since setTable only overwrites them. Until a table is set,
    // each column counts as calculated.
    for (int i = 0; i < columns_.size(); ++i) {
        tableColumn_ << -1;
    }
}

// The places are found again inside the reset, so no view can read the new table through the old
// places.
void ReestrFieldModel::setTable(platform::fb::ResultTable table) {
    beginResetModel();
    table_ = std::move(table);
    for (int i = 0; i < columns_.size(); ++i) {
        tableColumn_[i] = table_.columnIndex(columns_.at(i).field);
    }
    endResetModel();
}

// With no rows or no columns there is no last cell to name, so nothing is announced.
void ReestrFieldModel::refreshAll() {
    if (rowCount() > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

int ReestrFieldModel::columnOf(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_.at(i).field.compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QString ReestrFieldModel::fieldOf(int column) const {
    return column >= 0 && column < columns_.size() ? columns_.at(column).field : QString();
}

// The column must exist: it is used as an index without a check, so a -1 from columnOf must be
// caught by the caller.
void ReestrFieldModel::setTitle(int column, const QString& title) {
    columns_[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// A result column wins over a calculation of the same name, even when its cell is null. The name
// is searched on each call, so loops over many rows do better with Qt::EditRole.
QVariant ReestrFieldModel::value(int row, const QString& field) const {
    if (row < 0 || row >= table_.rowCount()) {
        return {};
    }
    const int column = table_.columnIndex(field);
    if (column >= 0) {
        return asDate(table_.value(row, column));
    }
    return calculated_ ? calculated_(row, field) : QVariant();
}

int ReestrFieldModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.rowCount();
}

int ReestrFieldModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString ReestrFieldModel::displayText(int row, int column) const {
    const int source = tableColumn_.at(column);
    const QString& field = columns_.at(column).field;
    const QVariant value = source >= 0 ? asDate(table_.value(row, source))
                                       : (calculated_ ? calculated_(row, field) : QVariant());
    if (value.isNull() || !value.isValid()) {
        return {};
    }
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    // A number is an amount when the owner named its field or its result column has decimals. A
    // calculated column has no scale to go by, so it needs setMoneyFields to get the two decimals.
    case QMetaType::Double:
        if (money_.contains(field, Qt::CaseInsensitive) ||
            (source >= 0 && table_.column(source).scale > 0)) {
            return platform::widgets::moneyText(value.toDouble());
        }
        return QString::number(value.toDouble());
    default:
        return value.toString();
    }
}

QVariant ReestrFieldModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole: {
        // By the column found at load: the footers read every row of a
        // year's register, and a search by name per value cost seconds.
        const int source = tableColumn_.at(index.column());
        if (source >= 0) {
            return asDate(table_.value(index.row(), source));
        }
        return calculated_ ? calculated_(index.row(), columns_.at(index.column()).field)
                           : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const int source = tableColumn_.at(index.column());
        bool numeric = false;
        // The declared type aligns a result column the same way in all its rows, null cells
        // included. A calculated column has no declared type and is judged cell by cell from its
        // value.
        if (source >= 0) {
            const ColumnType type = table_.column(source).type;
            numeric = type == ColumnType::Integer || type == ColumnType::Number;
        } else {
            const QVariant v = value(index.row(), columns_.at(index.column()).field);
            numeric = v.metaType().id() == QMetaType::Double ||
                      v.metaType().id() == QMetaType::LongLong ||
                      v.metaType().id() == QMetaType::Int;
        }
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

// Row headers get no text, so the grid shows no row numbers.
QVariant ReestrFieldModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columns_.size()) {
        return {};
    }
    return columns_.at(section).title;
}

} // namespace reg
