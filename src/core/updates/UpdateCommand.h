#pragma once

class QWidget;

namespace core {
class TZrDBase;
}

namespace core::updates {

// The update command of the administration menu: warns, asks for the file
// and runs it on the main database. True when the program must end now.
bool UpdateDatabaseFromFile(TZrDBase& zrDBase, QWidget* parent = nullptr);

} // namespace core::updates
