/*
 * Runs a modal search for a patient's hospital stays over a range of months and shows the sheets
 * of the stay under the cursor. Enter2Search fills the criteria from the caller's current record
 * and opens the window. Button1Click turns the controls into a MoveCriteria, has BuildMoveSearch
 * make the query's macros and parameters, and loads the result into searchModel_. A change of row
 * in the upper grid then leads through SearchSQL2AfterScroll to openDetail, which fills
 * detailModel_. The flags searchOpen_ and detailFollowsRow_ decide whether that chain may run, and
 * printing works from the search result already loaded.
 */
#include "register/search/FormMovePlsU.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace reg {
namespace widgets = platform::widgets;

using platform::widgets::CellStyle;

namespace {

// Fields are matched by name, so an entry must keep the spelling the result table uses. ID_ILL has
// no heading because its column is hidden; it stays in the list since openDetail reads the key of
// the chosen stay through the model.
const QList<GridColumn>& searchColumns() {
    static const QList<GridColumn> columns{
        {"NAME", "ЛПУ"},       {"NAME_1", "Тип стационара"},
        {"SERIA", "Серия"},    {"NUMBER", "Номер"},
        {"NOMIB", "№ и/б"},    {"YESORNO", "Иног."},
        {"ID_ILL", ""},        {"FAMILY", "Фамилия"},
        {"NAME_2", "Имя"},     {"FATHER", "Отчество"},
        {"DR", "Дата рожд."},  {"IN_STAC", "Поступил"},
        {"OUT_STAC", "Выбыл"}, {"STAC_DIAGS", "МКБ-10"},
        {"NAIM", "Диагноз"},   {"KOD_MESS", "МЭС"},
        {"KDMTL", "К-д"},      {"MTLCOSTMTL", "Стоимость, р"},
    };
    return columns;
}

// An edit that holds upper-case text only, whether typed or set.
QLineEdit* upperEdit(QWidget* parent, const char* name, int maxLength, bool russian) {
    auto* edit = widgets::named(new QLineEdit(parent), name);
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    // setText raises textChanged again from inside this handler. The second pass finds the text
    // already in upper case and stops there. setText also moves the cursor to the end, so the
    // position is saved and put back; otherwise typing in the middle of a word would jump to its
    // end.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
    if (russian) {
        // The watcher is a child of the edit and is destroyed with it.
        edit->installEventFilter(new widgets::FocusWatcher(
            edit, [] { core::SwitchKeyboardLayout(QStringLiteral("ru")); }));
    }
    return edit;
}

const char* const kSearchError = "Ошибка поиска в реестрах";

} // namespace

// The queries take the connection from the constructor's parameter and not from zrDBase_, so they
// don't depend on that member being initialised first. Both models must exist before buildLayout,
// because buildGrids attaches them and asks them for column positions. CB1Click comes last, as it
// touches edits and boxes that buildLayout creates.
TFormMovePls::TFormMovePls(core::SharedLists& zrDBase, QWidget* parent)
    : QDialog(parent), SearchSQL(zrDBase.MainSDB(), QString::fromUtf8(movesql::SearchSQL)),
      MTLDETAILSQL(zrDBase.MainSDB(), QString::fromUtf8(movesql::MTLDETAILSQL)), zrDBase_(zrDBase) {
    setObjectName(QStringLiteral("FormMovePls"));
    setWindowTitle(QStringLiteral("Поиск больного за выбранный период"));
    searchModel_ = new ReestrFieldModel(searchColumns(), this);
    searchModel_->setMoneyFields({QStringLiteral("MTLCOSTMTL")});
    detailModel_ = new ReestrFieldModel(SheetDetailColumns(), this);
    buildLayout();
    CB1Click();
}

