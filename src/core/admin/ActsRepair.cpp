/*
 * Repairs the sanctions of the acts database from the registers and cases of the main database,
 * and checks the two against each other. The commands reach the acts through con1 and the main
 * database through MainSDB or the shared ibq1 query, whose connection has to be on the main
 * database before its text is borrowed. Most of them read rows, leave the decision to small rules
 * that touch no database, such as RepairOfActMark or UnlinkedKinds, and return a count with a text
 * for the user. Kinds of sanction run from 1 to 3 and index the sums of a case as kind - 1.
 */
#include "core/admin/ActsRepair.h"

#include "core/acts/ActsDatabase.h"
#include "core/data/CodeSets.h"
#include "core/data/RegionalInsurers.h"
#include "core/data/ZrDBaseU.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cmath>
#include <set>
#include <stdexcept>

namespace core {

using core::acts::ActsDatabase;
using core::acts::SanctionRow;
using platform::acts::ActsError;
using platform::fb::Query;
using platform::fb::ResultTable;

namespace {

// The date from which the sanction check reads the acts database: older
// sanctions were never meant to match the sums of the cases.
const QDate kSanctionCheckFrom(2016, 1, 1);

namespace sql {
// CheckReportStatuses reads the date by position and the acceptance by the name SEE, so date_end
// has to stay the first column. Number and date must both match for a register to be found.
const char* const reportState = "select r.date_end, iif(" SQL_ACCEPTED_REGISTER(
    "r.") ", 1, 0) see from reports r"
          " where r.repn=:repn and r.date_end=:dend";
// INOGOR is text: comparing it with a number would fail on an empty value.
const char* const localAcceptedRegisters =
    "select distinct r.repn, r.date_end from stacion s\n"
    "join mtl m on m.id_ill=s.id_ill\n"
    "join reports r on r.repn=s.repn\n"
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat=m.oplat"
                                         " and " SQL_LOCAL_ORIGIN("r.inogor");
// An empty IDCASE has to stay null here, since RekeySanctionsToMainDatabase skips the case by it.
// One sum of the three is enough for a case to be listed.
const char* const casesWithSums =
    "select lm.mcod, r.date_end, r.repn, r.oplat, r.tip_stac, s.idcase, s.id_ill, s.polis"
    " from stacion s\n"
    "join mtl m on m.id_ill=s.id_ill\n"
    "join reports r on r.repn=s.repn\n"
    // The code is only shown; a case of an institution without one is still
    // rekeyed.
    "left join lpu_mcod lm on lm.lpu_id=r.lpu\n"
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat=m.oplat and r.oplat in (1,6,7)"
                                         " and (s.sum_mek is not null or\n"
                                         "s.sum_mee is not null or s.sum_ekmp is not null)";
// The -1 for an empty sum must stay equal to kEmptySum, and the names MEK, MEE and EKMP are the
// ones sumsOf reads. A stored 0 stays 0 and so still counts as a sum.
const char* const sumsOfCase =
    "select coalesce(s.sum_mek,-1) MEK, coalesce(s.sum_mee,-1) MEE,"
    " coalesce(s.sum_ekmp,-1) EKMP from stacion s where s.id_ill=:id_ill";
const char* const sheetsWithSums =
    "select s.id_ill, r.repn, coalesce(s.sum_mek,-1) MEK, coalesce(s.sum_mee,-1) MEE,"
    " coalesce(s.sum_ekmp,-1) EKMP from stacion s\n"
    "join mtl m on m.id_ill=s.id_ill\n"
    "join reports r on r.repn=s.repn\n"
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat in (1,6,7) and m.oplat=r.oplat and\n"
              "(s.sum_mek is not null or s.sum_mee is not null or s.sum_ekmp is not null)";
} // namespace sql

// Compared with == and !=, which is exact here because -1 has an exact double value and comes
// straight from the coalesce in the queries.
constexpr double kEmptySum = -1;

// Whole kopecks let sums added up as doubles be compared without their tiny errors: 0.1 + 0.2 and
// 0.3 both give 30. An empty sum of -1 becomes -100, so it differs from every total of 0 or more.
qint64 kopecks(double value) {
    // nearbyint rounds halves to even, as the money rules of the program do.
    return static_cast<qint64>(std::nearbyint(value * 100.0));
}

QString rowsFixed(int count) {
    return QStringLiteral("Исправлено %1 записей").arg(count);
}

// The commands lend the data module's second-connection query a text of
// their own and give the previous one back.
class BorrowedQuery {
public:
    // The text is saved before the first setSql, and the destructor puts it back even when a
    // command leaves by an exception. The query itself is only referenced and must outlive this
    // object.
    explicit BorrowedQuery(Query& query) : query_(query), previous_(query.sql()) {}
    ~BorrowedQuery() { query_.setSql(previous_); }
    // A copy would restore the text a second time, perhaps after someone else had already set a
    // new one.
    BorrowedQuery(const BorrowedQuery&) = delete;
    BorrowedQuery& operator=(const BorrowedQuery&) = delete;

