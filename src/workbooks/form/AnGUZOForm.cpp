/*
 * Runs the dialog in which a user sets the period, institutions and filters of an analysis and
 * starts its calculation. Enter2Analiz calls Prepare, which adapts one fixed set of controls to
 * the analysis number through its presets, and then shows the form modally. The calculate button
 * checks the period, finds the generator of the number and hands it a GeneratorRun filled from the
 * controls, the run state and the shared institution list. Events are processed during a run, so
 * running_ blocks a second start and closing until it ends.
 */
#include "workbooks/form/AnGUZOForm.h"
#include "core/data/CodeSets.h"

#include "workbooks/form/AnalysisNumbers.h"
#include "workbooks/form/Generators.h"
#include "workbooks/form/RadioGroup.h"
#include "workbooks/kit/FormRun.h"
#include "workbooks/kit/ListGrid.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace workbooks {

namespace {

// Takes the name from the MONTH table when that is open and has a non-blank one, otherwise the
// built-in month name, so the combo boxes get a caption either way.
QString monthText(core::TZrDBase& zr, int month) {
    if (zr.MONTH() != nullptr && zr.MONTH()->isOpen()) {
        const QVariant name =
            zr.MONTH()->lookup(QStringLiteral("ID"), month, QStringLiteral("NAME"));
        if (name.isValid() && !name.toString().trimmed().isEmpty()) {
            return name.toString().trimmed();
        }
    }
    return core::CapitalizeFirst(core::MonthName(month));
}

} // namespace

TfmAnGUZO::TfmAnGUZO(core::TZrDBase& zrDBase, WorkbookHooks hooks, QWidget* parent)
    : QDialog(parent), zr_(zrDBase), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("fmAnGUZO"));
    setWindowFlag(Qt::Tool, true);
    buildLayout();
    MultiSelectLpu = false;
}

TfmAnGUZO::~TfmAnGUZO() = default;

