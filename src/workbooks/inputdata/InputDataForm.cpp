/*
 * Shows a dialog with a month list and runs the export for the chosen month and the current work
 * year. The export runs on the interface thread and lets events through between sheets, so
 * running_ marks the time it takes: BitBtn1Click refuses a second start and reject refuses to
 * close while it is set. BusyGuard sets and clears that mark together with the cursor and the
 * button. InstallInputData ties the dialog to a menu item and builds a new one for each use.
 */
#include "workbooks/inputdata/InputDataForm.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "core/main/AppErrorHandler.h"
#include "core/main/MainFormU.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace workbooks {

namespace {

// The wait cursor and the greyed button of a running export, undone however
// it ends.
class BusyGuard {
public:
    // The flag is the form's own running_, held by reference, so the form and the button must
    // outlive the guard.
    BusyGuard(bool& flag, QWidget* button) : flag_(flag), button_(button) {
        flag_ = true;
        button_->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyGuard() { release(); }
    // May be called early; the flag makes the later call from the destructor do nothing. Override
    // cursors are stacked, so the one set here must be restored exactly once.
    void release() {
        if (flag_) {
            QApplication::restoreOverrideCursor();
            button_->setEnabled(true);
            flag_ = false;
        }
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& flag_;
    QWidget* button_;
};

} // namespace

TfmInputData::TfmInputData(core::SharedLists& zrDBase, QWidget* parent)
    : QDialog(parent), zr_(zrDBase) {
    using platform::widgets::named;
    setObjectName(QStringLiteral("fmInputData"));
    setWindowTitle(QStringLiteral("Выгрузка в файл"));
    auto* top = new QVBoxLayout(this);
    GroupBox1 = named(new QGroupBox(QStringLiteral("Выберите отчетный месяц"), this), "GroupBox1");
    auto* box = new QHBoxLayout(GroupBox1);
    lcMonth = named(new QComboBox(GroupBox1), "lcMonth");
    // The name comes from the MONTH list when that is open and has one, else from the built-in
    // names. The month number is kept as item data, so the export does not depend on the text
    // shown.
    for (int m = 1; m <= 12; ++m) {
        QString name;
        if (zr_.MONTH() != nullptr && zr_.MONTH()->isOpen()) {
            name = zr_.MONTH()
                       ->lookup(QStringLiteral("ID"), m, QStringLiteral("NAME"))
                       .toString()
                       .trimmed();
        }
        lcMonth->addItem(name.isEmpty() ? core::CapitalizeFirst(core::MonthName(m)) : name, m);
    }
    lcMonth->setMaxVisibleItems(12);
    lcMonth->setCurrentIndex(0);
    box->addWidget(lcMonth);
    top->addWidget(GroupBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = platform::widgets::pushButton(this, "BitBtn1", QStringLiteral("OK"));
    BitBtn2 = platform::widgets::pushButton(this, "BitBtn2", QStringLiteral("Отмена"));
    BitBtn1->setDefault(true);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmInputData::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, 130);
}

TfmInputData::~TfmInputData() = default;

// 0 means no month is chosen; BitBtn1Click then does nothing.
int TfmInputData::month() const {
    return lcMonth->currentIndex() < 0 ? 0 : lcMonth->currentData().toInt();
}

void TfmInputData::BitBtn1Click() {
    if (running_ || month() == 0) {
        return;
    }
    InputDataOutcome outcome;
    {
        // The inner block ends before any result message, so the user reads it with the normal
        // cursor and an enabled button.
        BusyGuard busy(running_, BitBtn1);
        try {
            outcome = ExportInputData(zr_.MainSDB(), InputDataPathSetting(zr_.IniFile()), month(),
                                      core::runState().workYear(), converter,
                                      [] { QApplication::processEvents(); });
        } catch (const std::exception& error) {
            // The guard is still alive inside this handler; without the early release the error
            // would be shown under the wait cursor.
            busy.release();
            core::HandleAppError(error, this);
            return;
        }
    }
    // The note is passed over here: ExportInputData may have set it before the failure, and it
    // speaks of data already written.
    if (outcome.problem) {
        platform::ui::showMessage(
            {*outcome.problem, QStringLiteral("Выгрузка в файл"), platform::ui::Icon::Warning},
            this);
        return;
    }
    QString text = QStringLiteral("Данные за %1 %2 г. записаны в книгу \"%3\".")
                       .arg(core::MonthName(month()))
                       .arg(core::runState().workYear())
                       .arg(QDir::toNativeSeparators(outcome.written));
    if (!outcome.note.isEmpty()) {
        text += u'\n' + outcome.note;
    }
    platform::ui::showMessage(
        {text, QStringLiteral("Выгрузка в файл"), platform::ui::Icon::Information}, this);
    if (platform::sheet::Workbook::desktopOpening()) {
        platform::sheet::Workbook::present(outcome.written);
    }
}

// Cancel, Esc and the window's close button all arrive here. Ignoring them during an export keeps
// the dialog open until the running BitBtn1Click has finished with it.
void TfmInputData::reject() {
    if (!running_) {
        QDialog::reject();
    }
}

void InstallInputData(core::TMainForm& mainForm) {
    QAction* action = mainForm.menuItem(QStringLiteral("N59"));
    if (action == nullptr) {
        return;
    }
    action->setEnabled(true);
    // The main form is the context object, so the connection goes when it does and the captured
    // reference cannot outlive it.
    QObject::connect(action, &QAction::triggered, &mainForm, [&mainForm] {
        // Made for one use and gone afterwards, however the use ends.
        TfmInputData form(*mainForm.ZrDBase, &mainForm);
        platform::ui::execModal(form);
    });
}

} // namespace workbooks
