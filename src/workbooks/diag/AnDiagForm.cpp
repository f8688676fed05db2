/*
 * Lets the user pick institutions and a span of months, computes morbidity for them and shows the
 * result as a workbook. Institutions are chosen in two ways that travel together in one request:
 * marks toggled in the grid and kept in marked_, and the checkboxes by group. BitBtn1Click checks
 * the input step by step, then calculates while still processing window events; running_ keeps a
 * second run and reject out meanwhile. InstallAnDiag makes the single window and returns the call
 * that opens it.
 */
#include "workbooks/diag/AnDiagForm.h"

#include "workbooks/diag/Morbidity.h"
#include "workbooks/kit/GeneratorRun.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "core/main/MainFormU.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"
#include "workbooks/kit/FormRun.h"
#include "workbooks/kit/ListGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace workbooks {

namespace {

constexpr const char* kCaption = "Анализ заболеваемости жителей ";

} // namespace

TfmAnDiag::TfmAnDiag(core::SharedLists& zrDBase, QWidget* parent) : QDialog(parent), zr_(zrDBase) {
    setObjectName(QStringLiteral("fmAnDiag"));
    setWindowTitle(QString::fromUtf8(kCaption));
    buildLayout();
}

TfmAnDiag::~TfmAnDiag() = default;

void TfmAnDiag::buildLayout() {
    using platform::widgets::checkBox;
    using platform::widgets::named;
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);

    RxDBGrid1 = named(new platform::widgets::DataGrid(this), "RxDBGrid1");
    RxDBGrid1->setToolTip(QStringLiteral("Двойной щелчок отмечает ЛПУ или снимает отметку"));
    ShowListColumns(RxDBGrid1, *zr_.LPUSQL(), {kLpuName}, this);
    RxDBGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    RxDBGrid1->view()->horizontalHeader()->setStretchLastSection(true);
    // The test reads marked_ each time it is asked, so code that changes the marks only has to
    // call restyle for the grey rows to follow.
    GreyMarkedRows(RxDBGrid1, *zr_.LPUSQL(),
                   [this](const QVariant& id) { return marked_.count(id.toInt()) != 0; });
    // The grid moves the shared list while the form is open; its opener
    // puts the main window's institution back.
    FollowSharedList(RxDBGrid1, *zr_.LPUSQL(), this);
    // The shared list is moved first because RxDBGrid1DblClick takes the ID from its current row,
    // not from the row that was activated.
    connect(RxDBGrid1, &platform::widgets::DataGrid::rowActivated, this, [this](int row) {
        zr_.LPUSQL()->setCurrentRow(row);
        RxDBGrid1DblClick();
    });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("Снять все отметки"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &TfmAnDiag::N1Click);
    // Without this policy Qt does not emit customContextMenuRequested, and the menu would not
    // open.
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RxDBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(RxDBGrid1->mapToGlobal(at)); });
    body->addWidget(RxDBGrid1, 1);

    auto* right = new QVBoxLayout;
    GroupBox1 = named(new QGroupBox(QStringLiteral("Принадлежность ЛПУ"), this), "GroupBox1");
    auto* groups = new QVBoxLayout(GroupBox1);
    CheckBox1 = checkBox(GroupBox1, "CheckBox1", QStringLiteral("ЦРБ"));
    CheckBox2 = checkBox(GroupBox1, "CheckBox2", QStringLiteral("г.Тальмир"));
    CheckBox3 = checkBox(GroupBox1, "CheckBox3", QStringLiteral("г.Зелвинск"));
    CheckBox4 = checkBox(GroupBox1, "CheckBox4", QStringLiteral("Областные"));
    CheckBox5 = checkBox(GroupBox1, "CheckBox5", QStringLiteral("Вся область"));
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) {
        groups->addWidget(box);
    }
    // An untouched form asks for the whole region.
    CheckBox5->setChecked(true);
    right->addWidget(GroupBox1);

    GroupBox2 = named(new QGroupBox(QStringLiteral("Период"), this), "GroupBox2");
    auto* period = new QHBoxLayout(GroupBox2);
    ComboBox1 = named(new QComboBox(GroupBox2), "ComboBox1");
    ComboBox2 = named(new QComboBox(GroupBox2), "ComboBox2");
    for (QComboBox* combo : {ComboBox1, ComboBox2}) {
        // Items go in by month order, so the index plus one is the month number; BitBtn1Click
        // relies on this.
        for (int m = 1; m <= 12; ++m) {
            combo->addItem(core::MonthName(m));
        }
        combo->setMaxVisibleItems(12);
        period->addWidget(combo);
    }
    // The period starts as the full year, January to December.
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(11);
    right->addWidget(GroupBox2);
    right->addStretch(1);
    body->addLayout(right);

    auto* bottom = new QHBoxLayout;
    pb1 = named(new QProgressBar(this), "pb1");
    pb1->setVisible(false);
    bottom->addWidget(pb1, 1);
    bottom->addStretch();
    BitBtn1 = platform::widgets::pushButton(this, "BitBtn1", QStringLiteral("Расчет"));
    BitBtn2 = platform::widgets::pushButton(this, "BitBtn2", QStringLiteral("Выход"));
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    top->addLayout(bottom);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmAnDiag::BitBtn1Click);
    // Leaving goes through reject, so this button too has no effect during a calculation, though
    // it stays enabled.
    connect(BitBtn2, &QPushButton::clicked, this, &TfmAnDiag::reject);
    resize(720, 520);
}

