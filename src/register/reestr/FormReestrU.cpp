/*
 * Shows the register of treated cases with the sheets of the current case below it, and runs its
 * filtering, sorting, marking, totals and printing commands. Column selections, conditions and the
 * sort order become macros of one query; RefreshReestr sets them and openReestr runs the query,
 * loads the calculated sums and refilters the grid. Client filters then hide rows without asking
 * the database. Totals and marks work on the rows shown, while marks and colours are kept by case
 * id and so outlast a reload. The flag detailFollowsRow_ holds back the sheet query while code
 * moves the current row.
 */
#include "register/reestr/FormReestrU.h"

#include "platform/widgets/NumberText.h"
#include "register/sanctions/SanktFormU.h"

#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/main/MainFormU.h"
#include "core/main/RefBookEntry.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/filter/CaseFormU.h"
#include "register/filter/FltrFormU.h"
#include "register/reestr/ColumnsU.h"
#include "register/reestr/ReestrClearLabel.h"
#include "register/sanctions/SanktFormU.h"
#include "register/search/FormMovePlsU.h"
#include "register/sheets/StatCardFormU.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace reg {

namespace ui = platform::ui;
namespace widgets = platform::widgets;
using platform::fb::Query;
using platform::widgets::CellStyle;
using platform::widgets::DataGrid;

namespace {

// The order here is the column numbering of the case grid. ID_ILL has to stay first, because
// N14Click leaves out column 0 and maps the dialog's entry i to column i + 1. Fields such as
// EXPERT_TEXT, str_TS and FFOMS are not plain query columns; calculated() supplies them by name.
const QList<GridColumn>& reestrColumns() {
    static const QList<GridColumn> columns{
        {"ID_ILL", ""},
        {"SERIA", "Серия"},
        {"NUMBER", "Номер"},
        {"NOMIB", "№ ист. бол."},
        {"EXPERT", "Код экспертизы"},
        {"EXPERT_TEXT", "Экспертиза"},
        {"FAMILY", "Фамилия"},
        {"NAME", "Имя"},
        {"FATHER", "Отчество"},
        {"FMALE", "Пол"},
        {"DR", "Дата рожд."},
        {"STAC_DIAGS", "МКБ-10"},
        {"NAIM", "Расшифровка диагноза"},
        {"COUNT", "МТЛ*"},
        {"KDF", "К-д всего"},
        {"KDMTL", "К-д опл."},
        {"MTLCOSTMTL", "Стоимость, р"},
        {"FFOMS", "Модерн. ФФ"},
        {"ZIZAD", "Модерн. ТФ"},
        {"TRAIN", "Перепод."},
        {"ONECH_COST", "Одноканал."},
        {"RAION", "Район"},
        {"COMP_NAME", "Страх. компания"},
        {"CNTOPER", "Операций"},
        {"PENSION", "Н.п."},
        {"vr_fio", "ФИО лечащего врача"},
        {"lpu_name", "ЛПУ"},
        {"str_OPLAT", "Вид оплаты"},
        {"str_TS", "Тип стац."},
    };
    return columns;
}

// Titles whose click opens no selection.
const QStringList& inertTitles() {
    // Names from both grids stand together here because one handler, RxDBGrid1TitleBtnClick,
    // serves the titles of both. It compares them without regard to case.
    static const QStringList fields{"RID",     "RNMTL",       "RDOCDO",     "RKDMES",   "RKDSVMES",
                                    "RKDNOT",  "RKD",         "RKDMESSROK", "ROCNCOST", "RDOPCOST",
                                    "RCOST",   "NAME",        "FATHER",     "NAIM",     "FIO",
                                    "RKDFMTL", "VID_RASCHETA"};
    return fields;
}

void colourLabel(QLabel* label, const QColor& colour) {
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
    label->setFixedSize(16, 16);
}

// Engine errors get their text from engineErrorText; another exception's what() is taken as text
// in the local 8-bit encoding.
QString errorText(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error)) {
        return platform::fb::engineErrorText(*engine);
    }
    return QString::fromLocal8Bit(error.what());
}

} // namespace

TFormReestr::TFormReestr(core::TZrDBase& zrDBase, QWidget* parent)
    : QDialog(parent), ReestrSQL(zrDBase.MainSDB(), QString::fromUtf8(reestrsql::ReestrSQL)),
      ReestrSQLMTL(zrDBase.MainSDB()), getParentsID(zrDBase.MainSDB(), reestrsql::getParentsID),
      Parents(zrDBase.MainSDB(), reestrsql::Parents),
      getAppList(zrDBase.MainSDB(), reestrsql::getAppList),
      col_mtl(zrDBase.MainSDB(), reestrsql::col_mtl),
      upExpert(zrDBase.MainSDB(), reestrsql::upExpert), zrDBase_(zrDBase) {
    setObjectName(QStringLiteral("FormReestr"));
    setWindowTitle(QStringLiteral("Реестр пролеченных больных"));
    setMinimumSize(800, 500);
    // Large enough for the main columns of the register and its sheets.
    platform::widgets::keepDialogPlacement(*this, QSize(1400, 900));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    reestrModel_ = new ReestrFieldModel(reestrColumns(), this);
    reestrModel_->setMoneyFields({"MTLCOSTMTL", "FFOMS", "ZIZAD", "TRAIN", "ONECH_COST"});
    // The model asks back by source row and field, and calculated() answers from calc_, which
    // therefore has to keep the same row order as the model's table.
    reestrModel_->setCalculated(
        [this](int row, const QString& field) { return calculated(row, field); });
    detailModel_ = new ReestrFieldModel(SheetDetailColumns(), this);

    CaseForm = new TCaseForm(this);
    fmColumns = new TfmColumns(this);
    fmClearLabel = new TfmClearLabel(this);
    SanktForm = new TSanktForm(zrDBase, this);
    StatCardForm = new TStatCardForm(zrDBase, this);
    // LabelLPU is made later, in buildLayout, so the card gets a function that reads the label
    // when called. That also gives it the text of the register open at that moment, not the one at
    // construction.
    StatCardForm->InstitutionLabel = [this] { return LabelLPU->text(); };
    FormMovePls = new TFormMovePls(zrDBase, this);
    FormMovePls->ReestrValue = [this](const QString& field) { return value(field); };

    // The menus come before the layout because buildButtonBar hands the menu pointers to its
    // buttons. The models have to exist by now too, since buildLayout attaches them to the grids
    // and looks up column numbers in them.
    buildMenus();
    buildLayout();
    // The register starts on its entry conditions; a macro never set reads "0=0".
    for (const QString& name : ReestrSQL.macroNames()) {
        ReestrSQL.setMacro(name, QString());
    }
}

TFormReestr::~TFormReestr() = default;

// Created on first use and then reused for later selections; the register window is its parent and
// deletes it.
TfltrForm& TFormReestr::fltrForm() {
    if (!fltrForm_) {
        fltrForm_ = new TfltrForm(zrDBase_, this);
    }
    return *fltrForm_;
}

// ---- Layout ---------------------------------------------------------------------

