/*
 * Exercises DbfTable on files built in two ways: byte by byte through dbfbytes, which allows
 * damaged or unusual content, and through DbfWriter for ordinary tables. The tests cover reading
 * typed values, text and memos, changing a table in place, and the errors raised on opening or on
 * reading a single value. Tests that change a file close the table and open the path again, so
 * that what reached the disk is checked too. Record numbers start at 1 and field indexes at 0
 * throughout.
 */
#include "DbfBytes.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "support/TempDir.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace platform::dbf;
using dbfbytes::RawField;
using platform::text::CodePage;

namespace {

// Each entry gives name, type, length and, where needed, decimals. The record strings below must
// follow these widths exactly: 12 + 8 + 8 + 4 + 1 + 10 bytes plus the deletion mark make 44.
const QList<RawField> kPersonFields = {
    {"NAME", 'C', 12}, {"BORN", 'D', 8}, {"SUM", 'N', 8, 2},
    {"CNT", 'N', 4},   {"OK", 'L', 1},   {"NOTE", 'M', 10},
};

// "Иванов Пётр" and "Сидорова" in code page 866.
const QByteArray kIvanovOem("\x88\xA2\xA0\xAD\xAE\xA2 \x8F\xF1\xE2\xE0 ");
// Both names are padded with blanks to the 12 bytes of NAME, so they can be joined straight into a
// record.
const QByteArray kSidorovaOem("\x91\xA8\xA4\xAE\xE0\xAE\xA2\xA0    ");

// A dBase IV table with a memo file: a live record, a deleted one with blank
// values, and a record whose memo sits in a block without the dBase IV mark.
void writePersons(const QString& dbf, const QString& dbt) {
    // The first byte of a record is its deletion mark: a blank for live, an asterisk for deleted.
    // The last field, NOTE, holds the number of a memo block as right-aligned text, or blanks for
    // no memo.
    dbfbytes::writeFile(
        dbf,
        dbfbytes::table(0x8B, 38, kPersonFields,
                        {" " + kIvanovOem + "19800229" + "   12.50" + "  42" + "T" + "         1",
                         "*" + kSidorovaOem + "        " + "        " + "    " + "?" + "          ",
                         QByteArray(" ") + "  lead      " + "20240101" + "   -3.25" + "  -7" + "f" +
                             "         2"}));
    // Block 0 is the memo file's header. Block n starts at n * 512, so the two memos begin at
    // bytes 512 and 1024.
    QByteArray memo(512, '\0');
    dbfbytes::put32(memo, 0, 3);                                            // next free block
    dbfbytes::put16(memo, 20, 512);                                         // block size
    const QByteArray note("\x8F\xE0\xA8\xAC\xA5\xE7\xA0\xAD\xA8\xA5\r\n2"); // "Примечание\r\n2"
    // The explicit length 4 keeps the closing zero byte, at which the plain constructor would
    // stop.
    QByteArray block1("\xFF\xFF\x08\x00", 4);
    block1 += QByteArray(4, '\0');
    // The stored length includes the 8 bytes of mark and length themselves: 8 + 13 bytes of note =
    // 21.
    dbfbytes::put32(block1, 4, static_cast<quint32>(8 + note.size()));
    block1 += note;
    // Padding to a full block puts the next memo at block 2, the number that record 3 refers to.
    block1.resize(512, '\0');
    // This memo has no length in front; its text ends at the 0x1A bytes. The file also stops
    // there, short of a full block, which the reader has to accept.
    memo += block1 + "old memo\x1A\x1A";
    dbfbytes::writeFile(dbt, memo);
}

} // namespace

