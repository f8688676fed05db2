/*
 * Prunes the book of institutions down to the one the user picks. ShowDelLpu runs the modal dialog
 * over the shared institution list, takes the ID behind the chosen row and hands it to
 * KeepOnlyInstitution, which deletes the rest and reopens that same list. The dialog itself only
 * reads the list, so cancelling, or pressing OK with nothing chosen, ends the command with the
 * data untouched.
 */
#include "core/admin/uDelLpu.h"

#include "core/data/ReportQueries.h"
#include "platform/fb/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

TfmDellpu::TfmDellpu(SharedList& institutions, QWidget* parent)
    : QDialog(parent), institutions_(institutions) {
    setObjectName(QStringLiteral("fmDellpu"));
    setWindowTitle(QStringLiteral("Удаление лишних ЛПУ"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Выберите своё лечебное учреждение и нажмите OK."), this);
    Label2 = new QLabel(QStringLiteral("Все ЛПУ, кроме выбранного, будут удалены из справочника."),
                        this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);

    lpucb = new QComboBox(this);
    lpucb->setObjectName(QStringLiteral("lpucb"));
    lpucb->setModel(institutions.dataSource());
    lpucb->setModelColumn(std::max(0, institutions.table().columnIndex(QStringLiteral("NAME"))));
    lpucb->setMaxVisibleItems(25);
    // Setting a model makes the combo select a row by itself, so the choice is cleared once the
    // model is in place.
    lpucb->setCurrentIndex(-1);
    layout->addWidget(lpucb);

    buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The combo's row doubles as the row of the list's table, so the list must not be reopened or
// reordered between the choice and this call. A row whose NAME is blank counts as no choice.
QVariant TfmDellpu::chosenId() const {
    const int row = lpucb->currentIndex();
    if (lpucb->currentText().isEmpty() || row < 0 || row >= institutions_.rowCount()) {
        return {};
    }
    return institutions_.table().value(row, QStringLiteral("ID"));
}

QString KeepOnlyInstitution(ReportQueries& zrDBase, const QVariant& keepId) {
    {
        // Nothing is deleted unless everything is; the transaction rolls back
        // when it goes out of scope uncommitted.
        platform::fb::Transaction transaction(zrDBase.MainSDB());
        zrDBase.delLpu().setParam(QStringLiteral("id"), keepId);
        zrDBase.delLpu().exec(&transaction);
        transaction.commit();
    }
    // The transaction's block has ended, so the list is read again from the committed state. A
    // failed deletion throws past this point and leaves the list as it was.
    SharedList& list = *zrDBase.LPUSQL();
    list.close();
    list.open(zrDBase.MainSDB());
    return list.isEmpty() ? QString() : list.table().text(0, QStringLiteral("NAME")).trimmed();
}

void ShowDelLpu(ReportQueries& zrDBase, QWidget* parent) {
    TfmDellpu dialog(*zrDBase.LPUSQL(), parent);
    if (platform::ui::execModal(dialog) != QDialog::Accepted) {
        return;
    }
    const QVariant id = dialog.chosenId();
    // OK closes the dialog even when nothing is chosen; the command then ends without a message.
    if (!id.isValid() || id.isNull()) {
        return;
    }
    const QString kept = KeepOnlyInstitution(zrDBase, id);
    platform::ui::information(QStringLiteral("Все ЛПУ, кроме %1, были успешно удалены").arg(kept),
                              QStringLiteral("Информация"), parent);
}

} // namespace core
