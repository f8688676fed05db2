/*
 * Runs the acts database corrections against registers held in the year database, and checks the
 * marker file that asks for them. The correction tests insert SANK rows with sank(), run a command
 * on the year connection and con1, then read the rows back with column(). Which rows may change
 * depends on the REPORTS rows that SetUp inserts, so the expected counts hold only for that set.
 * The marker tests look only at files, in a temporary folder and on the system.
 */
#include "core/acts/ActsBackend.h"
#include "platform/fb/Query.h"
#include "register/history/HistoryActsCorrection.h"
#include "support/TemplateDatabase.h"

#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

using namespace reg;
using platform::fb::Query;

namespace {

// Year registers 1 (accepted) and 2 (not accepted) of March 2024, 6 (high
// tech) and 7 (rehabilitation) of 2024 and 5 (high tech) of July 2015.
class HistoryCorrectionTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::ActsDatabase acts;
    // Opened on acts.path(), so a command run through it works on the same database that sank()
    // fills and column() reads.
    std::unique_ptr<core::acts::ActsDatabase> con1;

    void SetUp() override {
        // Registers 1 and 2 differ only in number and SEE2, so SEE2 alone decides which of them
        // counts as accepted.
        year.run("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                 "SEE1, SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
                 "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                 "SEE1, SEE2) values (2, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 0);"
                 "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                 "SEE1, SEE2) values (5, 10, 1, 6, '0', '01.07.2015', '31.07.2015', 1, 1);"
                 "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                 "SEE1, SEE2) values (6, 10, 1, 6, '0', '01.03.2024', '31.03.2024', 1, 1);"
                 "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                 "SEE1, SEE2) values (7, 10, 1, 7, '0', '01.03.2024', '31.03.2024', 0, 0);");
        con1 = core::acts::createActsDatabase(acts.path());
        con1->open();
    }

    // actId goes into the statement without quotes, so "null" becomes an SQL null and "7" a
    // number. The date is quoted by the statement itself.
    void sank(int code, int usl, int repn, const char* date, const char* actId) {
        acts.run(QStringLiteral("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, "
                                "IDCASE, S_SUM, S_TIP, ID_AKT) values (%1, %2, %3, '%4', 500, "
                                "10, 1, %5);")
                     .arg(code)
                     .arg(usl)
                     .arg(repn)
                     .arg(QString::fromLatin1(date), QString::fromLatin1(actId)));
    }
    // A null comes back as an invalid QVariant, which keeps it apart from a stored 0. The row must
    // exist and S_CODE must be used once per test, because only the first row is read.
    QVariant column(int code, const char* name) {
        Query q(acts.db(), QStringLiteral("select %1 from SANK where S_CODE = :code")
                               .arg(QString::fromLatin1(name)));
        q.setParam("code", code);
        const auto t = q.open();
        return t.isNull(0, 0) ? QVariant() : t.value(0, 0);
    }
};

} // namespace

TEST_F(HistoryCorrectionTest, ActMarksFollowTheAcceptanceOfThisYearsRegisters) {
    sank(1, 1, 2, "31.03.2024", "null");  // free, register not accepted: -1
    sank(2, 1, 2, "31.03.2024", "7");     // in an act: keeps it
    sank(3, 1, 1, "31.03.2024", "-1");    // register accepted since: free again
    sank(4, 1, 1, "31.03.2024", "null");  // already right
    sank(5, 1, 99, "31.03.2024", "null"); // register of another database
    sank(6, 1, 2, "31.03.2023", "null");  // last year's register 2
    // Two rows change: 1 goes from null to -1 and 3 from -1 to null. Rows that were already right
    // are not counted.
    EXPECT_EQ(RunKeySetCommand(KeySetCommand::VerifyAkt, year.db(), *con1),
              "Исправлено 2 записей в базе актов");
    EXPECT_EQ(column(1, "ID_AKT").toInt(), -1);
    EXPECT_EQ(column(2, "ID_AKT").toInt(), 7);
    EXPECT_FALSE(column(3, "ID_AKT").isValid());
    EXPECT_FALSE(column(4, "ID_AKT").isValid());
    EXPECT_FALSE(column(5, "ID_AKT").isValid());
    // The row names register 2, which is not accepted, but its date is in 2023. The number alone
    // must not be enough to match a register.
    EXPECT_FALSE(column(6, "ID_AKT").isValid());
    // Once right, nothing is left to correct.
    EXPECT_EQ(CorrectActMarks(year.db(), *con1), 0);
}

TEST_F(HistoryCorrectionTest, CareConditionsOfHighTechAndRehabilitationRegisters) {
    sank(1, 1, 6, "31.03.2024", "null");
    sank(2, 22, 6, "31.03.2024", "null"); // not round-the-clock care
    sank(3, 1, 7, "31.03.2024", "5");
    sank(4, 1, 5, "31.07.2015", "null"); // before August 2015
    sank(5, 1, 1, "31.03.2024", "null"); // an OMS register
    // The two are row 1, from 1 to 11 for OPLAT 6, and row 3, from 1 to 12 for OPLAT 7. Row 3 is
    // in act 5, so being in an act does not stop this correction.
    EXPECT_EQ(RunKeySetCommand(KeySetCommand::VerifyUslOk, year.db(), *con1),
              "Исправлено 2 записей в базе актов");
    EXPECT_EQ(column(1, "USL_OK").toInt(), 11);
    EXPECT_EQ(column(2, "USL_OK").toInt(), 22);
    EXPECT_EQ(column(3, "USL_OK").toInt(), 12);
    // Register 5 has OPLAT 6 like register 6, so only its period keeps the value at 1.
    EXPECT_EQ(column(4, "USL_OK").toInt(), 1);
    EXPECT_EQ(column(5, "USL_OK").toInt(), 1);
    EXPECT_EQ(RunKeySetCommand(KeySetCommand::None, year.db(), *con1), "");
}

TEST_F(HistoryCorrectionTest, MarkerFileIsTakenOnce) {
    testsupport::TempDir folder;
    EXPECT_EQ(TakeKeySet(folder.path()), std::nullopt);
    QFile file(folder.file("key.set"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first line is acted on. The second command is lost with the file, and the CRLF
    // ending must not spoil the match.
    file.write("Verify AKT\r\nVerify USL_OK\r\n");
    file.close();
    EXPECT_EQ(TakeKeySet(folder.path()), KeySetCommand::VerifyAkt);
    EXPECT_FALSE(QFile::exists(folder.file("key.set")));
    EXPECT_EQ(TakeKeySet(folder.path()), std::nullopt);
}

TEST(HistoryKeySet, OnlyTheUsersOwnFileCounts) {
    testsupport::TempDir folder;
    QFile file(folder.file("key.set"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(OwnedByCurrentUser(folder.file("key.set")));
    // A missing file has no owner and must give false, not an error.
    EXPECT_FALSE(OwnedByCurrentUser(folder.file("none.set")));
    // A file of another account (the system's own) is not the user's.
    if (::getuid() != 0) {
        // Run as root, the test would itself own this file, hence the condition around the check.
        EXPECT_FALSE(OwnedByCurrentUser(QStringLiteral("/etc/passwd")));
    }
}
