#include "platform/widgets/Controls.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace platform::widgets {

QLabel* captionedRow(QGridLayout& grid, const QString& caption, const QStringList& keys,
                     const std::function<QWidget*(const QString& key)>& makeBox) {
    const int row = grid.rowCount();
    auto* label = new QLabel(caption);
    grid.addWidget(label, row, 0);
    auto* boxes = new QHBoxLayout;
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1Char('~'))) {
            boxes->addWidget(new QLabel(key.mid(1)));
        } else {
            boxes->addWidget(makeBox(key), 1);
        }
    }
    grid.addLayout(boxes, row, 1);
    return label;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption) {
    return named(new QPushButton(caption, parent), name);
}

QPushButton* buttonWithoutDefault(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = pushButton(parent, name, caption);
    button->setAutoDefault(false);
    return button;
}

QToolButton* menuButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu) {
    auto* button = named(new QToolButton(parent), name);
    button->setText(caption);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    return named(new QLabel(text, parent), name);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption) {
    return named(new QRadioButton(caption, parent), name);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    return named(new QCheckBox(caption, parent), name);
}

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    return named(new QLineEdit(parent), name);
}

FocusWatcher::FocusWatcher(QObject* parent, std::function<void()> onFocus)
    : QObject(parent), onFocus_(std::move(onFocus)) {}

bool FocusWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        onFocus_();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform::widgets
