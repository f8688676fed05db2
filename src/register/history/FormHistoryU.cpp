/*
 * Runs the modal window that lists the reports of one kind of care, month and payment choice, for
 * one institution or all, and lets the user change statuses and invoice dates, delete a report or
 * open its register. MakeReport sets the choices, reads the list through ButtonSelClick, connects
 * the acts database in FormActivate, runs the dialog and drops that connection in FormClose. The
 * data module's report list holds the pending edit and the current row, and the grid shows it
 * through HistoryModel. syncGridToList and gridRowChanged keep the two current rows equal, with
 * syncing_ stopping the echo between them.
 */
#include "register/history/FormHistoryU.h"

#include "core/admin/AdminGuard.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/main/CareTypeBox.h"
#include "core/main/MainFormU.h"
#include "core/main/ReportChangeNotice.h"
#include "platform/acts/ActsError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/history/HistoryActsCorrection.h"
#include "register/history/HistoryModel.h"
#include "register/history/HistoryRules.h"
#include "register/reestr/FormReestrU.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace reg {

namespace ui = platform::ui;
namespace widgets = platform::widgets;
using platform::widgets::CellStyle;

namespace {

// The status columns are edited by choosing a status by its name.
class StatusDelegate : public QStyledItemDelegate {
public:
    StatusDelegate(core::SharedList& statuses, QObject* parent)
        : QStyledItemDelegate(parent), statuses_(statuses) {}

    // The box is filled from the shared status table each time an editor opens. Every item carries
    // its ID as data, so the other two methods exchange codes with the model while the user sees
    // names.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        const platform::fb::ResultTable& table = statuses_.table();
        for (int row = 0; row < table.rowCount(); ++row) {
            box->addItem(table.text(row, QStringLiteral("NAME")),
                         table.integer(row, QStringLiteral("ID")));
        }
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        const QVariant code = index.data(Qt::EditRole);
        // An invalid value, or a code that is not in the list, gives index -1 and an empty box.
        // setModelData writes nothing at -1, so closing the editor without a choice leaves such a
        // code as it was.
        box->setCurrentIndex(code.isValid() ? box->findData(code.toLongLong()) : -1);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        if (box->currentIndex() >= 0) {
            model->setData(index, box->currentData(), Qt::EditRole);
        }
    }

private:
    core::SharedList& statuses_;
};

} // namespace

// The model must exist before buildLayout, because buildGrid attaches it and asks it for column
// numbers. The editability rule is handed to the model as a callback, so it is evaluated per row
// against the month table at the time of asking.
TFormHistory::TFormHistory(core::TZrDBase& zrDBase, TFormReestr& reestr, QWidget* parent)
    : QDialog(parent), zrDBase_(zrDBase), reestr_(reestr) {
    setObjectName(QStringLiteral("FormHistory"));
    setWindowTitle(QStringLiteral("История отчетов"));
    model_ = new HistoryModel(*zrDBase_.ReportsAll(), *zrDBase_.SEEOMS(), *zrDBase_.SEEECON(),
                              *zrDBase_.SEEEXP(), this);
    model_->setRowEditable([this](int row) { return RowEditable(row); });
    buildLayout();
    buildDateDialog();

    // Both callbacks capture this window, so the destructor has to detach them while the data
    // module still exists.
    zrDBase_.attachHistoryWindow([this] { return isVisible(); },
                                 [this](bool on) { setCompanyButton(on); });
    connect(zrDBase_.ReportsAll(), &core::SharedList::scrolled, this,
            &TFormHistory::syncGridToList);
    // Both belong to the main window, which may destroy the data module first.
    connect(&zrDBase_, &QObject::destroyed, this, [this] {
        // QObject emits destroyed from its own destructor, when the derived part of the data
        // module is already gone. The handler therefore calls nothing on it: it sets the flag for
        // the destructor and takes the model, which was built on the module's lists, away from the
        // grid.
        zrDBaseGone_ = true;
        RxDBGrid1->setModel(nullptr);
    });
}

TFormHistory::~TFormHistory() {
    // After the data module is destroyed zrDBase_ refers to a dead object, so the detach is
    // skipped.
    if (!zrDBaseGone_) {
        zrDBase_.detachHistoryWindow();
    }
}

void TFormHistory::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(buildCareTypeBox());
    top->addLayout(buildListChoices());
    top->addWidget(buildPaymentBox());
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(buildGrid(), 1);
    layout->addLayout(buildBreakdownButtons());
    platform::widgets::keepDialogPlacement(*this, QSize(1200, 640));
}

