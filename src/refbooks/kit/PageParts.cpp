/*
 * Connects the books' pages to their grids, choice boxes and file loads. During a load a guard
 * object keeps the page disabled, answers the load's questions with a box and supplies the
 * progress callback. The load runs inside the guard's life, and its LoadError is caught after the
 * guard has gone. The other functions keep no state of their own.
 */
#include "refbooks/kit/PageParts.h"

#include "core/data/ZrDBaseLookups.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/LoadQuestions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QSignalBlocker>

namespace refbooks {

using platform::widgets::DataGrid;

DataGrid* makeBookGrid(QWidget* parent, QAbstractItemModel* model, const QString& name) {
    auto* grid = new DataGrid(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    return grid;
}

Choices choicesFromList(platform::fb::Database& db, core::SharedList& list, const char* key,
                        const char* name) {
    Choices choices;
    if (!list.isOpen()) {
        list.open(db);
    }
    for (int row = 0; row < list.rowCount(); ++row) {
        choices.append({list.table().value(row, QString::fromLatin1(key)),
                        list.table().text(row, QString::fromLatin1(name)).trimmed()});
    }
    return choices;
}

void fillChoiceBox(QComboBox* box, const Choices& choices) {
    if (!box) {
        return;
    }
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto& [key, name] : choices) {
        box->addItem(name, key);
    }
}

void followBookRow(DataGrid* grid, BookTable* book) {
    QObject::connect(book, &core::SharedList::scrolled, grid, [grid, book] {
        // The two connections feed each other, and this test ends the echo: when the book moves to
        // row 5 the grid follows and reports 5 back, and by then the rows match. A negative book
        // row leaves the grid where it is.
        if (book->currentRow() >= 0 && grid->currentSourceRow() != book->currentRow()) {
            grid->setCurrentSourceRow(book->currentRow());
        }
    });
    QObject::connect(grid, &DataGrid::currentRowChanged, book,
                     [book](int row) { book->setCurrentRow(row); });
}

void stepProgress(QProgressBar* bar, int done, int total) {
    bar->setMaximum(total);
    bar->setValue(done);
    // The load blocks the event loop, so the repaint has to be driven from here. Clicks and keys
    // are not dropped but stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString askLoadFile(const QString& name, QWidget* parent) {
    return platform::ui::openFileName(
        name, name, name + QStringLiteral(" (") + name + QLatin1Char(')'), parent);
}

PageLoad::PageLoad(QWidget* page, QProgressBar* bar)
    : page_(page), bar_(bar), wasEnabled_(page != nullptr && page->isEnabled()) {
    // The answering function captures this, so the guard must stay at one address; that is one
    // reason it cannot be copied.
    questions_ = std::make_unique<LoadQuestions>([this](const QString& question) {
        // The box belongs to the page, which must take the answer.
        if (page_ != nullptr) {
            page_->setEnabled(wasEnabled_);
        }
        const bool yes = platform::ui::confirm(question, QStringLiteral("Подтверждение"), page_);
        if (page_ != nullptr) {
            // The load resumes as soon as the answer returns, so the page is closed to input again
            // first.
            page_->setEnabled(false);
        }
        return yes;
    });
    if (page_ != nullptr) {
        page_->setEnabled(false);
    }
}

PageLoad::~PageLoad() {
    if (page_ != nullptr) {
        // Input that arrived during the load is handed out while the page
        // is still disabled, so it falls on nothing rather than on the page
        // after the load.
        QCoreApplication::processEvents();
        // Restores the remembered state, so a page that was disabled before the load stays
        // disabled.
        page_->setEnabled(wasEnabled_);
    }
}

LoadProgress PageLoad::progress() const {
    // Captures the bar and not this, so the callback does not depend on the guard; the bar must
    // outlive it.
    return [bar = bar_](int done, int total) {
        if (bar != nullptr) {
            stepProgress(bar, done, total);
        } else {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
}

std::optional<int> runFileLoad(QProgressBar* bar, QWidget* parent,
                               const std::function<int(const LoadProgress& progress)>& load) {
    try {
        const PageLoad running(parent, bar);
        // An exception destroys the guard before the handler runs, so the message opens over a
        // page already back in its former state. Exceptions other than LoadError go on to the
        // caller.
        return load(running.progress());
    } catch (const LoadError& error) {
        bar->setValue(0);
        platform::ui::error(error.fullText(), QStringLiteral("Ошибка"), parent);
        return std::nullopt;
    }
}

} // namespace refbooks
