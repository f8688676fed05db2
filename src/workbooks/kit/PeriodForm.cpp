/*
 * Lays out the frame report forms share and reads its two month combos into a MonthPeriod. A
 * derived form calls buildFrame before readPeriod, because the combo pointers are null until then.
 * The run button is left unconnected for the form to bind.
 */
#include "workbooks/kit/PeriodForm.h"

#include "workbooks/kit/MonthPeriod.h"
#include "workbooks/kit/ReportFormKit.h"

#include "core/data/ReportQueries.h"
#include "core/data/RunState.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace workbooks {

PeriodListForm::PeriodListForm(core::ReportQueries& zrDBase, QWidget* parent)
    : QDialog(parent), zr_(zrDBase) {}

QVBoxLayout* PeriodListForm::buildFrame(QBoxLayout* into, const char* fromLabel,
                                        const char* toLabel) {
    DBGridLPU1 = platform::widgets::named(new platform::widgets::DataGrid(this), "DBGridLPU1");
    DBGridLPU1->setToolTip(QStringLiteral("Список доступных для выбора ЛПУ"));
    into->addWidget(DBGridLPU1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(MonthPeriodBox(this, zr_, DBLCBFrom, DBLCBTo, fromLabel, toLabel));
    // The caller fills this inner layout after the frame is built; the stretch below it keeps the
    // buttons at the bottom however much is added.
    auto* choices = new QVBoxLayout;
    right->addLayout(choices);
    right->addStretch(1);
    BitBtn2 = platform::widgets::pushButton(this, "BitBtn2", QStringLiteral("Сформировать"));
    BitBtn1 = platform::widgets::pushButton(this, "BitBtn1", QStringLiteral("&Выход"));
    right->addWidget(BitBtn2);
    right->addWidget(BitBtn1);
    into->addLayout(right);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    return choices;
}

void PeriodListForm::readPeriod(MonthPeriod& period) const {
    ReadMonthPeriod(period, DBLCBFrom, DBLCBTo);
}

void ReadMonthPeriod(MonthPeriod& period, const QComboBox* from, const QComboBox* to) {
    // A combo without a choice gives month 0, which PeriodProblem turns into a message; nothing is
    // checked here.
    period.fromMonth = ChosenMonth(from);
    period.toMonth = ChosenMonth(to);
    period.fromTitle = from->currentText();
    period.toTitle = to->currentText();
    // The year comes from the program's run state, since the form has no control for it.
    period.workYear = core::runState().workYear();
    period.now = QDateTime::currentDateTime();
}

} // namespace workbooks
