#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::fb {
class Database;
}
namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class TableEditModel;

// "Все справочники": any table of the main database, chosen by name, and
// the loads of the two tables that have a file of their own (NR_PENSION
// and SPEZ).
class TAllTablesPage : public QWidget {
    Q_OBJECT
public:
    explicit TAllTablesPage(platform::fb::Database& database, QWidget* parent = nullptr);

    // Who may change rows or load the files; by default the database's
    // administrator.
    std::function<bool()> mayEdit;

    void SpeedButton5Click(); // "Обновить список"
    void SpeedButton6Click(); // "Обновить таблицу"
    void CBTablesChange();
    void SpeedButton9Click(); // "Загрузить"

    QPushButton* SpeedButton5;
    QPushButton* SpeedButton6;
    QPushButton* SpeedButton9;
    QComboBox* CBTables;
    QLabel* LStatus;
    QProgressBar* progress;
    platform::widgets::DataGrid* grid;
    TableEditModel* model;

private:
    bool editingAllowed() const { return mayEdit && mayEdit(); }
    void loadPensionersFile();
    void loadSpecialitiesFile();

    platform::fb::Database& database_;
};

} // namespace refbooks
