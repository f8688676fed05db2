/*
 * Checks the loads that replace a reference book with the records of a dBase file, and the export
 * that writes the holidays out to one. A typical test fills a fresh year database, writes a small
 * table into a temporary folder, runs the load and reads the book back with plain queries. Loads
 * that must fail go through failureOf, which hands back the LoadError so that its short text and
 * its detail can be compared. After a failure the tests also read the book again, because deletion
 * and insertion have to succeed or be undone together. The first two tests check only the text
 * rules for SNILS and birthdays and need no database.
 */
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/lists/BookFileLoads.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace refbooks;
using platform::dbf::DbfTable;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::text::CodePage;

namespace {

// Each entry is name;type;length;decimals. BIRTHDAY is a character field here, so the load has to
// turn its text into a date itself, and that text can be malformed.
const QStringList kRegisterFields{"SNILS;C;14;0", "FAMILY;C;30;0", "NAME;C;30;0", "FATHER;C;30;0",
                                  "BIRTHDAY;C;10;0"};
// Unlike the pensioners' register, this layout has true date fields, so an open END_DATE is
// written as an empty QVariant and not as text.
const QStringList kKsgFields{"ID;N;6;0",    "KOD_MESS;C;20;0",  "STAC_DIAGS;C;7;0",
                             "COST;N;12;2", "START_DATE;D;8;0", "END_DATE;D;8;0"};

using refbookstest::writeDbf;

// The table name is pasted into the statement because SQL parameters cannot stand for table names;
// the callers pass fixed names from the tests.
qint64 count(testsupport::YearDatabase& year, const QString& table) {
    return Query(year.db(), "select count(*) from " + table).open().integer(0, 0);
}

// The first column of a statement's rows, joined by commas.
QString joined(testsupport::YearDatabase& year, const QString& sql) {
    // The order of the result is that of the statement, so a caller expecting several values must
    // give an order by. No rows give an empty string.
    const auto rows = Query(year.db(), sql).open();
    QStringList values;
    for (int row = 0; row < rows.rowCount(); ++row) {
        values.append(rows.text(row, 0));
    }
    return values.join(',');
}

// Runs a load that must fail and returns its error.
LoadError failureOf(const std::function<void()>& load) {
    // Only LoadError is caught. Another exception type leaves this helper and is reported by
    // GoogleTest as a failure of the running test.
    try {
        load();
    } catch (const LoadError& error) {
        return error;
    }
    // ADD_FAILURE records the failure without returning, which a function with a return value
    // needs: the fatal macros work only in void functions. The empty error then lets the caller's
    // comparisons run on.
    ADD_FAILURE() << "the load did not fail";
    return LoadError({});
}

} // namespace

// Digits are kept wherever they stand, without a check of their number or grouping: "123--456"
// gives the six digits "123456", and an empty text stays empty.
TEST(BookFileRules, SnilsKeepsItsDigitsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"123-456-789 01", "12345678901"},
        {" 123 456 789 01 ", "12345678901"},
        {"12345678901", "12345678901"},
        {"123--456", "123456"},
        {"", ""},
    };
    for (const auto& [written, stored] : cases) {
        EXPECT_EQ(strippedSnils(written), stored) << written;
    }
}