void TFormReestr::buildMenus() {
    // Registers the action in actions_ under its object name. N4Click and pmFilterPopup find their
    // actions there by that name, so renaming an item here has to be matched in those methods.
    const auto add = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        actions_.insert(QString::fromLatin1(name), a);
        return a;
    };

    PMSel = new QMenu(this);
    PMSel->setObjectName(QStringLiteral("PMSel"));
    connect(add(PMSel, "N8", QStringLiteral("отметить все записи")), &QAction::triggered, this,
            [this] { MarkAllClick(true); });
    connect(add(PMSel, "N1", QStringLiteral("снять все отметки")), &QAction::triggered, this,
            [this] { MarkAllClick(false); });

    PMSort = new QMenu(this);
    PMSort->setObjectName(QStringLiteral("PMSort"));
    for (const SortItem& item : SortItems()) {
        // The disabled caption is added directly to the menu and not through add(), so it has no
        // entry in actions_ and N4Click does not touch its check mark.
        if (item.name == QStringLiteral("N9")) {
            PMSort->addSeparator();
            QAction* complex = PMSort->addAction(QStringLiteral("сложная сортировка"));
            complex->setEnabled(false);
        }
        QAction* a = add(PMSort, item.name.toLatin1().constData(), item.caption);
        a->setCheckable(true);
        // The name is copied for the lambda, which runs long after this loop has ended.
        const QString name = item.name;
        connect(a, &QAction::triggered, this, [this, name] { N4Click(name); });
    }

    pmSettings = new QMenu(this);
    pmSettings->setObjectName(QStringLiteral("pmSettings"));
    connect(add(pmSettings, "N14", QStringLiteral("Колонки...")), &QAction::triggered, this,
            [this] { N14Click(); });

    pmFilter = new QMenu(this);
    pmFilter->setObjectName(QStringLiteral("pmFilter"));
    connect(add(pmFilter, "N15", QStringLiteral("День выписки...")), &QAction::triggered, this,
            [this] { N15Click(); });
    connect(add(pmFilter, "N18", QStringLiteral("Превышение сроков МЭС...")), &QAction::triggered,
            this, [this] { N18Click(); });
    connect(add(pmFilter, "N19", QStringLiteral("Несоответсвие МЭС профилю...")),
            &QAction::triggered, this, [this] { N19Click(); });
    connect(add(pmFilter, "N20", QStringLiteral("Дата выписки...")), &QAction::triggered, this,
            [this] { N20Click(); });
    // The run state can change between two openings of the menu, so the entries are enabled anew
    // each time it is about to show.
    connect(pmFilter, &QMenu::aboutToShow, this, [this] { pmFilterPopup(); });

    pmReestr = new QMenu(this);
    pmReestr->setObjectName(QStringLiteral("pmReestr"));
    connect(add(pmReestr, "N16", QStringLiteral("Снять отметки о выборках")), &QAction::triggered,
            this, [this] { N16Click(); });
    pmReestr->addSeparator();
    connect(add(pmReestr, "N32", QStringLiteral("Добавить/Удалить санкции")), &QAction::triggered,
            this, [this] { N32Click(); });
    connect(add(pmReestr, "N24", QStringLiteral("Отправить выделеные на МЭЭ (к МО)")),
            &QAction::triggered, this, [this] { SendMarkedClick(2); });
    connect(add(pmReestr, "N25", QStringLiteral("Отправить выделенные на ЭКМП (к МО)")),
            &QAction::triggered, this, [this] { SendMarkedClick(3); });
    pmReestr->addSeparator();
    connect(add(pmReestr, "N17", QStringLiteral("Печать справки о стоимости")), &QAction::triggered,
            this, [this] { N17Click(); });
}

void TFormReestr::buildLayout() {
    // The header, button bar, grids and totals panel are built first, because setUpCaseGrid and
    // the two connect methods use the widgets those steps create.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildHeader());
    layout->addLayout(buildButtonBar());
    auto* body = new QHBoxLayout;
    body->addWidget(buildGrids(), 1);
    body->addWidget(buildTotalsPanel());
    layout->addLayout(body, 1);
    setUpCaseGrid();
    connectGrids();
    connectCommands();
}

// What the register reads: institution, care type, month, residence.
QLayout* TFormReestr::buildHeader() {
    auto* header = new QHBoxLayout;
    LabelLPU = widgets::label(this, "LabelLPU");
    LabelTS = widgets::label(this, "LabelTS");
    LabelM = widgets::label(this, "LabelM");
    LabelInog = widgets::label(this, "LabelInog");
    for (QLabel* label : {LabelLPU, LabelTS, LabelM, LabelInog}) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        header->addWidget(label);
        header->addSpacing(16);
    }
    header->addStretch();
    return header;
}

QLayout* TFormReestr::buildButtonBar() {
    // In a narrow window the bar runs on over a second row.
    auto* bar = new widgets::FlowLayout;
    FiltrBtn = widgets::buttonWithoutDefault(this, "FiltrBtn", QStringLiteral("Условия"));
    btnMarks = widgets::menuButton(this, "btnMarks", QStringLiteral("Отметки"), PMSel);
    btnSort = widgets::menuButton(this, "btnSort", QStringLiteral("Сортировка"), PMSort);
    btnFilter = widgets::menuButton(this, "btnFilter", QStringLiteral("Доп.фильтры"), pmFilter);
    BitBtn3 = widgets::buttonWithoutDefault(this, "BitBtn3", QStringLiteral("Сброс ф-ра"));
    btnSettings = widgets::menuButton(this, "btnSettings", QStringLiteral("Настройки"), pmSettings);
    BitBtnStat = widgets::buttonWithoutDefault(this, "BitBtnStat", QStringLiteral("Ст. карта"));
    sbParents = widgets::buttonWithoutDefault(this, "sbParents", QStringLiteral("Представитель"));
    // Hidden until refreshDetail finds the current case in ParentsList.
    sbParents->hide();
    BitBtn5 = widgets::buttonWithoutDefault(this, "BitBtn5", QStringLiteral("Печать"));
    BitBtn7 = widgets::buttonWithoutDefault(this, "BitBtn7", QStringLiteral("Движение"));
    RxSpeedButton1 =
        widgets::buttonWithoutDefault(this, "RxSpeedButton1", QStringLiteral("Ошибки"));
    Label8 =
        widgets::label(this, "Label8",
                       QStringLiteral("F1-Стат.карта   F2-Движение   F3-Печать  \n"
                                      "Esc-Сброс фильтров. Shift+[1,2,3,4,5,6,7] - сортировки  \n"
                                      "Z - фильтр по фамилии                "));
    for (QWidget* w :
         std::initializer_list<QWidget*>{FiltrBtn, btnMarks, btnSort, btnFilter, BitBtn3,
                                         BitBtnStat, BitBtn7, BitBtn5, RxSpeedButton1, sbParents}) {
        bar->addWidget(w);
    }
    bar->addStretch();
    bar->addWidget(btnSettings);
    bar->addWidget(Label8);
    return bar;
}

// The cases above, the sheets of the current case below.
QWidget* TFormReestr::buildGrids() {
    auto* splitter = new QSplitter(Qt::Vertical, this);
    RxDBGrid2 = new DataGrid(splitter);
    RxDBGrid2->setObjectName(QStringLiteral("RxDBGrid2"));
    RxDBGrid2->setModel(reestrModel_);
    RxDBGrid1 = new DataGrid(splitter);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setModel(detailModel_);
    // When the window grows, the cases take three parts of the extra height and the sheets one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    return splitter;
}

