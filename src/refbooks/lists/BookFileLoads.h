#pragma once

#include "refbooks/kit/LoadError.h"

#include <QDate>
#include <QString>

#include <functional>

namespace platform::fb {
class Database;
}

// The dBase files of the smaller books: the register of non-working
// pensioners, the doctors' specialities, the holidays and the extra costs
// of the diagnosis-related groups. Every load opens and checks its file
// before it touches the book, then replaces the book in one transaction
// that the first bad record rolls back whole.
namespace refbooks {

// A SNILS as the register keeps it: the file's text without any "-" or
// blank, so "123-456-789 01" becomes "12345678901".
QString strippedSnils(const QString& snils);

// A birthday written as text in the register ("15.03.1950", also
// "1950-03-15" and "19500315"). Blank text is no date (invalid, ok true);
// text that is no date leaves ok false.
QDate birthdayFromText(const QString& text, bool* ok);

// Shown while a load works ("Идет удаление старых данных. Ждите...").
using LoadStatus = std::function<void(const QString& text)>;

// "reestrsv.dbf" into NR_PENSION; identical records are stored once.
// Returns the number of rows stored.
int loadPensioners(platform::fb::Database& database, const QString& file,
                   const LoadStatus& status = {}, const LoadProgress& progress = {});

// "spez2006.dbf" into SPEZ. Returns the number of rows stored.
int loadSpecialities(platform::fb::Database& database, const QString& file,
                     const LoadProgress& progress = {});

// "holiday.dbf" into HOLIDAY. Returns the number of rows stored.
int loadHolidays(platform::fb::Database& database, const QString& file,
                 const LoadProgress& progress = {});

// Writes every holiday in date order to a new dBase file (HOLIDAY D,
// HOLINAME C 40), replacing a file of that name only once the whole list
// is written. Returns the number of records written.
int exportHolidays(platform::fb::Database& database, const QString& file);

// "dopksg.dbf" into KSG_COST_2. Of several records with one ID only the
// first is stored; returns the number stored.
int loadExtraKsgCosts(platform::fb::Database& database, const QString& file,
                      const LoadProgress& progress = {});

namespace listtext {
inline const char* const deletingOld = "Идет удаление старых данных. Ждите...";
inline const char* const loadingBook = "Идет загрузка справочника. Ждите...";
inline const char* const pensionersOpen = "Невозможно открыть файл неработающих пенсионеров";
inline const char* const pensionersInsert = "Невозможно добавить неработающих пенсионеров";
inline const char* const pensionersDone =
    "Операция завершена. В базу внесено неработающих пенсионеров: ";
inline const char* const specialitiesOpen = "Невозможно открыть файл врачебных специальностей";
inline const char* const specialitiesInsert = "Невозможно добавить специальности";
inline const char* const specialitiesDone =
    "Операция завершена. В базу внесено врачебных специальностей: ";
inline const char* const holidaysOpen = "Невозможно открыть файл праздников";
inline const char* const holidaysInsert = "Невозможно добавить праздник";
inline const char* const holidaysDone =
    "Операция добавления праздничных и выходных дней закончена.";
inline const char* const holidaysCreate = "Невозможно создать файл праздников";
inline const char* const holidaysExported =
    "Выгрузка всех праздничных и выходных дней произошла успешно";
inline const char* const ksgOpen = "Невозможно открыть файл дополнительных справочников КСГ";
inline const char* const ksgInsert = "Невозможно добавить дополнительный справочник КСГ";
inline const char* const ksgDone = "Операция завершена. Добавлено новых записей: %d";
} // namespace listtext

} // namespace refbooks
