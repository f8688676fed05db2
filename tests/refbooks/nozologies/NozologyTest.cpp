/*
 * Tests the nozology book from the matching of a single code up to the printed report.
 * NozInCodeList decides whether a list such as "A00-A09,B15.0" covers a code. loadNozologies
 * replaces the table NOZOLOG from a DBF file, and recalcCorrespondence matches its codes against
 * the standards in MES valid on a date and rebuilds MES2NOZ. These are separate steps: a load
 * leaves MES2NOZ alone until the recalculation. A failure in either must leave the former rows in
 * place. TFormNozMesPRN prints from rows already read from both tables.
 */
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/print/Report.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/nozologies/FormNozMesPRNU.h"
#include "refbooks/nozologies/NozInCodeList.h"
#include "refbooks/nozologies/NozologyBook.h"
#include "support/DataModuleTest.h"
#include "support/PrintedTextFit.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace refbooks;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::text::CodePage;

namespace {

// One line of the matching table: whether the comma-separated list covers the code. The list comes
// first here, although NozInCodeList takes the code first.
struct MatchCase {
    const char* list;
    const char* code;
    bool covered;
};

using refbookstest::count;

// Two text fields followed by nine one-character marks. The order matters, because writeNozologies
// fills records by position.
const QStringList kNozFields{"CODE;C;7;0",  "NAIM;C;254;0", "OMS;C;1;0", "OMS_VZ;C;1;0",
                             "OMS_D;C;1;0", "M;C;1;0",      "F;C;1;0",   "BUD;C;1;0",
                             "D_0;C;1;0",   "B_VZ;C;1;0",   "B_D;C;1;0"};

// Short rows are filled up with "+" to the eleven fields, so a test names only the marks it cares
// about: {"K35.3", "Аппендицит"} gets nine of them, while a row of four values gets seven.
void writeNozologies(const QString& path, const QList<QStringList>& rows) {
    DbfWriter file(path, kNozFields, CodePage::Win1251);
    for (const QStringList& row : rows) {
        QVariantList values;
        for (const QString& value : row) {
            values.append(value);
        }
        while (values.size() < kNozFields.size()) {
            values.append(QStringLiteral("+"));
        }
        file.appendRecord(values);
    }
    file.commit();
}

// GoogleTest makes a new fixture object for each test, so tests do not share these two members.
// They are protected because TEST_F turns each test body into a class derived from this one.
class NozologyBookTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
};

} // namespace

TEST(NozInCodeListTest, ShapesOfTheListItems) {
    // The expected results follow headings and subcodes. In "S72.1-S72.4" the code S72.25 counts
    // because it belongs to S72.2, which lies between the two ends; in "A00.1-A05.2" the code
    // A03.1 counts because A03 lies strictly between the two headings. Cover works downwards only:
    // K35.3 covers K35.38, but K35.38 does not cover K35.3.
    const MatchCase cases[] = {
        // A heading covers itself and its one- and two-digit subcodes.
        {"K35", "K35", true},
        {"K35", "K35.0", true},
        {"K35", "K35.01", true},
        {"K35", "K35.99", true},
        {"K35", "K36", false},
        {"K35.3", "K35.3", true},
        {"K35.3", "K35.38", true},
        {"K35.3", "K35", false},
        {"K35.38", "K35.38", true},
        {"K35.38", "K35.3", false},
        {"A00.", "A00.", true},
        {"A00.", "A00", true},
        // Ranges of headings, with a second item after them.
        {"A00-A09,B15.0", "A05", true},
        {"A00-A09,B15.0", "A05.1", true},
        {"A00-A09,B15.0", "A05.12", true},
        {"A00-A09,B15.0", "A09.9", true},
        {"A00-A09,B15.0", "B15.0", true},
        {"A00-A09,B15.0", "A10", false},
        {"A00-A09,B15.0", "B15.1", false},
        // From a subcode to a heading: the rest of the first heading counts.
        {"I20.0-I25", "I20.0", true},
        {"I20.0-I25", "I20.05", true},
        {"I20.0-I25", "I20.1", true},
        {"I20.0-I25", "I20.9", true},
        {"I20.0-I25", "I21", true},
        {"I20.0-I25", "I23.4", true},
        {"I20.0-I25", "I25.9", true},
        {"I20.0-I25", "I26", false},
        // From a heading to a subcode: stops at the subcode.
        {"A00-A05.2", "A00.3", true},
        {"A00-A05.2", "A03", true},
        {"A00-A05.2", "A05.1", true},
        {"A00-A05.2", "A05.2", true},
        {"A00-A05.2", "A05.21", true},
        {"A00-A05.2", "A05.3", false},
        {"A00-A05.2", "A06", false},
        // Subcode ranges.
        {"S72.1-S72.4", "S72.1", true},
        {"S72.1-S72.4", "S72.4", true},
        {"S72.1-S72.4", "S72.25", true},
        {"S72.1-S72.4", "S72.5", false},
        {"S72.1-S72.4", "S72.0", false},
        {"A00.1-A05.2", "A00.5", true},
        {"A00.1-A05.2", "A03.1", true},
        {"A00.1-A05.2", "A05.3", false},
        {"A00.10-A00.15", "A00.12", true},
        {"A00.10-A00.15", "A00.16", false},
        // Reversed ranges and ranges across letters cover nothing.
        {"A09-A00", "A05", false},
        {"A00-B05", "A05", false},
        {"A00-B05", "B01", false},
        // Items are trimmed; empty items and lists match nothing.
        {"A00, A01", "A01", true},
        {" K35 ", "K35.1", true},
        {"", "A00", false},
        {",,", "A00", false},
        // Codes lose their "*" and "+" marks; a seven-character code its last.
        {"G01", "G01*", true},
        {"A17.0", "A17.0+", true},
        {"A17.01", "A17.012", true},
        // Unknown shapes.
        {"A0", "A0", false},
        {"A00.123", "A00.12", false},
    };
    // A failed EXPECT does not stop the loop, and its message names the list and the code, so one
    // run can show several wrong shapes.
    for (const MatchCase& c : cases) {
        EXPECT_EQ(NozInCodeList(QString::fromLatin1(c.code), QString::fromLatin1(c.list)),
                  c.covered)
            << c.list << " / " << c.code;
    }
}

