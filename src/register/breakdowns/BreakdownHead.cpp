/*
 * Carries a report's own facts from the data module into the head of a breakdown window and back
 * out again. BreakdownHeaderOf takes them from the current row of the full report list, and
 * ShowReportFacts puts them into four value labels. ReportFactsShown rebuilds the header from the
 * label texts, so it returns what the window displays rather than what the list currently points
 * at. MakeReportFactLabels must come first, since the other steps use its pointers unchecked.
 */
#include "register/breakdowns/BreakdownHead.h"

#include "core/data/SharedLists.h"
#include "platform/widgets/Controls.h"

#include <QGridLayout>
#include <QLabel>

namespace reg {

BreakdownHeader BreakdownHeaderOf(core::SharedLists& zrDBase) {
    const core::ReportList* all = zrDBase.ReportsAll();
    BreakdownHeader header;
    header.lpu = all->value(QStringLiteral("LPUNAME")).toString();
    const QVariant careType = zrDBase.TS()->lookup(
        QStringLiteral("ID"), all->value(QStringLiteral("TIP_STAC")), QStringLiteral("NAME"));
    // Only an invalid lookup result gets the fallback text; a type found with an empty name stays
    // empty.
    header.careType = careType.isValid() ? careType.toString() : QStringLiteral("нет данных");
    header.month = all->value(QStringLiteral("MONTH")).toString();
    header.origin = all->value(QStringLiteral("INOG")).toString();
    return header;
}

QLabel* BreakdownValueLabel(QWidget* owner, const char* name) {
    QLabel* label = platform::widgets::label(owner, name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QGridLayout* BreakdownHeadLayout(QWidget* owner, const QList<HeadLine>& left,
                                 const QList<HeadLine>& right) {
    // The layout has no parent yet, so the caller has to install it; the labels already belong to
    // `owner`.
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

ReportFactLabels MakeReportFactLabels(QWidget* owner) {
    return {BreakdownValueLabel(owner, "LabelLPU"), BreakdownValueLabel(owner, "LabelTS"),
            BreakdownValueLabel(owner, "LabelM"), BreakdownValueLabel(owner, "LabelInog")};
}

QList<HeadLine> ReportFactLines(const ReportFactLabels& labels) {
    return {{QStringLiteral("ЛПУ:"), labels.lpu},
            {QStringLiteral("Тип стационара:"), labels.careType},
            {QStringLiteral("Месяц:"), labels.month},
            {QStringLiteral("Население:"), labels.origin}};
}

void ShowReportFacts(const ReportFactLabels& labels, const BreakdownHeader& header) {
    labels.lpu->setText(header.lpu);
    labels.careType->setText(header.careType);
    labels.month->setText(header.month);
    labels.origin->setText(header.origin);
}

BreakdownHeader ReportFactsShown(const ReportFactLabels& labels) {
    // Filled by position: four strings in the order of BreakdownHeader's fields, so a swap would
    // still compile.
    return {labels.lpu->text(), labels.careType->text(), labels.month->text(),
            labels.origin->text()};
}

} // namespace reg
