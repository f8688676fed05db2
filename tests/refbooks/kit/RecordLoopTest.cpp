/*
 * Checks the loop that stores the records of a DBF file in one transaction, and the error texts it
 * gives when a record fails. Files are written with some records marked deleted, because the
 * numbers reported to the user must be those of the file and not a count of what was stored. The
 * main test runs the same source twice, once with a failure on its last record and once through to
 * the end, and compares table, return value and progress steps. The other tests cover refusal of
 * an unsuitable file and the same numbering in the nozology load.
 */
#include "refbooks/kit/RecordLoop.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/nozologies/NozologyBook.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace refbooks;
using platform::dbf::DbfTable;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::text::CodePage;

namespace {

using refbookstest::count;

// Writes the rows and marks the listed records deleted.
void writeFile(const QString& path, const QStringList& fields, const QList<QVariantList>& rows,
               const QList<int>& deleted) {
    // The file is first written whole and then reopened for writing to set the deletion marks.
    // Records are numbered from 1, so {2} marks the second row. It is closed before a loader opens
    // it.
    refbookstest::writeDbf(path, fields, rows);
    DbfTable table(path, CodePage::Win1251, platform::dbf::OpenMode::ReadWrite);
    for (int record : deleted) {
        table.setDeleted(record, true);
    }
    table.close();
}

class RecordLoopTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
};

} // namespace

TEST_F(RecordLoopTest, CountsAndStepsOnlyStoredRecordsAndUndoesEverythingOnAFailure) {
    const QString path = folder.file("holiday.dbf");
    // The four records cover the four ways through the loop: stored, marked deleted, passed over
    // by the callback, and one that fails or is stored depending on the run.
    writeFile(path, {"HOLIDAY;D;8;0", "HOLINAME;C;20;0"},
              {{QDate(2025, 1, 1), "Новый год"},
               {QDate(2025, 1, 2), "удалена"},
               {QDate(2025, 1, 7), "пропущена"},
               {QDate(2025, 3, 8), "8 марта"}},
              {2});
    // A row from before the load, there to show whether the deletion that opens the load is undone
    // along with it.
    year.run("insert into HOLIDAY (HOLIDAY, HOLINAME) values ('2020-05-09', 'старая')");
    const auto source = openLoadFile(path, CodePage::Win1251, "отказ", {"HOLIDAY", "HOLINAME"});

    // One query serves both runs; the transaction it works in is given at each exec().
    Query insert(year.db(), "insert into HOLIDAY (HOLIDAY, HOLINAME) values (:d, :n)");
    QList<std::pair<int, int>> steps;
    // Makes the callback for one run. failOnLast is copied into the inner lambda because it is a
    // parameter of this call and is gone by the time the loop uses the callback.
    auto store = [&](platform::fb::Transaction& transaction, bool failOnLast) {
        return [&, failOnLast](RecordPlace& at) {
            const QString name = at.read("HOLINAME").toString();
            if (name == "пропущена") {
                // False tells the loop that the record was not stored: it is left out of the
                // returned count and gives no progress step.
                return false;
            }
            // HOLIDAY is read last before the throw, and that is the field the expected error
            // names, although HOLINAME was read earlier.
            const QDate day = at.read("HOLIDAY").toDate();
            if (failOnLast && at.record() == 4) {
                throw std::runtime_error("не та дата");
            }
            // Reading is finished, so an error from the insert should not be put down to the field
            // read last.
            at.clearField();
            insert.setParam("d", day);
            insert.setParam("n", name);
            insert.exec(&transaction);
            return true;
        };
    };
    auto progress = [&](int done, int total) { steps.append({done, total}); };

    {
        platform::fb::Transaction transaction(year.db());
        try {
            // The deletion runs in the same transaction as the inserts. When record 4 throws, the
            // old row comes back and the insert of record 1 is undone.
            storeRecords(
                transaction, *source, "Невозможно добавить праздник",
                [&] { Query(year.db(), "delete from HOLIDAY").exec(&transaction); },
                store(transaction, true), progress);
            FAIL() << "the fourth record must fail";
        } catch (const LoadError& error) {
            // The text is the one the caller passed in, while the detail is put together from file
            // name, record number, field and the message of the original exception.
            EXPECT_EQ(error.text(), "Невозможно добавить праздник");
            EXPECT_EQ(error.detail(), "Файл holiday.dbf, запись 4, поле HOLIDAY: не та дата");
        }
    }
    // The deletion went back with the failed record.
    EXPECT_EQ(count(year.db(), "select count(*) from HOLIDAY where HOLINAME = 'старая'"), 1);
    // A total of one also proves that record 1, inserted before the failure, has gone.
    EXPECT_EQ(count(year.db(), "select count(*) from HOLIDAY"), 1);

    // The failed run has already reported a step, which must not mix with those of the second run.
    steps.clear();
    platform::fb::Transaction transaction(year.db());
    const int stored = storeRecords(
        transaction, *source, "Невозможно добавить праздник",
        [&] { Query(year.db(), "delete from HOLIDAY").exec(&transaction); },
        store(transaction, false), progress);
    EXPECT_EQ(stored, 2);
    // The first number is the place in the file and the second the count of its records, deleted
    // ones included. Records 2 and 3 give no step, so the list goes from 1 straight to 4.
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{1, 4}, {4, 4}}));
    // storeRecords ends the transaction itself on success; the caller does not commit.
    EXPECT_FALSE(transaction.isActive());
    EXPECT_EQ(count(year.db(), "select count(*) from HOLIDAY"), 2);
}

