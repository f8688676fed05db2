/*
 * Checks DbfDataset as a cursor over a table file, in record order and through NTX indexes.
 * writeArchive makes the table with DbfWriter and sets deletion marks through DbfTable;
 * createIndexes then lets the dataset build its own index files. The walk helpers collect record
 * numbers in both directions, so a test can compare a whole traversal with a list. Folder, index
 * files and index name are set while the dataset is closed, before open().
 */
#include "platform/dbf/DbfDataset.h"
#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace platform::dbf;
using platform::text::CodePage;

namespace {

// Name, type, length and decimals of each field. The values in writeArchive follow this order.
const QStringList kFields = {"PERSONAL;C;16;0", "CAUSE;C;35;0", "FAMILY;C;30;0", "DATEDEL;D;8;0"};

struct Person {
    QString personal;
    QString cause;
    QString family;
    QDate dateDel;
    bool deleted = false;
};

// The table as "archive.dbf" in `dir`, OEM text, with the deleted marks set.
void writeArchive(const testsupport::TempDir& dir, const QList<Person>& people) {
    const QString path = dir.file(QStringLiteral("archive.dbf"));
    {
        // The inner scope destroys the writer before the same file is opened again for reading and
        // writing.
        DbfWriter writer(path, kFields, CodePage::Cp866);
        for (const Person& p : people) {
            writer.appendRecord(QVariantList{p.personal, p.cause, p.family, p.dateDel});
        }
        writer.commit();
    }
    DbfTable table(path, CodePage::Cp866, OpenMode::ReadWrite);
    for (int i = 0; i < people.size(); ++i) {
        if (people[i].deleted) {
            // Record numbers start at 1, list positions at 0.
            table.setDeleted(i + 1, true);
        }
    }
    table.close();
}

// Builds the index files with the dataset itself, as the dead-person search
// does: exclusively, then back to shared.
void createIndexes(DbfDataset& data, const QList<std::pair<QString, QString>>& fileAndKey) {
    // The mode is changed only while the dataset is closed. Indexes need exclusive use; on a
    // shared table createIndex throws.
    data.close();
    data.setExclusive(true);
    data.open();
    for (const auto& [file, key] : fileAndKey) {
        data.createIndex(file, key);
    }
    data.close();
    // The dataset is left closed, so the caller can choose index files and open it.
    data.setExclusive(false);
}

// Moves the cursor; afterwards the dataset is at eof.
std::vector<int> walkForward(DbfDataset& data) {
    std::vector<int> records;
    for (data.first(); !data.eof(); data.next()) {
        records.push_back(data.recordNumber());
    }
    return records;
}

std::vector<int> walkBackward(DbfDataset& data) {
    std::vector<int> records;
    data.last();
    // bof() turns true only when prior() finds no earlier record, not on reaching the first one,
    // so each record is stored before the step back. The test for 0 handles an empty table, where
    // last() has nowhere to go.
    for (bool more = data.recordNumber() != 0; more; more = !data.bof()) {
        records.push_back(data.recordNumber());
        data.prior();
    }
    return records;
}

// Fails if nothing is thrown and also if the text lacks the phrase. Exceptions of other types pass
// through and fail the test.
void expectError(const std::function<void()>& action, const QString& phrase) {
    try {
        action();
        ADD_FAILURE() << "no error, expected " << phrase.toStdString();
    } catch (const DbfError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(phrase)) << error.what();
    }
}

// Chosen for the index tests: records 2 and 4 share the number 001, records 1 and 4 the cause, and
// 002 belongs to the deleted record 3 alone.
const QList<Person> kSmall = {
    {"003", "Смерть", "Ёлкина", {2020, 1, 5}},
    {"001", "Выезд за пределы области", "Иванов", {2021, 2, 1}},
    {"002", "Смерть", "Петров", {2019, 7, 1}, true},
    {"001", "Смерть", "Иванов", {2022, 3, 3}},
    {"004", "Умерший", "Щукин", {2018, 4, 4}},
};

} // namespace

