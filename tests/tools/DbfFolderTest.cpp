/*
 * Fills a year and an acts database together with a folder of DBF files once, then checks from
 * several sides that the files agree with the databases. The tests share the fixture's folder and
 * connections and only read from them, so their order does not matter. Expected values come from
 * SQL on the databases; actual ones come from the DBF tables, their NTX indexes and the program's
 * own sanction reader.
 */
#include "core/data/CodeSets.h"
#include "core/data/DbfLayouts.h"
#include "platform/dbf/DbfQueries.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/NtxIndex.h"
#include "platform/fb/Query.h"
#include "register/sanctions/SanktRules.h"
#include "support/TemplateDatabase.h"
#include "testdata/FillFiles.h"
#include "testdata/RegionCatalog.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

using platform::dbf::DbfTable;
using platform::dbf::NtxIndex;
using platform::fb::Database;
using platform::fb::Query;
using platform::fb::ResultTable;
using testdata::Options;
using testdata::Scale;
using testsupport::TempDir;
using testsupport::TemplateDatabase;

namespace {

// The filler takes file paths, so the templates are copied as plain files here and not attached
// through TemplateDatabase. The copy is made writable because it inherits the template's
// permissions.
QString copyOfTemplate(TemplateDatabase::Kind kind, const QString& to) {
    if (!QFile::copy(TemplateDatabase::templatePath(kind), to)) {
        throw std::runtime_error("cannot copy " + to.toStdString());
    }
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

// Held by pointer so that the fixture can attach after the fill and close again at a moment it
// chooses.
std::unique_ptr<Database> attached(const QString& path) {
    auto db = std::make_unique<Database>();
    platform::fb::ConnectParams params;
    params.path = path;
    db->attach(params);
    return db;
}

// SQL condition that limits the stays to patients of the home territory, the ones the register
// files are compared with.
const QString kLocal = QStringLiteral("pol_obl = '%1'").arg(testdata::catalog::HomeTerritory);

} // namespace

// One test-scale year written through gen's own path, with the demo folder
// under a folder that does not exist yet and a stale cause index already in
// its place.
class DemoDbfFolder : public ::testing::Test {
protected:
    // Runs once for the whole suite, since the fill is shared by all its tests. The order matters:
    // copy the templates, plant the stale index, fill, and only then attach the finished files.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        const QString yearPath =
            copyOfTemplate(TemplateDatabase::Kind::Year, dir_->file(QStringLiteral("year.fdb")));
        const QString actsPath =
            copyOfTemplate(TemplateDatabase::Kind::Acts, dir_->file(QStringLiteral("acts.fdb")));
        folder_ = dir_->file(QStringLiteral("demo/dbf"));
        Options options;
        options.scale = Scale::Test;
        options.dbfFolder = folder_;
        // A stale index must not survive the new archive it no longer fits.
        QDir().mkpath(folder_);
        QFile stale(folder_ + QStringLiteral("/archivecause.ntx"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // Zero bytes hold no entry for any archive record, so the cause lookup further down can
        // succeed only if the fill replaced this file.
        stale.write(QByteArray(1024, '\0'));
        stale.close();

        testdata::fillDatabaseFiles(yearPath, actsPath, options);
        year_ = attached(yearPath);
        acts_ = attached(actsPath);
    }
    // The connections close before the folder that holds their files is removed.
    static void TearDownTestSuite() {
        acts_.reset();
        year_.reset();
        dir_.reset();
    }

    // The layout supplies both the file name and the code page, without which Cyrillic values
    // would not compare equal to the database's texts.
    static DbfTable open(const core::DbfFileLayout& layout) {
        return DbfTable(folder_ + QLatin1Char('/') + layout.fileName, layout.codePage);
    }
    static QString file(const QString& name) { return folder_ + QLatin1Char('/') + name; }
    static ResultTable select(Database& db, const QString& sql) { return Query(db, sql).open(); }
    static qint64 count(Database& db, const QString& sql) { return select(db, sql).integer(0, 0); }

    static std::unique_ptr<TempDir> dir_;
    static QString folder_;
    static std::unique_ptr<Database> year_;
    static std::unique_ptr<Database> acts_;
};

std::unique_ptr<TempDir> DemoDbfFolder::dir_;
QString DemoDbfFolder::folder_;
std::unique_ptr<Database> DemoDbfFolder::year_;
std::unique_ptr<Database> DemoDbfFolder::acts_;

TEST_F(DemoDbfFolder, RegisterHoldsEveryLocalPatientOnceWithTheCaseDetails) {
    const DbfTable polis = open(core::polisLayout());
    const DbfTable archive = open(core::archiveLayout());
    EXPECT_TRUE(core::layoutMismatches(polis, core::polisLayout()).isEmpty());
    EXPECT_TRUE(core::layoutMismatches(archive, core::archiveLayout()).isEmpty());

    // Grouping by number makes one row per patient however many stays there are; max() only picks
    // one value of the columns that repeat with each stay.
    const ResultTable patients =
        select(*year_, "select number, max(family), max(name), max(dr) from stacion where " +
                           kLocal + " group by number");
    // Patient number to its row in the query result, for looking up the patient behind a DBF
    // record.
    std::map<QString, int> row;
    for (int r = 0; r < patients.rowCount(); ++r) {
        row[patients.text(r, 0)] = r;
    }
    EXPECT_GT(polis.recordCount(), 100);
    // Equal totals alone would not prove a match. Together with the loop below, which refuses
    // repeated and unknown numbers, they do: with 150 patients, 120 current and 30 archived
    // records without repeats leave nobody out.
    EXPECT_EQ(polis.recordCount() + archive.recordCount(), patients.rowCount());

    // Shared by both tables, so a patient present in the register and in the archive fails as well
    // as one repeated within a file.
    QSet<QString> seen;
    for (const DbfTable* table : {&polis, &archive}) {
        // DBF records are numbered from 1, so the last one equals the count.
        for (int record = 1; record <= table->recordCount(); ++record) {
            const QString personal = table->value(record, "PERSONAL").toString();
            ASSERT_FALSE(seen.contains(personal)) << personal.toStdString();
            seen.insert(personal);
            ASSERT_TRUE(row.contains(personal)) << personal.toStdString();
            const int r = row[personal];
            EXPECT_EQ(table->value(record, "FAMILY").toString(), patients.text(r, 1));
            EXPECT_EQ(table->value(record, "NAME").toString(), patients.text(r, 2));
            // BIRTHDAY is compared as text in day.month.year form, unlike DATEDEL, which is read
            // as a date.
            EXPECT_EQ(table->value(record, "BIRTHDAY").toString(),
                      patients.date(r, 3).toString("dd.MM.yyyy"));
        }
    }
    // Some who are alive left the register too.
    EXPECT_FALSE(platform::dbf::recordsWhere(archive, [&](int record) {
                     return archive.value(record, "CAUSE").toString() != "СМЕРТЬ";
                 }).isEmpty());
}

TEST_F(DemoDbfFolder, PatientsWhoDiedAreArchivedOnTheirDeathDay) {
    // Either of the two outcome codes marks a death, and the day the stay ended is the day of
    // death.
    const ResultTable deaths =
        select(*year_, "select number, min(out_stac) from stacion where " + kLocal +
                           " and (sres_lechen = 6 or sishod_lece = 9) group by number");
    ASSERT_GT(deaths.rowCount(), 0);
    const DbfTable polis = open(core::polisLayout());
    const DbfTable archive = open(core::archiveLayout());
    for (int r = 0; r < deaths.rowCount(); ++r) {
        const QString personal = deaths.text(r, 0);
        // A dead patient must be gone from the register and stand in the archive exactly once; a
        // missing or doubled record stops the test before found[0] is used.
        EXPECT_TRUE(platform::dbf::recordsMatching(polis, "PERSONAL", personal).isEmpty());
        const QList<int> found = platform::dbf::recordsMatching(archive, "PERSONAL", personal);
        ASSERT_EQ(found.size(), 1) << personal.toStdString();
        EXPECT_EQ(archive.value(found[0], "CAUSE").toString(), "СМЕРТЬ");
        EXPECT_EQ(archive.value(found[0], "DATEDEL").toDate(), deaths.date(r, 1));
    }
    // A death ends a person's stays: no later stay, no second death.
    EXPECT_EQ(count(*year_, "select count(*) from stacion s join stacion d "
                            "on d.number = s.number and d.id_ill <> s.id_ill "
                            "where (d.sres_lechen = 6 or d.sishod_lece = 9) "
                            "and s.out_stac >= d.out_stac"),
              0);
}

TEST_F(DemoDbfFolder, IndexesFindPatientsByPolicyNameAndCause) {
    const DbfTable polis = open(core::polisLayout());
    const DbfTable archive = open(core::archiveLayout());
    const NtxIndex byPolicy(polis, file(core::polisIndex().fileName));
    const NtxIndex byName(polis, file(core::polisFioIndex().fileName));
    // The first, middle and last records, for example 1, 60 and 120 of 120, reach both ends of the
    // index as well as its inside.
    for (const int record : {1, polis.recordCount() / 2, polis.recordCount()}) {
        const QString personal = polis.value(record, "PERSONAL").toString();
        const auto found = byPolicy.find(personal);
        ASSERT_TRUE(found.has_value()) << personal.toStdString();
        // Compares the policy number of the record found, which shows that the index points into
        // this table and not merely that the key exists.
        EXPECT_EQ(polis.value(*found, "PERSONAL").toString(), personal);
        // Several patients can share a family name, so the record only has to be among those
        // found.
        EXPECT_TRUE(byName.findAll(polis.value(record, "FAMILY").toString()).contains(record));
    }

    const NtxIndex archived(archive, file(core::archiveIndex().fileName));
    const NtxIndex archivedByName(archive, file(core::archiveFioIndex().fileName));
    const QString first = archive.value(1, "PERSONAL").toString();
    EXPECT_EQ(archived.find(first), 1);
    EXPECT_TRUE(archivedByName.findAll(archive.value(1, "FAMILY").toString()).contains(1));

    // This is the index whose place held the stale file. Its matches must equal those of a full
    // scan, record for record and in the same order.
    const NtxIndex byCause(archive, file(core::archiveCauseIndex().fileName));
    EXPECT_EQ(byCause.findAll("СМЕРТЬ"),
              platform::dbf::recordsMatching(archive, "CAUSE", QStringLiteral("СМЕРТЬ")));
}

TEST_F(DemoDbfFolder, SankReadByCaseKeyGivesEachCaseExactlyItsSanctions) {
    // The acts database knows a case by ID_ILL; the program's reader finds it
    // in the file by IDCASE, care condition, month and institution. IDCASE
    // repeats across institutions, so every case sharing a sanctioned IDCASE
    // is read, and must get its own rows and no other's.
    const ResultTable acted = select(*acts_, "select idcase, s_tip, s_sum from sank");
    std::map<qint64, std::multiset<std::pair<int, qint64>>> expected; // ID_ILL: kind, kopecks
    // The idcase column of sank holds the stay's ID_ILL, hence the key. Sums become whole kopecks,
    // 1250.50 turning into 125050, so that they compare exactly, and the multiset keeps two
    // identical sanctions as two.
    for (int r = 0; r < acted.rowCount(); ++r) {
        expected[acted.integer(r, 0)].insert(
            {int(acted.integer(r, 1)), std::llround(acted.number(r, 2) * 100)});
    }
    ASSERT_FALSE(expected.empty());
    // The inner query finds each IDCASE where at least one of the three sanction sums is set; the
    // outer one takes every stay with such an IDCASE, including stays that have no sanction
    // themselves.
    const ResultTable cases = select(
        *year_, "select s.id_ill, s.idcase, r.tip_stac, r.oplat, r.date_end, lm.mcod "
                "from stacion s join reports r on r.repn = s.repn "
                "join lpu_mcod lm on lm.lpu_id = r.lpu "
                "where s.idcase in (select s2.idcase from stacion s2 where s2.sum_mek is not null "
                "or s2.sum_mee is not null or s2.sum_ekmp is not null)");
    // Count both sorts of case, so that the test cannot pass on data that lacks one of them.
    int sanctioned = 0;
    int sharingTheirKey = 0;
    for (int r = 0; r < cases.rowCount(); ++r) {
        // Only what the reader needs to find the case in the file is filled in; the care condition
        // is derived from the report's two type columns.
        reg::SanctionCase c;
        c.IdIll = int(cases.integer(r, 0));
        c.IdCase = int(cases.integer(r, 1));
        c.UslOk = core::careCondition(int(cases.integer(r, 2)), int(cases.integer(r, 3)));
        c.DateEnd = cases.date(r, 4);
        c.Mcod = cases.text(r, 5);
        std::multiset<std::pair<int, qint64>> read;
        for (const reg::rSank& entry : reg::sanctionsFromDbf(folder_, c, ResultTable())) {
            read.insert({entry.kind, std::llround(entry.sum * 100)});
        }
        // A case absent from the acts database expects an empty set, so reading a neighbour's
        // sanction for it is a failure.
        const auto found = expected.find(c.IdIll);
        const auto own =
            found == expected.end() ? std::multiset<std::pair<int, qint64>>() : found->second;
        EXPECT_EQ(read, own) << c.IdIll;
        (own.empty() ? sharingTheirKey : sanctioned)++;
    }
    EXPECT_GT(sanctioned, 10);
    // Without a case that shares an IDCASE but has no sanctions, a reader that matched on IDCASE
    // alone could go unnoticed.
    EXPECT_GT(sharingTheirKey, 0);
}
