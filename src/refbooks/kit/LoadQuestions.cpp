/*
 * Lets a load ask for the user's consent without knowing about windows. A scope object puts an
 * answering function into a per-thread slot, and the checks of the code page and of an empty file
 * word their questions and send them through one asking function, which throws on a no. The checks
 * return silently when there is nothing to ask, so callers need no test of their own.
 */
#include "refbooks/kit/LoadQuestions.h"

#include "refbooks/kit/LoadError.h"

#include "platform/dbf/DbfTable.h"
#include "platform/dbf/LanguageDriver.h"

#include <QFileInfo>
#include <QStringList>

namespace refbooks {

namespace {

// One slot for each thread, so a scope opened on one thread does not answer for a load on another.
thread_local LoadAnswer currentAnswer;

QString fileNameOf(const platform::dbf::DbfTable& source) {
    return QFileInfo(source.path()).fileName();
}

} // namespace

LoadQuestions::LoadQuestions(LoadAnswer answer) : previous_(std::move(currentAnswer)) {
    // The initializer has already moved the outer answer into previous_. Scopes must end in
    // reverse order, or the wrong answer would be put back.
    currentAnswer = std::move(answer);
}

LoadQuestions::~LoadQuestions() {
    currentAnswer = std::move(previous_);
}

void askBeforeLoad(const QString& failure, const QString& question, const QString& refusal) {
    // The empty slot is tested first, since calling an empty std::function throws
    // bad_function_call instead of counting as a no.
    if (!currentAnswer || !currentAnswer(question)) {
        throw LoadError(failure, refusal);
    }
}

void confirmCodePage(const platform::dbf::DbfTable& source, const QString& failure) {
    using platform::dbf::codePageName;
    const auto declared = platform::dbf::codePageOfMark(source.languageDriver());
    // A mark that gives no code page leaves nothing to compare, so the load goes on in the chosen
    // one.
    if (!declared || *declared == source.codePage()) {
        return;
    }
    const QString file = fileNameOf(source);
    const QString chosen = codePageName(source.codePage());
    const QString marked = codePageName(*declared);
    // The three-argument arg() replaces all places in one pass, so a file name that itself
    // contains %2 stays intact.
    askBeforeLoad(failure,
                  QStringLiteral("Файл %1 помечен как записанный в кодировке %2, а загружается "
                                 "в кодировке %3: русские буквы могут быть прочитаны неверно. "
                                 "Загрузить файл в кодировке %3?")
                      .arg(file, marked, chosen),
                  QStringLiteral("Загрузка отменена: файл %1 помечен кодировкой %2, а выбрана "
                                 "кодировка %3; справочник не изменён")
                      .arg(file, marked, chosen));
}

void confirmEmptyFile(const platform::dbf::DbfTable& source, const QString& failure,
                      std::optional<RowsTaken> taken) {
    // Records count from 1. A file whose records are all marked deleted is as empty as one with
    // none.
    for (int record = 1; record <= source.recordCount(); ++record) {
        if (!source.isDeleted(record)) {
            return;
        }
    }
    // Only known zeros skip the question; unknown counts still ask, in the general wording.
    if (taken && taken->deleted == 0 && taken->changed == 0) {
        return;
    }
    QString what = QStringLiteral("удалит из справочника все строки, которые заменяет этот файл "
                                  "(в справочнике с датами действия закроет действующие)");
    if (taken) {
        QStringList counts;
        // Zero counts are left out: 12 deleted and 0 changed gives "удаляемых строк: 12" alone.
        // Both cannot be zero here, so the brackets are not empty.
        if (taken->deleted > 0) {
            counts.append(QStringLiteral("удаляемых строк: %1").arg(taken->deleted));
        }
        if (taken->changed > 0) {
            counts.append(QStringLiteral("закрываемых строк: %1").arg(taken->changed));
        }
        what = QStringLiteral("удалит из справочника строки, которые заменяет этот файл (%1)")
                   .arg(counts.join(QStringLiteral(", ")));
    }
    const QString file = fileNameOf(source);
    askBeforeLoad(failure,
                  QStringLiteral("В файле %1 нет ни одной записи. Загрузка %2 и не добавит ни "
                                 "одной. Загрузить пустой файл?")
                      .arg(file, what),
                  QStringLiteral("Загрузка отменена: в файле %1 нет ни одной записи; справочник "
                                 "не изменён")
                      .arg(file));
}

} // namespace refbooks
