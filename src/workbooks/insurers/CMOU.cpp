/*
 * Asks for a span of months and builds the per-insurer workbook for it. A click on the button
 * collects the choice through Options, has it checked by PeriodProblem, then opens the template,
 * reads the figures, writes them and shows the book, in that order.
 */
#include "workbooks/insurers/CMOU.h"

#include "workbooks/kit/PeriodForm.h"
#include "workbooks/kit/ReportFormKit.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/main/AppErrorHandler.h"
#include "platform/sheet/Workbook.h"
#include "platform/widgets/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

namespace workbooks {

TFCMO::TFCMO(platform::fb::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    using platform::widgets::named;
    setObjectName(QStringLiteral("FCMO"));
    setWindowTitle(QStringLiteral("Статистика пролеченного местного населения по СМО в разрезе "
                                  "ЛПУ"));
    auto* grid = new QGridLayout(this);
    ComboBox3 = named(new QComboBox(this), "ComboBox3");
    ComboBox4 = named(new QComboBox(this), "ComboBox4");
    // Both lists start with nothing selected; the choice is not judged until the button is
    // pressed.
    for (QComboBox* combo : {ComboBox3, ComboBox4}) {
        for (int m = 1; m <= 12; ++m) {
            combo->addItem(core::MonthName(m), m);
        }
        combo->setCurrentIndex(-1);
    }
    grid->addWidget(platform::widgets::label(this, "Label1", QStringLiteral("Период")), 0, 0, 1, 4);
    grid->addWidget(platform::widgets::label(this, "Label2", QStringLiteral("с")), 1, 0);
    grid->addWidget(ComboBox3, 1, 1);
    grid->addWidget(platform::widgets::label(this, "Label3", QStringLiteral("по")), 1, 2);
    grid->addWidget(ComboBox4, 1, 3);
    Button1 = platform::widgets::pushButton(this, "Button1", QStringLiteral("Рассчитать"));
    grid->addWidget(Button1, 2, 3);
    connect(Button1, &QPushButton::clicked, this, &TFCMO::Button1Click);
}

PerInsurerOptions TFCMO::Options() const {
    PerInsurerOptions o;
    ReadMonthPeriod(o, ComboBox3, ComboBox4);
    return o;
}

void TFCMO::Button1Click() {
    // Taken once, so the check, the query and the headings all work from the same period.
    const PerInsurerOptions options = Options();
    if (const auto problem = PeriodProblem(options.fromMonth, options.toMonth)) {
        ShowText(*problem, this);
        return;
    }
    Button1->setEnabled(false);
    try {
        std::unique_ptr<platform::sheet::Workbook> book =
            OpenReportTemplateOrNew(core::runState().excelPath(), QStringLiteral("t23.xlt"));
        // The data is read in full before the writer starts, so a failed query leaves no
        // half-filled sheets. The book is shown only at the end; after an error it is dropped
        // unseen with its pointer.
        WritePerInsurerWorkbook(*book, ReadPerInsurer(db_, options), options);
        book->show();
    } catch (const std::exception& error) {
        core::HandleAppError(error, this);
    }
    // Reached after success and after a reported error alike, so the user can try again.
    Button1->setEnabled(true);
}

} // namespace workbooks
