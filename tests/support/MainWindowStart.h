#pragma once

// For tests of the program's windows: a main window started on the
// generator's test-scale year as the program starts it, and a stand-in for
// the main window where only the data module is wanted. Header only: the
// support library itself stands on the platform alone.

#include "core/data/RunState.h"
#include "core/main/MainFormU.h"
#include "core/startup/SelectYearU.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/SettingsFile.h"
#include "support/TestData.h"

#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// Start-up's calls on the main window, ignored.
struct NoMainWindowHooks : core::MainWindowHooks {
    void setAnalysisN49Visible(bool) override {}
    void setInputDataN59Visible(bool) override {}
    void setDatabaseName(const QString&) override {}
};

// The main window on a copy of the test-scale year (2025), its settings file
// offering that one database, the database dialog accepted. Tests plug the
// windows they need into `mainForm` after SetUp.
class MainWindowTest : public ::testing::Test {
protected:
    TestDataDatabases data;
    TempDir folder;
    platform::ui::ScriptedResponder responder;
    platform::ui::ScopedResponder responderScope{responder};
    std::unique_ptr<core::TMainForm> mainForm;

    void SetUp() override {
        if (!TestDataDatabases::available()) {
            GTEST_SKIP() << "the build has not made the test data databases (db_testdata)";
        }
        core::ResetRunState();
        data.year().detach(); // the start attaches it itself
        writeSettingsFile(folder.file("trellant.ini"),
                          {"[Params]", "DefaultDatabase=0", "[DataBases]", "Y2025=База 2025 года",
                           "[Y2025]", "MainSDB=" + data.yearPath(), "Year=2025"});
        if (HasFatalFailure()) {
            return;
        }
        platform::ui::ScopedModalHandler modal([](QDialog& dialog) {
            static_cast<core::TSelectYearForm&>(dialog).ButtonOpen->click();
            return dialog.result();
        });
        mainForm = std::make_unique<core::TMainForm>(folder.path());
        mainForm->show();
    }

    void TearDown() override {
        mainForm.reset();
        core::ResetRunState();
    }
};

} // namespace testsupport
