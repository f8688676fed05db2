#pragma once

// MESWork: work with the dated books of МЭС, the standards of care.

#include <QDialog>

class QCheckBox;
class QLabel;
class QTabWidget;

namespace refbooks {

class DateBox;

// "Работа со справочниками": the dates of a load or a deletion on a date,
// one page per use. Created once and reused; its dates keep what was last
// entered.
class TFormMESWork : public QDialog {
    Q_OBJECT
public:
    enum Page { EraseMES = 0, LoadMES = 1, EraseKoiki = 2, LoadKoiki = 3, Veterans = 4 };

    explicit TFormMESWork(QWidget* parent = nullptr);

    // Shows only the given page, runs the dialog and returns its result.
    int EnterToFormMES(int page);

    void CBEraseMESClick();
    void CBEraseKoikiClick();
    // Puts back the texts of pages 0 and 1 that other books change while
    // they use them.
    void restoreTexts();

    QTabWidget* PageControlMES;
    DateBox* DEEraseMES;
    QCheckBox* CBEraseMES;
    QLabel* LEraseMES;
    DateBox* DEFrom;
    DateBox* DETo;
    QLabel* LLoadMES;
    QLabel* LLoadNote;
    DateBox* DEEraseKoiki;
    QCheckBox* CBEraseKoiki;
    DateBox* DEFromKoiki;
    DateBox* DEToKoiki;
    QLabel* LVOV;
    DateBox* dtVOV;
    QCheckBox* CBEraseVOV;
};

} // namespace refbooks
