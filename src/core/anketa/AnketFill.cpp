/*
 * Fills two sets of data from the accepted hospital cases. FillQuestionnaire counts distinct
 * persons of a year by institution, insurer, sex, kind of care and age group, and hands the rows
 * to the acts database, which takes them as that year's selections. FillAddressCodes completes
 * missing address codes in the case table: first by territory from the classifier, then, for local
 * cases still without a code, by finding the person in the register or its archive. Both report
 * refusals as ready message boxes in their result, while other database errors reach the caller.
 */
#include "core/anketa/AnketFill.h"
#include "core/data/CodeSets.h"

#include "core/acts/ActsDatabase.h"
#include "core/data/CommonU.h"
#include "core/data/DbfLayouts.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/acts/ActsError.h"
#include "platform/dbf/DbfDataset.h"
#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/fb/Transaction.h"

#include <map>
#include <set>
#include <tuple>

namespace core {

namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// The fills tell the user in the usual boxes, titled as platform/ui's shorthands are.
ui::Message informationBox(const QString& text) {
    return ui::Message{text, QStringLiteral("Информация"), ui::Icon::Information, ui::Button::Ok};
}

ui::Message errorBox(const QString& text) {
    return ui::Message{text, QStringLiteral("Ошибка"), ui::Icon::Error, ui::Button::Ok};
}

// One row for each distinct person, kind of care and age. The insurer is an inner join, so a case
// whose policy code has no row in smo is not counted. TS is 1 for tip_stac 1 and 2 for anything
// else, null included. A register must lie wholly within the dates: one running over New Year
// belongs to neither year.
const char* const kPersons =
    "select distinct lm.mcod, smo.smocod, s.family, s.name, s.father, s.dr, s.pol,\n"
    "iif(r.tip_stac=1,1,2) TS, s.vozrast from stacion s\n"
    "join mtl m on m.id_ill=s.id_ill\n"
    "join reports r on r.repn=s.repn\n"
    "join smo on smo.o_cod=s.polis\n"
    // A person of an institution without a code row is counted under an
    // empty code.
    "left join lpu_mcod lm on lm.lpu_id=r.lpu\n"
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat in (1,6,7) and r.date_beg>=:dbeg and "
                                         "r.date_end<=:dend\n"
                                         "and " SQL_LOCAL_ORIGIN("r.inogor") " and m.oplat=r.oplat";

// Territories that still have at least one case without a region code. Cases with a null or empty
// okatog are left to the search by person.
const char* const kTerritories =
    "select distinct s.okatog from stacion s\n"
    "join mtl m on m.id_ill=s.id_ill\n"
    "join reports r on r.repn=s.repn\n"
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat=m.oplat and coalesce(s.okatog,'')<>'' and "
                                         "s.kl_reg is null\n"
                                         "order by s.okatog";
// A territory may have many rows here. The fill takes only the first, so the order decides which
// codes are used.
const char* const kClassifier =
    "select k.c_reg, k.c_rayon, k.c_gorod, k.c_punkt, k.c_street from kladr k where "
    "k.okatd=:okato\n"
    "order by k.c_rayon, k.c_gorod, k.c_punkt, k.c_street";
const char* const kSetTerritoryCodes =
    "update stacion s set s.kl_reg=:reg, s.kl_ray=:ray, s.kl_g=:g, s.kl_punkt=:punkt, "
    "s.kl_street=:str\n"
    "where s.okatog=:okato";
// Cases the territory pass left without a region code. It must be run after that pass has stored
// its codes, or cases already solved by territory would be looked up again.
const char* const kUncodedCases =
    "select distinct s.id_ill, s.family, s.name, s.father, s.dr, s.seria, s.number from stacion "
    "s\n"
    "join mtl m on m.id_ill=s.id_ill\n"
    "join reports r on r.repn=s.repn\n"
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat=m.oplat and s.kl_reg is null and " SQL_LOCAL_ORIGIN("r.inogor");
const char* const kSetPersonCodes =
    "update stacion s set s.g_s=:gs, s.kl_reg=:reg, s.kl_ray=:ray, s.kl_g=:g, "
    "s.kl_punkt=:punkt, s.kl_street=:str\n"
    "where s.id_ill=:id_ill";
const char* const kSetSettlementKind = "update stacion s set s.g_s=:gs where s.id_ill=:id_ill";

// Brings a value to the exact width of its field, since the parts of an index key are told apart
// by position alone. For a field of 10, a value of 6 characters gets 4 spaces and one of 12 loses
// its last 2. A field the table doesn't have leaves the value as it is.
QString padded(const platform::dbf::DbfDataset& table, const char* field, const QString& value) {
    const int index = table.table().fieldIndex(QString::fromLatin1(field));
    const int width = index < 0 ? int(value.size()) : table.table().field(index).length;
    return value.leftJustified(width, QLatin1Char(' '), true);
}

// Reads the table's current record, so a successful findKey must come first. A blank or unknown
// mark counts as 1.
int settlementKind(const platform::dbf::DbfDataset& table) {
    return table.text(QStringLiteral("NUMRAZR")).trimmed() == QStringLiteral("С") ? 2 : 1;
}

void openByNames(platform::dbf::DbfDataset& table, const RegisterIndex& index,
                 const QString& folder) {
    // Closed first, so that the folder and the index set below take effect with the opening.
    table.close();
    table.setFolder(folder);
    table.setIndexFiles({index.fileName});
    table.setIndexName(index.tag);
    table.open();
}

// The register tables are shared with other commands: they get back the
// index they had, closed, whatever way the fill ends.
class NameOrder {
public:
    // Remembers the index set at this moment, so the guard must be created before openByNames
    // replaces it.
    explicit NameOrder(platform::dbf::DbfDataset& table)
        : table_(table), files_(table.indexFiles()), name_(table.indexName()) {}
    ~NameOrder() {
        table_.close();
        table_.setIndexFiles(files_);
        table_.setIndexName(name_);
    }
    // A copy would close the table and reset its index a second time, possibly while it is in use.
    NameOrder(const NameOrder&) = delete;
    NameOrder& operator=(const NameOrder&) = delete;

private:
    platform::dbf::DbfDataset& table_;
    QStringList files_;
    QString name_;
};

} // namespace