// Totals, the counting switches and the colour legend.
QWidget* TFormReestr::buildTotalsPanel() {
    auto* panel = new QGroupBox(this);
    auto* grid = new QGridLayout(panel);
    int row = 0;
    // Both helpers of this panel capture row by reference and advance it, so the order of the
    // calls is the order on screen. The explanation goes on the caption and the figure alike.
    const auto addTotal = [&](const QString& caption, QLabel* label,
                              const QString& explanation = QString()) {
        auto* title = new QLabel(caption, panel);
        title->setToolTip(explanation);
        label->setToolTip(explanation);
        grid->addWidget(title, row, 0);
        grid->addWidget(label, row++, 1);
    };
    LabelILL = widgets::label(panel, "LabelILL");
    LabelKD = widgets::label(panel, "LabelKD");
    LabelCOST = widgets::label(panel, "LabelCOST");
    lbKDOMS = widgets::label(panel, "lbKDOMS");
    addTotal(QStringLiteral("Случаев:"), LabelILL);
    addTotal(QStringLiteral("К-д:"), LabelKD);
    // Not the main window's "Сумма листов": that one adds the sheets of the
    // report's payment kind only, this one the whole cost of each case.
    addTotal(QStringLiteral("Стоимость случаев:"), LabelCOST,
             QStringLiteral("Стоимость показанных случаев по всем их листам"));
    addTotal(QStringLiteral("К-д опл.:"), lbKDOMS);
    BitBtn2 = widgets::buttonWithoutDefault(panel, "BitBtn2", QStringLiteral("Расчет"));
    grid->addWidget(BitBtn2, row++, 0, 1, 2);
    // No handler is attached to this box: CalcReestr and sheetCount read its state when they run,
    // so a changed tick shows up with the next count.
    CBSelect = new QCheckBox(QStringLiteral("Считать только отмеченные"), panel);
    CBSelect->setObjectName(QStringLiteral("CBSelect"));
    grid->addWidget(CBSelect, row++, 0, 1, 2);
    chkNCZ = new QCheckBox(QStringLiteral("за счёт НСЗ"), panel);
    chkNCZ->setObjectName(QStringLiteral("chkNCZ"));
    grid->addWidget(chkNCZ, row++, 0, 1, 2);
    chkRepeat = new QCheckBox(QStringLiteral("Повторно предъявленные"), panel);
    chkRepeat->setObjectName(QStringLiteral("chkRepeat"));
    grid->addWidget(chkRepeat, row++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Отмечено записей:"), panel), row, 0);
    lbSelCount = widgets::label(panel, "lbSelCount", QStringLiteral("0"));
    grid->addWidget(lbSelCount, row++, 1);

    Label10 = widgets::label(panel, "Label10");
    Label12 = widgets::label(panel, "Label12");
    Label16 = widgets::label(panel, "Label16");
    // The legend sets its colours itself instead of asking ReestrRowStyle, so the two have to be
    // kept in step by hand.
    colourLabel(Label10, QColor(0, 128, 128));
    colourLabel(Label12, QColor(254, 64, 77));
    colourLabel(Label16, QColor(7, 211, 11));
    const auto addLegend = [&](QLabel* colour, const QString& caption) {
        grid->addWidget(colour, row, 0, Qt::AlignRight);
        grid->addWidget(new QLabel(caption, panel), row++, 1);
    };
    addLegend(Label10, QStringLiteral("пролеченные по полису \nпредставителя"));
    addLegend(Label12, QStringLiteral(" - ветераны ВОВ"));
    addLegend(Label16, QStringLiteral("совместное нахождение\nс одним из родителей"));
    grid->setRowStretch(row, 1);
    return panel;
}

void TFormReestr::setUpCaseGrid() {
    // These fields stay in the models though the user does not see them at first: ID_ILL, for one,
    // ties a row to its marks, its sheets and its sums.
    RxDBGrid2->setColumnHidden(reestrModel_->columnOf("ID_ILL"), true);
    RxDBGrid2->setColumnHidden(reestrModel_->columnOf("EXPERT"), true);
    RxDBGrid1->setColumnHidden(detailModel_->columnOf("RID"), true);
    RxDBGrid1->setColumnHidden(detailModel_->columnOf("ROCNCOST"), true);
    RxDBGrid1->setColumnHidden(detailModel_->columnOf("RDOPCOST"), true);
    // Sums of the shown cases under the countable columns.
    const QStringList money{"MTLCOSTMTL", "FFOMS", "ZIZAD", "TRAIN", "ONECH_COST"};
    for (const QString& field : QStringList{"COUNT", "KDF", "KDMTL", "CNTOPER"} + money) {
        RxDBGrid2->setFooterSum(reestrModel_->columnOf(field), true);
    }
    // The grid passes sums as double. Money fields keep their currency form, while counts are
    // rounded to whole numbers, so a sum of 12.0 sheets is shown as a count of 12.
    RxDBGrid2->setFooterFormatter([this, money](int column, double sum) {
        return money.contains(reestrModel_->fieldOf(column))
                   ? platform::widgets::moneyText(sum)
                   : platform::widgets::countText(qRound64(sum));
    });
    RxDBGrid2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RxDBGrid2->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmReestr->popup(RxDBGrid2->view()->mapToGlobal(at)); });

    // The filter gets a source row and reads fields by name, so it does not depend on the sort
    // order or on hidden columns. It looks at Filters when the grid refilters; changing Filters
    // alone does not change the rows shown.
    RxDBGrid2->setRowFilter([this](int sourceRow) {
        return Filters.accepts([this, sourceRow](const QString& field) {
            return reestrModel_->value(sourceRow, field);
        });
    });
    RxDBGrid2->setCellStyler([this](int sourceRow, int) { return ReestrRowStyleOf(sourceRow); });
    RxDBGrid1->setCellStyler([this](int r, int column) { return DetailCellStyle(r, column); });
}

void TFormReestr::connectGrids() {
    // The signal also fires when code moves the current row; methods that do so clear
    // detailFollowsRow_ first to keep refreshDetail from querying.
    connect(RxDBGrid2, &DataGrid::currentRowChanged, this, [this] { refreshDetail(); });
    connect(RxDBGrid2, &DataGrid::rowActivated, this,
            [this](int sourceRow) { RxDBGrid2DblClick(sourceRow); });
    connect(RxDBGrid2, &DataGrid::titleClicked, this,
            [this](int column) { RxDBGrid1TitleBtnClick(reestrModel_->fieldOf(column)); });
    connect(RxDBGrid1, &DataGrid::titleClicked, this,
            [this](int column) { RxDBGrid1TitleBtnClick(detailModel_->fieldOf(column)); });
    // A focused table view receives key presses before the window does and would use letters for
    // its own item search. Filtering both views lets FormKeyDown see Esc, Z and the sort keys
    // first.
    RxDBGrid2->view()->installEventFilter(this);
    RxDBGrid1->view()->installEventFilter(this);
    // The sheet grid filters no rows and keeps the model's columns.
    connect(RxDBGrid1, &DataGrid::rowActivated, this, [this](int sourceRow) {
        RxDBGrid1DblClick(sourceRow,
                          detailModel_->fieldOf(RxDBGrid1->view()->currentIndex().column()));
    });
}

