/*
 * Builds the main window and runs the database start-up inside its constructor, so a window that
 * finishes construction has an attached main database. A start that cannot go on leaves as a
 * ProgramExit carrying the exit code. The data module reports back through the setters at the end,
 * and its splash is freed when the window first shows.
 */
#include "core/MainFormU.h"

#include "core/CommonU.h"
#include "core/ConnectU.h"
#include "core/ProgramExit.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace core {

namespace ui = platform::ui;

TMainForm::TMainForm(const QString& programFolder, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Выбор отчета"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    ZrDBName = new QLabel(central);
    ZrDBName->setObjectName(QStringLiteral("ZrDBName"));
    layout->addWidget(ZrDBName);
    layout->addStretch();
    setCentralWidget(central);

    QMenu* analysis = menuBar()->addMenu(QStringLiteral("Анализ"));
    N49 = analysis->addAction(QStringLiteral("Анализ ГВВ"));
    N49->setObjectName(QStringLiteral("N49"));
    N49->setVisible(false);
    N59 = analysis->addAction(QStringLiteral("Выгрузка в файл"));
    N59->setObjectName(QStringLiteral("N59"));
    N59->setVisible(false);
    resize(900, 600);

    // Comes last because the start-up may call the setters below, which use the label and both
    // actions.
    FormCreate(programFolder);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate(const QString& programFolder) {
    DetailScrollOn = false;
    try {
        ZrDBase = new TZrDBase(*this, programFolder, this);
        ZrDBase->ZrDBaseCreate();
    } catch (const ProgramExit&) {
        throw;
    } catch (const std::exception&) {
        ui::showMessage(
            ui::Message{QStringLiteral("Проверьте правильность параметров подключения."),
                        QStringLiteral("Ошибка подключения!"), ui::Icon::Error, ui::Button::Ok,
                        ui::Button::Ok});
        throw ProgramExit(1);
    }
    // With no database to offer, the start-up returns normally and the program ends with code 0.
    if (!ZrDBase->MainSDB.isAttached()) {
        throw ProgramExit(0);
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event at every showing; the flag lets FormShow run once.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    ZrDBase->fmConnect.reset(); // the splash stays until the window first shows
}

void TMainForm::setAnalysisN49Visible(bool visible) {
    N49->setVisible(visible);
}

void TMainForm::setInputDataN59Visible(bool visible) {
    N59->setVisible(visible);
}

void TMainForm::setDatabaseName(const QString& name) {
    ZrDBName->setText(name);
}

} // namespace core