// Returns the lower bound of the group. Expects sex as stored in the cases: 1 gives a bound of 65
// - 5 = 60, 2 gives 55. So at 57 sex 1 falls into group 18 and sex 2 into group 55; ages 14 to 17
// give 14, and younger ones 0.
int QuestionnaireAgeGroup(int age, int sex) {
    const int retirement = 65 - 5 * sex;
    if (age < 14) {
        return 0;
    }
    if (age < 18) {
        return 14;
    }
    return age < retirement ? 18 : retirement;
}

QList<core::acts::SelectionRow> QuestionnaireCounts(platform::fb::Database& database, int year) {
    Query persons(database, QString::fromLatin1(kPersons));
    persons.setParam(QStringLiteral("dbeg"), QDate(year, 1, 1));
    persons.setParam(QStringLiteral("dend"), QDate(year, 12, 31));
    const auto table = persons.open();
    // A person counts once in a group however many cases he had in it.
    using Person = std::tuple<QString, QString, QString, QString, QString, QDate, int, int, int>;
    // The query's distinct is not enough, as it also tells ages apart. Someone treated at 30 and
    // again at 31 comes as two rows but falls into group 18 both times and counts once; treated at
    // 17 and at 18, he counts in both groups.
    std::set<Person> seen;
    using Group = std::tuple<QString, QString, int, int, int>; // mcod, insurer, sex, care, age
    std::map<Group, int> counts;
    for (int r = 0; r < table.rowCount(); ++r) {
        const int sex = int(table.integer(r, QStringLiteral("POL")));
        const int care = int(table.integer(r, QStringLiteral("TS")));
        const int group =
            QuestionnaireAgeGroup(int(table.integer(r, QStringLiteral("VOZRAST"))), sex);
        const QString mcod = table.text(r, QStringLiteral("MCOD")).trimmed();
        const QString insurer = table.text(r, QStringLiteral("SMOCOD")).trimmed();
        const Person person{mcod,
                            insurer,
                            table.text(r, QStringLiteral("FAMILY")).trimmed(),
                            table.text(r, QStringLiteral("NAME")).trimmed(),
                            table.text(r, QStringLiteral("FATHER")).trimmed(),
                            table.value(r, QStringLiteral("DR")).toDate(),
                            sex,
                            care,
                            group};
        // insert reports whether the person is new to this group; only then is the group's
        // counter, which starts at 0, raised.
        if (seen.insert(person).second) {
            ++counts[Group{mcod, insurer, sex, care, group}];
        }
    }
    QList<core::acts::SelectionRow> rows;
    for (const auto& [key, count] : counts) {
        core::acts::SelectionRow row;
        row.mcod = std::get<0>(key);
        row.insurerCode = std::get<1>(key);
        // The selections number the sexes from 0, the cases from 1. The age group above needed the
        // case's own value, so the shift is made only here.
        row.sex = std::get<2>(key) - 1;
        row.careKind = std::get<3>(key);
        row.ageGroup = std::get<4>(key);
        row.count = count;
        rows.append(row);
    }
    return rows;
}