// Blank text and bad text both give a null date, so only the ok flag tells them apart: a blank is
// accepted as "no birthday", while 31.02.1950 is refused and not moved on into March.
TEST(BookFileRules, BirthdayTextBecomesADate) {
    struct Case {
        const char* text;
        QDate date;
        bool ok;
    } cases[] = {
        {"15.03.1950", QDate(1950, 3, 15), true},
        {"5.3.1950", QDate(1950, 3, 5), true},
        {"1950-03-15", QDate(1950, 3, 15), true},
        {"19500315", QDate(1950, 3, 15), true},
        {"  ", QDate(), true},
        {"31.02.1950", QDate(), false},
        {"пятница", QDate(), false},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of what is expected, so a call that never sets it fails
        // the check instead of passing by luck.
        bool ok = !c.ok;
        EXPECT_EQ(birthdayFromText(c.text, &ok), c.date) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

// Whatever is wrong with the file, the book keeps every row it had.
TEST(BookFileLoads, AFileThatCannotBeReadIsReportedBeforeAnythingIsDeleted) {
    // One database serves all eight loads, four books times two files. That works only because
    // each book must still hold its single row after a refusal.
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    year.run("insert into NR_PENSION (SNILS, FAMILY) values ('1', 'Старый');"
             "insert into SPEZ (KOD_ST, NAME_ST) values ('1', 'Старая');"
             "insert into HOLIDAY (HOLIDAY, HOLINAME) values ('01.01.2025', 'Новый год');"
             "insert into KSG_COST_2 (ID, KOD_MESS) values (1, 'ст1');");
    // A file without the fields the book needs is as bad as none.
    writeDbf(folder.file("other.dbf"), {"X;C;5;0"}, {{"a"}});
    // Pairs each book with its own opening message, so a load that reported another book's text
    // would be caught. The lambdas give the four load functions one common shape.
    struct Case {
        const char* table;
        const char* message;
        std::function<void(const QString&)> load;
    } cases[] = {
        {"NR_PENSION", listtext::pensionersOpen,
         [&](const QString& f) { loadPensioners(year.db(), f); }},
        {"SPEZ", listtext::specialitiesOpen,
         [&](const QString& f) { loadSpecialities(year.db(), f); }},
        {"HOLIDAY", listtext::holidaysOpen, [&](const QString& f) { loadHolidays(year.db(), f); }},
        {"KSG_COST_2", listtext::ksgOpen,
         [&](const QString& f) { loadExtraKsgCosts(year.db(), f); }},
    };
    for (const Case& c : cases) {
        // The first file is never created and the second exists but has only the field X. Both
        // must give the same message, since the caller cannot use either.
        for (const QString& file : {folder.file("missing.dbf"), folder.file("other.dbf")}) {
            const LoadError error = failureOf([&] { c.load(file); });
            EXPECT_EQ(error.text(), QString::fromUtf8(c.message)) << c.table;
            EXPECT_EQ(count(year, c.table), 1) << c.table;
        }
    }
}

// Two identical records and one other must give two rows, so the returned count is of rows stored
// and not of the three records read. The same SNILS in its written form, "123-456-789 01", must
// arrive as eleven bare digits.
TEST(BookFileLoads, PensionersAreStoredOnceWithBareSnilsAndDates) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    year.run("insert into NR_PENSION (SNILS, FAMILY) values ('1', 'Старый')");
    const QString file = folder.file("reestrsv.dbf");
    writeDbf(file, kRegisterFields,
             {{"123-456-789 01", "Иванов", "Иван", "Иванович", "15.03.1950"},
              {"123-456-789 01", "Иванов", "Иван", "Иванович", "15.03.1950"},
              {"98765432100", "Петрова", "Анна", "", ""}});
    QStringList shown;
    // The callback receives the progress texts in the order of the work: the deletion of the old
    // rows is announced first, then the loading.
    EXPECT_EQ(loadPensioners(year.db(), file, [&](const QString& text) { shown.append(text); }), 2);
    EXPECT_EQ(shown, (QStringList{listtext::deletingOld, listtext::loadingBook}));
    const auto rows =
        Query(year.db(), "select SNILS, FAMILY, DR from NR_PENSION order by FAMILY").open();
    // Two rows also prove that the earlier row with SNILS '1' is gone. The assertion is fatal
    // because the lines below read rows 0 and 1.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, 0), "12345678901");
    EXPECT_EQ(rows.date(0, 2), QDate(1950, 3, 15));
    EXPECT_EQ(rows.text(1, 1), "Петрова");
    EXPECT_TRUE(rows.isNull(1, 2)) << "a blank birthday is no date";

    // A birthday that is no date stops the load at its record.
    writeDbf(file, kRegisterFields,
             {{"111", "Сидоров", "", "", "01.01.1940"}, {"222", "Орлов", "", "", "весна"}});
    const LoadError error = failureOf([&] { loadPensioners(year.db(), file); });
    EXPECT_EQ(error.text(), QString::fromUtf8(listtext::pensionersInsert));
    // Records are numbered from 1, so the bad birthday, in the second record, is reported as
    // record 2. Only the start of the detail is compared, which leaves the rest of the wording
    // free.
    EXPECT_TRUE(error.detail().startsWith("Файл reestrsv.dbf, запись 2, поле BIRTHDAY"))
        << error.detail().toStdString();
    // Record 1 of the failed file was valid, yet its FAMILY must not appear: the whole load is
    // undone, and the rows of the previous successful load come back.
    EXPECT_EQ(joined(year, "select FAMILY from NR_PENSION order by 1"), "Иванов,Петрова");
}

// A repeated code is an error here, whereas the pensioners' load stores a repeated record once and
// goes on.
TEST(BookFileLoads, SpecialitiesReplaceTheBookOrStayAsTheyWere) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    year.run("insert into SPEZ (KOD_ST, NAME_ST) values ('99', 'Старая')");
    const QString file = folder.file("spez2006.dbf");
    const QStringList fields{"KOD_ST;C;3;0", "NAME_ST;C;100;0"};
    writeDbf(file, fields, {{"1", "Терапия"}, {"2", "Хирургия"}});
    EXPECT_EQ(loadSpecialities(year.db(), file), 2);
    // Code 99 was in the book but not in the file, so its absence shows that the load replaces the
    // rows and does not merge them.
    EXPECT_EQ(joined(year, "select KOD_ST from SPEZ order by 1"), "1,2");

    // The second record repeats a code: the engine refuses it and the
    // deletion goes back with the rest.
    writeDbf(file, fields, {{"5", "Неврология"}, {"5", "Повтор"}});
    const LoadError error = failureOf([&] { loadSpecialities(year.db(), file); });
    EXPECT_EQ(error.text(), QString::fromUtf8(listtext::specialitiesInsert));
    // The colon directly after the record number matters: no field is named, because the engine
    // refused the record as a whole and not one value in it.
    EXPECT_TRUE(error.detail().startsWith("Файл spez2006.dbf, запись 2:"))
        << error.detail().toStdString();
    EXPECT_EQ(joined(year, "select KOD_ST from SPEZ order by 1"), "1,2");
}

