#pragma once

#include <QString>

namespace platform::os {

struct KeyState {
    bool shift = false;
    bool scrollLock = false;
};

// The keys as the user holds them now. Scroll Lock is read from the window
// system where it tells (Windows, X11, else the keyboard's LED); where
// nothing tells, it reads as off.
KeyState currentKeyState();

// For tests: while it lives, currentKeyState() answers the given state.
class KeyStateOverride {
public:
    explicit KeyStateOverride(KeyState state);
    ~KeyStateOverride();
    KeyStateOverride(const KeyStateOverride&) = delete;
    KeyStateOverride& operator=(const KeyStateOverride&) = delete;

private:
    const KeyState* previous_;
    KeyState state_;
};

// Makes the Russian ("RU") or the US English ("EN") keyboard layout active,
// the code in any case. False for any other code, or when the window system
// offers no such layout or no way to switch.
bool switchKeyboardLayout(const QString& code);

} // namespace platform::os
