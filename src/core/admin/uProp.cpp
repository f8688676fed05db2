/*
 * Lets the user view and change two folders that the register object holds: the one of the
 * hospital database and the one of the insured-persons tables. The edits are filled from that
 * object whenever the dialog is shown or activated, and the "..." buttons replace an edit's text
 * with the folder of a picked file. Nothing reaches the register object until "Принять" is
 * pressed, so "Отмена" simply drops the texts.
 */
#include "core/admin/uProp.h"

#include "core/data/InsuredRegister.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace core {

// Both separators count and the later one wins; lastIndexOf gives -1 for one that is absent. In
// "C:\base\polis.dbf" the last separator is at 7, so the first 8 characters, "C:\base\", are
// returned.
QString FolderOfFile(const QString& fileName) {
    const qsizetype last =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return last < 0 ? QString() : fileName.left(last + 1);
}

TfmProp::TfmProp(InsuredRegister& zrDBase, QWidget* parent) : QDialog(parent), zr_(zrDBase) {
    setObjectName(QStringLiteral("fmProp"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setModal(true);

    auto* grid = new QGridLayout(this);
    // Builds one folder setting and stores the new widgets in the members passed by reference.
    // Each setting takes two grid rows, the caption above the edit and its button: setting 0 uses
    // rows 0 and 1, setting 1 rows 2 and 3, which is why the bottom buttons go to row 4.
    const auto folderRow = [this, grid](int row, const QString& name, const QString& caption,
                                        QLabel*& label, QLineEdit*& edit, QPushButton*& button,
                                        const QString& buttonName) {
        label = new QLabel(caption, this);
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMinimumWidth(360);
        label->setBuddy(edit);
        button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(buttonName);
        button->setFixedWidth(28);
        // Buttons of a dialog are auto-default otherwise, and Enter could open the file choice
        // instead of pressing "Принять".
        button->setAutoDefault(false);
        grid->addWidget(label, row * 2, 0, 1, 2);
        grid->addWidget(edit, row * 2 + 1, 0);
        grid->addWidget(button, row * 2 + 1, 1);
    };
    folderRow(0, QStringLiteral("lbledt1"), QStringLiteral("Путь к базе стационара"), lbledt1Label,
              lbledt1, btn1, QStringLiteral("btn1"));
    folderRow(1, QStringLiteral("lbledt2"), QStringLiteral("Путь к POLIS.DBF"), lbledt2Label,
              lbledt2, btn4, QStringLiteral("btn4"));

    btn2 = new QPushButton(QStringLiteral("Принять"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setDefault(true);
    btn3 = new QPushButton(QStringLiteral("Отмена"), this);
    btn3->setObjectName(QStringLiteral("btn3"));
    btn3->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn2);
    buttons->addWidget(btn3);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(btn1, &QPushButton::clicked, this, &TfmProp::btn1Click);
    connect(btn4, &QPushButton::clicked, this, &TfmProp::btn4Click);
    connect(btn2, &QPushButton::clicked, this, &TfmProp::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &QDialog::reject);
}

// The base class handles the event first and its answer is returned unchanged; filling the edits
// is only an addition.
bool TfmProp::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // Offscreen and under a test's modal handler no activation arrives, so
    // being shown counts as one too.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        FormActivate();
    }
    return handled;
}

void TfmProp::FormActivate() {
    lbledt1->setText(zr_.StacionarPath());
    lbledt2->setText(zr_.POLIS().folder());
}

bool TfmProp::SetPath(QString& path) {
    const QString chosen = platform::ui::openFileName(QString(), path, QString(), this);
    if (chosen.isEmpty()) {
        return false;
    }
    // Only the folder is kept; the picked file's name is dropped, so any file in the right folder
    // will do.
    path = FolderOfFile(chosen);
    return true;
}

void TfmProp::btn1Click() {
    // SetPath works on a copy, so a cancelled choice leaves the edit's text as it is.
    QString path = lbledt1->text();
    if (SetPath(path)) {
        lbledt1->setText(path);
    }
}

void TfmProp::btn4Click() {
    QString path = lbledt2->text();
    if (SetPath(path)) {
        lbledt2->setText(path);
    }
}

void TfmProp::btn2Click() {
    // Stored exactly as typed: a folder is only a path, checked when next used.
    zr_.changeStacionarPath(lbledt1->text());
    // The archive lies beside the register: both cursors on it follow.
    zr_.changeInsuredFolder(lbledt2->text());
    accept();
}

// The result of the dialog isn't needed: btn2Click has already stored the folders by the time it
// closes.
void ShowPropDialog(InsuredRegister& zrDBase, QWidget* parent) {
    TfmProp dialog(zrDBase, parent);
    platform::ui::execModal(dialog);
}

} // namespace core
