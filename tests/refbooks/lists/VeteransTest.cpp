/*
 * Tests the veteran register below the window: the choice of month column, the date checks,
 * loading and removing months, and the name search. The table VETERAN holds a person once, with a
 * "+" in M_1 to M_4 for the months from January to April 2010 in which that person was listed.
 * loadVeterans sets the marks of one month from a DBF file, veteranListSql selects the people of
 * one month, and deleteVeterans clears a month or the whole register. findVeteran works on rows
 * already read, not on the database.
 */
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/lists/VeteranRegister.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace refbooks;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::text::CodePage;

namespace {

const QStringList kVeteranFields{"FAM;C;30",   "IM;C;30",     "OT;C;30",     "W;C;10",  "DR;D;8",
                                 "SERIA;C;10", "NUMBER;C;20", "ADRES;C;100", "SS;C;20", "DS;D;8"};

void writeVeterans(const QString& path, const QList<QVariantList>& records) {
    refbookstest::writeDbf(path, kVeteranFields, records);
}

// The stray spaces in the family name and the address test trimming, and the missing last value,
// DS, must arrive as null.
const QVariantList kIvanov{"Иванов ",         "Иван",    "Иванович", "У",
                           QDate(1925, 5, 9), "I-AB",    "123456",   "  Тальмир ",
                           "112-233-445 95",  QVariant()};
const QVariantList kPetrov{"Петров", "Петр", "", "У", QDate(1924, 1, 1),
                           "",       "",     "", "",  QDate(2010, 2, 1)};

} // namespace

// Only January to April 2010 have columns of their own; the other dates fall back to m_4. March
// 2009 therefore gives m_4, not m_3: the year counts as well as the month.
TEST(VeteranMonthTest, PageDateChoosesTheMonthColumn) {
    const struct {
        QDate date;
        const char* column;
    } cases[] = {
        {QDate(2010, 1, 1), "m_1"},  {QDate(2010, 3, 15), "m_3"},
        {QDate(2010, 4, 30), "m_4"}, {QDate(2010, 5, 1), "m_4"},
        {QDate(2010, 12, 1), "m_4"}, {QDate(2009, 3, 15), "m_4"},
        {QDate(2011, 2, 1), "m_4"},  {QDate(), "m_4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veteranMonthColumn(c.date), c.column) << c.date.toString("dd.MM.yyyy");
    }
}

// Иванов and Петров are listed in February, Иванов alone in April: a
// column that is none of the four lists April, never what was passed.
TEST(VeteranMonthTest, OnlyTheFourMonthColumnsReachTheStatement) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    const QString file = folder.file("vov.dbf");
    writeVeterans(file, {kIvanov, kPetrov});
    ASSERT_EQ(loadVeterans(year.db(), file, 2), 2);
    // The second file leaves out one person, so February lists two families and April one; the
    // fallback to April can then be told from a February list.
    writeVeterans(file, {kIvanov});
    ASSERT_EQ(loadVeterans(year.db(), file, 4), 1);
    const auto listed = [&year](const QString& column) {
        const auto rows = Query(year.db(), veteranListSql(column)).open();
        QStringList families;
        for (int row = 0; row < rows.rowCount(); ++row) {
            families << rows.text(row, "FAMILY");
        }
        return families;
    };
    EXPECT_EQ(listed("m_2"), QStringList({"Иванов", "Петров"}));
    // If this text went into the statement, its 1=1 would list both families. A single family
    // shows that m_4 was used instead.
    EXPECT_EQ(listed("m_1 = '+' or 1=1 --"), QStringList{"Иванов"});
}

TEST(VeteranMonthTest, DatesOfLoadsAndRemovalsAreChecked) {
    const QString required = "Дата начала действия справочника ВОВ должна быть указана";
    const QString range =
        "Дата начала действия спраовчника должна лежать между 01.01.2010 и 01.05.2010";
    // The load checks go from missing date to range to month. Both ends of the range count as
    // inside, so 31.12.2009 and 02.05.2010 are the nearest dates outside it.
    EXPECT_EQ(veteranLoadDateProblem(QDate()), required);
    EXPECT_EQ(veteranLoadDateProblem(QDate(2009, 12, 31)), range);
    EXPECT_EQ(veteranLoadDateProblem(QDate(2010, 5, 2)), range);
    EXPECT_EQ(veteranLoadDateProblem(QDate(2010, 1, 1)), "");
    EXPECT_EQ(veteranLoadDateProblem(QDate(2010, 4, 30)), "");
    // In the range, but May has no column: refused rather than lost.
    EXPECT_TRUE(veteranLoadDateProblem(QDate(2010, 5, 1)).contains("январь - апрель"));

    EXPECT_EQ(veteranDeleteDateProblem(QDate(), false), required);
    // With the second argument true the month no longer matters, so 01.05.2010 passes; the range
    // still applies, and a missing date is reported as out of range.
    EXPECT_EQ(veteranDeleteDateProblem(QDate(), true), range);
    EXPECT_EQ(veteranDeleteDateProblem(QDate(2010, 6, 1), true), range);
    EXPECT_EQ(veteranDeleteDateProblem(QDate(2010, 5, 1), true), "");
    EXPECT_TRUE(veteranDeleteDateProblem(QDate(2010, 5, 1), false).contains("январь - апрель"));
    EXPECT_EQ(veteranDeleteDateProblem(QDate(2010, 2, 10), false), "");
}