TEST(NozInCodeListTest, ANonDigitInARangeIsAClearError) {
    // The wrong character stands in the first heading, in the last heading and in a subcode in
    // turn. An unreadable end of a range is an error, whereas an unknown single item such as "A0"
    // merely matches nothing.
    for (const char* list : {"A0X-A09", "A00-A0Y", "A00.Z-A05"}) {
        try {
            NozInCodeList(QStringLiteral("A01"), QString::fromLatin1(list));
            // ADD_FAILURE, unlike FAIL, does not leave the function, so the remaining lists are
            // still tried.
            ADD_FAILURE() << list << " must be refused";
        } catch (const NozListError& error) {
            EXPECT_TRUE(error.text().contains(QString::fromLatin1(list)))
                << error.text().toStdString();
        }
    }
    // A code of another shape is not examined at all.
    EXPECT_FALSE(NozInCodeList(QStringLiteral("ABCDE"), QStringLiteral("K35")));
    EXPECT_EQ(ReplaceAll(QStringLiteral("A*B*"), QStringLiteral("*"), {}), "AB");
    // An empty search text must leave the string as it is, rather than match at every position.
    EXPECT_EQ(ReplaceAll(QStringLiteral("AB"), QString(), QStringLiteral("x")), "AB");
}

TEST_F(NozologyBookTest, LoadReplacesTheBookAndKeepsTheOldCorrespondence) {
    // Z99 is put into both tables: it has to vanish from NOZOLOG but stay in MES2NOZ.
    year.run("insert into NOZOLOG (CODE, NAIM) values ('Z99', 'старая');"
             "insert into MES2NOZ (CODE, MES) values ('Z99', '0000001')");
    writeNozologies(folder.file("nozolog.dbf"),
                    {{"A00", "Холера", "+", "-"}, {"K35.3", "Аппендицит"}});
    int steps = 0;
    EXPECT_EQ(loadNozologies(year.db(), folder.file("nozolog.dbf"), false,
                             [&steps](int, int total) {
                                 ++steps;
                                 EXPECT_EQ(total, 2);
                             }),
              2);
    EXPECT_EQ(steps, 2);
    // Ordering by ID expects the IDs to rise in file order, so that row 0 is the first record.
    const auto rows =
        Query(year.db(), "select CODE, NAIM, OMS, OMS_VZ from NOZOLOG order by ID").open();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, 0), "A00");
    EXPECT_EQ(rows.text(0, 1), "Холера");
    EXPECT_EQ(rows.text(0, 3), "-");
    EXPECT_EQ(rows.text(1, 0), "K35.3");
    // Until the recalculation the old correspondence stays.
    EXPECT_EQ(count(year.db(), "select count(*) from MES2NOZ"), 1);
}

