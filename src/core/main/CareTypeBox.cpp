/*
 * Builds the group of four care-kind buttons and captions them through CareKindCaption. The button
 * of a kind stands at index kind minus one, which callers rely on when they turn a button back
 * into a kind.
 */
#include "core/main/CareTypeBox.h"
#include "core/data/CodeSets.h"

#include "platform/widgets/Controls.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace core {

QString CareKindCaption(int kind) {
    return careKindCaption(kind);
}

CareTypeBox MakeCareTypeBox(QWidget* parent) {
    namespace widgets = platform::widgets;
    CareTypeBox care;
    care.box = new QGroupBox(QStringLiteral("Тип стационара"), parent);
    auto* layout = new QVBoxLayout(care.box);
    care.buttons = {widgets::radio(care.box, "RadioButtonS1", CareKindCaption(1)),
                    widgets::radio(care.box, "RadioButtonS2", CareKindCaption(2)),
                    widgets::radio(care.box, "RadioButtonS3", CareKindCaption(3)),
                    widgets::radio(care.box, "RadioButtonS4", CareKindCaption(4))};
    // Checked before the caller can connect anything, so no handler runs for it; the caller has to
    // apply kind 1 itself.
    care.buttons[0]->setChecked(true);
    for (QRadioButton* button : care.buttons) {
        layout->addWidget(button);
    }
    return care;
}

} // namespace core