TEST(DbfTable, ReadsHandMadeDbase4TableWithOemTextDeletedRecordAndMemos) {
    testsupport::TempDir dir;
    writePersons(dir.file("persons.dbf"), dir.file("persons.dbt"));

    const DbfTable table(dir.file("persons.dbf"), CodePage::Cp866);
    EXPECT_EQ(table.version(), 0x8B);
    EXPECT_EQ(table.languageDriver(), 38);
    EXPECT_EQ(table.lastUpdate(), QDate(2024, 5, 17));
    ASSERT_EQ(table.recordCount(), 3);
    ASSERT_EQ(table.fieldCount(), 6);
    EXPECT_EQ(table.field(2), (DbfField{"SUM", FieldType::Numeric, 8, 2}));
    EXPECT_EQ(table.fieldIndex("note"), 5);
    // An unknown name gives -1 here, while value() throws for one.
    EXPECT_EQ(table.fieldIndex("MISSING"), -1);

    EXPECT_FALSE(table.isDeleted(1));
    EXPECT_EQ(table.value(1, "NAME"), QStringLiteral("Иванов Пётр"));
    EXPECT_EQ(table.value(1, "BORN"), QDate(1980, 2, 29));
    // The decimals of the field decide the type: SUM with 2 decimals reads as a double, CNT with
    // none as a 64-bit integer.
    EXPECT_EQ(table.value(1, "SUM").metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(table.value(1, "SUM").toDouble(), 12.5);
    EXPECT_EQ(table.value(1, "CNT").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(table.value(1, "CNT").toLongLong(), 42);
    EXPECT_EQ(table.value(1, "OK"), QVariant(true));
    EXPECT_EQ(table.value(1, "NOTE"), QStringLiteral("Примечание\r\n2"));

    EXPECT_TRUE(table.isDeleted(2));
    EXPECT_EQ(table.value(2, "NAME"), QStringLiteral("Сидорова"));
    // Blank dates and numbers, and a logical stored as "?", read as invalid variants, so callers
    // can tell them from zero or false.
    for (const char* blank : {"BORN", "SUM", "CNT", "OK"}) {
        EXPECT_FALSE(table.value(2, blank).isValid()) << blank;
    }
    // A blank memo reference gives an empty string, as blank text does, and not an invalid
    // variant.
    EXPECT_EQ(table.value(2, "NOTE"), QString());

    EXPECT_EQ(table.value(3, "NAME"), QStringLiteral("  lead")); // leading blanks are data
    EXPECT_DOUBLE_EQ(table.value(3, "SUM").toDouble(), -3.25);
    EXPECT_EQ(table.value(3, "CNT").toLongLong(), -7);
    EXPECT_EQ(table.value(3, "OK"), QVariant(false));
    EXPECT_EQ(table.value(3, "NOTE"), QStringLiteral("old memo"));
    // storedBytes returns the raw field with its padding, whereas value() drops the trailing
    // blanks.
    EXPECT_EQ(table.storedBytes(1, 0), kIvanovOem);
}

TEST(DbfTable, TextIsConvertedWithTheCodePageTheCallerNames) {
    testsupport::TempDir dir;
    writePersons(dir.file("persons.dbf"), dir.file("persons.dbt"));
    // The file carries language mark 38, yet the page passed in wins: the same bytes are decoded
    // as Windows-1251 and give other letters.
    const DbfTable asWindows(dir.file("persons.dbf"), CodePage::Win1251);
    EXPECT_EQ(asWindows.value(1, "NAME"),
              platform::text::decode(CodePage::Win1251, kIvanovOem.trimmed()));
}

TEST(DbfTable, CyrillicRoundTripsExactlyInBothCodePages) {
    // 66 letters, a blank and the number sign take 68 bytes in either page, so the 80-byte field
    // pads them with 12 blanks.
    const QString alphabet = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                            "абвгдеёжзийклмнопрстуфхцчшщъыьэюя №");
    // The second number is the language mark the writer must put in the header for that page.
    for (const auto& [page, mark] : {std::pair{CodePage::Cp866, 38}, {CodePage::Win1251, 201}}) {
        testsupport::TempDir dir;
        DbfWriter writer(dir.file("abc.dbf"), QStringList{"T;C;80;0"}, page);
        writer.appendRecord(QVariantList{alphabet});
        writer.commit();
        const DbfTable table(dir.file("abc.dbf"), page);
        EXPECT_EQ(table.languageDriver(), mark);
        EXPECT_EQ(table.value(1, 0), alphabet);
        // Trimming removes only the padding at the end; the blank before the number sign stays.
        EXPECT_EQ(table.storedBytes(1, 0).trimmed(), platform::text::encode(page, alphabet));
    }
}

TEST(DbfTable, UpdatesAppendsAndDeletesInPlace) {
    testsupport::TempDir dir;
    const QString path = dir.file("licence.dbf");
    {
        DbfWriter writer(path, QStringList{"LPU;N;3;0", "NAME;C;20;0", "DATE_END;D;8;0"},
                         CodePage::Win1251);
        writer.appendRecord(QVariantList{1, QStringLiteral("Первая"), QDate(2024, 12, 31)});
        writer.appendRecord(QVariantList{2, QStringLiteral("Вторая")});
        writer.commit();
    }
    {
        DbfTable table(path, CodePage::Win1251, OpenMode::ReadWrite);
        table.setValue(2, "NAME", QStringLiteral("Изменённая"));
        // An invalid variant clears the field to blanks.
        table.setValue(1, "DATE_END", QVariant());
        table.setDeleted(1, true);
        // A map is matched to fields by name in any case, and DATE_END, which it leaves out, is
        // stored blank. The result is the number of the new record.
        EXPECT_EQ(table.appendRecord(QVariantMap{{"name", QStringLiteral("Третья")}, {"LPU", 3}}),
                  3);
        // The new record can be read before close().
        EXPECT_EQ(table.value(3, "LPU").toInt(), 3);
        table.close();
    }
    const DbfTable table(path, CodePage::Win1251);
    ASSERT_EQ(table.recordCount(), 3);
    EXPECT_TRUE(table.isDeleted(1));
    EXPECT_FALSE(table.value(1, "DATE_END").isValid());
    EXPECT_EQ(table.value(1, "NAME"), QStringLiteral("Первая"));
    EXPECT_FALSE(table.isDeleted(2));
    EXPECT_EQ(table.value(2, "NAME"), QStringLiteral("Изменённая"));
    EXPECT_EQ(table.value(3, "NAME"), QStringLiteral("Третья"));
    EXPECT_FALSE(table.value(3, "DATE_END").isValid());
    EXPECT_EQ(table.lastUpdate(), QDate::currentDate());

    const QByteArray bytes = dbfbytes::readFile(path);
    // The count is kept from byte 4 on, lowest byte first, so a small count fits in this one byte.
    EXPECT_EQ(static_cast<quint8>(bytes[4]), 3); // record count in the header
    EXPECT_EQ(bytes.back(), '\x1A');
    // Three 32-byte field descriptors, then 33 for the main header and its terminator, three
    // records of 32 bytes and one end mark: 96 + 33 + 96 + 1 = 226. An old end mark left in front
    // of the appended record would make the file longer.
    EXPECT_EQ(bytes.size(), table.fieldCount() * 32 + 33 + 3 * (1 + 3 + 20 + 8) + 1);
}

TEST(DbfTable, RefusesChangesWhenReadOnlyAndNamesBadRecordsAndFields) {
    testsupport::TempDir dir;
    writePersons(dir.file("persons.dbf"), dir.file("persons.dbt"));
    // Without an OpenMode the table is read-only, which the first two cases below rely on.
    DbfTable table(dir.file("persons.dbf"), CodePage::Cp866);
    // Runs one action that must throw and checks that the message holds both the file name and the
    // phrase.
    const auto expectError = [&](const std::function<void()>& action, const char* phrase) {
        try {
            action();
            ADD_FAILURE() << "no error for " << phrase;
        } catch (const DbfError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String("persons.dbf")))
                << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(phrase)))
                << error.what();
        }
    };
    expectError([&] { table.setValue(1, "NAME", QStringLiteral("x")); }, "только для чтения");
    expectError([&] { table.appendRecord(); }, "только для чтения");
    // The table has records 1 to 3 and fields 0 to 5, so 4, 0 and field 6 lie just outside.
    expectError([&] { table.value(4, 0); }, "нет записи 4");
    expectError([&] { table.value(0, 0); }, "нет записи 0");
    expectError([&] { table.value(1, "NOPE"); }, "нет поля NOPE");
    expectError([&] { table.value(1, 6); }, "нет поля с номером 6");
}