void TfmAnDiag::RxDBGrid1DblClick() {
    const QVariant id = zr_.LPUSQL()->value(QStringLiteral("ID"));
    if (!id.isValid()) {
        return;
    }
    // erase returns how many entries it removed, so 0 means the institution was not marked and it
    // is added. With 3 and 7 marked, a double click on 7 leaves 3, and another brings 7 back.
    if (marked_.erase(id.toInt()) == 0) {
        marked_.insert(id.toInt());
    }
    RxDBGrid1->restyle();
}

void TfmAnDiag::N1Click() {
    marked_.clear();
    RxDBGrid1->restyle();
}

void TfmAnDiag::BitBtn1Click() {
    // Events are processed during the calculation, so this handler can be entered again before the
    // first call has returned.
    if (running_) {
        return;
    }
    // Tied to the scope, so the early returns and exceptions below also end the running state.
    RunningGuard guard(running_, BitBtn1);
    try {
        MorbidityRequest request;
        // Read anew for each run, so changes to the diagnosis groups made while the window exists
        // are taken in.
        request.groups = ReadDiagGroups(zr_.MainSDB());
        if (request.groups.isEmpty()) {
            platform::ui::showMessage({QStringLiteral("Справочник групп диагнозов пуст!"),
                                       QStringLiteral("Ошибка"), platform::ui::Icon::Error},
                                      this);
            return;
        }
        request.lpus.wholeRegion = CheckBox5->isChecked();
        // The position in this array gives the group number, g + 1: CheckBox3 stands at index 2
        // and adds group 3. Reordering the boxes would change which institutions are counted.
        const QCheckBox* groupBoxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
        for (int g = 0; g < 4; ++g) {
            if (groupBoxes[g]->isChecked()) {
                request.lpus.groups.insert(g + 1);
            }
        }
        // A copy of the marks goes into the request, so toggling a row while events are processed
        // does not alter the run under way.
        request.lpus.marked = marked_;
        if (request.lpus.empty()) {
            platform::ui::showMessage(
                {QStringLiteral("Не выбрано ни одно ЛПУ или тип вывода по принадлежности ЛПУ!"),
                 QStringLiteral("Внимание"), platform::ui::Icon::Warning},
                this);
            return;
        }
        // A combo with nothing chosen has index -1, which becomes 0 and is refused below. March to
        // January gives 3 and 1 and is refused as well; the same month twice is accepted.
        const int from = ComboBox1->currentIndex() + 1;
        const int to = ComboBox2->currentIndex() + 1;
        if (from < 1 || to < 1 || to < from) {
            platform::ui::showMessage(
                {QStringLiteral("Для расчета требуется задать корректный период, "
                                "соответствующий хронологической последовательности времени"),
                 QStringLiteral("Внимание"), platform::ui::Icon::Warning},
                this);
            return;
        }
        // Both dates are the first day of their month, the end included: March to May is sent as 1
        // March and 1 May, not 31 May.
        request.from = QDate(core::runState().workYear(), from, 1);
        request.to = QDate(core::runState().workYear(), to, 1);

        pb1->setVisible(true);
        // An empty range turns the bar into a busy indicator, since no count of steps is reported
        // here.
        pb1->setRange(0, 0);
        // The callback keeps the window painted during the work, but it also lets clicks and keys
        // through, which is why running_ is needed.
        const MorbidityResult result =
            ComputeMorbidity(zr_.MainSDB(), request, [] { QCoreApplication::processEvents(); });
        // Hidden before the result is examined, so the bar is gone by the time the message about
        // missing registers appears.
        pb1->setVisible(false);
        if (result.institutions.empty()) {
            platform::ui::showMessage(
                {QStringLiteral("За выбранный период у выбранных ЛПУ нет принятых реестров. "
                                "Измените период или выбор ЛПУ."),
                 QStringLiteral("Внимание"), platform::ui::Icon::Warning},
                this);
            return;
        }
        auto book =
            MakeMorbidityWorkbook(result, core::runState().excelPath(),
                                  MorbidityTitle(ComboBox1->currentText(), ComboBox2->currentText(),
                                                 core::runState().workYear()));
        book->show();
    } catch (const std::exception& error) {
        // An exception from the calculation skips the normal hiding above, so the bar is put away
        // here too.
        pb1->setVisible(false);
        ReportRunFailure(error, this);
    }
}

// Escape and the window's close button also arrive here through QDialog. Ignoring them during a
// run keeps the window open until the calculation under way has returned.
void TfmAnDiag::reject() {
    if (!running_) {
        QDialog::reject();
    }
}

} // namespace workbooks

namespace workbooks {

// The returned call holds a guarded pointer because the main window owns the form and may destroy
// it first; the call then does nothing. The shared lists are held by plain reference and have to
// outlive the call.
std::function<void()> InstallAnDiag(core::TMainForm& mainForm) {
    auto* form = new TfmAnDiag(*mainForm.ZrDBase, &mainForm);
    QPointer<TfmAnDiag> guarded(form);
    return [guarded, &zr = *mainForm.ZrDBase] {
        if (guarded) {
            // Declared before the modal loop so that it lasts until the window closes: moving
            // through the grid moves the shared list, and the earlier row is put back afterwards.
            const core::KeepCurrentRow keep(*zr.LPUSQL());
            platform::ui::execModal(*guarded);
        }
    };
}

} // namespace workbooks