TEST_F(NozologyBookTest, ABadRecordLeavesTheOldBookAndNamesTheRecord) {
    year.run("insert into NOZOLOG (CODE, NAIM) values ('Z99', 'старая')");
    // A code longer than the column holds fails on the second record.
    DbfWriter file(folder.file("nozolog.dbf"),
                   QStringList{"CODE;C;12;0", "NAIM;C;20;0", "OMS;C;1;0", "OMS_VZ;C;1;0",
                               "OMS_D;C;1;0", "M;C;1;0", "F;C;1;0", "BUD;C;1;0", "D_0;C;1;0",
                               "B_VZ;C;1;0", "B_D;C;1;0"},
                   CodePage::Win1251);
    // The CODE field of writeNozologies is seven characters wide, too narrow for this case, so the
    // file is built here with twelve. The eleven characters of "A00.1234567" then fit the file and
    // fail only at the database column.
    file.appendRecord(QVariantList{"A00", "Холера"});
    file.appendRecord(QVariantList{"A00.1234567", "Слишком длинный"});
    file.commit();
    try {
        loadNozologies(year.db(), folder.file("nozolog.dbf"), false);
        FAIL() << "the long code must fail";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(noztext::insertFailed));
        EXPECT_TRUE(error.detail().contains("nozolog.dbf")) << error.detail().toStdString();
        EXPECT_TRUE(error.detail().contains("запись 2")) << error.detail().toStdString();
    }
    // Two counts are needed: the first shows that the old row is still there, the second that the
    // valid first record did not stay beside it.
    EXPECT_EQ(count(year.db(), "select count(*) from NOZOLOG where CODE = 'Z99'"), 1);
    EXPECT_EQ(count(year.db(), "select count(*) from NOZOLOG"), 1);
    EXPECT_THROW(loadNozologies(year.db(), folder.file("missing.dbf"), false), LoadError);
}

TEST_F(NozologyBookTest, RecalculationMatchesTheStandardsValidOnTheDate) {
    // Standard 1 has no DATETO and so stays valid after its start. A10 lies just past the range
    // A00-A09, as a code that no standard covers. The OLD pair must disappear, which the row count
    // of 2 below confirms.
    year.run("insert into NOZOLOG (CODE) values ('A05');"
             "insert into NOZOLOG (CODE) values ('A10');"
             "insert into NOZOLOG (CODE) values ('B15.0');"
             "insert into NOZOLOG (CODE) values ('K35.3');"
             "insert into MES (KOD, NOZOLOG, SROK, KURACIA, DATEFROM) values "
             "('0000001', 'A00-A09,B15.0', 10, 1, '01.01.2025');"
             "insert into MES (KOD, NOZOLOG, SROK, KURACIA, DATEFROM, DATETO) values "
             "('0000002', 'K35', 7, 2, '01.01.2020', '31.12.2020');"
             "insert into MES (KOD, NOZOLOG, SROK, KURACIA, DATEFROM) values "
             "('0000003', 'k35.3', 5, 3, '01.01.2025');"
             "insert into MES2NOZ (CODE, MES) values ('OLD', '9')");
    QStringList seen;
    const MatchResult result = recalcCorrespondence(year.db(), QDate(2025, 6, 1),
                                                    [&seen](const QString& code, int, int total) {
                                                        seen.append(code);
                                                        EXPECT_EQ(total, 4);
                                                    });
    // Counts the codes examined, with or without a match, while pairs counts the matches written.
    EXPECT_EQ(result.nozologies, 4);
    // A05 and B15.0 by standard 1; K35.3 by none (standard 2 has expired,
    // standard 3 writes the code in lower case, which is not the code).
    EXPECT_EQ(result.pairs, 2);
    EXPECT_EQ(seen, (QStringList{"A05", "A10", "B15.0", "K35.3"}));
    const auto rows =
        Query(year.db(), "select CODE, MES, SROK, KURACIA from MES2NOZ order by CODE").open();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, 0), "A05");
    EXPECT_EQ(rows.text(0, 1), "0000001");
    EXPECT_EQ(rows.integer(0, 2), 10);
    EXPECT_EQ(rows.integer(0, 3), 1);
    EXPECT_EQ(rows.text(1, 0), "B15.0");

    // In 2020 standard 2 covers K35.3.
    recalcCorrespondence(year.db(), QDate(2020, 6, 1));
    // Standards 1 and 3 begin in 2025, so standard 2, valid from 01.01.2020 to 31.12.2020, is the
    // one left, and its heading K35 covers the subcode K35.3.
    EXPECT_EQ(
        count(year.db(), "select count(*) from MES2NOZ where CODE = 'K35.3' and MES = '0000002'"),
        1);
}