// Creates the controls for all analysis numbers at once; Prepare later shows or hides them. The
// object names matter, because presets find their controls by name, so renaming one here detaches
// it from its presets.
void TfmAnGUZO::buildLayout() {
    using platform::widgets::checkBox;
    using platform::widgets::named;
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    RxDBGrid1 = named(new platform::widgets::DataGrid(this), "RxDBGrid1");
    RxDBGrid1->setToolTip(QStringLiteral("DoubleClick Для выбора ЛПУ"));
    ShowListColumns(RxDBGrid1, *zr_.LPUSQL(), {kLpuCode, kLpuName}, this);
    // The marking test reads SelectedLpus whenever rows are styled, so a changed selection needs
    // only a restyle of the grid.
    GreyMarkedRows(RxDBGrid1, *zr_.LPUSQL(),
                   [this](const QVariant& id) { return SelectedLpus.contains(id.toString()); });
    // The grid moves the shared list while the form is open; Enter2Analiz
    // puts the main window's institution back when it closes.
    FollowSharedList(RxDBGrid1, *zr_.LPUSQL(), this);
    // The shared list must move to the activated row first, because DBGridLPUADbClick takes the ID
    // from the list's current row.
    connect(RxDBGrid1, &platform::widgets::DataGrid::rowActivated, this, [this](int row) {
        zr_.LPUSQL()->setCurrentRow(row);
        DBGridLPUADbClick();
    });
    left->addWidget(RxDBGrid1, 1);
    rgIng = named(new RadioGroup(QString(),
                                 {QStringLiteral("мест.+иног."), QStringLiteral("местные"),
                                  QStringLiteral("иногородние")},
                                 3, this),
                  "rgIng");
    rgIng->setItemIndex(0);
    rgIng->setVisible(false);
    left->addWidget(rgIng);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    GroupBox1 = named(new QGroupBox(QStringLiteral("Период"), this), "GroupBox1");
    auto* period = new QHBoxLayout(GroupBox1);
    Label1 = platform::widgets::label(GroupBox1, "Label1", QStringLiteral("С"));
    Label2 = platform::widgets::label(GroupBox1, "Label2", QStringLiteral("по"));
    DBCFrom = named(new QComboBox(GroupBox1), "DBCFrom");
    DBCTo = named(new QComboBox(GroupBox1), "DBCTo");
    // Each item carries its month number as data, so the code works with 1 to 12 and not with the
    // index, which is one less. Index -1 leaves the month unchosen.
    for (QComboBox* combo : {DBCFrom, DBCTo}) {
        for (int m = 1; m <= 12; ++m) {
            combo->addItem(monthText(zr_, m), m);
        }
        combo->setMaxVisibleItems(12);
        combo->setCurrentIndex(-1);
    }
    period->addWidget(Label1);
    period->addWidget(DBCFrom);
    period->addWidget(Label2);
    period->addWidget(DBCTo);
    right->addWidget(GroupBox1);

    rgTS = named(new RadioGroup(QStringLiteral("Тип стационара"),
                                {core::careKindShortCaption(1), core::careKindShortCaption(2),
                                 core::careKindShortCaption(3), core::careKindShortCaption(4)},
                                1, this),
                 "rgTS");
    right->addWidget(rgTS);
    gbTS = named(new QGroupBox(QStringLiteral("Тип стационара"), this), "gbTS");
    auto* boxes = new QVBoxLayout(gbTS);
    cbTS1 = checkBox(gbTS, "cbTS1", core::careKindShortCaption(1));
    cbTS2 = checkBox(gbTS, "cbTS2", core::careKindShortCaption(2));
    cbTS3 = checkBox(gbTS, "cbTS3", core::careKindShortCaption(3));
    cbTS4 = checkBox(gbTS, "cbTS4", core::careKindShortCaption(4));
    // The clicked signal fires for the user's clicks but not for setChecked, so neither the
    // presets nor cbTS1Click itself sets off the handler again.
    for (QCheckBox* box : {cbTS1, cbTS2, cbTS3, cbTS4}) {
        boxes->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, box] { cbTS1Click(box); });
    }
    right->addWidget(gbTS);

    cbAllLpu = checkBox(this, "cbAllLpu", QStringLiteral("По всем ЛПУ"));
    cbOplat1 = checkBox(this, "cbOplat1", QStringLiteral("ОМС (кроме НСЗ)"));
    cbOplat2 = checkBox(this, "cbOplat2", QStringLiteral("ВМП (кроме НСЗ)"));
    cbOplat3 = checkBox(this, "cbOplat3", QStringLiteral("Реабилитация"));
    cboplat4 = checkBox(this, "cboplat4", QStringLiteral("НСЗ (ОМС)"));
    cboplat5 = checkBox(this, "cboplat5", QStringLiteral("НСЗ (ВМП)"));
    cbMest = checkBox(this, "cbMest", QStringLiteral("Местные"));
    cbInog = checkBox(this, "cbInog", QStringLiteral("Иногор."));
    cbSMOsort = checkBox(this, "cbSMOsort", QStringLiteral("Сортировка по СМО"));
    cbEXPfiltr = checkBox(this, "cbEXPfiltr", QStringLiteral("С учётом проведённых экспертиз"));
    cbMEE = checkBox(this, "cbMEE", QStringLiteral("С учётом МЭЭ"));
    cbEKMP = checkBox(this, "cbEKMP", QStringLiteral("С учётом ЭКМП"));
    auto* options = new QGridLayout;
    // List order fills two columns row by row: entry 2, cboplat4, lands in row 1, column 0.
    const QList<QCheckBox*> grid{cbAllLpu, cbOplat1, cboplat4,  cbOplat2,   cboplat5, cbOplat3,
                                 cbMest,   cbInog,   cbSMOsort, cbEXPfiltr, cbMEE,    cbEKMP};
    for (int i = 0; i < grid.size(); ++i) {
        options->addWidget(grid.at(i), i / 2, i % 2);
    }
    right->addLayout(options);
    // These start hidden, so a number that needs one of them has to show it through its presets.
    for (QCheckBox* hidden : {cbAllLpu, cboplat4, cboplat5, cbSMOsort, cbEXPfiltr, cbMEE, cbEKMP}) {
        hidden->setVisible(false);
    }
    rgTip = named(
        new RadioGroup(QStringLiteral("Тип выборки"),
                       {QStringLiteral("Предъяв.с учётом МЭК"), QStringLiteral("Оказанная помощь")},
                       1, this),
        "rgTip");
    rgTip->setVisible(false);
    right->addWidget(rgTip);
    right->addStretch(1);
    body->addLayout(right, 0);

    auto* bottom = new QHBoxLayout;
    pb1 = named(new QProgressBar(this), "pb1");
    pb1->setVisible(false);
    bottom->addWidget(pb1, 1);
    BitBtn2 = platform::widgets::pushButton(this, "BitBtn2", QStringLiteral("Расчет"));
    BitBtn1 = platform::widgets::pushButton(this, "BitBtn1", QStringLiteral("Отмена"));
    BitBtn2->setDefault(true);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn1);
    top->addLayout(bottom);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmAnGUZO::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmAnGUZO::reject);
    resize(820, 560);
}

