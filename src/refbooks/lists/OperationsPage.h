/*
 * Declares a page that shows three books and reloads one of them from a file at the press of a
 * button. It keeps references to the database and the books, so these must outlive it.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace platform::fb {
class Database;
}

namespace refbooks {

class BookTable;

// "Операции, анастезия, осложнения": the three lists and their loads.
class TOperationsPage : public QWidget {
    Q_OBJECT
public:
    TOperationsPage(platform::fb::Database& database, BookTable& operations, BookTable& anaesthesia,
                    BookTable& complications, QWidget* parent = nullptr);

    void SpeedButton4Click();

    QRadioButton* rbOper;
    QRadioButton* rbAnest;
    QRadioButton* rbComp;
    // Read when a load runs: checked means the file is in the OEM code page.
    QCheckBox* CBOEM;
    QPushButton* SpeedButton4;
    QProgressBar* progress;

private:
    platform::fb::Database& database_;
    BookTable& operations_;
    BookTable& anaesthesia_;
    BookTable& complications_;
};

} // namespace refbooks
