#pragma once

namespace core {
class TMainForm;
}

namespace refbooks {

class TRefBooksForm;

// Creates the reference-book window and the reference data module for the
// run, makes the window reachable through core::Enter2RefBook and connects
// the main window's items of the books.
TRefBooksForm* InstallRefBooks(core::TMainForm& mainForm);

} // namespace refbooks
