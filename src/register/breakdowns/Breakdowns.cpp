#include "register/breakdowns/Breakdowns.h"

#include "core/data/ZrDBaseU.h"
#include "core/main/MainFormU.h"
#include "platform/widgets/Controls.h"
#include "register/breakdowns/FormCompanyU.h"
#include "register/breakdowns/FormProfileU.h"
#include "register/history/FormHistoryU.h"

#include <QGridLayout>
#include <QLabel>

namespace reg {

BreakdownHeader BreakdownHeaderOf(core::TZrDBase& zrDBase) {
    const core::ReportList* all = zrDBase.ReportsAll;
    BreakdownHeader header;
    header.lpu = all->value(QStringLiteral("LPUNAME")).toString();
    const QVariant careType = zrDBase.TS->lookup(
        QStringLiteral("ID"), all->value(QStringLiteral("TIP_STAC")), QStringLiteral("NAME"));
    header.careType = careType.isValid() ? careType.toString() : QStringLiteral("нет данных");
    header.month = all->value(QStringLiteral("MONTH")).toString();
    header.origin = all->value(QStringLiteral("INOG")).toString();
    return header;
}

BreakdownWindows InstallBreakdowns(core::TMainForm& mainForm, TFormHistory* history) {
    BreakdownWindows windows;
    windows.profile = new TFormProfile(*mainForm.ZrDBase, &mainForm);
    windows.company = new TFormCompany(*mainForm.ZrDBase, &mainForm);
    TFormProfile* profile = windows.profile;
    TFormCompany* company = windows.company;
    mainForm.EnterProfile = [profile] { profile->Enter2Profile(); };
    mainForm.EnterCompany = [company] { company->Enter2Company(); };
    if (history != nullptr) {
        history->EnterProfile = [profile] { profile->Enter2Profile(); };
        history->EnterCompany = [company] { company->Enter2Company(); };
    }
    return windows;
}

QLabel* BreakdownValueLabel(QWidget* owner, const char* name) {
    QLabel* label = platform::widgets::label(owner, name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QGridLayout* BreakdownHeadLayout(QWidget* owner, const QList<HeadLine>& left,
                                 const QList<HeadLine>& right) {
    auto* head = new QGridLayout;
    for (int row = 0; row < left.size(); ++row) {
        head->addWidget(new QLabel(left[row].first, owner), row, 0);
        head->addWidget(left[row].second, row, 1);
    }
    for (int row = 0; row < right.size(); ++row) {
        head->addWidget(new QLabel(right[row].first, owner), row, 2);
        head->addWidget(right[row].second, row, 3);
    }
    head->setColumnStretch(1, 1);
    return head;
}

} // namespace reg