TEST(VeteranRegisterTest, MonthsAreLoadedAndRemovedOnARealDatabase) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    const QString file = folder.file("vov.dbf");
    writeVeterans(file, {kIvanov, kPetrov});

    EXPECT_EQ(loadVeterans(year.db(), file, 3), 2);
    writeVeterans(file, {kIvanov});
    EXPECT_EQ(loadVeterans(year.db(), file, 4), 1);

    // One row per person, a mark per month, texts trimmed, an empty date null.
    auto rows = Query(year.db(), "select FAMILY, ADRESS, DR, DS, M_1, M_3, M_4 from VETERAN "
                                 "order by FAMILY")
                    .open();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, "FAMILY"), "Иванов");
    EXPECT_EQ(rows.text(0, "ADRESS"), "Тальмир");
    EXPECT_EQ(rows.date(0, "DR"), QDate(1925, 5, 9));
    EXPECT_TRUE(rows.isNull(0, rows.requireColumn("DS")));
    // Joined so that one comparison checks both marks: the two loads share a row instead of making
    // two.
    EXPECT_EQ(rows.text(0, "M_3") + rows.text(0, "M_4"), "++");
    EXPECT_TRUE(rows.isNull(0, rows.requireColumn("M_1")));
    EXPECT_EQ(rows.date(1, "DS"), QDate(2010, 2, 1));
    EXPECT_TRUE(rows.isNull(1, rows.requireColumn("M_4")));

    // The month list of the page shows the month asked for.
    EXPECT_EQ(Query(year.db(), veteranListSql("m_3")).open().rowCount(), 2);
    EXPECT_EQ(Query(year.db(), veteranListSql("m_4")).open().rowCount(), 1);

    // Removing month 3 leaves Иванов by month 4 alone; Петров goes.
    deleteVeterans(year.db(), 3, false);
    rows = Query(year.db(), "select FAMILY, M_3, M_4 from VETERAN").open();
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, "FAMILY"), "Иванов");
    EXPECT_TRUE(rows.isNull(0, rows.requireColumn("M_3")));

    // Passing true clears the register whatever the month: month 1 was not loaded in this test,
    // yet the remaining April row goes.
    deleteVeterans(year.db(), 1, true);
    EXPECT_EQ(Query(year.db(), "select count(*) from VETERAN").open().integer(0, 0), 0);
}

TEST(VeteranRegisterTest, BadRecordOrMissingMonthLoadsNothing) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    const QString file = folder.file("vov.dbf");
    // Index 8 is SS in kVeteranFields. The valid record stands first in the file, so an empty
    // table afterwards shows that a bad record keeps out the good one before it as well.
    QVariantList tooLong = kPetrov;
    tooLong[8] = "112-233-445 95 00000"; // longer than a SNILS can be
    writeVeterans(file, {kIvanov, tooLong});
    try {
        loadVeterans(year.db(), file, 2);
        FAIL() << "an over-long SNILS must fail";
    } catch (const LoadError& error) {
        EXPECT_TRUE(error.detail().contains("vov.dbf, запись 2")) << error.detail().toStdString();
    }
    EXPECT_EQ(Query(year.db(), "select count(*) from VETERAN").open().integer(0, 0), 0);

    // The file is valid again, so month 5, which has no column, is the only reason left to fail.
    writeVeterans(file, {kIvanov});
    EXPECT_THROW(loadVeterans(year.db(), file, 5), LoadError);
    EXPECT_EQ(Query(year.db(), "select count(*) from VETERAN").open().integer(0, 0), 0);

    // A file without the register's fields is refused before any row.
    DbfWriter other(folder.file("other.dbf"), QStringList{"FAM;C;30"}, CodePage::Win1251);
    other.appendRecord(QVariantList{"Сидоров"});
    other.commit();
    // Month 1 is valid, so the failure must come from the fields; IM is the first one the file
    // lacks.
    try {
        loadVeterans(year.db(), folder.file("other.dbf"), 1);
        FAIL() << "a file without IM must fail";
    } catch (const LoadError& error) {
        EXPECT_TRUE(error.detail().contains("IM")) << error.detail().toStdString();
    }
}

TEST(VeteranRegisterTest, SearchMatchesWholeNamesIgnoringCase) {
    testsupport::YearDatabase year;
    year.run("insert into VETERAN (ID, FAMILY, NAME, FATHER, M_4) values (1, 'Иванов', 'Иван', "
             "'Петрович', '+');"
             "insert into VETERAN (ID, FAMILY, NAME, FATHER, M_4) values (2, 'Иванов', 'Петр', "
             "'Иванович', '+');"
             "insert into VETERAN (ID, FAMILY, NAME, FATHER, M_4) values (3, 'Иванова', 'Анна', "
             "'Ивановна', '+')");
    const auto rows = Query(year.db(), veteranListSql("m_4")).open();
    // findVeteran gives a row index, negative when nobody matches. The family is left out of the
    // text because two rows share it.
    auto familyOf = [&rows](int row) {
        return row < 0 ? QString("-") : rows.text(row, "NAME") + " " + rows.text(row, "FATHER");
    };
    // Empty parts after the last filled one are ignored, but an empty part before a filled one has
    // to match an empty value. So "иванов" alone finds the first such row, while "Иванов" with
    // only "Иванович" finds none, since the row with that father's name has the name Петр.
    const struct {
        const char *family, *name, *father, *found;
    } cases[] = {
        {"иванов", "", "", "Иван Петрович"},
        {"ИВАНОВ", "петр", "", "Петр Иванович"},
        {"Иванов", "Петр", "Петрович", "-"},
        {"Иванов", "", "Иванович", "-"}, // the empty name must match too
        {"Иван", "", "", "-"},           // whole values only
        {"иванова", "", "", "Анна Ивановна"},
        {"", "Иван", "", "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(familyOf(findVeteran(rows, c.family, c.name, c.father)), c.found)
            << c.family << "/" << c.name << "/" << c.father;
    }
}