    ResultTable open(const char* text) {
        query_.setSql(QString::fromUtf8(text));
        return query_.open();
    }
    Query& query() { return query_; }

private:
    Query& query_;
    QString previous_;
};

// The second connection, attached to the main database when it is not yet.
void ensureSecondConnection(TZrDBase& zr) {
    // Another command may have left it on another year's database.
    const QString path = zr.MainSDB().params().path;
    // Being attached is not enough: the path must also be the main database's, or the commands
    // would read the cases of another year.
    if (zr.ibDB().isAttached() && zr.ibDB().params().path == path) {
        return;
    }
    if (!zr.ConnectIBX(path)) {
        throw std::runtime_error(
            QStringLiteral("Не удалось подключиться к базе %1").arg(path).toStdString());
    }
}

// The acts database, opened on demand; an error goes to the caller.
ActsDatabase& actsOnDemand(TZrDBase& zr) {
    // A missing connection object and a closed one are different cases: the first cannot be mended
    // here and throws, the second is opened, and a failure of open() passes through to the caller.
    if (!zr.con1()) {
        throw ActsError(ActsError::Kind::NotOpen, QStringLiteral("База актов не подключена"));
    }
    if (!zr.con1()->isOpen()) {
        zr.con1()->open();
    }
    return *zr.con1();
}

// Null comes back as nullopt, so the caller can tell a case without a key from one whose key is 0.
std::optional<int> optionalInt(const ResultTable& table, int row, const QString& column) {
    const int c = table.requireColumn(column);
    return table.isNull(row, c) ? std::nullopt : std::optional<int>(int(table.integer(row, c)));
}

StacionSums sumsOf(const ResultTable& table, int row) {
    return {table.number(row, QStringLiteral("MEK")), table.number(row, QStringLiteral("MEE")),
            table.number(row, QStringLiteral("EKMP"))};
}

} // namespace

int SourceForUnknown(int whoDetail) {
    return whoDetail == 2 ? 2 : 1;
}

// Only two pairs need a repair: 0 with a register not accepted, and -1 with an accepted one. The
// pairs 0 with accepted and -1 with not accepted already agree, and every other mark is left
// alone.
ActMarkRepair RepairOfActMark(int actMark, bool accepted) {
    if (actMark == 0 && !accepted) {
        return ActMarkRepair::MarkNotAccepted;
    }
    if (actMark == -1 && accepted) {
        return ActMarkRepair::MarkFree;
    }
    return ActMarkRepair::None;
}

// For rows of case 5 with kind 1 for 100, kind 1 for 50 and kind 3 for 20, the totals are 150, 0
// and 20. If STACION holds 150, -1 and -1, sanctionKinds grows by 2 and kindsToAdd by 1, for kind
// 3. The counts are added to what the caller passed in.
void CountCaseTotals(const QList<SanctionRow>& sanctions,
                     const std::function<std::optional<StacionSums>(int caseId)>& stacionSums,
                     SanctionCheckCounts& counts) {
    qsizetype i = 0;
    while (i < sanctions.size()) {
        const int caseId = sanctions.at(i).caseId;
        std::array<double, 3> totals{0, 0, 0};
        std::array<bool, 3> present{false, false, false};
        // The inner loop moves the shared index on. It takes at least one row, as the key came
        // from the row at i, so the outer loop always ends. The same key met again after another
        // case forms a new run, with its own lookup and counts.
        for (; i < sanctions.size() && sanctions.at(i).caseId == caseId; ++i) {
            const SanctionRow& row = sanctions.at(i);
            // The range check guards the array index: a row of another kind belongs to the run but
            // adds to no total.
            if (row.kind >= 1 && row.kind <= 3) {
                totals[row.kind - 1] += row.sum;
                present[row.kind - 1] = true;
            }
        }
        const std::optional<StacionSums> found = stacionSums(caseId);
        for (int k = 0; k < 3; ++k) {
            // Presence is kept apart from the total, so a kind whose rows add up to 0 is still
            // compared, while a kind without rows is not counted even if STACION has a sum for it.
            if (!present[k]) {
                continue;
            }
            ++counts.sanctionKinds;
            if (!found || kopecks((*found)[k]) != kopecks(totals[k])) {
                ++counts.kindsToAdd;
            }
        }
    }
}

// With sums 100, 50, 30 and rows of kinds 1 and 3, the first look at kind 1 sets current to 1, the
// second moves it to 2, and kind 3 then passes over 2, so the result is kind 2. The rows must come
// in ascending kind order, because a kind is found unlinked by a later row being greater than it.
QList<int> UnlinkedKinds(const StacionSums& sums, const QList<int>& kindsInOrder) {
    const auto hasSum = [&](int kind) { return sums[kind - 1] != kEmptySum; };
    std::set<int> unlinked;
    if (kindsInOrder.isEmpty()) {
        for (int kind = 1; kind <= 3; ++kind) {
            if (hasSum(kind)) {
                unlinked.insert(kind);
            }
        }
    } else {
        int current = 0;
        // While current is 0 no kind is awaited yet, and the call only finds the first kind with a
        // sum. That is why the first row is examined once before the loop. Row kinds are compared
        // but never used as an index; hasSum gets only 1 to 3.
        const auto examine = [&](int kind) {
            if (current > 0 && kind > current) {
                unlinked.insert(current);
            }
            if (kind == current || current == 0) {
                for (int next = current + 1; next <= 3; ++next) {
                    if (hasSum(next)) {
                        current = next;
                        break;
                    }
                }
            }
        };
        examine(kindsInOrder.first());
        for (int kind : kindsInOrder) {
            examine(kind);
        }
    }
    // The set holds each kind once and in ascending order, and the list takes that order over.
    return QList<int>(unlinked.begin(), unlinked.end());
}

// The path goes in last, when no other place marker is left, so a percent sign followed by a digit
// in a folder name is not replaced by one of the counts.
QString SanctionCheckMessage(const SanctionCheckCounts& counts, const QString& errorFile) {
    return QStringLiteral("Всего карт с санкциями - %1\nИз них нужно добавить в экспертизу - %2\n"
                          "Карт с несвязанными санкциями в экспертизе - %3\nФайл с ошибками - %4")
        .arg(counts.sanctionKinds)
        .arg(counts.kindsToAdd)
        .arg(counts.unlinkedCases)
        .arg(errorFile);
}

// Native separators suit the message shown to the user; CheckSanctions turns them back before it
// opens the file.
QString ActsErrorFilePath(const QString& programFolder) {
    return QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("Akt_Err.txt")));
}

