#include "testdata/RegisterFiles.h"

#include "core/data/DbfLayouts.h"
#include "testdata/RegionCatalog.h"

#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/FolderFile.h"
#include "platform/dbf/NtxIndex.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

#include <array>
#include <vector>

namespace testdata {

// The generator writes what the program reads: its codes and layouts.
using namespace core;
namespace {

using platform::fb::ResultTable;

constexpr int kDeathResult = 6;     // SRES_LECHEN
constexpr int kDeathOutcome = 9;    // SISHOD_LECE
constexpr int kOldNumberLength = 7; // NUMBER of the register
constexpr int kMovedAwayInN = 25;   // about one living patient in so many left the region
// About one living patient in so many is reported dead by the civil registry
// a few days before the discharge of their last case: a case billed after
// the death, which the search for the dead is there to find.
constexpr int kBilledAfterDeathInN = 211;

const QString kDeath = QStringLiteral("СМЕРТЬ");

// The keys the register's owner builds its indexes on.
const QString kPersonalKey = QStringLiteral("PERSONAL");
const QString kNameKey = QStringLiteral("FAMILY+NAME+FATHER+BIRTHDAY");

struct RegisterPerson {
    int lastRow = 0; // the patient's latest case, whose details the register holds
    QDate removed;   // none while insured
    QString cause;
};

// A hash of the policy number, so the same data picks the same movers
// without a generator's random stream.
quint32 policyHash(const QString& number) {
    quint32 hash = 2166136261u;
    for (const QChar c : number) {
        hash = (hash ^ c.unicode()) * 16777619u;
    }
    return hash;
}

bool diedIn(const ResultTable& cases, int row) {
    return cases.integer(row, QStringLiteral("SRES_LECHEN")) == kDeathResult ||
           cases.integer(row, QStringLiteral("SISHOD_LECE")) == kDeathOutcome;
}

ResultTable localCases(platform::fb::Database& year) {
    platform::fb::Query query(
        year, QStringLiteral("select number, seria, family, name, father, dr, pol, dokument, "
                             "d_seria, d_nomber, resp, raion, punct, strit, house, courp, flat, "
                             "mcod, out_stac, sres_lechen, sishod_lece from stacion "
                             "where pol_obl = :territory and number is not null "
                             "order by number, out_stac, id_ill"));
    query.setParam(QStringLiteral("territory"), QString::number(catalog::HomeTerritory));
    return query.open();
}

// One entry per policy number; the cases come sorted by it.
std::vector<RegisterPerson> registerPersons(const ResultTable& cases) {
    static const std::array<QString, 2> movedCauses = {QStringLiteral("ВЫБЫЛ ЗА ПРЕДЕЛЫ"),
                                                       QStringLiteral("ВЫБЫЛ ЗА ПРЕДЕЛЫ РФ")};
    std::vector<RegisterPerson> persons;
    QString current;
    for (int row = 0; row < cases.rowCount(); ++row) {
        const QString number = cases.text(row, QStringLiteral("NUMBER"));
        if (persons.empty() || number != current) {
            persons.push_back({});
            current = number;
        }
        RegisterPerson& person = persons.back();
        person.lastRow = row;
        if (person.removed.isNull() && diedIn(cases, row)) {
            person.removed = cases.date(row, QStringLiteral("OUT_STAC"));
            person.cause = kDeath;
        }
    }
    for (RegisterPerson& person : persons) {
        const QString number = cases.text(person.lastRow, QStringLiteral("NUMBER"));
        const quint32 hash = policyHash(number);
        if (person.removed.isNull() && hash % kBilledAfterDeathInN == 1) {
            const QDate discharged = cases.date(person.lastRow, QStringLiteral("OUT_STAC"));
            person.removed = discharged.addDays(-1 - int(hash / kBilledAfterDeathInN % 3));
            person.cause = kDeath;
        }
        if (person.removed.isNull() && hash % kMovedAwayInN == 0) {
            const QDate discharged = cases.date(person.lastRow, QStringLiteral("OUT_STAC"));
            person.removed = discharged.addDays(1 + hash / kMovedAwayInN % 90);
            person.cause = movedCauses[hash / kMovedAwayInN % movedCauses.size()];
        }
    }
    return persons;
}

// The fields polis.dbf and archive.dbf share, from the patient's latest case.
QVariantMap personRecord(const ResultTable& cases, int row) {
    const auto text = [&](const char* column) {
        return cases.text(row, QString::fromLatin1(column));
    };
    const QString number = text("NUMBER");
    const QString series = text("SERIA");
    return {
        {QStringLiteral("SERIA"), series},
        // Only the old policies that fit have a series and number of their
        // own; every policy is found by PERSONAL.
        {QStringLiteral("NUMBER"),
         series.isEmpty() || number.size() > kOldNumberLength ? QString() : number},
        {QStringLiteral("PERSONAL"), number},
        {QStringLiteral("FAMILY"), text("FAMILY")},
        {QStringLiteral("NAME"), text("NAME")},
        {QStringLiteral("FATHER"), text("FATHER")},
        {QStringLiteral("SEX"), cases.integer(row, QStringLiteral("POL")) == 2
                                    ? QStringLiteral("Ж")
                                    : QStringLiteral("М")},
        {QStringLiteral("BIRTHDAY"),
         cases.date(row, QStringLiteral("DR")).toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("DOCPASP"), text("DOKUMENT")},
        {QStringLiteral("SERIAPASP"), text("D_SERIA")},
        {QStringLiteral("NUMBERPASP"), text("D_NOMBER")},
        {QStringLiteral("REPUBLIC"), text("RESP")},
        {QStringLiteral("DISTRICT"), text("RAION")},
        {QStringLiteral("CITY"), text("PUNCT")},
        {QStringLiteral("STREET"), text("STRIT")},
        {QStringLiteral("HOUSE"), text("HOUSE")},
        {QStringLiteral("COURP"), text("COURP")},
        {QStringLiteral("FLAT"), text("FLAT")},
    };
}

void buildIndex(const QString& folder, const RegisterIndex& index, const QString& expression,
                platform::text::CodePage page) {
    const platform::dbf::DbfTable table(platform::dbf::fileInFolder(folder, index.tableFile), page);
    platform::dbf::NtxIndex::create(table, platform::dbf::fileInFolder(folder, index.fileName),
                                    expression);
}

} // namespace

RegisterFileCounts writeRegisterFiles(platform::fb::Database& year, const QString& folder) {
    const ResultTable cases = localCases(year);
    const std::vector<RegisterPerson> persons = registerPersons(cases);

    const DbfFileLayout& polis = polisLayout();
    const DbfFileLayout& archive = archiveLayout();
    platform::dbf::DbfWriter insured(platform::dbf::fileInFolder(folder, polis.fileName),
                                     polis.dbfFields(), polis.codePage);
    platform::dbf::DbfWriter removed(platform::dbf::fileInFolder(folder, archive.fileName),
                                     archive.dbfFields(), archive.codePage);
    for (const RegisterPerson& person : persons) {
        QVariantMap record = personRecord(cases, person.lastRow);
        if (person.removed.isNull()) {
            record.insert(QStringLiteral("MCOD"),
                          cases.text(person.lastRow, QStringLiteral("MCOD")));
            insured.appendRecord(record);
        } else {
            record.insert(QStringLiteral("DATEDEL"), person.removed);
            record.insert(QStringLiteral("CAUSE"), person.cause);
            removed.appendRecord(record);
        }
    }
    const RegisterFileCounts counts{insured.recordCount(), removed.recordCount()};
    insured.commit();
    removed.commit();

    buildIndex(folder, polisIndex(), kPersonalKey, polis.codePage);
    buildIndex(folder, polisFioIndex(), kNameKey, polis.codePage);
    buildIndex(folder, archiveIndex(), kPersonalKey, archive.codePage);
    buildIndex(folder, archiveFioIndex(), kNameKey, archive.codePage);
    // Built anew rather than through ensureArchiveCauseIndex, which keeps an
    // index that is already there and would leave it describing the old table.
    buildIndex(folder, archiveCauseIndex(), archiveCauseIndex().expression, archive.codePage);
    return counts;
}

} // namespace testdata
