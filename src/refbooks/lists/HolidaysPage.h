#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace core {
class SharedList;
}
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

// "Праздники": the holiday list with its file, and the per-institution
// exceptions behind the switch "Справочник исключений".
class THolidaysPage : public QWidget {
    Q_OBJECT
public:
    // `institutions` and `dayTypes`: the data module's LPUSQL and DAY_TYPE,
    // whose names the exception grid shows.
    THolidaysPage(platform::fb::Database& database, BookTable& holidays, BookTable& exceptions,
                  core::SharedList& institutions, core::SharedList& dayTypes,
                  QWidget* parent = nullptr);

    // The exceptions exist from 2010 on; earlier years have no switch.
    void setExceptionsAvailable(bool available);
    bool showsExceptions() const;

    void SpeedButton12Click(); // "Загрузить"
    void SpeedButton13Click(); // "Выгрузить"
    void btHolidayClick();
    void HOL_EXCEPTAfterPost();
    // Posts the rows left half-made in either list (the window is closing).
    void finishPending();

    QPushButton* SpeedButton12;
    QPushButton* SpeedButton13;
    QPushButton* btHoliday;
    QWidget* exceptionsPanel;
    QStackedWidget* pages;
    QProgressBar* progress;
    platform::widgets::DataGrid* holidayGrid;
    platform::widgets::DataGrid* exceptionGrid;
    RowButtons* holidayRows;
    RowButtons* exceptionRows;

private:
    platform::fb::Database& database_;
    BookTable& holidays_;
    BookTable& exceptions_;
    EditableColumnsModel* holidayModel_;
    EditableColumnsModel* exceptionModel_;
};

} // namespace refbooks
