#pragma once

#include "refbooks/kit/LoadError.h"

#include <QDate>
#include <QString>

namespace platform::fb {
class Database;
}

// The licence exchange files and the removal of the budget part.
namespace refbooks {

namespace lictext {
inline const char* const createFailed = "Не возможно создать файл license.dbf";
inline const char* const paspFailed = "Не возможно создать файл pasp_lpu.dbf";
inline const char* const openFailed = "Не возможно открыть файл license.dbf";
inline const char* const otherLpu =
    "Внимание! В файле лицензий были обнаружены лицензии других ЛПУ.Операция загрузки отменена!";
inline const char* const ambiguousLpu =
    "Файл лицензий не указывает ЛПУ однозначно: его ОГРН есть у нескольких ЛПУ. Операция "
    "загрузки отменена!";
inline const char* const insertFailed = "Ошибка добавления лицензий в базу";
inline const char* const hospitalExported =
    "Выгрузка лицензий по всем типам стационаров произошла успешно";
inline const char* const polyclinicExported =
    "Выгрузка лицензий по всем специальностям произошла успешно";
inline const char* const hospitalLoaded =
    "В базу было успешно добавленно лицензий(по всем типам стационаров): ";
inline const char* const polyclinicLoaded = "В базу было успешно добавленно лицензий: ";
inline const char* const budgetQuestion =
    "Продолжить? Это приведет к полному удалению бюджетных лицензий данного ЛПУ.";
} // namespace lictext

struct LicenceExport {
    QString file;          // the exchange file to write
    bool withPasp = false; // also "pasp_lpu.dbf" in the same folder (hospital only)
    QDate endingFrom;      // valid: only licences with DATE_END on or after it
};

// Writes the institution's licences (every type of care); returns how many.
int exportHospitalLicences(platform::fb::Database& database, int lpu, const LicenceExport& what);
int exportPolyclinicLicences(platform::fb::Database& database, int lpu, const LicenceExport& what);

// Replaces the institution's licences with those of the file in one
// transaction: a file naming another institution changes nothing
// (LoadError otherLpu), and a row that cannot be stored rolls everything
// back, naming the record. A hospital licence still in the file keeps its
// row, so UROV, which the file does not carry, stays. A polyclinic file
// names its institution by OGPH; one whose OGPH several institutions share
// is refused (ambiguousLpu). Returns the number loaded.
int loadHospitalLicences(platform::fb::Database& database, int lpu, const QString& file);
int loadPolyclinicLicences(platform::fb::Database& database, int lpu, const QString& file);

// Deletes the budget-only licences of the institution, clears the budget
// age of the mixed ones and makes them insurance-only, all or nothing.
enum class LicenceTable { Hospital, Polyclinic };
void removeBudgetPart(platform::fb::Database& database, int lpu, LicenceTable table);

} // namespace refbooks
