/*
 * Implements the acts operations once for both back ends: it binds typed arguments to named
 * parameters, runs a statement from the dialect's set and turns the result back into structs. The
 * derived class supplies the session, so the connection has to be open before these calls; the
 * questionnaire refill instead goes through withQuestionnaire, where the back end chooses the
 * session. Results are read almost entirely by column name, which ties this code to the names both
 * dialects share. Operations that change several rows in separate statements wrap them in
 * inTransaction, so they take effect together or not at all.
 */
#include "core/acts/SqlActsDatabase.h"

#include "platform/acts/ActsError.h"

namespace core::acts {
namespace {

using fb::ResultTable;

// An empty optional becomes a null that still carries the type T, so the binding layer can tell a
// missing integer from a missing amount. A present 0 stays 0 and is not turned into null.
template <typename T> QVariant nullable(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant(QMetaType::fromType<T>());
}

// An invalid QDate is sent as a null of type date. In SQL an ordinary comparison with null is
// never true, so a register without a valid date does not match rows by plain equality.
QVariant dateValue(const QDate& date) {
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

// Keeps a database null apart from 0. For ID_AKT the difference matters: empty means the sanction
// is free, while a number is a mark or an act.
std::optional<int> optionalInt(const ResultTable& table, int row, int column) {
    if (table.isNull(row, column)) {
        return std::nullopt;
    }
    return int(table.integer(row, column));
}

std::optional<double> optionalNumber(const ResultTable& table, int row, int column) {
    if (table.isNull(row, column)) {
        return std::nullopt;
    }
    return table.number(row, column);
}

// Where each column of SANK sits in a result, looked up once per result.
class SankColumns {
public:
    // Finding the columns by name leaves the dialects free to order their select lists differently
    // and to add columns, as sanctionsOfCase does with ACTNUMBER and GROUP_NAME. A new SANK field
    // needs its lookup here, its index member, its line in read(), and its column in each
    // statement read through this class.
    explicit SankColumns(const ResultTable& table)
        : table_(table), code_(table.requireColumn(QStringLiteral("S_CODE"))),
          careCondition_(table.requireColumn(QStringLiteral("USL_OK"))),
          reportNo_(table.requireColumn(QStringLiteral("ID_REPORT"))),
          reportDate_(table.requireColumn(QStringLiteral("DATE_REPORT"))),
          caseId_(table.requireColumn(QStringLiteral("IDCASE"))),
          mcod_(table.requireColumn(QStringLiteral("MCOD"))),
          insurer_(table.requireColumn(QStringLiteral("SMO"))),
          sum_(table.requireColumn(QStringLiteral("S_SUM"))),
          penalty_(table.requireColumn(QStringLiteral("S_PENALTY"))),
          kind_(table.requireColumn(QStringLiteral("S_TIP"))),
          basis_(table.requireColumn(QStringLiteral("S_OSN"))),
          comment_(table.requireColumn(QStringLiteral("S_COM"))),
          source_(table.requireColumn(QStringLiteral("S_IST"))),
          caseCost_(table.requireColumn(QStringLiteral("SUMV"))),
          reasonGroup_(table.requireColumn(QStringLiteral("PARAM_GROUP"))),
          actId_(table.requireColumn(QStringLiteral("ID_AKT"))) {}

    // Columns whose null has a meaning of its own (SMO, S_OSN, SUMV, PARAM_GROUP, ID_AKT) go
    // through the optional readers; the others are read directly into plain fields.
    SanctionRow read(int row) const {
        SanctionRow s;
        s.code = int(table_.integer(row, code_));
        s.careCondition = int(table_.integer(row, careCondition_));
        s.reportNo = int(table_.integer(row, reportNo_));
        s.reportDate = table_.date(row, reportDate_);
        s.caseId = int(table_.integer(row, caseId_));
        s.mcod = table_.text(row, mcod_);
        s.insurer = optionalInt(table_, row, insurer_);
        s.sum = table_.number(row, sum_);
        s.penalty = table_.number(row, penalty_);
        s.kind = int(table_.integer(row, kind_));
        s.basis = optionalInt(table_, row, basis_);
        s.comment = table_.text(row, comment_);
        s.source = int(table_.integer(row, source_));
        s.caseCost = optionalNumber(table_, row, caseCost_);
        s.reasonGroup = optionalInt(table_, row, reasonGroup_);
        s.actId = optionalInt(table_, row, actId_);
        return s;
    }

private:
    // Held by reference, so the result table must outlive this object; the callers keep both in
    // the same scope or take the table as an argument.
    const ResultTable& table_;
    int code_, careCondition_, reportNo_, reportDate_, caseId_, mcod_, insurer_, sum_, penalty_,
        kind_, basis_, comment_, source_, caseCost_, reasonGroup_, actId_;
};

// Serves the statements that return bare SANK rows. The rows keep the order of the result, and an
// empty result gives an empty list.
QList<SanctionRow> sanctionsOf(const ResultTable& table) {
    const SankColumns columns(table);
    QList<SanctionRow> rows;
    rows.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        rows.append(columns.read(r));
    }
    return rows;
}

} // namespace

void SqlActsDatabase::throwNotOpen() const {
    throw ActsError(ActsError::Kind::NotOpen,
                    QStringLiteral("Нет подключения к базе актов %1").arg(description()));
}

// The case is looked up by its key together with the register's number and date, since the case
// key alone may repeat between years.
QList<ListedSanction> SqlActsDatabase::sanctionsOfCase(const CaseRef& ref) {
    const ResultTable table = session().select(
        sql_.sanctionsOfCase, {{QStringLiteral("idcase"), ref.caseId},
                               {QStringLiteral("dend"), dateValue(ref.report.reportDate)},
                               {QStringLiteral("repn"), ref.report.reportNo}});
    const SankColumns columns(table);
    const int actNumber = table.requireColumn(QStringLiteral("ACTNUMBER"));
    const int groupName = table.requireColumn(QStringLiteral("GROUP_NAME"));
    QList<ListedSanction> listed;
    for (int r = 0; r < table.rowCount(); ++r) {
        // Filled by position, so the order here must follow the members of ListedSanction: the
        // row, the act number, the group text. The last two are both strings, and swapping them
        // would still compile.
        listed.append({columns.read(r), table.text(r, actNumber), table.text(r, groupName)});
    }
    return listed;
}

// Only the presence of a row counts, so the statement's columns are never read. The register's
// number is not part of the question: its date, the care condition and the kind narrow the case
// key instead.
bool SqlActsDatabase::hasSanctionOfKind(int caseId, const QDate& reportDate, int careCondition,
                                        int kind) {
    return session()
               .select(sql_.hasSanctionOfKind, {{QStringLiteral("idcase"), caseId},
                                                {QStringLiteral("drep"), dateValue(reportDate)},
                                                {QStringLiteral("usl_ok"), careCondition},
                                                {QStringLiteral("s_tip"), kind}})
               .rowCount() > 0;
}

// Adding goes through select because the statement answers with a row holding the new key. The
// code in the given row is not sent; the caller has to take the returned one.
int SqlActsDatabase::addSanction(const SanctionRow& row) {
    const ResultTable table = session().select(
        sql_.addSanction, {{QStringLiteral("usl_ok"), row.careCondition},
                           {QStringLiteral("id_report"), row.reportNo},
                           {QStringLiteral("date_report"), dateValue(row.reportDate)},
                           {QStringLiteral("idcase"), row.caseId},
                           {QStringLiteral("mcod"), row.mcod},
                           {QStringLiteral("smo"), nullable(row.insurer)},
                           {QStringLiteral("s_sum"), row.sum},
                           {QStringLiteral("s_penalty"), row.penalty},
                           {QStringLiteral("s_tip"), row.kind},
                           {QStringLiteral("s_osn"), nullable(row.basis)},
                           {QStringLiteral("s_com"), row.comment},
                           {QStringLiteral("s_ist"), row.source},
                           {QStringLiteral("sumv"), nullable(row.caseCost)},
                           {QStringLiteral("param_group"), nullable(row.reasonGroup)},
                           {QStringLiteral("id_akt"), nullable(row.actId)}});
    const int column = table.columnIndex(QStringLiteral("S_CODE"));
    // The order of the tests matters: the null check reads row 0 of the column, which is possible
    // only once both are known to exist. An absent key is an error, since returning 0 would look
    // like a real sanction code.
    if (table.rowCount() == 0 || column < 0 || table.isNull(0, column)) {
        throw ActsError(ActsError::Kind::Statement,
                        QStringLiteral("sp_set_sank did not return the key of the sanction"));
    }
    return int(table.integer(0, column));
}

SanctionActMark SqlActsDatabase::actMarkOfSanction(int code) {
    const ResultTable table =
        session().select(sql_.actMarkOfSanction, {{QStringLiteral("code"), code}});
    if (table.rowCount() == 0) {
        // The default mark has found = false. A sanction that exists but is free gives found =
        // true with an empty actId, so callers must look at found before they read an empty mark
        // as free.
        return {};
    }
    // The mark is taken by position, so the statement must keep it as its first column.
    return {true, optionalInt(table, 0, 0)};
}

// The result comes from the number of rows affected: false means that nothing was deleted, which
// is not an error. actMarkOfSanction can then tell a missing sanction from one that carries a
// mark.
bool SqlActsDatabase::deleteFreeSanction(int code) {
    return session().execute(sql_.deleteFreeSanction, {{QStringLiteral("code"), code}}) > 0;
}

// False means no row was changed, for example because the code matches none; a failing statement
// throws instead.
bool SqlActsDatabase::setSanctionSum(int code, double sum) {
    return session().execute(sql_.setSanctionSum,
                             {{QStringLiteral("s_sum"), sum}, {QStringLiteral("code"), code}}) > 0;
}

// A kind without a row stays empty, which differs from a kind whose total is 0. For rows (1, 500)
// and (3, 0), mek is 500, mee is empty and ekmp is 0.
CaseSums SqlActsDatabase::sumsOfCase(const CaseRef& ref) {
    const ResultTable table = session().select(
        sql_.sumsOfCase, {{QStringLiteral("idcase"), ref.caseId},
                          {QStringLiteral("dend"), dateValue(ref.report.reportDate)},
                          {QStringLiteral("repn"), ref.report.reportNo}});
    const int kind = table.requireColumn(QStringLiteral("S_TIP"));
    const int total = table.requireColumn(QStringLiteral("TOTAL"));
    CaseSums sums;
    for (int r = 0; r < table.rowCount(); ++r) {
        const double value = table.number(r, total);
        switch (table.integer(r, kind)) {
        case 1:
            // Totals are assigned and not added up, so the statement has to return one row per
            // kind; with two rows of the same kind the later would replace the earlier.
            sums.mek = value;
            break;
        case 2:
            sums.mee = value;
            break;
        case 3:
            sums.ekmp = value;
            break;
        // Kinds other than 1 to 3 have no place in CaseSums and are left out of the answer.
        default:
            break;
        }
    }
    return sums;
}

// ID_NAME is the text ready for display and comes from the database, so this code does not put the
// number and the name together itself.
QList<ReasonGroup> SqlActsDatabase::reasonGroups() {
    const ResultTable table = session().select(sql_.reasonGroups, {});
    const int id = table.requireColumn(QStringLiteral("ID"));
    const int fullName = table.requireColumn(QStringLiteral("FULLNAME"));
    const int text = table.requireColumn(QStringLiteral("ID_NAME"));
    QList<ReasonGroup> groups;
    for (int r = 0; r < table.rowCount(); ++r) {
        groups.append({int(table.integer(r, id)), table.text(r, fullName), table.text(r, text)});
    }
    return groups;
}

int SqlActsDatabase::markFreeSanctions(const RegisterRef& report, bool accepted) {
    // An accepted register gets a null mark, which makes its sanctions free, and one not accepted
    // gets -1. The optional is spelled out in the second branch because nullopt and a bare int
    // have no common type.
    const std::optional<int> mark = accepted ? std::nullopt : std::optional<int>(-1);
    return int(session().execute(sql_.markFreeSanctions,
                                 {{QStringLiteral("mark"), nullable(mark)},
                                  {QStringLiteral("repn"), report.reportNo},
                                  {QStringLiteral("drep"), dateValue(report.reportDate)}}));
}

// Runs as a select because the outcome comes back as a row, not as an affected count. IS_DONE = 0
// is a normal refusal and gives false, whereas a missing row or column throws, so that silence is
// not taken for a refusal.
bool SqlActsDatabase::deleteRegisterSanctions(int careCondition, const RegisterRef& report) {
    const ResultTable table =
        session().select(sql_.deleteRegisterSanctions,
                         {{QStringLiteral("usl_ok"), careCondition},
                          {QStringLiteral("id_report"), report.reportNo},
                          {QStringLiteral("date_report"), dateValue(report.reportDate)}});
    const int column = table.columnIndex(QStringLiteral("IS_DONE"));
    if (table.rowCount() == 0 || column < 0) {
        throw ActsError(ActsError::Kind::Statement,
                        QStringLiteral("sp_del_sank did not say whether it deleted the sanctions"));
    }
    return table.integer(0, column) != 0;
}

// A free register carries the mark 0 here, while a free SanctionRow has an empty actId, so the two
// must not be compared directly.
QList<RegisterActState> SqlActsDatabase::registersWithFreeSanctions() {
    const ResultTable table = session().select(sql_.registersWithFreeSanctions, {});
    const int reportNo = table.requireColumn(QStringLiteral("ID_REPORT"));
    const int reportDate = table.requireColumn(QStringLiteral("DATE_REPORT"));
    const int mark = table.requireColumn(QStringLiteral("ID_AKT"));
    QList<RegisterActState> states;
    for (int r = 0; r < table.rowCount(); ++r) {
        states.append({{int(table.integer(r, reportNo)), table.date(r, reportDate)},
                       int(table.integer(r, mark))});
    }
    return states;
}

int SqlActsDatabase::fillUnknownSource(int source) {
    return int(session().execute(sql_.fillUnknownSource, {{QStringLiteral("i"), source}}));
}

int SqlActsDatabase::deleteRepeatedExpertises(const RegisterRef& report) {
    return int(session().execute(sql_.deleteRepeatedExpertises,
                                 {{QStringLiteral("drep"), dateValue(report.reportDate)},
                                  {QStringLiteral("repn"), report.reportNo}}));
}

// Moves a case to its new key in both sanctions and expertises. The insurer is passed only to the
// sanctions statement, and the returned count covers sanctions alone, so 0 does not show that no
// expertise was moved.
int SqlActsDatabase::rekeyCase(int reportNo, int oldCaseId, int newCaseId, int insurer) {
    ActsSession& s = session();
    qint64 moved = 0;
    // Both updates share one transaction, because a failure between them would leave sanctions
    // under the new key and expertises under the old one. On an exception the count is never
    // returned.
    s.inTransaction([&] {
        moved = s.execute(sql_.rekeySanctions, {{QStringLiteral("id_ill"), newCaseId},
                                                {QStringLiteral("tsmo"), insurer},
                                                {QStringLiteral("repn"), reportNo},
                                                {QStringLiteral("idcase"), oldCaseId}});
        s.execute(sql_.rekeyExpertises, {{QStringLiteral("id_ill"), newCaseId},
                                         {QStringLiteral("idcase"), oldCaseId},
                                         {QStringLiteral("repn"), reportNo}});
    });
    return int(moved);
}

QList<SanctionRow> SqlActsDatabase::freeSanctionsSince(const QDate& from) {
    return sanctionsOf(
        session().select(sql_.freeSanctionsSince, {{QStringLiteral("md"), dateValue(from)}}));
}

// Looks up by the case key alone, so the list may mix cases of different years that share it; the
// caller can tell them apart by reportNo and reportDate in each row.
QList<SanctionRow> SqlActsDatabase::sanctionsOfCaseKey(int caseId) {
    return sanctionsOf(
        session().select(sql_.sanctionsOfCaseKey, {{QStringLiteral("idcase"), caseId}}));
}

int SqlActsDatabase::recodeCareCondition(const RegisterRef& report, int careCondition) {
    return int(session().execute(sql_.recodeCareCondition,
                                 {{QStringLiteral("usl_ok"), careCondition},
                                  {QStringLiteral("repn"), report.reportNo},
                                  {QStringLiteral("dend"), dateValue(report.reportDate)}}));
}

// The year comes with each case because the key alone does not say which year database holds its
// cost. The caller finds the cost there and hands the same item back to setCaseCost.
QList<CaseWithoutCost> SqlActsDatabase::casesWithoutCost() {
    const ResultTable table = session().select(sql_.casesWithoutCost, {});
    const int caseId = table.requireColumn(QStringLiteral("IDCASE"));
    const int year = table.requireColumn(QStringLiteral("T_YEAR"));
    const int reportNo = table.requireColumn(QStringLiteral("ID_REPORT"));
    QList<CaseWithoutCost> cases;
    for (int r = 0; r < table.rowCount(); ++r) {
        cases.append({int(table.integer(r, caseId)), int(table.integer(r, year)),
                      int(table.integer(r, reportNo))});
    }
    return cases;
}

int SqlActsDatabase::setCaseCost(const CaseWithoutCost& item, double cost) {
    return int(session().execute(
        sql_.setCaseCost, {{QStringLiteral("sumv"), cost},
                           {QStringLiteral("repn"), item.reportNo},
                           {QStringLiteral("idcase"), item.caseId},
                           {QStringLiteral("ybeg"), dateValue(QDate(item.year, 1, 1))},
                           {QStringLiteral("ynext"), dateValue(QDate(item.year + 1, 1, 1))}}));
}

QList<ViolationCode> SqlActsDatabase::violationCodes() {
    const ResultTable table = session().select(sql_.violationCodes, {});
    const int kod = table.requireColumn(QStringLiteral("KOD"));
    const int code = table.requireColumn(QStringLiteral("CODE"));
    QList<ViolationCode> codes;
    for (int r = 0; r < table.rowCount(); ++r) {
        codes.append({int(table.integer(r, kod)), table.text(r, code)});
    }
    return codes;
}

// Filled by position: the sanction's own key comes first and its basis second. Both are integers,
// so an exchange would go unnoticed by the compiler.
QList<ActedViolation> SqlActsDatabase::violationsInActs(int caseId, int careCondition) {
    const ResultTable table =
        session().select(sql_.violationsInActs, {{QStringLiteral("id_ill"), caseId},
                                                 {QStringLiteral("usl_ok"), careCondition}});
    const int code = table.requireColumn(QStringLiteral("S_CODE"));
    const int basis = table.requireColumn(QStringLiteral("S_OSN"));
    const int violation = table.requireColumn(QStringLiteral("CODE"));
    QList<ActedViolation> found;
    for (int r = 0; r < table.rowCount(); ++r) {
        found.append(
            {int(table.integer(r, code)), int(table.integer(r, basis)), table.text(r, violation)});
    }
    return found;
}

// Replaces the counts of one year. The returned number is the size of the given list, not a count
// reported by the database, and an empty list still clears the year and returns 0.
int SqlActsDatabase::refillSelections(int year, const QList<SelectionRow>& rows) {
    withQuestionnaire([&](ActsSession& s) {
        // Clearing and inserting form one transaction, so a failure at any row brings the former
        // counts back instead of leaving the year empty or half filled.
        s.inTransaction([&] {
            s.execute(sql_.clearSelections, {{QStringLiteral("year"), year}});
            for (const SelectionRow& row : rows) {
                // The year comes from the argument, since SelectionRow has none, so the inserted
                // rows carry the same year that was just cleared.
                s.execute(sql_.insertSelection, {{QStringLiteral("age"), row.ageGroup},
                                                 {QStringLiteral("cnt"), row.count},
                                                 {QStringLiteral("mocode"), row.mcod},
                                                 {QStringLiteral("sex"), row.sex},
                                                 {QStringLiteral("smocode"), row.insurerCode},
                                                 {QStringLiteral("usl_ok"), row.careKind},
                                                 {QStringLiteral("year"), year}});
            }
        });
    });
    return int(rows.size());
}

} // namespace core::acts
