#pragma once

#include <QRect>
#include <QSize>

class QApplication;
class QDialog;
class QScrollArea;
class QWidget;

namespace platform::widgets {

// The part of the screen a window may take: the available area of the
// screen its parent's window (or the window itself) is on.
QRect availableArea(const QWidget& window);

// A size no larger than the area, keeping room for the window's frame.
QSize boundedSize(QSize preferred, const QRect& area);

// The window at its opening size (bounded by the screen) and centred on its
// parent's window, or on the screen when it has none.
void placeWindow(QWidget& window, QSize preferred);

// Centres a top-level widget on its parent's window (for a window without a
// parent, the active window it is opened from; else the screen) without
// changing its size; it stays whole on the screen. The frame is centred, its
// title bar included, and centred again once a window manager that frames
// windows after they show has framed it.
void centreOnParent(QWidget& window);

// A dialog opens at one size every time: the preferred size (or its size
// hint at its first opening, when none is given), bounded by the screen,
// centred on its parent's window at each opening. Content that changes
// between openings does not change the size; the user's resizing does,
// for the rest of the session.
void keepDialogPlacement(QDialog& dialog, QSize preferred = {});

// From now on every window the application shows opens whole within the
// available area of its screen: no larger than the area (its frame
// included), moved in where it would cross an edge, and wide enough for its
// title where the screen allows. A window's own placement stands where it
// already fits; a window without one opens centred over the window it is
// opened from, as a dialog does.
void keepWindowsOnScreen(QApplication& app);

// The window's size and position brought within the available area of its
// screen, as keepWindowsOnScreen does when a window shows.
void fitOnScreen(QWidget& window);

// A frameless scroll area around content that may be taller (or wider)
// than a small screen: the window holding it can then open within the
// screen, and the content scrolls. On a large screen it asks for the
// content's whole size, so nothing scrolls there.
QScrollArea* scrollable(QWidget* content, QWidget* parent = nullptr);

} // namespace platform::widgets
