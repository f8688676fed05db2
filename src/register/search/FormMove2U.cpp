/*
 * Analyses how often patients were hospitalised within a range of months, in four linked grids:
 * patient groups, statistics by number of stays, the stays of one group, and the sheets of one
 * stay. BitBtn2Click runs the search, keeps its criteria in searched_ and prepares the stays
 * statement; choosing a statistics row then narrows the groups through groupFilter_. BitBtn7Click
 * opens the stays of the current group, and each move among them reloads the sheets. The list
 * exports read the groups through filteredGroups, so they follow the same filter as the grid. The
 * workbook being built is held in excel_, which each export replaces.
 */
#include "register/search/FormMove2U.h"

#include "core/data/CodeSets.h"
#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "core/exports/FunctionOLEObject.h"
#include "core/exports/UForExcel.h"
#include "core/main/MainFormU.h"
#include "platform/os/Launcher.h"
#include "platform/os/SystemInfo.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Progress.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/kit/ReestrModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace reg {

namespace {

const QString kInfo = QStringLiteral("Информация");
const QString kArial = QStringLiteral("Arial Cyr");
const QString kNoGroups = QStringLiteral("Не найдено ни одного госпитализированного, измените "
                                         "условия поиска и воспользуйтесь кнопкой Поиск");

// Kept without a where clause: SQLMove2Grp0AfterScroll starts from this text each time and adds
// one when it is needed.
const char* const kSqlMtl = "select * from sp_rMTLDetail(:p_ID_ILL, :p_ONDATE)";

// The stays statement's parameters and the group columns that feed them.
struct StayParam {
    const char* param;
    const char* column;
    // Decides the type bound, and also what a missing value becomes: null for a number, an empty
    // text otherwise.
    bool integer;
};
// Lists the identity fields a search may use. Which of them a given stays statement names depends
// on the ticks, so openStaysFor picks out those in use.
constexpr StayParam kStayParams[] = {
    {"p_FAMILY", "FAMILY", false}, {"p_NAME", "NAME", false},     {"p_NAMEF", "NAMEF", false},
    {"p_FATHER", "FATHER", false}, {"p_DRYEAR", "DRYEAR", true},  {"p_POL", "POL", true},
    {"p_SERIA", "SERIA", false},   {"p_NUMBER", "NUMBER", false},
};

// Columns count from 1 and there is no zero digit, hence the n - 1 in both steps: 26 gives Z, 27
// gives AA, 28 gives AB. Zero or less gives an empty text.
QString columnLetter(int column) {
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26) {
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    }
    return letters;
}

// Takes the row first, as the sheet's cell calls do: cellName(8, 2) is "B8".
QString cellName(int row, int column) {
    return columnLetter(column) + QString::number(row);
}

// Gives an invalid QVariant for an absent column, a row out of range (including -1 for "no row")
// and a null alike. Callers lean on this, since the group columns vary with the ticks.
QVariant fieldValue(const platform::fb::ResultTable& table, int row, const QString& column) {
    const int c = table.columnIndex(column);
    if (c < 0 || row < 0 || row >= table.rowCount() || table.isNull(row, c)) {
        return {};
    }
    return table.value(row, c);
}

} // namespace

// The group and stays queries start without text because theirs depends on the criteria;
// BitBtn2Click supplies it. The card's label callback reads stays_ when it is called, so it names
// the stay that is current at printing and not the one at construction.
TFormMove2::TFormMove2(core::SharedLists& zrDBase, QWidget* parent)
    : QDialog(parent), SQLMove2Grp1(zrDBase.MainSDB()), SQLMove2Grp0(zrDBase.MainSDB()),
      SQLMove2MTL(zrDBase.MainSDB(), QString::fromLatin1(kSqlMtl)), zrDBase_(zrDBase) {
    setObjectName(QStringLiteral("FormMove2"));
    setWindowTitle(QStringLiteral("Анализ частоты госпитализации"));
    buildLayout();
    platform::widgets::keepDialogPlacement(*this, QSize(1200, 800));
    statCard_ = std::make_unique<TStatCardForm>(zrDBase, this);
    // The card's sheet prints name the stay's institution.
    statCard_->InstitutionLabel = [this] { return stays_.text(QStringLiteral("NAME_1")); };
}

TFormMove2::~TFormMove2() = default;

namespace {

namespace widgets = platform::widgets;

QCheckBox* tickBox(QWidget* owner, const char* name, const QString& text, bool checked) {
    QCheckBox* box = widgets::checkBox(owner, name, text);
    box->setChecked(checked);
    return box;
}

} // namespace

// connectCommands comes last because it uses the widget pointers that the build methods fill in.
void TFormMove2::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* criteriaRow = new QHBoxLayout;
    criteriaRow->addWidget(buildPeriod());
    criteriaRow->addWidget(buildIdentity());
    criteriaRow->addWidget(buildCareKinds());
    criteriaRow->addLayout(buildScope());
    criteriaRow->addLayout(buildButtons());
    layout->addLayout(criteriaRow);
    layout->addWidget(buildGrids(), 1);
    connectCommands();
}

