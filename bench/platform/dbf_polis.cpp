// Creates a table shaped like the insured-persons register ("polis.dbf":
// OEM text, 500,000 records), reads every field of every record back, builds
// an NTX index on PERSONAL and finds 10,000 persons through it. Prints
// records/s for writing and reading and finds/s for the keyed search.
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/NtxIndex.h"
#include "support/Usage.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform::dbf;
using platform::text::CodePage;

namespace {

constexpr int kRecords = 500000;
constexpr int kFinds = 10000;

// Each entry is name;type;width;decimals. The order is a contract: recordValues() fills by
// position, and main() relies on PERSONAL at 2, FAMILY at 3 and DATEUP at 18, counted from 0.
const QStringList kFields = {
    "SERIA;C;5;0",      "NUMBER;C;7;0",   "PERSONAL;C;16;0", "FAMILY;C;30;0",  "NAME;C;20;0",
    "FATHER;C;20;0",    "SEX;C;1;0",      "BIRTHDAY;C;10;0", "DOCPASP;C;14;0", "SERIAPASP;C;8;0",
    "NUMBERPASP;C;8;0", "ILS;C;11;0",     "POSTIND;C;6;0",   "REGION;C;30;0",  "CITY;C;30;0",
    "STREET;C;30;0",    "HOUSE;C;4;0",    "FLAT;C;4;0",      "DATEUP;D;8;0",   "NUMRAZR;C;10;0",
    "E_MAIL;C;40;0",    "DATE_REG;D;8;0", "MCOD;C;6;0",      "YYYY_F;C;4;0",
};

const QStringList kFamilies = {QStringLiteral("Иванов"), QStringLiteral("Петрова"),
                               QStringLiteral("Сидоренко"), QStringLiteral("Ёлкин"),
                               QStringLiteral("Кузнецова")};
const QStringList kNames = {QStringLiteral("Анна"), QStringLiteral("Пётр"), QStringLiteral("Мария"),
                            QStringLiteral("Юрий")};

// Gives each record its own key of 14 digits. The multiplier and the modulus share no factor and
// record numbers stay below the modulus, so no two records collide. Keys do not rise with the
// record number: record 1 gives 00000000007919, record 12628 gives 00000000001125. The product
// needs 64 bits, as 500000 * 7919 is 3,959,500,000.
QString personalOf(int record) {
    return QStringLiteral("%1").arg(static_cast<qint64>(record) * 7919 % 100000007, 14, 10,
                                    QLatin1Char('0'));
}

// Values stand in the order of kFields, one for each field. BIRTHDAY is a character field and gets
// its date as text, while DATEUP and DATE_REG are date fields and get a QDate.
QVariantList recordValues(int i) {
    const QDate born = QDate(1940, 1, 1).addDays(i % 25000);
    return {QStringLiteral("АБ"),
            QString::number(1000000 + i),
            personalOf(i),
            kFamilies[i % kFamilies.size()],
            kNames[i % kNames.size()],
            QStringLiteral("Иванович"),
            i % 2 ? QStringLiteral("М") : QStringLiteral("Ж"),
            born.toString(QStringLiteral("dd.MM.yyyy")),
            QStringLiteral("14"),
            QStringLiteral("12 34"),
            QString::number(500000 + i),
            QStringLiteral("123-456-789 0"),
            QStringLiteral("420000"),
            QStringLiteral("Республика"),
            QStringLiteral("г. Зелвинск"),
            QStringLiteral("ул. Садовая"),
            QString::number(i % 200),
            QString::number(i % 90),
            QDate(2020, 1, 1).addDays(i % 1500),
            QStringLiteral("0102030405"),
            QStringLiteral("person%1@example.org").arg(i),
            QDate(2019, 6, 1).addDays(i % 900),
            QStringLiteral("160001"),
            QStringLiteral("2024")};
}

// Turns a count and its nanoseconds into a rate: 500000 records in 2,000,000,000 ns give 250000
// per second. A time of zero gives 0 instead of a division by zero.
double perSecond(qint64 count, qint64 nanoseconds) {
    return nanoseconds > 0 ? count * 1e9 / static_cast<double>(nanoseconds) : 0.0;
}

} // namespace