TEST(BookFileLoads, HolidaysGoOutInDateOrderAndComeBackWhole) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    // The rows go in as May, January, February, so an export that merely followed insertion order
    // would fail the checks on records 1 to 3.
    year.run("insert into HOLIDAY (HOLIDAY, HOLINAME) values ('09.05.2025', 'День Победы');"
             "insert into HOLIDAY (HOLIDAY, HOLINAME) values ('01.01.2025', 'Новый год');"
             "insert into HOLIDAY (HOLIDAY, HOLINAME) values ('23.02.2025', "
             "'День защитника Отечества')");
    const QString file = folder.file("holiday.dbf");
    EXPECT_EQ(exportHolidays(year.db(), file), 3);
    {
        // The inner block closes the exported table before the same path is loaded and later
        // overwritten.
        DbfTable written(file, CodePage::Win1251);
        ASSERT_EQ(written.fieldCount(), 2);
        EXPECT_EQ(platform::dbf::describeField(written.field(0)), "HOLIDAY D(8)");
        EXPECT_EQ(platform::dbf::describeField(written.field(1)), "HOLINAME C(40)");
        ASSERT_EQ(written.recordCount(), 3);
        // DbfTable counts records from 1, while rows of a query result count from 0. The same May
        // holiday is record 3 here and row 2 after the reload below.
        EXPECT_EQ(written.value(1, "HOLIDAY").toDate(), QDate(2025, 1, 1));
        EXPECT_EQ(written.value(2, "HOLIDAY").toDate(), QDate(2025, 2, 23));
        EXPECT_EQ(written.value(3, "HOLINAME").toString(), "День Победы");
    }

    // A reload replaces the whole list, rows missing from the file included.
    year.run("insert into HOLIDAY (HOLIDAY, HOLINAME) values ('04.11.2025', 'лишний')");
    // The book holds four rows at this point and the file three; getting three back shows that the
    // extra November row was deleted.
    EXPECT_EQ(loadHolidays(year.db(), file), 3);
    const auto rows = Query(year.db(), "select HOLIDAY, HOLINAME from HOLIDAY order by 1").open();
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.date(2, 0), QDate(2025, 5, 9));
    EXPECT_EQ(rows.text(1, 1), "День защитника Отечества");

    // A record without a date rolls the whole load back.
    writeDbf(file, {"HOLIDAY;D;8;0", "HOLINAME;C;40;0"},
             {{QDate(2026, 1, 1), "Новый год"}, {QVariant(), "без даты"}});
    const LoadError error = failureOf([&] { loadHolidays(year.db(), file); });
    EXPECT_EQ(error.text(), QString::fromUtf8(listtext::holidaysInsert));
    EXPECT_TRUE(error.detail().startsWith("Файл holiday.dbf, запись 2, поле HOLIDAY"))
        << error.detail().toStdString();
    EXPECT_EQ(count(year, "HOLIDAY"), 3);

    // An export that cannot write reports it instead of success.
    const LoadError unwritable =
        failureOf([&] { exportHolidays(year.db(), folder.file("no/such/holiday.dbf")); });
    EXPECT_EQ(unwritable.text(), QString::fromUtf8(listtext::holidaysCreate));
}