void TFormMovePls::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* criteria = new QGridLayout;
    // The period takes row 0 across all four columns. Below it, rows 1 to 5 hold the person
    // criteria in columns 0 and 1, the care kinds in column 2 and the actions in column 3.
    criteria->addLayout(buildPeriod(), 0, 0, 1, 4);
    addPersonCriteria(*criteria);
    criteria->addWidget(buildCareKinds(), 1, 2, 5, 1);
    criteria->addLayout(buildActions(), 1, 3, 5, 1);
    criteria->setColumnStretch(1, 1);
    layout->addLayout(criteria);
    buildGrids(*layout);
    platform::widgets::keepDialogPlacement(*this, QSize(1100, 700));
}

QLayout* TFormMovePls::buildPeriod() {
    DBLCFrom = widgets::named(new QComboBox(this), "DBLCFrom");
    DBLCTo = widgets::named(new QComboBox(this), "DBLCTo");
    for (QComboBox* box : {DBLCFrom, DBLCTo}) {
        // Both boxes show the shared month list directly, so a box's index is also a row of the
        // MONTH table; setMonth and monthOf rely on this.
        box->setModel(zrDBase_.MONTH()->dataSource());
        box->setModelColumn(1);
        // Attaching a filled model makes a combo box select an entry by itself; -1 returns it to
        // no choice.
        box->setCurrentIndex(-1);
    }
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Период с"), this));
    period->addWidget(DBLCFrom);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(DBLCTo);
    period->addStretch(1);
    return period;
}

// Each criterion's switch beside its edit, rows 1 to 5 of the first two columns.
void TFormMovePls::addPersonCriteria(QGridLayout& criteria) {
    CB1 = widgets::named(new QCheckBox(QStringLiteral("Фамилия, имя"), this), "CB1");
    CB2 = widgets::named(new QCheckBox(QStringLiteral("отчество"), this), "CB2");
    CB3 = widgets::named(new QCheckBox(QStringLiteral("год рождения"), this), "CB3");
    CB4 = widgets::named(new QCheckBox(QStringLiteral("пол"), this), "CB4");
    CB5 = widgets::named(new QCheckBox(QStringLiteral("полис"), this), "CB5");
    CB1->setChecked(true);
    CB3->setChecked(true);
    CB4->setChecked(true);

    EditFIO = upperEdit(this, "EditFIO", 0, true);
    EditFTHR = upperEdit(this, "EditFTHR", 0, true);
    SEDR = widgets::named(new QSpinBox(this), "SEDR");
    SEDR->setRange(0, 9999);
    CBPOL = widgets::named(new QComboBox(this), "CBPOL");
    // The order matters: index 0 is read as male in Button1Click and set for male in Enter2Search.
    CBPOL->addItems({QStringLiteral("муж."), QStringLiteral("жен.")});
    CBPOL->setCurrentIndex(-1);
    EditSER = upperEdit(this, "EditSER", 6, true);
    // Policies today have 16 digits (the register's NUMBER is as wide).
    EditNUM = upperEdit(this, "EditNUM", 16, false);

    criteria.addWidget(CB1, 1, 0);
    criteria.addWidget(EditFIO, 1, 1);
    criteria.addWidget(CB2, 2, 0);
    criteria.addWidget(EditFTHR, 2, 1);
    criteria.addWidget(CB3, 3, 0);
    criteria.addWidget(SEDR, 3, 1);
    criteria.addWidget(CB4, 4, 0);
    criteria.addWidget(CBPOL, 4, 1);
    criteria.addWidget(CB5, 5, 0);
    auto* policy = new QHBoxLayout;
    policy->addWidget(EditSER);
    policy->addWidget(EditNUM);
    criteria.addLayout(policy, 5, 1);
    for (QCheckBox* box : {CB1, CB2, CB3, CB4, CB5}) {
        // clicked is raised by the user's action and not by setChecked, so the defaults ticked
        // above don't reach the handler. That is why the constructor calls CB1Click once itself.
        connect(box, &QCheckBox::clicked, this, [this] { CB1Click(); });
    }
}