QWidget* TFormMove2::buildPeriod() {
    auto* period = new QGroupBox(QStringLiteral("Период"), this);
    auto* periodLayout = new QGridLayout(period);
    CBFrom = new QComboBox(period);
    CBTo = new QComboBox(period);
    // Entry 0 is January, and criteria() adds 1 to the index to get the month. Another entry
    // placed ahead of the months would shift every search.
    for (int month = 1; month <= 12; ++month) {
        const QString name = core::CapitalizeFirst(core::MonthName(month));
        CBFrom->addItem(name);
        CBTo->addItem(name);
    }
    periodLayout->addWidget(new QLabel(QStringLiteral("с"), period), 0, 0);
    periodLayout->addWidget(CBFrom, 0, 1);
    periodLayout->addWidget(new QLabel(QStringLiteral("по"), period), 1, 0);
    periodLayout->addWidget(CBTo, 1, 1);
    return period;
}

// Which parts of a person make two stays one patient's.
QWidget* TFormMove2::buildIdentity() {
    auto* identity = new QGroupBox(QStringLiteral("Идентификация"), this);
    auto* identityLayout = new QGridLayout(identity);
    CBF = tickBox(identity, "CBF", QStringLiteral("Фамилия"), true);
    CBN = tickBox(identity, "CBN", QStringLiteral("Имя"), true);
    // Starts unticked because the full name is ticked, and CBFNClick does not let the two stand
    // together.
    CBFN = tickBox(identity, "CBFN", QStringLiteral("П.б. имени"), false);
    CBFT = tickBox(identity, "CBFT", QStringLiteral("Отчество"), true);
    CBYR = tickBox(identity, "CBYR", QStringLiteral("Год рожд."), true);
    CBP = tickBox(identity, "CBP", QStringLiteral("Пол"), true);
    CBPS = tickBox(identity, "CBPS", QStringLiteral("Полис"), true);
    const QList<QCheckBox*> identityBoxes{CBF, CBN, CBFN, CBFT, CBYR, CBP, CBPS};
    for (int i = 0; i < identityBoxes.size(); ++i) {
        // Four boxes to a row: index 5 lands in row 1, column 1.
        identityLayout->addWidget(identityBoxes[i], i / 4, i % 4);
    }
    return identity;
}

QWidget* TFormMove2::buildCareKinds() {
    auto* types = new QGroupBox(QStringLiteral("Стационар"), this);
    auto* typesLayout = new QGridLayout(types);
    // The four boxes are handed on by position in criteria(), in the order CB1 to CB4.
    CB1 = tickBox(types, "CB1", QStringLiteral("кругл."), true);
    CB2 = tickBox(types, "CB2", QStringLiteral("дневн."), false);
    CB3 = tickBox(types, "CB3", QStringLiteral("на дому"), false);
    CB4 = tickBox(types, "CB4", QStringLiteral("при стац."), false);
    typesLayout->addWidget(CB1, 0, 0);
    typesLayout->addWidget(CB2, 0, 1);
    typesLayout->addWidget(CB3, 1, 0);
    typesLayout->addWidget(CB4, 1, 1);
    return types;
}

// All institutions or the current one, and the least number of stays.
QLayout* TFormMove2::buildScope() {
    auto* other = new QVBoxLayout;
    // While this is ticked, BitBtn2Click binds no institution.
    CBLpu = tickBox(this, "CBLpu", QStringLiteral("по всем ЛПУ"), true);
    other->addWidget(CBLpu);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Кол-во случ. от"), this));
    RSECNT = new QSpinBox(this);
    RSECNT->setObjectName(QStringLiteral("RSECNT"));
    // Without a range of its own a spin box stops at 99.
    RSECNT->setRange(0, 999);
    countRow->addWidget(RSECNT);
    other->addLayout(countRow);
    return other;
}

QLayout* TFormMove2::buildButtons() {
    auto* buttons = new QVBoxLayout;
    BitBtn2 = widgets::buttonWithoutDefault(this, "BitBtn2", QStringLiteral("Поиск"));
    BitBtn7 = widgets::buttonWithoutDefault(this, "BitBtn7", QStringLiteral("Показать"));
    BitBtnStat = widgets::buttonWithoutDefault(this, "BitBtnStat", QStringLiteral("Ст. карта"));
    BitBtn5 = widgets::buttonWithoutDefault(this, "BitBtn5", QStringLiteral("Печать"));
    BitBtn3 = widgets::buttonWithoutDefault(this, "BitBtn3", QStringLiteral("Печать\nбольного"));
    // Stays disabled until BitBtn7Click has opened the stays that this printout lists.
    BitBtn3->setEnabled(false);
    RxSpeedButton2 = new QToolButton(this);
    RxSpeedButton2->setObjectName(QStringLiteral("RxSpeedButton2"));
    RxSpeedButton2->setText(QStringLiteral("Excel"));
    RxSpeedButton2->setToolTip(QStringLiteral("Статистика в Excel"));
    RxSpeedButton3 = new QToolButton(this);
    RxSpeedButton3->setObjectName(QStringLiteral("RxSpeedButton3"));
    RxSpeedButton3->setText(QStringLiteral("Список\nпролеченных\nв Excel"));
    // Tool buttons keep to their text's width; in this column they take its
    // width as the push buttons do, so that the column reads as one.
    for (QToolButton* tool : {RxSpeedButton2, RxSpeedButton3}) {
        tool->setSizePolicy(QSizePolicy::Minimum, tool->sizePolicy().verticalPolicy());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn2, BitBtn7, BitBtnStat, BitBtn5,
                                                      BitBtn3, RxSpeedButton2, RxSpeedButton3}) {
        buttons->addWidget(w);
    }
    return buttons;
}

