#pragma once

#include "core/data/CodeSets.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

class QFontMetrics;

namespace platform::fb {
class Database;
class ResultTable;
} // namespace platform::fb

namespace core::acts {
class ActsDatabase;
}

// What the sanctions dialog and the add dialog read and decide, apart from
// any window; the changes of both databases are in SanctionWrites.h.
namespace reg {

// One listed sanction of a case.
struct rSank {
    int code = 0;   // S_CODE; 0 when the entry has no row in the acts database
    int kind = 0;   // SanctionKind
    int source = 0; // SanctionSource; 0 when not given
    double sum = 0;
    double penalty = 0;
    int basisCode = 0;
    QString basisText;
    QString actNumber;
    QString comment;
    QString reasonGroup; // "ID - FullName"
    // Stands for a sum column of the case rather than for a row of the acts database.
    bool shared = false;
};

// The case the sanctions are of, as its register hands it over.
struct SanctionCase {
    int UslOk = 0;  // CareCondition, sent as USL_OK
    int Repn = 0;   // REPN of the register, sent as ID_REPORT
    int IdCase = 0; // STACION.IDCASE, the key of "sank.dbf"
    QDate DateEnd;  // DATE_END of the register, sent as DATE_REPORT
    QString ExpertCode;
    QString Mcod;
    double PaidSum = 0; // the case's cost, the bound of its sanctions
    int IdIll = 0;      // STACION.ID_ILL, the IDCASE of the acts database
    int SmoCode = 0;    // insurer code of the acts database
};

// One marked case of a batch.
struct rZapList {
    int IdIll = 0;
    int SmoCode = 0;
    QString Mcod;
    int Repn = 0;
    QDate DateEnd;
    int UslOk = 0;
    double Cost = 0;
};

// ---- Texts and money --------------------------------------------------------

double roundToCents(double value);
// A sum typed as text; 0 when it is not a number.
double moneyFromText(const QString& text);
// "МЭЭ, общая (1500; ТФОМС к СМО)".
QString sanctionLine(const rSank& entry);
core::SanctionKinds kindsOf(const QList<rSank>& entries);
// The sums of the entries, penalties not included.
double totalOf(const QList<rSank>& entries);
// The trimmed OSN and KOMMENT of the refusal basis (rows of RxQuery1) with
// the code, joined by a blank; empty when there is none.
QString basisTextOf(const platform::fb::ResultTable& bases, int code);
// The text with line breaks put in so that no line of the label (its
// caption plus the text) grows to `width` pixels; a word wider than that by
// itself stands alone on its line.
QString wrapWords(const QString& caption, const QString& text, const QFontMetrics& metrics,
                  int width = 404);

// ---- Modes by Who_Detail ----------------------------------------------------

// The source of a sanction with no addressee chosen.
int defaultSourceFor(int whoDetail);
// Whether the user may add and delete sanctions of the kind: with
// Who_Detail 1 only МЭК.
bool mayHandleKind(int whoDetail, int kind);

// ---- Reading ----------------------------------------------------------------

// The sum columns of a case; found is false when STACION has no such case.
struct CaseColumns {
    bool found = false;
    std::optional<double> mek, mee, ekmp, smoMee, smoEkmp;
};
CaseColumns readCaseColumns(platform::fb::Database& main, int idIll);
// The same from the row of a query of the sum columns as RxQuery3 reads them.
CaseColumns caseColumnsOf(const platform::fb::ResultTable& row);

// The kinds a case has by its columns, as the sanctions list would show them.
core::SanctionKinds kindsOfColumns(const CaseColumns& columns);

// The case's rows of the acts database, in the order they were recorded.
QList<rSank> sanctionsFromActs(core::acts::ActsDatabase& acts, const SanctionCase& c,
                               const platform::fb::ResultTable& bases);
// The case's rows of "sank.dbf" in the folder (a settings path). Throws
// platform::dbf::DbfError when the file cannot be read.
QList<rSank> sanctionsFromDbf(const QString& folder, const SanctionCase& c,
                              const platform::fb::ResultTable& bases);
// Appends an entry for every filled column whose kind none of the entries read has.
void appendSharedEntries(QList<rSank>& entries, const CaseColumns& columns,
                         core::SanctionKinds read);

// ---- Writing ----------------------------------------------------------------

// The sum that may still be withheld from a case: what was asked, at most
// what the case was paid less its sanctions so far, never below 0.
double cappedSum(double wanted, double paidSum, double sanctionTotal);

struct NewSanction {
    int kind = 0;
    double sum = 0;
    double penalty = 0;
    int basis = 0;
    QString comment;
    int source = 0;
    std::optional<int> reasonGroup;
};

struct AddOutcome {
    enum class Status { Added, Skipped, Failed };
    Status status = Status::Failed;
    int code = 0;    // of the stored sanction
    double sum = 0;  // stored, after the cap
    QString message; // why it failed, for the user
};

// The outcome of one case of a batch, for the report.
struct CaseOutcome {
    int idIll = 0;
    AddOutcome outcome;
};
// Which cases got the sanction and which did not, and why.
QString batchReportText(const QList<CaseOutcome>& outcomes);

// The reason of an error as the user is told it.
QString reasonOf(const std::exception& error);

// Whether a refusal basis (its "osn", "5.1.1") is one of medical-economic
// control: the bases of section 3 belong to the quality expertise and
// those of section 4 to the medical-economic expertise.
bool isMekBasis(const QString& osn);

// ---- Messages ----------------------------------------------------------------

namespace sanktmsg {
inline constexpr const char* InAct = "Невозможно удалить санкцию, на которую уже создан акт!";
inline constexpr const char* ConfirmDelete = "Вы действительно хотите удалить выбранную санкцию?";
inline constexpr const char* MoveSum = "Перенести сумму санкции на другую санкцию того же типа?";
inline constexpr const char* NoActsRow = "Санкция не удалена: в базе актов нет её записи.";
inline constexpr const char* NotAccepted =
    "Санкция не удалена: реестр случая не принят, санкция отмечена в базе актов.";
inline constexpr const char* KindNotAllowed = "Удалять санкции МЭЭ и ЭКМП в этом режиме нельзя.";
inline constexpr const char* AddNotAllowed = "Добавлять санкции МЭЭ и ЭКМП в этом режиме нельзя.";
inline constexpr const char* NotMoved =
    "Сумма не перенесена: санкция, на которую её нужно перенести, уже включена в акт.";
} // namespace sanktmsg

} // namespace reg