ActsRepairOutcome FixSanctionSource(TZrDBase& zr) {
    const int changed = actsOnDemand(zr).fillUnknownSource(SourceForUnknown(zr.WhoDetail()));
    return {changed, QStringLiteral("Исправление завершено")};
}

// Unlike the other commands, this one answers a missing or unopenable acts database with -1 and a
// text instead of an exception. Errors after the connection is open still go to the caller.
ActsRepairOutcome CheckReportStatuses(TZrDBase& zr) {
    if (zr.con1() && !zr.con1()->isOpen() && zr.AktDBConfigured()) {
        try {
            zr.con1()->open();
        } catch (const std::exception&) {
            // Closing after a failed attempt leaves the connection in the state that the check
            // below reports as absent.
            zr.con1()->close();
        }
    }
    if (!zr.con1() || !zr.con1()->isOpen()) {
        return {-1, QStringLiteral("Отсутствует подключение к базе актов")};
    }
    Query reportState(zr.MainSDB(), QString::fromUtf8(sql::reportState));
    int changed = 0;
    for (const core::acts::RegisterActState& state : zr.con1()->registersWithFreeSanctions()) {
        reportState.setParam(QStringLiteral("repn"), state.report.reportNo);
        reportState.setParam(QStringLiteral("dend"), state.report.reportDate);
        const ResultTable found = reportState.open();
        // A register that the main database does not have under this number and date gives no
        // acceptance to go by, so its marks stay as they are.
        if (found.rowCount() == 0) {
            continue;
        }
        const bool accepted = found.integer(0, QStringLiteral("SEE")) == 1;
        const ActMarkRepair repair = RepairOfActMark(state.actMark, accepted);
        if (repair == ActMarkRepair::None) {
            continue;
        }
        // Sanctions already in an act keep it: only the free ones are marked.
        zr.con1()->markFreeSanctions({state.report.reportNo, found.date(0, 0)},
                                     repair == ActMarkRepair::MarkFree);
        ++changed;
    }
    return {changed, rowsFixed(changed) + QStringLiteral(" в базе актов")};
}

