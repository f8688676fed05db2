#pragma once

#include "platform/ui/Dialogs.h"

#include <QObject>
#include <QString>

namespace refbooks {

// Shows what a grid that writes its cells at once could not store: another
// user's change as a warning, an engine's refusal as an error. The window
// that owns the grid connects it; the model itself only tells.
template <typename Model> void showRefusals(Model* model) {
    QObject::connect(model, &Model::refused, model, [](const QString& text, bool byOtherUser) {
        if (byOtherUser) {
            platform::ui::warning(text);
        } else {
            platform::ui::error(text);
        }
    });
}

} // namespace refbooks
