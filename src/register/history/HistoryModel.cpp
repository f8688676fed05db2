/*
 * Adapts the report list to the history grid: a fixed set of columns, with each cell looked up by
 * field name. The model keeps no rows of its own; it reads the list's result table, or the edit
 * buffer for the row under edit, and relays the resets of the list's data source to the views. A
 * displayed cell goes from data through displayText to value, while a write goes through setData
 * into the list's setField. A status column has two names, the shown one (OMS) and the stored one
 * (SEE1), and much of the code turns the first into the second.
 */
#include "register/history/HistoryModel.h"

#include "core/data/ZrDBaseReports.h"
#include "platform/widgets/NumberText.h"

#include <QDate>
#include <QDateTime>

namespace reg {

using platform::fb::ColumnType;

namespace {

// The match is case-sensitive, so callers pass the upper-case names of Columns() or fold the name
// first, as value does. The empty result doubles as the test for an ordinary field; SEE1 itself
// gives it too, which lets value return the bare code.
QString statusKey(const QString& field) {
    if (field == QLatin1String("OMS")) {
        return QStringLiteral("SEE1");
    }
    if (field == QLatin1String("ECON")) {
        return QStringLiteral("SEE2");
    }
    if (field == QLatin1String("EXP")) {
        return QStringLiteral("SEE3");
    }
    return QString();
}

// Takes a QDate or whatever Qt converts to a date-time; a value that does not convert gives an
// empty text. A time of exactly midnight is dropped: 05.03.2015 00:00:00 shows as 05.03.2015,
// while 05.03.2015 14:20:05 keeps its time.
QString dateText(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) {
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    const QDateTime moment = value.toDateTime();
    if (!moment.isValid()) {
        return QString();
    }
    return moment.time() == QTime(0, 0) ? moment.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

HistoryModel::HistoryModel(core::ReportList& list, core::SharedList& seeOms,
                           core::SharedList& seeEcon, core::SharedList& seeExp, QObject* parent)
    : QAbstractTableModel(parent), list_(list), seeOms_(seeOms), seeEcon_(seeEcon),
      seeExp_(seeExp) {
    QAbstractItemModel* source = list_.dataSource();
    // The two signals must be relayed as a pair, one before the source changes and one after;
    // otherwise the views would keep indexes into rows that are gone.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
}

const QList<HistoryColumn>& HistoryModel::Columns() {
    // The position in this list is the column number. The field names must stay in upper case,
    // since statusKey, statusList and EditedColumn compare them exactly.
    static const QList<HistoryColumn> columns{
        {QStringLiteral("LPUNAME"), QStringLiteral("Наименование ЛПУ")},
        {QStringLiteral("MONTH"), QStringLiteral("Месяц")},
        {QStringLiteral("OPLATNAIM"), QStringLiteral("Вид опл.")},
        {QStringLiteral("INOG"), QStringLiteral("Иног.")},
        {QStringLiteral("DATE_BEG"), QStringLiteral("С")},
        {QStringLiteral("DATE_END"), QStringLiteral("По")},
        {QStringLiteral("SUM_SF"), QStringLiteral("Сумма с-ф, р")},
        {QStringLiteral("SUM_DBF"), QStringLiteral("Сумма расч., р")},
        {QStringLiteral("ALLKDOMS"), QStringLiteral("К/д")},
        {QStringLiteral("TER_PR"), QStringLiteral("Терр.прог.")},
        {QStringLiteral("FFOMS"), QStringLiteral("ФФОМС")},
        {QStringLiteral("ZIZAD"), QStringLiteral("ТФОМС")},
        {QStringLiteral("ONECHANEL"), QStringLiteral("Одноканал.")},
        {QStringLiteral("TRAIN"), QStringLiteral("Перепод.")},
        {QStringLiteral("KD_MOD"), QStringLiteral("К/д модрн.")},
        {QStringLiteral("OMS"), QStringLiteral("ОМС")},
        {QStringLiteral("ECON"), QStringLiteral("Эконом")},
        {QStringLiteral("N_ST"), QStringLiteral("№ счета")},
        {QStringLiteral("D_ST"), QStringLiteral("Дата счета")},
        {QStringLiteral("N_ST_FF"), QStringLiteral("№ счета ФФ")},
        {QStringLiteral("N_ST_TF"), QStringLiteral("№ счета ТФ")},
        {QStringLiteral("EXP"), QStringLiteral("ЭКМП")},
        {QStringLiteral("DATE_PR"), QStringLiteral("Дата занес. в базу")},
        {QStringLiteral("DATE_PRIN"), QStringLiteral("Дата приёма к оплате")},
        {QStringLiteral("FILE_OSH"), QStringLiteral("Путь к файлу с ошибками")},
        {QStringLiteral("WHO_PRIN"), QStringLiteral("Кто принимал")},
    };
    return columns;
}

int HistoryModel::columnOf(const QString& field) const {
    const QList<HistoryColumn>& columns = Columns();
    for (int column = 0; column < columns.size(); ++column) {
        if (columns[column].field.compare(field, Qt::CaseInsensitive) == 0) {
            return column;
        }
    }
    return -1;
}

QString HistoryModel::fieldOf(int column) const {
    return column >= 0 && column < Columns().size() ? Columns()[column].field : QString();
}

// flags and setData both ask here, so a column becomes editable by getting a non-empty answer from
// this method.
QString HistoryModel::EditedColumn(const QString& field) {
    const QString status = statusKey(field);
    if (!status.isEmpty()) {
        return status;
    }
    // The invoice date has a dialog of its own.
    return field == QLatin1String("N_ST") ? field : QString();
}

// Knows the same three names as statusKey, so value may use the pointer without a check once
// statusKey has answered.
core::SharedList* HistoryModel::statusList(const QString& field) const {
    if (field == QLatin1String("OMS")) {
        return &seeOms_;
    }
    if (field == QLatin1String("ECON")) {
        return &seeEcon_;
    }
    if (field == QLatin1String("EXP")) {
        return &seeExp_;
    }
    return nullptr;
}

// Tries the edit first and the stored result after it. A row out of range, a field the result
// lacks and a stored null all give an invalid QVariant.
QVariant HistoryModel::value(int row, const QString& field) const {
    const platform::fb::ResultTable& table = list_.table();
    if (row < 0 || row >= table.rowCount()) {
        return {};
    }
    // The edit buffer belongs to the current row alone; the other rows must go on reading the
    // table.
    const bool edited = list_.isEditing() && row == list_.currentRow();
    const QString name = field.toUpper();
    const QString status = statusKey(name);
    if (!status.isEmpty() && edited) {
        // The edit changes the code, not the name, so the name has to be looked up: for OMS the
        // buffer's SEE1 is searched among the IDs of the status list and its NAME is returned.
        const QVariant code = list_.editBuffer().value(status);
        return statusList(name)->lookup(QStringLiteral("ID"), code, QStringLiteral("NAME"));
    }
    // Presence in the buffer decides, not the value, so a field emptied by the edit does not fall
    // back to its stored value.
    if (edited && list_.editBuffer().contains(name)) {
        return list_.editBuffer().value(name);
    }
    const int column = table.columnIndex(name);
    if (column < 0 || table.isNull(row, column)) {
        return {};
    }
    return table.value(row, column);
}

void HistoryModel::rowChanged(int row) {
    if (row >= 0 && row < rowCount()) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.rowCount();
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

QString HistoryModel::displayText(int row, int column) const {
    const QString field = fieldOf(column);
    const QVariant cell = value(row, field);
    if (!cell.isValid() || cell.isNull()) {
        return QString();
    }
    const platform::fb::ResultTable& table = list_.table();
    // A field the result lacks counts as text here, unless the value itself turns out to be a date
    // in the test below.
    const int tableColumn = table.columnIndex(field);
    const ColumnType type = tableColumn >= 0 ? table.column(tableColumn).type : ColumnType::Text;
    if (type == ColumnType::Timestamp || type == ColumnType::Date ||
        cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::QDateTime) {
        return dateText(cell);
    }
    if (type == ColumnType::Number) {
        return platform::widgets::moneyText(cell.toDouble());
    }
    return cell.toString();
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return displayText(index.row(), index.column());
    }
    if (role == Qt::EditRole) {
        const QString field = fieldOf(index.column());
        const QString status = statusKey(field);
        // The editor needs the code, not the name: for OMS this reads SEE1, from the edit buffer
        // when the row is being edited.
        return value(index.row(), status.isEmpty() ? field : status);
    }
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Columns().size()) {
        return Columns()[section].title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // Both the column and the row must allow the edit. Without a rule from the owner the row test
    // passes for every row.
    if (index.isValid() && !EditedColumn(fieldOf(index.column())).isEmpty() &&
        (!editable_ || editable_(index.row()))) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool HistoryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const int row = index.row();
    if (row != list_.currentRow()) {
        // Only the current row is edited; the owner posts it before moving.
        if (list_.isEditing()) {
            return false;
        }
        // The move has to come before the old value is read and the new one set, because the edit
        // buffer and setField work on the current row.
        list_.setCurrentRow(row);
    }
    const QString column = EditedColumn(fieldOf(index.column()));
    const QVariant old =
        list_.isEditing() ? list_.editBuffer().value(column) : this->value(row, column);
    // Writing the value already there counts as success and leaves the list untouched. In a row
    // not yet under edit a stored null reads as invalid, so it goes on to setField whatever the
    // new value is.
    if (old == value && old.isValid()) {
        return true;
    }
    list_.setField(column, value);
    // The whole row is announced, since a change of SEE1 is seen in another column, OMS.
    rowChanged(row);
    return true;
}

} // namespace reg
