/*
 * Checks what DbfWriter puts on disk and what it refuses. The calls follow one path: construct
 * with a field list and code page, append records, then commit, which is the step that puts the
 * file under its final name. Results are checked three ways: as raw bytes, through DbfTable, and
 * with an outside program. Other tests abandon a writer or give it bad fields and then look at
 * what remains in the folder.
 */
#include "DbfBytes.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace platform::dbf;
using platform::text::CodePage;

namespace {

// The input, the exact bytes expected in the field, and the value DbfTable returns for them. The
// last can differ from the input, as when a long text is cut.
struct ValueCase {
    const char* field;
    QVariant input;
    QByteArray stored;
    QVariant readBack;
};

// Hidden files are listed too, so a leftover temporary file with a dot name would be noticed.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(DbfWriter, StoresEachKindOfValueInDbaseFormAndReadsItBack) {
    // Numbers are right-aligned and texts left-aligned. -0.001 rounds to 0.00 and loses its minus
    // sign. A text too long for its field is cut, unlike a number, which is an error. A QByteArray
    // is stored as it is, without conversion, so \x80\x81 reads back as "АБ" in code page 866.
    const QList<ValueCase> cases = {
        {"A;N;5;0", 42, "   42", QVariant::fromValue<qint64>(42)},
        {"B;N;8;2", 12.5, "   12.50", 12.5},
        {"C;N;8;2", -0.001, "    0.00", 0.0},
        {"D;N;6;2", 7, "  7.00", 7.0},
        {"E;N;5;0", QVariant(), "     ", QVariant()},
        {"F;F;10;3", QStringLiteral("1.5"), "     1.500", 1.5},
        {"G;N;20;0", QVariant::fromValue<qint64>(-1234567890123LL), "      -1234567890123",
         QVariant::fromValue<qint64>(-1234567890123LL)},
        {"H;C;6;0", QStringLiteral("Ёж"), QByteArray("\xF0\xA6    "), QStringLiteral("Ёж")},
        {"I;C;3;0", QStringLiteral("abcdef"), "abc", QStringLiteral("abc")},
        {"J;C;4;0", QByteArray("\x80\x81"), QByteArray("\x80\x81  "), QStringLiteral("АБ")},
        {"K;C;4;0", 17, "17  ", QStringLiteral("17")},
        {"L;D;8;0", QDate(2024, 2, 29), "20240229", QDate(2024, 2, 29)},
        {"M;D;8;0", QDate(), "        ", QVariant()},
        {"N;L;1;0", true, "T", true},
        {"O;L;1;0", false, "F", false},
        {"P;L;1;0", QVariant(), "?", QVariant()},
    };
    testsupport::TempDir dir;
    QStringList fields;
    QVariantList values;
    // The cases share one record, so case i is field i and each needs a name of its own.
    for (const ValueCase& c : cases) {
        fields << QString::fromLatin1(c.field);
        values << c.input;
    }
    DbfWriter writer(dir.file("values.dbf"), fields, CodePage::Cp866);
    writer.appendRecord(values);
    writer.commit();

    const DbfTable table(dir.file("values.dbf"), CodePage::Cp866);
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(table.storedBytes(1, i), cases[i].stored) << cases[i].field;
        EXPECT_EQ(table.value(1, i), cases[i].readBack) << cases[i].field;
    }
}

TEST(DbfWriter, ValueThatDoesNotFitIsAnErrorNamingFileRecordAndField) {
    // 12345 needs 5 places of 3, and 123.5 with two decimals needs 6 of 5. The others are of the
    // wrong kind or, like 31.02.2024, no real date.
    const QList<std::pair<const char*, QVariant>> cases = {
        {"X;N;3;0", 12345},
        {"X;N;5;2", 123.5},
        {"X;N;5;0", QStringLiteral("abc")},
        {"X;N;5;0", true},
        {"X;C;10;0", QDate(2024, 1, 1)},
        {"X;D;8;0", QStringLiteral("31.02.2024")},
        {"X;D;8;0", 20240101},
        {"X;L;1;0", QStringLiteral("maybe")},
    };
    for (const auto& [field, value] : cases) {
        testsupport::TempDir dir;
        DbfWriter writer(dir.file("t.dbf"), QStringList{QString::fromLatin1(field)},
                         CodePage::Cp866);
        // A blank first record goes in, so the error must name record 2.
        writer.appendRecord(QVariantList{QVariant()});
        try {
            writer.appendRecord(QVariantList{value});
            ADD_FAILURE() << field << " took " << value.toString().toStdString();
        } catch (const DbfError& error) {
            EXPECT_TRUE(
                QString::fromUtf8(error.what()).contains(QStringLiteral("t.dbf: запись 2, поле X")))
                << error.what();
        }
        // The refused record is not counted.
        EXPECT_EQ(writer.recordCount(), 1);
    }
}

