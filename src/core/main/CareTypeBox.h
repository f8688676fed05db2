#pragma once

#include <QString>

#include <array>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace core {

// The group "Тип стационара" of the main window and the report history: one
// radio button a kind of care (RadioButtonS1..S4, CareKind 1..4) in a
// vertical layout, the first one chosen. The caller connects the buttons.
struct CareTypeBox {
    QGroupBox* box;
    std::array<QRadioButton*, 4> buttons;
};
CareTypeBox MakeCareTypeBox(QWidget* parent);
// The caption of a care kind's button (1..4); empty for another kind.
QString CareKindCaption(int kind);

} // namespace core
