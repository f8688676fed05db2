#pragma once

// OksOnmk: ОКС (acute coronary syndrome) and ОНМК (stroke).

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace core::acts {
class ActsDatabase;
}
namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// Acute coronary syndrome (ОКС) and stroke (ОНМК) cases that ended in cure
// or death, per institution, with the results of the quality-of-care
// expertise (ЭКМП) recorded in acts of the acts database.
namespace workbooks {

enum class OksKind { Coronary, Stroke };

// The diagnoses of each kind, compared exactly.
const QStringList& OksDiagnoses(OksKind kind);

// Of a stroke diagnosis: 1 ischaemic (I63), 2 haemorrhagic (I60..I62),
// 3 transient attacks and vascular syndromes (G45, G46); 0 for others.
int StrokeKind(const QString& diagnosis);

// The nine violation flags of one sanction in an act: any violation (a
// basis above 0), section 3, then 3.2.3, 3.2.4, 3.2.5, 3.3.2, 3.6, 3.8,
// 3.14 by the beginning of the violation code.
using ViolationFlags = std::array<int, 9>;
ViolationFlags FlagsOfViolation(int basis, const QString& code);

struct OksRow {
    int lpu = 0;
    QString name;
    int cases = 0;
    int cured = 0;
    int expertises = 0; // sanctions in acts over the institution's ЭКМП cases
    ViolationFlags flags{};
    std::array<int, 3> strokes{}; // by StrokeKind
};

// One case of accepted registers beginning in the period.
struct OksCase {
    int lpu = 0;
    QString name;
    int idIll = 0;
    int careType = 0;
    int source = 0; // the register's payment source
    QString diagnosis;
    bool cured = false; // outcome 1; the others counted ended in death (9)
    bool ekmp = false;  // the case carries an ЭКМП sum
};

// The cases of one kind, by institution, for the registers beginning from
// `from` to `to`.
std::vector<OksCase> ReadOksCases(platform::fb::Database& db, OksKind kind, const QDate& from,
                                  const QDate& to);

// One row per institution. The sanctions of an ЭКМП case are looked up under
// the care condition of its register's care type and payment source;
// `caseDone` runs after each case.
std::vector<OksRow> SummariseOksCases(core::acts::ActsDatabase& acts,
                                      const std::vector<OksCase>& cases,
                                      const std::function<void()>& caseDone = {});

// What a run reports as it goes: cases done and all cases.
using OksProgress = std::function<void(int done, int total)>;

// "За январь 2025 года" or "За период январь - март 2025 года".
QString OksOnmkTitle(int fromMonth, int toMonth, int workYear);

// The workbook "OKS_ONMK.xltx" of `templates`: coronary cases on sheet 1,
// strokes on sheet 2, for the months of `workYear`.
std::unique_ptr<platform::sheet::Workbook>
MakeOksOnmkWorkbook(platform::fb::Database& db, core::acts::ActsDatabase& acts,
                    const QString& templates, int fromMonth, int toMonth, int workYear,
                    const OksProgress& progress = {});

inline constexpr const char* kOksOnmkTemplate = "OKS_ONMK.xltx";

} // namespace workbooks
