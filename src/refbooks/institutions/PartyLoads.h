#pragma once

#include "refbooks/kit/LoadError.h"

#include <QDate>
#include <QString>

namespace platform::fb {
class Database;
}

// Loads of the departments, insurers and territories from the fund's dBase
// files. Each is one transaction: the first bad record rolls back
// everything, deletions included, and the LoadError names the file, record
// and field.
namespace refbooks {

namespace partytext {
inline const char* const branchFilesMissing = "Не найдены файлы nastr.dbf или otdel.dbf";
inline const char* const branchOpen = "Невозможно открыть отделения ЛПУ";
inline const char* const branchInsert = "Невозможно добавить отделение ЛПУ";
inline const char* const companyOpen = "Невозможно открыть файл компаний";
inline const char* const companyInsert = "Невозможно добавить страховую компанию";
inline const char* const companyDone = "Операция завершена. Добавлено новых компаний: ";
inline const char* const terrOpen = "Невозможно открыть файл территорий";
inline const char* const terrInsert = "Невозможно добавить территорию";
inline const char* const terrDone = "Операция завершена. Добавлено новых территорий: %d";
} // namespace partytext

struct BranchLoadResult {
    int departments = 0;
    int profiles = 0;
};

// Replaces the departments of institution `lpu` and their bed profiles with
// those of "otdel.dbf" and "nastr.dbf" in `folder`. Both files must be
// there (LoadError branchFilesMissing, nothing deleted). A bed profile with
// no payment profile in LST_KOIKI gets an empty ID_PROFILE.
BranchLoadResult loadBranches(platform::fb::Database& database, const QString& folder, int lpu,
                              const QDate& loadDate, const LoadProgress& progress = {});

// Adds the insurers of "company.dbf" whose code and territory are new, or,
// with `replaceAll`, replaces the whole list. `oem`: the names are in the
// OEM code page. Returns the number inserted.
int loadCompanies(platform::fb::Database& database, const QString& file, bool replaceAll, bool oem,
                  const LoadProgress& progress = {});

// Adds the territories of "terr.dbf" whose code is new; known ones are never
// changed. Returns the number inserted.
int loadTerritories(platform::fb::Database& database, const QString& file,
                    const LoadProgress& progress = {});

} // namespace refbooks
