// Fetches 200,000 rows of 30 columns through our database layer and through
// the engine's own client tool (isql-fb, output to /dev/null), and prints
// both times and their ratio. Goal: our layer within 1.3x of isql-fb.
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "support/Usage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform::fb;

namespace {

constexpr int kRows = 200000;

// One key and groups of 8, 8, 8 and 5 columns make the 30. fillBlock() inserts without a column
// list, so a change of order or number here must be repeated there.
QString tableDdl() {
    QStringList columns{"id integer not null primary key"};
    for (int i = 1; i <= 8; ++i) {
        columns << QStringLiteral("n%1 integer").arg(i);
    }
    for (int i = 1; i <= 8; ++i) {
        columns << QStringLiteral("m%1 numeric(15,2)").arg(i);
    }
    for (int i = 1; i <= 8; ++i) {
        columns << QStringLiteral("s%1 varchar(30)").arg(i);
    }
    for (int i = 1; i <= 5; ++i) {
        columns << QStringLiteral("d%1 date").arg(i);
    }
    return QStringLiteral("create table bench (%1)").arg(columns.join(", "));
}

// Builds one block that makes all rows inside the engine, without a call per row. Row 400 shows
// the pattern: n3 is 1200, m3 is 400 * 3.25 = 1300, and d1 is 1 January 2024 plus 35 plus 1 days,
// 6 February.
QString fillBlock() {
    QStringList values{":i"};
    for (int i = 1; i <= 8; ++i) {
        values << QStringLiteral(":i * %1").arg(i);
    }
    for (int i = 1; i <= 8; ++i) {
        values << QStringLiteral(":i * %1.25").arg(i);
    }
    for (int i = 1; i <= 8; ++i) {
        values << QStringLiteral("'Строка ' || :i || ' поле %1'").arg(i);
    }
    for (int i = 1; i <= 5; ++i) {
        values << QStringLiteral("cast('01.01.2024' as date) + mod(:i, 365) + %1").arg(i);
    }
    return QStringLiteral("execute block as declare i integer = 1; begin "
                          "while (i <= %1) do begin insert into bench values (%2); i = i + 1; "
                          "end end")
        .arg(kRows)
        .arg(values.join(", "));
}

} // namespace

int main(int argc, char** argv) {
    if (bench::asksForHelp(argc, argv)) {
        bench::printUsage(argv[0], "",
                          "Fetches 200,000 rows of 30 columns through the database layer and "
                          "through isql-fb and prints\nboth times and their ratio.");
        return 0;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.fdb");
    Database db;
    ConnectParams params;
    params.path = path;
    db.create(params);
    Query ddl(db, tableDdl());
    ddl.exec();
    Query fill(db, fillBlock());
    // The :i in the text is the block's own variable, so there is no parameter to set before
    // exec().
    fill.setRawText(true);
    fill.exec();
    std::printf("filled %d rows x 30 columns\n", kRows);

    const QString select = QStringLiteral("select * from bench");
    // Warm the page cache for both contenders alike.
    Query(db, select).open();

    QElapsedTimer timer;
    timer.start();
    // The time runs from building the query to holding the finished result table.
    Query query(db, select);
    const ResultTable table = query.open();
    const double ours = timer.nsecsElapsed() / 1e9;
    std::printf("our layer: %d rows in %.3f s\n", table.rowCount(), ours);
    // Our connection is closed before isql-fb opens the same file, so the two do not hold it at
    // once.
    db.detach();

    QFile script(dir.filePath("select.sql"));
    script.open(QIODevice::WriteOnly);
    // The semicolon after the select is needed: isql runs a statement when it meets its
    // terminator.
    script.write(
        QStringLiteral("set sql dialect 1;\nset names win1251;\n%1;\n").arg(select).toUtf8());
    script.close();
    QProcess isql;
    // Discarding the output spares the tool the cost of a terminal or a disk, but it still formats
    // each row as text. Errors go to another channel and stay readable below.
    isql.setStandardOutputFile(QProcess::nullDevice());
    timer.restart();
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", "-i", script.fileName(), path});
    // The -1 removes the default limit of 30 seconds, which a slow machine could exceed. The
    // measured time includes starting the process and attaching to the database.
    isql.waitForFinished(-1);
    const double theirs = timer.nsecsElapsed() / 1e9;
    if (isql.exitCode() != 0) {
        std::printf("isql-fb failed: %s\n", isql.readAllStandardError().constData());
        return 1;
    }
    std::printf("isql-fb:   %d rows in %.3f s (to /dev/null)\n", kRows, theirs);
    // Below 1 our layer is faster; 1.3 s against 1.0 s gives 1.30, just at the goal. The goal is
    // printed and does not affect the exit code.
    std::printf("ratio ours/isql-fb: %.2f (goal <= 1.30)\n", ours / theirs);
    return 0;
}
