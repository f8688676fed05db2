#include "refbooks/kit/PageParts.h"

#include "core/data/ZrDBaseLookups.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/kit/BookTable.h"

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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString askLoadFile(const QString& name, QWidget* parent) {
    return platform::ui::openFileName(
        name, name, name + QStringLiteral(" (") + name + QLatin1Char(')'), parent);
}

std::optional<int> runFileLoad(QProgressBar* bar, QWidget* parent,
                               const std::function<int(const LoadProgress& progress)>& load) {
    try {
        return load([bar](int done, int total) { stepProgress(bar, done, total); });
    } catch (const LoadError& error) {
        bar->setValue(0);
        platform::ui::error(error.fullText(), QStringLiteral("Ошибка"), parent);
        return std::nullopt;
    }
}

} // namespace refbooks
