/*
 * Builds the analysis window and runs its calculations. The page number ties everything together:
 * it indexes the page table, the grids, the models and the views, and it picks the calculation,
 * the Excel template and the finishing steps. A menu item selects the page first, showing the
 * window then sets the controls from the run state, and the button checks the choices, gathers
 * them into one options object and hands it to the calculation. Results go into the page's text
 * grid, whose model has to be refreshed before the view shows them, and, if export is ticked, into
 * a workbook opened from a template. The marked institutions are shared between the list, which
 * paints them, and the options, which copy them.
 */
#include "analysis/window/MainAnalizFormU.h"

#include "analysis/econ/Econ2.h"
#include "analysis/econ/Econ3.h"
#include "analysis/econ/Econ6.h"
#include "analysis/exp/Exp1.h"
#include "analysis/exp/Exp2.h"
#include "analysis/grid/GridArithmetic.h"
#include "analysis/grid/TemplateBlocks.h"
#include "analysis/grid/TextGridModel.h"
#include "analysis/grid/UnplacedRegisters.h"
#include "analysis/oms/Oms1.h"
#include "analysis/oms/OmsMonthly.h"
#include "analysis/oms/OmsStructure.h"
#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/os/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WorkClock.h"
#include "platform/widgets/ColumnFit.h"
#include "platform/widgets/WindowPlacement.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

namespace analysis {

// The institution list with the marked rows drawn gray on white text.
class MarkedLpuModel : public QIdentityProxyModel {
public:
    MarkedLpuModel(const QSet<int>& marks, QObject* parent)
        : QIdentityProxyModel(parent), marks_(marks) {}