// One case of a refused file: make writes the file at the path it is given, failure is the short
// text expected and detail the exact long one. The test below compares the whole detail, so any
// change of wording shows up here.
struct HostileLoad {
    const char* name;
    std::function<void(const QString& file)> make;
    const char* failure;
    QString detail; // "%1": the file's full path
};

// A refused load says in Russian, once, what is wrong and where, and
// leaves the book as it was.
TEST(BookFileLoads, RefusalsSayInRussianOnceWhatAndWhere) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    year.run("insert into HOLIDAY (HOLIDAY, HOLINAME) values ('01.01.2025', 'Новый год')");
    const QStringList fields{"HOLIDAY;D;8;0", "HOLINAME;C;40;0"};
    const QList<QVariantList> good{{QDate(2026, 1, 1), "Новый год"},
                                   {QDate(2026, 1, 7), "Рождество"},
                                   {QDate(2026, 5, 9), "День Победы"}};
    // Writes the good file, then changes its bytes.
    const auto patched = [&](const std::function<void(QByteArray&)>& change) {
        // The change function is copied into the returned lambda because the temporary it came
        // from is gone by the time the loop calls make. The field list and the good records live
        // as long as the test and can stay references.
        return [&, change](const QString& file) {
            writeDbf(file, fields, good);
            QFile raw(file);
            ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
            QByteArray bytes = raw.readAll();
            change(bytes);
            // The file is cut to nothing and the position set to the start before the new bytes go
            // in. Without the cut, a shorter result would keep the old tail, and the empty-file
            // case would not be empty.
            raw.resize(0);
            raw.seek(0);
            raw.write(bytes);
        };
    };
    // The dBase header has 32 bytes for the table, 32 for each of the two fields and one
    // terminator, 97 in all. It must change with the field list above, or the patch below hits the
    // wrong bytes.
    const int headerLength = 32 + 32 * 2 + 1;
    // One byte for the deletion mark, 8 for the date and 40 for the name give 49 bytes a record.
    const int recordLength = 1 + 8 + 40;
    const QString longName = QString(50, QChar(0x0416)); // 50 x "Ж"
    const QList<HostileLoad> cases = {
        {"a field missing",
         [&](const QString& file) {
             writeDbf(file, {"HOLIDAY;D;8;0", "NAME;C;40;0"}, {{QDate(2026, 1, 1), "Новый год"}});
         },
         listtext::holidaysOpen, "%1: нет поля HOLINAME"},
        {"an empty file", patched([](QByteArray& b) { b.clear(); }), listtext::holidaysOpen,
         "%1: файл обрезан: заголовок таблицы неполон (в файле 0 байт)"},
        {"not a table", patched([](QByteArray& b) { b[0] = 0x25; }), listtext::holidaysOpen,
         "%1: файл не является таблицей dBase (байт версии 0x25)"},
        {"a date that is none", patched([&](QByteArray& b) {
             // Offset 97 + 2 * 49 + 1 = 196 is the date of the third record, just past its
             // deletion mark. Eight bytes replace eight, so nothing behind them moves.
             b.replace(headerLength + 2 * recordLength + 1, 8, "2026AB01");
         }),
         listtext::holidaysInsert,
         "Файл holiday.dbf, запись 3, поле HOLIDAY: ожидалась дата (ГГГГММДД), а записано "
         "\"2026AB01\""},
        {"a name longer than the column",
         [&](const QString& file) {
             // The field in the file is 60 wide and holds the 50 characters whole, so it is the
             // database column of 40 that refuses the name.
             writeDbf(file, {"HOLIDAY;D;8;0", "HOLINAME;C;60;0"},
                      {{QDate(2026, 1, 1), "Новый год"}, {QDate(2026, 1, 2), longName}});
         },
         listtext::holidaysInsert,
         "Файл holiday.dbf, запись 2: поле HOLINAME, значение \"" + longName +
             "\": текст длиннее поля базы данных: в поле помещается символов: 40, а в значении "
             "их 50"},
    };
    for (const HostileLoad& c : cases) {
        const QString file = folder.file("holiday.dbf");
        // The cases share one path because the expected details name holiday.dbf; removing it
        // first keeps a file of the previous case from being loaded.
        QFile::remove(file);
        c.make(file);
        const LoadError error = failureOf([&] { loadHolidays(year.db(), file); });
        EXPECT_EQ(error.text(), QString::fromUtf8(c.failure)) << c.name;
        // Refusals on opening quote the full path and refusals of a record only the file name, so
        // the path is filled in just where "%1" stands; QString::arg warns when there is no marker
        // to replace.
        EXPECT_EQ(error.detail(), c.detail.contains("%1") ? c.detail.arg(file) : c.detail)
            << c.name;
        EXPECT_EQ(joined(year, "select HOLINAME from HOLIDAY"), "Новый год") << c.name;
    }
}

