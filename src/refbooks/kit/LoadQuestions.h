#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform::dbf {
class DbfTable;
}

// What a load must hear from the user before it changes a row: a file that
// would empty the book, a file marked with the other code page. The load
// only puts the question; whoever runs it (the window) answers, so the same
// load runs in a test or a check without a box.
namespace refbooks {

// Answers a load's question; true to go on.
using LoadAnswer = std::function<bool(const QString& question)>;

// While it lives, the loads of this thread put their questions to `answer`;
// scopes nest. With none in place a question is taken as "no": a load run
// without anyone to ask never guesses that the user agrees.
class LoadQuestions {
public:
    explicit LoadQuestions(LoadAnswer answer);
    ~LoadQuestions();
    LoadQuestions(const LoadQuestions&) = delete;
    LoadQuestions& operator=(const LoadQuestions&) = delete;

private:
    LoadAnswer previous_;
};

// Puts the question; a "no" is a LoadError with `failure` as its text and
// the question's facts as its detail, thrown before anything is changed.
void askBeforeLoad(const QString& failure, const QString& question, const QString& refusal);

// The file's own code-page mark against the page the load reads it in: when
// the file says it is written in the other one, the user is told so and
// decides whether to go on.
void confirmCodePage(const platform::dbf::DbfTable& source, const QString& failure);

// What a load would take away from its book: rows deleted and rows changed
// (open rows closed).
struct RowsTaken {
    qint64 deleted = 0;
    qint64 changed = 0;
};

// A file without a single live record would leave the book it replaces
// without rows (or close every open one): the user is asked first, told how
// many rows go when `taken` knows it. A load that would take nothing goes
// on unasked.
void confirmEmptyFile(const platform::dbf::DbfTable& source, const QString& failure,
                      std::optional<RowsTaken> taken = std::nullopt);

} // namespace refbooks
