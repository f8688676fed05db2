/*
 * Opens real message boxes and file dialogs through WidgetResponder and plays the user from a
 * timer. The calls under test block in the dialog's own event loop, so each test first arms
 * whenModalShows and then makes the call, and the callback runs inside it. The callback copies
 * what the dialog shows into locals, then answers or closes it. The copies are compared once the
 * call has returned.
 */
#include "platform/ui/WidgetResponder.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace platform::ui;

namespace {

// Acts on the first modal window once it runs its own event loop. When that
// window is still open some seconds later it is reported and closed, so that
// a broken test fails instead of hanging.
void whenModalShows(std::function<void(QWidget*)> act) {
    // Owned by the application, not by the caller, because the poll can outlive the call that
    // started it. It removes itself through finish.
    auto* poll = new QTimer(qApp);
    // The lambda is not mutable, so the state it changes between ticks sits behind shared
    // pointers. The QPointer turns null when the window is destroyed, so a later tick cannot touch
    // a dead one.
    auto target = std::make_shared<QPointer<QWidget>>();
    auto acted = std::make_shared<bool>(false);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, target, acted, ticks, act] {
        const auto finish = [poll] {
            poll->stop();
            // Deleted later because this runs inside the timer's own timeout signal.
            poll->deleteLater();
        };
        if (!*acted) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                *acted = true;
                *ticks = 0;
                *target = modal;
                // Closing the window in here only asks its event loop to end; the loop returns
                // after this slot has.
                act(modal);
            } else if (++*ticks >= 500) {
                // No modal window came within 500 ticks, about five seconds. The poll just stops,
                // and the caller's checks find nothing recorded.
                finish();
            }
            return;
        }
        QWidget* window = target->data();
        // The window was answered. This tick may come only in the event loop of the next case's
        // dialog; as this poll has already acted, it ends here and leaves the new dialog to its
        // own timer.
        if (!window || !window->isVisible()) {
            finish();
            return;
        }
        if (++*ticks >= 500) {
            finish();
            ADD_FAILURE() << "a modal " << window->metaObject()->className()
                          << " stayed open: " << window->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(window)) {
                // A message box without an escape button ignores close(), while reject() ends its
                // loop all the same.
                dialog->reject();
            } else {
                window->close();
            }
        }
    });
    poll->start(10);
}

void pressKey(QWidget* target, Qt::Key key) {
    // Delivered straight to the target, so the window needs no keyboard focus. sendEvent does not
    // take ownership, which is why the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// Compares the whole text, so a mnemonic ampersand in a caption would prevent a match. A null
// result is not checked by the click case below, which needs the exact caption.
QAbstractButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            return button;
        }
    }
    return nullptr;
}

struct SeenBox {
    QString title;
    QString text;
    // Starts as NoIcon so that a box that was never seen fails the check for Question.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
};

} // namespace

TEST(WidgetResponder, MessageBoxShowsRussianButtonsAndMapsThePressedOne) {
    // Escape and closing the window map to Cancel where it is offered, otherwise to No, and to Ok
    // when that is the only button. The yes/no/cancel case has Yes as default, to show that Escape
    // does not take the default. The Enter case has Cancel as default, so returning Ok would fail
    // it.
    const struct {
        const char* name;
        Buttons buttons;
        Button defaultButton;
        std::function<void(QMessageBox*)> user;
        Button expected;
    } cases[] = {
        {"click Да", Button::Yes | Button::No, Button::NoButton,
         [](QMessageBox* box) { buttonCaptioned(box, QStringLiteral("Да"))->click(); },
         Button::Yes},
        {"escape on yes/no", Button::Yes | Button::No, Button::NoButton,
         [](QMessageBox* box) { pressKey(box, Qt::Key_Escape); }, Button::No},
        {"escape on yes/no/cancel", Button::Yes | Button::No | Button::Cancel, Button::Yes,
         [](QMessageBox* box) { pressKey(box, Qt::Key_Escape); }, Button::Cancel},
        {"window closed", Button::Ok | Button::Cancel, Button::Ok,
         [](QMessageBox* box) { box->close(); }, Button::Cancel},
        {"enter takes the default", Button::Ok | Button::Cancel, Button::Cancel,
         [](QMessageBox* box) { pressKey(box, Qt::Key_Return); }, Button::Cancel},
        {"escape on ok only", Button::Ok, Button::NoButton,
         [](QMessageBox* box) { pressKey(box, Qt::Key_Escape); }, Button::Ok},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        // Capturing locals by reference works because message() below blocks until the box is
        // answered.
        whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failed assertion leaves only this lambda, not the test; the box then stays open
            // until the poll reports and rejects it.
            ASSERT_NE(box, nullptr);
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            for (QAbstractButton* button : box->buttons()) {
                seen.captions.append(button->text());
            }
            // Comes last because it closes the box, and everything has to be read before that.
            c.user(box);
        });
        Message message;
        // The angle brackets look like markup. text() gives back the string as it was set, so
        // escaping or altering it would fail the comparison below.
        message.text = QStringLiteral("Сохранить <изменения>?");
        message.title = QStringLiteral("Подтверждение");
        message.icon = Icon::Question;
        message.buttons = c.buttons;
        message.defaultButton = c.defaultButton;

        EXPECT_EQ(WidgetResponder().message(message, nullptr), c.expected) << c.name;
        EXPECT_EQ(seen.title, message.title) << c.name;
        EXPECT_EQ(seen.text, message.text) << c.name;
        EXPECT_EQ(seen.icon, QMessageBox::Question) << c.name;
        for (const QString& caption : seen.captions) {
            EXPECT_TRUE(QStringList({"Да", "Нет", "OK", "Отмена"}).contains(caption))
                << c.name << ": " << caption.toStdString();
        }
    }
}

