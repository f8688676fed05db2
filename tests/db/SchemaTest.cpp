/*
 * Checks the template databases against the database layer. Table names come from Firebird's own
 * catalogue, so a table added to the schema is covered without a change here.
 */
#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using platform::fb::Query;
using testsupport::TemplateDatabase;

namespace {

// Every table of the database answers a select through our layer, so every
// column type the schema uses is one the layer can read.
void expectEveryTableReadable(TemplateDatabase::Kind kind) {
    TemplateDatabase fresh(kind);
    const auto tables = Query(fresh.db(), "select trim(rdb$relation_name) from rdb$relations "
                                          "where coalesce(rdb$system_flag, 0) = 0 "
                                          "order by 1")
                            .open();
    // Without this an empty list would let the loop below pass without testing anything.
    ASSERT_GT(tables.rowCount(), 0);
    for (int row = 0; row < tables.rowCount(); ++row) {
        const QString table = tables.text(row, 0);
        // One row is enough, since the aim is the column types and not the contents.
        Query select(fresh.db(), QStringLiteral("select first 1 * from %1").arg(table));
        EXPECT_NO_THROW(select.open()) << table.toStdString();
    }
}

} // namespace

TEST(Schema, EveryYearTableIsReadable) {
    expectEveryTableReadable(TemplateDatabase::Kind::Year);
}

TEST(Schema, EveryActsTableIsReadable) {
    expectEveryTableReadable(TemplateDatabase::Kind::Acts);
}

TEST(Schema, CarriesTheCurrentVersionMarker) {
    testsupport::YearDatabase year;
    const auto version = Query(year.db(), "select dbver from dbversions").open();
    ASSERT_EQ(version.rowCount(), 1);
    // The prefix has 7 characters, the date 10, the underscore 1 and the number 7, together 25.
    EXPECT_EQ(version.text(0, 0).size(), 25);
    EXPECT_TRUE(version.text(0, 0).startsWith("ZrUpd!_"));
}
