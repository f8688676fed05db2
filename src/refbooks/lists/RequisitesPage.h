#pragma once

#include <QHash>
#include <QVariant>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace platform::fb {
class Database;
}

namespace refbooks {

class BookTable;

// "Реквизиты": the requisites row of ZIZAD the window is positioned on (the
// fund, an insurer or the health authority). Edits stay pending until the
// window closes: "Записать" closes it with OK, and only then is the row
// stored.
class TRequisitesPage : public QWidget {
    Q_OBJECT
public:
    TRequisitesPage(platform::fb::Database& database, BookTable& requisites,
                    QWidget* parent = nullptr);

    // Shows the current row of the book and forgets unsaved changes. A row
    // that was not found shows nothing and cannot be edited, so that an edit
    // never lands on whichever row happened to be current.
    void load(bool found = true);
    // Stores the pending changes of the shown row; false (with the error
    // shown) when the engine refuses them.
    bool post();
    // Drops the pending changes.
    void cancel();

    QLineEdit* editor(const QString& column) const { return editors_.value(column); }

    QPushButton* SBSaveReq;

signals:
    // "Записать": the window closes with OK.
    void saveRequested();

private:
    platform::fb::Database& database_;
    BookTable& book_;
    QHash<QString, QLineEdit*> editors_;
    QVariant loadedId_;
    bool edited_ = false;
    bool found_ = false;
    bool loading_ = false;
};

} // namespace refbooks
