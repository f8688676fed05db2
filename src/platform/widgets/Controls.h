#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

// Small makers for the controls the windows build by hand. Every control
// gets an object name: tests and scripted answers find controls by it.
namespace platform::widgets {

template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption);
// A button that Enter in its dialog never presses: the dialogs whose Enter
// moves between fields or runs a search of its own use these.
QPushButton* buttonWithoutDefault(QWidget* parent, const char* name, const QString& caption);
// A button with no command of its own: pressing it only opens the menu.
QToolButton* menuButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu);
QLabel* label(QWidget* parent, const char* name, const QString& text = {});
QRadioButton* radio(QWidget* parent, const char* name, const QString& caption);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption);
QLineEdit* lineEdit(QWidget* parent, const char* name);
// A read-only box that shows a value: it asks its row for the width of its
// text (so a long name gets the room a short code does not need), shows the
// text from its start when it is cut, and then offers the whole text as its
// tooltip.
QLineEdit* valueBox(QWidget* parent, const QString& name);

// Appends a row to a form grid: the caption in the first column, then one
// box per key side by side in the second, made by makeBox; a key "~text"
// puts the caption "text" between the boxes. Returns the row's caption.
QLabel* captionedRow(QGridLayout& grid, const QString& caption, const QStringList& keys,
                     const std::function<QWidget*(const QString& key)>& makeBox);

// Runs a callback whenever the watched control takes the focus; install it
// as an event filter of that control, which it should be a child of.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QObject* parent, std::function<void()> onFocus);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onFocus_;
};

} // namespace platform::widgets
