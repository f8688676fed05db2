/*
 * Shows a form that counts case sheets for a period, kinds of care and a payment source, and
 * exports the counts to Excel. The controls are gathered into SheetCountOptions, checked, and
 * passed to the counting functions; the resulting rows are kept together with the options they
 * were counted for. The grid and the workbook are both filled from those kept rows, so a
 * calculation has to succeed before the export is offered.
 */
#include "workbooks/sheets/FormCMTL.h"

#include "workbooks/kit/PeriodForm.h"
#include "workbooks/kit/ReportFormKit.h"

#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "core/main/AppErrorHandler.h"
#include "platform/sheet/Workbook.h"
#include "platform/widgets/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace workbooks {

namespace {

// The nine captions must match the nine columns sg1 is created with: a name, then a count and a
// percentage for each of four sheet numbers.
const QStringList& gridHeader() {
    static const QStringList header{QStringLiteral("Наименование"), QStringLiteral("1 МТЛ, абс."),
                                    QStringLiteral("1 МТЛ, %"),     QStringLiteral("2 МТЛ, абс."),
                                    QStringLiteral("2 МТЛ, %"),     QStringLiteral("3 МТЛ, абс."),
                                    QStringLiteral("3 МТЛ, %"),     QStringLiteral("4 МТЛ, абс."),
                                    QStringLiteral("4 МТЛ, %")};
    return header;
}

} // namespace

// The Qt::Window flag makes this a separate window even when it has a parent, which still owns and
// deletes it. The lists are held by reference and must outlive the form.
TFormColMTL::TFormColMTL(core::SharedLists& zrDBase, QWidget* parent)
    : QWidget(parent, Qt::Window), zr_(zrDBase) {
    using platform::widgets::named;
    setObjectName(QStringLiteral("FormColMTL"));
    setWindowTitle(QStringLiteral("Анализ количества МТЛ (ЭКСП5)"));
    auto* top = new QVBoxLayout(this);
    auto* params = named(new QGroupBox(QStringLiteral("Параметры"), this), "GroupBox1");
    auto* paramsLayout = new QHBoxLayout(params);
    auto* months = new QGridLayout;
    cbFrom = named(new QComboBox(params), "cbFrom");
    cbTo = named(new QComboBox(params), "cbTo");
    FillMonthCombo(cbFrom, zr_);
    FillMonthCombo(cbTo, zr_);
    months->addWidget(platform::widgets::label(params, "Label1", QStringLiteral("Период")), 0, 0, 1,
                      2);
    months->addWidget(platform::widgets::label(params, "Label2", QStringLiteral("с")), 1, 0);
    months->addWidget(cbFrom, 1, 1);
    months->addWidget(platform::widgets::label(params, "Label3", QStringLiteral("по")), 2, 0);
    months->addWidget(cbTo, 2, 1);
    paramsLayout->addLayout(months);

    auto* kinds = named(new QGroupBox(QStringLiteral(" Тип стационара "), params), "cg1");
    auto* kindsLayout = new QVBoxLayout(kinds);
    const char* kindNames[] = {"кругл.", "днев. при полик.", "на дому", "стац. при стац."};
    // The index k is also the index into careKinds in Options(), so the order of the captions
    // decides which kind a box selects.
    for (int k = 0; k < 4; ++k) {
        cg1[k] = new QCheckBox(QString::fromUtf8(kindNames[k]), kinds);
        cg1[k]->setObjectName(QStringLiteral("cg1_%1").arg(k));
        kindsLayout->addWidget(cg1[k]);
    }
    cg1[0]->setChecked(true);
    paramsLayout->addWidget(kinds);

    auto* payment = new QVBoxLayout;
    RadioButton1 = platform::widgets::radio(params, "RadioButton1", QStringLiteral("ОМС"));
    RadioButton2 = platform::widgets::radio(params, "RadioButton2", QStringLiteral("Бюджет"));
    RadioButton3 = platform::widgets::radio(params, "RadioButton3", QStringLiteral("ОМС+Бюджет"));
    // The group allows one button at a time. None is checked at first, so the payment stays None
    // until Enter() or the user picks one.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3}) {
        group->addButton(button);
        payment->addWidget(button);
    }
    paramsLayout->addLayout(payment);
    auto* buttons = new QVBoxLayout;
    RzBitBtn2 = platform::widgets::pushButton(params, "RzBitBtn2", QStringLiteral("Расчёт"));
    RzBitBtn3 = platform::widgets::pushButton(params, "RzBitBtn3", QStringLiteral("Excel"));
    RzBitBtn1 = platform::widgets::pushButton(params, "RzBitBtn1", QStringLiteral("Выход"));
    // There is nothing to export yet; RzBitBtn2Click enables the button after the first successful
    // calculation.
    RzBitBtn3->setEnabled(false);
    buttons->addWidget(RzBitBtn2);
    buttons->addWidget(RzBitBtn3);
    buttons->addWidget(RzBitBtn1);
    paramsLayout->addLayout(buttons);
    top->addWidget(params);

    auto* counts = named(new QGroupBox(QStringLiteral(" Кол-во МТЛ "), this), "GroupBox2");
    auto* countsLayout = new QVBoxLayout(counts);
    sg1 = named(new QTableWidget(1, 9, counts), "sg1");
    sg1->setHorizontalHeaderLabels(gridHeader());
    sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg1->verticalHeader()->setVisible(false);
    for (int c = 1; c < sg1->columnCount(); ++c) {
        sg1->setColumnWidth(c, 80);
    }
    countsLayout->addWidget(sg1);
    top->addWidget(counts, 1);

    connect(RzBitBtn2, &QPushButton::clicked, this, &TFormColMTL::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TFormColMTL::RzBitBtn3Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TFormColMTL::close);
    resize(860, 480);
}

