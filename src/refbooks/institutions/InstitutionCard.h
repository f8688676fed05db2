#pragma once

#include <QVariantMap>

#include <QHash>
#include <QVariant>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class SharedLists;
}
namespace platform::sheet {
class Worksheet;
}

namespace refbooks {

class BookTable;
struct CardField;

// Writes the requisites into the sheet of "GUZO\LPU.xlt"; `valueOf` gives
// the text of a column of LPU or of a looked-up name ("RAYON.NAME", ...).
void fillInstitutionSheet(platform::sheet::Worksheet& sheet,
                          const std::function<QString(const QString&)>& valueOf);

// The institution card: the requisites of the current institution on two
// pages, added, saved and deleted from the first.
class TInstitutionCard : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    TInstitutionCard(core::SharedLists& dataModule, BookTable& institutions,
                     BookTable& readOnlyCopy, QWidget* pageParent);

    // The card shows the current row of the institution book; false when
    // the institution is not there.
    void load();
    // Drops unsaved changes (the window is closing).
    void cancel();

    void SBAddClick();
    // True when the row was stored (or there was nothing to store).
    bool SBSaveClick();
    void SBEraseClick();
    void B1Click(int which); // 0..3: DIR, DIRDN, DIRDOM, DIRDNST
    void SpeedButton18Click();

    // Whether this workstation and this connection may delete institutions.
    bool mayDelete();
    State state() const { return state_; }
    QWidget* editor(const QString& column) const { return editors_.value(column); }
    // The value typed for a column as it would be stored.
    QVariant typedValue(const QString& column, bool* ok = nullptr) const;

    QWidget* firstPage;
    QWidget* secondPage;
    QPushButton* SBAdd;
    QPushButton* SBSave;
    QPushButton* SBErase;
    QPushButton* SpeedButton18;

signals:
    // After a post or a deletion: the window closes.
    void closeRequested();

private:
    QWidget* makeEditor(const CardField& field);
    void fillChoices();
    void setState(State state);
    void edited();
    void afterPost(const QVariant& institution);
    QString choiceName(const QString& column, const QVariant& key) const;

    core::SharedLists& dm_;
    BookTable& book_;
    BookTable& copy_;
    QHash<QString, QWidget*> editors_;
    QVariant loadedId_;
    QVariantMap loaded_; // the row's stored columns as the card read them
    State state_ = State::Browse;
    bool loading_ = false;
    QString lastFolder_;
};

} // namespace refbooks