// A month that is not among the items makes findData return -1, which clears the choice.
void TfmAnGUZO::setMonth(QComboBox* combo, int month) {
    combo->setCurrentIndex(combo->findData(month));
}

// Returns 0 when nothing is chosen; the period check receives it as the month.
int TfmAnGUZO::monthOf(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// Works in layers, where later steps override earlier ones: defaults, then the presets of the
// number, then the care kind of the main window, and last a forced care item. A number without an
// entry keeps the defaults and the old window title.
void TfmAnGUZO::Prepare(int n) {
    SelectedLpus.clear();
    for (QWidget* control : std::initializer_list<QWidget*>{cbOplat1, cbOplat2, cbOplat3, cbMest,
                                                            cbInog, gbTS, cbSMOsort, cbEXPfiltr}) {
        control->setVisible(false);
    }
    // The argument is a month number, so 2 selects the item at index 1.
    setMonth(DBCFrom, 2);
    setMonth(DBCTo, 2);
    ExclusiveCareTypes = false;
    if (const AnalysisNumber* entry = FindAnalysisNumber(n)) {
        const AnalysisPresets& p = entry->presets;
        // A number without a caption of its own is named as its menu item.
        QString title = entry->caption;
        if (title.isEmpty()) {
            title = entry->menuCaption;
            // A menu caption ends in three dots when it opens a dialog; the window title drops
            // exactly those three characters.
            if (title.endsWith(QLatin1String("..."))) {
                title.chop(3);
            }
        }
        setWindowTitle(title);
        for (const ControlPreset& preset : p.controls) {
            // A name with no matching control is skipped, so a misspelt preset has no effect and
            // raises no error.
            auto* control = findChild<QWidget*>(preset.control);
            if (control == nullptr) {
                continue;
            }
            // The edits are bit flags and can be combined. If opposite flags are set together, the
            // later test wins: Hide over Show, Enable over Disable, Untick over Tick.
            if (preset.edits & Show) {
                control->setVisible(true);
            }
            if (preset.edits & Hide) {
                control->setVisible(false);
            }
            if (preset.edits & Disable) {
                control->setEnabled(false);
            }
            if (preset.edits & Enable) {
                control->setEnabled(true);
            }
            if (auto* box = qobject_cast<QCheckBox*>(control)) {
                if (preset.edits & Tick) {
                    box->setChecked(true);
                }
                if (preset.edits & Untick) {
                    box->setChecked(false);
                }
            }
        }
        MultiSelectLpu = p.multiSelectLpu;
        ExclusiveCareTypes = p.exclusiveCareTypes;
        // Moves the list shared with the main window, which is why Enter2Analiz takes hold of the
        // current row before calling Prepare.
        if (p.currentLpu != 0) {
            zr_.LPUSQL()->locate(QStringLiteral("ID"), p.currentLpu);
        }
        // A fixedFrom of 0 means the number fixes no period; otherwise both ends are set, so
        // fixedTo must be filled along with it.
        if (p.fixedFrom != 0) {
            setMonth(DBCFrom, p.fixedFrom);
            setMonth(DBCTo, p.fixedTo);
        }
        // Item 0 is a valid choice here, so a negative value stands for no preset.
        if (p.rgTipItem >= 0) {
            rgTip->setItemIndex(p.rgTipItem);
        }
        if (!p.periodCaption.isEmpty()) {
            GroupBox1->setTitle(p.periodCaption);
        }
        // The items are replaced before the care type is chosen below, since that choice depends
        // on how many items there are.
        if (!p.rgTSItems.isEmpty()) {
            rgTS->setTitle(p.rgTSCaption);
            rgTS->setItems(p.rgTSItems);
        }
        if (!p.expFiltrCaption.isEmpty()) {
            cbEXPfiltr->setText(p.expFiltrCaption);
        }
    }
    analysisNumber_ = n;
    // Without the hook the main window's care kind is taken as 0.
    const int kind = hooks_.mainCareKind ? hooks_.mainCareKind() : 0;
    rgTS->setItemIndex(CareTypeItem(kind, rgTS->itemCount(), rgTS->itemIndex()));
    // Comes last so that a forced item prevails over the one derived from the main window.
    if (const AnalysisNumber* entry = FindAnalysisNumber(n);
        entry != nullptr && entry->presets.forcedCareItem >= 0) {
        rgTS->setItemIndex(entry->presets.forcedCareItem);
    }
}

void TfmAnGUZO::Enter2Analiz(int n) {
    // The form's institution (a number's own, or the user's) is its own
    // choice; the main window's stays.
    const core::KeepCurrentRow keep(*zr_.LPUSQL());
    Prepare(n);
    platform::ui::execModal(*this);
}

// Toggles the current institution in SelectedLpus, which is kept sorted as text for the binary
// search. Adding "15" to "10", "9" gives "10", "15", "9"; a second activation removes it again.
// Code that fills the list elsewhere must keep this order.
void TfmAnGUZO::DBGridLPUADbClick() {
    if (!MultiSelectLpu) {
        return;
    }
    const QVariant id = zr_.LPUSQL()->value(QStringLiteral("ID"));
    if (!id.isValid()) {
        return;
    }
    const QString text = id.toString();
    const auto at = std::lower_bound(SelectedLpus.begin(), SelectedLpus.end(), text);
    if (at != SelectedLpus.end() && *at == text) {
        SelectedLpus.erase(at);
    } else {
        SelectedLpus.insert(at, text);
    }
    // The set of marked rows has changed, so the grey marking has to be worked out anew.
    RxDBGrid1->restyle();
}

// With exclusive care types the first box excludes the other three, but those may be combined:
// ticking cbTS3 clears cbTS1 and leaves cbTS2 alone. Unticking a box changes no other.
void TfmAnGUZO::cbTS1Click(QCheckBox* sender) {
    if (!ExclusiveCareTypes || !sender->isChecked()) {
        return;
    }
    if (sender == cbTS1) {
        cbTS2->setChecked(false);
        cbTS3->setChecked(false);
        cbTS4->setChecked(false);
    } else {
        cbTS1->setChecked(false);
    }
}

// Takes a snapshot of the controls, so a generator works from plain values and does not touch the
// widgets.
AnalysisOptions TfmAnGUZO::Options() const {
    AnalysisOptions o;
    o.fromMonth = monthOf(DBCFrom);
    o.toMonth = monthOf(DBCTo);
    o.fromText = DBCFrom->currentText();
    o.toText = DBCTo->currentText();
    o.rgTS = rgTS->itemIndex();
    o.rgIng = rgIng->itemIndex();
    o.rgTip = rgTip->itemIndex();
    // Position k stands for care type k + 1, and the drug summary binds its parameters by that
    // rule, so the order must stay.
    const QCheckBox* ts[] = {cbTS1, cbTS2, cbTS3, cbTS4};
    for (int k = 0; k < 4; ++k) {
        o.cbTS[k] = ts[k]->isChecked();
    }
    o.cbMest = cbMest->isChecked();
    o.cbInog = cbInog->isChecked();
    o.cbAllLpu = cbAllLpu->isChecked();
    // Here cboplat4 and cboplat5 are entries 3 and 4, unlike their places in the layout grid;
    // generators read the options by these indexes.
    const QCheckBox* pay[] = {cbOplat1, cbOplat2, cbOplat3, cboplat4, cboplat5};
    for (int k = 0; k < 5; ++k) {
        o.cbOplat[k] = pay[k]->isChecked();
    }
    o.cbSMOsort = cbSMOsort->isChecked();
    o.cbEXPfiltr = cbEXPfiltr->isChecked();
    o.cbMEE = cbMEE->isChecked();
    o.cbEKMP = cbEKMP->isChecked();
    return o;
}

// A click that arrives while a run is processing events is ignored.
void TfmAnGUZO::BitBtn2Click() {
    if (running_) {
        return;
    }
    const AnalysisNumber* entry = FindAnalysisNumber(analysisNumber_);
    // The end month is moved to December before the period is checked, so the check and the
    // generator both see 12 whatever the user chose.
    if (entry != nullptr && entry->presets.toDecember) {
        setMonth(DBCTo, 12);
    }
    const std::optional<RunContext> context = CheckedRunContext();
    if (!context) {
        platform::ui::showMessage({QString::fromUtf8(kPeriodMessage), QStringLiteral("Внимание"),
                                   platform::ui::Icon::Information},
                                  this);
        return;
    }
    if (const Generator* generator = FindGenerator(context->analysisNumber)) {
        runGenerator(*generator, *context);
    }
}

// Returns nothing for a period that fails the check and shows no message itself; the caller does
// that.
std::optional<RunContext> TfmAnGUZO::CheckedRunContext() const {
    const std::optional<Period> period =
        CheckedPeriod(monthOf(DBCFrom), monthOf(DBCTo), core::runState().workYear());
    if (!period) {
        return std::nullopt;
    }
    RunContext context;
    context.analysisNumber = analysisNumber_;
    context.periodStart = period->start;
    context.periodEnd = period->end;
    // Care types count from 1 and radio items from 0: the second item gives 2, and no chosen item
    // (-1) gives 0.
    context.analysisCareType = rgTS->itemIndex() + 1;
    context.periodMonths = period->months;
    return context;
}

// Copies what the generator needs into the run, calls it, and shows the workbook if there is one.
void TfmAnGUZO::runGenerator(const Generator& generator, const RunContext& context) {
    // The options are read once here, so controls changed while events are processed do not affect
    // the run.
    GeneratorRun run(zr_.MainSDB(), context, Options());
    run.workYear = core::runState().workYear();
    run.payMode = core::runState().payMode();
    run.excelPath = core::runState().excelPath();
    // The current row of the list supplies the single institution; the marked ones travel
    // separately in selectedLpus.
    run.lpuId = zr_.LPUSQL()->value(QStringLiteral("ID")).toInt();
    run.lpuName = zr_.LPUSQL()->value(QStringLiteral("NAME")).toString();
    run.selectedLpus = SelectedLpus;
    run.parent = this;
    run.talk = TalkThroughDialogs(this);
    // A maximum of 0 is turned into a reset, because a QProgressBar with equal zero limits shows a
    // busy indicator. The maximum is set before the value since the bar ignores values out of
    // range: with the limit still at 100, position 150 of 200 would be lost.
    run.progress = [this](int position, int maximum) {
        if (maximum <= 0) {
            pb1->setValue(0);
            return;
        }
        pb1->setMaximum(maximum);
        pb1->setValue(position);
    };
    // The window keeps painting; "Расчет" is off and closing is refused
    // until the run ends.
    run.idle = [] { QCoreApplication::processEvents(); };
    run.exportInvoiceRegister = hooks_.exportInvoiceRegister;
    run.insuredFolder = zr_.POLIS().folder();
    run.insuredOpened = zr_.PolisOpened();
    run.whoDetail = zr_.WhoDetail();

    // Must be in place before the generator starts, because the first idle call can already
    // deliver clicks. It lasts to the end of the function, covering the display of the book and
    // the failure report as well.
    RunningGuard guard(running_, BitBtn2);
    // Exceptions are caught here since Qt does not support letting them pass from a slot into its
    // event loop.
    try {
        std::unique_ptr<platform::sheet::Workbook> book = generator(run);
        // A null book is a normal outcome, as when MakeLekSvod refuses the period after its own
        // message.
        if (book) {
            book->show();
        }
    } catch (const std::exception& error) {
        ReportRunFailure(error, this);
    }
    // Reached after success and after a reported failure, so the bar does not keep a half-finished
    // position.
    pb1->setValue(0);
}

// The cancel button and the Escape key both arrive here, so one test covers both during a run.
void TfmAnGUZO::reject() {
    if (!running_) {
        QDialog::reject();
    }
}

// Closing from the title bar comes as an event and has to be ignored explicitly; otherwise the
// form could go away while the generator still uses it as its parent.
void TfmAnGUZO::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace workbooks