// The patient groups beside their statistics, then the stays of the group
// and the sheets of the stay.
QWidget* TFormMove2::buildGrids() {
    DBGrid2Grp1 = new platform::widgets::DataGrid(this);
    DBGrid2Grp1->setObjectName(QStringLiteral("DBGrid2Grp1"));
    DBGrid2Grp1->setModel(&groupsModel_);
    // The filter is read afresh when the grid evaluates a row, so a change of groupFilter_ shows
    // after refilter() is called. The test must stay the same as in filteredGroups, or the exports
    // would differ from what the grid shows.
    DBGrid2Grp1->setRowFilter([this](int row) {
        return groupFilter_ < 0 ||
               groupsModel_.table().integer(row, QStringLiteral("CNT")) == groupFilter_;
    });
    DBGrid2Grp2 = new platform::widgets::DataGrid(this);
    DBGrid2Grp2->setObjectName(QStringLiteral("DBGrid2Grp2"));
    statisticsModel_ = new QStandardItemModel(0, 2, this);
    statisticsModel_->setHorizontalHeaderLabels(
        {QStringLiteral("Кол. сл. госп."), QStringLiteral("Кол. б.")});
    DBGrid2Grp2->setModel(statisticsModel_);
    DBGrid2Grp0 = new platform::widgets::DataGrid(this);
    DBGrid2Grp0->setObjectName(QStringLiteral("DBGrid2Grp0"));
    DBGrid2Grp0->setModel(&staysModel_);
    DBGrid2MTL = new platform::widgets::DataGrid(this);
    DBGrid2MTL->setObjectName(QStringLiteral("DBGrid2MTL"));
    DBGrid2MTL->setModel(&sheetsModel_);
    // The total is an ordinary row of the result, recognised by its caption in RPROFNAME. A result
    // without that column simply gets no grey row, as fieldValue then returns nothing.
    DBGrid2MTL->setCellStyler([this](int row, int) {
        platform::widgets::CellStyle style;
        if (fieldValue(sheetsModel_.table(), row, QStringLiteral("RPROFNAME")).toString() ==
            QStringLiteral("ИТОГО:")) {
            style.background = QColor(192, 192, 192);
        }
        return style;
    });

    // Called once the grids exist, because it ties each of them to its model, and before the first
    // search, so that the first result already has its columns sorted into shown and hidden.
    titleColumns();

    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(DBGrid2Grp1);
    top->addWidget(DBGrid2Grp2);
    // The statistics are two short numbers; the patients need the width.
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 1);
    auto* grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(top);
    grids->addWidget(DBGrid2Grp0);
    grids->addWidget(DBGrid2MTL);
    return grids;
}

