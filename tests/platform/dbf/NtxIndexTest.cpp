/*
 * Checks that NTX index files are built, read and searched correctly, against results worked out
 * in the tests themselves. The helpers write a DBF archive of 3000 records whose fields all follow
 * from the record number; a test builds an index over the opened table, opens that file as an
 * NtxIndex and compares its keys and record numbers with sorted lists or with bytes laid out by
 * hand. The table has to be committed before it is opened, and the index created before it is
 * read. Other tests pass in bad expressions, tables that do not match and damaged files, and
 * expect a DbfError with a given phrase.
 */
#include "DbfBytes.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/NtxIndex.h"
#include "platform/dbf/NtxPageSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::dbf;
using platform::text::CodePage;

namespace {

// Picked by record % 6, so each value lands on 500 records; record 1 takes the second entry and
// record 6 the first. In CP866 byte order the blank value comes first, then the Latin one, then
// the Cyrillic ones, with Ё last because its code, 0xF0, lies above those of А to Я.
const QStringList kCauses = {
    QStringLiteral("Смерть"),        QStringLiteral("Выезд за пределы области"),
    QStringLiteral("Замена полиса"), QStringLiteral("Ёмкая причина"),
    QStringLiteral("abc"),           QString()};

// 1000003 is prime, so no two record numbers below it give the same remainder. Record 1 gives
// 00000007919, record 126 gives 00000997794, and record 127 wraps round to 00000005710.
QString personalOf(int record) { // unique, in no particular order
    return QStringLiteral("%1").arg(static_cast<qint64>(record) * 7919 % 1000003, 11, 10,
                                    QLatin1Char('0'));
}

// Enough records that both indexes below have three levels of pages.
constexpr int kRecords = 3000;

// Records are numbered from 1 in the order they are appended. BORN is 1950-01-01 plus that number
// of days, so record 1 gets 1950-01-02; odd records have the Cyrillic family name, even ones the
// Latin.
QString writeArchive(const testsupport::TempDir& dir) {
    const QString path = dir.file("archive.dbf");
    DbfWriter writer(
        path,
        QStringList{"PERSONAL;C;16;0", "CAUSE;C;35;0", "FAMILY;C;20;0", "BORN;D;8;0", "ID;N;6;0"},
        CodePage::Cp866);
    for (int record = 1; record <= kRecords; ++record) {
        writer.appendRecord(
            QVariantList{personalOf(record), kCauses[record % kCauses.size()],
                         record % 2 ? QStringLiteral("ёлкин") : QStringLiteral("Abc"),
                         QDate(1950, 1, 1).addDays(record), record});
    }
    writer.commit();
    return path;
}

QByteArray oem(const QString& text) {
    return platform::text::encode(CodePage::Cp866, text);
}

// Gives the bytes a character field adds to a key. Text longer than length is not cut, so callers
// must pass text that fits.
QByteArray padded(const QString& text, int length) {
    QByteArray bytes = oem(text);
    return bytes + QByteArray(length - bytes.size(), ' ');
}

// Follows the first child from the root until it is 0, which marks a leaf. One path is enough,
// since the leaves of a B-tree all lie at the same depth.
int depthOf(const QString& ntxPath) {
    const platform::dbf::ntx::PageSource source(ntxPath);
    int depth = 0;
    for (quint32 page = source.header().root; page != 0; page = source.page(page).child(0)) {
        ++depth;
    }
    return depth;
}

std::vector<std::pair<QByteArray, int>> walk(const NtxIndex& index) {
    std::vector<std::pair<QByteArray, int>> entries;
    for (NtxCursor cursor = index.first(); !cursor.atEnd(); cursor.next()) {
        entries.emplace_back(cursor.key(), cursor.recordNumber());
    }
    return entries;
}

// ADD_FAILURE records a failure without throwing, so it can stand inside the try block. Only
// DbfError is caught; an exception of another type escapes and fails the calling test.
void expectErrorContaining(const std::function<void()>& action, const QString& phrase) {
    try {
        action();
        ADD_FAILURE() << "no error, expected " << phrase.toStdString();
    } catch (const DbfError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(phrase)) << error.what();
    }
}

} // namespace

