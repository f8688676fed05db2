/*
 * Keeps a grid of radio buttons in step with a list of texts, using the button group's ids as list
 * positions so that reading and setting a choice need no search.
 */
#include "workbooks/form/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace workbooks {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)), columns_(columns) {
    // The grid must exist before setItems, which casts layout() to it.
    new QGridLayout(this);
    setItems(items);
}

void RadioGroup::setItems(const QStringList& items) {
    // buttons() hands back a copy of the list, so removing buttons does not disturb the walk.
    for (QAbstractButton* button : buttons_->buttons()) {
        buttons_->removeButton(button);
        delete button;
    }
    items_ = items;
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        button->setObjectName(objectName() + QString::number(i));
        buttons_->addButton(button, i);
        // Rows fill from the left: with 3 columns, item 4 lands in row 1, column 1.
        grid->addWidget(button, i / columns_, i % columns_);
    }
}

int RadioGroup::itemIndex() const {
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item chosen: the group must allow that for a moment.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) {
        button->setChecked(false);
    }
    buttons_->setExclusive(true);
}

} // namespace workbooks
