/*
 * Turns the program's own message and file requests into Qt's modal windows and maps the outcome
 * back. One button table serves both directions: it decides which buttons a box gets and in what
 * order they are added, and it translates the pressed one back into the program's value. Without a
 * QApplication no window is created: the request goes to the log, a box gets its closing answer
 * and a file dialog an empty name.
 */
#include "platform/ui/WidgetResponder.h"

#include <QApplication>
#include <QDebug>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <array>

namespace platform::ui {
namespace {

// Ties the program's button to Qt's button and to the caption shown. A button without a row in the
// table below would be neither added to a box nor recognised when pressed.
struct ButtonFace {
    Button button;
    QMessageBox::StandardButton standard;
    const char16_t* caption;
};

// The order in which Windows lays the buttons out, with the captions of a
// Russian Windows; QMessageBox would otherwise show Qt's English texts.
constexpr std::array<ButtonFace, 7> kButtonFaces = {{
    {Button::Yes, QMessageBox::Yes, u"Да"},
    {Button::No, QMessageBox::No, u"Нет"},
    {Button::Ok, QMessageBox::Ok, u"OK"},
    {Button::Abort, QMessageBox::Abort, u"Прервать"},
    {Button::Retry, QMessageBox::Retry, u"Повторить"},
    {Button::Ignore, QMessageBox::Ignore, u"Пропустить"},
    {Button::Cancel, QMessageBox::Cancel, u"Отмена"},
}};

// An empty set becomes Ok, so that a box has a button to press and the closing answer is one it
// offers.
Buttons offeredButtons(const Message& message) {
    return message.buttons == Buttons() ? Buttons(Button::Ok) : message.buttons;
}

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

bool widgetsAvailable() {
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication or QGuiApplication; widgets need a QApplication.
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

QWidget* ownerWindow(QWidget* parent) {
    // Without a given parent the dialog belongs to the window in use. That may be null as well,
    // and the dialog then stands alone.
    return parent ? parent : QApplication::activeWindow();
}

QString windowTitle(const QString& title) {
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

// "Excel (*.xlsx *.xls)" gives "xlsx": the suffix a typed name without one
// should get, as a Windows save dialog adds it.
QString firstSuffix(const QString& nameFilter) {
    // Compiled once and kept between calls. A filter such as "All files (*)" has no dot after the
    // star, so nothing matches and the empty suffix leaves a typed name as it is.
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9_]+))"));
    const QRegularExpressionMatch match = pattern.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

void prepare(QFileDialog& dialog, FileDialogKind kind) {
    switch (kind) {
    case FileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The signal below reports only later choices, so the suffix of the filter selected at the
        // start is set here.
        dialog.setDefaultSuffix(firstSuffix(dialog.selectedNameFilter()));
        // Follows the filter the user picks: after a change from "Excel (*.xlsx)" to "dBase
        // (*.dbf)", a typed "report" is saved as "report.dbf" instead of "report.xlsx".
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString& filter) { dialog.setDefaultSuffix(firstSuffix(filter)); });
        break;
    case FileDialogKind::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
}

} // namespace

Button closingAnswer(Buttons buttons) {
    // The order is the preference: Yes|No|Cancel gives Cancel, while Yes|No gives No.
    for (Button button : {Button::Cancel, Button::No, Button::Abort}) {
        if (buttons.testFlag(button)) {
            return button;
        }
    }
    // Reached when none of the three is offered. The table's order then decides: Ok|Retry gives
    // Ok, because its row comes before Retry's.
    for (const ButtonFace& face : kButtonFaces) {
        if (buttons.testFlag(face.button)) {
            return face.button;
        }
    }
    return Button::Ok;
}

Button WidgetResponder::message(const Message& message, QWidget* parent) {
    const Buttons buttons = offeredButtons(message);
    if (!widgetsAvailable()) {
        qWarning().noquote() << windowTitle(message.title) << ":" << message.text;
        return closingAnswer(buttons);
    }

    QMessageBox box(ownerWindow(parent));
    box.setWindowTitle(windowTitle(message.title));
    box.setIcon(boxIcon(message.icon));
    // Texts carry names and data from the database; "<" in them is not markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);

    for (const ButtonFace& face : kButtonFaces) {
        if (!buttons.testFlag(face.button)) {
            continue;
        }
        QPushButton* pushButton = box.addButton(face.standard);
        // The standard button brings Qt's role and identity along; only its caption is replaced,
        // so standardButton() still recognises it after the box closes.
        pushButton->setText(QString::fromUtf16(face.caption));
        if (face.button == message.defaultButton) {
            box.setDefaultButton(pushButton);
        }
        // Naming the escape button makes Esc and the title bar's close give the same answer as a
        // run without windows, instead of leaving the choice to Qt.
        if (face.button == closingAnswer(buttons)) {
            box.setEscapeButton(pushButton);
        }
    }

    box.exec();
    // When no button was clicked this is NoButton, which matches no row, and the closing answer at
    // the end applies.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const ButtonFace& face : kButtonFaces) {
        if (face.standard == pressed && buttons.testFlag(face.button)) {
            return face.button;
        }
    }
    return closingAnswer(buttons);
}

QString WidgetResponder::fileDialog(const FileDialogRequest& request, QWidget* parent) {
    if (!widgetsAvailable()) {
        qWarning().noquote() << "file dialog without a window system:" << request.title;
        return {};
    }
    QFileDialog dialog(ownerWindow(parent), request.title, request.directory, request.filter);
    prepare(dialog, request.kind);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = dialog.selectedFiles();
    // The modes set in prepare() allow a single choice, so the first entry is the whole answer.
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace platform::ui
