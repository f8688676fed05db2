/*
 * Checks an update script on its way from text to database. The parser tests hand lines to
 * ParseUpdateFile and SplitCommand and compare the steps, versions, sequence restarts and commands
 * that come out. The UpdateRunnerTest cases give whole scripts to RunUpdateFile on a year database
 * of their own, then ask the database itself which tables exist and which version is stored. The
 * last test goes through UpdateDatabaseFromFile, with a scripted answer to the file dialog and a
 * real file on disk.
 */
#include "core/updates/UpdateFile.h"
#include "core/data/ZrDBaseU.h"
#include "core/updates/MyCommandU.h"
#include "core/updates/UpdateCommand.h"
#include "core/updates/UpdateRunner.h"
#include "platform/fb/Query.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace core::updates;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// Date and number both rise from kV1 to kV3. The runner tests need kV1 to be newer than the
// version in the year database and kOld not to be, or blocks would be skipped or run against
// expectation.
const QString kV1 = QStringLiteral("ZrUpd!_2018.01.01_0000700");
const QString kV2 = QStringLiteral("ZrUpd!_2018.02.01_0000701");
const QString kV3 = QStringLiteral("ZrUpd!_2018.03.01_0000702");
const QString kOld = QStringLiteral("ZrUpd!_2017.01.01_0000600");

// Empty lines are kept, and a text ending in a line feed gives one more empty line at the end, so
// positions in the list match the line numbers of the script.
QStringList lines(const QString& text) {
    return text.split(QLatin1Char('\n'));
}

// Keeps only the text of each statement, so that a step can be compared with a plain list.
QStringList statementsOf(const UpdateStep& step) {
    QStringList texts;
    for (const UpdateStatement& s : step.statements) {
        texts << s.text;
    }
    return texts;
}

} // namespace

// A version marker opens a new block and a line with "@" ends a statement. The second row has no
// "@" after its last statement and still yields it, so the end of the file closes a statement too.
TEST(UpdateFile, BlocksFollowTheVersionMarkers) {
    const struct {
        const char* name;
        QString file;
        QStringList versions; // of the blocks, in order
        // One inner list for each block, in the same order as the versions.
        QList<QStringList> statements;
    } cases[] = {
        {"no marker: the whole body is one block",
         "/* update */\n\ncreate table A (X integer)\n@\ninsert into A values (1)\n@\n",
         {""},
         {{"create table A (X integer)", "insert into A values (1)"}}},
        {"a header marker and two in the body",
         "/*" + kV1 + "*/\ncreate table A (X integer)\n@\n/*" + kV2 +
             "*/\ncreate table B (X integer)\n@\n/*" + kV3 + "*/\ncreate table C (X integer)\n",
         {kV1, kV2, kV3},
         {{"create table A (X integer)"},
          {"create table B (X integer)"},
          {"create table C (X integer)"}}},
        {"a trailing comment is cut, semicolons do not separate",
         "update A set X = 1; /* one */\nupdate A set X = 2\n@\n",
         {""},
         {{"update A set X = 1; \nupdate A set X = 2"}}},
    };
    for (const auto& c : cases) {
        const UpdateFile file = ParseUpdateFile(lines(c.file));
        QStringList versions;
        QList<QStringList> statements;
        for (const UpdateStep& step : file.steps) {
            // The rows hold no commands, so a step of another kind is a parser error. ASSERT
            // leaves the whole test here and the remaining rows do not run.
            ASSERT_EQ(step.kind, UpdateStep::Kind::Block) << c.name;
            versions << step.version;
            statements << statementsOf(step);
        }
        EXPECT_EQ(versions, c.versions) << c.name;
        EXPECT_EQ(statements, c.statements) << c.name;
        // The final version is that of the last block: kV3 for the row with three markers.
        EXPECT_EQ(file.finalVersion, c.versions.last()) << c.name;
    }
}