TEST_F(NozologyBookTest, AMalformedListKeepsTheOldCorrespondence) {
    // The old pair carries MES 0000009, which no standard here has, so finding it later proves
    // that the former row survived and was not written anew.
    year.run("insert into NOZOLOG (CODE) values ('A05');"
             "insert into MES (KOD, NOZOLOG, DATEFROM) values ('0000001', 'A0X-A09', '01.01.2025');"
             "insert into MES2NOZ (CODE, MES) values ('A05', '0000009')");
    try {
        recalcCorrespondence(year.db(), QDate(2025, 6, 1));
        FAIL() << "the malformed range must stop the recalculation";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(noztext::matchFailed));
        // The detail has to quote the list, which tells the user which standard to correct.
        EXPECT_TRUE(error.detail().contains("A0X-A09")) << error.detail().toStdString();
    }
    EXPECT_EQ(count(year.db(), "select count(*) from MES2NOZ where MES = '0000009'"), 1);

    // An empty book empties the correspondence.
    year.run("delete from NOZOLOG");
    // The malformed standard is still in MES, but with no codes to match its list causes no error.
    EXPECT_EQ(recalcCorrespondence(year.db(), QDate(2025, 6, 1)).nozologies, 0);
    EXPECT_EQ(count(year.db(), "select count(*) from MES2NOZ"), 0);
}

TEST_F(NozologyBookTest, PrintListsOnlyTheMarkedNozologiesWithTheirStandards) {
    year.run("insert into NOZOLOG (CODE, NAIM, OMS) values ('A05', 'Отравление', '+');"
             "insert into NOZOLOG (CODE, NAIM, OMS) values ('K35.3', 'Аппендицит', '+');"
             "insert into NOZOLOG (CODE, NAIM, OMS, OMS_VZ, OMS_D) values ('M05.9', "
             "'Серопозитивный ревматоидный артрит неуточненный с поражением других органов "
             "и систем', '+', '+', '+');"
             "insert into MES2NOZ (CODE, MES, SROK, KURACIA) values ('A05', '0000001', 10, 1);"
             "insert into MES2NOZ (CODE, MES, SROK, KURACIA) values ('K35.3', '0000777', 7, 2);"
             // Two standards of one prefix, told apart by their last digits.
             "insert into MES2NOZ (CODE, MES, SROK, KURACIA) values ('K35.3', "
             "'ST.053.007.00.01', 8, 2);"
             "insert into MES2NOZ (CODE, MES, SROK, KURACIA) values ('K35.3', "
             "'ST.053.007.00.02', 9, 3)");
    // The order fixes the row numbers that build() receives as marks: A05 is 0, K35.3 is 1 and
    // M05.9 is 2, so {1, 2} leaves out A05.
    const auto nozologies = Query(year.db(), "select * from NOZOLOG order by CODE").open();
    const auto matches = Query(year.db(), "select * from MES2NOZ order by CODE, MES").open();
    TFormNozMesPRN print;
    const QString pdf = folder.file("noz.pdf");
    const auto report =
        print.build(nozologies, matches, {1, 2}, QDateTime(QDate(2025, 3, 4), QTime(10, 30)));
    // Codes, the long name and the moment show whole, the moment as a date
    // users read.
    EXPECT_EQ(testsupport::cutTexts(*report), QStringList());
    report->writePdf(pdf);
    const QString text = testsupport::pdfText(pdf);
    EXPECT_TRUE(text.contains("МЭСЫ ПО НОЗОЛОГИЯМ МКБ-10"));
    EXPECT_TRUE(text.contains("По состоянию базы на : 04.03.2025 10:30"));
    EXPECT_TRUE(text.contains("Аппендицит"));
    EXPECT_TRUE(text.contains("M05.9"));
    EXPECT_TRUE(text.contains("0000777"));
    EXPECT_TRUE(text.contains("ST.053.007.00.01"));
    EXPECT_TRUE(text.contains("ST.053.007.00.02"));
    // Neither the unmarked nozology nor its standard may be printed, although both are in the rows
    // passed in.
    EXPECT_FALSE(text.contains("Отравление"));
    EXPECT_FALSE(text.contains("0000001"));
    EXPECT_TRUE(text.contains("Страница 1"));

    // Nothing marked: the titles and heads alone.
    print.build(nozologies, matches, {}, QDateTime::currentDateTime())->writePdf(pdf);
    // The second report went to the same path as the first, so the text has to be read again to
    // see the new contents.
    const QString bare = testsupport::pdfText(pdf);
    EXPECT_TRUE(bare.contains("МКБ-10"));
    EXPECT_FALSE(bare.contains("Аппендицит"));
}