AnketFillResult FillQuestionnaire(TZrDBase& zrDBase, int year) {
    // The counts come from this year's database only: another year would
    // replace that year's counts by nothing.
    if (year != runState().workYear()) {
        return {AnketOutcome::Refused,
                informationBox(QStringLiteral("Таблица заполняется по базе %1 года. Укажите год %1")
                                   .arg(runState().workYear()))};
    }
    const QList<core::acts::SelectionRow> rows = QuestionnaireCounts(zrDBase.MainSDB(), year);
    // Stops before the refill, so an empty result never replaces counts stored earlier for the
    // year.
    if (rows.isEmpty()) {
        return {AnketOutcome::NoData,
                informationBox(QStringLiteral("За указанный период данных не найдено"))};
    }
    core::acts::ActsDatabase* acts = zrDBase.con1();
    try {
        if (acts == nullptr) {
            // An absent acts database is turned into a connection error, so that the handler below
            // answers it with the same box as a failed opening.
            throw platform::acts::ActsError(platform::acts::ActsError::Kind::Connection, {});
        }
        if (!acts->isOpen()) {
            acts->open();
        }
        acts->refillSelections(year, rows);
    } catch (const platform::acts::ActsError& error) {
        if (error.kind() == platform::acts::ActsError::Kind::Connection ||
            error.kind() == platform::acts::ActsError::Kind::Configuration) {
            return {AnketOutcome::Refused,
                    errorBox(QStringLiteral("Не удалось подключиться к базе анкетирования!"))};
        }
        // Only failures to connect become a message; an error of the refill itself goes on to the
        // caller.
        throw;
    }
    return {AnketOutcome::Filled,
            informationBox(QStringLiteral("Заполнение таблицы за %1 успешно завершено").arg(year))};
}

// The parts must come in this order and at full field width to match the name index that
// openByNames selects. Widths are taken from the given table, so a key built for the register must
// not be used on the archive. A null birth date becomes a blank part.
QString RegisterPersonKey(const platform::dbf::DbfDataset& table, const QString& family,
                          const QString& name, const QString& father, const QDate& birth) {
    const auto part = [](const QString& text) {
        return CapitalizeName(CapitalizeFirst(text.trimmed()));
    };
    return padded(table, "FAMILY", part(family)) + padded(table, "NAME", part(name)) +
           padded(table, "FATHER", part(father)) +
           padded(table, "BIRTHDAY", birth.toString(QStringLiteral("dd.MM.yyyy")));
}

