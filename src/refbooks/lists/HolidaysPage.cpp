/*
 * Shows two lists on one stacked widget, the holidays on page 0 and the exceptions to them on page
 * 1, with one button that switches between them. Each list has its own BookTable, model, grid and
 * row buttons. The exception grid stores codes but shows names, which its model and delegates take
 * from two shared lists. The file commands concern the holidays alone and work directly on the
 * database, so the holiday table is reopened after a load. Rows still being edited are posted
 * through finishPending before the lists are switched.
 */
#include "refbooks/lists/HolidaysPage.h"

#include "core/data/ZrDBaseLookups.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/EditableColumnsModel.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/kit/RefusalMessages.h"
#include "refbooks/kit/RowButtons.h"
#include "refbooks/lists/BookFileLoads.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;
using platform::widgets::buttonWithoutDefault;

namespace {

const char* const kToExceptions = "Справочник исключений";
const char* const kToHolidays = "Справочник праздников";

// A code column shown by the name a list gives it, cut to the width the
// grid has always had for it.
struct CodeName {
    int column;
    core::SharedList* list;
    QString key;
    QString name;
    int width;
};

// Replaces only the display text of the columns listed in names. Other roles fall through to the
// base class, so editing and the delegates below still see the stored code.
class ExceptionColumnsModel : public EditableColumnsModel {
public:
    using EditableColumnsModel::EditableColumnsModel;
    // Filled after construction; while it is empty, each column shows its code as it is.
    QList<CodeName> names;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole) {
            for (const CodeName& shown : names) {
                if (shown.column == index.column()) {
                    // The code is read through the edit role because the display role of this
                    // column is the one being replaced.
                    const QVariant code = EditableColumnsModel::data(index, Qt::EditRole);
                    // A cell without a code stays blank and no lookup is made.
                    if (!code.isValid()) {
                        return {};
                    }
                    // Blanks are trimmed before the cut, so they do not use up the width: with a
                    // width of 15, a name of 20 characters shows its first 15.
                    return shown.list->lookup(shown.key, code, shown.name)
                        .toString()
                        .trimmed()
                        .left(shown.width);
                }
            }
        }
        return EditableColumnsModel::data(index, role);
    }
};

// Picks the code of a row of a list by the row's name.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    // The list is kept by reference and has to outlive the delegate.
    ChoiceDelegate(core::SharedList& list, QString key, QString name, QObject* parent)
        : QStyledItemDelegate(parent), list_(list), key_(std::move(key)), name_(std::move(name)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        // The box is filled anew each time an editor opens, so it offers the rows the list holds
        // at that moment. The trimmed name is the item's text and the code its data; the two
        // methods below work with the data only.
        const auto& table = list_.table();
        for (int row = 0; row < table.rowCount(); ++row) {
            box->addItem(table.text(row, name_).trimmed(), table.value(row, key_));
        }
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // findData gives -1 for a code that is not in the list, which leaves the box with nothing
        // selected instead of pointing at a wrong row.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // With nothing selected the model is not touched, so opening and closing the editor on an
        // unknown code keeps that code.
        if (box->currentIndex() >= 0) {
            model->setData(index, box->currentData(), Qt::EditRole);
        }
    }

private:
    core::SharedList& list_;
    QString key_;
    QString name_;
};

// The returned page has no parent yet; the stacked widget takes ownership when it is added. The
// layouts move the grid and the buttons under this page, whatever parent they had before.
QWidget* withRowButtons(QWidget* grid, RowButtons* buttons) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(buttons);
    row->addStretch();
    layout->addLayout(row);
    return page;
}

QString dbfFilter() {
    return QStringLiteral("holiday.dbf (*.dbf)");
}

} // namespace

