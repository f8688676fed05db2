/*
 * Searches a list of yearly databases for one person's hospital stays, shows them in a grid with a
 * tick on each row and prints a certificate of treatment cost. The window and its table model work
 * on the same row list held by ReportQueries: a search fills it, a click toggles a row in it, and
 * hiding the window empties it. The model reads that list by reference, so replacing the rows has
 * to happen between the begin and the end of a model reset. CalcZap keeps the count and sum of the
 * ticked stays and decides whether printing is possible.
 */
#include "register/search/uFindPeople.h"

#include "core/data/ReportQueries.h"
#include "core/data/RunState.h"
#include "core/main/AppErrorHandler.h"
#include "core/main/MainFormU.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/ColumnFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/NumberText.h"
#include "platform/widgets/WindowPlacement.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace reg {

namespace ui = platform::ui;
namespace widgets = platform::widgets;

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

const QStringList& monthItems() {
    static const QStringList items{
        QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
        QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
        QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
        QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    return items;
}

} // namespace

// The stays of the result as the grid shows them; the tick is changed only
// through the window, which keeps the selection totals with it.
class CertStaysModel : public QAbstractTableModel {
public:
    // Binds to the caller's list without copying it, so the list must outlive the model and stay
    // the same object for the whole run.
    CertStaysModel(const QList<core::CostCertificateRow>& rows, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : TfmFindPeople::kCheckColumn + 1;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // A view may still hold an index from before the list shrank, so the row is checked
        // against the present size.
        if (!index.isValid() || index.row() >= rows_.size()) {
            return {};
        }
        const core::CostCertificateRow& stay = rows_.at(index.row());
        // The tick column answers only for the check state. Returning nothing for the display role
        // keeps text from appearing beside the box.
        if (index.column() == TfmFindPeople::kCheckColumn) {
            return role == Qt::CheckStateRole ? QVariant(stay.check ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (index.column()) {
        case 0:
            return stay.family;
        case 1:
            return stay.name;
        case 2:
            return stay.father;
        case 3:
            return stay.dr.toString(kDateFormat);
        case 4:
            return stay.lpuName;
        case 5:
            return stay.inStac.toString(kDateFormat);
        case 6:
            return stay.outStac.toString(kDateFormat);
        case 7:
            return platform::widgets::moneyText(stay.cost);
        case 8:
            return stay.isMEK;
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList captions{QStringLiteral("Фамилия"),  QStringLiteral("Имя"),
                                          QStringLiteral("Отчество"), QStringLiteral("ДР"),
                                          QStringLiteral("ЛПУ"),      QStringLiteral("Поступил"),
                                          QStringLiteral("Выписан"),  QStringLiteral("Стоимость"),
                                          QStringLiteral("МЭК"),      QStringLiteral("В справку")};
        // Sections beyond the ten captions, and the vertical header, fall through to the base
        // class. The captions follow the column order of data(), with the tick last at
        // kCheckColumn.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < captions.size()) {
            return captions.at(section);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // A reset with nothing in between: it makes attached views drop what they know and read the
    // list again after it was changed elsewhere.
    void reload() {
        beginResetModel();
        endResetModel();
    }
    // The two halves of a reset, for callers that replace the rows. The list may change only after
    // the first call, and the second must follow on every path.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    // Covers the whole row up to the tick column, which is enough after a toggle because the
    // number of rows stays the same.
    void rowChanged(int row) {
        emit dataChanged(index(row, 0), index(row, TfmFindPeople::kCheckColumn));
    }

private:
    const QList<core::CostCertificateRow>& rows_;
};

TfmFindPeople::TfmFindPeople(core::ReportQueries& zrDBase, QWidget* parent)
    : QDialog(parent), zrDBase_(zrDBase) {
    setObjectName(QStringLiteral("fmFindPeople"));
    setWindowTitle(QStringLiteral("Справка о стоимости лечения"));

    auto* criteria = new QGridLayout;
    // Each pair takes two grid columns, the caption at the given column and the field next to it.
    // Pairs therefore start at columns 0, 2 and 4.
    const auto labelled = [&](int row, int column, const char* caption, QWidget* field) {
        criteria->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column);
        criteria->addWidget(field, row, column + 1);
    };
    le_Fam = widgets::lineEdit(this, "le_Fam");
    le_Name = widgets::lineEdit(this, "le_Name");
    le_fat = widgets::lineEdit(this, "le_fat");
    labelled(0, 0, "Фамилия", le_Fam);
    labelled(0, 2, "Имя", le_Name);
    labelled(0, 4, "Отчество", le_fat);

    le_day = widgets::lineEdit(this, "le_day");
    cb_month = new QComboBox(this);
    cb_month->setObjectName(QStringLiteral("cb_month"));
    // Editable, so that a chosen month can be wiped again.
    cb_month->setEditable(true);
    // Without this, pressing Enter on typed text would add it to the list of months.
    cb_month->setInsertPolicy(QComboBox::NoInsert);
    cb_month->addItems(monthItems());
    // Starts with no month chosen, which chosenMonth reports as 0.
    cb_month->setCurrentIndex(-1);
    le_Year = widgets::lineEdit(this, "le_Year");
    labelled(1, 0, "Число", le_day);
    labelled(1, 2, "Месяц", cb_month);
    labelled(1, 4, "Год", le_Year);

    le_Seria = widgets::lineEdit(this, "le_Seria");
    le_Number = widgets::lineEdit(this, "le_Number");
    labelled(2, 0, "Серия", le_Seria);
    labelled(2, 2, "Номер", le_Number);

    cb1 = new QCheckBox(QStringLiteral("С"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->setChecked(true);
    d_from = new QDateEdit(QDate::currentDate(), this);
    d_from->setObjectName(QStringLiteral("d_from"));
    d_from->setCalendarPopup(true);
    d_from->setDisplayFormat(kDateFormat);
    cb2 = new QCheckBox(QStringLiteral("ПО"), this);
    cb2->setObjectName(QStringLiteral("cb2"));
    cb2->setChecked(true);
    d_TO = new QDateEdit(QDate::currentDate(), this);
    d_TO->setObjectName(QStringLiteral("d_TO"));
    d_TO->setCalendarPopup(true);
    d_TO->setDisplayFormat(kDateFormat);
    criteria->addWidget(cb1, 3, 0);
    criteria->addWidget(d_from, 3, 1);
    criteria->addWidget(cb2, 3, 2);
    criteria->addWidget(d_TO, 3, 3);

    btn_Find = new QPushButton(QStringLiteral("Начать поиск"), this);
    btn_Find->setObjectName(QStringLiteral("btn_Find"));
    // Push buttons in a dialog are auto-default, so Enter in a criteria field would otherwise
    // start the search.
    btn_Find->setAutoDefault(false);
    criteria->addWidget(btn_Find, 3, 5);

    // The model is tied to the list dsF1() returns here. Later searches go through
    // setCostCertificateRows and the model sees their rows without being given a new list.
    model_ = new CertStaysModel(zrDBase_.dsF1(), this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    platform::widgets::keepColumnsFitted(*DBGridEh1);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->verticalHeader()->hide();

    lb4 = new QLabel(this);
    lb4->setObjectName(QStringLiteral("lb4"));
    btnPrint = new QPushButton(QStringLiteral("Печать справки"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setAutoDefault(false);
    // Nothing is ticked yet. From here on CalcZap alone switches this button.
    btnPrint->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lb4, 1);
    bottom->addWidget(btnPrint);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);
    platform::widgets::keepDialogPlacement(*this, QSize(1000, 600));

    connect(btn_Find, &QPushButton::clicked, this, [this] { btn_FindClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(DBGridEh1, &QTableView::clicked, this,
            [this](const QModelIndex& index) { DBGridEh1CellClick(index.row(), index.column()); });
}

TfmFindPeople::~TfmFindPeople() = default;

// The window lives on between openings, so the grid is refreshed from the shared list before it is
// shown again.
int TfmFindPeople::Enter2FindPeople() {
    model_->reload();
    return ui::execModal(*this);
}

// Looks the text up rather than the combo box index, because the text may have been typed. "Март"
// is item 2 and gives 3; text that matches no month gives -1 + 1 = 0. The comparison is
// case-sensitive, so "март" also gives 0.
int TfmFindPeople::chosenMonth() const {
    return static_cast<int>(monthItems().indexOf(cb_month->currentText().trimmed())) + 1;
}

// Collects the raw field texts, has them checked, and only then runs the search. Both early
// returns come before the reset starts, so a rejected input leaves the previous result and its
// ticks in place.
void TfmFindPeople::btn_FindClick() {
    try {
        CertSearchInput input;
        input.family = le_Fam->text();
        input.name = le_Name->text();
        input.father = le_fat->text();
        input.day = le_day->text();
        input.month = chosenMonth();
        input.year = le_Year->text();
        input.seria = le_Seria->text();
        input.number = le_Number->text();
        input.fromTicked = cb1->isChecked();
        input.from = d_from->date();
        input.toTicked = cb2->isChecked();
        input.to = d_TO->date();
        if (const QString problem = CertSearchInputProblem(input); !problem.isEmpty()) {
            ui::showMessage(ui::Message{problem, QStringLiteral("Ошибка"), ui::Icon::Warning,
                                        ui::Button::Ok, ui::Button::Ok},
                            this);
            return;
        }
        // The criteria are read only from input that passed the check above.
        const CertSearchCriteria criteria = ReadCertSearchCriteria(input);
        if (!CertSearchHasEnoughData(criteria)) {
            ui::showMessage(
                ui::Message{QStringLiteral("Недостаточно данных для поиска"), QString()}, this);
            return;
        }
        // Set before the search, so that rows found ahead of a failure are still printed with the
        // period asked for. A search that completes replaces both texts with the period it
        // returns.
        fromText_ = criteria.fromText;
        toText_ = criteria.toText;

        QList<CertSearchDatabase> databases;
        for (const core::rPath& entry : zrDBase_.DataBaseList()) {
            databases.append({entry.Path, entry.Year});
        }
        // The reset opened here is closed in Finish. The old rows are cleared inside it, so the
        // grid shows none of them while the search runs.
        model_->beginReset();
        zrDBase_.setCostCertificateRows({});
        QList<core::CostCertificateRow> found;
        btn_Find->setText(QStringLiteral("Идёт поиск"));
        // The search runs in this same call without returning to the event loop, so an ordinary
        // update would not be painted until it was over.
        btn_Find->repaint();
        // Whatever happens, the rows read stay listed and counted and the
        // button reads as before.
        struct Finish {
            // Declared after found and therefore destroyed before it, so the rows are still alive
            // when the destructor moves them out.
            TfmFindPeople& form;
            QList<core::CostCertificateRow>& found;
            // Runs on normal exit and while an exception unwinds. The rows must be stored before
            // endReset, because views ask for the new row count at that moment, and before
            // CalcZap, which counts over the stored list. The last step reconnects to the main
            // database's path, since the search moves the connection to the yearly ones.
            ~Finish() {
                form.zrDBase_.setCostCertificateRows(std::move(found));
                form.model_->endReset();
                form.CalcZap(0, 0);
                form.btn_Find->setText(QStringLiteral("Начать поиск"));
                form.zrDBase_.ConnectIBX(form.zrDBase_.MainSDB().params().path);
            }
        } finish{*this, found};
        // The callback lets the search switch the shared connection to another database path.
        // Stays go into found as they are read, so a failure part way still leaves the earlier
        // ones.
        const CertSearchPeriod period = SearchCertificateStays(
            zrDBase_.ibDB(), [this](const QString& path) { return zrDBase_.ConnectIBX(path); },
            databases, criteria, found);
        fromText_ = period.fromText;
        toText_ = period.toText;
    } catch (const std::exception& error) {
        // Finish has already run by the time this handler is entered, so the message appears over
        // a window that is usable again.
        core::HandleAppError(error, this);
    }
}

// Only a click in the tick column of an existing row counts. The row is toggled first, because the
// totals and the repaint both depend on its new state.
void TfmFindPeople::DBGridEh1CellClick(int row, int column) {
    if (column != kCheckColumn || row < 0 || row >= zrDBase_.dsF1().size()) {
        return;
    }
    const core::CostCertificateRow& stay = zrDBase_.toggleCostCertificateRow(row);
    // stay.check is the state after the toggle: true adds the cost, false takes the same cost off
    // again.
    CalcZap(stay.check ? 1 : 2, stay.cost);
    model_->rowChanged(row);
}

// Modes 1 and 2 adjust the totals without walking the list; mode 0 ignores cost and counts anew,
// which is needed whenever the rows are replaced. Ticking stays of 1200 and 800 gives 2 and 2000;
// unticking the first gives 1 and 800.
void TfmFindPeople::CalcZap(int mode, double cost) {
    switch (mode) {
    case 0:
        selectedCount_ = 0;
        selectedSum_ = 0;
        for (const core::CostCertificateRow& stay : zrDBase_.dsF1()) {
            if (stay.check) {
                ++selectedCount_;
                selectedSum_ += stay.cost;
            }
        }
        break;
    case 1:
        ++selectedCount_;
        selectedSum_ += cost;
        break;
    case 2:
        --selectedCount_;
        selectedSum_ -= cost;
        break;
    default:
        break;
    }
    // Reached in every mode, so the label and the button always follow the totals.
    lb4->setText(CertSelectionText(selectedCount_, selectedSum_));
    btnPrint->setEnabled(selectedCount_ > 0);
}

void TfmFindPeople::btnPrintClick() {
    // Used only in the error text; the workbook call takes no path.
    const QString templateName = core::runState().excelPath() + QStringLiteral("/CostSpr.xlt");
    try {
        zrDBase_.openCostCertificateWorkbook();
        zrDBase_.PrintCostCertificate(0, fromText_, toText_);
        zrDBase_.ExcelApp()->show();
    } catch (const std::exception&) {
        ui::showMessage(
            ui::Message{QStringLiteral("Не удаётся открыть файл ") + templateName, QString()},
            this);
    }
    // The handler above does not rethrow, so the workbook is released after a failure as well as
    // after a successful print.
    zrDBase_.releaseWorkbook();
}

void TfmFindPeople::hideEvent(QHideEvent* event) {
    // Spontaneous hide events come from the window system, for example when the window is
    // minimised. The result must survive those.
    if (!event->spontaneous()) {
        FormClose();
    }
    QDialog::hideEvent(event);
}

void TfmFindPeople::FormClose() {
    // The result goes with the window: a certificate printed after reopening
    // would otherwise stand on rows the grid no longer offers.
    model_->beginReset();
    zrDBase_.setCostCertificateRows({});
    model_->endReset();
    // Recounting over the emptied list brings the totals to zero and disables printing.
    CalcZap(0, 0);
}

// mainForm.ZrDBase is dereferenced at once, so it must be set before this call. The main form is
// the parent and deletes the window. Without a menu item N120 the window is still created and
// returned, but nothing opens it.
TfmFindPeople* InstallFindPeople(core::TMainForm& mainForm) {
    auto* form = new TfmFindPeople(*mainForm.ZrDBase, &mainForm);
    if (QAction* action = mainForm.menuItem(QStringLiteral("N120"))) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, form, [form] { form->Enter2FindPeople(); });
    }
    return form;
}

} // namespace reg
