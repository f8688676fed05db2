/*
 * Pins how an INI file is read, edited and written back, byte for byte where it matters. The
 * fixture writes a settings file to a temporary folder before a test body runs, and a test may
 * overwrite it with its own bytes. Reads go through an object built from the file name; edits stay
 * in that object until save() writes them out. Expected files are compared as raw bytes, because
 * code pages, line ends and untouched lines are part of the contract.
 */
#include "platform/os/IniFile.h"

#include "platform/text/CodePage.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>


using platform::os::IniFile;
using platform::text::CodePage;
using platform::text::encode;

namespace {

QByteArray win1251(const char16_t* text) {
    return encode(CodePage::Win1251, QString::fromUtf16(text));
}

// An open failure gives a marker text instead of an empty array, so it can't pass for an empty
// file and shows up in the failed comparison.
QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns void because ASSERT_TRUE needs that; a failure leaves this helper only, not its caller.
// Opening with WriteOnly truncates, so earlier content is gone, and the destructor of the QFile
// closes it, so the bytes are written before the caller reads them.
void writeAll(const QString& fileName, const QByteArray& content) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A settings file as the fund's installations keep it: CRLF, comments, a
// database list in the OEM code page, Windows-code-page paths.
QByteArray settingsFixture() {
    // One file holds bytes in two code pages, so it can't be decoded as a whole with either. The
    // odd lines are deliberate inputs for the tests below: a key before the first section, spaces
    // around a name and inside brackets, a key and a section repeated in other case, and a line
    // without "=". Changing one changes the expected lists and bytes there.
    return QByteArray("orphan=before any section\r\n"
                      "; installation settings\r\n"
                      "[Params]\r\n"
                      "AKTConStr = Provider=SQLOLEDB;Data Source=srv \r\n"
                      "StacionarPath=\r\n"
                      "ExcelPath=") +
           win1251(u"C:\\Шаблоны\\") +
           QByteArray("\r\n"
                      "Quoted=\"  spaced  \"\r\n"
                      "Who_Detail=2\r\n"
                      "who_detail=3\r\n"
                      "a line without a value\r\n"
                      "\r\n"
                      "; the list of databases\r\n"
                      "[ DataBases ]\r\n"
                      "Base2023=") +
           encode(CodePage::Cp866, QStringLiteral("База 2023 года")) +
           QByteArray("\r\n"
                      "Base2024=") +
           encode(CodePage::Cp866, QStringLiteral("База 2024 года")) +
           QByteArray("\r\n"
                      "\r\n"
                      "[Empty]\r\n"
                      "\r\n"
                      "[params]\r\n"
                      "OnlyInSecond=x\r\n");
}

class IniFileTest : public ::testing::Test {
protected:
    // A failed assertion inside writeAll counts as a fatal failure of SetUp, so googletest then
    // skips the test body.
    void SetUp() override {
        fileName = dir.file(QStringLiteral("trellant.ini"));
        writeAll(fileName, settingsFixture());
    }

    testsupport::TempDir dir;
    QString fileName;
};

} // namespace

TEST_F(IniFileTest, ReadsValuesTheWayWindowsIniRoutinesDo) {
    const IniFile ini(fileName);
    const QString missing = QStringLiteral("<default>");
    // The first case covers trimming and splitting: "AKTConStr = Provider=SQLOLEDB;Data Source=srv
    // " is cut at the first "=" only, loses the blanks at both ends of the value and keeps its
    // later "=" signs. Quotes protect blanks: the outer pair goes, the two spaces on either side
    // of the word stay.
    const struct {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"PARAMS", "aktconstr", QStringLiteral("Provider=SQLOLEDB;Data Source=srv")},
        {"Params", "StacionarPath", QString()}, // present but empty: not the default
        {"Params", "ExcelPath", QStringLiteral("C:\\Шаблоны\\")},
        {"Params", "Quoted", QStringLiteral("  spaced  ")},
        {"Params", "Who_Detail", QStringLiteral("2")}, // the first of duplicate keys
        {"Params", "OnlyInSecond", missing},           // the first of duplicate sections
        {"Params", "a line without a value", missing},
        {"Params", "orphan", missing},
        {"Params", "; installation settings", missing},
        {"Nowhere", "ExcelPath", missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.value(QString::fromLatin1(c.section), QString::fromLatin1(c.key), missing),
                  c.expected)
            << c.section << "/" << c.key;
    }
}