// The problem text is compared as a whole, not by a phrase, so a change of wording in the library
// has to be repeated in these cases.
struct HostileCase {
    const char* name;
    QByteArray bytes;
    // The field read from record 1 once the file opened; none: opening fails.
    const char* field;
    QString problem; // everything after the file's name
};

// The user reads these messages: each names the file once, says in Russian
// what is wrong and, for a value, which record and field hold it.
TEST(DbfTable, HostileFilesAreRefusedInRussianNamingTheFile) {
    const QList<RawField> fields{{"ID", 'N', 4}, {"NAME", 'C', 6}};
    // Records are 1 + 4 + 6 = 11 bytes long, the figure several messages below quote.
    const QByteArray good = dbfbytes::table(0x03, 38, fields, {"    1  abcd", "    2  efgh"});
    // Damages a fresh copy each time, so the cases don't affect one another.
    const auto damaged = [&good](const std::function<void(QByteArray&)>& damage) {
        QByteArray bytes = good;
        damage(bytes);
        return bytes;
    };
    const QList<RawField> valueFields{
        {"N", 'N', 5}, {"D", 'D', 8}, {"L", 'L', 1}, {"HOLIDAY", 'D', 8}};
    const auto withValues = [&valueFields](const QByteArray& record) {
        return dbfbytes::table(0x03, 0, valueFields, {" " + record});
    };
    // The fields start at 0, 5, 13 and 14 in this string. The cases replace one by cutting around
    // it: left(13) + "X" + mid(14) changes L alone.
    const QByteArray valid = "   12" + QByteArray("20240131") + "T" + "20240501";
    // Offsets follow the dBase header: the header length is at byte 8, the record length at 10,
    // and 32 + 32 + 11 is the type byte of the second field. Putting 0x0D at byte 32 ends the
    // field list before its first entry. In the binary date the literal is split after \xff,
    // because the escape would otherwise swallow the digits 01 as well; the message shows
    // unprintable bytes as escapes.
    const QList<HostileCase> cases = {
        {"empty file", {}, nullptr, "файл обрезан: заголовок таблицы неполон (в файле 0 байт)"},
        {"cut in the header", damaged([](QByteArray& b) { b.truncate(20); }), nullptr,
         "файл обрезан: заголовок таблицы неполон (в файле 20 байт)"},
        {"header beyond the file", damaged([](QByteArray& b) { dbfbytes::put16(b, 8, 4000); }),
         nullptr,
         QStringLiteral("файл обрезан: заголовок таблицы неполон (%1 байт из 4000)")
             .arg(good.size())},
        {"records cut", damaged([](QByteArray& b) { b.chop(8); }), nullptr,
         "файл обрезан: по заголовку записей 2 (по 11 байт), а в файле помещается только 1"},
        {"wrong record length", damaged([](QByteArray& b) { dbfbytes::put16(b, 10, 12); }), nullptr,
         "длина записи 12 не совпадает с суммой длин полей 11"},
        {"unknown type", damaged([](QByteArray& b) { b[32 + 32 + 11] = 'X'; }), nullptr,
         "поле NAME имеет неизвестный тип \"X\" (0x58)"},
        {"not dBase", damaged([](QByteArray& b) { b[0] = 0x25; }), nullptr,
         "файл не является таблицей dBase (байт версии 0x25)"},
        {"no fields", damaged([](QByteArray& b) { b[32] = 0x0D; }), nullptr, "в таблице нет полей"},
        {"memo without its file", damaged([](QByteArray& b) { b[32 + 32 + 11] = 'M'; }), nullptr,
         "нет файла memo hostile.dbt"},
        {"no such field", good, "HOLINAME", "нет поля HOLINAME"},
        {"letters in a number", withValues(" 12a5" + valid.mid(5)), "N",
         "запись 1, поле N: ожидалось число, а записано \" 12a5\""},
        {"no such month", withValues(valid.left(5) + "20241301" + valid.mid(13)), "D",
         "запись 1, поле D: ожидалась дата (ГГГГММДД), а записано \"20241301\""},
        {"text in a date", withValues(valid.left(14) + "2025AB01"), "HOLIDAY",
         "запись 1, поле HOLIDAY: ожидалась дата (ГГГГММДД), а записано \"2025AB01\""},
        {"binary in a date",
         withValues(valid.left(14) + "2025\x01\xff"
                                     "01"),
         "HOLIDAY",
         "запись 1, поле HOLIDAY: ожидалась дата (ГГГГММДД), а записано \"2025\\x01\\xff01\""},
        {"bad logical", withValues(valid.left(13) + "X" + valid.mid(14)), "L",
         "запись 1, поле L: ожидалось логическое значение (T или F), а записано \"X\""},
    };
    for (const HostileCase& c : cases) {
        testsupport::TempDir dir;
        // The name matters: the case with a missing memo file expects hostile.dbt, derived from
        // it.
        const QString path = dir.file("hostile.dbf");
        dbfbytes::writeFile(path, c.bytes);
        try {
            const DbfTable table(path, CodePage::Cp866);
            // With no field named, the constructor should have thrown, so getting here is a
            // failure and there is nothing to read.
            if (c.field == nullptr) {
                ADD_FAILURE() << c.name << ": opened";
                continue;
            }
            table.value(1, QString::fromLatin1(c.field));
            ADD_FAILURE() << c.name << ": read";
        } catch (const DbfError& error) {
            // problem() leaves out the path and what() puts it in front, so the file is named just
            // once.
            EXPECT_EQ(error.problem(), c.problem) << c.name;
            EXPECT_EQ(QString::fromUtf8(error.what()), path + ": " + c.problem) << c.name;
        }
    }
    testsupport::TempDir dir;
    try {
        // A temporary is enough, since the constructor itself has to throw.
        DbfTable(dir.file("missing.dbf"), CodePage::Cp866);
        ADD_FAILURE() << "a missing file opened";
    } catch (const DbfError& error) {
        EXPECT_EQ(error.problem(), "файл не найден");
    }
}

