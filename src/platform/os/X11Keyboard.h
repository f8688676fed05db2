#pragma once

#include <optional>
#include <string>

// The X11 keyboard, reached through libX11 loaded at run time, so that the
// program neither links against X11 nor needs an X server to start.
namespace platform::os::x11 {

// Nothing when there is no X display or no Scroll Lock indicator.
std::optional<bool> scrollLockOn();

// Locks the first keyboard group whose name starts with the prefix
// ("Russian", "English"), ignoring case; false when there is none.
bool lockGroupNamed(const std::string& namePrefix);

} // namespace platform::os::x11
