/*
 * Runs the query helpers over a five-record table that writeBeds builds anew in a temporary folder
 * for each test. The table goes through DbfWriter first and is then reopened to mark a record
 * deleted, so the queries read a real file. Expected results are lists of record numbers, counted
 * from 1, or values taken from the live records.
 */
#include "platform/dbf/DbfQueries.h"
#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::dbf;
using platform::text::CodePage;

namespace {

// A small "yearmb.dbf": institution, profile name, beds, group; record 4 is deleted.
QString writeBeds(const testsupport::TempDir& dir) {
    const QString path = dir.file("yearmb.dbf");
    {
        // The writer has to commit and go out of scope before the same path is opened for changes.
        DbfWriter writer(path,
                         QStringList{"LPU;N;10;0", "PRF_NAME;C;30;0", "YEARMIDBED;N;10;2",
                                     "GRPS;N;2;0", "DATEUP;D;8;0"},
                         CodePage::Win1251);
        writer.appendRecord(
            QVariantList{3, QStringLiteral("Хирургия"), 10.5, 1, QDate(2024, 1, 1)});
        // Four values for five fields: the missing DATEUP is stored blank.
        writer.appendRecord(QVariantList{1, QStringLiteral("Терапия"), 20, 2});
        writer.appendRecord(QVariantList{2, QStringLiteral("Хирургия детская"), 4, 1});
        writer.appendRecord(QVariantList{9, QStringLiteral("Хирургия"), 100, 1});
        writer.appendRecord(QVariantList{1, QString(), 1.25, QVariant()});
        writer.commit();
    }
    DbfTable table(path, CodePage::Win1251, OpenMode::ReadWrite);
    // Record 4 repeats the name of record 1 and the group of records 1 and 3, so a query that
    // failed to skip it would show up.
    table.setDeleted(4, true);
    table.close();
    return path;
}

} // namespace

TEST(DbfQueries, MatchesByValueOrTextStartAndSkipsDeletedRecords) {
    testsupport::TempDir dir;
    const DbfTable table(writeBeds(dir), CodePage::Win1251);
    // A match by value needs the whole text, so record 3, "Хирургия детская", is left out. Field
    // names are found in any case.
    EXPECT_EQ(recordsMatching(table, "prf_name", QStringLiteral("Хирургия")), QList<int>{1});
    EXPECT_EQ(recordsMatching(table, "PRF_NAME", QStringLiteral("Хирургия   ")), QList<int>{1});
    EXPECT_EQ(recordsMatching(table, "PRF_NAME", QStringLiteral("Хирургия"), Match::StartsWith),
              (QList<int>{1, 3}));
    // An empty string finds the blank text, as an invalid QVariant finds the blank number below.
    EXPECT_EQ(recordsMatching(table, "PRF_NAME", QString()), QList<int>{5});
    EXPECT_EQ(recordsMatching(table, "GRPS", 1), (QList<int>{1, 3}));
    EXPECT_EQ(recordsMatching(table, "GRPS", QVariant()), QList<int>{5});
    EXPECT_EQ(recordsMatching(table, "YEARMIDBED", 10.5), QList<int>{1});
    EXPECT_EQ(recordsMatching(table, "DATEUP", QDate(2024, 1, 1)), QList<int>{1});
    // StartsWith is refused on a numeric field instead of comparing digits as text.
    EXPECT_THROW(recordsMatching(table, "GRPS", 1, Match::StartsWith), DbfError);
    EXPECT_THROW(recordsMatching(table, "MISSING", 1), DbfError);

    const QList<int> group1 =
        recordsWhere(table, [&](int record) { return table.value(record, "GRPS").toInt() == 1; });
    EXPECT_EQ(group1, (QList<int>{1, 3}));
    // 10.5 + 4 = 14.5; the deleted record would add 100.
    EXPECT_DOUBLE_EQ(sumOf(table, "YEARMIDBED", group1), 14.5);
}

TEST(DbfQueries, DistinctValuesAreSortedWithBlanksFirst) {
    testsupport::TempDir dir;
    const DbfTable table(writeBeds(dir), CodePage::Win1251);
    // LPU 1 occurs twice but is listed once, and 9 is absent because its record is deleted.
    EXPECT_EQ(distinctValues(table, "LPU"),
              (QVariantList{QVariant::fromValue<qint64>(1), QVariant::fromValue<qint64>(2),
                            QVariant::fromValue<qint64>(3)}));
    EXPECT_EQ(distinctValues(table, "PRF_NAME"),
              (QVariantList{QString(), QStringLiteral("Терапия"), QStringLiteral("Хирургия"),
                            QStringLiteral("Хирургия детская")}));
    // A blank number comes back as an invalid QVariant, while a blank text above is an empty
    // string.
    EXPECT_EQ(
        distinctValues(table, "GRPS"),
        (QVariantList{QVariant(), QVariant::fromValue<qint64>(1), QVariant::fromValue<qint64>(2)}));
}