TEST(DbfWriter, FailedWriteLeavesTheExistingFileAndNoTemporaryFile) {
    testsupport::TempDir dir;
    const QString path = dir.file("license.dbf");
    // These bytes are not a table, so any change to the file is easy to see.
    dbfbytes::writeFile(path, "previous contents");
    {
        DbfWriter writer(path, QStringList{"ID;N;2;0"}, CodePage::Win1251);
        writer.appendRecord(QVariantList{1});
        // 100 needs three places and the field has two.
        EXPECT_THROW(writer.appendRecord(QVariantList{100}), DbfError);
        // The old file stays readable while the writer is open, because new data doesn't go into
        // it before commit().
        EXPECT_EQ(dbfbytes::readFile(path), "previous contents");
    } // abandoned without commit
    EXPECT_EQ(dbfbytes::readFile(path), "previous contents");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"license.dbf"});

    DbfWriter writer(path, QStringList{"ID;N;2;0"}, CodePage::Win1251);
    writer.appendRecord(QVariantList{7});
    // Now the old file is replaced, and again nothing else is left in the folder.
    writer.commit();
    EXPECT_EQ(filesIn(dir.path()), QStringList{"license.dbf"});
    EXPECT_EQ(DbfTable(path, CodePage::Win1251).value(1, 0).toInt(), 7);
}

TEST(DbfWriter, CannotCreateInAMissingFolderAndRefusesBadFieldLists) {
    testsupport::TempDir dir;
    EXPECT_THROW(
        DbfWriter(dir.file("no/such/folder/t.dbf"), QStringList{"A;C;1;0"}, CodePage::Cp866),
        DbfError);
    // Memo fields can be read by DbfTable but not created by the writer.
    EXPECT_THROW(DbfWriter(dir.file("t.dbf"), QStringList{"NOTE;M;10;0"}, CodePage::Cp866),
                 DbfError);
    EXPECT_THROW(DbfWriter(dir.file("t.dbf"), QList<DbfField>{}, CodePage::Cp866), DbfError);
    // The refused field lists must not leave a file behind either.
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(DbfWriter, EmptyTableIsAValidFile) {
    testsupport::TempDir dir;
    // No commit() is needed here. The lower-case names are stored in upper case.
    DbfWriter::createEmpty(
        dir.file("yearmb.dbf"),
        {{"lpu", FieldType::Numeric, 10, 0}, {"lpu_name", FieldType::Character, 50, 0}},
        CodePage::Win1251);
    const DbfTable table(dir.file("yearmb.dbf"), CodePage::Win1251);
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.fields().at(1), (DbfField{"LPU_NAME", FieldType::Character, 50, 0}));
    EXPECT_EQ(table.version(), 0x03);
    // The main header and two field descriptors take 32 * 3 = 96 bytes. After them come just the
    // terminator 0x0D and the end mark 0x1A.
    EXPECT_EQ(dbfbytes::readFile(dir.file("yearmb.dbf")).sliced(32 * 3), "\x0D\x1A");
}

// shapelib's own dump tool reads what we wrote, as a program of the fund would.
TEST(DbfWriter, FileIsReadByAnIndependentReader) {
    testsupport::TempDir dir;
    const QString path = dir.file("plan.dbf");
    DbfWriter writer(path,
                     QStringList{"ID;N;11;0", "MEDFIO;C;50;0", "SUM_RY;N;15;2", "DATEUP;D;8;0"},
                     CodePage::Cp866);
    writer.appendRecord(QVariantList{1, QStringLiteral("Петров П.П."), 1234.5, QDate(2024, 3, 1)});
    writer.appendRecord(QVariantList{22, QStringLiteral("Ёлкина"), -0.25, QVariant()});
    writer.commit();
    const QByteArray bytes = dbfbytes::readFile(path);
    // One header and four descriptors of 32 bytes, a terminator, two records of 85 bytes and the
    // end mark: 160 + 1 + 170 + 1 = 332.
    EXPECT_EQ(bytes.size(), 32 * 5 + 1 + 2 * (1 + 11 + 50 + 15 + 8) + 1);
    EXPECT_EQ(bytes.back(), '\x1A');

    QProcess dump;
    dump.start(QStringLiteral("dbfdump"),
               {QStringLiteral("-h"), QStringLiteral("-r"), QStringLiteral("-m"), path});
    // dbfdump has to be installed and on the search path; if it can't start, the wait returns
    // false and the test fails.
    ASSERT_TRUE(dump.waitForFinished(10000));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    // The tool passes the text bytes through unconverted, so they are decoded with the page the
    // table was written in.
    const QString output = platform::text::decode(CodePage::Cp866, dump.readAllStandardOutput());
    QStringList values;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        // Keeps the "name: value" lines and drops the headings. The check runs before trimming, so
        // the blank date still has its ": " here and ends up as "DATEUP:".
        if (line.contains(QLatin1String(": ")) && !line.startsWith(QLatin1String("Record")) &&
            !line.startsWith(QLatin1String("Field"))) {
            values << line.trimmed();
        }
    }
    EXPECT_TRUE(output.contains(QLatin1String("Title=`MEDFIO', Width=50, Decimals=0")));
    EXPECT_TRUE(output.contains(QLatin1String("Title=`SUM_RY', Width=15, Decimals=2")));
    EXPECT_EQ(values,
              (QStringList{"ID: 1", "MEDFIO: Петров П.П.", "SUM_RY: 1234.50", "DATEUP: 20240301",
                           "ID: 22", "MEDFIO: Ёлкина", "SUM_RY: -0.25", "DATEUP:"}));
}
