#include "platform/os/Launcher.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <QDir>
#include <gtest/gtest.h>

using platform::sheet::Workbook;

TEST(WorkbookPresent, OpensTheFileOrSaysWhereItWasSaved) {
    platform::os::RecordingLauncher launcher;
    platform::os::ScopedLauncher launching(launcher);
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder answering(dialogs);
    const QString path = QStringLiteral("/tmp/книги/Отчёт_20260101_120000.xlsx");

    EXPECT_TRUE(Workbook::present(path));
    ASSERT_EQ(launcher.requests().size(), 1);
    EXPECT_EQ(launcher.requests().first().kind, platform::os::RecordingLauncher::Kind::Document);
    EXPECT_EQ(launcher.requests().first().file, path);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // No program for .xlsx: the user learns where the book is.
    launcher.setResult(false);
    EXPECT_FALSE(Workbook::present(path));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().text.contains(QDir::toNativeSeparators(path)));
}
