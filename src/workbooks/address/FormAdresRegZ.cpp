/*
 * Lets the user choose a period and an institution and fills the address list workbook for them.
 * Options takes the period from the form and the institution from the current row of the LPUSQL
 * dataset. BitBtn2Click checks the period, opens the template, has FillAddressList write the rows
 * while Label1 counts them, and then shows the workbook.
 */
#include "workbooks/address/FormAdresRegZ.h"

#include "workbooks/kit/PeriodForm.h"
#include "workbooks/kit/ReportFormKit.h"

#include "core/data/ReportQueries.h"
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace workbooks {

TfAdresRegZ::TfAdresRegZ(core::ReportQueries& zrDBase, QWidget* parent)
    : PeriodListForm(zrDBase, parent) {
    setObjectName(QStringLiteral("fAdresRegZ"));
    setWindowTitle(QStringLiteral("Выборка для анализа МЗ по адресу регистрации застрахованного"));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    QVBoxLayout* choices = buildFrame(body, "Label2", "Label3");
    BindLpuGrid(DBGridLPU1, zr_, this);
    // The list is always of the institution under the cursor; the box stays
    // as a reminder of that and cannot be ticked.
    AllLPU = platform::widgets::checkBox(this, "AllLPU", QStringLiteral("все ЛПУ"));
    AllLPU->setEnabled(false);
    connect(AllLPU, &QCheckBox::clicked, this, &TfAdresRegZ::AllLPUClick);
    choices->addWidget(AllLPU);
    top->addLayout(body, 1);
    Label1 = platform::widgets::label(this, "Label1");
    top->addWidget(Label1);
    connect(BitBtn2, &QPushButton::clicked, this, &TfAdresRegZ::BitBtn2Click);
    resize(720, 460);
}

// Puts the grid on the row where LPUSQL stands before the window appears, so the marked
// institution is the one Options will read.
void TfAdresRegZ::showEvent(QShowEvent* event) {
    DBGridLPU1->setCurrentSourceRow(zr_.LPUSQL()->currentRow());
    QDialog::showEvent(event);
}

void TfAdresRegZ::AllLPUClick() {
    DBGridLPU1->setEnabled(!AllLPU->isChecked());
}

AddressListOptions TfAdresRegZ::Options() const {
    AddressListOptions o;
    readPeriod(o);
    o.lpuId = zr_.LPUSQL()->value(QStringLiteral("ID")).toInt();
    return o;
}

void TfAdresRegZ::BitBtn2Click() {
    namespace ui = platform::ui;
    const AddressListOptions options = Options();
    if (const auto problem = PeriodProblem(options.fromMonth, options.toMonth)) {
        ShowText(*problem, this);
        return;
    }
    // The progress callback calls processEvents, which lets clicks through during the run; the
    // disabled button keeps a second run from starting inside the first.
    BitBtn2->setEnabled(false);
    try {
        std::unique_ptr<platform::sheet::Workbook> book =
            OpenReportTemplate(core::runState().excelPath(), QStringLiteral("t26.xlt"));
        FillAddressList(zr_, *book, options, [this](int done, int total) {
            Label1->setText(QStringLiteral("Обработано %1 из %2 записей").arg(done).arg(total));
            QCoreApplication::processEvents();
        });
        ShowText(QStringLiteral("Формирование завершено"), this);
        book->show();
    } catch (const std::exception& error) {
        // An exception during the filling destroys the unfinished workbook unshown, and control
        // then goes on to enable the button again.
        ReportFormFailure(error, this);
    }
    BitBtn2->setEnabled(true);
}

} // namespace workbooks
