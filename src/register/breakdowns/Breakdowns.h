#pragma once

#include "register/breakdowns/BreakdownRules.h"

#include <QList>
#include <QString>

#include <utility>

class QGridLayout;
class QLabel;
class QWidget;

namespace core {
class TMainForm;
class TZrDBase;
} // namespace core

namespace reg {

class TFormCompany;
class TFormHistory;
class TFormProfile;

// The header of a breakdown from the current row of the data module's full
// report list: institution, type of care ("нет данных" when the type is not
// in the list of types), month and population.
BreakdownHeader BreakdownHeaderOf(core::TZrDBase& zrDBase);

// The head of a breakdown window: a caption and its value label a line, the
// report's own facts on the left and its sums on the right.
using HeadLine = std::pair<QString, QLabel*>;
QLabel* BreakdownValueLabel(QWidget* owner, const char* name);
QGridLayout* BreakdownHeadLayout(QWidget* owner, const QList<HeadLine>& left,
                                 const QList<HeadLine>& right);

struct BreakdownWindows {
    TFormProfile* profile = nullptr;
    TFormCompany* company = nullptr;
};

// Creates both breakdown windows for the run (owned by the main window) and
// plugs them into the main window's buttons "Реестр по профилям коек" and
// "Реестр по компаниям" and, when given, into the report history's.
BreakdownWindows InstallBreakdowns(core::TMainForm& mainForm, TFormHistory* history = nullptr);

} // namespace reg
