/*
 * A window that shows a summary of registers for a chosen month and kind of care, and prints it
 * into a workbook. BitBtn1Click gathers the choices, has ReadRegisterSummary fetch the rows, keeps
 * them in rows_ and shows them in the grid. BitBtn3Click prints from those kept rows without
 * reading the database again, so a summary must have been formed first; the print button stays
 * disabled until one with registers exists. Errors in either step go to HandleAppError and leave
 * the window open.
 */
#include "workbooks/summary/FormSvod.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/ReportFormKit.h"

#include "core/data/CommonU.h"
#include "core/data/DataConnections.h"
#include "core/data/RunState.h"
#include "core/main/AppErrorHandler.h"
#include "platform/sheet/Workbook.h"
#include "platform/widgets/Controls.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace workbooks {

// Qt::Window makes this a window of its own although it has a parent, which still owns it and
// deletes it. The DataConnections object is used by later clicks.
TSvodForm::TSvodForm(core::DataConnections& zrDBase, QWidget* parent)
    : QWidget(parent, Qt::Window), zr_(zrDBase) {
    using platform::widgets::named;
    setObjectName(QStringLiteral("SvodForm"));
    setWindowTitle(QStringLiteral("Сводная таблица отчётов"));
    auto* top = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    auto* kinds = named(new QGroupBox(QStringLiteral(" Тип стационара "), this), "GroupBox1");
    kinds->setToolTip(QStringLiteral("Выбор типа стационара"));
    auto* kindsLayout = new QVBoxLayout(kinds);
    // Button k stands for care kind k + 1, and the fifth for all kinds. CareKind relies on this
    // order.
    for (int k = 0; k < 5; ++k) {
        RadioButtonS[k] =
            new QRadioButton(k < 4 ? core::careKindCaption(k + 1) : QStringLiteral("все"), kinds);
        RadioButtonS[k]->setObjectName(QStringLiteral("RadioButtonS%1").arg(k + 1));
        kindsLayout->addWidget(RadioButtonS[k]);
    }
    RadioButtonS[0]->setChecked(true);
    controls->addWidget(kinds);
    auto* monthColumn = new QVBoxLayout;
    monthColumn->addWidget(
        platform::widgets::label(this, "Label1", QStringLiteral("Отчётный месяц:")));
    Monthcb = named(new QComboBox(this), "Monthcb");
    // The month number travels as item data, so the query does not depend on the caption or on the
    // index, which is one lower.
    for (int m = 1; m <= 12; ++m) {
        Monthcb->addItem(core::MonthName(m), m);
    }
    // No month is preselected; BitBtn1Click asks for one while the index is -1.
    Monthcb->setCurrentIndex(-1);
    monthColumn->addWidget(Monthcb);
    monthColumn->addStretch(1);
    controls->addLayout(monthColumn);
    auto* buttons = new QVBoxLayout;
    BitBtn1 = platform::widgets::pushButton(this, "BitBtn1", QStringLiteral("Сформировать"));
    BitBtn3 = platform::widgets::pushButton(this, "BitBtn3", QStringLiteral("Печать"));
    BitBtn2 = platform::widgets::pushButton(this, "BitBtn2", QStringLiteral("Закрыть"));
    // There are no rows to print yet. Only a summary that found registers enables the button.
    BitBtn3->setEnabled(false);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    controls->addLayout(buttons);
    controls->addStretch(1);
    top->addLayout(controls);

    SGSvod = named(new QTableWidget(0, 5, this), "SGSvod");
    SGSvod->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование"), QStringLiteral("Тип стационара"),
         QStringLiteral("Сумма по счет-фактуре"), QStringLiteral("Сумма расчетная"),
         QStringLiteral("Дата \"к оплате\"")});
    const int widths[] = {250, 130, 125, 93, 120};
    for (int c = 0; c < 5; ++c) {
        // A head is never cut: the column grows to it where the font needs.
        SGSvod->setColumnWidth(c,
                               std::max(widths[c], SGSvod->horizontalHeader()->sectionSizeHint(c)));
    }
    SGSvod->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGSvod->verticalHeader()->setVisible(false);
    top->addWidget(SGSvod, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &TSvodForm::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TSvodForm::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSvodForm::close);
    resize(900, 480);
}

// show() alone would not bring forward a window that is already open behind others, hence raise()
// and activateWindow().
void TSvodForm::Enter() {
    show();
    raise();
    activateWindow();
}

// Returns 1 to 4 for a single kind. The loop leaves the fifth button out, so its choice falls
// through to 0, meaning all kinds.
int TSvodForm::CareKind() const {
    for (int k = 0; k < 4; ++k) {
        if (RadioButtonS[k]->isChecked()) {
            return k + 1;
        }
    }
    return 0;
}

QString TSvodForm::HeadOfDepartment() const {
    return zr_.IniFile()
        .value(QStringLiteral("Params"), QStringLiteral("HeadOfDepartment"))
        .trimmed();
}

void TSvodForm::BitBtn1Click() {
    if (Monthcb->currentIndex() < 0) {
        ShowText(QStringLiteral("Выберите отчётный месяц"), this);
        return;
    }
    RegisterSummaryOptions options;
    options.month = Monthcb->currentData().toInt();
    options.careKind = CareKind();
    options.workYear = core::runState().workYear();
    RegisterSummary summary;
    try {
        // The result goes into a local first. If the read throws, rows_, the grid and the print
        // button still show the previous summary together.
        summary = ReadRegisterSummary(zr_.MainSDB(), options);
    } catch (const std::exception& error) {
        core::HandleAppError(error, this);
        return;
    }
    rows_ = summary.rows;
    // Kept with the rows because the controls may be changed before printing; the printed heading
    // then still matches the figures. The working year and the head of department are instead read
    // at the moment of printing.
    rowsCareKind_ = options.careKind;
    rowsMonth_ = Monthcb->currentText();
    SGSvod->clearContents();
    SGSvod->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(rows_.at(r).value(c));
            // A row with neither a kind of care nor an invoice sum carries just a caption, which
            // is how label rows are told from registers.
            if (c == 0 && rows_.at(r).value(1).isEmpty() && rows_.at(r).value(2).isEmpty()) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold); // a population label
            }
            if (c == 2 || c == 3) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The table takes ownership of the item, so it needs no delete; clearContents() frees
            // the items of the previous summary.
            SGSvod->setItem(r, c, item);
        }
    }
    // What can be printed is what was found, whichever way it was asked for.
    BitBtn3->setEnabled(summary.registers > 0);
}

void TSvodForm::BitBtn3Click() {
    try {
        // The fund keeps the form as a workbook; the build makes it a template.
        std::unique_ptr<platform::sheet::Workbook> book;
        // Only a missing t17.xls leads to the second attempt with t17.xlt. Any other failure, or
        // one in the second attempt, passes to the outer handler.
        try {
            book = OpenReportTemplate(core::runState().excelPath(), QStringLiteral("t17.xls"));
        } catch (const ReportTemplateMissing&) {
            book = OpenReportTemplateOrNew(core::runState().excelPath(), QStringLiteral("t17.xlt"));
        }
        WriteRegisterSummary(*book, rows_, rowsCareKind_, rowsMonth_, core::runState().workYear(),
                             HeadOfDepartment(), QDateTime::currentDateTime());
        // Shown after all the writing, so a failure in WriteRegisterSummary skips this call and no
        // half-filled book is presented.
        book->show();
    } catch (const std::exception& error) {
        core::HandleAppError(error, this);
    }
}

} // namespace workbooks