int main(int argc, char** argv) {
    if (bench::asksForHelp(argc, argv)) {
        bench::printUsage(argv[0], "",
                          "Writes, reads, indexes and searches a 500,000-record dBase table shaped "
                          "like the insured-persons\nregister and prints records/s and finds/s.");
        return 0;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("polis.dbf"));
    const QString indexPath = dir.filePath(QStringLiteral("polis.ntx"));

    // Values are made ahead, so that the timing is the layer's: a pool of
    // records that differ in every field, with a unique PERSONAL each time.
    constexpr int kPool = 997;
    QList<QVariantList> pool;
    for (int i = 1; i <= kPool; ++i) {
        pool << recordValues(i);
    }
    // Element i - 1 holds the key of record i, because the list starts at 0 and record numbers at
    // 1.
    QStringList personals;
    for (int i = 1; i <= kRecords; ++i) {
        personals << personalOf(i);
    }

    QElapsedTimer timer;
    timer.start();
    {
        // The writer has a block of its own, so it is destroyed before the clock is read and
        // before the table is opened for reading.
        DbfWriter writer(path, kFields, CodePage::Cp866);
        for (int i = 1; i <= kRecords; ++i) {
            // The index wraps round the pool: record 1 takes element 1, record 997 takes element
            // 0. The list is a copy, so setting its PERSONAL leaves the pool as it was.
            QVariantList values = pool.at(i % kPool);
            values[2] = personals.at(i - 1);
            writer.appendRecord(values);
        }
        writer.commit();
    }
    const qint64 writeNs = timer.nsecsElapsed();

    const DbfTable table(path, CodePage::Cp866);
    // The clock restarts after the table is opened, so the reading rate covers the records alone.
    timer.restart();
    qint64 checksum = 0;
    for (int record = 1; record <= table.recordCount(); ++record) {
        const QVariantList values = table.values(record);
        // The key's length and the day of DATEUP go into a printed sum, so the decoded values are
        // really used. Reading the date also goes through the conversion of a date field.
        checksum += values.at(2).toString().size() + values.at(18).toDate().day();
    }
    const qint64 readNs = timer.nsecsElapsed();

    timer.restart();
    NtxIndex::create(table, indexPath, QStringLiteral("PERSONAL"));
    const qint64 indexNs = timer.nsecsElapsed();

    const NtxIndex index(table, indexPath);
    // The fixed seed makes every run look for the same persons in the same order, so that runs can
    // be compared.
    QRandomGenerator random(20240517);
    QStringList wanted;
    QList<int> expected;
    for (int i = 0; i < kFinds; ++i) {
        // bounded() gives 0 to 499999, and adding 1 makes it a record number from 1 to 500000. The
        // keys are made before the clock restarts; a person may be drawn twice.
        expected << static_cast<int>(random.bounded(kRecords)) + 1;
        wanted << personalOf(expected.last());
    }
    timer.restart();
    int found = 0;
    for (int i = 0; i < kFinds; ++i) {
        const std::optional<int> record = index.find(wanted.at(i));
        // A find counts when the index leads to the very record the key was made from and its
        // FAMILY is not empty, so the time includes fetching from the table. An empty result never
        // equals a number, so it is not dereferenced.
        if (record == expected.at(i) && !table.value(*record, 3).toString().isEmpty()) {
            ++found;
        }
    }
    const qint64 findNs = timer.nsecsElapsed();

    // The size per record is the file size divided by the records. The field widths add up to 330
    // and the deletion mark takes one byte, so 331 is expected; the header is lost in the integer
    // division.
    std::printf("dBase table of %d records, %d bytes each (checksum %lld)\n", kRecords,
                static_cast<int>(QFileInfo(path).size() / kRecords),
                static_cast<long long>(checksum));
    std::printf("write:  %10.0f records/s (%.2f s)\n", perSecond(kRecords, writeNs), writeNs / 1e9);
    std::printf("read:   %10.0f records/s (%.2f s, every field decoded)\n",
                perSecond(kRecords, readNs), readNs / 1e9);
    std::printf("index:  %10.0f keys/s    (%.2f s, NTX on PERSONAL)\n",
                perSecond(kRecords, indexNs), indexNs / 1e9);
    std::printf("find:   %10.0f finds/s   (%.3f s, %d of %d found with their record)\n",
                perSecond(kFinds, findNs), findNs / 1e9, found, kFinds);
    // The exit code depends on the finds being right, not on any speed.
    return found == kFinds ? 0 : 1;
}