THolidaysPage::THolidaysPage(platform::fb::Database& database, BookTable& holidays,
                             BookTable& exceptions, core::SharedList& institutions,
                             core::SharedList& dayTypes, QWidget* parent)
    : QWidget(parent), database_(database), holidays_(holidays), exceptions_(exceptions) {
    setObjectName(QStringLiteral("TSHoliday"));
    // The constructor only sets the two statements and does not call open on either book itself.
    holidays_.setSql(QStringLiteral("select * from holiday h\r\norder by h.holiday"));
    exceptions_.setSql(QStringLiteral(
        "select * from holiday_except h\r\norder by h.lpu_code,h.except_day,h.day_type"));
    auto* layout = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    // The date is both the key column and an editable field here, whereas the exceptions below are
    // keyed by ID, which their grid does not show.
    auto* holidayModel = new EditableColumnsModel(
        holidays_, {{"HOLIDAY", "Дата"}, {"HOLINAME", "Название праздника"}}, database_,
        QStringLiteral("HOLIDAY"), QStringLiteral("HOLIDAY"), {"HOLIDAY", "HOLINAME"}, this);
    holidayModel_ = holidayModel;
    showRefusals(holidayModel);
    holidayGrid = makeBookGrid(pages, holidayModel, QStringLiteral("DBGridHoliday"));
    followBookRow(holidayGrid, &holidays_);
    holidayRows = new RowButtons(holidayGrid, holidayModel);
    pages->addWidget(withRowButtons(holidayGrid, holidayRows));

    auto* exceptionModel = new ExceptionColumnsModel(
        exceptions_,
        {{"LPU_CODE", "Лечебное учреждение"}, {"EXCEPT_DAY", "Дата"}, {"DAY_TYPE", "Тип дня"}},
        database_, QStringLiteral("HOLIDAY_EXCEPT"), QStringLiteral("ID"),
        {"LPU_CODE", "EXCEPT_DAY", "DAY_TYPE"}, this);
    // The numbers are positions in the column list above: 0 is LPU_CODE and 2 is DAY_TYPE. The
    // delegates below use the same positions, so moving a column means changing all of these
    // places. The model keeps pointers to the lists, which therefore have to outlive it.
    exceptionModel->names = {{0, &institutions, QStringLiteral("ID"), QStringLiteral("NAME"), 50},
                             {2, &dayTypes, QStringLiteral("CODE"), QStringLiteral("NAIM"), 15}};
    // Reopens the exceptions after a posted row, so that the row moves to its place in the sort
    // order.
    exceptionModel->afterPost = [this] { HOL_EXCEPTAfterPost(); };
    exceptionModel_ = exceptionModel;
    showRefusals(exceptionModel);
    exceptionGrid = makeBookGrid(pages, exceptionModel, QStringLiteral("DBGridHolExcept"));
    exceptionGrid->view()->setItemDelegateForColumn(
        0, new ChoiceDelegate(institutions, QStringLiteral("ID"), QStringLiteral("NAME"), this));
    // Both delegates offer names but write codes back, using the same key and name fields as the
    // display lookup above.
    exceptionGrid->view()->setItemDelegateForColumn(
        2, new ChoiceDelegate(dayTypes, QStringLiteral("CODE"), QStringLiteral("NAIM"), this));
    followBookRow(exceptionGrid, &exceptions_);
    exceptionRows = new RowButtons(exceptionGrid, exceptionModel);
    // Added second, which makes it page 1; showsExceptions and btHolidayClick rely on this order.
    pages->addWidget(withRowButtons(exceptionGrid, exceptionRows));
    pages->setCurrentIndex(0);
    layout->addWidget(pages, 1);

    auto* bottom = new QHBoxLayout;
    SpeedButton12 = buttonWithoutDefault(this, "SpeedButton12", QStringLiteral("Загрузить"));
    SpeedButton13 = buttonWithoutDefault(this, "SpeedButton13", QStringLiteral("Выгрузить"));
    progress = new QProgressBar;
    progress->setValue(0);
    bottom->addWidget(SpeedButton12);
    bottom->addWidget(SpeedButton13);
    bottom->addWidget(progress, 1);
    // The switch sits in a panel of its own so that setExceptionsAvailable can hide it without
    // touching the file buttons.
    exceptionsPanel = new QWidget;
    auto* panelLayout = new QHBoxLayout(exceptionsPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    btHoliday = buttonWithoutDefault(this, "btHoliday", QString::fromUtf8(kToExceptions));
    panelLayout->addWidget(btHoliday);
    bottom->addWidget(exceptionsPanel);
    layout->addLayout(bottom);
    connect(SpeedButton12, &QPushButton::clicked, this, &THolidaysPage::SpeedButton12Click);
    connect(SpeedButton13, &QPushButton::clicked, this, &THolidaysPage::SpeedButton13Click);
    connect(btHoliday, &QPushButton::clicked, this, &THolidaysPage::btHolidayClick);
}

void THolidaysPage::setExceptionsAvailable(bool available) {
    exceptionsPanel->setVisible(available);
    // With the switch hidden the user could not get back from the exceptions, so the page returns
    // to the holidays by itself. Going through btHolidayClick also posts a pending row and resets
    // the button's text.
    if (!available && showsExceptions()) {
        btHolidayClick();
    }
}

bool THolidaysPage::showsExceptions() const {
    return pages->currentIndex() == 1;
}

void THolidaysPage::finishPending() {
    holidayModel_->finishPending();
    exceptionModel_->finishPending();
}

void THolidaysPage::btHolidayClick() {
    // A half-made row of the list being left would sit unseen until the
    // window closes.
    (showsExceptions() ? exceptionModel_ : holidayModel_)->finishPending();
    // Taken before the page changes, because showsExceptions reads the current index. The button
    // names the list that the next click leads to: going from page 0 to page 1 sets it to
    // "Справочник праздников".
    const bool toExceptions = !showsExceptions();
    pages->setCurrentIndex(toExceptions ? 1 : 0);
    btHoliday->setText(QString::fromUtf8(toExceptions ? kToHolidays : kToExceptions));
}

void THolidaysPage::HOL_EXCEPTAfterPost() {
    // Closing and opening runs the query again, which sorts by institution, day and day type.
    exceptions_.close();
    exceptions_.open(database_);
}

void THolidaysPage::SpeedButton13Click() {
    const QString file = ui::saveFileName(QStringLiteral("holiday.dbf"),
                                          QStringLiteral("holiday.dbf"), dbfFilter(), this);
    if (file.isEmpty()) {
        return;
    }
    // Both handlers return, so the beep and the success message below are reached only when the
    // export went through.
    try {
        exportHolidays(database_, file);
    } catch (const LoadError& error) {
        ui::error(error.fullText(), QStringLiteral("Ошибка"), this);
        return;
    } catch (const platform::fb::EngineError& error) {
        ui::error(platform::fb::engineErrorText(error), QStringLiteral("Ошибка"), this);
        return;
    }
    QApplication::beep();
    ui::information(QString::fromUtf8(listtext::holidaysExported), QStringLiteral("Информация"),
                    this);
}

void THolidaysPage::SpeedButton12Click() {
    const QString file = ui::openFileName(QStringLiteral("holiday.dbf"),
                                          QStringLiteral("holiday.dbf"), dbfFilter(), this);
    if (file.isEmpty()) {
        return;
    }
    // The test is whether the load gave a result, not how large it is, so a load that stored 0
    // rows still counts as finished. After a failure the holiday table is not reopened and no
    // closing message appears.
    if (!runFileLoad(progress, this, [&](const LoadProgress& step) {
            return loadHolidays(database_, file, step);
        })) {
        return;
    }
    progress->setValue(0);
    // The load replaced the rows directly in the database; the grid shows them only after the
    // table is reopened.
    holidays_.close();
    holidays_.open(database_);
    ui::information(QString::fromUtf8(listtext::holidaysDone), QStringLiteral("Информация"), this);
}

} // namespace refbooks
