#include "register/breakdowns/FormProfileU.h"

#include "core/data/CommonU.h"
#include "core/data/ZrDBaseU.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/breakdowns/BreakdownHead.h"
#include "register/reestr/ReestrSql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace reg {

namespace {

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

const QStringList kAveraged{QStringLiteral("KDCNT"), QStringLiteral("COST2CNT"),
                            QStringLiteral("COST2KD")};

} // namespace

TFormProfile::TFormProfile(core::TZrDBase& zrDBase, QWidget* parent)
    : QDialog(parent), zrDBase_(zrDBase) {
    setObjectName(QStringLiteral("FormProfile"));
    setWindowTitle(QStringLiteral("Реестр по профилям коек"));
    model_ = new BreakdownModel(profileColumns(), this);
    buildLayout();
}

void TFormProfile::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    const ReportFactLabels facts = MakeReportFactLabels(this);
    LabelLPU = facts.lpu;
    LabelTS = facts.careType;
    LabelM = facts.month;
    LabelInog = facts.origin;
    LabelFACT = BreakdownValueLabel(this, "LabelFACT");
    LabelCALC = BreakdownValueLabel(this, "LabelCALC");
    LabelILL = BreakdownValueLabel(this, "LabelILL");
    LabelKD = BreakdownValueLabel(this, "LabelKD");
    lbKDOMS = BreakdownValueLabel(this, "lbKDOMS");
    const QList<HeadLine> left = ReportFactLines(facts);
    const QList<HeadLine> right{{QStringLiteral("Сумма по счету:"), LabelFACT},
                                {QStringLiteral("Рассчитанная сумма:"), LabelCALC},
                                {QStringLiteral("Больных:"), LabelILL},
                                {QStringLiteral("Койко-дней:"), LabelKD},
                                {QStringLiteral("Оплачено койко-дней:"), lbKDOMS}};
    layout->addLayout(BreakdownHeadLayout(this, left, right));

    DBGridEh1 = new platform::widgets::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setColumnHidden(model_->columnOf(QStringLiteral("PR_OMS")), true);
    DBGridEh1->setColumnHidden(model_->columnOf(QStringLiteral("COST")), true);
    for (const BreakdownModel::Column& column : model_->columns()) {
        if (!column.title.isEmpty()) {
            DBGridEh1->setFooterSum(model_->columnOf(column.field), true);
        }
    }
    DBGridEh1->setFooterFormatter(
        [this](int column, double sum) { return footerText(column, sum); });
    layout->addWidget(DBGridEh1, 1);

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
    if (kAveraged.contains(spec.field)) {
        const int rows = DBGridEh1->rowCount();
        return QString::number(rows == 0 ? 0.0 : sum / rows, 'f', 2);
    }
    if (spec.money) {
        return QString::number(sum, 'f', 2);
    }
    return QString::number(static_cast<qint64>(sum));
}

BreakdownHeader TFormProfile::header() const {
    return ReportFactsShown({LabelLPU, LabelTS, LabelM, LabelInog});
}

void TFormProfile::Enter2Profile() {
    core::ReportList* all = zrDBase_.ReportsAll;
    if (all->isEmpty() || all->currentRow() < 0) {
        return;
    }
    ShowReportFacts({LabelLPU, LabelTS, LabelM, LabelInog}, BreakdownHeaderOf(zrDBase_));

    ProfileBreakdown breakdown = LoadProfileBreakdown(
        zrDBase_.MainSDB, all->value(QStringLiteral("REPN")), core::MtlPaySplit, core::PayMode);
    const ProfileTotals totals = breakdown.totals;
    model_->setTable(std::move(breakdown.rows));
    if (model_->rowCount() > 0) {
        DBGridEh1->setCurrentSourceRow(0);
    }

    LabelCALC->setText(CurrencyText(totals.cost));
    LabelILL->setText(QString::number(totals.cnt));
    LabelKD->setText(QString::number(totals.kd));
    lbKDOMS->setText(QString::number(totals.kdoms));
    LabelFACT->setText(CurrencyText(all->value(QStringLiteral("SUM_SF")).toDouble()));
    platform::ui::execModal(*this);
}

void TFormProfile::SpeedButtonCalcClick() {
    std::unique_ptr<platform::sheet::Workbook> book =
        platform::sheet::Workbook::openTemplate(core::ExcelPath, QStringLiteral("t38.xlt"));
    const int current = DBGridEh1->currentSourceRow();
    WriteProfileSheet(*book, header(), model_->table());
    if (current >= 0) {
        DBGridEh1->setCurrentSourceRow(current);
    }
    book->show();
}

} // namespace reg