TEST(WidgetResponder, EmptyTitleShowsTheApplicationName) {
    QString title;
    whenModalShows([&](QWidget* modal) {
        title = modal->windowTitle();
        modal->close();
    });
    Message message;
    message.text = QStringLiteral("Текст без заголовка");
    WidgetResponder().message(message, nullptr);
    // Without this check, two empty strings would pass the comparison that follows.
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
}

// Only how the dialog is set up is checked: what a real dialog hands back
// depends on its folder model, which it reads in the background.
TEST(WidgetResponder, FileDialogsAreSetUpForTheirKind) {
    testsupport::TempDir dir;
    // The suffix comes from the first pattern of the first filter, and only when saving: "*.xlsx
    // *.xls" gives xlsx, "*" gives none, and the Open case gets none although its filter names
    // *.dbf.
    const struct {
        FileDialogKind kind;
        QString filter;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
        QString defaultSuffix; // what a name typed without one gets
    } cases[] = {
        {FileDialogKind::Open, QStringLiteral("dBase (*.dbf)"), QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile, QString()},
        {FileDialogKind::Save, QStringLiteral("Книга Excel (*.xlsx *.xls);;Все файлы (*)"),
         QFileDialog::AcceptSave, QFileDialog::AnyFile, QStringLiteral("xlsx")},
        {FileDialogKind::Save, QStringLiteral("Все файлы (*)"), QFileDialog::AcceptSave,
         QFileDialog::AnyFile, QString()},
        {FileDialogKind::Folder, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory,
         QString()},
    };
    for (const auto& c : cases) {
        struct {
            QFileDialog::AcceptMode acceptMode{};
            QFileDialog::FileMode fileMode{};
            QString title;
            QString directory;
            QString defaultSuffix;
        } seen;
        whenModalShows([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            seen.acceptMode = dialog->acceptMode();
            seen.fileMode = dialog->fileMode();
            seen.title = dialog->windowTitle();
            seen.directory = dialog->directory().absolutePath();
            seen.defaultSuffix = dialog->defaultSuffix();
            // Rejecting is what makes fileDialog() return, and why an empty path is expected from
            // it below.
            dialog->reject();
        });
        FileDialogRequest request;
        request.kind = c.kind;
        request.title = QStringLiteral("Выбор");
        request.directory = dir.path();
        request.filter = c.filter;

        EXPECT_EQ(WidgetResponder().fileDialog(request, nullptr), QString())
            << c.filter.toStdString();
        EXPECT_EQ(seen.acceptMode, c.acceptMode) << c.filter.toStdString();
        EXPECT_EQ(seen.fileMode, c.fileMode) << c.filter.toStdString();
        EXPECT_EQ(seen.title, request.title);
        EXPECT_EQ(seen.directory, dir.path());
        EXPECT_EQ(seen.defaultSuffix, c.defaultSuffix) << c.filter.toStdString();
    }
}
