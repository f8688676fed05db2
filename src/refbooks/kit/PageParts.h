#pragma once

#include "refbooks/kit/LoadError.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAbstractItemModel;
class QComboBox;
class QProgressBar;
class QWidget;

namespace platform::fb {
class Database;
}
namespace platform::widgets {
class DataGrid;
}
namespace core {
class SharedList;
}

// Small pieces the books' pages share.
namespace refbooks {

class BookTable;
class LoadQuestions;

platform::widgets::DataGrid* makeBookGrid(QWidget* parent, QAbstractItemModel* model,
                                          const QString& name);
// Keeps the grid's current row and the book's in step.
void followBookRow(platform::widgets::DataGrid* grid, BookTable* book);
// The key and shown name of each item of a choice box.
using Choices = QList<std::pair<QVariant, QString>>;
// The rows of a shared list as choices, the list opened first if need be.
Choices choicesFromList(platform::fb::Database& db, core::SharedList& list, const char* key,
                        const char* name);
// Fills a choice box (if there is one) with an empty first item and the
// choices, without signalling a change of the user's choice.
void fillChoiceBox(QComboBox* box, const Choices& choices);
// Steps a progress bar and lets the window repaint.
void stepProgress(QProgressBar* bar, int done, int total);
// Asks for an existing file of the given name, e.g. "dopksg.dbf"; empty
// when the user cancels.
QString askLoadFile(const QString& name, QWidget* parent);
// While a page runs a load: the page takes no clicks, so that a deletion or
// a second load cannot start in the middle of the load's transaction; the
// load's questions go to the user (before its transaction starts); its
// progress steps `bar` (if any) and repaints without handling user input.
class PageLoad {
public:
    PageLoad(QWidget* page, QProgressBar* bar);
    ~PageLoad();
    PageLoad(const PageLoad&) = delete;
    PageLoad& operator=(const PageLoad&) = delete;

    LoadProgress progress() const;

private:
    QWidget* page_;
    QProgressBar* bar_;
    bool wasEnabled_;
    std::unique_ptr<LoadQuestions> questions_;
};

// Runs a load of a book's file with its progress on `bar` and returns what
// the load counted. A load refused or failed is shown to the user and
// empties the bar; then nothing is returned.
std::optional<int> runFileLoad(QProgressBar* bar, QWidget* parent,
                               const std::function<int(const LoadProgress& progress)>& load);

} // namespace refbooks
