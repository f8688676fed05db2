/*
 * Shows one report's cases grouped by company and prints the same table to a new workbook.
 * Enter2Company takes the current report, loads its breakdown, fills the grid and the head, and
 * only then runs the dialog modally. Printing reads the model that Enter2Company filled, so it
 * repeats what was loaded at the last opening and runs no query of its own.
 */
#include "register/breakdowns/FormCompanyU.h"

#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/breakdowns/BreakdownHead.h"
#include "register/kit/ReestrSql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace reg {
namespace widgets = platform::widgets;

// The trailing true marks COST as a money column; the other columns keep the default.
TFormCompany::TFormCompany(core::SharedLists& zrDBase, QWidget* parent)
    : BreakdownWindow(zrDBase,
                      {{QStringLiteral("COMP_NAME"), QStringLiteral("Наименование компании")},
                       {QStringLiteral("POLIS"), QStringLiteral("Код")},
                       {QStringLiteral("COUNT"), QStringLiteral("Больных")},
                       {QStringLiteral("PCNT"), QStringLiteral("%")},
                       {QStringLiteral("KDMTL"), QStringLiteral("К-д")},
                       {QStringLiteral("COST"), QStringLiteral("Стоимость, руб"), true}},
                      parent) {
    setObjectName(QStringLiteral("FormCompany"));
    setWindowTitle(QStringLiteral("Реестр по компаниям"));
    buildLayout();
}

void TFormCompany::buildLayout() {
    // This label has to exist before buildHead, which receives the pointer by value in its list of
    // lines.
    LabelCOST = BreakdownValueLabel(this, "LabelCOST");
    QVBoxLayout* layout = buildHead({{QStringLiteral("Сумма по счету:"), LabelFACT},
                                     {QStringLiteral("Рассчитанная сумма:"), LabelCALC},
                                     {QStringLiteral("Разница:"), LabelCOST},
                                     {QStringLiteral("Больных:"), LabelILL},
                                     {QStringLiteral("Койко-дней:"), LabelKD}});
    // POLIS is hidden from the user but still reaches WriteCompanySheet through the model's table.
    RxDBGrid1 = addGrid(layout, "RxDBGrid1", {QStringLiteral("POLIS")});

    auto* buttons = new QHBoxLayout;
    ExcelOut = widgets::buttonWithoutDefault(this, "ExcelOut", QStringLiteral("Печать"));
    CloseForm = widgets::buttonWithoutDefault(this, "CloseForm", QStringLiteral("Закрыть"));
    connect(ExcelOut, &QPushButton::clicked, this, [this] { ExcelOutClick(); });
    connect(CloseForm, &QPushButton::clicked, this, [this] { CloseFormClick(); });
    buttons->addWidget(ExcelOut);
    buttons->addStretch(1);
    buttons->addWidget(CloseForm);
    layout->addLayout(buttons);
    platform::widgets::keepDialogPlacement(*this, QSize(900, 560));
}

void TFormCompany::Enter2Company() {
    core::ReportList* all = currentReport();
    if (!all) {
        return;
    }

    // REPN of the current row selects the report. The split and the pay mode are read from the run
    // state at each opening, so a change there shows the next time the window is entered.
    CompanyBreakdown breakdown =
        LoadCompanyBreakdown(zrDBase_.MainSDB(), all->value(QStringLiteral("REPN")),
                             core::runState().mtlPaySplit(), core::runState().payMode());
    const CompanyTotals totals = breakdown.totals;
    TotalCases = totals.cases;
    showRows(std::move(breakdown.rows), *RxDBGrid1);

    const double billed = all->value(QStringLiteral("SUM_SF")).toDouble();
    LabelCALC->setText(CurrencyText(totals.cost));
    LabelFACT->setText(CurrencyText(billed));
    // Calculated minus billed: 1200 calculated against 1000 billed shows 200, and a negative
    // figure means more was billed than the breakdown adds up to.
    LabelCOST->setText(CurrencyText(totals.cost - billed));
    LabelILL->setText(QString::number(totals.cases));
    LabelKD->setText(QString::number(totals.kd));
    platform::ui::execModal(*this);
}

void TFormCompany::ExcelOutClick() {
    std::unique_ptr<platform::sheet::Workbook> book;
    // Only the creation of the workbook is covered by this message. An exception from writing the
    // sheet leaves the method unchanged, and the book is then not shown.
    try {
        book = platform::sheet::Workbook::create();
    } catch (const std::exception&) {
        throw std::runtime_error(
            "Для экспорта данных в программу Excel необходимо установить эту программу, либо "
            "сбросить флаг \"Экспортировать результаты в Excel\"");
    }
    WriteCompanySheet(*book, windowTitle(), header(), core::runState().workYear(), model_->table());
    book->show();
    // After a print the grid stands on the first row, wherever the user was before; an empty table
    // has no row to select.
    if (model_->rowCount() > 0) {
        RxDBGrid1->setCurrentSourceRow(0);
    }
}

void TFormCompany::CloseFormClick() {
    close();
}

} // namespace reg
