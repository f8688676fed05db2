#include "core/main/CareTypeBox.h"

#include "platform/widgets/Controls.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace core {

CareTypeBox MakeCareTypeBox(QWidget* parent) {
    namespace widgets = platform::widgets;
    CareTypeBox care;
    care.box = new QGroupBox(QStringLiteral("Тип стационара"), parent);
    auto* layout = new QVBoxLayout(care.box);
    care.buttons = {
        widgets::radio(care.box, "RadioButtonS1", QStringLiteral("стационар круглосуточный")),
        widgets::radio(care.box, "RadioButtonS2", QStringLiteral("дневной при поликлинике")),
        widgets::radio(care.box, "RadioButtonS3", QStringLiteral("стационар на дому")),
        widgets::radio(care.box, "RadioButtonS4", QStringLiteral("стационар при стационаре"))};
    care.buttons[0]->setChecked(true);
    for (QRadioButton* button : care.buttons) {
        layout->addWidget(button);
    }
    return care;
}

} // namespace core