void TFormReestr::connectCommands() {
    connect(FiltrBtn, &QPushButton::clicked, this, [this] { FiltrBtnClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { CalcReestr(BitBtn2); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtnStat, &QPushButton::clicked, this, [this] { BitBtnStatClick(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { PrintReestr(); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    connect(RxSpeedButton1, &QPushButton::clicked, this, [this] { RxSpeedButton1Click(); });
    connect(sbParents, &QPushButton::clicked, this, [this] { sbParentsClick(); });
    connect(chkNCZ, &QCheckBox::clicked, this, [this] { chkNCZClick(); });
    connect(chkRepeat, &QCheckBox::clicked, this, [this] { chkRepeatClick(); });
}

// ---- Entering -------------------------------------------------------------------

ReestrReport TFormReestr::currentReport() const {
    // Reads the current row of ReportsAll, so there has to be one; Enter2Reestr returns early when
    // there is none.
    const core::ReportList* all = zrDBase_.ReportsAll();
    ReestrReport report;
    report.repn = all->value("REPN").toLongLong();
    report.lpu = all->value("LPU").toLongLong();
    report.tipStac = all->value("TIP_STAC").toLongLong();
    report.dateBeg = all->value("DATE_BEG").toDate();
    report.inogor = all->value("INOGOR").toString();
    return report;
}

// Loads the register of the current report and, unless the window is already open, runs it modally
// until it closes. With Reset, marks and selections are dropped before the load. A call while the
// window is visible just reloads its contents.
void TFormReestr::Enter2Reestr(bool Reset) {
    if (zrDBase_.ReportsAll()->isEmpty() || zrDBase_.ReportsAll()->currentRow() < 0) {
        return;
    }
    ShowConditionLabels();
    // Has to be set before N4Click below: the reload it starts binds this date to p_date, and the
    // sheet query uses it as p_ONDATE.
    reportEnd_ = zrDBase_.ReportsAll()->value("DATE_END").toDate();
    if (Reset) {
        MarkedList.clear();
        ParentsList.clear();
        JointStayList.clear();
        ResetFilter();
    }
    // The boxes show the flags the caller set.
    for (auto [box, flag] : {std::pair{chkNCZ, OnlyNCZ}, std::pair{chkRepeat, OnlyRepeat}}) {
        const QSignalBlocker block(box);
        box->setChecked(flag);
    }
    // This also loads the register, since N4Click ends in RefreshReestr. CalcReestr comes after it
    // because it adds up the loaded rows.
    N4Click(QStringLiteral("N9"));
    CalcReestr(nullptr);
    applyModernisationColumns();
    updateSelCount();
    if (!isVisible()) {
        // execModal returns when the window is closed, so FormClose is the clean-up of this run
        // and not of a hidden window.
        FormActivate();
        ui::execModal(*this);
        FormClose();
    }
}

// Shows each of the four money columns when the report has a sum above zero for it. With sums of
// 1500, 0, 0 and 20 the first and last are shown; a result without rows hides all four.
void TFormReestr::applyModernisationColumns() {
    Query rep_wmod(zrDBase_.MainSDB(), QString::fromUtf8(reestrsql::rep_wmod));
    rep_wmod.setParam("repn", zrDBase_.ReportsAll()->value("REPN"));
    const auto sums = rep_wmod.open();
    for (const char* field : {"FFOMS", "ZIZAD", "TRAIN", "ONECH_COST"}) {
        const QString name = QString::fromLatin1(field);
        setColumnShown(name, sums.rowCount() > 0 && sums.number(0, name) > 0);
    }
}

// A condition that is switched off does not restrict the query, so its label says "all" instead of
// naming the report's value. A care type that the TS book does not have reads "нет данных".
void TFormReestr::ShowConditionLabels() {
    const core::ReportList* all = zrDBase_.ReportsAll();
    LabelLPU->setText(Conditions.CondLPU ? all->value("LPUNAME").toString()
                                         : QStringLiteral("Все ЛПУ"));
    if (Conditions.CondTS) {
        const QVariant name = zrDBase_.TS()->lookup("ID", all->value("TIP_STAC"), "NAME");
        LabelTS->setText(name.isValid() ? name.toString() : QStringLiteral("нет данных"));
    } else {
        LabelTS->setText(QStringLiteral("все типы стационаров"));
    }
    LabelM->setText(Conditions.CondPeriod ? all->value("MONTH").toString()
                                          : QStringLiteral("все месяца"));
    LabelInog->setText(Conditions.CondInog ? all->value("INOG").toString() : QStringLiteral("все"));
}

// Drops the column selections and client filters but leaves marks, conditions and sorting alone.
// The refilter brings back rows that client filters had hidden; rows excluded by the query itself
// return only with a RefreshReestr, which the callers that go on working with the register run
// next.
void TFormReestr::ResetFilter() {
    Selection.clearQuerySelections();
    MarkSample = false;
    Filters.deactivateAll();
    RxDBGrid2->refilter();
}

// ---- Reloading ------------------------------------------------------------------

void TFormReestr::RefreshReestr() {
    // Rebuilds the query macros from the conditions and selections, then reloads everything that
    // depends on them. ReestrMacros also supplies empty texts for the menu selections, so a choice
    // made through applyMenuMacro ends here. It leaves out m_SORT, which is why the sort order
    // survives a reload.
    detailFollowsRow_ = true;
    const QHash<QString, QString> macros = ReestrMacros(
        MacroInputFromRunState(Conditions, Selection, currentReport(), OnlyNCZ, OnlyRepeat));
    for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
        ReestrSQL.setMacro(it.key(), it.value());
    }
    menuParams_.clear();
    // With a condition on, these fields would repeat one value in all rows; with it off, the
    // column is needed to tell the rows apart.
    setColumnShown("lpu_name", !Conditions.CondLPU);
    setColumnShown("str_OPLAT", !Conditions.CondOplat);
    setColumnShown("str_TS", !Conditions.CondTS);
    ReestrSQL.setParam("p_date", reportEnd_);

    openReestr();

    const QVariant repn = zrDBase_.ReportsAll()->value("REPN");
    // Both lists belong to the report opened now, never to an earlier one.
    ParentsList.clear();
    // The year decides which lists are read: for 2009 ParentsList is filled and JointStayList
    // stays empty; from 2010 on the latter is read as well, but for care type 1 only.
    if (core::runState().workYear() > 2008) {
        getParentsID.setParam("repn", repn);
        const auto ids = getParentsID.open();
        for (int row = 0; row < ids.rowCount(); ++row) {
            ParentsList.insert(ids.integer(row, 0));
        }
    }
    JointStayList.clear();
    if (core::runState().workYear() >= 2010 && core::runState().careType() == 1) {
        getAppList.setParam("repn", repn);
        getAppList.setParam("oplat", core::runState().payMode());
        const auto ids = getAppList.open();
        for (int row = 0; row < ids.rowCount(); ++row) {
            JointStayList.insert(ids.integer(row, 0));
        }
    }
    updateCardButton();
    // openReestr has already put the rows in the grid, before these lists were read. The colours
    // are therefore redone, and refreshDetail runs again so that sbParents follows the new
    // ParentsList.
    RxDBGrid2->restyle();
    refreshDetail();
    // While MarkSample is set, each pass through here writes the mark to the cases shown; a title
    // click or ResetFilter clears the flag.
    if (MarkSample) {
        RaiseSampleMarks();
    }
}

// Runs the query with its present macros and replaces the contents of both grids. On failure it
// empties them, keeps the text in lastError_, shows it and returns false. reestrOpen_ then stays
// false, which makes CalcReestr blank its labels and updateCardButton disable the card button.
bool TFormReestr::openReestr() {
    reestrOpen_ = false;
    lastError_.clear();
    // Binding has to follow the macros, because the parameters that the query accepts are those
    // named in its expanded text.
    BindNamedParams(ReestrSQL, Selection.params);
    BindNamedParams(ReestrSQL, menuParams_);
    platform::fb::ResultTable table;
    try {
        table = ReestrSQL.open();
        // The grid column, its footer sum and sheetCount all know this field as COUNT.
        table.renameColumn(table.requireColumn("CNT_MTL"), "COUNT");
    } catch (const std::exception& error) {
        calc_.clear();
        reestrModel_->clear();
        detailModel_->clear();
        lastError_ = errorText(error);
        ui::showMessage(ui::Message{lastError_, QString(), ui::Icon::Error}, this);
        return false;
    }
    // The grid is detached while its rows are replaced. calc_ is sized from the new table before
    // the table moves into the model, so calculated() finds an entry, still with empty sums, for
    // every row. loadCaseSums reads the model's table and so has to come after setTable.
    RxDBGrid2->setDetached(true);
    reestrModel_->clear();
    calc_.clear();
    calc_.resize(static_cast<size_t>(table.rowCount()));
    reestrModel_->setTable(std::move(table));
    loadCaseSums();
    reestrOpen_ = true;
    RxDBGrid2->setDetached(false);
    RxDBGrid2->refilter();
    const QList<int> rows = shownRows();
    // Moving to the first row would start a sheet query through the row signal, and the
    // refreshDetail below would run it a second time. The flag is put back to its former value, so
    // a caller that had switched it off still gets no query.
    const bool scroll = detailFollowsRow_;
    detailFollowsRow_ = false;
    RxDBGrid2->setCurrentSourceRow(rows.isEmpty() ? -1 : rows.first());
    detailFollowsRow_ = scroll;
    refreshDetail();
    return true;
}

namespace {

// Past this many cases one pass over every sheet of the year costs less than
// looking up each case's sheets: a whole year's register spent longer on its
// sums that way than on fetching the register itself.
constexpr int kCasesForSheetScan = 50000;

} // namespace

// Fills calc_ with the sums of each case. Both routes collect them in byCase by ID_ILL, and the
// last loop hands them out by row. Without rows, or without the REPN or ID_ILL column, the sums
// keep their initial values.
void TFormReestr::loadCaseSums() {
    const platform::fb::ResultTable& table = reestrModel_->table();
    const int repnColumn = table.columnIndex("REPN");
    const int idColumn = table.columnIndex("ID_ILL");
    if (repnColumn < 0 || idColumn < 0 || table.rowCount() == 0) {
        return;
    }
    std::unordered_map<qint64, CaseCalc> byCase;
    byCase.reserve(static_cast<size_t>(table.rowCount()));
    // A register of 50000 cases takes the single pass over all sheets; one of 49999 asks by lists
    // of registers.
    if (table.rowCount() >= kCasesForSheetScan) {
        for (int row = 0; row < table.rowCount(); ++row) {
            // Entries are made for the loaded cases first, so that the lookup below can skip the
            // sheets of all other cases.
            byCase.try_emplace(table.integer(row, idColumn));
        }
        const auto sheets =
            Query(zrDBase_.MainSDB(), QString::fromUtf8(reestrsql::sheetTerms)).open();
        for (int row = 0; row < sheets.rowCount(); ++row) {
            const auto it = byCase.find(sheets.integer(row, 0));
            if (it == byCase.end()) {
                continue;
            }
            CaseCalc& c = it->second;
            // Here a result row is one sheet, so the values are added: sheets with 5 and 7 in the
            // second column give the case a kdoms of 12.
            c.kdoms += sheets.integer(row, 1);
            c.kdsvmes += sheets.integer(row, 2);
            c.kdit += sheets.integer(row, 3);
            c.ffoms += sheets.number(row, 4);
            c.zizad += sheets.number(row, 5);
            c.train += sheets.number(row, 6);
            c.onechCost += sheets.number(row, 7);
        }
    } else {
        QList<qint64> repns;
        // Many cases share a register, and each REPN is needed once in the lists. With at most
        // 1500 values to a list, 3200 different registers need at least three queries.
        QSet<qint64> seen;
        for (int row = 0; row < table.rowCount(); ++row) {
            const qint64 repn = table.integer(row, repnColumn);
            if (!seen.contains(repn)) {
                seen.insert(repn);
                repns << repn;
            }
        }
        Query sums(zrDBase_.MainSDB());
        sums.setRawText(true);
        for (const QString& chunk : InListChunks(repns)) {
            sums.setSql(QString::fromUtf8(reestrsql::caseSums).replace("%REPNS", chunk));
            const auto rows = sums.open();
            for (int row = 0; row < rows.rowCount(); ++row) {
                // These rows are already sums per case, hence assignment and not addition. Cases
                // of the same registers that the selection left out get entries here too; the last
                // loop does not ask for them.
                CaseCalc& c = byCase[rows.integer(row, 0)];
                c.kdoms = rows.integer(row, 1);
                c.kdsvmes = rows.integer(row, 2);
                c.kdit = rows.integer(row, 3);
                c.ffoms = rows.number(row, 4);
                c.zizad = rows.number(row, 5);
                c.train = rows.number(row, 6);
                c.onechCost = rows.number(row, 7);
            }
        }
    }
    for (int row = 0; row < table.rowCount(); ++row) {
        // A case without sums keeps the values calc_ was created with, and rows that share a case
        // id get the same sums.
        const auto it = byCase.find(table.integer(row, idColumn));
        if (it != byCase.end()) {
            calc_[static_cast<size_t>(row)] = it->second;
        }
    }
    // The model received its table before these values existed, so its cells have to be read
    // again.
    reestrModel_->refreshAll();
}

// Supplies the fields that are not ready-made query columns: sums come from calc_, texts are
// derived from other columns of the same row. Names ignore case, so the grid's "vr_fio" meets
// "VR_FIO" here. An unknown field, or a row beyond calc_ as happens while it is empty, gives an
// invalid value.
QVariant TFormReestr::calculated(int row, const QString& field) const {
    if (row < 0 || static_cast<size_t>(row) >= calc_.size()) {
        return {};
    }
    const CaseCalc& c = calc_[static_cast<size_t>(row)];
    const auto is = [&field](const char* name) {
        return field.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
    };
    const platform::fb::ResultTable& t = reestrModel_->table();
    if (is("KDOMS")) {
        return QVariant::fromValue<qlonglong>(c.kdoms);
    }
    if (is("KDSVMES")) {
        return QVariant::fromValue<qlonglong>(c.kdsvmes);
    }
    if (is("KDIT")) {
        return QVariant::fromValue<qlonglong>(c.kdit);
    }
    if (is("FFOMS")) {
        return c.ffoms;
    }
    if (is("ZIZAD")) {
        return c.zizad;
    }
    if (is("TRAIN")) {
        return c.train;
    }
    if (is("ONECH_COST")) {
        return c.onechCost;
    }
    if (is("VR_FIO")) {
        return VrFio(core::runState().workYear(), t.text(row, "SURNAME"), t.text(row, "V_NAME"),
                     t.text(row, "PATR_NAME"), t.text(row, "FIO"));
    }
    if (is("STR_TS")) {
        return TSShortName(t.integer(row, "TIP_STAC"));
    }
    if (is("STR_OPLAT")) {
        return OplatName(t.integer(row, "OPLAT"));
    }
    if (is("EXPERT_TEXT")) {
        return ExpertText(t.text(row, "SANK_ST"));
    }
    return {};
}

void TFormReestr::refreshDetail() {
    // Loops and reloads that move the current row clear this flag, so that the sheet query does
    // not run for each row they pass.
    if (!detailFollowsRow_) {
        return;
    }
    const int row = currentRow();
    // Emptied before anything else, so that costs of the previous case cannot colour the sheets of
    // the new one, even when the query below is not run.
    sheetModern_.clear();
    if (row < 0) {
        detailModel_->clear();
        sbParents->hide();
        return;
    }
    const QVariant id = valueAt(row, "ID_ILL");
    // The text is put together on each call because its second line depends on the payment mode;
    // the parameters are set after it, on the new text.
    ReestrSQLMTL.setSql(QString::fromUtf8(reestrsql::ReestrSQLMTL) + "\r\n" +
                        DetailWhereLine(core::runState().payMode()) + "\r\n");
    ReestrSQLMTL.setParam("p_ID_ILL", id);
    ReestrSQLMTL.setParam("p_ONDATE", reportEnd_);
    detailModel_->setTable(ReestrSQLMTL.open());
    // The costs serve just for the blue cell in DetailCellStyle, which also requires the FFOMS
    // column to be shown, so the query is spared otherwise.
    if (columnShown("FFOMS")) {
        Query chModern(zrDBase_.MainSDB(), QString::fromUtf8(reestrsql::chModern));
        chModern.setParam("id_ill", id);
        const auto costs = chModern.open();
        for (int r = 0; r < costs.rowCount(); ++r) {
            sheetModern_[costs.integer(r, 0)] = costs.number(r, 1);
        }
    }
    if (core::runState().workYear() > 2008) {
        sbParents->setVisible(ParentsList.contains(id.toLongLong()));
    }
    RxDBGrid1->restyle();
}

void TFormReestr::updateCardButton() {
    // A failed load and a register without cases both disable the button.
    BitBtnStat->setEnabled(reestrOpen_ && reestrModel_->rowCount() > 0);
}

// ---- Totals ---------------------------------------------------------------------

void TFormReestr::CalcReestr(QObject* sender) {
    // Adds up the rows the grid shows, or the marked ones among them, and writes the labels. The
    // sender decides the form of the case count: for 12 cases with 30 sheets the button gives
    // "12", and the other callers, which pass nullptr, get "12 (30)".
    QLabel* const labels[] = {LabelILL, LabelKD, LabelCOST, lbKDOMS};
    if (!reestrOpen_) {
        // The register could not be read: there is nothing to total.
        for (QLabel* label : labels) {
            label->clear();
            label->setEnabled(false);
        }
        return;
    }
    // The current row is remembered and restored while the grid is detached and the sheets do not
    // follow, so the sheet grid keeps its contents without another query.
    detailFollowsRow_ = false;
    RxDBGrid2->setDetached(true);
    const int position = currentRow();
    Totals = RegisterTotals{};
    const bool onlyMarked = CBSelect->isChecked();
    const platform::fb::ResultTable& t = reestrModel_->table();
    const int id = t.requireColumn("ID_ILL");
    const int polis = t.requireColumn("POLIS");
    const int kdmtl = t.requireColumn("KDMTL");
    const int cost = t.requireColumn("MTLCOSTMTL");
    for (int row : shownRows()) {
        if (onlyMarked && !MarkedList.contains(t.integer(row, id))) {
            continue;
        }
        // Claimed bed-days come from the KDMTL column, paid ones from the sums of loadCaseSums;
        // row is a source row and so indexes both the table and calc_.
        Totals.add(t.text(row, polis), t.integer(row, kdmtl), calc_[static_cast<size_t>(row)].kdoms,
                   t.number(row, cost));
    }
    RxDBGrid2->setCurrentSourceRow(position);
    RxDBGrid2->setDetached(false);
    detailFollowsRow_ = true;

    if (sender == BitBtn2) {
        LabelILL->setText(QString::number(Totals.cases));
    } else {
        LabelILL->setText(QString::number(Totals.cases) + " (" + QString::number(sheetCount()) +
                          ")");
    }
    LabelKD->setText(QString::number(Totals.kdClaimed));
    LabelCOST->setText(CurrencyText(Totals.cost));
    lbKDOMS->setText(QString::number(Totals.kdPaid));
    // Enabled labels mean figures that were just counted; greyTotals disables them once the
    // selection has moved on.
    for (QLabel* label : labels) {
        label->setEnabled(true);
    }
}

qint64 TFormReestr::sheetCount() {
    // The sheets of the rows the case count counts, whatever the selection
    // spans: one report, a month of many, or the whole year.
    const platform::fb::ResultTable& t = reestrModel_->table();
    const int id = t.requireColumn("ID_ILL");
    const int sheets = t.requireColumn("COUNT");
    // The same rule as in CalcReestr, so that both numbers in "12 (30)" speak of the same rows.
    const bool onlyMarked = CBSelect->isChecked();
    qint64 total = 0;
    for (int row : shownRows()) {
        if (!onlyMarked || MarkedList.contains(t.integer(row, id))) {
            total += t.integer(row, sheets);
        }
    }
    return total;
}

void TFormReestr::greyTotals() {
    for (QLabel* label : {LabelILL, LabelKD, LabelCOST, lbKDOMS}) {
        label->setEnabled(false);
    }
}

// Writes the figures of the last CalcReestr without counting again, and greys them for that
// reason. The number of sheets in brackets, if asked for, is counted from the rows shown now.
void TFormReestr::showTotals(bool withSheets) {
    LabelILL->setText(withSheets ? QString::number(Totals.cases) + " (" +
                                       QString::number(sheetCount()) + ")"
                                 : QString::number(Totals.cases));
    LabelKD->setText(QString::number(Totals.kdClaimed));
    LabelCOST->setText(CurrencyText(Totals.cost));
    lbKDOMS->setText(QString::number(Totals.kdPaid));
    greyTotals();
}

// ---- Panel commands ---------------------------------------------------------------

void TFormReestr::chkNCZClick() {
    // The choice is kept in OnlyNCZ, from which RefreshReestr builds the macros, so later reloads
    // for other reasons keep it as well. The reload has to come before the count.
    OnlyNCZ = chkNCZ->isChecked();
    RefreshReestr();
    CalcReestr(nullptr);
}

void TFormReestr::chkRepeatClick() {
    OnlyRepeat = chkRepeat->isChecked();
    RefreshReestr();
    CalcReestr(nullptr);
}

void TFormReestr::FiltrBtnClick() {
    // When Edit returns false, neither the query nor the labels are touched.
    if (CaseForm->Edit(Conditions)) {
        RefreshReestr();
        ShowConditionLabels();
        CalcReestr(nullptr);
    }
}

void TFormReestr::BitBtn3Click() {
    // The selections have to be empty before the reload, because the macros are built from them.
    // Conditions, marks and sorting stay; Esc goes further and cancels the sorting too.
    ResetFilter();
    RefreshReestr();
    showTotals(true);
}

// ---- Marks ----------------------------------------------------------------------

void TFormReestr::RxDBGrid2DblClick(int sourceRow) {
    if (sourceRow < 0) {
        return;
    }
    // Marks are stored by case id and not by row number, so they stay with their case through
    // sorting, filtering and reloading. The space key arrives here as well.
    MarkedList.toggle(valueAt(sourceRow, "ID_ILL").toLongLong());
    RxDBGrid2->restyle();
    updateSelCount();
}

void TFormReestr::MarkAllClick(bool mark) {
    // The old marks go in both cases, including those on cases a filter hides. If five cases are
    // marked and the filter shows three others, marking all leaves three marks, not eight.
    MarkedList.clear();
    if (mark) {
        const bool scroll = detailFollowsRow_;
        detailFollowsRow_ = false;
        RxDBGrid2->setDetached(true);
        for (int row : shownRows()) {
            MarkedList.insert(valueAt(row, "ID_ILL").toLongLong());
        }
        RxDBGrid2->setDetached(false);
        detailFollowsRow_ = scroll;
    }
    RxDBGrid2->restyle();
    updateSelCount();
}

void TFormReestr::updateSelCount() {
    lbSelCount->setText(QString::number(MarkedList.count()));
}

void TFormReestr::RaiseSampleMarks() {
    // Writes SampleMark to every case the grid shows, after client filters. All updates share one
    // transaction that is committed after the last, so an error on the way does not leave the
    // first part committed.
    Query& qUp1 = zrDBase_.qUp1();
    platform::fb::Transaction transaction(zrDBase_.MainSDB());
    const QList<int> rows = shownRows();
    for (int row : rows) {
        qUp1.setParam("exp", SampleMark);
        qUp1.setParam("id_ill", valueAt(row, "ID_ILL"));
        qUp1.exec(&transaction);
    }
    transaction.commit();
    if (!rows.isEmpty()) {
        RxDBGrid2->setCurrentSourceRow(rows.last());
    }
}

void TFormReestr::N16Click() {
    if (ui::execModal(*fmClearLabel) != QDialog::Accepted) {
        return;
    }
    // Four codes are expected, one for each parameter l1 to l4. Codes of 2, 0, 0 and 4, for
    // example, bind 2 to l1, 4 to l4 and null to the two between them.
    const QList<int> codes = fmClearLabel->Codes();
    Query RxQ1(zrDBase_.MainSDB(), QString::fromUtf8(reestrsql::RxQ1));
    platform::fb::Transaction transaction(zrDBase_.MainSDB());
    qint64 cleared = 0;
    for (int row : shownRows()) {
        // An unticked box matches no mark (a 0 would "clear" unmarked cases).
        for (int i = 0; i < 4; ++i) {
            RxQ1.setParam(QStringLiteral("l%1").arg(i + 1),
                          codes.at(i) != 0 ? QVariant(codes.at(i)) : QVariant());
        }
        RxQ1.setParam("id_ill", valueAt(row, "ID_ILL"));
        // Adds up what exec reports for each case, which decides about the message after the
        // commit.
        cleared += RxQ1.exec(&transaction);
    }
    transaction.commit();
    // Saying so when nothing was cleared would mislead.
    if (cleared > 0) {
        ui::showMessage(
            ui::Message{QStringLiteral("Отметки сняты"), QString(), ui::Icon::Information}, this);
    }
}

// ---- Sorting ----------------------------------------------------------------------

void TFormReestr::N4Click(const QString& itemName) {
    // Sorting is done by the query: the item's order text becomes m_SORT and the register is
    // loaded again. Choosing the same item repeatedly goes from " ASC" to " DESC" and back to "
    // ASC". An item whose order text is empty cancels the sorting.
    QString order;
    for (const SortItem& item : SortItems()) {
        if (QAction* a = actions_.value(item.name)) {
            // The actions are independent check items, so the others have to be unticked here;
            // this also restores the tick that a second click on the same item has just removed.
            a->setChecked(item.name == itemName);
        }
        if (item.name == itemName) {
            order = item.order;
        }
    }
    ReestrSQL.setMacro("m_SORT", NextSortMacro(ReestrSQL.macro("m_SORT"), order));
    updateSortIndicator();
    RefreshReestr();
}

void TFormReestr::updateSortIndicator() {
    const QString macro = ReestrSQL.macro("m_SORT");
    for (const SortItem& item : SortItems()) {
        // The space after the order text makes the whole text match: an order "A" fits "A DESC"
        // but not "AB DESC". If no item fits, the indicator is cleared.
        if (!item.order.isEmpty() && macro.startsWith(item.order + ' ')) {
            RxDBGrid2->setSortIndicator(
                reestrModel_->columnOf(item.field),
                macro.endsWith(QStringLiteral(" DESC")) ? Qt::DescendingOrder : Qt::AscendingOrder);
            return;
        }
    }
    RxDBGrid2->clearSortIndicator();
}

// ---- Columns ----------------------------------------------------------------------

void TFormReestr::setColumnShown(const QString& field, bool shown) {
    // A field that the model does not have is ignored.
    const int column = reestrModel_->columnOf(field);
    if (column >= 0) {
        RxDBGrid2->setColumnHidden(column, !shown);
    }
}

bool TFormReestr::columnShown(const QString& field) const {
    const int column = reestrModel_->columnOf(field);
    return column >= 0 && !RxDBGrid2->isColumnHidden(column);
}

void TFormReestr::N14Click() {
    QStringList titles;
    QList<bool> visible;
    // Starts at 1 to keep ID_ILL, the internal key, out of the dialog. Other hidden columns such
    // as EXPERT are offered, so the user can turn them on.
    for (int column = 1; column < reestrModel_->columnCount(); ++column) {
        titles << reestrModel_->headerData(column, Qt::Horizontal).toString();
        visible << !RxDBGrid2->isColumnHidden(column);
    }
    const QList<bool> chosen = fmColumns->Choose(titles, visible);
    // Cancel gives an empty list, so the loop does nothing and the columns stay as they are. Entry
    // 0 belongs to column 1.
    for (int i = 0; i < chosen.size(); ++i) {
        RxDBGrid2->setColumnHidden(i + 1, !chosen.at(i));
    }
}

// ---- Selections -----------------------------------------------------------------

void TFormReestr::RxDBGrid1TitleBtnClick(const QString& field) {
    // Handles a title click in either grid and the Z key. The selection form records the choice in
    // Selection, for the query, or returns a client filter; the reload at the end applies both. A
    // title click ends an earlier sample marking even when the form is cancelled.
    MarkSample = false;
    if (field.isEmpty() || inertTitles().contains(field, Qt::CaseInsensitive)) {
        return;
    }
    TfltrForm& form = fltrForm();
    const TfltrForm::Outcome outcome = form.EnterFilter(field, Selection);
    if (outcome == TfltrForm::Outcome::Cancel) {
        updateCardButton();
        return;
    }
    greyTotals();
    if (outcome == TfltrForm::Outcome::Reset) {
        // A choice of insurer had replaced the labels with that insurer's share; this puts back
        // the figures of the whole count.
        if (field.compare("COMP_NAME", Qt::CaseInsensitive) == 0) {
            showTotals(false);
        }
        ResetFilter();
        RefreshReestr();
        updateCardButton();
        return;
    }
    if (field.compare("RKOD_MES", Qt::CaseInsensitive) == 0) {
        MarkSample = form.MarkSample();
        SampleMark = form.SampleMark();
    }
    if (const auto choice = form.ClientFilterFor(field)) {
        ClientFilter& filter = Filters[choice->filterName];
        // Switched off and emptied before it is filled, so that lines of an earlier choice under
        // the same name do not mix with the new ones. An incomplete choice stops there: the filter
        // stays off and the rows it hid return without a reload.
        filter.setActive(false);
        filter.clear();
        if (choice->incomplete) {
            RxDBGrid2->refilter();
            return;
        }
        for (const auto& line : choice->lines) {
            filter.addLine(line);
        }
        filter.setActive(true);
        if (choice->insurerCode != 0) {
            // The insurer's share was collected by the last CalcReestr, so no new count is needed.
            // InsurerTotals holds no paid bed-days, hence that label shows the figure for all
            // insurers.
            const InsurerTotals insurer = Totals.insurer(choice->insurerCode);
            LabelILL->setText(QString::number(insurer.cases));
            LabelKD->setText(QString::number(insurer.kd));
            LabelCOST->setText(CurrencyText(insurer.cost));
            lbKDOMS->setText(QString::number(Totals.kdPaid));
        }
    }
    // The reload rebuilds the macros from Selection, and openReestr refilters the grid, which
    // applies the client filter set above.
    RefreshReestr();
    updateCardButton();
}

void TFormReestr::pmFilterPopup() {
    // With payment mode 1 and a care type other than 1, N18 is disabled and N19 stays available;
    // with another payment mode both are disabled.
    actions_.value("N18")->setEnabled(core::runState().careType() == 1 &&
                                      core::runState().payMode() == 1);
    actions_.value("N19")->setEnabled(core::runState().payMode() == 1);
}

void TFormReestr::resetByMenu() {
    // The same two steps as Esc in FormKeyDown: selections first, then the sort order.
    BitBtn3Click();
    N4Click(QStringLiteral("N9"));
}

void TFormReestr::applyMenuMacro(const QString& macro, const QString& text,
                                 const QVariantMap& params) {
    // Goes straight to openReestr, because RefreshReestr would empty the menu macros and
    // menuParams_ again. The other macros stay as last set, so a menu selection narrows the
    // present register. N19Click and N20Click share m_ID_ILL, so the later replaces the earlier; a
    // parameter left over from the replaced text does no harm, since BindNamedParams passes over
    // names the query does not use.
    ReestrSQL.setMacro(macro, text);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        menuParams_.insert(it.key(), it.value());
    }
    greyTotals();
    openReestr();
    updateCardButton();
}

void TFormReestr::runMenuPage(int page, const std::function<void(TfltrForm&)>& onSet) {
    TfltrForm& form = fltrForm();
    // onSet runs after Set alone. Reset also drops column selections and sorting, and Cancel
    // leaves the register as it is.
    switch (form.EnterMenuPage(static_cast<TfltrForm::MenuPage>(page))) {
    case TfltrForm::Outcome::Set:
        onSet(form);
        break;
    case TfltrForm::Outcome::Reset:
        resetByMenu();
        break;
    case TfltrForm::Outcome::Cancel:
        break;
    }
}

void TFormReestr::N15Click() {
    runMenuPage(int(TfltrForm::MenuPage::WeekDay),
                [this](TfltrForm& form) { applyMenuMacro("m_WEEKDAY", form.WeekDayMacro(), {}); });
}

void TFormReestr::N18Click() {
    runMenuPage(int(TfltrForm::MenuPage::OverStandard),
                [this](TfltrForm& form) { applyMenuMacro("m_SVMES", form.SvMesMacro(), {}); });
}

// The two case-list selections read their cases in the register query
// itself: a list of every matching case written out would pass the
// engine's limits for large reports.
void TFormReestr::N19Click() {
    runMenuPage(int(TfltrForm::MenuPage::StandardVsProfile), [this](TfltrForm&) {
        applyMenuMacro("m_ID_ILL",
                       " and STACION.ID_ILL in (" + QString::fromUtf8(fltrsql::get_m_id_ill) + ") ",
                       {{"repn", zrDBase_.ReportsAll()->value("REPN")}});
    });
}

void TFormReestr::N20Click() {
    runMenuPage(int(TfltrForm::MenuPage::DischargeDate), [this](TfltrForm& form) {
        // Set with no valid date would leave the inner query without a usable out_stac, so it is
        // treated as a reset.
        if (!form.DischargeDate().isValid()) {
            resetByMenu();
            return;
        }
        applyMenuMacro(
            "m_ID_ILL", " and STACION.ID_ILL in (" + QString::fromUtf8(fltrsql::get_stac_id) + ") ",
            {{"repn", zrDBase_.ReportsAll()->value("REPN")}, {"out_stac", form.DischargeDate()}});
    });
}

// ---- Rows and styles --------------------------------------------------------------

QVariant TFormReestr::valueAt(int sourceRow, const QString& field) const {
    return reestrModel_->value(sourceRow, field);
}

QVariant TFormReestr::value(const QString& field) const {
    return valueAt(currentRow(), field);
}

// Gives the row number in the model's table, not the position in the grid; the two differ as soon
// as a filter hides rows. Callers treat a negative result as no current row.
int TFormReestr::currentRow() const {
    return RxDBGrid2->currentSourceRow();
}

void TFormReestr::setCurrentRow(int sourceRow) {
    RxDBGrid2->setCurrentSourceRow(sourceRow);
}

QList<int> TFormReestr::shownRows() const {
    // Collects source rows in grid order: if a filter leaves rows 1 and 3 of five, the result is
    // 1, 3. Being a list of its own, it can be walked while the grid is detached or its current
    // row moves.
    QList<int> rows;
    const int count = RxDBGrid2->rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        rows << RxDBGrid2->sourceRow(row);
    }
    return rows;
}

double TFormReestr::SheetModernCost(qint64 sheetNumber) const {
    // A sheet without a stored cost counts as 0, which DetailCellStyle reads as no colour.
    const auto it = sheetModern_.find(sheetNumber);
    return it == sheetModern_.end() ? 0 : it->second;
}

CellStyle TFormReestr::ReestrRowStyleOf(int sourceRow) const {
    const platform::fb::ResultTable& t = reestrModel_->table();
    if (sourceRow < 0 || sourceRow >= t.rowCount()) {
        return {};
    }
    // Three of the four facts come from lists or marks kept outside the table, so a change to one
    // of those needs a restyle to become visible.
    const qint64 id = t.integer(sourceRow, "ID_ILL");
    RowFacts facts;
    facts.representative = ParentsList.contains(id);
    facts.veteran = t.integer(sourceRow, "VOV") == 1;
    facts.jointStay = JointStayList.contains(id);
    facts.marked = MarkedList.contains(id);
    return ReestrRowStyle(core::runState().workYear(), core::runState().careType(), facts);
}

CellStyle TFormReestr::DetailCellStyle(int row, int column) const {
    CellStyle style;
    const platform::fb::ResultTable& t = detailModel_->table();
    if (row < 0 || row >= t.rowCount()) {
        return style;
    }
    // The total row is recognised by its text in RPROFNAME and gets a grey background across all
    // columns.
    if (t.text(row, "RPROFNAME") == QStringLiteral("ИТОГО:")) {
        style.background = QColor(192, 192, 192);
    }
    // The sheet number is tested for null before it is used, so a row without one is not looked
    // up. A positive cost sets white on blue, replacing the grey if both rules apply.
    if (detailModel_->fieldOf(column) == QStringLiteral("RKOD_MES") && columnShown("FFOMS") &&
        !t.isNull(row, t.requireColumn("RNMTL")) && SheetModernCost(t.integer(row, "RNMTL")) > 0) {
        style.background = QColor(0, 0, 255);
        style.foreground = Qt::white;
        style.bold = true;
    }
    return style;
}

// ---- Window events ----------------------------------------------------------------

void TFormReestr::FormActivate() {
    // Runs when the register opens and again whenever the window becomes active, so each step has
    // to bear repetition. KDF is shown for payment mode 2 alone, and the title of KDMTL follows
    // the mode; in modes other than 1 and 2 that title stays as it was.
    RxDBGrid2->view()->setFocus();
    setColumnShown("KDF", core::runState().payMode() == 2);
    RxDBGrid1->setColumnHidden(detailModel_->columnOf("RKDFMTL"), false);
    const int kdmtl = reestrModel_->columnOf("KDMTL");
    if (core::runState().payMode() == 1) {
        reestrModel_->setTitle(kdmtl, QStringLiteral("к-д"));
    } else if (core::runState().payMode() == 2) {
        reestrModel_->setTitle(kdmtl, QStringLiteral("к-д опл."));
    }
    // The НСЗ choice is the user's: coming back from a dialog keeps it.
}

void TFormReestr::FormClose() {
    // Called after the modal run has ended. Selections do not carry over to the next opening, and
    // the con1 connection is closed if it exists and is open.
    ResetFilter();
    if (zrDBase_.con1() && zrDBase_.con1()->isOpen()) {
        zrDBase_.con1()->close();
    }
}

void TFormReestr::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The event comes for losing activation as well, and may come while the window is hidden; the
    // tests leave just the return to a visible window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        FormActivate();
    }
}

void TFormReestr::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
}

