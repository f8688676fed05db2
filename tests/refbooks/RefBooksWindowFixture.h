#pragma once

#include "support/MainWindowStart.h"

#include <QString>

namespace platform::fb {
class Database;
}
namespace refbooks {
class TRefBooksForm;
}

namespace refbookstest {

// The main window on the test-scale year with the reference-book window
// plugged in; tests drive that window through prepare / finish.
class RefBooksWindowTest : public testsupport::MainWindowTest {
protected:
    refbooks::TRefBooksForm* form = nullptr;

    void SetUp() override;

    platform::fb::Database& db();
    // The institution the year's data module stands on.
    int institution();
    // Saves the window, shown at a fixed height, as `name` in the folder
    // TRELLANT_SCREENSHOT_DIR names; without it nothing is saved.
    void screenshot(const QString& name);
};

} // namespace refbookstest
