#pragma once

// Ksg: КСГ, the clinical-statistical (diagnosis-related) group.

#include <QDate>
#include <QWidget>

#include <functional>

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
class DateBox;

// "Доп. справочник по КСГ": the extra costs of the diagnosis-related
// groups valid on a date, and their file.
class TKsgExtraPage : public QWidget {
    Q_OBJECT
public:
    TKsgExtraPage(platform::fb::Database& database, BookTable& costs, QWidget* parent = nullptr);

    // The list valid on a date.
    void OpenDopKSG(const QDate& date);
    void BitBtn11Click(); // "Обновить справочник"
    void deKSGKeyPress(); // Enter in the date

    // Runs when the page stops being shown (the window's header comes back).
    std::function<void()> onHidden;

    DateBox* deKSG;
    QPushButton* BitBtn11;
    QProgressBar* progress;
    platform::widgets::DataGrid* grid;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    platform::fb::Database& database_;
    BookTable& costs_;
};

} // namespace refbooks