// The tick boxes are connected by clicked and not by toggled: clicked is not sent for setChecked,
// so CBFNClick can change a box without calling itself again.
void TFormMove2::connectCommands() {
    connect(CBFN, &QCheckBox::clicked, this, [this] { CBFNClick(CBFN); });
    connect(CBN, &QCheckBox::clicked, this, [this] { CBFNClick(CBN); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    connect(BitBtnStat, &QPushButton::clicked, this, [this] { BitBtnStatClick(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(RxSpeedButton2, &QToolButton::clicked, this, [this] { RxSpeedButton2Click(); });
    connect(RxSpeedButton3, &QToolButton::clicked, this, [this] { RxSpeedButton3Click(); });
    connect(DBGrid2Grp2, &platform::widgets::DataGrid::currentRowChanged, this,
            [this] { MDMove2Grp2AfterScroll(); });
    // A row set from code is first made current in stays_, so the report that follows finds the
    // two equal and is ignored. Without the comparison the sheets would be read twice for one
    // move.
    connect(DBGrid2Grp0, &platform::widgets::DataGrid::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != stays_.current()) {
            stays_.setCurrent(row);
            SQLMove2Grp0AfterScroll();
        }
    });
}

// The titles also decide what is visible: a column without one is hidden. A field added to a
// statement therefore stays out of sight until it is given a title here.
void TFormMove2::titleColumns() {
    groupsModel_.setTitles({{"FAMILY", "Фамилия"},
                            {"NAME", "Имя"},
                            {"NAMEF", "П.б. имени"},
                            {"FATHER", "Отчество"},
                            {"DRYEAR", "Год рожд."},
                            {"FMALE", "Пол"},
                            {"SERIA", "Серия"},
                            {"NUMBER", "Номер полиса"},
                            {"CNT", "Кол. сл."}});
    staysModel_.setTitles({{"DATE_BEG", "Отчёт с"},
                           {"FAMILY", "Фамилия"},
                           {"NAME", "Имя"},
                           {"FATHER", "Отчество"},
                           {"SERIA", "Серия"},
                           {"NUMBER", "Номер полиса"},
                           {"DR", "Дата рожд."},
                           {"FMALE", "Пол"},
                           {"IN_STAC", "Поступил"},
                           {"OUT_STAC", "Выбыл"},
                           {"NAIM", "Нозология"},
                           {"STAC_DIAGS", "Диагноз"},
                           {"KDMTL", "К-д"},
                           {"MTLCOSTMTL", "Стоимость, р"},
                           {"NAME_1", "ЛПУ"},
                           {"NAME_2", "Стационар"},
                           {"NOMIB", "№ ист. бол."},
                           {"YESORNO", "Иног."}});
    QHash<QString, QString> sheetTitles;
    // Columns with an empty title are left out, which makes the model treat them as untitled and
    // so hides them.
    for (const GridColumn& column : SheetDetailColumns()) {
        if (!column.title.isEmpty()) {
            sheetTitles.insert(column.field, column.title);
        }
    }
    sheetsModel_.setTitles(sheetTitles);
    // Keys and codes that only feed the statements stay out of sight.
    const std::pair<platform::widgets::DataGrid*, platform::fb::ResultTableModel*> grids[] = {
        {DBGrid2Grp1, &groupsModel_}, {DBGrid2Grp0, &staysModel_}, {DBGrid2MTL, &sheetsModel_}};
    for (const auto& [grid, model] : grids) {
        // The columns arrive with each result, and those of the groups change with the ticks, so
        // visibility is worked out again after every reset and not just once.
        connect(model, &QAbstractItemModel::modelReset, grid, [grid, model] {
            for (int column = 0; column < model->columnCount(); ++column) {
                grid->setColumnHidden(column, !model->hasTitle(column));
            }
        });
    }
}

void TFormMove2::Enter2Move2() {
    platform::ui::execModal(*this);
}

// A spontaneous show comes from the window system, as when a minimised window is restored, and
// must not reset the period the user has chosen.
void TFormMove2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormActivate();
    }
}

// Runs each time the program shows the window, so the months do not carry over from the last use,
// while the ticks and the results do.
void TFormMove2::FormActivate() {
    CBFrom->setCurrentIndex(1);
    CBTo->setCurrentIndex(1);
}

// The click that would leave both boxes ticked is the one undone: with the full name ticked,
// ticking the first letter has no effect until the name is unticked. Both may be off together.
void TFormMove2::CBFNClick(QCheckBox* sender) {
    // The first letter of the name and the whole name exclude each other.
    if (sender == CBFN && CBFN->isChecked() && CBN->isChecked()) {
        CBFN->setChecked(false);
    } else if (sender == CBN && CBN->isChecked() && CBFN->isChecked()) {
        CBN->setChecked(false);
    }
}

// The single place where the window's controls become a search. The lists inside braces are filled
// by position, so their order must match the fields of FreqCriteria.
FreqCriteria TFormMove2::criteria() const {
    FreqCriteria c;
    // A combo box with nothing chosen has index -1, which becomes month 0; BitBtn2Click refuses
    // that.
    c.monthFrom = CBFrom->currentIndex() + 1;
    c.monthTo = CBTo->currentIndex() + 1;
    c.identity = {CBF->isChecked(),  CBN->isChecked(), CBFN->isChecked(), CBFT->isChecked(),
                  CBYR->isChecked(), CBP->isChecked(), CBPS->isChecked()};
    c.careTypes = {CB1->isChecked(), CB2->isChecked(), CB3->isChecked(), CB4->isChecked()};
    c.allLpu = CBLpu->isChecked();
    c.minCount = RSECNT->value();
    c.payMode = core::runState().payMode();
    c.mtlPaySplit = core::runState().mtlPaySplit();
    return c;
}

// ---- Search ------------------------------------------------------------------------

void TFormMove2::BitBtn2Click() {
    // Read once, so that the checks and both statements work from the same values.
    const FreqCriteria c = criteria();
    if (c.monthFrom < 1 || c.monthTo < 1) {
        platform::ui::information(
            QStringLiteral("Для начала поиска необходимо задать период поиска"), kInfo, this);
        return;
    }
    // An empty statement is how FreqGroupsSql says that no identity box is ticked.
    const QString groupsSql = FreqGroupsSql(c);
    if (groupsSql.isEmpty()) {
        platform::ui::information(
            QStringLiteral("Для начала поиска необходимо задать хотя бы один параметр "
                           "идентификации госпитализируемого"),
            kInfo, this);
        return;
    }
    // Stored after both checks have passed: a refused search leaves the previous results on
    // screen, and readAllStays and groupKey must go on matching them.
    searched_ = c;
    // Runs from the first day of the first month to the last day of the last, so January to March
    // ends on 31 March.
    const QDate from = core::MonthBounds(c.monthFrom).first;
    const QDate to = core::MonthBounds(c.monthTo).last;
    const QVariant lpu = zrDBase_.LPUSQL()->value(QStringLiteral("ID"));
    // Both queries cover the same dates and institution, so the stays opened later fit the groups.
    // The identity parameters of the stays query are left for openStaysFor. Clearing first keeps
    // values of an earlier search, such as its institution, from lingering.
    for (platform::fb::Query* q : {&SQLMove2Grp1, &SQLMove2Grp0}) {
        q->clearParams();
        q->setSql(q == &SQLMove2Grp1 ? groupsSql : FreqStaysSql(c));
        q->setParam(QStringLiteral("p_DATEFROM"), from);
        q->setParam(QStringLiteral("p_DATETO"), to);
        if (!c.allLpu) {
            q->setParam(QStringLiteral("p_LPU"), lpu);
        }
    }

    // Lifted before the new table arrives, since a count chosen in the last search could hide all
    // the new groups.
    groupFilter_ = -1;
    // Should open() throw, the flag stays false, and filteredGroups and currentGroup report
    // nothing instead of reading a stale table.
    groupsOpen_ = false;
    groupsModel_.setTable(SQLMove2Grp1.open());
    groupsOpen_ = true;
    DBGrid2Grp1->refilter();
    // An empty result has no current row, given as -1.
    DBGrid2Grp1->setCurrentSourceRow(groups().rowCount() > 0 ? 0 : -1);

    QList<qint64> counts;
    for (int row = 0; row < groups().rowCount(); ++row) {
        counts << groups().integer(row, QStringLiteral("CNT"));
    }
    // Replaced before the grid's rows are, because MDMove2Grp2AfterScroll uses the grid's row
    // number as an index into this list.
    statistics_ = FreqStatistics(counts);
    DBGrid2Grp2->setDetached(true);
    statisticsModel_->setRowCount(0);
    for (const FreqStatRow& row : statistics_) {
        statisticsModel_->appendRow({new QStandardItem(row.cnt), new QStandardItem(row.cnt2)});
    }
    DBGrid2Grp2->setDetached(false);
    DBGrid2Grp2->setCurrentSourceRow(0);
}

// Returns row numbers of the unfiltered group table, in table order, whatever order the grid
// shows. A filter below 0 lets every group through.
QList<int> TFormMove2::filteredGroups() const {
    QList<int> rows;
    if (!groupsOpen_) {
        return rows;
    }
    for (int row = 0; row < groups().rowCount(); ++row) {
        if (groupFilter_ < 0 || groups().integer(row, QStringLiteral("CNT")) == groupFilter_) {
            rows << row;
        }
    }
    return rows;
}

// Also a row number of the unfiltered table, or -1 before a search.
int TFormMove2::currentGroup() const {
    return groupsOpen_ ? DBGrid2Grp1->currentSourceRow() : -1;
}

// Refilters before choosing a row, as the row current until now may have dropped out. A negative
// count lifts the filter.
void TFormMove2::setGroupFilter(qint64 count) {
    groupFilter_ = count;
    DBGrid2Grp1->refilter();
    const QList<int> rows = filteredGroups();
    DBGrid2Grp1->setCurrentSourceRow(rows.isEmpty() ? -1 : rows.first());
}

void TFormMove2::selectStatRow(int row) {
    DBGrid2Grp2->setCurrentSourceRow(row);
    // The grid reports only a change of row; choosing the row it stands on
    // filters all the same.
    MDMove2Grp2AfterScroll();
}

void TFormMove2::MDMove2Grp2AfterScroll() {
    const int row = DBGrid2Grp2->currentSourceRow();
    // The grid may report no row, or one beyond the list while the rows are being exchanged.
    if (row < 0 || row >= statistics_.size()) {
        return;
    }
    const QString cnt = statistics_[row].cnt;
    if (cnt.isEmpty()) {
        return;
    }
    // The total row has to be told apart before the conversion: its caption is no number, so it
    // would become 0 and select groups with no stays. A count such as "3" becomes the filter 3.
    setGroupFilter(cnt == kFreqTotal ? -1 : cnt.toLongLong());
}

// ---- Stays and sheets ----------------------------------------------------------------

void TFormMove2::openStaysFor(int group) {
    // Needs a search to have run, since BitBtn2Click sets this statement along with its dates and
    // institution. The query reports its parameter names in capitals, hence toUpper in the
    // comparison below.
    const QStringList used = SQLMove2Grp0.paramNames();
    for (const StayParam& p : kStayParams) {
        const QString param = QString::fromLatin1(p.param);
        if (!used.contains(param.toUpper())) {
            continue;
        }
        const QVariant value = fieldValue(groups(), group, QString::fromLatin1(p.column));
        if (!value.isValid()) {
            // An empty text identity (no policy series) finds the stays
            // where it is empty too; a null would find none.
            SQLMove2Grp0.setParam(param, p.integer ? QVariant() : QVariant(QStringLiteral("")));
        } else {
            // Bound in the type the table above asks for, whatever type the groups query returned.
            SQLMove2Grp0.setParam(param, p.integer ? QVariant(value.toLongLong())
                                                   : QVariant(value.toString()));
        }
    }
    // The cursor takes the result first, and the model and the grid then follow it. Setting the
    // grid's row does not load the sheets, because the row already equals the cursor's, so that is
    // done explicitly at the end.
    stays_.setTable(SQLMove2Grp0.open());
    staysModel_.setTable(stays_.table());
    DBGrid2Grp0->setCurrentSourceRow(stays_.current());
    SQLMove2Grp0AfterScroll();
}

void TFormMove2::BitBtn7Click() {
    if (!groupsOpen_ || groups().rowCount() == 0) {
        platform::ui::information(kNoGroups, kInfo, this);
        return;
    }
    // The parameters of the current group are put in again at each press, so choosing another
    // group and pressing again shows that one's stays.
    openStaysFor(currentGroup());
    BitBtn3->setEnabled(true);
}

// Moves the cursor ahead of the grid, so that the grid's report of the move is ignored and the
// sheets are read once, here.
void TFormMove2::selectStay(int row) {
    stays_.setCurrent(row);
    DBGrid2Grp0->setCurrentSourceRow(stays_.current());
    SQLMove2Grp0AfterScroll();
}

// Reads the sheets of the stay that is current in stays_; whoever moves the cursor must call this
// afterwards. The text is built anew each time, so the payment clause cannot pile up and a changed
// run setting takes effect at the next move.
void TFormMove2::SQLMove2Grp0AfterScroll() {
    QString sql = QString::fromLatin1(kSqlMtl);
    // With the split on, the sheets are limited to the payment source of the current mode;
    // otherwise those of all sources are shown.
    if (core::runState().mtlPaySplit() == 1) {
        sql += "\nwhere roplat=" + QString::number(core::runState().payMode());
    }
    SQLMove2MTL.setSql(sql);
    SQLMove2MTL.setParam(QStringLiteral("p_ID_ILL"), stays_.field(QStringLiteral("ID_ILL")));
    SQLMove2MTL.setParam(QStringLiteral("p_ONDATE"), stays_.field(QStringLiteral("DATE_BEG")));
    sheetsModel_.setTable(SQLMove2MTL.open());
}

// Works once BitBtn7Click has opened some stays. The sheet count passed along belongs to the same
// stay, because each move of the cursor reloads the sheets.
void TFormMove2::BitBtnStatClick() {
    if (!stays_.isOpen()) {
        return;
    }
    statCard_->Enter2Card(stays_.field(QStringLiteral("ID_ILL")),
                          stays_.field(QStringLiteral("REPN")), stays_.field(QStringLiteral("LPU")),
                          stays_.text(QStringLiteral("NAME_2")), sheets().rowCount() > 0,
                          stays_.field(QStringLiteral("DATE_BEG")).toDate());
}

// ---- Workbooks -----------------------------------------------------------------------

QString TFormMove2::institutionName() const {
    return zrDBase_.LPUSQL()->value(QStringLiteral("NAME")).toString();
}

void TFormMove2::BitBtn5Click() {
    namespace sheet = platform::sheet;
    const QString result = platform::os::mapWindowsPath(QStringLiteral("c:\\Temp\\t18.xls"));
    // The workbook is written as .xlsx whatever the name says; drop both.
    QFile::remove(result);
    // Cuts the four characters of ".xls", so that t18.xls leads to t18.xlsx.
    QFile::remove(result.left(result.size() - 4) + QStringLiteral(".xlsx"));
    const QString found =
        platform::os::findTemplate(core::runState().excelPath(), QStringLiteral("t18.xls"));
    // A missing template is no error: the sheets are then filled in a plain new workbook, because
    // titles and headings are written here in either case.
    excel_ = found.isEmpty() ? sheet::Workbook::create(1) : sheet::Workbook::open(found);
    // One sheet for the summary and one for each statistics row: five rows need six sheets. Sheets
    // that a template has beyond these are left as they are.
    while (excel_->sheetCount() < statistics_.size() + 1) {
        excel_->addSheet();
    }

    // Gone before the book is presented: the book's own box comes on top.
    auto progress =
        std::make_unique<platform::ui::Progress>(QStringLiteral("Формирование списков больных..."),
                                                 static_cast<int>(statistics_.size()), this);
    // Each group's first stay, from one reading of all the stays of the
    // search (the lists name every patient once).
    const platform::fb::ResultTable allStays = readAllStays();
    QHash<QString, int> firstStays;
    // Walks backwards because insert replaces an earlier entry: the stay written last for a key is
    // the one that comes first in the result.
    for (int row = allStays.rowCount() - 1; row >= 0; --row) {
        firstStays.insert(groupKey(allStays, row), row);
    }

    const QString types = FreqTypesText(criteria().careTypes);
    sheet::Worksheet& first = excel_->sheet(1);
    first.cell(7, 1).setValue(QStringLiteral("Кол-во случаев"));
    first.cell(7, 2).setValue(QStringLiteral("Кол-во больных"));
    excel_->saveAs(result);
    first.cell(1, 1).setValue("Анализ количества случаев госпитализации для стационара " + types);
    first.cell(2, 1).setValue("за период с " + CBFrom->currentText() + " по " +
                              CBTo->currentText());
    core::SetRangeFont(first, QStringLiteral("A1"), QStringLiteral("B1"), kArial, 12, false, true);
    core::SetRangeFont(first, QStringLiteral("A7"), QStringLiteral("B7"), kArial, 10, false, true);
    // The headings are in row 7. Three statistics rows fill rows 8 to 10 and leave the counter at
    // 11, which is why the frame ends at row - 1.
    int row = 8;
    for (const FreqStatRow& stat : statistics_) {
        first.cell(row, 1).setValue(stat.cnt);
        first.cell(row, 2).setValue(stat.cnt2);
        ++row;
    }
    core::FrameRange(first, QStringLiteral("A6"), cellName(row - 1, 2));
    first.setName(QStringLiteral("Кол-во больных"));

    for (int i = 0; i < statistics_.size(); ++i) {
        const QString cnt = statistics_[i].cnt;
        // Sheets count from 1 and the summary holds the first, so statistics row 0 goes to sheet
        // 2.
        sheet::Worksheet& list = excel_->sheet(i + 2);
        list.setName(cnt);
        list.cell(1, 1).setValue(QStringLiteral("Анализ количества случаев госпитализации"));
        core::SetRangeFont(list, QStringLiteral("A1"), QStringLiteral("A1"), kArial, 12, false,
                           true);
        if (!CBLpu->isChecked()) {
            list.cell(2, 1).setValue(institutionName());
        }
        list.cell(3, 1).setValue("за период: " + CBFrom->currentText() + " - " +
                                 CBTo->currentText() + ", " +
                                 QString::number(core::runState().workYear()) + "г.");
        list.cell(4, 1).setValue("для стационаров: " + types);
        if (cnt != kFreqTotal) {
            list.cell(5, 1).setValue("Количество случаев госпитализации: " + cnt);
        }
        const QStringList titles{
            QStringLiteral("№"),        QStringLiteral("Фамилия"),      QStringLiteral("Имя"),
            QStringLiteral("Отчество"), QStringLiteral("Год рождения"), QStringLiteral("Пол"),
            QStringLiteral("Серия"),    QStringLiteral("Номер")};
        for (int c = 0; c < titles.size(); ++c) {
            list.cell(7, c + 1).setValue(titles[c]);
        }
        core::SetRangeFont(list, QStringLiteral("A7"), QStringLiteral("H7"), kArial, 10, false,
                           true);
        // Sets the group filter as a click would, so filteredGroups below returns the patients of
        // this statistics row. The window is left with the last row chosen.
        selectStatRow(i);
        progress->setStep(i);
        int line = 8;
        for (int group : filteredGroups()) {
            // Numbers the patients from 1, as the list starts in row 8.
            list.cell(line, 1).setValue(line - 7);
            // The details come from the patient's first stay, because a group holds no more than
            // the fields ticked for the search and, of the birth date, just the year.
            const auto first = firstStays.find(groupKey(groups(), group));
            const char* const fields[] = {"FAMILY", "NAME",  "FATHER", "DR",
                                          "FMALE",  "SERIA", "NUMBER"};
            // Seven fields go into columns 2 to 8, next to the running number, and their order
            // must match the headings above. A group without a stay of the same key keeps its
            // number and has blank cells.
            for (int c = 0; c < 7; ++c) {
                const QVariant value =
                    first != firstStays.end()
                        ? fieldValue(allStays, *first, QString::fromLatin1(fields[c]))
                        : QVariant();
                list.cell(line, c + 2).setValue(value);
            }
            ++line;
        }
        // With no patients the line is still 8, so the frame closes around the headings in row 7.
        core::FrameRange(list, QStringLiteral("A7"), cellName(line - 1, 8));
    }
    const QString saved = excel_->saveAs(result);
    progress.reset();
    if (sheet::Workbook::desktopOpening()) {
        sheet::Workbook::present(saved);
    }
}

// Runs for the criteria of the last search and not for the present ticks, with the values already
// bound to the groups query. The stays therefore cover the same dates and institution as the
// groups they are matched with.
platform::fb::ResultTable TFormMove2::readAllStays() {
    platform::fb::Query query(zrDBase_.MainSDB(), FreqAllStaysSql(searched_));
    for (const QString& name : SQLMove2Grp1.paramNames()) {
        query.setParam(name, SQLMove2Grp1.param(name));
    }
    return query.open();
}

// Builds the same key from a group or from a stay, so the two can be matched in a hash. Both
// tables must hold the key columns: a missing one counts as an empty value, and the keys would no
// longer meet.
QString TFormMove2::groupKey(const platform::fb::ResultTable& table, int row) const {
    QList<QVariant> values;
    for (const QString& column : FreqKeyColumns(searched_)) {
        values << fieldValue(table, row, column);
    }
    return FreqRowKey(values);
}

// Exports the statistics alone, always into a new workbook, and shows it without saving to a fixed
// file.
void TFormMove2::RxSpeedButton2Click() {
    excel_ = platform::sheet::Workbook::create(1);
    platform::sheet::Worksheet& s = excel_->sheet(1);
    s.cell(4, 1).setValue(QStringLiteral("Кол-во случаев"));
    s.cell(4, 2).setValue(QStringLiteral("Кол-во больных"));
    s.cell(1, 1).setValue("Анализ количества случаев госпитализации для стационара " +
                          FreqTypesText(criteria().careTypes));
    s.cell(2, 1).setValue("за период с " + CBFrom->currentText() + " по " + CBTo->currentText());
    core::SetRangeFont(s, QStringLiteral("A1"), QStringLiteral("B1"), kArial, 10, false, true);
    core::SetRangeFont(s, QStringLiteral("A4"), QStringLiteral("B4"), kArial, 10, false, true);
    s.range(QStringLiteral("A1:L1")).merge();
    s.range(QStringLiteral("A2:C2")).merge();
    s.autoFitColumns(1, 2);
    // The headings stand in row 4. With four statistics rows the counter ends at 9 and the frame
    // reaches B8.
    int row = 5;
    for (const FreqStatRow& stat : statistics_) {
        s.cell(row, 1).setValue(stat.cnt);
        s.cell(row, 2).setValue(stat.cnt2);
        ++row;
    }
    core::FrameRange(s, QStringLiteral("A4"), cellName(row - 1, 2));
    excel_->show();
}

// Makes one sheet for each number of stays, named by that number. It relies on the groups being
// ordered by CNT, since it passes through them just once.
void TFormMove2::RxSpeedButton3Click() {
    if (!groupsOpen_ || groups().rowCount() == 0) {
        platform::ui::information(QStringLiteral("Список ещё не сформирован!"), kInfo, this);
        return;
    }
    excel_ = platform::sheet::Workbook::create(1);
    const QString types = FreqTypesList(criteria().careTypes);
    const platform::fb::ResultTable& t = groups();
    QList<int> columns; // the grouping columns: all but CNT
    for (int c = 0; c < t.columnCount(); ++c) {
        if (t.column(c).name.compare(QStringLiteral("CNT"), Qt::CaseInsensitive) != 0) {
            columns << c;
        }
    }
    const int cntColumn = t.requireColumn(QStringLiteral("CNT"));
    // Follows the filter in force: with a statistics row chosen, only its patients are listed.
    const QList<int> remaining = filteredGroups();
    int next = 0;
    // Runs until the last group has been taken, and numbers without patients still get a sheet.
    // Groups with counts 1, 1 and 3 give sheet 1 with two patients, sheet 2 with headings alone
    // and sheet 3 with one patient.
    for (qint64 count = 1; next < remaining.size(); ++count) {
        platform::sheet::Worksheet& s = excel_->addSheet(QString::number(count));
        s.cell(1, 1).setValue("Список пролеченных " + types);
        s.cell(2, 1).setValue("Кол-во случаев госпитализации: " + QString::number(count));
        core::SetRangeFont(s, QStringLiteral("A1"), QStringLiteral("A2"), kArial, 12, false, true);
        // Counts from 1 as the sheet does, so 0 can mean that sex was not part of the search.
        int polColumn = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const QString name = t.column(columns[i]).name;
            s.cell(3, i + 1).setValue(FreqListTitle(name));
            if (name.compare(QStringLiteral("POL"), Qt::CaseInsensitive) == 0) {
                polColumn = i + 1;
            }
        }
        int row = 4;
        // The position is shared by all sheets, each going on where the last one stopped.
        // Comparing with <= lets a group of a lower count be passed over; with equality it would
        // hold the outer loop up for good.
        for (; next < remaining.size() && t.integer(remaining[next], cntColumn) <= count; ++next) {
            if (t.integer(remaining[next], cntColumn) != count) {
                continue; // not ordered by count: never listed rather than looping
            }
            for (int i = 0; i < columns.size(); ++i) {
                s.cell(row, i + 1)
                    .setValue(fieldValue(t, remaining[next], t.column(columns[i]).name));
            }
            ++row;
        }
        int lastColumn = static_cast<int>(columns.size());
        // Taken out after the rows are written, so that up to here the sheet's columns match the
        // table's. The grid hides this code as well. The columns to its right move left, so the
        // frame and the centring need the reduced number.
        if (polColumn > 0) {
            s.deleteColumns(polColumn);
            --lastColumn;
        }
        // Keeps the ranges below valid when the code was the only column.
        if (lastColumn < 1) {
            lastColumn = 1;
        }
        core::FrameRange(s, QStringLiteral("A3"), cellName(row - 1, lastColumn));
        const auto head = s.range(1, 1, 2, lastColumn);
        // A single column has nothing to be merged with.
        if (lastColumn > 1) {
            head.merge(true);
        }
        head.setHorizontalAlignment(platform::sheet::HAlign::Center);
        s.autoFitColumns(1, lastColumn);
        s.range(3, 1, 3, lastColumn).setHorizontalAlignment(platform::sheet::HAlign::Center);
        s.range(QStringLiteral("A1")).select();
    }
    // The blank sheet of the new workbook goes once the lists have theirs.
    if (excel_->sheetCount() > 1) {
        excel_->deleteSheet(1);
    }
    excel_->show();
}

