#pragma once

#include "core/data/CodeSets.h"
#include "core/data/ZrDBaseLookups.h"

#include <QDateTime>
#include <QHash>
#include <QVariantMap>

#include <functional>

namespace core::acts {
class ActsDatabase;
}

namespace core {

// ---- Query texts of the report lists ----------------------------------------
namespace reportsql {
// Another accepted register of the same institution, kind of care, payment
// source, origin and month.
inline constexpr const char* check_reports =
    "select r.repn from reports r\r\n"
    " where r.repn<>:repn and  r.lpu=:lpu and r.tip_stac=:ts and r.oplat=:oplat and\r\n"
    "       r.inogor=:ingor and r.date_beg=:db and " SQL_ACCEPTED_REGISTER("r.");
// Whether the register's cases carry sanction sums of each kind.
inline constexpr const char* sanctionPresence =
    "select iif(max(coalesce(s.sum_mek,-1))>=0,1,0) mek, iif(max(coalesce(s.sum_mee,-1))>=0,1,0) "
    "mee, iif(max(coalesce(s.sum_ekmp,-1))>=0,1,0) ekmp from stacion s\r\n"
    "join reports r on r.repn=s.repn\r\n"
    "where r.repn=:repn";
// The same for a deletion, with what the acts database needs to find the
// register's sanctions.
inline constexpr const char* sanctionPresenceForDelete =
    "select t.repn, t.date_end, t.oplat, t.tip_stac, iif(t.mek=-1,0,1) mek, iif(t.mee=-1,0,1) mee, "
    "iif(t.ekmp=-1,0,1) ekmp from\r\n"
    "(select r.repn, r.date_end, r.oplat, r.tip_stac, max(coalesce(s.sum_mek,-1)) mek,\r\n"
    "max(coalesce(s.sum_mee,-1)) mee, max(coalesce(s.sum_ekmp,-1)) ekmp from stacion s\r\n"
    "join reports r on r.repn=s.repn\r\n"
    "where r.repn=:repn\r\n"
    "group by r.repn, r.date_end, r.oplat, r.tip_stac) t";
inline constexpr const char* deleteFromReestr = "execute procedure SP_DELETEFROMREESTR :P_REPN";
} // namespace reportsql

// The stored columns of a register row, as the report lists read and post them.
QStringList ReportStoredColumns();

// ---- Calculated fields: plain rules -----------------------------------------

// The sums of a register's lines (sheets whose payment source is the
// register's own), as the lists show them.
struct ReportLineSums {
    qint64 cases = 0;
    qint64 kdoms = 0;
    double ocncost = 0;
    qint64 kdMod = 0;
    double ffoms = 0;
    double zizad = 0;
    double train = 0;
    double onechanel = 0;
};

// The register's own payment source decides which sheets count: the
// modernisation and single-channel parts of a budget register are those of
// its budget sheets, not of the sheets of another source in it.
inline constexpr const char* reportLineSumsSql =
    "select r.repn, count(distinct m.id_ill) cnt, sum(m.kdoms) kdoms, sum(m.ocncost) ocncost,\r\n"
    "sum(m.mod_kd) kd_mod, sum(m.mod_ffoms_cost) ffoms, sum(m.mod_zizad_cost) zizad,\r\n"
    "sum(m.mod_train_cost) train, sum(m.onech_cost) onech_cost\r\n"
    "from (select * from reports %FILTER) r\r\n"
    "join mtl m on m.repn=r.repn and m.oplat=r.oplat\r\n"
    "group by r.repn";

// "мест." for INOGOR "0", "иног." otherwise.
QString ReportOriginText(const QString& inogor);
// The month name of DATE_BEG; empty without a date.
QString ReportMonthText(const QDate& dateBeg);
// The territorial programme's part: the calculated register sum less the
// modernisation and single-channel parts, to the kopeck.
double ReportTerritorialPart(double sumDbf, const ReportLineSums& sums);

// When the economists' status is set to anything but 0 and the acceptance
// date is empty, the acceptance date becomes now.
void ApplyEconChange(QVariantMap& row, const QDateTime& now);

// ---- The lists ---------------------------------------------------------------

// What the post and delete rules need beyond the main database.
struct ReportRulesContext {
    platform::fb::Database* mainDb = nullptr;
    core::acts::ActsDatabase* acts = nullptr; // null when none was created
    bool actsConfigured = false;
};

// A list of registers (table REPORTS) with calculated columns. `Reports`
// holds the accepted registers of the current institution with MONTH, INOG,
// SEE3COLOR, CNT_CASES, KDOMS and OCNCOST; `ReportsAll` every register with
// the status and payment names, MONTH, INOG, ALLKDOMS, KD_MOD, FFOMS, ZIZAD,
// TRAIN, ONECHANEL and TER_PR, and it can be edited, posted and deleted
// under the rules of the register. New rows are never added: registers come
// from the acceptance program only.
// What a change of a register came to: done, or refused by a rule or a
// failure, with what the window tells the user.
struct ReportChange {
    bool done = true;
    QString refusal;
    QString title;
    bool warning = false; // a rule of the register, not a failure

    static ReportChange refused(QString text, QString title, bool warning = false) {
        return ReportChange{false, std::move(text), std::move(title), warning};
    }
    explicit operator bool() const { return done; }
};

class ReportList : public SharedList {
    Q_OBJECT
public:
    enum class Kind { Reports, ReportsAll };
    ReportList(Kind kind, QString name, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    // Reports: the institution whose registers are listed (master LPUSQL.ID).
    void setMasterLpu(const QVariant& lpu) { masterLpu_ = lpu; }
    QVariant masterLpu() const { return masterLpu_; }

    void setRulesContext(std::function<ReportRulesContext()> context) {
        context_ = std::move(context);
    }

    // ---- Editing (ReportsAll) ----
    // Starts editing the current row; false when there is none.
    bool edit();
    bool isEditing() const { return editing_; }
    // The row being edited (stored columns by upper-case name).
    const QVariantMap& editBuffer() const { return buffer_; }
    // Sets a stored column of the row being edited (starting the edit when
    // needed); setting SEE2 applies the ECON change rule.
    void setField(const QString& column, const QVariant& value);
    void cancel();
    // Writes the edited row under the register rules; refused with the reason
    // when a rule refused it (the edit stays open, the database unchanged).
    // Engine errors of the write itself go to the caller.
    ReportChange post();
    // Deletes the current register under the register rules; refused with
    // the reason when a rule or a failure refused it. Without a current row
    // there is nothing to delete: refused with no reason to tell.
    ReportChange deleteCurrent();

protected:
    platform::fb::ResultTable fetch(platform::fb::Database& database) override;

private:
    QString filterLine() const;
    ReportRulesContext context() const;
    QVariantMap storedRow(int row) const;

    Kind kind_;
    QVariant masterLpu_;
    std::function<ReportRulesContext()> context_;
    platform::fb::Database* lastDb_ = nullptr;
    bool editing_ = false;
    QVariantMap buffer_;
    QVariantMap original_;
};

} // namespace core