QWidget* TFormHistory::buildCareTypeBox() {
    const core::CareTypeBox care = core::MakeCareTypeBox(this);
    RadioButtonS1 = care.buttons[0];
    RadioButtonS2 = care.buttons[1];
    RadioButtonS3 = care.buttons[2];
    RadioButtonS4 = care.buttons[3];
    for (QRadioButton* button : care.buttons) {
        // The clicked signal comes from the user's action, not from setChecked, so MakeReport can
        // preset a button without causing an extra read of the list.
        connect(button, &QRadioButton::clicked, this,
                [this, button] { RadioButtonS1Click(button); });
    }
    return care.box;
}

// The month, the one-institution switch, the refresh and the count.
QLayout* TFormHistory::buildListChoices() {
    auto* choices = new QVBoxLayout;
    ComboBoxM = new QComboBox(this);
    ComboBoxM->setObjectName(QStringLiteral("ComboBoxM"));
    for (int month = 1; month <= 12; ++month) {
        ComboBoxM->addItem(core::MonthName(month));
    }
    // As with the radio buttons, activated is emitted for a user's choice but not for
    // setCurrentIndex, so presetting the month in MakeReport does not reload the list.
    connect(ComboBoxM, &QComboBox::activated, this, [this] { ButtonSelClick(); });
    choices->addWidget(ComboBoxM);
    CheckBoxLPU = new QCheckBox(QStringLiteral("по выбранному ЛПУ"), this);
    CheckBoxLPU->setObjectName(QStringLiteral("CheckBoxLPU"));
    connect(CheckBoxLPU, &QCheckBox::clicked, this, [this] { ButtonSelClick(); });
    choices->addWidget(CheckBoxLPU);
    ButtonSel = widgets::buttonWithoutDefault(this, "ButtonSel", QStringLiteral("Обновить"));
    connect(ButtonSel, &QPushButton::clicked, this, [this] { ButtonSelClick(); });
    choices->addWidget(ButtonSel);
    LabelRALL = new QLabel(QStringLiteral("0"), this);
    LabelRALL->setObjectName(QStringLiteral("LabelRALL"));
    choices->addWidget(LabelRALL);
    choices->addStretch(1);
    return choices;
}

QWidget* TFormHistory::buildPaymentBox() {
    rgOplat = new QGroupBox(QStringLiteral("Вид оплаты"), this);
    rgOplat->setObjectName(QStringLiteral("rgOplat"));
    auto* payLayout = new QVBoxLayout(rgOplat);
    rgOplatItems = new QButtonGroup(rgOplat);
    const QStringList items{QStringLiteral("ОМС"), QStringLiteral("Бюджет"), QStringLiteral("ВМП"),
                            QStringLiteral("Реабил."), QStringLiteral("Все")};
    for (int item = 0; item < items.size(); ++item) {
        auto* button = new QRadioButton(items[item], rgOplat);
        // The button id is the position in the list, 0 for the first item to 4 for the last.
        // paymentItem returns this id and setPaymentItem looks the button up by it, so reordering
        // the items changes what the ids mean.
        rgOplatItems->addButton(button, item);
        payLayout->addWidget(button);
    }
    rgOplatItems->button(0)->setChecked(true);
    // The order matters: rgOplatClick updates HistoryPayFilter, which ButtonSelClick then puts
    // into the list's filter. The other way round the list would be read under the previous
    // payment code.
    connect(rgOplatItems, &QButtonGroup::idClicked, this, [this] {
        rgOplatClick();
        ButtonSelClick();
    });
    return rgOplat;
}

QWidget* TFormHistory::buildGrid() {
    RxDBGrid1 = new platform::widgets::DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setModel(model_);
    RxDBGrid1->setCellStyler([this](int row, int column) { return CellStyleOf(row, column); });
    RxDBGrid1->setColumnHidden(model_->columnOf(QStringLiteral("DATE_END")), true);
    RxDBGrid1->setColumnHidden(model_->columnOf(QStringLiteral("EXP")), true);
    // The institution, month, payment and territory stay in sight while the
    // sums scroll.
    RxDBGrid1->setFrozenColumns(4);
    QTableView* view = RxDBGrid1->view();
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    for (const char* field : {"OMS", "ECON", "EXP"}) {
        // The view does not take ownership of a column delegate, so each one gets the view as its
        // parent and is destroyed with it.
        view->setItemDelegateForColumn(
            model_->columnOf(QLatin1String(field)),
            new StatusDelegate(*model_->statusList(QLatin1String(field)), view));
    }
    // The filter sees key presses before the table handles them, which lets eventFilter take
    // Ctrl+Del for deletion.
    view->installEventFilter(this);
    connect(RxDBGrid1, &platform::widgets::DataGrid::currentRowChanged, this,
            &TFormHistory::gridRowChanged);
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The view shows the grid's proxy; its rows map to the list's.
        const int row = RxDBGrid1->sourceRow(index.row());
        RxDBGrid1CellClick(row, index.column());
    });
    return RxDBGrid1;
}

