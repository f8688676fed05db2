#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

namespace workbooks {

// A captioned group of exclusive radio buttons addressed by position, with
// no item chosen until one is (-1).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);

    void setItems(const QStringList& items);
    QStringList items() const { return items_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    int itemIndex() const;
    void setItemIndex(int index);

private:
    QStringList items_;
    QButtonGroup* buttons_;
    int columns_;
};

} // namespace workbooks
