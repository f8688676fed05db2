/*
 * Asks the X server about the Scroll Lock indicator and switches the keyboard group, calling
 * libX11 through function pointers. Both functions first get the shared pointer table from xlib(),
 * then open a Connection of their own, whose destructor closes it on whichever return is taken. A
 * missing library or display ends in nullopt or false. Where the XKB header is not found at build
 * time, stubs give those same answers.
 */
#include "platform/os/X11Keyboard.h"

#if defined(__linux__) && __has_include(<X11/XKBlib.h>)
#define TRELLANT_HAS_X11 1
#include <dlfcn.h>
#include <strings.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace platform::os::x11 {

#ifdef TRELLANT_HAS_X11
namespace {

// The few libX11 entry points we use, resolved once.
struct Xlib {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    Bool (*getNamedIndicator)(Display*, Atom, int*, Bool*, XkbIndicatorMapPtr, Bool*) = nullptr;
    XkbDescPtr (*allocKeyboard)() = nullptr;
    Status (*getNames)(Display*, unsigned int, XkbDescPtr) = nullptr;
    void (*freeKeyboard)(XkbDescPtr, unsigned int, Bool) = nullptr;
    char* (*getAtomName)(Display*, Atom) = nullptr;
    int (*freeMemory)(void*) = nullptr;
    Bool (*lockGroup)(Display*, unsigned int, unsigned int) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
};

// Function is deduced from the table member passed in, so the cast always takes that member's
// exact type and no signature is written twice.
template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const Xlib* loadXlib() {
    // The handle is never closed, because the pointers resolved from it stay in use after this
    // function returns.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        return nullptr;
    }
    static Xlib xlib;
    // The chain stops at the first missing symbol and leaves later members null. Such a
    // half-filled table is never handed out, so callers need not test single pointers.
    const bool complete = resolve(library, "XOpenDisplay", xlib.openDisplay) &&
                          resolve(library, "XCloseDisplay", xlib.closeDisplay) &&
                          resolve(library, "XInternAtom", xlib.internAtom) &&
                          resolve(library, "XkbGetNamedIndicator", xlib.getNamedIndicator) &&
                          resolve(library, "XkbAllocKeyboard", xlib.allocKeyboard) &&
                          resolve(library, "XkbGetNames", xlib.getNames) &&
                          resolve(library, "XkbFreeKeyboard", xlib.freeKeyboard) &&
                          resolve(library, "XGetAtomName", xlib.getAtomName) &&
                          resolve(library, "XFree", xlib.freeMemory) &&
                          resolve(library, "XkbLockGroup", xlib.lockGroup) &&
                          resolve(library, "XSync", xlib.sync);
    return complete ? &xlib : nullptr;
}

const Xlib* xlib() {
    // The static is initialised on the first call only, so a failed load is remembered as well and
    // not tried again.
    static const Xlib* loaded = loadXlib();
    return loaded;
}

// A display connection of our own for one question; Qt may run on another
// window system, or on none.
class Connection {
public:
    // A null name makes XOpenDisplay use the DISPLAY environment variable. The result may be null,
    // so callers check display() before using it.
    explicit Connection(const Xlib& lib) : lib_(lib), display_(lib.openDisplay(nullptr)) {}
    ~Connection() {
        if (display_) {
            lib_.closeDisplay(display_);
        }
    }
    // A copy would close the same display a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* display() const { return display_; }

private:
    const Xlib& lib_;
    Display* display_;
};

} // namespace

std::optional<bool> scrollLockOn() {
    const Xlib* lib = xlib();
    if (!lib) {
        return std::nullopt;
    }
    Connection connection(*lib);
    if (!connection.display()) {
        return std::nullopt;
    }
    // True means the atom is only looked up, not created: None comes back when the server doesn't
    // know the name, and so can have no such indicator.
    const Atom indicator = lib->internAtom(connection.display(), "Scroll Lock", True);
    int index = 0;
    Bool on = False;
    if (indicator == None ||
        !lib->getNamedIndicator(connection.display(), indicator, &index, &on, nullptr, nullptr)) {
        return std::nullopt;
    }
    return on == True;
}

bool lockGroupNamed(const std::string& namePrefix) {
    const Xlib* lib = xlib();
    if (!lib) {
        return false;
    }
    Connection connection(*lib);
    Display* display = connection.display();
    if (!display) {
        return false;
    }
    XkbDescPtr keyboard = lib->allocKeyboard();
    if (!keyboard) {
        return false;
    }
    int group = -1;
    if (lib->getNames(display, XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
        // The loop ends at the first match. With groups "English (US)" and "Russian", the prefix
        // "russian" gives group 1. An empty prefix compares zero characters and so takes the first
        // named group.
        for (int i = 0; i < XkbNumKbdGroups && group < 0; ++i) {
            const Atom atom = keyboard->names->groups[i];
            if (atom == None) {
                continue;
            }
            if (char* name = lib->getAtomName(display, atom)) {
                if (strncasecmp(name, namePrefix.c_str(), namePrefix.size()) == 0) {
                    group = i;
                }
                // Xlib allocated the name, so it goes back through XFree, matched or not.
                lib->freeMemory(name);
            }
        }
    }
    // Freed before the result is tested, so both returns below leave nothing allocated.
    lib->freeKeyboard(keyboard, XkbAllComponentsMask, True);
    if (group < 0 || !lib->lockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group))) {
        return false;
    }
    // XkbLockGroup only queues its request. The sync sends it and waits for the server to process
    // it before true is returned.
    lib->sync(display, False);
    return true;
}

#else

std::optional<bool> scrollLockOn() {
    return std::nullopt;
}

bool lockGroupNamed(const std::string&) {
    return false;
}

#endif

} // namespace platform::os::x11