// The register and its two breakdowns for the chosen row.
QLayout* TFormHistory::buildBreakdownButtons() {
    auto* bottom = new QHBoxLayout;
    BitBtn1 = widgets::buttonWithoutDefault(this, "BitBtn1",
                                            QStringLiteral("Реестр пролеченных больных"));
    BitBtn2 =
        widgets::buttonWithoutDefault(this, "BitBtn2", QStringLiteral("Реестр по профилям коек"));
    BitBtn3 = widgets::buttonWithoutDefault(this, "BitBtn3", QStringLiteral("Реестр по компаниям"));
    // Both breakdown buttons start disabled because their handlers are plugged in from outside
    // after construction. FormShow enables the first, and setCompanyButton decides about the
    // second.
    BitBtn2->setEnabled(false);
    BitBtn3->setEnabled(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);
    bottom->addStretch(1);
    Label2 = new QLabel(QStringLiteral("[Ctrl+Del] \nудалить выбранный отчет"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    bottom->addWidget(Label2);
    return bottom;
}

void TFormHistory::buildDateDialog() {
    // One dialog is built here and reused for each date entry; RxDBGrid1CellClick sets its
    // calendar before showing it. Activating a day in the calendar accepts the dialog just as OK
    // does.
    de1 = new QDialog(this);
    de1->setObjectName(QStringLiteral("de1"));
    de1->setWindowTitle(QStringLiteral("Дата счета"));
    auto* layout = new QVBoxLayout(de1);
    de1Calendar = new QCalendarWidget(de1);
    layout->addWidget(de1Calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, de1);
    connect(buttons, &QDialogButtonBox::accepted, de1, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, de1, &QDialog::reject);
    connect(de1Calendar, &QCalendarWidget::activated, de1, &QDialog::accept);
    layout->addWidget(buttons);
}

int TFormHistory::gridColumn(const QString& field) const {
    return model_->columnOf(field);
}

// ---- Opening and the list ----------------------------------------------------

int TFormHistory::MakeReport() {
    QRadioButton* care[] = {RadioButtonS1, RadioButtonS2, RadioButtonS3, RadioButtonS4};
    // Care types count from 1 and the array from 0, so type 3 checks care[2]. The guard keeps the
    // index inside the four buttons; for another value the checked button stays as it was.
    if (core::runState().careType() >= 1 && core::runState().careType() <= 4) {
        care[core::runState().careType() - 1]->setChecked(true);
    }
    HistoryTS = core::runState().careType();

    const QVariant dateBeg = zrDBase_.Reports()->value(QStringLiteral("DATE_BEG"));
    const QDate reportDate = dateBeg.toDate();
    // The month comes from the current report's start date, or from today when there is none. The
    // box counts from 0, so a report starting in March gives month 3 and index 2.
    const int month = reportDate.isValid() ? reportDate.month() : QDate::currentDate().month();
    ComboBoxM->setCurrentIndex(month - 1);

    // A refused pending edit stops the opening here: the refusal has been shown, the window has
    // not, and the edit is still pending in the list.
    if (!ButtonSelClick()) {
        return QDialog::Rejected;
    }
    // The acts database is connected before the window is shown: a window
    // that cannot reach it is not shown at all.
    if (!FormActivate()) {
        return QDialog::Rejected;
    }
    const int result = ui::execModal(*this);
    // The acts connection lives as long as the window is open. FormActivate opens it again on the
    // next entry.
    FormClose();
    return result;
}

bool TFormHistory::ButtonSelClick() {
    core::ReportList* all = zrDBase_.ReportsAll();
    // A pending edit has to be posted before the list is closed. If the post is refused, the list,
    // its filter and the edit stay untouched and the caller gets false.
    if (all->isEditing()) {
        const core::ReportChange change = all->post();
        if (!change) {
            core::tellRefusal(change, this);
            return false;
        }
    }
    // The list is closed and its old filter dropped first, so that the reopening below reads under
    // the newly composed text alone.
    all->close();
    all->setFiltered(false);
    all->setFilter(QString());

    HistoryFilter filter;
    filter.careType = HistoryTS;
    // When the switch is on but no institution is current, or its ID is null, filter.lpu keeps its
    // default value, just as with the switch off.
    if (CheckBoxLPU->isChecked()) {
        const QVariant lpu = zrDBase_.LPUSQL()->value(QStringLiteral("ID"));
        if (lpu.isValid() && !lpu.isNull()) {
            filter.lpu = lpu.toLongLong();
        }
    }
    // Under the last item the payment field keeps its default. HistoryPayFilter still holds the
    // code chosen before, so it must not be copied into the filter here.
    if (paymentItem() != kHistoryAllPayments) {
        filter.payment = HistoryPayFilter;
    }
    // The box index counts from 0 and MonthBounds is given a month from 1: index 0 asks for month
    // 1, index 11 for month 12.
    const core::MonthSpan span = core::MonthBounds(ComboBoxM->currentIndex() + 1);
    filter.first = span.first;
    filter.last = span.last;
    all->setFilter(HistoryFilterText(filter));
    all->setFiltered(true);

    // The grid is detached while the list is refilled. It must be attached again on the failure
    // path too, or it would stay detached after the exception has left this method.
    RxDBGrid1->setDetached(true);
    try {
        all->open(zrDBase_.MainSDB());
    } catch (...) {
        RxDBGrid1->setDetached(false);
        throw;
    }
    RxDBGrid1->setDetached(false);
    syncGridToList();
    showCount();
    return true;
}

void TFormHistory::showCount() {
    LabelRALL->setText(QString::number(zrDBase_.ReportsAll()->rowCount()));
}

void TFormHistory::RadioButtonS1Click(QObject* sender) {
    const QObject* buttons[] = {RadioButtonS1, RadioButtonS2, RadioButtonS3, RadioButtonS4};
    // The position of the clicked button gives the care type, so the third button sets 3. An
    // unknown sender leaves HistoryTS alone, but the list is read again either way.
    for (int i = 0; i < 4; ++i) {
        if (sender == buttons[i]) {
            HistoryTS = static_cast<std::uint8_t>(i + 1);
        }
    }
    ButtonSelClick();
}

int TFormHistory::paymentItem() const {
    return rgOplatItems->checkedId();
}

void TFormHistory::setPaymentItem(int item) {
    QAbstractButton* button = rgOplatItems->button(item);
    // An unknown item or the one already chosen changes nothing, so rgOplatClick does not run
    // then. setChecked does not emit idClicked, which is why rgOplatClick is called by hand below;
    // the list is not read again here.
    if (button == nullptr || paymentItem() == item) {
        return;
    }
    button->setChecked(true);
    rgOplatClick();
}

void TFormHistory::rgOplatClick() {
    const int item = paymentItem();
    // The insurer breakdown is offered for item 0 alone. An item for which HistoryPaymentCode
    // returns no code leaves the previous HistoryPayFilter in place.
    setCompanyButton(item == 0);
    if (const std::optional<int> code = HistoryPaymentCode(item)) {
        HistoryPayFilter = *code;
    }
}

void TFormHistory::setCompanyButton(bool rule) {
    // Two conditions must hold together: the payment rule allows the button and a handler has been
    // plugged in. A true rule without a handler leaves it disabled.
    BitBtn3->setEnabled(rule && static_cast<bool>(EnterCompany));
}

// ---- The grid ------------------------------------------------------------------

bool TFormHistory::RowEditable(int sourceRow) const {
    // The month number of the start date is looked up in the month table: a report starting in
    // March reads CLOSEM of ID 3. Only the value 1 locks the row; a missing month, a null mark or
    // a report without a valid start date leaves it editable.
    const QDate begin = model_->value(sourceRow, QStringLiteral("DATE_BEG")).toDate();
    if (!begin.isValid()) {
        return true;
    }
    const QVariant closed =
        zrDBase_.MONTH()->lookup(QStringLiteral("ID"), begin.month(), QStringLiteral("CLOSEM"));
    return !(closed.isValid() && !closed.isNull() && closed.toInt() == 1);
}

CellStyle TFormHistory::CellStyleOf(int sourceRow, int column) const {
    CellStyle style;
    // A row without an institution gets the default style. For the three status columns the colour
    // follows SEE1, SEE2 and SEE3 of the same row, not the value in the cell itself; other
    // columns, and statuses without a colour, keep the default background.
    const QVariant lpu = model_->value(sourceRow, QStringLiteral("LPU"));
    if (!lpu.isValid() || lpu.isNull()) {
        return style;
    }
    const QString field = model_->fieldOf(column);
    std::optional<QColor> colour;
    if (field == QLatin1String("OMS")) {
        colour = HistoryStatusColour(StatusColumn::Oms,
                                     model_->value(sourceRow, QStringLiteral("SEE1")).toInt());
    } else if (field == QLatin1String("ECON")) {
        colour = HistoryStatusColour(StatusColumn::Econ,
                                     model_->value(sourceRow, QStringLiteral("SEE2")).toInt());
    } else if (field == QLatin1String("EXP")) {
        colour = HistoryStatusColour(StatusColumn::Exp,
                                     model_->value(sourceRow, QStringLiteral("SEE3")).toInt());
    }
    if (colour) {
        style.background = *colour;
    }
    return style;
}

// Moving the grid's row can raise currentRowChanged, and gridRowChanged would take that for a move
// by the user and might post a pending edit. While syncing_ is set it returns at once.
void TFormHistory::syncGridToList() {
    if (syncing_) {
        return;
    }
    syncing_ = true;
    RxDBGrid1->setCurrentSourceRow(zrDBase_.ReportsAll()->currentRow());
    syncing_ = false;
}

void TFormHistory::gridRowChanged(int sourceRow) {
    core::ReportList* all = zrDBase_.ReportsAll();
    if (syncing_ || sourceRow < 0 || sourceRow == all->currentRow()) {
        return;
    }
    if (all->isEditing()) {
        // Leaving the row posts it; a refused post keeps the user on it.
        const QVariant target = all->table().value(sourceRow, QStringLiteral("REPN"));
        const core::ReportChange change = all->post();
        if (!change) {
            core::tellRefusal(change, this);
            // The grid has already moved to the new row, so it is brought back to the row whose
            // edit was refused.
            syncGridToList();
            return;
        }
        showCount();
        all->locate(QStringLiteral("REPN"), target);
        syncGridToList();
        return;
    }
    all->setCurrentRow(sourceRow);
}

void TFormHistory::RxDBGrid1CellClick(int sourceRow, int column) {
    // The clicked row must be the list's current one because de1AcceptDate edits the current
    // report, not a row passed to it. After a refused move the two differ, and the click is
    // ignored.
    if (model_->fieldOf(column) != QLatin1String("D_ST") || sourceRow < 0 ||
        sourceRow != zrDBase_.ReportsAll()->currentRow() || !RowEditable(sourceRow)) {
        return;
    }
    const QDate current = model_->value(sourceRow, QStringLiteral("D_ST")).toDate();
    de1Calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    if (ui::execModal(*de1) == QDialog::Accepted) {
        de1AcceptDate(de1Calendar->selectedDate());
    }
}

void TFormHistory::de1AcceptDate(const QDate& date) {
    core::ReportList* all = zrDBase_.ReportsAll();
    // If the list does not enter edit mode, the date is dropped. Otherwise it stays a pending edit
    // until the user leaves the row or the list is read again, so the model is told to show the
    // changed row now.
    if (!all->edit()) {
        return;
    }
    all->setField(QStringLiteral("D_ST"), date);
    model_->rowChanged(all->currentRow());
}

void TFormHistory::DeleteCurrentRegister() {
    core::ReportList* all = zrDBase_.ReportsAll();
    if (all->currentRow() < 0) {
        return;
    }
    // Cancel is the default button, so a hasty Enter does not delete. The count is renewed after a
    // successful deletion, while a refused one is reported and leaves the count as it was.
    if (ui::showMessage(ui::Message{QStringLiteral("Удалить запись?"),
                                    QStringLiteral("Подтверждение"), ui::Icon::Question,
                                    ui::Button::Ok | ui::Button::Cancel, ui::Button::Cancel},
                        this) != ui::Button::Ok) {
        return;
    }
    const core::ReportChange change = all->deleteCurrent();
    if (change) {
        showCount();
    } else {
        core::tellRefusal(change, this);
    }
}

bool TFormHistory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RxDBGrid1->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+Del passes on to the base class.
        // Returning true consumes the key and the table does not see it.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            DeleteCurrentRegister();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Buttons -------------------------------------------------------------------

void TFormHistory::BitBtn1Click() {
    // The register form is shared and keeps its settings between entries, so the conditions and
    // both switches are reset before it is opened from here.
    reestr_.Conditions = ReestrConditions{};
    reestr_.OnlyNCZ = false;
    reestr_.OnlyRepeat = false;
    reestr_.Enter2Reestr(true);
}

void TFormHistory::BitBtn2Click() {
    if (EnterProfile) {
        EnterProfile();
    }
}

void TFormHistory::BitBtn3Click() {
    if (EnterCompany) {
        EnterCompany();
    }
}

// ---- Window events -----------------------------------------------------------

void TFormHistory::FormShow() {
    // Runs at each show, since the working year and pay mode may differ from the last entry and
    // EnterProfile may have been plugged in after construction.
    const bool invoices =
        HistoryInvoiceColumnsVisible(core::runState().workYear(), core::runState().payMode());
    RxDBGrid1->setColumnHidden(model_->columnOf(QStringLiteral("N_ST")), !invoices);
    RxDBGrid1->setColumnHidden(model_->columnOf(QStringLiteral("D_ST")), !invoices);
    BitBtn2->setEnabled(static_cast<bool>(EnterProfile));
}

bool TFormHistory::FormActivate() {
    switch (core::runState().payMode()) {
    case 1:
        // The button is set explicitly because setPaymentItem returns early when the item is
        // already chosen. Modes 1, 2 and 6 select items 0, 1 and 2; another mode keeps the present
        // choice.
        setCompanyButton(true);
        setPaymentItem(0);
        break;
    case 2:
        setCompanyButton(false);
        setPaymentItem(1);
        break;
    case 6:
        setCompanyButton(false);
        setPaymentItem(2);
        break;
    default:
        break;
    }

    if (zrDBase_.AktDBConfigured()) {
        try {
            core::acts::ActsDatabase* acts = zrDBase_.ensureActsDatabase();
            // This method runs again whenever the window becomes active, so a connection that is
            // already open is left as it is.
            if (acts && !acts->isOpen()) {
                acts->open();
            }
        } catch (const platform::acts::ActsError&) {
            ui::showMessage(ui::Message{QStringLiteral("Невозможно подключиться к базе актов."),
                                        QStringLiteral("Ошибка подключения!"), ui::Icon::Error,
                                        ui::Button::Ok, ui::Button::Ok},
                            this);
            return false;
        }
    }

    // The corrections change the acts database wholesale: only the
    // administrator's own marker file asks for them.
    if (zrDBase_.con1() && zrDBase_.con1()->isOpen() &&
        core::IsDatabaseAdministrator(zrDBase_.MainSDB())) {
        // TakeKeySet removes the marker as it reads it, so repeated activations do not repeat the
        // correction. An empty result text means there was no command to run, and no message is
        // shown.
        if (const std::optional<KeySetCommand> command = TakeKeySet(zrDBase_.programFolder())) {
            const QString text = RunKeySetCommand(*command, zrDBase_.MainSDB(), *zrDBase_.con1());
            if (!text.isEmpty()) {
                ui::showMessage(
                    ui::Message{text, QString(), ui::Icon::None, ui::Button::Ok, ui::Button::Ok},
                    this);
            }
        }
    }
    RxDBGrid1->view()->setFocus();
    return true;
}

void TFormHistory::FormClose() {
    if (zrDBase_.con1()) {
        zrDBase_.con1()->close();
    }
}

void TFormHistory::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormHistory::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The event also comes when the window loses activation, hence the check for being active. If
    // the acts database cannot be reached, reject ends the modal loop and MakeReport goes on to
    // FormClose.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() &&
        !FormActivate()) {
        reject();
    }
}

// ---- Installation ------------------------------------------------------------

TFormHistory* InstallHistory(core::TMainForm& mainForm, TFormReestr& reestr) {
    auto* form = new TFormHistory(*mainForm.ZrDBase, reestr, &mainForm);
    // The main form is the parent and owns the window, so the captured pointer lives as long as
    // its children do. The institution switch and the payment item are set before MakeReport
    // because it reads the list under them.
    mainForm.EnterHistory = [form](int paymentItem) {
        form->CheckBoxLPU->setChecked(true);
        form->setPaymentItem(paymentItem);
        form->MakeReport();
    };
    return form;
}

} // namespace reg
