/*
 * Fills both databases in one run: reference books first, then the registers with their cases
 * month by month, then the plans, acts and average stays derived from them. The books feed the
 * registers, and the registers feed the activity and act collections that are written afterwards,
 * so the order is fixed. All rows go through one transaction for each database, committed near the
 * end. Index statistics are refreshed only after that.
 */
#include "testdata/Generator.h"

#include "testdata/Activity.h"
#include "testdata/Acts.h"
#include "testdata/Books.h"
#include "testdata/CaseBuilder.h"
#include "testdata/People.h"
#include "testdata/Random.h"
#include "testdata/RegisterTables.h"
#include "testdata/Registers.h"

#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "register/books/Umid_KD.h"

#include <QElapsedTimer>

namespace testdata {

using platform::fb::Database;
using platform::fb::Query;
using platform::fb::Transaction;

qint64 GenerationReport::totalRows() const {
    qint64 total = 0;
    for (const auto& [table, rows] : rowsByTable) {
        total += rows;
    }
    return total;
}

// A report that was never timed has 0 seconds and yields 0 instead of a division by zero.
double GenerationReport::rowsPerSecond() const {
    return seconds > 0 ? double(totalRows()) / seconds : 0.0;
}

Generator::Generator(Options options) : options_(std::move(options)) {}

namespace {

// Asks for a single constant row, so the answer costs little however large the table is.
bool hasRows(Database& database, const QString& table) {
    return Query(database, QStringLiteral("select first 1 1 from %1").arg(table))
               .open()
               .rowCount() > 0;
}

// Streams of the random source, one for each part of the data.
enum Stream : quint64 { BooksStream = 1, RegistersStream, PlansStream };

} // namespace

// Throws AlreadyFilled at the first table found to hold rows. The tables are a sample of what the
// generator fills, so rows in a table not named here go unnoticed.
void Generator::checkEmpty(Database& year, Database& acts) {
    if (hasRows(year, QStringLiteral("REPORTS"))) {
        throw AlreadyFilled("the year database already holds registers");
    }
    for (const char* table : {"LPU", "NOZOLOG", "COMPANY", "MES", "KOIKI", "PLANINDEX"}) {
        if (hasRows(year, QString::fromLatin1(table))) {
            throw AlreadyFilled(
                QStringLiteral("the year database already holds reference data (%1)")
                    .arg(QString::fromLatin1(table))
                    .toStdString());
        }
    }
    if (hasRows(acts, QStringLiteral("SANK"))) {
        throw AlreadyFilled("the acts database already holds sanctions");
    }
}

// Repeats the check for empty databases, so it also holds for callers that did not make it
// themselves. Progress lines are optional: an empty function is skipped.
GenerationReport Generator::run(Database& year, Database& acts,
                                const std::function<void(const QString&)>& progress) const {
    checkEmpty(year, acts);
    const auto say = [&progress](const QString& line) {
        if (progress) {
            progress(line);
        }
    };
    GenerationReport report;
    QElapsedTimer timer;
    timer.start();

    Transaction yearTransaction(year);
    Transaction actsTransaction(acts);

    // Each part draws from a stream of its own, derived from the seed. An extra draw in the books
    // therefore does not shift the registers or the plans.
    Random booksRandom = Random::stream(options_.seed, BooksStream);
    const Books books(options_, booksRandom);
    books.write(year, yearTransaction, acts, actsTransaction, booksRandom, report.rowsByTable);
    say(QStringLiteral("reference books: %1 institutions, %2 doctors, %3 standards")
            .arg(books.institutions().size())
            .arg(books.doctors().size())
            .arg(books.standards().size()));

    Random registersRandom = Random::stream(options_.seed, RegistersStream);
    PersonPool people(books, options_.year);
    RegisterTables tables(year, yearTransaction, acts, actsTransaction);
    RegisterKeys keys;
    Activity activity;
    ActRegistry registry;
    RegisterGenerator registers(books, people, tables, keys, activity, registry, registersRandom);
    registers.run([&](int month) {
        say(QStringLiteral("month %1: %2 registers, %3 cases so far")
                .arg(month)
                .arg(registers.registers())
                .arg(registers.cases()));
    });
    // The counts are complete only once registers.run has returned.
    tables.addCounts(report.rowsByTable);
    report.registers = registers.registers();
    report.cases = registers.cases();

    Random plansRandom = Random::stream(options_.seed, PlansStream);
    activity.write(books, plansRandom, year, yearTransaction, report.rowsByTable);
    registry.write(acts, actsTransaction, options_.year, report.rowsByTable);

    // The average-stay book as the program computes it, so that every month
    // of the demo reads as computed.
    for (int month = 1; month <= 12; ++month) {
        // Needs the sheets written above, which are still uncommitted, so it reads them through
        // the same transaction.
        const reg::MidKdMonth bounds = reg::MidKdMonthBounds(month, options_.year);
        const platform::fb::ResultTable sheets = reg::MidKdSheets(year, yearTransaction, bounds);
        reg::InsertMidKdMonth(year, yearTransaction, sheets, bounds, month);
        report.rowsByTable[QStringLiteral("MID_KD_FOR_MKB")] += sheets.rowCount();
    }

    // The acts database numbers rows through generators whose triggers only
    // fill a missing key: set them past the keys written here.
    for (const auto& [generator, last] :
         {std::pair{"GEN_SANK_ID", keys.sanction}, std::pair{"GEN_ACTS_ID", registry.count()},
          std::pair{"GEN_EXPERTISES_ID", keys.expertise}}) {
        // Uses the last keys handed out during the run; for acts the number of acts serves as the
        // last key. Without this, a row added later without a key could get one that is already
        // taken.
        Query(acts, QStringLiteral("alter sequence %1 restart with %2")
                        .arg(QString::fromLatin1(generator))
                        .arg(last))
            .exec(&actsTransaction);
    }

    say(QStringLiteral("committing"));
    // Nothing is committed before this point, so a failure in an earlier step leaves both
    // databases without the new rows.
    yearTransaction.commit();
    actsTransaction.commit();
    // The indexes were made on empty tables: without fresh statistics the
    // engine would take the largest tables for the smallest and plan the
    // register's month as a scan of the year, as no restored database would.
    for (Database* database : {&year, &acts}) {
        // Takes every index that does not belong to the system, a NULL flag counting as an
        // ordinary one. The names are stored padded with blanks, hence the trim.
        const platform::fb::ResultTable indexes =
            Query(*database, QStringLiteral("select trim(rdb$index_name) from rdb$indices "
                                            "where coalesce(rdb$system_flag, 0) = 0"))
                .open();
        for (int row = 0; row < indexes.rowCount(); ++row) {
            Query(*database, QStringLiteral("set statistics index ") + indexes.text(row, 0)).exec();
        }
    }
    // The time covers the commits and the statistics as well, so rowsPerSecond() is lower than the
    // pure insert speed.
    report.seconds = double(timer.nsecsElapsed()) / 1e9;
    return report;
}

} // namespace testdata
