#pragma once

// For tests of a window on its own: the data module on a private year
// database that the test fills with its own rows. Header only: the support
// library itself stands on the platform alone.

#include "core/acts/ActsBackend.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Database.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/MainWindowStart.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class DataModuleTest : public ::testing::Test {
protected:
    YearDatabase year;
    TempDir folder;
    NoMainWindowHooks hooks;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
    std::unique_ptr<core::TZrDBase> zr;

    // Runs the statements (separated by ";") on the year database, then
    // attaches the data module to it, embedded.
    void openDataModule(const QString& rows = {}) {
        if (!rows.isEmpty()) {
            year.run(rows);
        }
        zr = std::make_unique<core::TZrDBase>(hooks, folder.path());
        platform::fb::ConnectParams params;
        params.path = year.path();
        zr->MainSDB().attach(params);
    }

    void TearDown() override { core::ResetRunState(); }
};

// The same with a private acts database beside the year.
class ActsDataModuleTest : public DataModuleTest {
protected:
    ActsDatabase acts;

    // The acts connection goes before the acts database it is attached to.
    ~ActsDataModuleTest() override { zr.reset(); }

    // The data module told of the acts database, as a configured start
    // leaves it; the connection is not open yet.
    void configureActs() {
        zr->configureActsDatabase(acts.path());
        zr->setActsDatabase(core::acts::createActsDatabase(acts.path()));
    }
};

// A key press as the keyboard sends it: printable keys carry their text.
inline void pressKey(QWidget* target, int key) {
    const QString text =
        key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde ? QString(QChar(key)) : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

// The text of a PDF as poppler lays it out.
inline QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace testsupport
