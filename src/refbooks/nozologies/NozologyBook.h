#pragma once

#include "refbooks/kit/LoadError.h"

#include <QDate>
#include <QString>

#include <functional>

namespace platform::fb {
class Database;
}

// The nozology book and its correspondence to the standards of care.
namespace refbooks {

namespace noztext {
inline const char* const openFailed = "Невозможно открыть файл нозологий";
inline const char* const insertFailed = "Невозможно добавить нозологию";
inline const char* const loaded = "Операция завершена. В базу внесено нозологий: ";
inline const char* const empty = "Справочник нозологий пуст";
inline const char* const matchFailed = "Ошибка добавления соответствия МЭСа";
inline const char* const recalculated = "Пересчет соответствия прошел успешно.";
} // namespace noztext

// Replaces the whole book with the rows of "nozolog.dbf" in one transaction;
// the first bad record rolls everything back (LoadError names it). `oem`:
// the file's texts are in the OEM code page. The correspondence is left as
// it was, so that it is never empty between the load and the recalculation
// that follows it. Returns the number of nozologies inserted.
int loadNozologies(platform::fb::Database& database, const QString& file, bool oem,
                   const LoadProgress& progress = {});

// (code being processed, done, total) after each nozology.
using MatchProgress = std::function<void(const QString& code, int done, int total)>;

struct MatchResult {
    int nozologies = 0;
    int pairs = 0;
};

// Rebuilds MES2NOZ from the standards valid on `onDate` in one transaction:
// either the whole new correspondence is committed or the old one stays.
// An empty nozology book commits an empty correspondence and returns
// nozologies == 0. Throws LoadError (matchFailed, with the engine's answer
// or the malformed list item as detail).
MatchResult recalcCorrespondence(platform::fb::Database& database, const QDate& onDate,
                                 const MatchProgress& progress = {});

} // namespace refbooks
