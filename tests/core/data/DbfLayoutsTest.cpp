/*
 * Checks the dBase file layouts against real files written to temporary folders, and the index
 * over the CAUSE field of the archive. A layout supplies the fields for DbfWriter, and DbfTable
 * reads the file back for layoutMismatches to compare.
 */
#include "core/data/DbfLayouts.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/NtxIndex.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform::dbf;
using platform::text::CodePage;

TEST(DbfLayouts, EachLayoutMakesATableThatMatchesIt) {
    for (const core::DbfFileLayout* layout :
         {&core::sankLayout(), &core::polisLayout(), &core::archiveLayout()}) {
        // A new folder for each layout keeps the files of one pass away from the next.
        testsupport::TempDir dir;
        DbfWriter::createEmpty(dir.file(layout->fileName), layout->dbfFields(), layout->codePage);
        const DbfTable table(dir.file(layout->fileName), layout->codePage);
        EXPECT_EQ(core::layoutMismatches(table, *layout), QStringList())
            << layout->fileName.toStdString();
    }
    // The table above is made from the layout itself, so it would match even after a field was
    // lost from the layout. The fixed counts catch that.
    EXPECT_EQ(core::polisLayout().fields.size(), 68);
    EXPECT_EQ(core::archiveLayout().fields.size(), 35);
    EXPECT_EQ(core::polisLayout().codePage, CodePage::Cp866);
}

TEST(DbfLayouts, MismatchesNameEachFieldThatDiffers) {
    testsupport::TempDir dir;
    // PERSONAL too short, CAUSE missing, DATEDEL as text, NAME of another length (allowed).
    QList<DbfField> fields = core::archiveLayout().dbfFields();
    // Three of the four changes must be reported: a shorter PERSONAL, a DATEDEL of another type
    // and the missing CAUSE. The longer NAME must not appear in the list.
    for (DbfField& field : fields) {
        if (field.name == QLatin1String("PERSONAL")) {
            field.length = 12;
        } else if (field.name == QLatin1String("DATEDEL")) {
            field = {field.name, FieldType::Character, 10, 0};
        } else if (field.name == QLatin1String("NAME")) {
            field.length = 40;
        }
    }
    fields.removeIf([](const DbfField& field) { return field.name == QLatin1String("CAUSE"); });
    DbfWriter::createEmpty(dir.file("archive.dbf"), fields, CodePage::Cp866);
    const DbfTable table(dir.file("archive.dbf"), CodePage::Cp866);
    EXPECT_EQ(core::layoutMismatches(table, core::archiveLayout()),
              (QStringList{"field PERSONAL is PERSONAL C(12), not PERSONAL C(16)",
                           "field DATEDEL is of type C, not D", "no field CAUSE"}));
}

TEST(DbfLayouts, CauseIndexIsBuiltOnceWhenMissing) {
    testsupport::TempDir dir;
    {
        // The inner block ends the writer before the index code opens the same file.
        DbfWriter writer(dir.file("ARCHIVE.DBF"), core::archiveLayout().dbfFields(),
                         CodePage::Cp866);
        writer.appendRecord(QVariantMap{{"PERSONAL", "111"}, {"CAUSE", QStringLiteral("Смерть")}});
        writer.appendRecord(QVariantMap{{"PERSONAL", "222"}, {"CAUSE", QStringLiteral("Выезд")}});
        writer.appendRecord(QVariantMap{{"PERSONAL", "333"}, {"CAUSE", QStringLiteral("Смерть")}});
        writer.commit();
    }
    EXPECT_TRUE(core::ensureArchiveCauseIndex(dir.path()));
    const QString indexPath = dir.file(core::archiveCauseIndex().fileName);
    // The time of the file, compared after the second call, shows that an existing index is left
    // alone and not rebuilt with the same content.
    const QDateTime built = QFileInfo(indexPath).lastModified();
    EXPECT_FALSE(core::ensureArchiveCauseIndex(dir.path()));
    EXPECT_EQ(QFileInfo(indexPath).lastModified(), built);

    const DbfTable archive(dir.file("ARCHIVE.DBF"), CodePage::Cp866);
    const NtxIndex index(archive, indexPath);
    EXPECT_EQ(index.tagName(), core::archiveCauseIndex().tag);
    EXPECT_EQ(index.expression(), QStringLiteral("cause"));
    // The index gives record numbers counted from 1: the cause stands in the first and third
    // records appended.
    EXPECT_EQ(index.findAll(QStringLiteral("Смерть")), (QList<int>{1, 3}));

    // A folder without the archive table is an error, and the failed call must not leave an index
    // file behind, since a later call would take it for a finished one.
    testsupport::TempDir empty;
    EXPECT_THROW(core::ensureArchiveCauseIndex(empty.path()), DbfError);
    EXPECT_FALSE(QFileInfo::exists(empty.file("archivecause.ntx")));
}