TEST(NtxIndex, WalksEveryRecordInKeyOrderWithEqualKeysInRecordOrder) {
    testsupport::TempDir dir;
    const DbfTable table(writeArchive(dir), CodePage::Cp866);
    NtxIndex::create(table, dir.file("archivecause.ntx"), QStringLiteral("cause"));
    const NtxIndex index(table, dir.file("archivecause.ntx"));
    EXPECT_EQ(index.tagName(), QStringLiteral("archivecause"));
    EXPECT_EQ(index.keyLength(), 35);
    // By the formula in the layout test a page takes at most 1022 / 45 - 1 = 21 keys of 35 bytes.
    // Two levels would end at 21 + 22 * 21 = 483 keys, so 3000 need a third.
    EXPECT_EQ(depthOf(index.path()), 3);

    std::vector<std::pair<QByteArray, int>> expected;
    for (int record = 1; record <= kRecords; ++record) {
        expected.emplace_back(padded(kCauses[record % kCauses.size()], 35), record);
    }
    // Pairs compare by bytes first and record number second, which is just the order the walk must
    // keep across the many pages that 500 equal keys fill.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walk(index), expected);
}

TEST(NtxIndex, FindsExactKeysAndSeeksSoftlyByPrefix) {
    testsupport::TempDir dir;
    const DbfTable table(writeArchive(dir), CodePage::Cp866);
    NtxIndex::create(table, dir.file("archive.ntx"), QStringLiteral("PERSONAL"));
    const NtxIndex index(table, dir.file("archive.ntx"));
    // With 16-byte keys a page takes 1022 / 26 - 1 = 38, so two levels stop at 38 + 39 * 38 = 1520
    // keys.
    EXPECT_EQ(depthOf(index.path()), 3);

    for (int record = 1; record <= kRecords; ++record) {
        ASSERT_EQ(index.find(personalOf(record)), record) << record;
    }
    EXPECT_EQ(index.find(personalOf(10) + QStringLiteral("     ")), 10); // blanks beyond the key
    EXPECT_EQ(index.find(QStringLiteral("99999999999")), std::nullopt);
    EXPECT_EQ(index.find(personalOf(10).left(5)), std::nullopt); // partial is not exact
    EXPECT_EQ(index.find(personalOf(10) + QStringLiteral("123456789")), std::nullopt);

    QStringList all;
    for (int record = 1; record <= kRecords; ++record) {
        all << personalOf(record);
    }
    std::sort(all.begin(), all.end());
    // Every key is a number below 1000003 written in 11 digits, so it starts with four zeros. "00"
    // therefore selects all 3000 records, while the other three prefixes expect an empty list.
    for (const QString& prefix : {QStringLiteral("00"), QStringLiteral("0051"),
                                  QStringLiteral("005"), QStringLiteral("9")}) {
        QList<int> records;
        for (int record = 1; record <= kRecords; ++record) {
            if (personalOf(record).startsWith(prefix)) {
                records << record;
            }
        }
        // findAll answers in key order, not in record order, so the expected list is sorted by key
        // too.
        std::sort(records.begin(), records.end(),
                  [](int a, int b) { return personalOf(a) < personalOf(b); });
        EXPECT_EQ(index.findAll(prefix), records) << prefix.toStdString();
    }

    // A value between two keys lands on the next one; past the last, at the end.
    const QString between = all[100] + QStringLiteral("x");
    // The x stands where the stored key has its first padding blank and is greater than a blank,
    // so the value passes all[100]. It stays below all[101], which already differs in one of the
    // digits.
    const NtxCursor next = index.seek(between);
    ASSERT_FALSE(next.atEnd());
    EXPECT_EQ(next.key(), padded(all[101], 16));
    EXPECT_TRUE(index.seek(QStringLiteral("A")).atEnd());
    EXPECT_EQ(index.seek(QString()).key(), padded(all.first(), 16));
}