QWidget* TFormMovePls::buildCareKinds() {
    auto* kinds = widgets::named(new QGroupBox(QStringLiteral("Тип стационара"), this), "GroupTS");
    auto* kindsLayout = new QVBoxLayout(kinds);
    CBTS1 = widgets::named(new QCheckBox(QStringLiteral("круглосуточный"), kinds), "CBTS1");
    CBTS2 = widgets::named(new QCheckBox(QStringLiteral("дневной"), kinds), "CBTS2");
    CBTS3 = widgets::named(new QCheckBox(QStringLiteral("на дому"), kinds), "CBTS3");
    CBTS4 = widgets::named(new QCheckBox(QStringLiteral("при стационаре"), kinds), "CBTS4");
    for (QCheckBox* box : {CBTS1, CBTS2, CBTS3, CBTS4}) {
        kindsLayout->addWidget(box);
    }
    return kinds;
}

QLayout* TFormMovePls::buildActions() {
    CBLPU = widgets::named(new QCheckBox(QStringLiteral("по всем ЛПУ"), this), "CBLPU");
    CBLPU->setChecked(true);
    Button1 = widgets::named(new QPushButton(QStringLiteral("Искать"), this), "Button1");
    Button1->setDefault(true);
    SBPrintFind = widgets::named(new QPushButton(QStringLiteral("Печать"), this), "SBPrintFind");
    // An auto-default button takes over the Enter key while it has the focus. With this off, Enter
    // still starts the search when the focus is on the print button.
    SBPrintFind->setAutoDefault(false);
    LabelCOUNT = widgets::named(new QLabel(QStringLiteral("Найдено:"), this), "LabelCOUNT");
    auto* actions = new QVBoxLayout;
    actions->addWidget(CBLPU);
    actions->addWidget(Button1);
    actions->addWidget(SBPrintFind);
    actions->addWidget(LabelCOUNT);
    actions->addStretch(1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(SBPrintFind, &QPushButton::clicked, this, [this] { SBPrintFindClick(); });
    return actions;
}

// The found stays above the sheets of the current one.
void TFormMovePls::buildGrids(QVBoxLayout& layout) {
    RxDBGrid1 = widgets::named(new platform::widgets::DataGrid(this), "RxDBGrid1");
    RxDBGrid1->setModel(searchModel_);
    RxDBGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid1->setColumnHidden(searchModel_->columnOf(QStringLiteral("ID_ILL")), true);
    connect(RxDBGrid1, &platform::widgets::DataGrid::currentRowChanged, this,
            [this] { SearchSQL2AfterScroll(); });
    layout.addWidget(RxDBGrid1, 3);

    RxDBGrid2 = widgets::named(new platform::widgets::DataGrid(this), "RxDBGrid2");
    RxDBGrid2->setModel(detailModel_);
    RxDBGrid2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid2->setColumnHidden(detailModel_->columnOf(QStringLiteral("RID")), true);
    RxDBGrid2->setCellStyler([this](int row, int column) { return DetailCellStyle(row, column); });
    layout.addWidget(RxDBGrid2, 2);
}

// Brings the edits in line with their switches; CB5 governs both the series and the number of the
// policy. A disabled edit keeps its text, so ticking the switch again brings the earlier value
// back.
void TFormMovePls::CB1Click() {
    EditFIO->setEnabled(CB1->isChecked());
    EditFTHR->setEnabled(CB2->isChecked());
    SEDR->setEnabled(CB3->isChecked());
    CBPOL->setEnabled(CB4->isChecked());
    EditSER->setEnabled(CB5->isChecked());
    EditNUM->setEnabled(CB5->isChecked());
}

// Looks the month up by its ID instead of using the number as an index, so the order of rows in
// MONTH doesn't matter. An ID that isn't there leaves the box without a choice, which monthOf
// reports as 0.
void TFormMovePls::setMonth(QComboBox* box, int id) {
    const platform::fb::ResultTable& months = zrDBase_.MONTH()->table();
    box->setModelColumn(std::max(0, months.columnIndex(QStringLiteral("NAME"))));
    for (int row = 0; row < months.rowCount(); ++row) {
        if (months.integer(row, QStringLiteral("ID")) == id) {
            box->setCurrentIndex(row);
            return;
        }
    }
    box->setCurrentIndex(-1);
}

// Gives the ID of the chosen month, or 0 when nothing is chosen or the index lies outside the
// table. Button1Click treats 0 as a missing criterion, so no real month may have that ID.
int TFormMovePls::monthOf(const QComboBox* box) const {
    const int row = box->currentIndex();
    const platform::fb::ResultTable& months = zrDBase_.MONTH()->table();
    if (row < 0 || row >= months.rowCount()) {
        return 0;
    }
    return static_cast<int>(months.integer(row, QStringLiteral("ID")));
}

// Each opening resets the period to months 1 to 12 and overwrites the person's fields, while the
// switches, care kinds and scope stay as the user left them. execModal returns once the window is
// closed, and only then are both results dropped.
void TFormMovePls::Enter2Search(const QDate& reportEnd) {
    reportEnd_ = reportEnd;
    setMonth(DBLCFrom, 1);
    setMonth(DBLCTo, 12);
    const MovePrefill prefill =
        MovePrefillOf(ReestrValue ? ReestrValue : [](const QString&) { return QVariant(); });
    EditFIO->setText(prefill.fio);
    CBPOL->setCurrentIndex(prefill.male ? 0 : 1);
    SEDR->setValue(prefill.birthYear);
    EditFTHR->setText(prefill.father);
    EditSER->setText(prefill.seria);
    EditNUM->setText(prefill.number);
    platform::ui::execModal(*this);
    closeQueries();
}

void TFormMovePls::closeQueries() {
    detailModel_->clear();
    detailOpen_ = false;
    searchModel_->clear();
    searchOpen_ = false;
}

// Reloads the sheets for the current stay. With no current row the key is bound as null, and an
// invalid report date is likewise bound as null; the query is opened in either case. The old rows
// and the flag are cleared first, so a failing open doesn't leave another stay's sheets on view.
void TFormMovePls::openDetail() {
    detailModel_->clear();
    detailOpen_ = false;
    const int row = RxDBGrid1->currentSourceRow();
    MTLDETAILSQL.setParam(QStringLiteral("p_ID_ILL"),
                          row >= 0 ? searchModel_->value(row, QStringLiteral("ID_ILL"))
                                   : QVariant());
    MTLDETAILSQL.setParam(QStringLiteral("p_ONDATE"),
                          reportEnd_.isValid() ? QVariant(reportEnd_) : QVariant());
    detailModel_->setTable(MTLDETAILSQL.open());
    detailOpen_ = true;
}

void TFormMovePls::Button1Click() {
    // The count stays greyed out until a search succeeds, which marks the old number as out of
    // date after an early return or an error.
    LabelCOUNT->setEnabled(false);
    const int from = monthOf(DBLCFrom);
    const int to = monthOf(DBLCTo);
    const auto missing = [this] {
        platform::ui::information(QStringLiteral("Не заданы все реквизиты поиска"),
                                  QStringLiteral("Информация"), this);
    };
    // This check comes before closeQueries, so an incomplete period or sex leaves the previous
    // results on screen. A refusal by BuildMoveSearch further down comes after they have been
    // cleared.
    if (from == 0 || to == 0 || CBPOL->currentIndex() < 0) {
        missing();
        return;
    }
    closeQueries();

    MoveCriteria criteria;
    criteria.monthFrom = from;
    criteria.monthTo = to;
    criteria.payMode = core::runState().payMode();
    criteria.byName = CB1->isChecked();
    criteria.fio = EditFIO->text();
    criteria.byFather = CB2->isChecked();
    criteria.father = EditFTHR->text();
    criteria.byYear = CB3->isChecked();
    criteria.birthYear = SEDR->value();
    criteria.bySex = CB4->isChecked();
    criteria.male = CBPOL->currentIndex() == 0;
    criteria.byPolicy = CB5->isChecked();
    criteria.seria = EditSER->text();
    criteria.number = EditNUM->text();
    criteria.allLpu = CBLPU->isChecked();
    // The institution is read from the current report only when the search is limited to one;
    // otherwise criteria.lpu keeps its default.
    if (!criteria.allLpu) {
        criteria.lpu = zrDBase_.ReportsAll()->value(QStringLiteral("LPU")).toLongLong();
    }
    criteria.careKinds = {CBTS1->isChecked(), CBTS2->isChecked(), CBTS3->isChecked(),
                          CBTS4->isChecked()};
    const std::optional<MoveSearch> search = BuildMoveSearch(criteria);
    if (!search) {
        missing();
        return;
    }
    for (auto it = search->macros.begin(); it != search->macros.end(); ++it) {
        SearchSQL.setMacro(it.key(), it.value());
    }
    // The query object is reused between searches, so values bound for the previous criteria are
    // removed before the new ones are set.
    SearchSQL.clearParams();
    for (auto it = search->params.begin(); it != search->params.end(); ++it) {
        SearchSQL.setParam(it.key(), it.value());
    }

    // The sheets follow the found stays only after the count.
    detailFollowsRow_ = false;
    try {
        // The stays join several sources with equally named columns. Numbering the duplicates
        // gives the distinct names, such as NAME_1 and NAME_2, by which searchColumns finds them.
        searchModel_->setTable(NumberDuplicateColumns(SearchSQL.open()));
        searchOpen_ = true;
        if (searchModel_->rowCount() > 0) {
            // Loading the table and moving to row 0 can both signal a row change. The handler
            // ignores these while detailFollowsRow_ is off, so the sheets are read once, by the
            // explicit call below.
            RxDBGrid1->setCurrentSourceRow(0);
            openDetail();
        }
    } catch (const std::exception&) {
        // The try block also covers openDetail, so a failure to read the sheets discards the found
        // stays too. Row following is switched on again here because the normal path that restores
        // it is skipped by the throw.
        detailFollowsRow_ = true;
        closeQueries();
        throw std::runtime_error(kSearchError);
    }
    const int count = RxDBGrid1->rowCount();
    detailFollowsRow_ = true;
    LabelCOUNT->setText(QStringLiteral("Найдено: ") + QString::number(count));
    LabelCOUNT->setEnabled(true);
}

// Does nothing while a search is being loaded or when no result is open, so row changes signalled
// at those times don't start a query.
void TFormMovePls::SearchSQL2AfterScroll() {
    if (!detailFollowsRow_ || !searchOpen_) {
        return;
    }
    openDetail();
}

// Greys the whole row, whatever the column, when RPROFNAME is exactly "ИТОГО:". The text must
// match the label the detail query gives its total row. The row is checked against the table
// first, since the grid may ask about one the table doesn't hold.
CellStyle TFormMovePls::DetailCellStyle(int row, int) const {
    CellStyle style;
    const platform::fb::ResultTable& t = detailModel_->table();
    if (row >= 0 && row < t.rowCount() &&
        t.text(row, QStringLiteral("RPROFNAME")) == QStringLiteral("ИТОГО:")) {
        style.background = QColor(192, 192, 192);
    }
    return style;
}

void TFormMovePls::SBPrintFindClick() {
    // An empty list has nothing to total: its sums would refer to themselves.
    if (!searchOpen_ || searchModel_->rowCount() == 0) {
        platform::ui::information(QStringLiteral("Нечего печатать"), QStringLiteral("Информация"),
                                  this);
        return;
    }
    std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::openTemplate(
        core::runState().excelPath(), QStringLiteral("T45.xlt"));
    const MovePrintHeader header = MovePrintHeaderOf(
        EditFIO->text(), CBPOL->currentText(), QString::number(SEDR->value()),
        DBLCFrom->currentText(), DBLCTo->currentText(), core::runState().workYear(),
        CBLPU->isChecked(), zrDBase_.ReportsAll()->value(QStringLiteral("LPUNAME")).toString());
    // Only the found stays are handed over for writing; the sheets in the lower grid are not part
    // of the printout.
    WriteMovePrint(*book, header, *searchModel_);
    book->show();
}

} // namespace reg