QString RepeatedExpertisesQuestion() {
    return QStringLiteral("Будут удалены повторные экспертизы (ЭКМП фонда) всех принятых "
                          "реестров. Продолжить?");
}

// The acts rows go first and the cases follow, because the new sum and expertise code of a case
// are worked out from the rows that remain. Registers where nothing was deleted are passed over,
// and their cases are not written.
ActsRepairOutcome DeleteRepeatedExpertises(TZrDBase& zr) {
    ensureSecondConnection(zr);
    ActsDatabase& acts = actsOnDemand(zr);
    BorrowedQuery ibq1(zr.ibq1());
    const ResultTable registers = ibq1.open(sql::localAcceptedRegisters);
    Query withExpertise(zr.MainSDB(), QStringLiteral("select s.id_ill from stacion s where "
                                                     "s.repn=:repn and s.sum_ekmp is not null"));
    Query setCase(zr.MainSDB(), QStringLiteral("update stacion set sum_ekmp=:sum, expert=:exp "
                                               "where id_ill=:id_ill"));
    int deleted = 0;
    for (int r = 0; r < registers.rowCount(); ++r) {
        const core::acts::RegisterRef report{int(registers.integer(r, QStringLiteral("REPN"))),
                                             registers.date(r, QStringLiteral("DATE_END"))};
        const int gone = acts.deleteRepeatedExpertises(report);
        deleted += gone;
        if (gone == 0) {
            continue;
        }
        // The cases keep the sums and expertise code of what is left.
        withExpertise.setParam(QStringLiteral("repn"), report.reportNo);
        const ResultTable cases = withExpertise.open();
        for (int c = 0; c < cases.rowCount(); ++c) {
            const int idIll = int(cases.integer(c, 0));
            const core::acts::CaseSums sums = acts.sumsOfCase({idIll, report});
            // The flags tell whether a sum exists, not how large it is, so a remaining sum of 0
            // still counts towards the expertise code.
            const SanctionKinds kinds{sums.mek.has_value(), sums.mee.has_value(),
                                      sums.ekmp.has_value()};
            // When no sum of this kind is left, the case gets a null instead of 0. The selection
            // of cases by "sum_ekmp is not null" then no longer finds it.
            setCase.setParam(QStringLiteral("sum"), sums.ekmp ? QVariant(*sums.ekmp) : QVariant());
            setCase.setParam(QStringLiteral("exp"),
                             expertiseCodeText(expertiseCode(kinds)).value_or(QString()));
            setCase.setParam(QStringLiteral("id_ill"), idIll);
            setCase.exec();
        }
    }
    return {deleted, rowsFixed(deleted)};
}

