#pragma once

#include "core/ZrDBaseU.h"

#include <QMainWindow>

class QAction;
class QLabel;

namespace core {

// The main window. Its creation runs the start-up through the data module,
// which it owns.
class TMainForm : public QMainWindow, public MainWindowHooks {
    Q_OBJECT
public:
    // programFolder: where the settings file and the marker files lie.
    explicit TMainForm(const QString& programFolder, QWidget* parent = nullptr);
    ~TMainForm() override;

    TZrDBase* ZrDBase = nullptr;
    QLabel* ZrDBName;
    QAction* N49; // analysis item shown by the Ext/GVV setting
    QAction* N59; // "Выгрузка в файл", shown when the data-entry workbook exists

    void setAnalysisN49Visible(bool visible) override;
    void setInputDataN59Visible(bool visible) override;
    void setDatabaseName(const QString& name) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const QString& programFolder);
    void FormShow();

    bool shownOnce_ = false;
};

} // namespace core