TEST_F(RecordLoopTest, AWrongFileIsRefusedWithTheLoadsOwnText) {
    const QString path = folder.file("spez.dbf");
    // The file is readable and has KOD_ST but no NAME_ST, so it is refused for its structure and
    // not for its contents.
    writeFile(path, {"KOD_ST;C;3;0"}, {{"001"}}, {});
    try {
        openLoadFile(path, CodePage::Win1251, "Невозможно открыть файл", {"KOD_ST", "NAME_ST"});
        FAIL() << "a missing field must refuse the file";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), "Невозможно открыть файл");
        EXPECT_TRUE(error.detail().contains("NAME_ST")) << error.detail().toStdString();
    }
    // A file that does not exist ends in the same exception type as one with missing fields, so
    // callers need a single handler.
    EXPECT_THROW(openLoadFile(folder.file("missing.dbf"), CodePage::Win1251, "нет"), LoadError);
}

// A nozology load used to count the records it had inserted to name the
// failed one, so a deleted record before it shifted the number.
TEST_F(RecordLoopTest, ANozologyFailureNamesTheFilesRecordPastDeletedOnes) {
    const QString path = folder.file("nozolog.dbf");
    // The third code has 11 characters and fits the 12 of the DBF field, so the file itself is
    // sound and the failure comes from the load. With record 2 deleted, one record is inserted
    // before the failure, and counting inserts would give 2 where the file has 3.
    writeFile(path,
              {"CODE;C;12;0", "NAIM;C;20;0", "OMS;C;1;0", "OMS_VZ;C;1;0", "OMS_D;C;1;0", "M;C;1;0",
               "F;C;1;0", "BUD;C;1;0", "D_0;C;1;0", "B_VZ;C;1;0", "B_D;C;1;0"},
              {{"A00", "Холера"}, {"A01", "удалена"}, {"A00.1234567", "Слишком длинный"}}, {2});
    try {
        loadNozologies(year.db(), path, false);
        FAIL() << "the long code must fail";
    } catch (const LoadError& error) {
        EXPECT_TRUE(error.detail().startsWith("Файл nozolog.dbf, запись 3:"))
            << error.detail().toStdString();
    }
}
