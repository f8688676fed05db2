// The register's sanction commands: one case through the sanctions dialog,
// the marked cases through the add dialog.

#include "core/data/CodeSets.h"
#include "core/data/ZrDBaseU.h"
#include "platform/ui/Dialogs.h"
#include "register/reestr/FormReestrU.h"
#include "register/reestr/ReestrSanctionCase.h"
#include "register/sanctions/AddSanktU.h"
#include "register/sanctions/SanktFormU.h"

namespace reg {

namespace ui = platform::ui;

// Handles the current row from start to end: connects the acts database, fills and shows the
// sanctions dialog, stores the resulting expertise code, then refreshes and returns to the same
// case.
void TFormReestr::N32Click() {
    if (currentRow() < 0) {
        return;
    }
    core::acts::ActsDatabase* acts = zrDBase_.con1();
    if (zrDBase_.AktDBConfigured() && acts && !acts->isOpen()) {
        try {
            acts->open();
        } catch (const std::exception&) {
            // A failed connection is reported but does not end the command; the code below still
            // runs.
            acts->close();
            ui::showMessage(ui::Message{QStringLiteral("Не удалось подключиться к базе актов."),
                                        QStringLiteral("Проверьте настройки подключения."),
                                        ui::Icon::Error, ui::Button::Ok, ui::Button::Ok},
                            this);
        }
    }
    const RowValue row = [this](const QString& field) { return value(field); };
    // The cast assigns only the SanctionCase part of the dialog and leaves the rest of its state
    // as it was.
    static_cast<SanctionCase&>(*SanktForm) = SanctionCaseFromRow(row);
    // The add dialog tells its modes apart by this count: zero means a single case, a positive
    // number a batch in ZapItems.
    SanktForm->ZapCount = 0;
    // Read before the dialog and the refresh, since the current row may be a different one
    // afterwards.
    const qint64 idIll = value(QStringLiteral("ID_ILL")).toLongLong();
    if (!core::isAcceptedRegister(value(QStringLiteral("SEE1")).toInt(),
                                  value(QStringLiteral("SEE2")).toInt())) {
        return;
    }
    SanktForm->ShowForCase();
    // A list that could not be read says nothing about the case's kinds.
    if (SanktForm->listLoaded()) {
        const int code = core::expertiseCode(SanktForm->foundKinds());
        upExpert.setParam(QStringLiteral("exp"), core::expertiseCodeText(code).value_or(QString()));
        upExpert.setParam(QStringLiteral("id_ill"), idIll);
        upExpert.exec();
    }
    Enter2Reestr(false);
    const QList<int> rows = shownRows();
    for (int sourceRow : rows) {
        if (valueAt(sourceRow, QStringLiteral("ID_ILL")).toLongLong() == idIll) {
            setCurrentRow(sourceRow);
            break;
        }
    }
}

// Walks the shown rows and not MarkedList, so a marked case that is not shown is left out, and the
// items follow the order of shownRows().
QList<rZapList> TFormReestr::CollectMarkedCases() {
    QList<rZapList> items;
    for (int sourceRow : shownRows()) {
        if (!MarkedList.contains(valueAt(sourceRow, QStringLiteral("ID_ILL")).toLongLong())) {
            continue;
        }
        // As for a single case: sanctions go only to accepted reports.
        if (!core::isAcceptedRegister(valueAt(sourceRow, QStringLiteral("SEE1")).toInt(),
                                      valueAt(sourceRow, QStringLiteral("SEE2")).toInt())) {
            continue;
        }
        items.append(ZapItemFromRow(
            [this, sourceRow](const QString& field) { return valueAt(sourceRow, field); }));
    }
    return items;
}

void TFormReestr::SendMarkedClick(int kind) {
    if (MarkedList.isEmpty()) {
        return;
    }
    SanktForm->fmAddSankt->SanctionType = kind;
    SanktForm->fmAddSankt->SendMarkedCases(kind, CollectMarkedCases());
    // Runs whatever SendMarkedCases returned, so the register is also reopened after a refusal or
    // a cancelled dialog.
    ReopenKeepPosition();
}

// The case is remembered by ID_ILL because its row number may change on reopening. -1 stands for
// no current row; if no row matches, the position stays where openReestr() left it.
void TFormReestr::ReopenKeepPosition() {
    const qint64 idIll = currentRow() >= 0 ? value(QStringLiteral("ID_ILL")).toLongLong() : -1;
    openReestr();
    for (int sourceRow : shownRows()) {
        if (valueAt(sourceRow, QStringLiteral("ID_ILL")).toLongLong() == idIll) {
            setCurrentRow(sourceRow);
            return;
        }
    }
}

} // namespace reg