// A repeated ID is skipped without an error: of the IDs 1, 2, 1 two are stored and counted, and
// the third record's text must not overwrite the first's.
TEST(BookFileLoads, ExtraKsgCostsCountOnlyWhatIsStored) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    year.run("insert into KSG_COST_2 (ID, KOD_MESS) values (77, 'старая')");
    const QString file = folder.file("dopksg.dbf");
    writeDbf(file, kKsgFields,
             {{1, "ds1", "A01", 1500.5, QDate(2025, 1, 1), QDate(2025, 12, 31)},
              {2, "ds2", "B02", 200, QDate(2025, 1, 1), QVariant()},
              {1, "повтор", "C03", 9, QDate(2025, 1, 1), QVariant()}});
    EXPECT_EQ(loadExtraKsgCosts(year.db(), file), 2);
    const auto rows =
        Query(year.db(), "select ID, KOD_MESS, COST, END_DATE from KSG_COST_2 order by ID").open();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, 1), "ds1") << "the first record of an ID is the one kept";
    EXPECT_DOUBLE_EQ(rows.number(0, 2), 1500.5);
    // An open end is kept as day zero, which the page's query reads as open.
    EXPECT_EQ(rows.date(1, 3), QDate(1899, 12, 30));
    // On 1 June 2026 ID 1 has already ended, on 31 December 2025, so only the open ID 2 qualifies.
    // It does so through the second half of the condition, since its end date of 1899 fails the
    // first.
    Query onDate(year.db(), "select ID from ksg_cost_2 k where (k.start_date<=:pDB and "
                            "k.end_date>=:pDB) or (k.start_date<=:pDB and "
                            "k.end_date='30.12.1899 00:00')");
    onDate.setParam("pDB", QDate(2026, 6, 1));
    const auto valid = onDate.open();
    ASSERT_EQ(valid.rowCount(), 1);
    EXPECT_EQ(valid.integer(0, 0), 2);

    // A repeated ID is tolerated, a missing one is not. Record 1 with ID 5 is valid but is undone
    // with the rest, so the book still shows 1 and 2.
    writeDbf(file, kKsgFields,
             {{5, "ds5", "A01", 1, QDate(2025, 1, 1), QVariant()},
              {QVariant(), "без кода", "A01", 1, QDate(2025, 1, 1), QVariant()}});
    const LoadError error = failureOf([&] { loadExtraKsgCosts(year.db(), file); });
    EXPECT_EQ(error.text(), QString::fromUtf8(listtext::ksgInsert));
    EXPECT_TRUE(error.detail().startsWith("Файл dopksg.dbf, запись 2, поле ID"))
        << error.detail().toStdString();
    EXPECT_EQ(joined(year, "select ID from KSG_COST_2 order by 1"), "1,2");
}
