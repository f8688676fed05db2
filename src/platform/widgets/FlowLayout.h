#pragma once

#include <QLayout>
#include <QList>

namespace platform::widgets {

// Lays its items out in a row and starts a new row where the next item would
// not fit, so that a bar of buttons stays whole in a narrow window instead
// of squeezing its captions. Items keep their size hints; a stretch item
// (addStretch) pushes the items after it to the right end of their row.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // Pushes what follows to the right end of its row.
    void addStretch();
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items within rect (or only measures, when apply is false)
    // and returns the height used.
    int arrange(const QRect& rect, bool apply) const;
    int gap() const;

    QList<QLayoutItem*> items_;
};

} // namespace platform::widgets
