#pragma once

// DelLpu: the deletion of institutions (ЛПУ) but one.

#include <QDialog>
#include <QString>
#include <QVariant>

class QComboBox;
class QDialogButtonBox;
class QLabel;

namespace core {

class SharedList;
class ReportQueries;

// The dialog of the institution pruning: the user picks the institution to
// keep from the institution list.
class TfmDellpu : public QDialog {
    Q_OBJECT
public:
    // The combo lists NAME of the rows of `institutions` (LPUSQL) and starts
    // empty, so that nothing is chosen by mistake.
    explicit TfmDellpu(SharedList& institutions, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* lpucb;
    QDialogButtonBox* buttons;

    // ID of the chosen institution; invalid when none is chosen.
    QVariant chosenId() const;

private:
    SharedList& institutions_;
};

// Deletes every institution of the book LPU except `keepId` in one
// transaction (a failure deletes nothing and reaches the caller), then
// reopens the institution list. Returns the trimmed NAME of the first row of
// the reopened list.
QString KeepOnlyInstitution(ReportQueries& zrDBase, const QVariant& keepId);

// The menu command "удаление лишних лпу". Errors reach the caller after the
// dialog is freed.
void ShowDelLpu(ReportQueries& zrDBase, QWidget* parent = nullptr);

} // namespace core
