#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace reg {

// "Колонки": ticks which columns of a grid are shown. The owner fills it
// with titles and visibility and reads the ticks back after OK.
class TfmColumns : public QDialog {
    Q_OBJECT
public:
    explicit TfmColumns(QWidget* parent = nullptr);

    QListWidget* ColList;
    QPushButton* btnShow;   // "Отобразить"
    QPushButton* btnHide;   // "Скрыть"
    QPushButton* btnInvert; // "Инвертировать"
    QPushButton* btnNone;   // "Сбросить все"
    QPushButton* btnAll;    // "Установить все"
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Runs the dialog on the titles with their visibility; on OK the new
    // visibility of each title, on Cancel an empty list.
    QList<bool> Choose(const QStringList& titles, const QList<bool>& visible);

    void setItems(const QStringList& titles, const QList<bool>& visible);
    QList<bool> ticks() const;
    void UpdateButtons();
    void ShowClick();
    void HideClick();
    void InvertClick();
    void SetAll(bool ticked);
};

} // namespace reg
