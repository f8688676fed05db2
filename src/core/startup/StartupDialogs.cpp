/*
 * Answers the start's questions with real windows. The database dialog lives only for one call and
 * its fields are copied out before it goes, while the splash is kept between calls: openSplash
 * creates it when needed, showStep writes to it, closeSplash destroys it. The conversion question
 * and the failure box hide a visible splash for as long as they are open.
 */
#include "core/startup/StartupDialogs.h"

#include "core/startup/ConnectU.h"
#include "core/startup/SelectYearU.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WaitWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace core {

namespace ui = platform::ui;

namespace {

// The splash stays on top of every window, so a box of the start would open
// under it and hide its reason: the splash steps aside while the box is up.
class SplashAside {
public:
    // Remembers the splash only if it is visible, so the destructor never shows one that was
    // absent or already hidden.
    explicit SplashAside(QWidget* splash)
        : splash_(splash != nullptr && splash->isVisible() ? splash : nullptr) {
        if (splash_) {
            splash_->hide();
        }
    }
    ~SplashAside() {
        if (splash_) {
            splash_->show();
        }
    }
    SplashAside(const SplashAside&) = delete;
    SplashAside& operator=(const SplashAside&) = delete;

private:
    // Becomes null by itself if the splash is destroyed while the box is open, so the destructor
    // does not touch a dead widget.
    QPointer<QWidget> splash_;
};

} // namespace

StartupDialogs::StartupDialogs() = default;

// Defined here because unique_ptr needs the full TfmConnect to delete it, and the header only
// declares that class.
StartupDialogs::~StartupDialogs() = default;

DatabaseChoice StartupDialogs::chooseDatabase(const DatabaseChoiceRequest& request) {
    TSelectYearForm dialog(request.loginMode);
    dialog.ComboBoxYears->addItems(request.captions);
    // Set even for "none", since a combo box selects its first item when filled. With three
    // captions, 2 is kept, while 3 or -1 gives an empty selection.
    dialog.ComboBoxYears->setCurrentIndex(request.preselected >= 0 &&
                                                  request.preselected < request.captions.size()
                                              ? request.preselected
                                              : -1);
    dialog.edUserName->setText(request.userName);
    DatabaseChoice choice;
    if (ui::execModal(dialog) != QDialog::Accepted) {
        return choice;
    }
    choice.accepted = true;
    choice.index = dialog.ComboBoxYears->currentIndex();
    choice.payMode = dialog.chosenPayMode();
    choice.userName = dialog.edUserName->text().trimmed();
    choice.password = dialog.edPassword->text();
    return choice;
}

void StartupDialogs::openSplash() {
    if (!splash_) {
        splash_ = std::make_unique<TfmConnect>();
    }
    splash_->show();
    // Draws at once; a blocking step that follows would keep the event loop from painting.
    splash_->repaint();
}

void StartupDialogs::showStep(const QString& step) {
    if (splash_) {
        splash_->showStep(step);
    }
}

void StartupDialogs::closeSplash() {
    splash_.reset();
}

bool StartupDialogs::approveConversion(const QString& question, const QString& title) {
    // Needs a name: an unnamed object would end at once and bring the splash back before the box
    // opens.
    const SplashAside aside(splash_.get());
    return ui::showMessage(ui::Message{question, title, ui::Icon::Information,
                                       ui::Button::Yes | ui::Button::No, ui::Button::Yes}) ==
           ui::Button::Yes;
}

void StartupDialogs::showFailure(const QString& text, const QString& title) {
    const SplashAside aside(splash_.get());
    ui::showMessage(ui::Message{text, title, ui::Icon::Error, ui::Button::Ok, ui::Button::Ok});
}

void StartupDialogs::waitOrEnd(const QString& title, const QString& text,
                               const std::function<void()>& step) {
    ui::waitOrEnd({title, text}, step);
}

} // namespace core