    // Reads the code from column 0 through data() with DisplayRole. That role never enters the
    // marking branch of data(), so the call from there back into here does not recurse. It relies
    // on the source keeping the institution code in its first column.
    int idAt(int row) const { return index(row, 0).data(Qt::DisplayRole).toInt(); }
    // Nothing announces a change of the set, so whoever changes the marks has to call this. An
    // empty list is left out because rowCount() - 1 would be -1 and would give an invalid index.
    void repaint() {
        if (rowCount() > 0) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Two columns get headings of their own; FormActivate hides the others, so the names they
        // carry in the source do not matter here.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < 2) {
            return section == 0 ? QStringLiteral("Код ЛПУ") : QStringLiteral("Наименование ЛПУ");
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Marking overrides the two colour roles and nothing else. Text, alignment and the rest
        // still come from the source model, for marked rows too.
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && index.isValid() &&
            marks_.contains(idAt(index.row()))) {
            return role == Qt::BackgroundRole ? QBrush(QColor(0x80, 0x80, 0x80))
                                              : QBrush(Qt::white);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // A reference to the form's own set, not a copy: the form adds and removes codes in MarkedLPUs
    // and this model sees them at the next repaint.
    const QSet<int>& marks_;
};

namespace {

// Describes one page. The fixed rows and columns are counted within the grid, so the column count
// includes the fixed ones, and the constructor adds a single body row below the heading rows.
struct PageDef {
    const char* caption;
    int columns; // 0: no output grid
    int fixedRows;
    int fixedCols;
};

// The position in this table is the page number used by tabs, grids, kBranches and runPage, so an
// entry cannot be moved without changing them all. The column counts must agree with
// writeGridHeaders: page 3 needs 3 leading columns plus two blocks of 16 periods by 3 levels, 3 +
// 48 + 48 = 99, and page 6 needs 4 + 12 * 2 = 28.
constexpr std::array<PageDef, TMainAnalizForm::kPageCount> kPages{{
    {"Исп. плана койко-дней по ур. оказания мед. помощи (по профилям) (ЭКОН1)", 18, 2, 2},
    {"Средняя длительность пребывания больного в стационаре (ЭКОН2)", 5, 1, 2},
    {"Свод по стационарной помощи (ЭКОН 3, 4, 5)", 18, 1, 2},
    {"Свод по стационару в разрезе уровней оказания мед. помощи (ЭКОН6)", 99, 3, 3},
    {"Анализ работы стационаров по МТЛ (ЭКСП1)", 5, 1, 3},
    {"Анализ работы стационаров по МТЛ (свод по ЛПУ) (ЭКСП2)", 5, 1, 3},
    {"Анализ исполнения плана к-д в разрезе профилей и по уровням мед. помощи (ОМС1)", 28, 3, 3},
    {"Структура и объемы деятельности стационарной помощи (по профилям) (ОМС2)", 8, 1, 2},
    {"Анализ длительности госпитализации (ОМС3)", 18, 3, 1},
    {"Анализ оборота койки в динамике по месяцам (ОМС4)", 17, 2, 1},
    {"Анализ среднегодовой занятости койки (ОМС5)", 34, 3, 1},
    {"Анализ кодов врачебных действий по сопутствующим заболеваниям (свод по ЛПУ) (ЭКСП3)", 5, 1,
     2},
    {"Анализ структуры предъявленных счетов (ЭКОН7)", 5, 1, 2},
    {"Показатели медицинской помощи (ЭКОН 8, 9)", 7, 1, 2},
    {"Структура и объемы деятельности стационарной помощи (в разрезе ЛПУ) (ОМС6)", 10, 1, 2},
    {"Случаи госпитализации с перекрытием сроков (ЭКСП6)", 12, 1, 1},
    {"Исполнение плана койко-дней по стационаро-замещающей помощи (ЭКОН 11)", 0, 0, 0},
    {"Дополнительная оплата при нахождении родителей в стационаре", 0, 0, 0},
    {"Дополнительная оплата медицинской помощи при проведении ветеранов)", 0, 0, 0},
}};

// Sixteen columns: the twelve months with a running total after every third one. Month m therefore
// stands at index (m - 1) + (m - 1) / 3 in whole numbers: April is 3 + 1 = 4 and December is 11 +
// 3 = 14, with the year after it at 15.
const QStringList& periodTitles() {
    static const QStringList titles{
        QStringLiteral("январь"),  QStringLiteral("февраль"),  QStringLiteral("март"),
        QStringLiteral("3 мес."),  QStringLiteral("апрель"),   QStringLiteral("май"),
        QStringLiteral("июнь"),    QStringLiteral("6 мес."),   QStringLiteral("июль"),
        QStringLiteral("август"),  QStringLiteral("сентябрь"), QStringLiteral("9 мес."),
        QStringLiteral("октябрь"), QStringLiteral("ноябрь"),   QStringLiteral("декабрь"),
        QStringLiteral("год")};
    return titles;
}

// Takes the row before the column, while TextGrid::setCell takes the column first. The texts run
// to the right from fromCol, and the caller has to see that they fit the grid's width.
void setRow(TextGrid& grid, int row, int fromCol, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) {
        grid.setCell(fromCol + i, row, texts[i]);
    }
}

// The calculations this window runs, by page.
struct Branch {
    // The key of the entry, compared by branchOf. The entries need not be in order or without
    // gaps.
    int page;
    const char* startLine;
    // The template row where output begins. runPage gives it to the cursor both as the start row
    // and as the paste row.
    int startRow;
    // Template rows left on top of the finished sheet.
    int keptRows;
    int startCol = 1;
    // The defaults serve page 1 as they stand. Pages 2 and 3 also leave the name out, but runPage
    // replaces it for them before the template is opened.
    const char* templateName = "t2.xlt";
    const char* titleRange = "A1:A1";
};

// A page without an entry here is either handled by runOwnPage or calculates nothing. The rows and
// columns belong to the layout of the template named beside them, so a changed template needs its
// numbers changed here as well.
constexpr std::array<Branch, 11> kBranches{{
    {1, "Запуск расчета средней длительности пребывания в стационаре", 6, 0},
    {2, "Запуск расчета свода по стационарной помощи", 8, 0},
    {3, "Запуск расчета свода по стационарной помощи в разрезе уровней оказания мед. помощи", 9, 0},
    {4, "Запуск расчета показателей работы стационаров", 56, 0, 1, "t7.xlt"},
    {5, "Запуск расчета показателей работы стационаров (свод)", 56, 0, 1, "t8.xlt"},
    // The block pattern rows of the template are not left above the output.
    {6, "Запуск расчета плана исполнения койко-дней", 12, 2, 2, "t9.xlt", "B1:B1"},
    {7, "Запуск расчета структуры и объема деятельности стационарной помощи (по профилям)", 8, 0, 1,
     "t10.xlt"},
    {8, "Запуск расчета длительности госпитализации", 10, 2, 1, "t11.xlt"},
    {9, "Запуск расчета оборота койки", 9, 1, 1, "t12.xlt"},
    {10, "Запуск расчета среднегодовой занятости койки", 10, 2, 1, "t13.xlt"},
    {14, "Запуск расчета структуры и объема деятельности стационарной помощи (в разрезе ЛПУ)", 10,
     0, 1, "t20.xlt"},
}};

// Returns null for a page that has no entry, and runPage then ends without a message.
const Branch* branchOf(int page) {
    for (const Branch& branch : kBranches) {
        if (branch.page == page) {
            return &branch;
        }
    }
    return nullptr;
}

QCheckBox* box(QWidget* parent, const char* name, const QString& caption) {
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

} // namespace

TMainAnalizForm::TMainAnalizForm(core::TZrDBase& zr, QWidget* parent) : QDialog(parent), zr_(zr) {
    setObjectName(QStringLiteral("MainAnalizForm"));
    setWindowTitle(QStringLiteral("Анализ реестров стационаров"));
    // Held as a replaceable function, so the way a finished book is shown can be exchanged without
    // touching runPage. What it returns is stored in lastWorkbookPath.
    showWorkbook = [](platform::sheet::Workbook& book) { return book.show(); };
    for (int page = 0; page < kPageCount; ++page) {
        const PageDef& def = kPages[page];
        // The grids must exist before buildLayout, which binds the table models to them, and
        // before writeGridHeaders, which fills their first rows. A page without an output grid
        // still gets an object, of no columns and no rows.
        grids_[page] = std::make_unique<TextGrid>(
            def.columns, def.columns > 0 ? def.fixedRows + 1 : 0, def.fixedCols, def.fixedRows);
    }
    buildLayout();
    writeGridHeaders();
}

TMainAnalizForm::~TMainAnalizForm() = default;

// Creates all controls first and connects most of their signals at the end, since some of them,
// such as CBTypeCalc, only come into being inside the page loop. The widgets belong to their Qt
// parents, so the members that point to them own nothing.
void TMainAnalizForm::buildLayout() {
    auto* top = new QHBoxLayout(this);

    // Left: options and the institution list.
    auto* left = new QVBoxLayout;
    auto* period = new QGroupBox(QStringLiteral("За период"), this);
    auto* periodLayout = new QHBoxLayout(period);
    DBLCBFrom = new QComboBox(period);
    DBLCBFrom->setObjectName(QStringLiteral("DBLCBFrom"));
    DBLCBTo = new QComboBox(period);
    DBLCBTo->setObjectName(QStringLiteral("DBLCBTo"));
    for (QComboBox* combo : {DBLCBFrom, DBLCBTo}) {
        for (int m = 1; m <= 12; ++m) {
            // The month number travels as the item's data, and periodChosen and collectOptions
            // read that instead of the index or the caption.
            combo->addItem(core::MonthName(m), m);
        }
        // A combo box selects its first item by itself when it is filled. Index -1 restores the
        // state "nothing chosen", which periodChosen looks for.
        combo->setCurrentIndex(-1);
    }
    periodLayout->addWidget(new QLabel(QStringLiteral("с"), period));
    periodLayout->addWidget(DBLCBFrom, 1);
    periodLayout->addWidget(new QLabel(QStringLiteral("по"), period));
    periodLayout->addWidget(DBLCBTo, 1);
    left->addWidget(period);

    auto* payment = new QGroupBox(QStringLiteral("Источник оплаты"), this);
    auto* paymentLayout = new QGridLayout(payment);
    cbOpl1 = box(payment, "cbOpl1", QStringLiteral("ОМС (кроме НСЗ)"));
    cbOpl2 = box(payment, "cbOpl2", QStringLiteral("Бюджет"));
    cbOpl3 = box(payment, "cbOpl3", QStringLiteral("ВМП (кроме НСЗ)"));
    cbOpl4 = box(payment, "cbOpl4", QStringLiteral("Реабилитация"));
    cbNSZ_OMS = box(payment, "cbNSZ_OMS", QStringLiteral("НСЗ (ОМС)"));
    cbNSZ_VMP = box(payment, "cbNSZ_VMP", QStringLiteral("НСЗ (ВМП)"));
    paymentLayout->addWidget(cbOpl1, 0, 0);
    paymentLayout->addWidget(cbNSZ_OMS, 0, 1);
    paymentLayout->addWidget(cbOpl3, 1, 0);
    paymentLayout->addWidget(cbNSZ_VMP, 1, 1);
    paymentLayout->addWidget(cbOpl2, 2, 0);
    paymentLayout->addWidget(cbOpl4, 2, 1);
    left->addWidget(payment);

    rg2 = new QGroupBox(this);
    rg2->setObjectName(QStringLiteral("rg2"));
    auto* originLayout = new QHBoxLayout(rg2);
    const QStringList origins{QStringLiteral("местные"), QStringLiteral("иногородние"),
                              QStringLiteral("мест + иног")};
    for (int i = 0; i < 3; ++i) {
        rg2Items[i] = new QRadioButton(origins[i], rg2);
        originLayout->addWidget(rg2Items[i]);
    }
    // Set before the window is ever shown, so one of the three is chosen from the start.
    // FormActivate may change the choice according to the pay mode.
    rg2Items[0]->setChecked(true);
    left->addWidget(rg2);

    rgTip = new QGroupBox(QStringLiteral("Тип выборки"), this);
    rgTip->setObjectName(QStringLiteral("rgTip"));
    auto* tipLayout = new QGridLayout(rgTip);
    rgTipItems[0] = new QRadioButton(QStringLiteral("Оказанная помощь"), rgTip);
    rgTipItems[1] = new QRadioButton(QStringLiteral("Предъявленная с учётом МЭК"), rgTip);
    rgTipItems[0]->setChecked(true);
    chk_MEE = box(rgTip, "chk_MEE", QStringLiteral("с учётом МЭЭ"));
    chk_EKMP = box(rgTip, "chk_EKMP", QStringLiteral("с учётом ЭКМП"));
    chk_MEE->setEnabled(false);
    chk_EKMP->setEnabled(false);
    tipLayout->addWidget(rgTipItems[0], 0, 0);
    tipLayout->addWidget(rgTipItems[1], 1, 0);
    tipLayout->addWidget(chk_MEE, 0, 1);
    tipLayout->addWidget(chk_EKMP, 1, 1);
    // Hidden until PrepareForItem opens one of the two items that use it. The two boxes start
    // disabled as well, because they apply to the second kind of selection and the first is
    // preset.
    rgTip->setVisible(false);
    chk_MEE->setVisible(false);
    chk_EKMP->setVisible(false);
    left->addWidget(rgTip);

    GroupBox1 = new QGroupBox(QStringLiteral(" Выводить итог по принадлежности "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QGridLayout(GroupBox1);
    CB1 = box(GroupBox1, "CB1", QStringLiteral("ЦРБ"));
    CB2 = box(GroupBox1, "CB2", QStringLiteral("г. Тальмир"));
    CB3 = box(GroupBox1, "CB3", QStringLiteral("г. Зелвинск"));
    CB4 = box(GroupBox1, "CB4", QStringLiteral("Областные"));
    CB5 = box(GroupBox1, "CB5", QStringLiteral("Вся область"));
    CB6 = box(GroupBox1, "CB6", QStringLiteral("Ведомственные"));
    CB7 = box(GroupBox1, "CB7", QStringLiteral("ЦРБ Село"));
    groupLayout->addWidget(CB1, 0, 0);
    groupLayout->addWidget(CB2, 0, 1);
    groupLayout->addWidget(CB3, 1, 0);
    groupLayout->addWidget(CB4, 1, 1);
    groupLayout->addWidget(CB5, 2, 0);
    groupLayout->addWidget(CB6, 2, 1);
    groupLayout->addWidget(CB7, 3, 0);
    CB7->setVisible(false);
    left->addWidget(GroupBox1);

    DBGridLPUA = new QTableView(this);
    DBGridLPUA->setObjectName(QStringLiteral("DBGridLPUA"));
    // The proxy adds colours and headings over the shared institution data without writing to it.
    // The same LPUSQL() also supplies runPage with the institutions to calculate.
    lpuModel_ = new MarkedLpuModel(MarkedLPUs, this);
    lpuModel_->setSourceModel(zr_.LPUSQL()->dataSource());
    DBGridLPUA->setModel(lpuModel_);
    DBGridLPUA->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridLPUA->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridLPUA->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLPUA->verticalHeader()->setVisible(false);
    DBGridLPUA->horizontalHeader()->setStretchLastSection(true);
    DBGridLPUA->setContextMenuPolicy(Qt::CustomContextMenu);
    PMSelLPU = new QMenu(this);
    N3 = PMSelLPU->addAction(QStringLiteral("убрать все отметки"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(N3, &QAction::triggered, this, &TMainAnalizForm::N3Click);
    connect(DBGridLPUA, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PMSelLPU->popup(DBGridLPUA->viewport()->mapToGlobal(at)); });
    connect(DBGridLPUA, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { DBGridLPUADblClick(); });
    left->addWidget(new QLabel(QStringLiteral("ЛПУ (двойной щелчок отмечает):"), this));
    left->addWidget(DBGridLPUA, 1);
    top->addLayout(left, 0);

    // Right: pages, the calculation panel and the progress lines.
    auto* right = new QVBoxLayout;
    PCAnaliz = new QTabWidget(this);
    PCAnaliz->setObjectName(QStringLiteral("PCAnaliz"));
    PMExcel = new QMenu(this);
    N2 = PMExcel->addAction(QStringLiteral("Выделить все"));
    N2->setObjectName(QStringLiteral("N2"));
    N1 = PMExcel->addAction(QStringLiteral("Копировать"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N2, &QAction::triggered, this, &TMainAnalizForm::N2Click);
    connect(N1, &QAction::triggered, this, &TMainAnalizForm::N1Click);
    for (int page = 0; page < kPageCount; ++page) {
        auto* sheet = new QWidget(PCAnaliz);
        // Object names count from 1 while pages count from 0: page 0 is TabSheet1 and its view is
        // grid1.
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));
        auto* layout = new QVBoxLayout(sheet);
        if (page == 0) {
            CBProf = box(sheet, "CBProf", QStringLiteral("по шифру профиля в коде МЭС"));
            CBMonth = box(sheet, "CBMonth", QStringLiteral("плановые показатели за месяц"));
            layout->addWidget(CBProf);
            layout->addWidget(CBMonth);
        } else if (page == 2) {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(QStringLiteral("Вид показателей"), sheet));
            CBTypeCalc = new QComboBox(sheet);
            CBTypeCalc->setObjectName(QStringLiteral("CBTypeCalc"));
            CBTypeCalc->addItems({QStringLiteral("Расчет стоимости одного койко-дня"),
                                  QStringLiteral("Анализ исполения МЗ ПГ(ОМС), финансы, тыс. руб."),
                                  QStringLiteral("Анализ исполения МЗ ПГ(ОМС), объемы")});
            CBTypeCalc->setCurrentIndex(-1);
            row->addWidget(CBTypeCalc, 1);
            layout->addLayout(row);
        } else if (page == 13) {
            CBPrf = box(sheet, "CBPrf", QStringLiteral("разворачивать по профилям"));
            CBPrf->setChecked(true);
            layout->addWidget(CBPrf);
        }
        // For a page without columns no view or model is created. That is why refreshGrid,
        // N2Click, N1Click and the end of runPage test for null before they use one.
        if (kPages[page].columns > 0) {
            auto* view = new QTableView(sheet);
            view->setObjectName(QStringLiteral("grid%1").arg(page + 1));
            models_[page] = new TextGridModel(*grids_[page], view);
            view->setModel(models_[page]);
            // Both headers are hidden because the headings are ordinary cells in the first rows of
            // the grid. They can thus be selected and copied together with the figures.
            view->horizontalHeader()->setVisible(false);
            view->verticalHeader()->setVisible(false);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // Only one rectangle can be selected, which is what N1Click relies on when it reduces
            // the selection to four borders.
            view->setSelectionMode(QAbstractItemView::ContiguousSelection);
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(view, &QWidget::customContextMenuRequested, this,
                    [this, view](const QPoint& at) {
                        PMExcel->popup(view->viewport()->mapToGlobal(at));
                    });
            // The heads are the grid's first rows: each result refits its
            // columns so that they read whole.
            platform::widgets::keepColumnsFitted(*view);
            layout->addWidget(view, 1);
            views_[page] = view;
        } else {
            layout->addStretch(1);
        }
        TabSheet[page] = sheet;
        PCAnaliz->addTab(sheet, QString::fromUtf8(kPages[page].caption));
    }
    right->addWidget(PCAnaliz, 3);

    PanelCalc = new QWidget(this);
    PanelCalc->setObjectName(QStringLiteral("PanelCalc"));
    auto* panel = new QHBoxLayout(PanelCalc);
    panel->setContentsMargins(0, 0, 0, 0);
    CBExcel = box(PanelCalc, "CBExcel", QStringLiteral("Экспортировать"));
    CBExcel->setChecked(true);
    panel->addWidget(CBExcel);
    panel->addWidget(new QLabel(QStringLiteral("результаты в Excel"), PanelCalc));
    panel->addStretch(1);
    panel->addWidget(new QLabel(QStringLiteral("Время расчета:"), PanelCalc));
    LabelCalcTime = new QLabel(QStringLiteral("0:00:00"), PanelCalc);
    LabelCalcTime->setObjectName(QStringLiteral("LabelCalcTime"));
    panel->addWidget(LabelCalcTime);
    SpeedButtonCalc = new QPushButton(QStringLiteral("Расчет"), PanelCalc);
    SpeedButtonCalc->setObjectName(QStringLiteral("SpeedButtonCalc"));
    panel->addWidget(SpeedButtonCalc);
    right->addWidget(PanelCalc);
    MemoRezCalc = new QPlainTextEdit(this);
    MemoRezCalc->setObjectName(QStringLiteral("MemoRezCalc"));
    MemoRezCalc->setReadOnly(true);
    right->addWidget(MemoRezCalc, 1);
    top->addLayout(right, 1);

    // The boxes and radio buttons are connected through clicked, which setChecked() does not emit.
    // Presetting them in code therefore shows no message box and does not start the handlers that
    // switch other boxes off.
    connect(SpeedButtonCalc, &QPushButton::clicked, this, &TMainAnalizForm::SpeedButtonCalcClick);
    connect(CBExcel, &QCheckBox::clicked, this, &TMainAnalizForm::CBExcelClick);
    connect(CB1, &QCheckBox::clicked, this, &TMainAnalizForm::CB1Click);
    connect(CB7, &QCheckBox::clicked, this, &TMainAnalizForm::CB7Click);
    connect(cbOpl2, &QCheckBox::clicked, this, &TMainAnalizForm::cbOpl2Click);
    connect(cbOpl3, &QCheckBox::clicked, this, &TMainAnalizForm::cbOpl3Click);
    connect(cbOpl4, &QCheckBox::clicked, this, &TMainAnalizForm::cbOpl3Click);
    for (QRadioButton* item : rgTipItems) {
        connect(item, &QRadioButton::clicked, this, &TMainAnalizForm::rgTipClick);
    }
    // Unlike clicked, this signal also comes when code changes the index. It is connected after
    // the combo box has been filled and reset, so building the window does not trigger it.
    connect(CBTypeCalc, &QComboBox::currentIndexChanged, this, &TMainAnalizForm::CBTypeCalcChange);
    // Wide grids want the whole of a laptop's screen; its height less a
    // title bar, so that the window opens with its title bar on the screen.
    platform::widgets::keepDialogPlacement(*this, QSize(1280, 760));
}

// Writes the heading cells of the grids and then refreshes all models. It runs in the constructor
// and again at each activation, so it may touch heading rows only: body rows can still hold the
// last result.
void TMainAnalizForm::writeGridHeaders() {
    const QStringList& periods = periodTitles();
    {
        TextGrid& g = pageGrid(0);
        setRow(g, 0, 0,
               {QStringLiteral("№ п/п"), QStringLiteral("Профиль отделений (коек)"),
                QStringLiteral("План койко-дней")});
        g.setCell(6, 0, QStringLiteral("Фактически предъявлено койко-дней"));
        g.setCell(12, 0, QStringLiteral("Фактически оплачиваемые койко-дни"));
        setRow(g, 1, 2,
               {QStringLiteral("РУ"), QStringLiteral("ГУ"), QStringLiteral("КУ"),
                QStringLiteral("Всего п.")});
        // The same six headings are used twice, for billed days in columns 6 to 11 and for payable
        // days in columns 12 to 17. The plan before them takes columns 2 to 5.
        const QStringList six{QStringLiteral("РУ"), QStringLiteral("ГУ"),
                              QStringLiteral("КУ"), QStringLiteral("Всего"),
                              QStringLiteral("%"),  QStringLiteral("%инт.")};
        setRow(g, 1, 6, six);
        setRow(g, 1, 12, six);
    }
    setRow(SGKD(), 0, 0,
           {QStringLiteral("№ п/п"), QStringLiteral("Профиль отделений (коек)"),
            QStringLiteral("К-д ф."), QStringLiteral("Кол-во бол. ф."),
            QStringLiteral("Ср. длит. госпит. ф.")});
    setRow(SGOneKD(), 0, 0,
           QStringList{QStringLiteral("№ п/п"), QStringLiteral("Наименование ЛПУ")} + periods);
    {
        TextGrid& g = SGLevel();
        g.setCell(0, 0, QStringLiteral("№ п/п"));
        g.setCell(1, 0, QStringLiteral("Наименование ЛПУ"));
        g.setCell(3, 0, QStringLiteral("факт. количество койко-дней"));
        g.setCell(51, 0, QStringLiteral("предъявлено по счетам (руб.)"));
        for (int k = 0; k < 16; ++k) {
            // Two blocks of equal shape: days from column 3, money from column 51. The three-month
            // total has k = 3 and so takes columns 12 to 14 and 60 to 62; the year, k = 15, takes
            // 48 to 50 and 96 to 98, the last of the 99.
            for (int base : {3, 51}) {
                g.setCell(base + 3 * k, 1, periods[k]);
                setRow(g, 2, base + 3 * k,
                       {QStringLiteral("РУ"), QStringLiteral("ГУ"), QStringLiteral("КУ")});
            }
        }
    }
    {
        TextGrid& g = pageGrid(6);
        g.setCell(3, 0, QStringLiteral("Количество койко-дней"));
        g.setCell(3, 1, QStringLiteral("План"));
        g.setCell(3, 2, QStringLiteral("годовой"));
        // Each month has a pair of columns after the yearly plan in column 3: January takes 4 and
        // 5, December 26 and 27.
        for (int m = 1; m <= 12; ++m) {
            g.setCell(2 * m + 2, 1, core::MonthName(m));
            g.setCell(2 * m + 2, 2, QStringLiteral("факт."));
            g.setCell(2 * m + 3, 2, QStringLiteral("%"));
        }
        setRow(g, 2, 0,
               {QStringLiteral("ЛПУ"), QStringLiteral("профиль"), QStringLiteral("уровень")});
    }
    setRow(pageGrid(7), 0, 0,
           {QStringLiteral("Номер п/п."), QStringLiteral("Наименование"),
            QStringLiteral("Количество коек"), QStringLiteral("Пролечено больных"),
            QStringLiteral("Выполнено койко-дней"), QStringLiteral("Занятость"),
            QStringLiteral("Средний срок"), QStringLiteral("Оборот койки")});
    {
        TextGrid& g = pageGrid(8);
        g.setCell(0, 0, QStringLiteral("Наименование"));
        g.setCell(1, 0, QStringLiteral("Средняя длительность госпитализации"));
        g.setCell(1, 1, QStringLiteral("Норматив"));
        g.setCell(2, 1, QStringLiteral("Факт (по месяцам)"));
        setRow(g, 2, 2, periods);
    }
    {
        TextGrid& g = pageGrid(9);
        g.setCell(0, 0, QStringLiteral("Наименование"));
        g.setCell(1, 0, QStringLiteral("Оборот койки"));
        setRow(g, 1, 1, periods);
    }
    {
        TextGrid& g = pageGrid(10);
        g.setCell(0, 0, QStringLiteral("Наименование"));
        g.setCell(1, 0, QStringLiteral("План"));
        g.setCell(2, 0, QStringLiteral("Среднегодовая занятость койки"));
        g.setCell(2, 1, QStringLiteral("Исполнение по месяцам"));
        // Each period takes a value column and a percentage column from column 2 on, so the year,
        // k = 15, ends at column 33, the last of 34.
        for (int k = 0; k < 16; ++k) {
            g.setCell(2 + 2 * k, 2, periods[k]);
            g.setCell(3 + 2 * k, 2, QStringLiteral("%"));
        }
    }
    setRow(pageGrid(13), 0, 0,
           {QStringLiteral("№ п/п"), QStringLiteral("Наименование ЛПУ"),
            QStringLiteral("Сумма, руб."), QStringLiteral("Кол-во к/д"),
            QStringLiteral("Стоимость 1 к/д, руб."), QStringLiteral("Кол-во госп."),
            QStringLiteral("Средн. длит. госпит.")});
    setRow(pageGrid(14), 0, 0,
           {QStringLiteral("№ п/п"), QStringLiteral("Наименование"),
            QStringLiteral("Количество коек"), QStringLiteral("Пролечено больных"),
            QStringLiteral("Выполнено к/д"), QStringLiteral("Норма занятости койки"),
            QStringLiteral("Занятость"), QStringLiteral("Норма ср.дл. госп."),
            QStringLiteral("Средний срок"), QStringLiteral("Оборот койки")});
    setRow(pageGrid(15), 0, 0,
           {QStringLiteral("№ п/п"), QStringLiteral("№ ист.б."), QStringLiteral("ФИО"),
            QStringLiteral("ДР"), QStringLiteral("Серия мед.п."), QStringLiteral("№ мед.п."),
            QStringLiteral("Дата пост."), QStringLiteral("Дата вып."), QStringLiteral("Диагноз"),
            QStringLiteral("Наименование ЛПУ"), QStringLiteral("Тип стационара"),
            QStringLiteral("Иног.")});
    for (int page = 0; page < kPageCount; ++page) {
        refreshGrid(page);
    }
}

// Cells are written straight into the TextGrid, past the Qt model, so the view learns of them
// through this call. Pages without a model are skipped.
void TMainAnalizForm::refreshGrid(int page) {
    if (models_[page] != nullptr) {
        models_[page]->refresh();
    }
}

// Sets up the window for one menu item and must run before it is shown, because showEvent leads to
// FormActivate, which reads the active page. The window is reused between items, so captions and
// the visibility of the payment boxes are set both ways, not just switched on.
void TMainAnalizForm::PrepareForItem(const QString& itemName, int page) {
    static const QStringList kRuralItems{QStringLiteral("N110"),  QStringLiteral("N23"),
                                         QStringLiteral("N3451"), QStringLiteral("N61"),
                                         QStringLiteral("N71"),   QStringLiteral("N891"),
                                         QStringLiteral("N113")};
    // From 2010 on, or in 2009 with loginMode() set, the item decides whether CB7 is shown. In
    // other years this step is passed over and the box stays hidden as buildLayout left it.
    if (core::runState().workYear() >= 2010 ||
        (core::runState().workYear() == 2009 && core::runState().loginMode())) {
        CB7->setVisible(kRuralItems.contains(itemName));
    }
    for (int i = 0; i < kPageCount; ++i) {
        // The other tabs are hidden, not removed, so their indexes stay equal to the page numbers.
        // Hiding the current tab makes Qt move to another one, which is why the index is set after
        // the loop.
        PCAnaliz->setTabVisible(i, i == page);
    }
    PCAnaliz->setCurrentIndex(page);
    // For these two items the captions lose their "except" part and the two reserve boxes
    // disappear, so ОМС and ВМП are offered undivided.
    const bool expertise = itemName == QStringLiteral("N111") || itemName == QStringLiteral("N24");
    cbOpl1->setText(expertise ? QStringLiteral("ОМС") : QStringLiteral("ОМС(кроме НСЗ)"));
    cbOpl3->setText(expertise ? QStringLiteral("ВМП") : QStringLiteral("ВМП(кроме НСЗ)"));
    cbNSZ_OMS->setVisible(!expertise);
    cbNSZ_VMP->setVisible(!expertise);
    if (itemName == QStringLiteral("N110") || itemName == QStringLiteral("N113")) {
        rgTip->setVisible(true);
        rgTipItems[0]->setChecked(true);
        chk_MEE->setVisible(true);
        chk_EKMP->setVisible(true);
    }
}

// The tab index can serve as the page number because buildLayout adds the tabs in the order of
// kPages and none is taken out later.
int TMainAnalizForm::activePage() const {
    return PCAnaliz->currentIndex();
}

void TMainAnalizForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TMainAnalizForm::mousePressEvent(QMouseEvent* event) {
    // A click on the window's bare background calculates like "Расчет".
    QDialog::mousePressEvent(event);
    // childAt() gives null where no visible child lies under the point. The test of the button
    // keeps a click from starting another run while the controls are disabled.
    if (event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr &&
        SpeedButtonCalc->isEnabled()) {
        SpeedButtonCalcClick();
    }
}

// Runs at every showing, after PrepareForItem has chosen the page. It ticks the source that
// matches the pay mode but does not untick the others, so choices from the previous showing remain
// next to it.
void TMainAnalizForm::FormActivate() {
    CB6->setEnabled(core::runState().workYear() >= 2009);
    switch (core::runState().payMode()) {
    case 1:
        cbOpl1->setChecked(true);
        break;
    case 2:
        cbOpl2->setChecked(true);
        break;
    case 6:
        cbOpl3->setChecked(true);
        break;
    case 7:
        cbOpl4->setChecked(true);
        break;
    default:
        break;
    }
    // Mode 1 opens the choice of origin and goes back to local patients. Mode 2 fixes it at both
    // origins and locks the two other buttons. The remaining modes leave the choice as it was.
    if (core::runState().payMode() == 1) {
        rg2Items[0]->setEnabled(true);
        rg2Items[1]->setEnabled(true);
        rg2Items[0]->setChecked(true);
    } else if (core::runState().payMode() == 2) {
        rg2Items[0]->setEnabled(false);
        rg2Items[1]->setEnabled(false);
        rg2Items[2]->setChecked(true);
    }
    writeGridHeaders();
    // The list shows the code and the name; its other columns serve the
    // calculations.
    for (int c = 0; c < lpuModel_->columnCount(); ++c) {
        DBGridLPUA->setColumnHidden(c, c > 1);
    }
    setCalculationEnabled(true);
    const int page = activePage();
    // Has to come after setCalculationEnabled(true), which enables GroupBox1 whatever the page is.
    GroupBox1->setEnabled(page != 0 && page != 16);
    cbNSZ_OMS->setEnabled(cbOpl1->isChecked());
    cbNSZ_OMS->setChecked(false);
}

void TMainAnalizForm::setCalculationEnabled(bool enabled) {
    // The list type is spelled out because the members point to different widget classes, and no
    // common type could be deduced from them. Disabling SpeedButtonCalc also closes the way
    // through mousePressEvent, which asks for its state.
    for (QWidget* w : std::initializer_list<QWidget*>{CBTypeCalc, SpeedButtonCalc, PanelCalc,
                                                      PCAnaliz, GroupBox1, DBGridLPUA}) {
        w->setEnabled(enabled);
    }
}

void TMainAnalizForm::memo(const QString& line) {
    MemoRezCalc->appendPlainText(line);
}

void TMainAnalizForm::DBGridLPUADblClick() {
    const QModelIndex current = DBGridLPUA->currentIndex();
    if (!current.isValid()) {
        return;
    }
    // Marks are kept by institution code, not by row number, so they stay with the institution if
    // the list is ordered differently. A second double click on the same institution takes its
    // mark away.
    const int id = lpuModel_->idAt(current.row());
    if (MarkedLPUs.contains(id)) {
        MarkedLPUs.remove(id);
    } else {
        MarkedLPUs.insert(id);
    }
    lpuModel_->repaint();
}

void TMainAnalizForm::N3Click() {
    MarkedLPUs.clear();
    lpuModel_->repaint();
}

void TMainAnalizForm::N2Click() {
    QTableView* view = views_[activePage()];
    // The row count is tested because an empty model has no cell to form the corners of the
    // selection with.
    if (view == nullptr || view->model()->rowCount() == 0) {
        return;
    }
    const QAbstractItemModel* model = view->model();
    // Selects from the first to the last cell, heading rows included, and replaces an earlier
    // selection.
    view->selectionModel()->select(
        QItemSelection(model->index(0, 0),
                       model->index(model->rowCount() - 1, model->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
}

// Copies the rectangle that encloses the selection, taking the text from the grid and not from the
// view. Rows and columns of the model are used as those of the grid without any shift.
void TMainAnalizForm::N1Click() {
    const int page = activePage();
    QTableView* view = views_[page];
    if (view == nullptr) {
        return;
    }
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return;
    }
    int left = selected.front().column();
    int right = left;
    int top = selected.front().row();
    int bottom = top;
    // The order of the selected indexes is not fixed, so the first one need not be a corner. Nine
    // cells in columns 2 to 4 and rows 1 to 3 give left 2, right 4, top 1 and bottom 3, in
    // whatever order they arrive.
    for (const QModelIndex& index : selected) {
        left = std::min(left, index.column());
        right = std::max(right, index.column());
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
    }
    platform::os::copyToClipboard(SelectionText(pageGrid(page), left, top, right, bottom));
}

void TMainAnalizForm::CBExcelClick() {
    if (CBExcel->isChecked()) {
        platform::ui::information(
            QStringLiteral("Во время экспорта программа использует буфер обмена, по этой причине "
                           "содержимое буфера обмена будет очищено и на протяжении экспорта нельзя "
                           "будет использовать буфер обмена. Экспорт в Excel происходит во время "
                           "формирования отчета, но будет показан только по окончанию его "
                           "формирования"),
            QStringLiteral("Информация"), this);
    }
}

// CB1 and CB7 exclude each other, but both may be off, which is why they are not radio buttons.
// Unticking the other box by setChecked() emits no clicked signal, so the two handlers do not call
// each other.
void TMainAnalizForm::CB1Click() {
    if (CB1->isChecked()) {
        CB7->setChecked(false);
    }
}

void TMainAnalizForm::CB7Click() {
    if (CB7->isChecked()) {
        CB1->setChecked(false);
    }
}

// Budget and ВМП are not taken together. PlanPayments::oplat2() shows the reason: one value stands
// for both, and with both ticked it would yield 6 and lose the budget.
void TMainAnalizForm::cbOpl2Click() {
    if (cbOpl2->isChecked()) {
        cbOpl3->setChecked(false);
    }
}

void TMainAnalizForm::cbOpl3Click() {
    if (cbOpl3->isChecked()) {
        cbOpl2->setChecked(false);
    }
}

void TMainAnalizForm::rgTipClick() {
    const bool deductions = rgTipItems[1]->isChecked();
    chk_MEE->setEnabled(deductions);
    chk_EKMP->setEnabled(deductions);
    // The boxes are cleared as well as disabled, because a disabled box keeps its tick and would
    // still answer isChecked() with true.
    if (!deductions) {
        chk_MEE->setChecked(false);
        chk_EKMP->setChecked(false);
    }
}

void TMainAnalizForm::CBTypeCalcChange() {
    // In pay mode 2 the second kind of indicators is refused by going back to the first. The
    // change calls this handler once more, but the index is then 0 and the condition fails, so it
    // ends there.
    if (core::runState().payMode() == 2 && CBTypeCalc->currentIndex() == 1) {
        CBTypeCalc->setCurrentIndex(0);
    }
}

// Gives the codes 1, 2, 6 and 7, the same ones FormActivate knows as pay modes, in rising order.
// The reserve boxes add nothing to the list. It may come back empty, which runPage treats as a
// missing choice.
QList<int> TMainAnalizForm::chosenPayments() const {
    QList<int> payments;
    if (cbOpl1->isChecked()) {
        payments << 1;
    }
    if (cbOpl2->isChecked()) {
        payments << 2;
    }
    if (cbOpl3->isChecked()) {
        payments << 6;
    }
    if (cbOpl4->isChecked()) {
        payments << 7;
    }
    return payments;
}

// Takes a snapshot of the controls and the run state, so that the calculation works from values
// and not from widgets. The period is not checked here: without a chosen month currentData() is
// invalid and toInt() gives 0, so runPage calls periodChosen() first.
PassOptions TMainAnalizForm::collectOptions() const {
    PassOptions options;
    options.workYear = core::runState().workYear();
    options.careType = core::runState().careType();
    options.mtlPaySplit = core::runState().mtlPaySplit();
    options.payments = chosenPayments();
    options.fromMonth = DBLCBFrom->currentData().toInt();
    options.toMonth = DBLCBTo->currentData().toInt();
    // Local is what remains when neither of the other two buttons is checked.
    options.origin = rg2Items[1]->isChecked()   ? Origin::OutOfRegion
                     : rg2Items[2]->isChecked() ? Origin::Both
                                                : Origin::Local;
    options.groups.crb = CB1->isChecked();
    options.groups.talmir = CB2->isChecked();
    options.groups.zelvinsk = CB3->isChecked();
    options.groups.regional = CB4->isChecked();
    options.groups.wholeRegion = CB5->isChecked();
    options.groups.departmental = CB6->isChecked();
    // The window is reused, so a tick made under one menu item may still be there when the box is
    // hidden for another; it must not count then. isVisibleTo() looks at the box's own hidden
    // state, whether or not the window is on the screen.
    options.groups.crbSelo = CB7->isVisibleTo(GroupBox1) && CB7->isChecked();
    options.marked = MarkedLPUs;
    // Is -1 while nothing has been chosen. Only page 2 insists on a choice, in runPage.
    options.typeCalc = CBTypeCalc->currentIndex();
    const QString section = QStringLiteral("Params");
    options.population.talmir =
        zr_.IniFile().intValue(section, QStringLiteral("PopulationLpuTalmir"), 34);
    options.population.zelvinsk =
        zr_.IniFile().intValue(section, QStringLiteral("PopulationLpuZelvinsk"), 69);
    options.population.region =
        zr_.IniFile().intValue(section, QStringLiteral("PopulationLpuRegion"), 25);
    return options;
}

// Asks for both ends of the period and for the right order, and tells the user what is missing.
// From March to February is refused since 2 < 3, while the same month at both ends passes. A
// period therefore cannot run over the turn of the year.
bool TMainAnalizForm::periodChosen() {
    if (DBLCBFrom->currentIndex() < 0 || DBLCBTo->currentIndex() < 0) {
        platform::ui::information(
            QStringLiteral("Выберите месяц, за который требуется произвести расчет"),
            QStringLiteral("Информация"), this);
        return false;
    }
    if (DBLCBTo->currentData().toInt() < DBLCBFrom->currentData().toInt()) {
        platform::ui::information(
            QStringLiteral("Для расчета требуется задать корректный период, соответствующий "
                           "хронологической последовательности времени"),
            QStringLiteral("Информация"), this);
        return false;
    }
    return true;
}

void TMainAnalizForm::SpeedButtonCalcClick() {
    // The boxes a run may put up (a missing choice, where a book went) are
    // the user's time, not the calculation's.
    const platform::ui::WorkClock clock;
    MemoRezCalc->clear();
    // The calculation runs in the same thread as the window, so the emptied field is painted at
    // once instead of waiting for the event loop.
    MemoRezCalc->repaint();
    setCalculationEnabled(false);
    // The controls come back whatever happens in the calculation, so that a
    // failed run never leaves the window unusable.
    struct Enable {
        TMainAnalizForm* form;
        ~Enable() { form->setCalculationEnabled(true); }
    } enable{this};

    runPage(activePage());

    // Written whenever runPage returns, including after a message about a missing choice, so it
    // marks the end of the run and not a result. An exception skips this and the time, but not the
    // destructor that gives the controls back.
    memo(QStringLiteral("Все расчеты завершены"));
    // The elapsed time is added to midnight and printed as a clock time: 65500 ms becomes 0:01:05,
    // with the rest of the second dropped.
    LabelCalcTime->setText(QTime(0, 0)
                               .addMSecs(static_cast<int>(clock.elapsedMSecs()))
                               .toString(QStringLiteral("H:mm:ss")));
}

// Runs one page from the checks to the finished book. Pages with a course of their own go first
// through runOwnPage. For the others all checks come before the template is opened, so a missing
// choice leaves no half-made workbook and does not touch the grid.
void TMainAnalizForm::runPage(int page) {
    if (runOwnPage(page)) {
        return;
    }
    const Branch* branch = branchOf(page);
    if (branch == nullptr) {
        return;
    }
    memo(QString::fromUtf8(branch->startLine));
    if (!periodChosen()) {
        return;
    }
    // The choice is needed before the template is opened, since it also decides which template
    // that is.
    if (page == 2 && CBTypeCalc->currentIndex() < 0) {
        platform::ui::information(QStringLiteral("Выберите вид расчитываемых показателей"),
                                  QStringLiteral("Информация"), this);
        return;
    }
    const PassOptions options = collectOptions();
    if (options.payments.isEmpty()) {
        platform::ui::information(
            QStringLiteral("Отметьте хотя бы один источник оплаты, по которому требуется "
                           "произвести расчет"),
            QStringLiteral("Информация"), this);
        return;
    }

    // Stays empty when export is off. The calculation then gets a null pointer for the workbook,
    // and the finishing steps below are passed over.
    std::unique_ptr<platform::sheet::Workbook> book;
    TemplateCursor cursor;
    if (CBExcel->isChecked()) {
        QString name = QString::fromLatin1(branch->templateName);
        if (page == 2) {
            // The kind of indicators picks the template: 0 gives t3.xlt, 1 gives t4.xlt and 2
            // gives t5.xlt.
            name = QStringLiteral("t%1.xlt").arg(3 + options.typeCalc);
        } else if (page == 3) {
            name = QStringLiteral("t6.xlt");
        }
        book = platform::sheet::Workbook::openTemplate(core::runState().excelPath(), name);
        cursor.startRow = cursor.pasteRow = branch->startRow;
        cursor.startCol = cursor.pasteCol = branch->startCol;
        PasteEmpty(*book, QString::fromLatin1(branch->titleRange), cursor, 'R');
    }

    TextGrid& grid = pageGrid(page);
    // The calculation gets the book as a plain pointer, while ownership stays with this function.
    // The last entry lets the window repaint during a long run; user input is held back meanwhile,
    // so no click can interfere with the calculation. The position is read back from out.cursor
    // afterwards, not from the local cursor.
    PassOutput out{grid, [this](const QString& line) { memo(line); }, book.get(), cursor,
                   [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }};
    const std::vector<Institution> lpus = InstitutionsFromTable(zr_.LPUSQL()->table());
    // Filled by page 7 only and needed again after the switch, where the plan columns are added to
    // the finished sheet.
    std::vector<PlanBlockRows> planBlocks;
    switch (page) {
    case 1:
        CalcTS2(zr_.MainSDB(), lpus, options, out);
        break;
    case 2:
        CalcTS3(zr_.MainSDB(), lpus, options, out);
        break;
    case 3:
        // A result of 0 drops the book, and with it the finishing and showing below. Without
        // export the result is not reported in a box.
        if (CalcTS4(zr_.MainSDB(), lpus, options, out) == 0 && book) {
            // A book of headings alone would pass for a report of nothing.
            book.reset();
            platform::ui::information(
                QStringLiteral("За выбранный период по выбранным ЛПУ не найдено ни одного "
                               "отчета. Книга не сформирована."),
                QStringLiteral("Информация"), this);
        }
        break;
    case 4:
        CalcTS5(zr_.MainSDB(), lpus, options, out);
        break;
    case 5:
        CalcTS6(zr_.MainSDB(), lpus, options, out);
        break;
    case 6:
        CalcTS7(zr_.MainSDB(), lpus, options, out);
        break;
    case 7:
        CalcTS8(zr_.MainSDB(), options, out, &planBlocks);
        break;
    case 8:
        CalcTS9(zr_.MainSDB(), lpus, options, out);
        break;
    case 9:
        CalcTS10(zr_.MainSDB(), lpus, options, out);
        break;
    case 10:
        CalcTS11(zr_.MainSDB(), lpus, options, out);
        break;
    case 14:
        CalcTS15(zr_.MainSDB(), options, out);
        break;
    default:
        break;
    }
    if (page >= 1 && page <= 10 && page != 7) {
        // The passes over the institution book: the registers they had no
        // block for are named, not dropped unseen.
        NoteUnplacedRegisters(zr_.MainSDB(), options, out);
    }
    refreshGrid(page);
    if (book) {
        // The end position is moved up by the kept rows. For page 6, with the start row at 12 and
        // two rows kept, 10 is passed on.
        FinishTemplateWorkbook(*book, out.cursor.startCol, out.cursor.startRow - branch->keptRows);
        if (page == 3) {
            FinishEcon6Sheet(book->sheet(1));
        }
        if (page == 7 || page == 14) {
            FinishStructureSheet(book->sheet(1), page == 14, options);
        }
        // The list is compared as a whole, so ОМС must be the sole source: {1, 7} does not
        // qualify. The row handed over lies one above the position used for finishing; with the
        // start row at 8 and no kept rows it is 7.
        if (page == 7 && options.payments == QList<int>{1} && options.workYear > 2009) {
            AddOMS2PlanColumns(zr_.MainSDB(), book->sheet(1), planBlocks,
                               out.cursor.startRow - branch->keptRows - 1, 3, options);
        }
        // Shown before the move, since book is empty afterwards. Keeping it in ExcelApp lets the
        // workbook outlive this function until a later run replaces it.
        lastWorkbookPath = showWorkbook(*book);
        ExcelApp = std::move(book);
    }
    // The controls are otherwise given back only after this function returns, and a view inside a
    // disabled tab widget cannot take the focus.
    PCAnaliz->setEnabled(true);
    if (views_[page] != nullptr) {
        views_[page]->setFocus();
    }
}

} // namespace analysis
