/*
 * Checks that the setting text alone decides which acts backend is built: an empty text gives
 * none, an ADO connection string gives SQL Server and a plain path gives Firebird. Creating the
 * SQL Server one opens no connection.
 */
#include "core/acts/ActsBackend.h"

#include <gtest/gtest.h>

using namespace core::acts;

namespace {

const QString kAdo = QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=expert;"
                                    "Password=Tajna;Initial Catalog=AKT;Data Source=fund-sql");

} // namespace

TEST(ActsBackend, FactoryFollowsTheSetting) {
    EXPECT_EQ(createActsDatabase(""), nullptr);
    const auto odbc = createActsDatabase(kAdo);
    ASSERT_NE(odbc, nullptr);
    EXPECT_EQ(odbc->backend(), Backend::SqlServer);
    EXPECT_FALSE(odbc->isOpen());
    EXPECT_FALSE(odbc->description().contains("Tajna"));
    const auto firebird = createActsDatabase(" /data/acts.fdb ");
    ASSERT_NE(firebird, nullptr);
    EXPECT_EQ(firebird->backend(), Backend::Firebird);
    EXPECT_EQ(firebird->description(), "\"/data/acts.fdb\"");
}