AddressFillCounts FillAddressCodes(TZrDBase& zrDBase) {
    AddressFillCounts counts;
    const QString folder = zrDBase.POLIS().folder();
    if (folder.isEmpty()) {
        counts.refusal = informationBox(QStringLiteral("Не указан путь к базе застрахованных"));
        return counts;
    }
    // Created before the tables are touched: every return below, and an exception too, then closes
    // both tables and gives them back their index.
    const NameOrder polisOrder(zrDBase.POLIS());
    const NameOrder archiveOrder(zrDBase.ARCHIVE());
    try {
        openByNames(zrDBase.POLIS(), polisFioIndex(), folder);
        openByNames(zrDBase.ARCHIVE(), archiveFioIndex(), folder);
    } catch (const platform::dbf::DbfError& error) {
        counts.refusal = errorBox(QString::fromUtf8(error.what()));
        return counts;
    }
    bool numeric = false;
    // The last four characters must form a number: an ending of 0469 passes, while 0468 or one
    // with a letter in it is refused before any case is changed.
    const int version = runState().dbVersion().right(4).toInt(&numeric);
    if (!numeric || version < 469) {
        counts.refusal =
            informationBox(QStringLiteral("Необходимо обновить базу до версии _469 или выше"));
        return counts;
    }

    platform::fb::Database& db = zrDBase.MainSDB();
    {
        // The territory pass has its own transaction. Once committed, its codes stay even if the
        // search by person fails later.
        platform::fb::Transaction transaction(db);
        Query territories(db, QString::fromLatin1(kTerritories));
        Query classifier(db, QString::fromLatin1(kClassifier));
        Query update(db, QString::fromLatin1(kSetTerritoryCodes));
        const auto codes = territories.open(&transaction);
        for (int r = 0; r < codes.rowCount(); ++r) {
            const QString okato = codes.text(r, 0).trimmed();
            classifier.setParam(QStringLiteral("okato"), okato);
            const auto found = classifier.open(&transaction);
            // A territory unknown to the classifier is not an error; its cases stay without a code
            // and the next pass may still find them by person.
            if (found.rowCount() == 0) {
                continue;
            }
            update.setParam(QStringLiteral("reg"), found.value(0, 0));
            update.setParam(QStringLiteral("ray"), found.value(0, 1));
            update.setParam(QStringLiteral("g"), found.value(0, 2));
            update.setParam(QStringLiteral("punkt"), found.value(0, 3));
            update.setParam(QStringLiteral("str"), found.value(0, 4));
            // The lookup uses the trimmed code, but the update is given the value as read, to
            // match the cases it came from.
            update.setParam(QStringLiteral("okato"), codes.value(r, 0));
            update.exec(&transaction);
            // Counts territories, not the cases updated, of which one territory may have many.
            ++counts.territories;
        }
        transaction.commit();
    }
    {
        platform::fb::Transaction transaction(db);
        Query cases(db, QString::fromLatin1(kUncodedCases));
        Query full(db, QString::fromLatin1(kSetPersonCodes));
        Query kindOnly(db, QString::fromLatin1(kSetSettlementKind));
        const auto table = cases.open(&transaction);
        platform::dbf::DbfDataset& polis = zrDBase.POLIS();
        platform::dbf::DbfDataset& archive = zrDBase.ARCHIVE();
        for (int r = 0; r < table.rowCount(); ++r) {
            const QString family = table.text(r, QStringLiteral("FAMILY"));
            const QString name = table.text(r, QStringLiteral("NAME"));
            const QString father = table.text(r, QStringLiteral("FATHER"));
            const QDate birth = table.value(r, QStringLiteral("DR")).toDate();
            const QVariant id = table.value(r, QStringLiteral("ID_ILL"));
            // The register is asked first because it supplies all the address codes. A person
            // found in neither table is left unchanged and is not counted.
            if (polis.findKey(RegisterPersonKey(polis, family, name, father, birth))) {
                full.setParam(QStringLiteral("gs"), settlementKind(polis));
                full.setParam(QStringLiteral("reg"), polis.text(QStringLiteral("CC_F")).trimmed());
                full.setParam(QStringLiteral("ray"), polis.text(QStringLiteral("RRR_F")).trimmed());
                full.setParam(QStringLiteral("g"), polis.text(QStringLiteral("GGG_F")).trimmed());
                full.setParam(QStringLiteral("punkt"),
                              polis.text(QStringLiteral("PPP_F")).trimmed());
                full.setParam(QStringLiteral("str"),
                              polis.text(QStringLiteral("YYYY_F")).trimmed());
                full.setParam(QStringLiteral("id_ill"), id);
                full.exec(&transaction);
                ++counts.fromRegister;
            } else if (archive.findKey(RegisterPersonKey(archive, family, name, father, birth))) {
                // From the archive only the settlement kind is taken. The region code stays null,
                // so a later run will select such a case again.
                kindOnly.setParam(QStringLiteral("gs"), settlementKind(archive));
                kindOnly.setParam(QStringLiteral("id_ill"), id);
                kindOnly.exec(&transaction);
                ++counts.fromArchive;
            }
        }
        transaction.commit();
    }
    // Set only after both commits; a refusal returns earlier with its message instead.
    counts.done = true;
    return counts;
}

} // namespace core
