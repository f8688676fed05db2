/*
 * Checks that the drug book SPR_LEKAR_TRN passes between the year database and a DBF file in both
 * directions. The tests write an input file with writeDrugs or let exportDrugs make one, call
 * loadDrugs or exportDrugs, and compare the table through drugRows, which turns its rows into
 * plain text lines. A load replaces the rows of the book, and one that fails must leave the
 * earlier rows as they were. An export of an empty book writes nothing and leaves an older file
 * alone.
 */
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/lists/DrugFiles.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace refbooks;
using platform::dbf::DbfTable;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::text::CodePage;

namespace {

// Each entry reads name;type;length;decimals. The export test rebuilds the same strings from a
// written file and compares the lists, so order and widths count here as well as names.
const QStringList kDrugFields{"ID;N;10;0", "NAME_RUS;C;200;0", "NAME_LATIN;C;200;0",
                              "INN_ID;N;10;0"};

void writeDrugs(const QString& path, const QList<QVariantList>& records) {
    refbookstest::writeDbf(path, kDrugFields, records, CodePage::Cp866);
}

// Sorts by ID so that the comparison does not depend on insertion order, and spells a null INN_ID
// as "null" so that it cannot pass for an empty text.
QStringList drugRows(platform::fb::Database& db) {
    const auto rows =
        Query(db, "select ID, NAME_RUS, NAME_LATIN, INN_ID from SPR_LEKAR_TRN order by ID").open();
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row) {
        lines.append(QStringLiteral("%1|%2|%3|%4")
                         .arg(rows.text(row, 0), rows.text(row, 1), rows.text(row, 2),
                              rows.isNull(row, 3) ? QStringLiteral("null") : rows.text(row, 3)));
    }
    return lines;
}

} // namespace

TEST(DrugFilesTest, LoadReplacesTheBookOrLeavesItWhole) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    // Row 99 is in none of the input files, so its absence from the result shows that the load
    // replaces rows rather than adding to them.
    year.run("insert into SPR_LEKAR_TRN (ID, NAME_RUS) values (99, 'Старый')");
    const QString file = folder.file("drugs.dbf");
    writeDrugs(file, {{1, "Аспирин", "Aspirinum", 10}, {2, "Анальгин", "Analginum", QVariant()}});
    EXPECT_EQ(loadDrugs(year.db(), file), 2);
    const QStringList loaded{"1|Аспирин|Aspirinum|10", "2|Анальгин|Analginum|null"};
    EXPECT_EQ(drugRows(year.db()), loaded);

    // A repeated key in the second record: the whole load goes back.
    writeDrugs(file, {{5, "Новый", "", 1}, {5, "Повтор", "", 1}});
    // A plain EXPECT_THROW would not do here: the detail must also name the file and the record,
    // counted from 1.
    try {
        loadDrugs(year.db(), file);
        FAIL() << "a repeated ID must fail";
    } catch (const LoadError& error) {
        EXPECT_TRUE(error.detail().contains("drugs.dbf, запись 2")) << error.detail().toStdString();
    }
    // A record without a key names its field.
    writeDrugs(file, {{7, "Новый", "", 1}, {QVariant(), "Без кода", "", 1}});
    try {
        loadDrugs(year.db(), file);
        FAIL() << "a blank ID must fail";
    } catch (const LoadError& error) {
        EXPECT_TRUE(error.detail().contains("запись 2, поле ID")) << error.detail().toStdString();
    }
    // Missing file and a file of another shape: nothing deleted.
    EXPECT_THROW(loadDrugs(year.db(), folder.file("none.dbf")), LoadError);
    DbfWriter other(folder.file("other.dbf"), QStringList{"ID;N;10;0"}, CodePage::Cp866);
    other.appendRecord(QVariantList{3});
    other.commit();
    EXPECT_THROW(loadDrugs(year.db(), folder.file("other.dbf")), LoadError);
    // One comparison serves the four failed loads above, since a row deleted or inserted by any of
    // them would still show here.
    EXPECT_EQ(drugRows(year.db()), loaded);
}

TEST(DrugFilesTest, ExportLoadsBackAndReplacesAnOldFile) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    year.run("insert into SPR_LEKAR_TRN (ID, NAME_RUS, NAME_LATIN, INN_ID) values (3, "
             "'Ацетилсалициловая кислота', 'Acidum acetylsalicylicum', 7);"
             "insert into SPR_LEKAR_TRN (ID, NAME_RUS, NAME_LATIN, INN_ID) values (1, "
             "'Эуфиллин', 'Euphyllinum', null)");
    const QStringList before = drugRows(year.db());
    const QString file = folder.file("drugs.dbf");
    // An old file of another book under the same name.
    writeDrugs(file, {{100, "Старый", "", 1}, {101, "Старый", "", 1}, {102, "Старый", "", 1}});

    EXPECT_EQ(exportDrugs(year.db(), file), 2);
    {
        // The block closes the table before the same file is loaded again below.
        DbfTable written(file, CodePage::Cp866);
        EXPECT_EQ(written.version() & 0x07, 3); // dBase III/IV table layout
        QStringList fields;
        for (const auto& field : written.fields()) {
            // The type byte passes through char and QChar to print as a letter, so the first field
            // comes out as "ID;N;10;0".
            fields.append(QStringLiteral("%1;%2;%3;%4")
                              .arg(field.name)
                              .arg(QChar(char(field.type)))
                              .arg(field.length)
                              .arg(field.decimals));
        }
        EXPECT_EQ(fields, kDrugFields);
        ASSERT_EQ(written.recordCount(), 2) << "the old records must be gone";
        EXPECT_EQ(written.value(1, "NAME_RUS").toString(), "Эуфиллин");
        // The OEM code page: "Э" is 0x9D there.
        EXPECT_EQ(written.storedBytes(1, 1).at(0), char(0x9D));
    }
    // With the table emptied, rows equal to the earlier ones can only have come from the file, the
    // null INN_ID among them.
    year.run("delete from SPR_LEKAR_TRN");
    EXPECT_EQ(loadDrugs(year.db(), file), 2);
    EXPECT_EQ(drugRows(year.db()), before);
}

TEST(DrugFilesTest, EmptyBookWritesNoFile) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    EXPECT_EQ(exportDrugs(year.db(), folder.file("drugs.dbf")), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.file("drugs.dbf")));
    // Nor empties an old one.
    writeDrugs(folder.file("old.dbf"), {{1, "Аспирин", "", 1}});
    EXPECT_EQ(exportDrugs(year.db(), folder.file("old.dbf")), 0);
    EXPECT_EQ(DbfTable(folder.file("old.dbf"), CodePage::Cp866).recordCount(), 1);
}
