/*
 * Declares the drug book page, whose public widgets and click handlers are set up and connected in
 * the constructor.
 */
#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace platform::fb {
class Database;
}
namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class BookTable;
class EditableColumnsModel;
class RowButtons;

// "Лек. препараты": the drug book and its exchange file.
class TDrugsPage : public QWidget {
    Q_OBJECT
public:
    TDrugsPage(platform::fb::Database& database, BookTable& drugs, QWidget* parent = nullptr);

    void btn1Click(); // "Загрузить"
    void btn2Click(); // "Выгрузить"

    QPushButton* btn1;
    QPushButton* btn2;
    QProgressBar* progress;
    platform::widgets::DataGrid* grid;
    EditableColumnsModel* model;
    RowButtons* rows;

private:
    // Both are references to objects owned elsewhere, so the database and the book have to outlive
    // the page.
    platform::fb::Database& database_;
    BookTable& drugs_;
};

} // namespace refbooks
