/*
 * Checks that settings written to a store file can be read back after it is closed and reopened,
 * whatever the case of their names, and that a store which cannot be created yields a null
 * pointer.
 */
#include "platform/os/AppRegistry.h"

#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>


using platform::os::AppRegistry;

TEST(AppRegistry, ValuesSurviveReopeningAndNamesIgnoreCase) {
    testsupport::TempDir dir;
    const QString store = dir.file(QStringLiteral("registry.conf"));
    const QDateTime lastStart(QDate(2024, 3, 15), QTime(9, 30, 5));
    {
        auto registry = AppRegistry::openFile(store);
        ASSERT_NE(registry, nullptr);
        EXPECT_FALSE(registry->contains(QStringLiteral("UserName")));
        // A name that is not stored gives the caller's default.
        EXPECT_EQ(registry->value(QStringLiteral("UserName"), QStringLiteral("-")),
                  QStringLiteral("-"));
        registry->setValue(QStringLiteral("UserName"), QStringLiteral("Иванова"));
        registry->setValue(QStringLiteral("DataBase"), QStringLiteral("srv:/data/2024.fdb"));
        registry->setDateTimeValue(QStringLiteral("LastStart"), lastStart);
        // Another spelling of an existing name writes the same value.
        registry->setValue(QStringLiteral("DATABASE"), QStringLiteral("/data/2025.fdb"));
        // The inner scope ends after this and destroys the registry, so the values checked below
        // must come from the file.
        EXPECT_TRUE(registry->sync());
    }
    auto reopened = AppRegistry::openFile(store);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->contains(QStringLiteral("username")));
    EXPECT_EQ(reopened->value(QStringLiteral("USERNAME")), QStringLiteral("Иванова"));
    EXPECT_EQ(reopened->value(QStringLiteral("DataBase")), QStringLiteral("/data/2025.fdb"));
    EXPECT_EQ(reopened->dateTimeValue(QStringLiteral("laststart")), lastStart);
    // A name never written gives an invalid date, not an error.
    EXPECT_FALSE(reopened->dateTimeValue(QStringLiteral("Version")).isValid());
}

TEST(AppRegistry, AStoreThatCannotBeCreatedDoesNotOpen) {
    testsupport::TempDir dir;
    // A plain file stands where the store needs a folder, so the path cannot be created whatever
    // rights the user running the tests has.
    QFile notAFolder(dir.file(QStringLiteral("plain-file")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    EXPECT_EQ(AppRegistry::openFile(dir.file(QStringLiteral("plain-file/registry.conf"))), nullptr);
}