TEST(DbfDataset, WalksRecordOrderSkippingDeletedRecords) {
    testsupport::TempDir dir;
    writeArchive(dir, kSmall);
    DbfDataset archive(QStringLiteral("ARCHIVE.DBF")); // found ignoring case
    archive.setFolder(dir.path());
    archive.open();
    EXPECT_EQ(archive.recordCount(), 5); // the file's count, deleted ones included
    EXPECT_EQ(archive.recordNumber(), 1);
    EXPECT_TRUE(archive.bof());
    EXPECT_FALSE(archive.eof());
    // OEM bytes come back as the text written.
    EXPECT_EQ(archive.text("family"), "Ёлкина");
    EXPECT_EQ(archive.value("DATEDEL").toDate(), QDate(2020, 1, 5));

    EXPECT_EQ(walkForward(archive), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(archive.recordNumber(), 5); // running past the end keeps the last record
    EXPECT_EQ(archive.text("FAMILY"), "Щукин");
    // last() also brings the cursor back from eof, where the walk before left it.
    EXPECT_EQ(walkBackward(archive), (std::vector<int>{5, 4, 2, 1}));
    EXPECT_EQ(archive.recordNumber(), 1);
    EXPECT_FALSE(archive.table().isWritable());
    archive.close();
    // After closing, the count is 0 and not the last known value.
    EXPECT_EQ(archive.recordCount(), 0);
}

TEST(DbfDataset, FindsWholeKeysInIndexOrderAndWalksOnFromThere) {
    testsupport::TempDir dir;
    writeArchive(dir, kSmall);
    DbfDataset archive(QStringLiteral("archive.dbf"));
    archive.setFolder(dir.path());
    archive.open();
    // The dataset is open in shared mode here, so building an index must be refused.
    expectError([&] { archive.createIndex("archivecause.ntx", "cause"); }, "монопольно");
    archive.close();
    const auto bytes = [&] {
        QFile file(dir.file("archive.dbf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        // An old date of last update, which a write would replace with today's.
        QFile file(dir.file("archive.dbf"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(1);
        file.write(QByteArray("\x63\x01\x02", 3));
    }
    // Taken after the date was changed and before the indexes are built, so any later write to the
    // table shows as a difference.
    const QByteArray before = bytes();
    createIndexes(archive, {{"archivecause.ntx", "cause"}, {"archive.ntx", "PERSONAL"}});
    EXPECT_EQ(bytes(), before); // the register is read, never written

    archive.setIndexFiles({QStringLiteral("archivecause.ntx")});
    // The index is named after its file, without the extension and in any letter case.
    archive.setIndexName(QStringLiteral("ARCHIVECAUSE"));
    archive.open();
    // Keys in CP866 byte order, equal keys in record order; 3 is deleted.
    EXPECT_EQ(walkForward(archive), (std::vector<int>{2, 1, 4, 5}));
    EXPECT_EQ(walkBackward(archive), (std::vector<int>{5, 4, 1, 2}));

    // Lands on record 1, the first of the two with this key, so next() can go through the rest of
    // the group.
    ASSERT_TRUE(archive.findKey(QStringLiteral("Смерть")));
    EXPECT_FALSE(archive.eof());
    std::vector<int> deaths;
    for (; !archive.eof() && archive.text("CAUSE") == "Смерть"; archive.next()) {
        deaths.push_back(archive.recordNumber());
    }
    EXPECT_EQ(deaths, (std::vector<int>{1, 4}));
    // The loop ended on a different key and not at the end of the table: the cursor now stands on
    // record 5.
    EXPECT_EQ(archive.text("CAUSE"), "Умерший");

    // A miss leaves the position alone; a part of a key is no key.
    EXPECT_FALSE(archive.findKey(QStringLiteral("Смер")));
    EXPECT_FALSE(archive.findKey(QStringLiteral("Нет такой")));
    EXPECT_EQ(archive.recordNumber(), 5);
    // The 7 letters and 40 blanks are longer than the 35 characters of the field, yet the key is
    // found because trailing blanks do not count.
    EXPECT_TRUE(archive.findKey(QStringLiteral("Умерший") + QString(40, ' '))); // blanks beyond

    archive.close();
    archive.setIndexFiles({QStringLiteral("archivecause.ntx"), QStringLiteral("archive.ntx")});
    // Both index files are open; the name decides which one orders the walk and serves findKey.
    archive.setIndexName(QStringLiteral("archive"));
    archive.open();
    ASSERT_TRUE(archive.findKey(QStringLiteral("001")));
    EXPECT_EQ(archive.recordNumber(), 2);
    archive.next();
    EXPECT_EQ(archive.recordNumber(), 4);
    EXPECT_FALSE(archive.findKey(QStringLiteral("002"))); // only a deleted record has it
}

// Enough records for three levels of index pages, keys repeated across
// pages and deleted records among them, so that every turn of a walk
// through the tree is taken both ways.
TEST(DbfDataset, WalksADeepIndexBothWays) {
    constexpr int kRecords = 3000;
    // Gives 1000 different keys, each used by three records: 1, 1001 and 2001 all get 00000007919.
    // The remainder mixes the order, since record 127 gets 5710 and so sorts before record 1.
    // Leading zeros make text order equal number order.
    const auto personal = [](int record) {
        return QStringLiteral("%1").arg(static_cast<qint64>(record % 1000) * 7919 % 1000003, 11, 10,
                                        QLatin1Char('0'));
    };
    QList<Person> people;
    for (int r = 1; r <= kRecords; ++r) {
        // Every seventh record is marked deleted, so gaps fall all over the key range.
        people.append({personal(r), QString(), QStringLiteral("Ж%1").arg(r), {}, r % 7 == 0});
    }
    testsupport::TempDir dir;
    writeArchive(dir, people);
    DbfDataset archive(QStringLiteral("archive.dbf"));
    archive.setFolder(dir.path());
    createIndexes(archive, {{"archive.ntx", "PERSONAL"}});
    archive.setIndexFiles({QStringLiteral("archive.ntx")});
    archive.setIndexName(QStringLiteral("archive"));
    archive.open();

    // Pairs sort by key and then by record number, the same order the index must give for equal
    // keys.
    std::vector<std::pair<QString, int>> sorted;
    for (int r = 1; r <= kRecords; ++r) {
        if (r % 7 != 0) {
            sorted.emplace_back(personal(r), r);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected;
    for (const auto& entry : sorted) {
        expected.push_back(entry.second);
    }
    EXPECT_EQ(walkForward(archive), expected);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(walkBackward(archive), expected);

    for (int r : {1, 7, 14, 500, 998, 999}) {
        // The first live record of the key: r, r + 1000 or r + 2000.
        int first = 0;
        // Key 7 shows the search: record 7 is deleted, so 1007 is the first live one. Candidate 0
        // is passed over because no record has that number.
        for (int candidate = r % 1000; first == 0; candidate += 1000) {
            first = candidate != 0 && candidate % 7 != 0 ? candidate : 0;
        }
        ASSERT_TRUE(archive.findKey(personal(r))) << r;
        EXPECT_EQ(archive.recordNumber(), first) << r;
        // One step back and one forward must return to the same record, which shows that findKey
        // leaves a usable place in the tree and not just a record number.
        archive.prior();
        archive.next();
        EXPECT_EQ(archive.recordNumber(), first) << r;
    }
}

TEST(DbfDataset, EmptyTableHasNoCurrentRecord) {
    testsupport::TempDir dir;
    writeArchive(dir, {});
    DbfDataset archive(QStringLiteral("archive.dbf"));
    archive.setFolder(dir.path());
    archive.open();
    EXPECT_TRUE(archive.eof());
    EXPECT_TRUE(archive.bof());
    // Moving in an empty table does nothing and does not throw.
    archive.next();
    archive.last();
    EXPECT_EQ(archive.recordNumber(), 0);
    // A known field without a record gives an invalid value, while an unknown name is an error
    // even here.
    EXPECT_FALSE(archive.value("FAMILY").isValid());
    expectError([&] { archive.value("NOSUCH"); }, "NOSUCH");
}

// One dataset is used for all rows, so each failure must also leave it ready for new settings and
// another try. The final open() shows that it then works.
TEST(DbfDataset, FailedOpenLeavesItClosed) {
    testsupport::TempDir dir;
    writeArchive(dir, kSmall);
    DbfDataset archive(QStringLiteral("archive.dbf"));
    struct Case {
        const char* what;
        QString folder;
        QStringList indexFiles;
        QString indexName;
        QString phrase;
    } cases[] = {
        {"no folder", QString(), {}, QString(), "не указана папка"},
        {"no table", dir.file("elsewhere"), {}, QString(), "archive.dbf"},
        {"no index file", dir.path(), {"archive.ntx"}, "archive", "archive.ntx"},
        {"no index of that name", dir.path(), {}, "archive", "нет индекса \"archive\""},
    };
    for (const Case& c : cases) {
        archive.setFolder(c.folder);
        archive.setIndexFiles(c.indexFiles);
        archive.setIndexName(c.indexName);
        expectError([&] { archive.open(); }, c.phrase);
        EXPECT_FALSE(archive.isOpen()) << c.what;
    }
    // Moving in a closed dataset throws instead of doing nothing.
    expectError([&] { archive.next(); }, "закрыта");

    archive.setFolder(dir.path());
    archive.setIndexFiles({});
    archive.setIndexName({});
    archive.open();
    // A search without an active index is an error, unlike a key that is not found, which returns
    // false.
    expectError([&] { archive.findKey("001"); }, "только по индексу");
}