bool TFormReestr::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Returns true when the key was used, which tells keyPressEvent and eventFilter not to pass it
    // on. Function keys count without modifiers only, so Shift+F1, for example, is left to others.
    if (key == Qt::Key_Escape) {
        BitBtn3Click();
        N4Click(QStringLiteral("N9"));
        return true;
    }
    // Zero means no sort key and skips the branch. A digit from 1 to 8 has an item in the sort
    // menu, which is why the pointer is used without a test.
    if (const int digit = ShiftDigitOfKey(key, modifiers)) {
        N4Click(SortItemOfDigit(digit)->name);
        return true;
    }
    if (IsZKey(key)) {
        RxDBGrid1TitleBtnClick(QStringLiteral("FAMILY"));
        return true;
    }
    if (key == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        BitBtnStatClick();
        return true;
    }
    if (key == Qt::Key_F2 && modifiers == Qt::NoModifier) {
        BitBtn7Click();
        return true;
    }
    if (key == Qt::Key_F3 && modifiers == Qt::NoModifier) {
        PrintReestr();
        return true;
    }
    return false;
}

void TFormReestr::BitBtnStatClick() {
    // An empty register opens an empty card.
    const int row = currentRow();
    // F1 calls this directly and so gets here even when BitBtnStat is disabled; that is how the
    // case without a current row arises.
    StatCardForm->Enter2Card(row >= 0 ? valueAt(row, "ID_ILL") : QVariant(),
                             row >= 0 ? valueAt(row, "REPN") : QVariant(),
                             row >= 0 ? valueAt(row, "LPU") : QVariant(), LabelTS->text(),
                             detailModel_->rowCount() > 0, reportEnd_);
}

