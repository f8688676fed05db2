#pragma once

#include "register/breakdowns/BreakdownRules.h"

#include <QList>
#include <QString>

#include <utility>

class QGridLayout;
class QLabel;
class QWidget;

namespace core {
class SharedLists;
}

// The head both breakdown windows show above their grid.
namespace reg {

// The header of a breakdown from the current row of the data module's full
// report list: institution, type of care ("нет данных" when the type is not
// in the list of types), month and population.
BreakdownHeader BreakdownHeaderOf(core::SharedLists& zrDBase);

// The head of a breakdown window: a caption and its value label a line, the
// report's own facts on the left and its sums on the right.
using HeadLine = std::pair<QString, QLabel*>;
QLabel* BreakdownValueLabel(QWidget* owner, const char* name);
QGridLayout* BreakdownHeadLayout(QWidget* owner, const QList<HeadLine>& left,
                                 const QList<HeadLine>& right);

// The report's own facts, the left side of both heads: value labels named
// LabelLPU, LabelTS, LabelM and LabelInog.
struct ReportFactLabels {
    QLabel* lpu = nullptr;
    QLabel* careType = nullptr;
    QLabel* month = nullptr;
    QLabel* origin = nullptr;
};
ReportFactLabels MakeReportFactLabels(QWidget* owner);
// "ЛПУ:", "Тип стационара:", "Месяц:", "Население:" with their labels.
QList<HeadLine> ReportFactLines(const ReportFactLabels& labels);
void ShowReportFacts(const ReportFactLabels& labels, const BreakdownHeader& header);
BreakdownHeader ReportFactsShown(const ReportFactLabels& labels);

} // namespace reg
