/*
 * Lets the user pick two months and builds the workbook on coronary and stroke cases for them.
 * InstallOksOnmk makes one dialog for the main window and ties it to a menu item; a press of the
 * start button checks the months, then the acts database, then runs the report and shows the
 * workbook. The report calls back with its progress, and that callback lets Qt handle events in
 * the middle of the run. `running_` is therefore what keeps out a second start or a close while
 * the run goes on.
 */
#include "workbooks/oks/OksOnmkForm.h"

#include "workbooks/kit/FormRun.h"
#include "workbooks/kit/GeneratorRun.h"
#include "workbooks/oks/OksOnmkReport.h"

#include "core/data/ActsLink.h"
#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/main/MainFormU.h"
#include "platform/acts/ActsError.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace workbooks {

namespace {

constexpr const char* kCaption =
    "Сведения об ОКС и ОНМК по результатам экспертизы качества медицинской помощи";
constexpr const char* kNotBuilt = "Сведения об ОКС и ОНМК не сформированы.";

} // namespace

TfmOKS_ONMK::TfmOKS_ONMK(core::ActsLink& zrDBase, QWidget* parent) : QDialog(parent), zr_(zrDBase) {
    using platform::widgets::named;
    setObjectName(QStringLiteral("fmOKS_ONMK"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto* top = new QVBoxLayout(this);
    pnl1 = named(new QFrame(this), "pnl1");
    pnl1->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(pnl1);
    lb1 = platform::widgets::label(pnl1, "lb1", QStringLiteral("От"));
    lb2 = platform::widgets::label(pnl1, "lb2", QStringLiteral("До"));
    dateFrom = named(new QComboBox(pnl1), "dateFrom");
    dateTo = named(new QComboBox(pnl1), "dateTo");
    for (QComboBox* combo : {dateFrom, dateTo}) {
        // Month m sits at index m - 1; btnStartClick relies on this when it adds 1.
        for (int m = 1; m <= 12; ++m) {
            combo->addItem(core::CapitalizeFirst(core::MonthName(m)));
        }
        combo->setMaxVisibleItems(12);
        combo->setCurrentIndex(0);
    }
    btnStart = platform::widgets::pushButton(pnl1, "btnStart", QStringLiteral("Сформировать"));
    row->addWidget(lb1);
    row->addWidget(dateFrom);
    row->addWidget(lb2);
    row->addWidget(dateTo);
    row->addStretch();
    row->addWidget(btnStart);
    top->addWidget(pnl1);
    top->addStretch();
    pb1 = named(new QProgressBar(this), "pb1");
    pb1->setValue(0);
    top->addWidget(pb1);
    connect(btnStart, &QPushButton::clicked, this, &TfmOKS_ONMK::btnStartClick);
    resize(560, 130);
}

TfmOKS_ONMK::~TfmOKS_ONMK() = default;

// btnStartClick dereferences con1() after this, so a missing connection has to end here with
// false. An open connection is used again, a closed one is opened, and a failed opening is told
// with the connection's description.
bool TfmOKS_ONMK::actsReachable() {
    if (!zr_.con1()) {
        platform::ui::showMessage(
            {QStringLiteral("Не задано подключение к базе актов экспертиз (параметр AKTConStr "
                            "раздела [Params] файла trellant.ini). ") +
                 QString::fromUtf8(kNotBuilt),
             QStringLiteral("Ошибка"), platform::ui::Icon::Warning},
            this);
        return false;
    }
    if (zr_.con1()->isOpen()) {
        return true;
    }
    try {
        zr_.con1()->open();
        return true;
    } catch (const platform::acts::ActsError& error) {
        platform::ui::showMessage(
            {QStringLiteral("Нет подключения к базе актов экспертиз (%1): %2\n")
                     .arg(zr_.con1()->description(), error.message()) +
                 QString::fromUtf8(kNotBuilt),
             QStringLiteral("Ошибка"), platform::ui::Icon::Warning},
            this);
        return false;
    }
}

void TfmOKS_ONMK::btnStartClick() {
    if (running_) {
        return;
    }
    const int from = dateFrom->currentIndex() + 1;
    const int to = dateTo->currentIndex() + 1;
    // An empty choice has index -1 and becomes month 0, which the first tests catch. Equal months
    // pass and give one month.
    if (from < 1 || to < 1 || to < from) {
        platform::ui::showMessage(
            {QStringLiteral("Для расчета требуется задать корректный период, соответствующий "
                            "хронологической последовательности времени"),
             QStringLiteral("Информация"), platform::ui::Icon::Information},
            this);
        return;
    }
    if (!actsReachable()) {
        return;
    }
    // Made after the checks, so that a refused start does not touch `running_`.
    RunningGuard guard(running_, btnStart);
    try {
        auto book =
            MakeOksOnmkWorkbook(zr_.MainSDB(), *zr_.con1(), core::runState().excelPath(), from, to,
                                core::runState().workYear(), [this](int done, int total) {
                                    // The maximum is set first, because a QProgressBar ignores a
                                    // value outside its range. It is at least 1, since a range of
                                    // 0 to 0 would show the busy animation when there are no
                                    // cases.
                                    pb1->setMaximum(std::max(total, 1));
                                    pb1->setValue(done);
                                    QCoreApplication::processEvents();
                                });
        book->show();
    } catch (const std::exception& error) {
        ReportRunFailure(error, this);
    }
    // Reached after a reported failure as well, so the bar is empty for the next run.
    pb1->setValue(0);
}

// Escape and the window's close button come through here too, so ignoring the call keeps the
// dialog open while the report still reports to its bar.
void TfmOKS_ONMK::reject() {
    if (!running_) {
        QDialog::reject();
    }
}

void InstallOksOnmk(core::TMainForm& mainForm) {
    QAction* action = mainForm.menuItem(QStringLiteral("econOKS_ONMK"));
    if (action == nullptr) {
        return;
    }
    // The main window owns the dialog as its parent; the QPointer turns null when the dialog is
    // deleted, and the handler then does nothing. The same dialog opens each time and keeps the
    // chosen months. ZrDBase must be set before this call.
    QPointer<TfmOKS_ONMK> form = new TfmOKS_ONMK(*mainForm.ZrDBase, &mainForm);
    action->setEnabled(true);
    QObject::connect(action, &QAction::triggered, &mainForm, [form] {
        if (form) {
            platform::ui::execModal(*form);
        }
    });
}

} // namespace workbooks
