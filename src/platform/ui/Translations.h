#pragma once

class QObject;

namespace platform::ui {

// Loads Qt's own Russian texts (file dialogs, standard buttons, the print
// preview's tools) whatever the desktop's language: the program speaks
// Russian only. False when the translation files are not installed; the
// program then runs with Qt's English texts.
bool installQtRussian(QObject* owner);

} // namespace platform::ui