TEST(NtxIndex, KeyExpressionsJoinUpperDateAndNumberParts) {
    testsupport::TempDir dir;
    const DbfTable table(writeArchive(dir), CodePage::Cp866);
    const QString expression = QStringLiteral("UPPER(FAMILY) + DTOS(BORN)+ STR(ID, 6)");
    NtxIndex::create(table, dir.file("archive_fio.ntx"), expression);
    const NtxIndex index(table, dir.file("archive_fio.ntx"));
    EXPECT_EQ(index.expression(), expression);
    EXPECT_EQ(index.keyLength(), 20 + 8 + 6);
    EXPECT_EQ(index.keyOf(1), padded(QStringLiteral("ЁЛКИН"), 20) + "19500102" + "     1");
    EXPECT_EQ(index.keyOf(2), padded(QStringLiteral("ABC"), 20) + "19500103" + "     2");

    const auto entries = walk(index);
    // Within one family name the date decides: record 2 is the earliest of the even, Latin
    // records, and 2999 the latest of the odd, Cyrillic ones.
    EXPECT_EQ(entries.front().second, 2); // "ABC" sorts before Cyrillic
    EXPECT_EQ(entries.back().second, kRecords - 1);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    EXPECT_EQ(index.findAll(QStringLiteral("ЁЛКИН")).size(), kRecords / 2);
    EXPECT_EQ(index.find(QStringLiteral("ABC                 19500103     2")), 2);
}

// Records 1 to 6 are the first to carry each of the six causes. The walk meets them in key order,
// as 5, 4, 1, 2, 6, 3, which is why the numbers are sorted before the comparison.
TEST(NtxIndex, UniqueIndexKeepsTheFirstRecordOfEachKey) {
    testsupport::TempDir dir;
    const DbfTable table(writeArchive(dir), CodePage::Cp866);
    NtxIndex::create(table, dir.file("u.ntx"), QStringLiteral("CAUSE"), true);
    const NtxIndex index(table, dir.file("u.ntx"));
    EXPECT_TRUE(index.isUnique());
    QList<int> records;
    for (const auto& [key, record] : walk(index)) {
        records << record;
    }
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (QList<int>{1, 2, 3, 4, 5, 6}));
}

// The whole file is compared byte for byte, so bytes that hold no data must be zero as well.
TEST(NtxIndex, WritesTheClipperLayout) {
    testsupport::TempDir dir;
    const QString path = dir.file("codes.dbf");
    DbfWriter writer(path, QStringList{"CODE;C;4;0"}, CodePage::Cp866);
    for (const char* code : {"bb", "aa", "cc"}) {
        writer.appendRecord(QVariantList{QString::fromLatin1(code)});
    }
    writer.commit();
    const DbfTable table(path, CodePage::Cp866);
    NtxIndex::create(table, dir.file("codes.ntx"), QStringLiteral("CODE"));

    const QByteArray bytes = dbfbytes::readFile(dir.file("codes.ntx"));
    ASSERT_EQ(bytes.size(), 2048);
    QByteArray header(1024, '\0');
    dbfbytes::put16(header, 0, 6);    // signature
    dbfbytes::put16(header, 2, 1);    // version
    dbfbytes::put32(header, 4, 1024); // root page
    dbfbytes::put32(header, 8, 0);    // no free pages
    dbfbytes::put16(header, 12, 12);  // entry: child, record, key
    dbfbytes::put16(header, 14, 4);   // key size
    dbfbytes::put16(header, 16, 0);   // key decimals
    dbfbytes::put16(header, 18, 72);  // keys per page: (1022 / (4 + 10)) - 1, even
    dbfbytes::put16(header, 20, 36);  // half a page
    header.replace(22, 4, "CODE");
    EXPECT_EQ(bytes.first(1024), header);

    QByteArray page(1024, '\0');
    dbfbytes::put16(page, 0, 3);
    // A 2-byte count is followed by 73 two-byte offsets, one more than the 72 keys, because a page
    // with n keys has n + 1 children. Entries thus start at 148, and 73 of them at 12 bytes each
    // end exactly at 148 + 876 = 1024.
    const int first = 2 + 2 * 73;
    for (int i = 0; i <= 72; ++i) {
        dbfbytes::put16(page, 2 + 2 * i, first + 12 * i);
    }
    const QList<std::pair<int, QByteArray>> entries = {{2, "aa  "}, {1, "bb  "}, {3, "cc  "}};
    for (int i = 0; i < entries.size(); ++i) {
        // The first four bytes of an entry are the child page and stay zero in a leaf; the record
        // number follows at 4 and the key at 8.
        dbfbytes::put32(page, first + 12 * i + 4, static_cast<quint32>(entries[i].first));
        page.replace(first + 12 * i + 8, 4, entries[i].second);
    }
    EXPECT_EQ(bytes.sliced(1024), page);
}

