/*
 * Checks the Russian sentences that engineErrorText makes out of an EngineError. Most of the
 * errors are provoked for real: a test works on a fresh database, failureOf catches what is
 * thrown, and the text is compared with what the user should read. Two errors are built by hand
 * instead. The later tests let another program hold the file, close a connection from outside and
 * cut the file short, so the order of attaching and detaching matters there.
 */
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "support/FreshDatabase.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <ibase.h>

#include <functional>

using namespace platform::fb;

namespace {

struct EngineCase {
    const char* name;
    const char* sql;
    QVariantMap params;
    QString text; // what the user reads
};

// Returns the error so that it can be examined outside the try block. The dummy error lets the
// loop over the cases carry on after a miss.
EngineError failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EngineError& error) {
        return error;
    }
    ADD_FAILURE() << "no EngineError";
    return EngineError::ofOwn("none");
}

} // namespace

// Real refusals of the engine, each turned into Russian that says what is
// wrong and, where the statement can tell, which field and value.
TEST(EngineErrorText, RefusalsOfTheEngineReadInRussian) {
    testsupport::FreshDatabase fresh;
    // The row with CODE 1 is the one the updates match, the repeated key collides with, and the
    // division case turns into a zero divisor.
    fresh.run("create table T (NAME varchar(5), SUMMA numeric(4,2), WHOLE integer, DATEFROM date, "
              "REQ integer not null, CODE integer, constraint PK_T primary key (CODE));"
              "insert into T (REQ, CODE) values (1, 1)");
    // A parameter p_NAME is reported as field NAME, one without the prefix under its own name.
    // With 15 characters in A and 6 in B, the length reported by the engine points to A; with 15
    // in both it fits either, so no field is named. 123456.5 at two decimals is 12345650, beyond
    // the 16-bit storage of numeric(4,2).
    const QList<EngineCase> cases = {
        {"text too long",
         "insert into T (NAME, REQ, CODE) values (:p_NAME, 1, 2)",
         {{"p_NAME", "Хирургия"}},
         "поле NAME, значение \"Хирургия\": текст длиннее поля базы данных: в поле помещается "
         "символов: 5, а в значении их 8"},
        {"text too long among texts",
         "update T set NAME = :A where CODE = 1 and cast(:B as varchar(20)) <> ''",
         {{"A", "Терапевтическое"}, {"B", "второй"}},
         "поле A, значение \"Терапевтическое\": текст длиннее поля базы данных: в поле "
         "помещается символов: 5, а в значении их 15"},
        {"text too long, two alike",
         "update T set NAME = :A where CODE = 1 and cast(:B as varchar(20)) <> ''",
         {{"A", "Терапевтическое"}, {"B", "Неврологическое"}},
         "текст длиннее поля базы данных: в поле помещается символов: 5, а в значении их 15"},
        {"number too large",
         "insert into T (SUMMA, REQ, CODE) values (:p_SUMMA, 1, 2)",
         {{"p_SUMMA", 123456.5}},
         "число слишком велико для поля базы данных"},
        {"text for a number",
         "insert into T (WHOLE, REQ, CODE) values (:p_WHOLE, 1, 2)",
         {{"p_WHOLE", "abc"}},
         "поле WHOLE: значение \"abc\" не является ни числом, ни датой, которые ожидает поле "
         "базы данных"},
        {"text for a date",
         "insert into T (DATEFROM, REQ, CODE) values (:p_DATEFROM, 1, 2)",
         {{"p_DATEFROM", "not-a-date"}},
         "поле DATEFROM: значение \"not-a-date\" не является ни числом, ни датой, которые ожидает "
         "поле базы данных"},
        {"empty required field",
         "insert into T (REQ, CODE) values (:p_REQ, 2)",
         {{"p_REQ", QVariant()}},
         "поле REQ должно быть заполнено"},
        {"repeated key",
         "insert into T (REQ, CODE) values (1, :p_CODE)",
         {{"p_CODE", 1}},
         "такая запись уже есть в таблице T (ограничение PK_T)"},
        {"division by zero",
         "select 1 / (CODE - 1) from T",
         {},
         "переполнение при вычислении числа или деление на ноль"},
    };
    for (const EngineCase& c : cases) {
        const EngineError error = failureOf([&] {
            // Made inside the lambda, so an error thrown this early is caught too. Several cases
            // insert CODE 2, and each must leave no row behind, or a later one would meet a
            // repeated key.
            Query query(fresh.db(), QString::fromUtf8(c.sql));
            for (auto it = c.params.cbegin(); it != c.params.cend(); ++it) {
                query.setParam(it.key(), it.value());
            }
            query.exec();
        });
        EXPECT_EQ(engineErrorText(error), c.text) << c.name << "\n" << error.what();
    }
}

