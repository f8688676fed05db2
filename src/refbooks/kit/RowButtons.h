#pragma once

#include <QWidget>

class QPushButton;

namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class EditableColumnsModel;

// "Добавить", "Записать", "Удалить" under a grid whose rows the user keeps
// by hand; Insert and Ctrl+Delete in the grid do the same as the first and
// the last. They follow the model's editing right.
class RowButtons : public QWidget {
    Q_OBJECT
public:
    RowButtons(platform::widgets::DataGrid* grid, EditableColumnsModel* model,
               QWidget* parent = nullptr);

    void addClick();
    void saveClick();
    void deleteClick();
    // Call after the model's editing right changed.
    void updateRights();
    platform::widgets::DataGrid* grid() const { return grid_; }
    EditableColumnsModel* model() const { return model_; }

    QPushButton* SBAdd;
    QPushButton* SBSave;
    QPushButton* SBDelete;

private:
    platform::widgets::DataGrid* grid_;
    EditableColumnsModel* model_;
};

} // namespace refbooks