TEST(NtxIndex, EmptyTableGivesAnEmptyIndex) {
    testsupport::TempDir dir;
    DbfWriter::createEmpty(dir.file("e.dbf"), parseFieldList({"CAUSE;C;35;0"}), CodePage::Cp866);
    const DbfTable table(dir.file("e.dbf"), CodePage::Cp866);
    NtxIndex::create(table, dir.file("e.ntx"), QStringLiteral("CAUSE"));
    const NtxIndex index(table, dir.file("e.ntx"));
    EXPECT_TRUE(index.first().atEnd());
    EXPECT_TRUE(index.seek(QString()).atEnd());
    EXPECT_EQ(index.find(QStringLiteral("x")), std::nullopt);
}

// The target file exists beforehand, and its contents must survive all six refusals, so create has
// to check the expression before it touches the file.
TEST(NtxIndex, ExpressionsThatCannotBeBuiltAreRefusedBeforeAnythingIsWritten) {
    testsupport::TempDir dir;
    const DbfTable table(writeArchive(dir), CodePage::Cp866);
    const QString path = dir.file("x.ntx");
    dbfbytes::writeFile(path, "old");
    // The last case fails on length alone: eight times 35 bytes is 280, while seven times would be
    // 245 and fit.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("NOPE"), QStringLiteral("нет поля NOPE")},
        {QStringLiteral("ID"), QStringLiteral("допустимо только внутри STR()")},
        {QStringLiteral("SUBSTR(CAUSE,1,3)"), QStringLiteral("SUBSTR() не поддерживается")},
        {QStringLiteral("DTOS(CAUSE)"), QStringLiteral("DTOS() не принимает поле CAUSE")},
        {QStringLiteral("CAUSE +"), QStringLiteral("ожидалось поле")},
        {QStringLiteral("CAUSE+CAUSE+CAUSE+CAUSE+CAUSE+CAUSE+CAUSE+CAUSE"),
         QStringLiteral("помещается не более 250")},
    };
    for (const auto& [expression, phrase] : cases) {
        expectErrorContaining([&] { NtxIndex::create(table, path, expression); }, phrase);
    }
    EXPECT_EQ(dbfbytes::readFile(path), "old");
}

TEST(NtxIndex, IndexWhoseKeyDoesNotFitItsTableIsRefused) {
    testsupport::TempDir dir;
    const DbfTable archive(writeArchive(dir), CodePage::Cp866);
    NtxIndex::create(archive, dir.file("cause.ntx"), QStringLiteral("CAUSE"));

    DbfWriter::createEmpty(dir.file("nocause.dbf"), parseFieldList({"PERSONAL;C;16;0"}),
                           CodePage::Cp866);
    DbfWriter::createEmpty(dir.file("shortcause.dbf"), parseFieldList({"CAUSE;C;20;0"}),
                           CodePage::Cp866);
    const DbfTable noCause(dir.file("nocause.dbf"), CodePage::Cp866);
    const DbfTable shortCause(dir.file("shortcause.dbf"), CodePage::Cp866);
    expectErrorContaining([&] { NtxIndex(noCause, dir.file("cause.ntx")); },
                          QStringLiteral("cause.ntx: ключ \"CAUSE\" не подходит к nocause.dbf"));
    expectErrorContaining(
        [&] { NtxIndex(shortCause, dir.file("cause.ntx")); },
        QStringLiteral("в индексе ключи длиной 35 байт, а \"CAUSE\" по таблице shortcause.dbf "
                       "даёт ключи длиной 20"));

    // An expression this layer cannot evaluate is still checked for its fields.
    QByteArray bytes = dbfbytes::readFile(dir.file("cause.ntx"));
    // The key expression starts at offset 22 of the header. The new text has 14 characters and
    // ends with two zero bytes; the explicit size of 16 keeps those zeros in the QByteArray, and
    // the file length does not change.
    bytes.replace(22, 16, QByteArray("LEFT(NOPE, 35)\0\0", 16));
    dbfbytes::writeFile(dir.file("left.ntx"), bytes);
    expectErrorContaining([&] { NtxIndex(archive, dir.file("left.ntx")); },
                          QStringLiteral("в таблице нет поля NOPE"));
    bytes.replace(22, 16, QByteArray("LEFT(CAUSE,35)\0\0", 16));
    dbfbytes::writeFile(dir.file("left.ntx"), bytes);
    const NtxIndex searchable(archive, dir.file("left.ntx"));
    // No key can be computed from LEFT(), but a search needs only the keys stored in the file, so
    // all 500 records are still found.
    EXPECT_EQ(searchable.keyOf(1), std::nullopt);
    EXPECT_EQ(searchable.findAll(QStringLiteral("Смерть")).size(), kRecords / kCauses.size());
}

