/*
 * Checks that loading a code-and-name book from a DBF file either replaces the whole table or
 * leaves it as it was. The test writes a file, loads it, and reads the table back, first with good
 * records and then with a repeated key.
 */
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "refbooks/kit/ListLoads.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace refbooks;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::text::CodePage;

TEST(CodeNameBookTest, FileReplacesTheBookOrNothingChanges) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    // A row absent from the file, to show that the load replaces the book instead of adding to it.
    year.run("insert into ANEST (ID, NAME) values (99, 'старая')");
    {
        // The names in the OEM code page, as older files have them.
        DbfWriter file(folder.file("anest.dbf"), QStringList{"ID;N;5;0", "NAME;C;60;0"},
                       CodePage::Cp866);
        file.appendRecord(QVariantList{1, "Общая"});
        file.appendRecord(QVariantList{2, "Местная"});
        file.commit();
    }
    // The last argument goes with the file's code page: true here for Cp866, false below for
    // Win1251. The result is the number of records loaded.
    EXPECT_EQ(loadCodeNameBook(year.db(), "ANEST", folder.file("anest.dbf"), true), 2);
    const auto rows = Query(year.db(), "select ID, NAME from ANEST order by ID").open();
    ASSERT_EQ(rows.rowCount(), 2);
    // Readable Cyrillic here proves the OEM bytes were converted.
    EXPECT_EQ(rows.text(0, 1), "Общая");

    {
        // Two rows with one key: the second fails and the book stays.
        DbfWriter file(folder.file("anest.dbf"), QStringList{"ID;N;5;0", "NAME;C;60;0"},
                       CodePage::Win1251);
        file.appendRecord(QVariantList{5, "Первая"});
        file.appendRecord(QVariantList{5, "Повтор"});
        file.commit();
    }
    try {
        loadCodeNameBook(year.db(), "ANEST", folder.file("anest.dbf"), false);
        FAIL() << "a repeated key must fail";
    } catch (const LoadError& error) {
        // Records are counted from 1, so the repeated key is reported at record 2.
        EXPECT_TRUE(error.detail().contains("anest.dbf, запись 2")) << error.detail().toStdString();
    }
    // Rows 1 and 2 come from the first load; finding both shows that the failed load's changes
    // were undone as a whole.
    EXPECT_EQ(
        Query(year.db(), "select count(*) from ANEST where ID in (1, 2)").open().integer(0, 0), 2);
}