// For each case the old key is IDCASE and the new one ID_ILL, looked up within the register's
// number, with the insurer's code derived from the policy text. The count returned is that of the
// rows read, so it includes cases skipped for want of an old key.
ActsRepairOutcome RekeySanctionsToMainDatabase(TZrDBase& zr) {
    ensureSecondConnection(zr);
    ActsDatabase& acts = actsOnDemand(zr);
    BorrowedQuery ibq1(zr.ibq1());
    const ResultTable rows = ibq1.open(sql::casesWithSums);
    for (int r = 0; r < rows.rowCount(); ++r) {
        // A case the acceptance program gave no key of its own has nothing to move.
        const std::optional<int> oldKey = optionalInt(rows, r, QStringLiteral("IDCASE"));
        if (!oldKey) {
            continue;
        }
        acts.rekeyCase(int(rows.integer(r, QStringLiteral("REPN"))), *oldKey,
                       int(rows.integer(r, QStringLiteral("ID_ILL"))),
                       actsInsurerCode(rows.text(r, QStringLiteral("POLIS"))));
    }
    return {rows.rowCount(), rowsFixed(rows.rowCount())};
}

// The file is created before either database is queried, so a folder that cannot be written stops
// the check at once. Each run empties the file, and it stays empty when nothing is unlinked.
SanctionCheckOutcome CheckSanctions(TZrDBase& zr) {
    const QString errorPath = ActsErrorFilePath(zr.programFolder());
    QFile errorFile(QDir::fromNativeSeparators(errorPath));
    if (!errorFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        throw std::runtime_error(QStringLiteral("Не удалось создать файл %1: %2")
                                     .arg(errorPath, errorFile.errorString())
                                     .toStdString());
    }
    QTextStream errors(&errorFile);
    ensureSecondConnection(zr);
    ActsDatabase& acts = actsOnDemand(zr);
    BorrowedQuery ibq1(zr.ibq1());
    SanctionCheckCounts counts;

    // The text is set once and only id_ill changes from case to case. The lookups must be over
    // before the query is opened with sheetsWithSums below, which replaces this text.
    ibq1.query().setSql(QString::fromUtf8(sql::sumsOfCase));
    CountCaseTotals(
        acts.freeSanctionsSince(kSanctionCheckFrom),
        [&](int caseId) -> std::optional<StacionSums> {
            ibq1.query().setParam(QStringLiteral("id_ill"), caseId);
            const ResultTable found = ibq1.query().open();
            if (found.rowCount() == 0) {
                return std::nullopt;
            }
            return sumsOf(found, 0);
        },
        counts);

    const ResultTable sheets = ibq1.open(sql::sheetsWithSums);
    for (int r = 0; r < sheets.rowCount(); ++r) {
        const int caseId = int(sheets.integer(r, QStringLiteral("ID_ILL")));
        QList<int> kinds;
        // The kinds keep the order in which the acts database returns the rows, and UnlinkedKinds
        // relies on that order being by kind.
        for (const SanctionRow& row : acts.sanctionsOfCaseKey(caseId)) {
            kinds.append(row.kind);
        }
        if (!UnlinkedKinds(sumsOf(sheets, r), kinds).isEmpty()) {
            errors << caseId << " - несвязанные санкции в экспертизе\n";
            ++counts.unlinkedCases;
        }
    }
    // QTextStream holds text in its own buffer, so it is emptied into the file while the file is
    // still open.
    errors.flush();
    errorFile.close();
    return {counts, SanctionCheckMessage(counts, errorPath)};
}

} // namespace core