// What has no words of its own keeps the engine's text, on a line apart;
// the system's reason for an I/O failure is put in Russian.
TEST(EngineErrorText, UnknownFailuresKeepTheEngineTextAsADetail) {
    testsupport::FreshDatabase fresh;
    const EngineError unknown =
        failureOf([&] { Query(fresh.db(), "select NOTHING from NO_SUCH_TABLE").open(); });
    const QString text = engineErrorText(unknown);
    EXPECT_TRUE(text.startsWith("ошибка базы данных (код -204):\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(unknown.message())) << text.toStdString();

    const QString file = "/data/2024.fdb";
    // The second entry carries the operation and the path as arguments. The sentence takes the
    // path and puts the last line of the message into Russian, but leaves the operation out.
    const EngineError readOnly({ErrorEntry{isc_io_error, 0, "General SQL error."},
                                ErrorEntry{isc_io_error,
                                           -902,
                                           "I/O error during \"open\" operation for file "
                                           "\"/data/2024.fdb\"\nError while trying to open "
                                           "file\nRead-only file system",
                                           {"open", file}}});
    EXPECT_EQ(engineErrorText(readOnly),
              "ошибка работы с файлом базы данных \"/data/2024.fdb\": диск доступен только "
              "для чтения");
    EXPECT_EQ(engineErrorText(EngineError::ofOwn("Нет подключения к базе")),
              "Нет подключения к базе");
}

// A second program that opens the file through its own embedded engine
// while another one holds it is told so, not the engine's English.
TEST(EngineErrorText, ADatabaseHeldByAnotherProgramIsNamed) {
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        GTEST_SKIP() << "isql-fb is not installed";
    }
    testsupport::FreshDatabase fresh;
    // The test's own attachment must go first, or isql could not open the file and become its
    // holder.
    fresh.db().detach();
    QProcess holder;
    holder.start(isql, {QStringLiteral("-q"), fresh.path()});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("select 'held' from rdb$database;\n");
    QByteArray answer;
    // A started process need not have the file open yet, but an answered query proves it. Output
    // may arrive in pieces, so it is gathered until the word appears; 20 seconds without more ends
    // the test.
    while (!(answer += holder.readAllStandardOutput()).contains("held")) {
        ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
    }
    // Has to run while isql still holds the file. Closing its input afterwards signals end of file
    // and lets it exit.
    const EngineError error = failureOf([&] { fresh.attachAgain(); });
    holder.closeWriteChannel();
    holder.waitForFinished(20000);
    EXPECT_EQ(engineErrorText(error),
              QStringLiteral("база данных \"%1\" открыта другой программой (возможно, ещё одной "
                             "копией этой программы); закройте её и повторите")
                  .arg(fresh.path()))
        << error.what();
}

// A connection closed under the program, and a database file cut short,
// are told in Russian, never in the engine's English.
TEST(EngineErrorText, LostConnectionAndShortFileReadInRussian) {
    testsupport::FreshDatabase fresh;
    auto other = fresh.attachAgain();
    // Deleting a row of mon$attachments makes Firebird close that attachment. current_connection
    // spares the one running the statement, so the fixture's own is cut off and finds out on its
    // next query.
    Query(*other, "delete from mon$attachments where mon$attachment_id <> current_connection")
        .exec();
    const EngineError lost =
        failureOf([&] { Query(fresh.db(), "select 1 from rdb$database").open(); });
    EXPECT_EQ(engineErrorText(lost),
              "связь с базой данных прервана (сервер остановлен, соединение закрыто "
              "администратором или пропала сеть); несохранённые изменения не записаны. "
              "Перезапустите программу");
    // Both attachments must be closed before the file is cut, or the engine would still be using
    // it.
    other.reset();
    fresh.db().detach();
    {
        // The block closes the file before the next attach. Half the size keeps the header at the
        // start, so the file still looks like a database but lacks pages it should have.
        QFile file(fresh.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    const EngineError shortFile = failureOf([&] { fresh.attachAgain(); });
    EXPECT_EQ(engineErrorText(shortFile),
              QStringLiteral("ошибка работы с файлом базы данных \"%1\": файл короче, чем должен "
                             "быть: он обрезан или повреждён")
                  .arg(fresh.path()));
}