void TFormColMTL::Enter() {
    // A payment mode other than 1 or 2 leaves the buttons as they were, including an earlier
    // choice of the user.
    if (core::runState().payMode() == 1) {
        RadioButton1->setChecked(true);
    } else if (core::runState().payMode() == 2) {
        RadioButton2->setChecked(true);
    }
    show();
    // Calling show() on a window that is already open does not bring it forward, so it is raised
    // and activated as well.
    raise();
    activateWindow();
}

SheetCountOptions TFormColMTL::Options() const {
    SheetCountOptions o;
    ReadMonthPeriod(o, cbFrom, cbTo);
    o.payMode = core::runState().payMode();
    for (int k = 0; k < 4; ++k) {
        o.careKinds[k] = cg1[k]->isChecked();
    }
    // The payment comes from the buttons, while payMode above comes from the run's state; the two
    // can differ once the user picks another button.
    o.payment = RadioButton1->isChecked()   ? SheetPayment::Oms
                : RadioButton2->isChecked() ? SheetPayment::Budget
                : RadioButton3->isChecked() ? SheetPayment::OmsAndBudget
                                            : SheetPayment::None;
    return o;
}

void TFormColMTL::RzBitBtn2Click() {
    const SheetCountOptions options = Options();
    if (const auto problem = SheetCountProblem(options)) {
        ShowText(*problem, this);
        return;
    }
    try {
        // The rows are replaced only once counting and layout have both succeeded. If either
        // throws, the previous rows, their options and the grid stay as they were and still match
        // each other.
        result_ = SheetCountGrid(CountCasesBySheets(zr_.MainSDB(), options));
        resultOptions_ = options;
    } catch (const std::exception& error) {
        core::HandleAppError(error, this);
        return;
    }
    showResult();
    RzBitBtn3->setEnabled(true);
}

void TFormColMTL::showResult() {
    sg1->clearContents();
    // At least one row is kept, so an empty result shows a blank line under the header.
    // clearContents() before it removes old items but not the header captions.
    sg1->setRowCount(std::max<int>(static_cast<int>(result_.size()), 1));
    for (int r = 0; r < result_.size(); ++r) {
        for (int c = 0; c < result_.at(r).size(); ++c) {
            auto* item = new QTableWidgetItem(result_.at(r).at(c));
            if (c > 0) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The table takes ownership of the item, and clearContents() deletes it at the next
            // calculation.
            sg1->setItem(r, c, item);
        }
    }
    sg1->setColumnWidth(0, 150);
    for (int c = 1; c < sg1->columnCount(); ++c) {
        sg1->setColumnWidth(c, 80);
    }
}

void TFormColMTL::RzBitBtn3Click() {
    try {
        std::unique_ptr<platform::sheet::Workbook> book =
            OpenReportTemplateOrNew(core::runState().excelPath(), QStringLiteral("t28.xlt"));
        // Uses the stored options and not the current controls: after a calculation the user may
        // change the period or the boxes, and the workbook must still describe the rows it
        // contains.
        WriteSheetCountWorkbook(*book, result_, resultOptions_);
        book->show();
    } catch (const std::exception& error) {
        // Errors are handled here because an exception must not pass out of a slot into Qt's event
        // loop.
        core::HandleAppError(error, this);
    }
}

} // namespace workbooks