TEST_F(IniFileTest, ListsSectionsAndKeysInFileOrder) {
    const IniFile ini(fileName);
    // "[ DataBases ]" is listed without its inner blanks, and "[params]" adds no second entry
    // because it repeats "[Params]" in other case.
    EXPECT_EQ(ini.sections(), QStringList({"Params", "DataBases", "Empty"}));
    // Names come back as the file spells them, whatever case the caller used. The duplicate
    // who_detail, the line without "=" and the key of the second [params] are left out, in
    // agreement with what value() finds.
    EXPECT_EQ(ini.keys(QStringLiteral("params")),
              QStringList({"AKTConStr", "StacionarPath", "ExcelPath", "Quoted", "Who_Detail"}));
    EXPECT_EQ(ini.keys(QStringLiteral("DataBases")), QStringList({"Base2023", "Base2024"}));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("databases")));
    // A section with no keys doesn't count as existing here, although sections() lists it.
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Empty")));
    EXPECT_TRUE(ini.contains(QStringLiteral("params"), QStringLiteral("STACIONARPATH")));
    EXPECT_FALSE(ini.contains(QStringLiteral("Params"), QStringLiteral("PolPath")));
}

TEST_F(IniFileTest, OemValuesDecodeFromTheOemCodePage) {
    const IniFile ini(fileName);
    EXPECT_EQ(ini.oemValue(QStringLiteral("DataBases"), QStringLiteral("Base2024")),
              QStringLiteral("База 2024 года"));
    // The same bytes read through value() are decoded with another code page, so the Cyrillic
    // letters come out different. Callers must pick the method that matches how the entry was
    // stored.
    EXPECT_NE(ini.value(QStringLiteral("DataBases"), QStringLiteral("Base2024")),
              QStringLiteral("База 2024 года"));
    EXPECT_EQ(ini.oemValue(QStringLiteral("DataBases"), QStringLiteral("Base1999"),
                           QStringLiteral("Пустая секция")),
              QStringLiteral("Пустая секция"));
}

TEST_F(IniFileTest, IntegersAcceptSignedAndHexadecimalForms) {
    // Replaces the fixture's file. "$1F" is 1 * 16 + 15 = 31 and "0x10" is 16. 99999999999 exceeds
    // the int maximum of 2147483647, so it yields the default instead of a wrapped number, as do a
    // word, an empty value, a doubled sign and a missing key.
    writeAll(fileName, "[N]\r\ndec=42\r\nneg=-7\r\nhex=$1F\r\ncHex=0x10\r\nword=abc\r\n"
                       "empty=\r\nhuge=99999999999\r\nsigns=--1\r\n");
    const IniFile ini(fileName);
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"dec", 42},   {"neg", -7},  {"hex", 31},   {"chex", 16},   {"word", -1},
                 {"empty", -1}, {"huge", -1}, {"signs", -1}, {"missing", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ini.intValue(QStringLiteral("n"), QString::fromLatin1(c.key), -1), c.expected)
            << c.key;
    }
}