// The four header lines are a minimum version, a good restart, a restart with SQL hidden among its
// names, and the marker of the block.
TEST(UpdateFile, HeaderGivesMinimumVersionAndSequenceRestarts) {
    const UpdateFile file = ParseUpdateFile(
        lines("/*needVer=2017.12.26_0000634*/\n/*d_ver(STACION, ID_ILL, GEN_STACION_ID)*/\n"
              "/*d_ver(STACION,ID_ILL) from rdb$database; drop table X; --,G)*/\n/*" +
              kV1 + "*/\nselect 1 from rdb$database\n"));
    // The minimum is kept as the script writes it, without the "ZrUpd!_" that block versions
    // carry.
    EXPECT_EQ(file.needVer, "2017.12.26_0000634");
    EXPECT_EQ(file.headerVersion, kV1);
    // Only the good line becomes a restart; the blanks after its commas are not part of the names.
    // ASSERT guards the index used below.
    ASSERT_EQ(file.restarts.size(), 1);
    EXPECT_EQ(file.restarts[0].table, "STACION");
    EXPECT_EQ(file.restarts[0].field, "ID_ILL");
    EXPECT_EQ(file.restarts[0].sequence, "GEN_STACION_ID");
    EXPECT_EQ(file.badRestartLines, QList<int>{3}) << "a name that is no identifier is refused";
}

// In the script the command stands between the two updates, yet it comes out as step 0 and both
// updates together as step 1. A command therefore neither splits a block nor waits for the
// statements written above it.
TEST(UpdateFile, CommandsRunBeforeTheStatementsOfTheirBlock) {
    const UpdateFile file =
        ParseUpdateFile(lines("/*" + kV1 +
                              "*/\nupdate A set X = 1\n@\n/*$upd_act_sum2016 %'Нет команды'*/\n"
                              "update A set X = 2\n"));
    ASSERT_EQ(file.steps.size(), 2);
    EXPECT_EQ(file.steps[0].kind, UpdateStep::Kind::Command);
    // The step keeps all that follows the opening of the comment, its closing characters included.
    // SplitCommand takes the name and the message out of this raw form.
    EXPECT_EQ(file.steps[0].command, "$upd_act_sum2016 %'Нет команды'*/");
    EXPECT_EQ(statementsOf(file.steps[1]),
              (QStringList{"update A set X = 1", "update A set X = 2"}));
    // The command is also listed apart from the steps, so the commands of a file can be looked at
    // without walking its blocks.
    EXPECT_EQ(file.commands.size(), 1);

    QString message;
    QString name;
    // The message comes before the name in the argument list; both are QString, so swapping them
    // would still compile.
    SplitCommand(file.steps[0].command, message, name);
    EXPECT_EQ(name, "upd_act_sum2016");
    EXPECT_EQ(message, "Нет команды");
    // Without "%" the name keeps the comment's end and is unknown.
    SplitCommand("$upd_act_sum2016*/", message, name);
    EXPECT_EQ(name, "upd_act_sum2016*/");
    QString error;
    EXPECT_TRUE(IsKnownCommand("$upd_act_sum2016 %'x'*/", error));
    // For an unknown command the script's own message follows the fixed text on a second line.
    // "$other" below has no message, so its error ends after the fixed text.
    EXPECT_FALSE(IsKnownCommand("$other %'Обновите программу'*/", error));
    EXPECT_EQ(error, "Файл обновления требует команду \"other\", которую эта версия программы "
                     "не знает. Обновление не выполнено\nОбновите программу");
    EXPECT_FALSE(IsKnownCommand("$other", error));
    EXPECT_EQ(error, "Файл обновления требует команду \"other\", которую эта версия программы "
                     "не знает. Обновление не выполнено");
}

namespace {

// GoogleTest builds a new fixture for each test, so tables and versions left by one test are not
// seen by the next.
class UpdateRunnerTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    // The runner tells through its outcome: any box it opened would be kept here.
    ui::ScriptedResponder dialogs;
    // Must stay below dialogs: members are built in order and destroyed in reverse, so the
    // responder outlives the scope that refers to it.
    ui::ScopedResponder scope{dialogs};
    // Command texts in the order in which the runner passed them on.
    QStringList commandsRun;
    UpdateEnvironment environment;

    void SetUp() override {
        // Recognition uses the real function, while running is replaced below. A test thus sees
        // true refusals without the effects of a command.
        environment.isKnownCommand = IsKnownCommand;
        // Only records the text and reports success; the error argument stays untouched. Capturing
        // this is sound because the environment is a member of the same fixture.
        environment.runCommand = [this](const QString& text, QString&) {
            commandsRun << text;
            return true;
        };
    }

    // Firebird stores unquoted names in upper case, so the name must be passed that way: "UPD_A",
    // not "upd_a".
    bool tableExists(const QString& name) {
        Query q(year.db(), "select 1 from rdb$relations where rdb$relation_name = :n");
        q.setParam("n", name);
        return q.open().rowCount() == 1;
    }
};

} // namespace

