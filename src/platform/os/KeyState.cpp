#include "platform/os/KeyState.h"

#include "platform/os/X11Keyboard.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform::os {
namespace {

const KeyState* overridden = nullptr;

#ifndef Q_OS_WIN
// The kernel lights the keyboard's LED as the window system asks, which also
// covers window systems that do not tell applications the lock state.
bool scrollLockLedOn() {
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList({QStringLiteral("*::scrolllock")}, QDir::Dirs);
    for (const QString& name : names) {
        QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed().toInt() > 0) {
            return true;
        }
    }
    return false;
}

bool scrollLockIndicatorOn() {
    if (const std::optional<bool> x11State = x11::scrollLockOn()) {
        return *x11State;
    }
    return scrollLockLedOn();
}

// Most X keymaps bind Scroll Lock to no modifier, so its indicator never
// lights however often the key is pressed. The program therefore also
// counts the presses it sees itself, and trusts the indicator only once it
// has seen it lit.
class ScrollLockPresses final : public QObject {
public:
    bool toggledOn() const { return toggledOn_; }

protected:
    // A press reaches the window first and then travels on to the focused
    // widget and its parents; it is counted at the window only.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_ScrollLock && !key->isAutoRepeat()) {
                toggledOn_ = !toggledOn_;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool toggledOn_ = false;
};

ScrollLockPresses* scrollLockPresses = nullptr;

void watchScrollLockPresses() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        scrollLockPresses = new ScrollLockPresses;
        scrollLockPresses->setParent(application);
        application->installEventFilter(scrollLockPresses);
        QObject::connect(scrollLockPresses, &QObject::destroyed,
                         [] { scrollLockPresses = nullptr; });
    }
}
#endif

bool scrollLockOn() {
#ifdef Q_OS_WIN
    return (GetKeyState(VK_SCROLL) & 1) != 0;
#else
    static bool indicatorWorks = false;
    const bool indicator = scrollLockIndicatorOn();
    indicatorWorks = indicatorWorks || indicator;
    if (indicatorWorks) {
        return indicator;
    }
    return scrollLockPresses && scrollLockPresses->toggledOn();
#endif
}

bool shiftHeld() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace

#ifndef Q_OS_WIN
// From the application's start, so that presses before the first question count.
Q_COREAPP_STARTUP_FUNCTION(watchScrollLockPresses)
#endif

KeyState currentKeyState() {
    if (overridden) {
        return *overridden;
    }
    return {shiftHeld(), scrollLockOn()};
}

KeyStateOverride::KeyStateOverride(KeyState state) : previous_(overridden), state_(state) {
    overridden = &state_;
}

KeyStateOverride::~KeyStateOverride() {
    overridden = previous_;
}

bool switchKeyboardLayout(const QString& code) {
    const QString layout = code.trimmed().toUpper();
#ifdef Q_OS_WIN
    const wchar_t* id = layout == QLatin1String("RU")   ? L"00000419"
                        : layout == QLatin1String("EN") ? L"00000409"
                                                        : nullptr;
    return id && LoadKeyboardLayoutW(id, KLF_ACTIVATE) != nullptr;
#else
    if (layout == QLatin1String("RU")) {
        return x11::lockGroupNamed("Russian");
    }
    if (layout == QLatin1String("EN")) {
        return x11::lockGroupNamed("English");
    }
    return false;
#endif
}

} // namespace platform::os