TEST_F(IniFileTest, SavingChangesOnlyWhatWasSetAndKeepsEverythingElse) {
    IniFile ini(fileName);
    // Saving an unedited file must reproduce it exactly, including duplicates, comments and both
    // code pages; decoding and re-encoding the whole text with one code page would break the OEM
    // entries.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(fileName), settingsFixture()) << "a save without changes rewrote bytes";

    // The key is matched without regard to case, and the spelling already in the file survives:
    // the expected line below still begins "StacionarPath=".
    ini.setValue(QStringLiteral("params"), QStringLiteral("stacionarpath"),
                 QStringLiteral("D:\\Стационар\\"));
    ini.setValue(QStringLiteral("DataBases"), QStringLiteral("Base2025"), QStringLiteral("new"));
    ini.setValue(QStringLiteral("Empty"), QStringLiteral("First"), QStringLiteral("1"));
    // A line break inside a value would split the entry into two lines of the file. It is written
    // as one space, so "two\r\nlines" becomes "two lines".
    ini.setValue(QStringLiteral("Options"), QStringLiteral("StacionarPath"),
                 QStringLiteral("two\r\nlines"));
    EXPECT_TRUE(ini.isModified());
    ASSERT_TRUE(ini.save());
    EXPECT_FALSE(ini.isModified());

    QByteArray expected = settingsFixture();
    // An edited value is stored in Windows-1251, while the neighbouring Cp866 entries keep their
    // bytes.
    expected.replace("StacionarPath=\r\n", "StacionarPath=" + win1251(u"D:\\Стационар\\") + "\r\n");
    const QByteArray base2024 =
        "Base2024=" + encode(CodePage::Cp866, QStringLiteral("База 2024 года")) + "\r\n";
    // A new key goes straight after the last key of its section, ahead of the blank line that
    // precedes [Empty].
    expected.replace(base2024, base2024 + "Base2025=new\r\n");
    expected.replace("[Empty]\r\n", "[Empty]\r\nFirst=1\r\n");
    // A section not yet in the file is appended at the end, set off by a blank line.
    expected += "\r\n[Options]\r\nStacionarPath=two lines\r\n";
    EXPECT_EQ(readAll(fileName), expected);

    // A second object proves that the values come from the disk and not from the memory of the one
    // that saved them.
    const IniFile reread(fileName);
    EXPECT_EQ(reread.value(QStringLiteral("Params"), QStringLiteral("StacionarPath")),
              QStringLiteral("D:\\Стационар\\"));
    EXPECT_EQ(reread.value(QStringLiteral("Options"), QStringLiteral("StacionarPath")),
              QStringLiteral("two lines"));
}

TEST_F(IniFileTest, KeepsLineEndsAndAMissingFinalLineEnd) {
    // The edited line keeps its indentation and key spelling but loses the blanks around "=". The
    // LF ends stay LF, and the last line still has no line end.
    writeAll(fileName, "[A]\n  Key = old\n[B]\nx=1");
    IniFile ini(fileName);
    ini.setValue(QStringLiteral("a"), QStringLiteral("key"), QStringLiteral("new"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(fileName), QByteArray("[A]\n  Key=new\n[B]\nx=1"));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndSaveCreatesIt) {
    const QString newName = dir.file(QStringLiteral("Kavel.ini"));
    IniFile ini(newName);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(
        ini.value(QStringLiteral("Options"), QStringLiteral("StacionarPath"), QStringLiteral("d")),
        QStringLiteral("d"));
    ini.setValue(QStringLiteral("Options"), QStringLiteral("StacionarPath"), QStringLiteral("p"));
    ASSERT_TRUE(ini.save());
    // With no existing file to follow, lines end in CRLF, and the first section gets no blank line
    // before it.
    EXPECT_EQ(readAll(newName), QByteArray("[Options]\r\nStacionarPath=p\r\n"));

    // Parent folders aren't created: setting a value still works in memory, and the failure shows
    // only in the result of save().
    IniFile nowhere(dir.file(QStringLiteral("no/such/folder/x.ini")));
    nowhere.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(nowhere.save());
}

TEST_F(IniFileTest, AFileWithAUtf8MarkStaysUtf8) {
    // The three leading bytes are the UTF-8 mark. With it, value() decodes as UTF-8 instead of the
    // Windows code page.
    writeAll(fileName,
             "\xEF\xBB\xBF[Params]\nExcelPath=" + QStringLiteral("/srv/шаблоны").toUtf8() + "\n");
    IniFile ini(fileName);
    EXPECT_EQ(ini.value(QStringLiteral("Params"), QStringLiteral("ExcelPath")),
              QStringLiteral("/srv/шаблоны"));
    // The added key must follow the file in both respects: UTF-8 bytes and an LF line end, with
    // the mark still in front.
    ini.setValue(QStringLiteral("Params"), QStringLiteral("PolPath"), QStringLiteral("/srv/полис"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(fileName),
              "\xEF\xBB\xBF[Params]\nExcelPath=" + QStringLiteral("/srv/шаблоны").toUtf8() +
                  "\nPolPath=" + QStringLiteral("/srv/полис").toUtf8() + "\n");
}