// Prints one patient: a heading from the current group, and below it the stays as they stand in
// the grid.
void TFormMove2::BitBtn3Click() {
    const int group = currentGroup();
    if (group < 0) {
        platform::ui::information(kNoGroups, kInfo, this);
        return;
    }
    const platform::fb::ResultTable& t = groups();
    // The groups hold only the fields the search was ticked for.
    const auto field = [&t, group](const char* name) {
        // A field the search did not use gives an empty text, and FreqPatientLine receives it as
        // such.
        const int column = t.columnIndex(QString::fromLatin1(name));
        return column < 0 ? QString() : t.text(group, column);
    };
    const QString family = field("FAMILY");
    const QString name = field("NAME");
    const QString sex = field("FMALE");
    const QString birthYear = field("DRYEAR");

    excel_ = platform::sheet::Workbook::create(1);
    platform::sheet::Worksheet& s = excel_->sheet(1);
    s.cell(2, 1).setValue(FreqPatientLine(family, name, sex, birthYear));
    s.cell(3, 1).setValue("За период: " + CBFrom->currentText() + "-" + CBTo->currentText() + ", " +
                          QString::number(core::runState().workYear()) + " год");
    s.cell(4, 1).setValue(CBLpu->isChecked() ? QStringLiteral("По всем ЛПУ")
                                             : "По " + institutionName());
    const platform::fb::ResultTable& stays = stays_.table();
    // The columns as the grid shows them, under its captions: the keys and
    // codes kept out of sight there mean nothing to the reader either.
    QList<int> shown;
    // Goes by the grid's own column order, so columns the user has moved are printed where they
    // stand on screen.
    for (int column : DBGrid2Grp0->columnOrder()) {
        if (!DBGrid2Grp0->isColumnHidden(column)) {
            shown << column;
        }
    }
    // The captions take row 6 and the stays follow from row 7: three stays end in row 9, which is
    // the count plus 6 used for the frame.
    core::GridToCells(s, staysModel_, 6, 1, shown);
    core::SelectCellsBold(*excel_, 6, 1, 6, int(shown.size()), true);
    core::FrameRange(s, QStringLiteral("A6"), cellName(stays_.count() + 6, int(shown.size())));
    excel_->show();

    // The journal entry names each printed stay by its key, joined with commas.
    QStringList ids;
    for (int row = 0; row < stays_.count(); ++row) {
        ids << stays.text(row, QStringLiteral("ID_ILL"));
    }
    // Journalled in every mode, login or not.
    zrDBase_.AuditPrint(core::auditActionCode(core::AuditAction::Print), ids.join(u','),
                        core::code(core::PrintKind::FrequencyAnalysis));
}

// The window is built once and opened again from the menu, so its results last between openings.
// The main form is its parent and deletes it; the caller must not delete the returned pointer.
TFormMove2* InstallMove2(core::TMainForm& mainForm) {
    auto* form = new TFormMove2(*mainForm.ZrDBase, &mainForm);
    // Without the menu item the window is still created, and the caller can open it through the
    // returned pointer.
    if (QAction* action = mainForm.menuItem(QStringLiteral("N29"))) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, form, [form] { form->Enter2Move2(); });
    }
    return form;
}

} // namespace reg
