#pragma once

#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform::fb {
class Database;
}

namespace refbooks {

class BookTable;
class DateBox;
class TFormMESWork;

// "Реестр ветеранов ВОВ": the register of one month, its monthly loads and
// removals, and a search by name.
class TVeteransPage : public QWidget {
    Q_OBJECT
public:
    TVeteransPage(platform::fb::Database& database, BookTable& veterans, TFormMESWork& dates,
                  QWidget* parent = nullptr);

    // Shows the month of the date "Дата актуальности:".
    void OpenVeterans();
    void BitBtn5Click();       // "Обновить"
    void BitBtn6Click();       // "Удалить"
    void SpeedButton19Click(); // "Найти"

    DateBox* deActVet;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QLineEdit* EFamily;
    QLineEdit* EName;
    QLineEdit* EFather;
    QPushButton* SpeedButton19;
    QProgressBar* progress;

private:
    platform::fb::Database& database_;
    BookTable& veterans_;
    TFormMESWork& dates_;
};

} // namespace refbooks
