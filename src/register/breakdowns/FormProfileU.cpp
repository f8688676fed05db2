/*
 * Shows one report's cases grouped by bed profile, with a footer of totals and averages, and
 * prints the table through a template. Enter2Profile loads the rows and totals for the current
 * report, fills the grid and the head, then runs the dialog modally. The head's figures come from
 * the loaded totals, while the footer is summed by the grid and turned into text by footerText.
 * The column list drives both the grid and the footer, so a column's title and money flag decide
 * how its footer cell looks.
 */
#include "register/breakdowns/FormProfileU.h"

#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/NumberText.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/breakdowns/BreakdownHead.h"
#include "register/kit/ReestrSql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace reg {

namespace {

// An empty title keeps a column out of the footer; the two untitled ones, PR_OMS and COST, are
// also the two that buildLayout hides. The trailing true marks money, which footerText prints with
// moneyText instead of as a whole count.
QList<BreakdownModel::Column> profileColumns() {
    return {
        {QStringLiteral("PR_OMS"), QString()},
        {QStringLiteral("NAME"), QStringLiteral("Профиль")},
        {QStringLiteral("CNT"), QStringLiteral("Боль- ных")},
        {QStringLiteral("KD"), QStringLiteral("Койко-дней|Факт")},
        {QStringLiteral("COST"), QString(), true},
        {QStringLiteral("COST2"), QStringLiteral("Стоимость, всего, р."), true},
        {QStringLiteral("KDOMS"), QStringLiteral("Койко-дней|Оплачено")},
        {QStringLiteral("FFOMS"), QStringLiteral("Средства модернизации|ФФ ОМС"), true},
        {QStringLiteral("ZIZAD"), QStringLiteral("Средства модернизации|ТФ ОМС"), true},
        {QStringLiteral("TRAIN"), QStringLiteral("Средства модернизации|Пере- подготовка"), true},
        {QStringLiteral("TER_PR"), QStringLiteral("Средства тер. программы"), true},
        {QStringLiteral("KDCNT"), QStringLiteral("К/д на 1 бол.")},
        {QStringLiteral("COST2CNT"), QStringLiteral("Стоим. на 1 бол."), true},
        {QStringLiteral("COST2KD"), QStringLiteral("Стоим. 1 к/д"), true},
    };
}

// These hold per-case or per-day figures, where a sum down the column would mean nothing, so
// footerText divides it by the number of rows.
const QStringList kAveraged{QStringLiteral("KDCNT"), QStringLiteral("COST2CNT"),
                            QStringLiteral("COST2KD")};

} // namespace

TFormProfile::TFormProfile(core::SharedLists& zrDBase, QWidget* parent)
    : BreakdownWindow(zrDBase, profileColumns(), parent) {
    setObjectName(QStringLiteral("FormProfile"));
    setWindowTitle(QStringLiteral("Реестр по профилям коек"));
    buildLayout();
}

void TFormProfile::buildLayout() {
    lbKDOMS = BreakdownValueLabel(this, "lbKDOMS");
    QVBoxLayout* layout = buildHead({{QStringLiteral("Сумма по счету:"), LabelFACT},
                                     {QStringLiteral("Рассчитанная сумма:"), LabelCALC},
                                     {QStringLiteral("Больных:"), LabelILL},
                                     {QStringLiteral("Койко-дней:"), LabelKD},
                                     {QStringLiteral("Оплачено койко-дней:"), lbKDOMS}});
    DBGridEh1 = addGrid(layout, "DBGridEh1", {QStringLiteral("PR_OMS"), QStringLiteral("COST")});
    // NAME has a title and so is included here as well, although it holds text: its footer cell
    // carries the caption that footerText returns for it.
    for (const BreakdownModel::Column& column : model_->columns()) {
        if (!column.title.isEmpty()) {
            DBGridEh1->setFooterSum(model_->columnOf(column.field), true);
        }
    }
    // The formatter reads DBGridEh1 through footerText, so it is installed after that member has
    // been assigned.
    DBGridEh1->setFooterFormatter(
        [this](int column, double sum) { return footerText(column, sum); });

    auto* buttons = new QHBoxLayout;
    SpeedButtonCalc = new QPushButton(QStringLiteral("Печать"), this);
    SpeedButtonCalc->setObjectName(QStringLiteral("SpeedButtonCalc"));
    SpeedButtonCalc->setAutoDefault(false);
    connect(SpeedButtonCalc, &QPushButton::clicked, this, [this] { SpeedButtonCalcClick(); });
    buttons->addWidget(SpeedButtonCalc);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    platform::widgets::keepDialogPlacement(*this, QSize(1150, 640));
}

QString TFormProfile::footerText(int column, double sum) const {
    const BreakdownModel::Column& spec = model_->columns().at(column);
    if (spec.field == u"NAME") {
        return QStringLiteral("ИТОГО:");
    }
    // A plain mean over the profiles, not weighted by their cases: rows of 4, 6 and 8 sum to 18
    // and show 6. With no rows the result is 0, which avoids dividing by zero. This test stands
    // before the money test because two of the averaged columns are money columns too.
    if (kAveraged.contains(spec.field)) {
        const int rows = DBGridEh1->rowCount();
        return platform::widgets::moneyText(rows == 0 ? 0.0 : sum / rows);
    }
    if (spec.money) {
        return platform::widgets::moneyText(sum);
    }
    // Sums arrive as doubles, so a count is rounded to the nearest whole number first; 41.9999
    // becomes 42.
    return platform::widgets::countText(qRound64(sum));
}

void TFormProfile::Enter2Profile() {
    core::ReportList* all = currentReport();
    if (!all) {
        return;
    }

    // Loading comes before any of the sums is written and before the dialog runs, so an exception
    // here leaves the window unopened.
    ProfileBreakdown breakdown =
        LoadProfileBreakdown(zrDBase_.MainSDB(), all->value(QStringLiteral("REPN")),
                             core::runState().mtlPaySplit(), core::runState().payMode());
    const ProfileTotals totals = breakdown.totals;
    showRows(std::move(breakdown.rows), *DBGridEh1);

    LabelCALC->setText(CurrencyText(totals.cost));
    LabelILL->setText(QString::number(totals.cnt));
    LabelKD->setText(QString::number(totals.kd));
    lbKDOMS->setText(QString::number(totals.kdoms));
    LabelFACT->setText(CurrencyText(all->value(QStringLiteral("SUM_SF")).toDouble()));
    platform::ui::execModal(*this);
}

// The template is opened first, so if that throws, nothing has been written. The grid's current
// row is noted before the sheet is written and set again afterwards; a negative value means there
// is no row to return to. The book is shown last, once it is filled.
void TFormProfile::SpeedButtonCalcClick() {
    std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::openTemplate(
        core::runState().excelPath(), QStringLiteral("t38.xlt"));
    const int current = DBGridEh1->currentSourceRow();
    WriteProfileSheet(*book, header(), model_->table());
    if (current >= 0) {
        DBGridEh1->setCurrentSourceRow(current);
    }
    book->show();
}

} // namespace reg
