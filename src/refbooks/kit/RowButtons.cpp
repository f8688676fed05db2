/*
 * Builds the button row and routes both the buttons and the grid's shortcuts into the same three
 * handlers. The handlers check the state and leave storing and removing rows to the model, while
 * the grid supplies the current row. Grid and model are held as plain pointers and must outlive
 * the buttons' use of them.
 */
#include "refbooks/kit/RowButtons.h"

#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/kit/EditableColumnsModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace refbooks {

RowButtons::RowButtons(platform::widgets::DataGrid* grid, EditableColumnsModel* model,
                       QWidget* parent)
    : QWidget(parent), grid_(grid), model_(model) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SBAdd = new QPushButton(QStringLiteral("Добавить"), this);
    SBSave = new QPushButton(QStringLiteral("Записать"), this);
    SBDelete = new QPushButton(QStringLiteral("Удалить"), this);
    for (QPushButton* button : {SBAdd, SBSave, SBDelete}) {
        // Inside a dialog, Enter would otherwise press one of these buttons while the user works
        // in the grid.
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    connect(SBAdd, &QPushButton::clicked, this, &RowButtons::addClick);
    connect(SBSave, &QPushButton::clicked, this, &RowButtons::saveClick);
    connect(SBDelete, &QPushButton::clicked, this, &RowButtons::deleteClick);
    // A cell editor takes these keys first, so typing is not disturbed.
    auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), grid_, nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
    connect(insert, &QShortcut::activated, this, &RowButtons::addClick);
    auto* erase = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), grid_, nullptr, nullptr,
                                Qt::WidgetWithChildrenShortcut);
    connect(erase, &QShortcut::activated, this, &RowButtons::deleteClick);
    updateRights();
}

void RowButtons::updateRights() {
    const bool allowed = model_->editingAllowed();
    for (QPushButton* button : {SBAdd, SBSave, SBDelete}) {
        button->setEnabled(allowed);
    }
}

void RowButtons::addClick() {
    // The shortcuts work even when the buttons are disabled, so the right is checked again here. A
    // pending new row is posted first, and if that fails no second one is started.
    if (!model_->editingAllowed() || !model_->postNewRow()) {
        return;
    }
    const int row = model_->appendRow();
    grid_->setCurrentSourceRow(row);
    grid_->view()->setFocus();
}

void RowButtons::saveClick() {
    model_->postNewRow();
}

void RowButtons::deleteClick() {
    const int row = grid_->currentSourceRow();
    // With no current row the grid's index is below zero, and removeRow must not be given a row
    // outside the model.
    if (!model_->editingAllowed() || row < 0 || row >= model_->rowCount()) {
        return;
    }
    // A row still being added holds nothing stored, so it goes unasked.
    if (!model_->isNew(row) && !platform::ui::confirm(QStringLiteral("Удалить запись?"))) {
        return;
    }
    model_->removeRow(row);
}

} // namespace refbooks
