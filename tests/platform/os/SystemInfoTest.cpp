/*
 * Checks what the program learns about its surroundings: the logged-on account, the computer name,
 * its own file and version, and host names for addresses. Real values differ between machines, so
 * those tests check the form of a result or compare it with Qt's answer. Only the splitting of
 * logins and the refusal of bad addresses use fixed tables.
 */
#include "platform/os/SystemInfo.h"
#include "platform/os/LogonName.h"

#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>


using namespace platform::os;

TEST(SystemInfo, DomainLoginsSplitIntoAccountAndDomain) {
    const struct {
        QString login;
        bool split;
        QString account;
        QString domain;
    } cases[] = {
        {QStringLiteral("ivanova@FOMS.LOCAL"), true, QStringLiteral("ivanova"),
         QStringLiteral("FOMS.LOCAL")},
        {QStringLiteral("FOMS\\ivanova"), true, QStringLiteral("ivanova"), QStringLiteral("FOMS")},
        {QStringLiteral("ivanova"), false, QString(), QString()},
        {QStringLiteral("ivanova@"), false, QString(), QString()},
        {QStringLiteral("@FOMS"), false, QString(), QString()},
        {QStringLiteral("FOMS\\"), false, QString(), QString()},
    };
    for (const auto& c : cases) {
        // Fresh strings for each login show that a refused one leaves both outputs empty.
        // "ivanova@" has an account but no domain and is refused whole, not split into half a
        // result.
        QString account;
        QString domain;
        EXPECT_EQ(splitDomainLogin(c.login, account, domain), c.split) << c.login.toStdString();
        EXPECT_EQ(account, c.account) << c.login.toStdString();
        EXPECT_EQ(domain, c.domain) << c.login.toStdString();
    }
}

TEST(SystemInfo, TheCurrentUserHasAnAccount) {
    QString account;
    QString domain;
    ASSERT_TRUE(logonAccount(account, domain));
    EXPECT_FALSE(account.isEmpty());
    EXPECT_FALSE(account.contains(QLatin1Char('@')));
}

TEST(SystemInfo, ComputerNameCarriesNoDomain) {
    const QString name = computerName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(name.contains(QLatin1Char('.')));
}

TEST(SystemInfo, OnlyTheProgramFileHasAVersion) {
    ASSERT_TRUE(QFileInfo(programFile()).isFile());
    EXPECT_EQ(QFileInfo(programFile()).absolutePath(), programFolder());
    // No trailing slash, so callers can append "/" and a name.
    EXPECT_FALSE(programFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(programFileDate().isValid());

    // The anchors demand exactly three numbers joined by dots, with no prefix or suffix.
    EXPECT_TRUE(fileVersionText(programFile())
                    .contains(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)"))))
        << fileVersionText(programFile()).toStdString();
    testsupport::TempDir dir;
    QFile other(dir.file(QStringLiteral("other")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // An existing but empty file gives an empty version, the same as a missing one, so callers
    // can't tell the two apart by this result.
    other.close();
    EXPECT_EQ(fileVersionText(other.fileName()), QString());
    EXPECT_EQ(fileVersionText(dir.file(QStringLiteral("missing"))), QString());
}

TEST(SystemInfo, ReverseDnsRefusesWhatIsNoIpv4Address) {
    // 300 is above the 255 an octet can hold, "::1" is IPv6, "1.2.3.4.5" has a part too many, and
    // "/8" makes a network of an address.
    for (const char* text : {"", "host.example", "300.1.1.1", "::1", "1.2.3.4.5", "10.0.0.1/8"}) {
        EXPECT_EQ(reverseDns(QString::fromLatin1(text)), QString()) << text;
    }
}

TEST(SystemInfo, ReverseDnsNamesTheLoopbackAndKeepsToItsTimeout) {
    // The hosts file answers for the loopback address; no name server is asked.
    const QString expected = QHostInfo::fromName(QStringLiteral("127.0.0.1")).hostName();
    if (expected == QStringLiteral("127.0.0.1")) {
        GTEST_SKIP() << "the hosts file names no loopback host";
    }
    EXPECT_EQ(reverseDns(QStringLiteral("127.0.0.1"), 5000), expected);

    QElapsedTimer clock;
    clock.start();
    // With no time allowed the answer doesn't matter, only that the call comes back within half a
    // second.
    reverseDns(QStringLiteral("127.0.0.1"), 0);
    EXPECT_LT(clock.elapsed(), 500);
}