// A caller that names the record and field itself takes the bare reason.
TEST(DbfTable, AValueErrorCarriesItsPlaceApart) {
    testsupport::TempDir dir;
    const QString path = dir.file("bad.dbf");
    // 20240230 has eight digits and a valid month, so only a check against the calendar can refuse
    // it.
    dbfbytes::writeFile(path, dbfbytes::table(0x03, 0, {{"N", 'N', 5}, {"D", 'D', 8}},
                                              {" " + QByteArray("    7") + "20240230"}));
    const DbfTable table(path, CodePage::Cp866);
    // The bad date doesn't spoil its neighbour: values are checked one by one as they are read.
    EXPECT_EQ(table.value(1, "N").toLongLong(), 7);
    try {
        table.value(1, "D");
        ADD_FAILURE() << "30 February was read";
    } catch (const DbfError& error) {
        // The place comes through record() and field(), and reason() holds neither.
        EXPECT_EQ(error.record(), 1);
        EXPECT_EQ(error.field(), "D");
        EXPECT_EQ(error.reason(), "ожидалась дата (ГГГГММДД), а записано \"20240230\"");
    }
}

TEST(DbfTable, EveryTruncationOfAFileFailsCleanlyOrReadsWhole) {
    testsupport::TempDir dir;
    const QString path = dir.file("cut.dbf");
    // Two records of 13 bytes: the deletion mark, 4 for ID and 8 for D. The second has a blank
    // date.
    const QByteArray good = dbfbytes::table(0x03, 38, {{"ID", 'N', 4}, {"D", 'D', 8}},
                                            {"    120240101", "    2        "});
    // Runs from the empty file up to and including the full length.
    for (qsizetype length = 0; length <= good.size(); ++length) {
        dbfbytes::writeFile(path, good.first(length));
        try {
            const DbfTable table(path, CodePage::Cp866);
            for (int record = 1; record <= table.recordCount(); ++record) {
                // Opening alone is not enough; decoding each record would expose data cut off in
                // the middle.
                table.values(record);
            }
            // Losing just the last byte, the end mark, is tolerated because the records are still
            // whole. Any shorter file must throw.
            EXPECT_GE(length, good.size() - 1) << "opened when cut to " << length;
        } catch (const DbfError&) {
            EXPECT_LT(length, good.size() - 1);
        }
    }
}

