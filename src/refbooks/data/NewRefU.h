/*
 * Declares the dialog for the two dated lists, whose pages share one tab widget, one data module
 * and one dates form passed in by the caller.
 */
#pragma once

#include <QDate>
#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class DateBox;
class TDM;
class TFormMESWork;

// The dated books of KSG costs and one-channel costs, made for one use.
class TfmNewRef : public QDialog {
    Q_OBJECT
public:
    // Tab indices, which must match the order in which the constructor adds the pages: four
    // placeholders take 0 to 3.
    enum Page { KsgPage = 4, OneChannelPage = 5 };

    TfmNewRef(TDM& dm, TFormMESWork& dates, QWidget* parent = nullptr);

    void Enter2NewRef(int page, const QString& caption);
    void OpenKSG(int number, const QDate& date);
    void OpenOnech(const QDate& date);

    void EditKSGChange();
    void deKSGChange();
    void btn2Click();
    void onechDAChange();
    void BitBtn11Click(); // "Обновить"
    void BitBtn10Click(); // "Удалить"

    QTabWidget* pcNRef;
    QLineEdit* EditKSG;
    DateBox* deKSG;
    QPushButton* btn2;
    platform::widgets::DataGrid* KSGGrid;
    DateBox* onechDA;
    QPushButton* BitBtn10;
    QPushButton* BitBtn11;
    QProgressBar* PBOnech;
    platform::widgets::DataGrid* ONECGrid;

private:
    void reopenKSG();
    TDM& dm_;
    TFormMESWork& dates_;
    // True while code fills the boxes; reopenKSG and onechDAChange then return without a query.
    bool settingUp_ = false;
};

} // namespace refbooks