// The known command stands in the second block, so this also shows that a command does not disturb
// the blocks around it.
TEST_F(UpdateRunnerTest, ThreeMarkersRunThreeBlocksAndStoreTheLastVersion) {
    const QString file = "/*" + kV1 + "*/\ncreate table UPD_A (X integer)\n@\n/*" + kV2 +
                         "*/\n/*$upd_act_sum2016 %'x'*/\ncreate table UPD_B (X integer)\n@\n/*" +
                         kV3 + "*/\ncreate table UPD_C (X integer)\n@\n";
    const UpdateOutcome outcome = RunUpdateFile(year.db(), lines(file), environment);
    EXPECT_EQ(outcome.result, UpdateResult::Finished);
    EXPECT_TRUE(tableExists("UPD_A") && tableExists("UPD_B") && tableExists("UPD_C"));
    EXPECT_EQ(ReadDatabaseVersion(year.db()), kV3);
    EXPECT_EQ(commandsRun.size(), 1);
    // Three blocks give a single notice at the end, not one each.
    ASSERT_EQ(outcome.notices.size(), 1);
    EXPECT_TRUE(
        outcome.lastText().startsWith("Обновление информационной базы данных прошло успешно"));
    EXPECT_EQ(outcome.notices[0].icon, ui::Icon::Information);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The second block first creates UPD_B, then inserts into a table that does not exist. UPD_A and
// version kV1 survive because the first block was already complete, UPD_B goes with its block, and
// the third block is never reached.
TEST_F(UpdateRunnerTest, AFailingBlockRollsBackAndKeepsTheVersionsBeforeIt) {
    const QString file =
        "/*" + kV1 + "*/\ncreate table UPD_A (X integer)\n@\n/*" + kV2 +
        "*/\ncreate table UPD_B (X integer)\n@\ninsert into NO_SUCH values (1)\n@\n/*" + kV3 +
        "*/\ncreate table UPD_C (X integer)\n";
    const UpdateOutcome outcome = RunUpdateFile(year.db(), lines(file), environment);
    EXPECT_EQ(outcome.result, UpdateResult::Stopped);
    EXPECT_TRUE(tableExists("UPD_A"));
    EXPECT_FALSE(tableExists("UPD_B")) << "the failing block is rolled back whole";
    EXPECT_FALSE(tableExists("UPD_C"));
    EXPECT_EQ(ReadDatabaseVersion(year.db()), kV1);
    const QString text = outcome.lastText();
    EXPECT_EQ(outcome.notices.last().title, "Произошла ошибка");
    EXPECT_TRUE(text.startsWith("В процессе обновления базы возникла ошибка"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(kV2) && text.contains("строке 7")) << text.toStdString();

    // With "-debug" the server's own text is shown.
    environment.debug = true;
    // kV2 was rolled back above and the database still stands at kV1, so this block counts as new
    // and really runs into the error.
    const QString again = "/*" + kV2 + "*/\ninsert into NO_SUCH values (1)\n";
    const QString debugText = RunUpdateFile(year.db(), lines(again), environment).lastText();
    EXPECT_TRUE(debugText.contains("NO_SUCH")) << debugText.toStdString();
}

// All four attempts share one database. This works because each must stop before its first
// statement; the checks at the end cover them together.
TEST_F(UpdateRunnerTest, FilesTheDatabaseAlreadyHasOrCannotTakeAreRefused) {
    const QString current = ReadDatabaseVersion(year.db());
    // Every block older than the database: nothing to update.
    UpdateOutcome outcome = RunUpdateFile(
        year.db(), lines("/*" + kOld + "*/\ncreate table UPD_A (X integer)\n"), environment);
    EXPECT_EQ(outcome.result, UpdateResult::Refused);
    EXPECT_EQ(outcome.lastText(),
              "В указанном файле программа не обнаружила данных для обновления. Операция отменена");
    // A minimum above the database's version.
    outcome = RunUpdateFile(
        year.db(),
        lines("/*needVer=2019.01.01_0000900*/\n/*" + kV1 + "*/\ncreate table UPD_A (X integer)\n"),
        environment);
    // The block itself would be new to the database; the minimum version alone stops it. The
    // message shows that minimum without a prefix.
    EXPECT_EQ(outcome.result, UpdateResult::Refused);
    EXPECT_EQ(outcome.lastText(), "Для установки данного обновления версия базы должна быть не "
                                  "ниже, чем 2019.01.01_0000900");
    // An unknown command: nothing runs, the program ends.
    outcome = RunUpdateFile(year.db(),
                            lines("/*" + kV1 +
                                  "*/\ncreate table UPD_A (X integer)\n@\n"
                                  "/*$reindex %'Нужна новая программа'*/\n"),
                            environment);
    // The valid first block does not run either, so commands are checked for the whole file before
    // anything is executed. The result differs from Refused because the caller has to end the
    // program.
    EXPECT_EQ(outcome.result, UpdateResult::EndProgram);
    EXPECT_EQ(outcome.lastText(), "Файл обновления требует команду \"reindex\", которую эта "
                                  "версия программы не знает. Обновление не выполнено\n"
                                  "Нужна новая программа");
    // A file that cannot be opened.
    const QString missing = QStringLiteral("/no/such/folder/update.sql");
    outcome = RunUpdateFileAt(year.db(), missing, environment);
    EXPECT_EQ(outcome.result, UpdateResult::Refused);
    EXPECT_EQ(outcome.lastText(), "Не удалось открыть файл " + missing);
    // Three of the scripts would have created this table, so one check speaks for them all.
    EXPECT_FALSE(tableExists("UPD_A"));
    EXPECT_EQ(ReadDatabaseVersion(year.db()), current);
}

TEST_F(UpdateRunnerTest, BlocksTheDatabaseHasAreSkippedAndSequencesRestartAlone) {
    // Gives the restart a known highest ID: the sequence is to continue after 41.
    year.run("insert into COMPANY (ID, COMP_CODE) values (41, '1');");
    // The first block would fail if it ran again; "any" sets no minimum.
    const QString file = "/*needVer=any*/\n/*d_ver(COMPANY,ID,GEN_COMPANY_ID)*/\n/*" + kOld +
                         "*/\ncreate table DBVERSIONS (X integer)\n@\n/*" + kV1 +
                         "*/\ncreate table UPD_A (X integer)\n";
    const UpdateOutcome outcome = RunUpdateFile(year.db(), lines(file), environment);
    EXPECT_EQ(outcome.result, UpdateResult::Finished) << outcome.lastText().toStdString();
    EXPECT_TRUE(tableExists("UPD_A"));
    EXPECT_EQ(ReadDatabaseVersion(year.db()), kV1);
    // gen_id adds 1 and returns the new value, so 42 means that the restart had set the sequence
    // to 41.
    Query next(year.db(), "select gen_id(GEN_COMPANY_ID, 1) from rdb$database");
    EXPECT_EQ(next.open().integer(0, 0), 42);
}

// Covers what the runner tests leave out: choosing the file, decoding its bytes and showing the
// outcome in a box.
TEST(UpdateCommand, RunsAFileInTheFundsCodePageAndEndsTheProgram) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    testsupport::NoMainWindowHooks hooks;
    ui::ScriptedResponder dialogs;
    ui::ScopedResponder scope{dialogs};
    core::TZrDBase zr(hooks, folder.path());
    platform::fb::ConnectParams params;
    params.path = year.path();
    // The program gets a connection of its own to the file that year also uses. What the test
    // later reads through year.db() is therefore committed work.
    zr.MainSDB().attach(params);

    const QString path = folder.file("update.sql");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cyrillic text in Windows-1251 and CRLF line ends test the decoding and the splitting into
    // lines together. A carriage return left on a line would spoil the "@" separator.
    file.write(platform::text::encode(
        platform::text::CodePage::Win1251,
        "/* Обновление */\r\n/*" + kV1 +
            "*/\r\ninsert into LPU (ID, NAME) values (77, 'Больница')\r\n@\r\n"));
    // Closing flushes the buffered bytes; without it the update could read an incomplete file.
    file.close();
    dialogs.answerFile(path);
    // True tells the caller to end the program, false further down to go on.
    EXPECT_TRUE(core::updates::UpdateDatabaseFromFile(zr));
    EXPECT_EQ(dialogs.fileRequests().at(0).filter, "Файл обновлений (*.sql)");
    EXPECT_TRUE(
        dialogs.lastText().startsWith("Обновление информационной базы данных прошло успешно"));
    Query name(year.db(), "select NAME from LPU where ID = 77");
    // Matches only if the bytes were decoded with the right code page on their way into the
    // database.
    EXPECT_EQ(name.open().text(0, 0), "Больница");
    EXPECT_EQ(ReadDatabaseVersion(year.db()), kV1);

    // Cancelling the file dialog runs nothing and keeps the program.
    dialogs.clear();
    EXPECT_FALSE(core::updates::UpdateDatabaseFromFile(zr));
}