TEST(NtxIndex, DamagedIndexesGiveErrorsInsteadOfCrashesOrEndlessWalks) {
    testsupport::TempDir dir;
    const DbfTable table(writeArchive(dir), CodePage::Cp866);
    NtxIndex::create(table, dir.file("good.ntx"), QStringLiteral("PERSONAL"));
    const QByteArray good = dbfbytes::readFile(dir.file("good.ntx"));
    const quint32 root = static_cast<quint8>(good[4]) | static_cast<quint8>(good[5]) << 8 |
                         static_cast<quint8>(good[6]) << 16;

    // Cases that use root patch the root page: its key count, then the offset of entry 0 at root +
    // 2. An entry at 1020 would need 24 bytes with its 16-byte key, but 4 are left. The last case
    // gives no phrase, so only the exception and the path at the start of its message count.
    const QList<std::pair<std::function<void(QByteArray&)>, QString>> cases = {
        {[](QByteArray& b) { b.truncate(500); }, QStringLiteral("заголовок индекса неполон")},
        {[](QByteArray& b) { dbfbytes::put16(b, 0, 0x1234); },
         QStringLiteral("не является индексом Clipper")},
        {[](QByteArray& b) { dbfbytes::put32(b, 4, 1u << 30); },
         QStringLiteral("корневая страница по смещению")},
        {[](QByteArray& b) { dbfbytes::put16(b, 14, 300); },
         QStringLiteral("неверная длина ключа")},
        {[&](QByteArray& b) { dbfbytes::put16(b, static_cast<int>(root), 999); },
         QStringLiteral("ключей 999")},
        {[&](QByteArray& b) { dbfbytes::put16(b, static_cast<int>(root) + 2, 1020); },
         QStringLiteral("элемент 0 лежит за пределами страницы")},
        {[&](QByteArray& b) { // the leftmost child points back at the root
             // Reads where entry 0 begins, since its first four bytes are the child page. Unless
             // pages already visited are noticed, the way down to the first key would never end.
             const int entry = static_cast<quint8>(b[root + 2]) | static_cast<quint8>(b[root + 3])
                                                                      << 8;
             dbfbytes::put32(b, static_cast<int>(root) + entry, root);
         },
         QStringLiteral("цикл")},
        {[](QByteArray& b) { // a leaf key pointing past the table
             const int entry = static_cast<quint8>(b[1024 + 2]) | static_cast<quint8>(b[1024 + 3])
                                                                      << 8;
             dbfbytes::put32(b, 1024 + entry + 4, 999999);
         },
         QStringLiteral("запись 999999, а в таблице записей: 3000")},
        {[](QByteArray& b) { b.chop(1500); }, QString()},
    };
    for (const auto& [damage, phrase] : cases) {
        QByteArray bytes = good;
        damage(bytes);
        dbfbytes::writeFile(dir.file("bad.ntx"), bytes);
        try {
            // Some damage shows on opening, some only once a page is read, so opening, walking and
            // searching share one try block.
            const NtxIndex index(table, dir.file("bad.ntx"));
            walk(index);
            index.find(personalOf(5));
            ADD_FAILURE() << "no error, expected " << phrase.toStdString();
        } catch (const DbfError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(dir.file("bad.ntx")))
                << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(phrase)) << error.what();
        }
    }
    expectErrorContaining([&] { NtxIndex(table, dir.file("missing.ntx")); },
                          QStringLiteral("missing.ntx: файл не найден"));
}