// Reads, updates, deletions and appends mixed on one open table, checked
// against a plain list at every step and after reopening.
TEST(DbfTable, MixedReadsAndWritesMatchAModel) {
    testsupport::TempDir dir;
    const QString path = dir.file("mixed.dbf");
    QList<std::pair<qint64, bool>> model; // value, deleted
    {
        // PAD brings a record to 1 + 8 + 200 = 209 bytes, so the 60 starting records take 12540
        // bytes.
        DbfWriter writer(path, QStringList{"N;N;8;0", "PAD;C;200;0"}, CodePage::Cp866);
        for (int i = 0; i < 60; ++i) {
            writer.appendRecord(QVariantList{i, QStringLiteral("x")});
            model.append({i, false});
        }
        writer.commit();
    }
    DbfTable table(path, CodePage::Cp866, OpenMode::ReadWrite);
    // The fixed seed repeats the same sequence on each run, so a step number printed on failure
    // can be reached again.
    QRandomGenerator random(7);
    for (int step = 0; step < 2000; ++step) {
        // Records count from 1 and the list from 0, hence record - 1 below. Deleting only flips a
        // flag, so the list never shrinks and the bound stays above zero.
        const int record = static_cast<int>(random.bounded(model.size())) + 1;
        switch (random.bounded(4)) {
        case 0:
            ASSERT_EQ(table.value(record, 0).toLongLong(), model[record - 1].first) << step;
            ASSERT_EQ(table.isDeleted(record), model[record - 1].second) << step;
            break;
        case 1:
            // The value tells where it came from: 0 to 59 from the start, 1000 to 2999 from an
            // update, 5000 to 6999 from an append.
            model[record - 1].first = 1000 + step;
            table.setValue(record, 0, 1000 + step);
            break;
        case 2:
            model[record - 1].second = !model[record - 1].second;
            table.setDeleted(record, model[record - 1].second);
            break;
        default:
            model.append({5000 + step, false});
            // The list has already grown, so its size is the number the new record must get. PAD
            // is omitted and stays blank.
            ASSERT_EQ(table.appendRecord(QVariantList{5000 + step}), model.size());
            break;
        }
    }
    // Closing comes first, so that the second table reads the finished file.
    table.close();
    const DbfTable reopened(path, CodePage::Cp866);
    ASSERT_EQ(reopened.recordCount(), model.size());
    for (int record = 1; record <= model.size(); ++record) {
        EXPECT_EQ(reopened.value(record, 0).toLongLong(), model[record - 1].first) << record;
        EXPECT_EQ(reopened.isDeleted(record), model[record - 1].second) << record;
    }
}