void TFormReestr::keyPressEvent(QKeyEvent* event) {
    // Esc belongs to the selections here; the window closes by its frame.
    if (FormKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormReestr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space is tested here and not in FormKeyDown, because it marks a case only when the case
        // grid has the focus. Returning true keeps the key from the table view's own handling.
        if (watched == RxDBGrid2->view() && key->key() == Qt::Key_Space &&
            key->modifiers() == Qt::NoModifier) {
            RxDBGrid2DblClick(currentRow());
            return true;
        }
        if (FormKeyDown(key->key(), key->modifiers())) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The main window's road in ------------------------------------------------------

TFormReestr* InstallReestr(core::TMainForm& mainForm) {
    // The form is created once, as a child of the main window, and reused for each opening. The
    // functions below keep the bare pointer, which holds as long as the main window has not
    // deleted its child. ZrDBase has to be set before this call, since it is dereferenced here.
    auto* form = new TFormReestr(*mainForm.ZrDBase, &mainForm);
    // The reference books install their entry at start-up; without them the
    // user is told they are not there.
    form->EnterRefBook = [form](int code, const QString& text, int number, const QDate& date) {
        if (core::HasRefBookEntry()) {
            core::Enter2RefBook(code, text, number, date);
            return;
        }
        platform::ui::information(QStringLiteral("Справочники в этой версии программы недоступны"),
                                  QStringLiteral("Информация"), form);
    };
    mainForm.EnterReestr = [form] {
        // Conditions and flags are put back first, because Enter2Reestr builds its labels, check
        // boxes and query from them. What the user chose in an earlier run therefore does not
        // carry over.
        form->Conditions = ReestrConditions{};
        form->OnlyNCZ = false;
        form->OnlyRepeat = false;
        form->Enter2Reestr(true);
    };
    return form;
}

} // namespace reg
