/*
 * Turns operating system errors into Russian phrases from one table, searched either by errno
 * value or by the English text of the error. A failure outside the table keeps the system's own
 * wording, so callers get a message in either case.
 */
#include "platform/os/SystemError.h"

#include <cerrno>
#include <cstring>

namespace platform::os {
namespace {

struct Phrase {
    int code;
    const char* english; // the C library's text, as a server on any locale sends it
    const char* russian;
};

// The failures a user can do something about: a full or read-only disk,
// missing rights, a file that is gone or locked.
constexpr Phrase kPhrases[] = {
    {ENOSPC, "No space left on device", "на диске нет свободного места"},
#ifdef EDQUOT
    {EDQUOT, "Disk quota exceeded", "исчерпана дисковая квота пользователя"},
#endif
    {EROFS, "Read-only file system", "диск доступен только для чтения"},
    {EACCES, "Permission denied", "нет прав доступа"},
    {EPERM, "Operation not permitted", "операция не разрешена"},
    {ENOENT, "No such file or directory", "файл или папка не найдены"},
    {ENOTDIR, "Not a directory", "путь указывает не на папку"},
    {EISDIR, "Is a directory", "указана папка, а не файл"},
    {EEXIST, "File exists", "файл уже существует"},
    {EBUSY, "Device or resource busy", "файл занят другим процессом"},
    {ETXTBSY, "Text file busy", "файл занят другим процессом"},
    {EMFILE, "Too many open files", "открыто слишком много файлов"},
    {ENFILE, "Too many open files in system", "открыто слишком много файлов"},
    {EFBIG, "File too large", "файл слишком велик"},
    {ENAMETOOLONG, "File name too long", "слишком длинное имя файла"},
    {EIO, "Input/output error", "ошибка ввода-вывода при обращении к диску"},
};

} // namespace

// strerror() answers in the encoding of the current locale, hence fromLocal8Bit() for the
// fallback, while the table's phrases are UTF-8.
QString systemErrorText(int code) {
    for (const Phrase& phrase : kPhrases) {
        if (phrase.code == code) {
            return QString::fromUtf8(phrase.russian);
        }
    }
    return QString::fromLocal8Bit(std::strerror(code));
}

// The whole text must match, apart from case and surrounding blanks: "permission denied\n" is
// translated, but "open: Permission denied" is not. Unmatched text goes back untrimmed, as it
// came.
QString systemErrorText(const QString& englishText) {
    const QString text = englishText.trimmed();
    for (const Phrase& phrase : kPhrases) {
        if (text.compare(QLatin1String(phrase.english), Qt::CaseInsensitive) == 0) {
            return QString::fromUtf8(phrase.russian);
        }
    }
    return englishText;
}

} // namespace platform::os
