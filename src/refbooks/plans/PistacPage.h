#pragma once

#include <QHash>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::fb {
class Database;
}

namespace refbooks {

class BookTable;

// "Плановые показатели по стационару": the general plan row of the current
// institution and type of care, edited field by field.
class TPistacPage : public QWidget {
    Q_OBJECT
public:
    TPistacPage(platform::fb::Database& db, BookTable& pistac, QWidget* parent = nullptr);

    // The window opened the page: the row is shown (an empty one when the
    // institution has none yet) and the total recomputed.
    void prepare(int lpu, int careType);
    // The window closes: a changed or new row is written; a failure drops it.
    void finish();
    // Writes the row; false (and said why) when it fails.
    bool post();
    bool isModified() const { return modified_; }

    // "Итого по статьям": the five articles as shown now.
    void DBEdit27Exit();
    double total() const { return total_; }
    void BitBtn9Click();  // export
    void BitBtn10Click(); // import

    QLineEdit* edit(const QString& column) const { return edits_.value(column); }
    QLabel* CETotal;
    QPushButton* BitBtn9;
    QPushButton* BitBtn10;
    QPushButton* saveButton;

private:
    void load();
    QVariantMap values() const;
    QVariantMap readValues() const;

    platform::fb::Database& db_;
    BookTable& pistac_;
    QHash<QString, QLineEdit*> edits_;
    std::optional<int> id_;
    int lpu_ = 0;
    int careType_ = 0;
    bool modified_ = false;
    bool loading_ = false;
    double total_ = 0;
};

} // namespace refbooks
