/*
 * Shows one case's sanctions and lets the user add or delete them. Showing the window opens the
 * lookup lists and calls LoadSanctions, which fills Sanctions from the acts database or, without
 * it, from a file. SetList then derives the list lines, kind flags and total from Sanctions, so
 * these must be refreshed together. Deleting goes through deleteSanctionOfCase and adding through
 * the add dialog, which sees this window as its SanctionTarget. Hiding the window brings the sum
 * columns of kinds not in the list into line, except in mode 1 or after a failed load.
 */
#include "register/sanctions/SanktFormU.h"

#include "platform/widgets/NumberText.h"

#include "core/data/ActsLink.h"
#include "core/main/AppErrorHandler.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/sanctions/AddSanktU.h"
#include "register/sanctions/SanctionWrites.h"
#include "register/sanctions/SanktSql.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>

namespace reg {

namespace ui = platform::ui;

namespace {

// Endings of the sum columns, in the same order as the flags in emptyUnlistedColumns.
const char* const sanctionColumns[] = {"mek", "mee", "ekmp"};

void plainMessage(const QString& text, QWidget* parent) {
    ui::showMessage(ui::Message{text, {}, ui::Icon::None, ui::Button::Ok, ui::Button::Ok}, parent);
}

// Anything but Ok counts as a refusal. Ok is also the default button.
bool askOkCancel(const QString& text, QWidget* parent) {
    return ui::showMessage(ui::Message{text, QStringLiteral("Подтверждение"), ui::Icon::Question,
                                       ui::Button::Ok | ui::Button::Cancel, ui::Button::Ok},
                           parent) == ui::Button::Ok;
}

} // namespace

TSanktForm::TSanktForm(core::ActsLink& zrDBase, QWidget* parent) : QDialog(parent), zr_(zrDBase) {
    setObjectName(QStringLiteral("SanktForm"));
    setWindowTitle(QStringLiteral("Санкции"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Lets eventFilter see the Delete key before the list handles it.
    ListBox1->installEventFilter(this);
    Label5 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    lb_akt = new QLabel(this);
    Label4 = new QLabel(this);
    Label1 = new QLabel(this);
    lbGroup = new QLabel(this);
    // These show texts from the data; as plain text, characters such as "<" are displayed and not
    // read as markup.
    for (QLabel* label : {Label4, Label1, lbGroup}) {
        label->setTextFormat(Qt::PlainText);
    }
    Button1 = new QPushButton(QStringLiteral("Добавить МЭК"), this);
    Button2 = new QPushButton(QStringLiteral("Добавить МЭЭ"), this);
    Button3 = new QPushButton(QStringLiteral("Добавить ЭКМП"), this);
    rg1 = new QGroupBox(QStringLiteral("Адресат"), this);
    rg1Institution = new QRadioButton(QStringLiteral("санкция к МО"), rg1);
    rg1Insurer = new QRadioButton(QStringLiteral("санкция к СМО"), rg1);
    auto* addressee = new QVBoxLayout(rg1);
    addressee->addWidget(rg1Institution);
    addressee->addWidget(rg1Insurer);

    auto* details = new QVBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label5, Label2, Label3, lb_akt, Label4, Label1, lbGroup}) {
        details->addWidget(w);
    }
    details->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(ListBox1, 1);
    top->addLayout(details, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addWidget(rg1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Follows the current row, so moving with the arrow keys updates the details as a click does.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { AddClick(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { AddClick(2); });
    connect(Button3, &QPushButton::clicked, this, [this] { AddClick(3); });

    DefaultSource = defaultSourceFor(zr_.WhoDetail());
    // The add dialog gets this window twice: as the SanctionTarget to work on and as the parent
    // that deletes it.
    fmAddSankt = new TfmAddSankt(zr_, *this, this);
    platform::widgets::keepDialogPlacement(*this);
}

// The case fields must be set before this call. Clearing the batch matters because ZapCount 0
// marks a single case, and marked cases from an earlier batch would otherwise remain.
int TSanktForm::ShowForCase() {
    ZapItems.clear();
    ZapCount = 0;
    return ui::execModal(*this);
}

// FormActivate selects the institution button on every show, so a user who never sees the group
// always gets DefaultSource.
int TSanktForm::chosenSource() const {
    return rg1Insurer->isChecked() ? core::code(core::SanctionSource::FundToInsurer)
                                   : DefaultSource;
}

void TSanktForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Loading again then would discard the user's place in the list.
    if (!event->spontaneous()) {
        FormActivate();
    }
}

void TSanktForm::hideEvent(QHideEvent* event) {
    // Runs however the dialog is closed, because accepting, rejecting and closing all hide it.
    // Minimising is spontaneous and must not settle the sums.
    if (!event->spontaneous()) {
        FormClose();
    }
    QDialog::hideEvent(event);
}

bool TSanktForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteChosen();
        // The key is consumed here, so the list does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The texts are narrow literals read as UTF-8, so callers may pass Cyrillic directly.
void TSanktForm::resetLabels(const char* sum, const char* penalty, const char* comment) {
    Label2->setText(QString::fromUtf8(sum));
    Label3->setText(QString::fromUtf8(penalty));
    Label4->setText(QStringLiteral("Основание: "));
    Label1->setText(QString::fromUtf8(comment));
}

void TSanktForm::FormActivate() {
    try {
        try {
            zr_.OpenSanctionLists();
        } catch (const platform::acts::ActsError&) {
            // Without the acts database the list comes from "sank.dbf".
            if (zr_.con1() && zr_.con1()->isOpen()) {
                // With the acts database open the failure is a real one, and the outer handler
                // reports it. Otherwise loading goes on without that database.
                throw;
            }
        }
        LoadSanctions();
    } catch (const std::exception& e) {
        core::HandleAppError(e, this);
    }
    // Runs after a failed load too, so the window never keeps the paid sum or details of the case
    // shown before.
    Label5->setText(QStringLiteral("Оплачено: ") + platform::widgets::moneyText(PaidSum));
    resetLabels("Санкция:", "Штраф:", "Комментарий:");
    lbGroup->hide();
    // In mode 1 only МЭК can be added; AddClick checks the kind again through mayHandleKind.
    Button2->setEnabled(zr_.WhoDetail() != 1);
    Button3->setEnabled(zr_.WhoDetail() != 1);
    rg1Institution->setChecked(true);
    rg1->setVisible(zr_.WhoDetail() == 2);
    lb_akt->hide();
    if (fromDbf_) {
        // The file is a read-only copy: the dialog only hands its kinds back.
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
    }
}

// State is cleared first and loaded_ set last. If a read throws, the list is not marked as loaded
// and FormClose leaves the case's sums alone.
void TSanktForm::LoadSanctions() {
    Sanctions.clear();
    fromDbf_ = false;
    loaded_ = false;
    // Empties the list, flags and total at once, so that nothing of the previous case stays if
    // reading fails.
    SetList();
    const platform::fb::ResultTable& bases = zr_.RxQuery1()->table();
    core::acts::ActsDatabase* acts = zr_.con1();
    if (acts != nullptr && acts->isOpen()) {
        Sanctions = sanctionsFromActs(*acts, *this, bases);
    } else if (!zr_.StacionarPath().isEmpty()) {
        // Set before the file is read, so FormActivate closes the dialog even when that read
        // fails.
        fromDbf_ = true;
        Sanctions = sanctionsFromDbf(zr_.StacionarPath(), *this, bases);
    }
    // Kinds with a sum in STACION but no entry read above get a shared entry. With neither source
    // available, these are the whole list.
    appendSharedEntries(Sanctions, readCaseColumns(zr_.MainSDB(), IdIll), kindsOf(Sanctions));
    SetList();
    loaded_ = true;
}

void TSanktForm::SetList() {
    // Clearing and filling would change the current row and call ListBox1Click halfway through;
    // signals stay blocked until the function returns.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (const rSank& entry : Sanctions) {
        // List rows and Sanctions share their indexes, which ListBox1Click and DeleteChosen rely
        // on. Sorting or filtering only one of them would pick the wrong sanction.
        ListBox1->addItem(sanctionLine(entry));
    }
    // The entries whole: the details beside the list do not squeeze them.
    ListBox1->setMinimumWidth(ListBox1->sizeHintForColumn(0) + 2 * ListBox1->frameWidth() +
                              ListBox1->verticalScrollBar()->sizeHint().width());
    const core::SanctionKinds kinds = kindsOf(Sanctions);
    HasMEK = kinds.mek;
    HasMEE = kinds.mee;
    HasEKMP = kinds.ekmp;
    SanctionTotal = totalOf(Sanctions);
}

void TSanktForm::ListBox1Click() {
    const int row = ListBox1->currentRow();
    // The current row is -1 when nothing is selected.
    if (row < 0 || row >= Sanctions.size()) {
        return;
    }
    const rSank& e = Sanctions.at(row);
    Label2->setText(QStringLiteral("Санкция: ") + platform::widgets::moneyText(e.sum));
    Label3->setText(QStringLiteral("Штраф: ") + platform::widgets::moneyText(e.penalty));
    lb_akt->setText(e.actNumber.isEmpty() ? QStringLiteral("Акт не создан")
                                          : QStringLiteral("Акт №") + e.actNumber);
    lb_akt->show();
    const QString basis = QStringLiteral("Основание: ");
    // The prefix is passed to wrapWords as well, since it takes up room on the first line.
    Label4->setText(basis + wrapWords(basis, e.basisText, Label4->fontMetrics()));
    const QString comment = QStringLiteral("Комментарий: ");
    Label1->setText(comment + wrapWords(comment, e.comment, Label1->fontMetrics()));
    if (e.kind == core::code(core::SanctionKind::Mek)) {
        lbGroup->hide();
    } else {
        lbGroup->setText(QStringLiteral("Группа: ") + e.reasonGroup);
        lbGroup->show();
    }
}

void TSanktForm::DeleteChosen() {
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= Sanctions.size()) {
        return;
    }
    // A copy, not a reference: LoadSanctions below replaces the list while the entry is still in
    // use.
    const rSank e = Sanctions.at(row);
    if (!mayHandleKind(zr_.WhoDetail(), e.kind)) {
        ui::warning(QString::fromUtf8(sanktmsg::KindNotAllowed), QStringLiteral("Внимание"), this);
        return;
    }
    // A shared entry stands for a sum column only: there is nothing to delete.
    if (e.shared || e.code <= 0) {
        ui::warning(QString::fromUtf8(sanktmsg::NoActsRow), QStringLiteral("Внимание"), this);
        return;
    }
    try {
        core::acts::ActsDatabase* acts = zr_.con1();
        if (acts == nullptr) {
            throw platform::acts::ActsError(platform::acts::ActsError::Kind::NotOpen,
                                            QStringLiteral("База актов не подключена"));
        }
        // The list may be stale, so the mark is read anew before the user is asked.
        // deleteSanctionOfCase checks again under the lock, as the mark can change while the
        // question is open.
        const core::acts::SanctionActMark mark = acts->actMarkOfSanction(e.code);
        if (mark.found && mark.actId && *mark.actId >= 0) {
            plainMessage(QString::fromUtf8(sanktmsg::InAct), this);
            return;
        }
        if (mark.found && mark.actId && *mark.actId == -1) {
            ui::warning(QString::fromUtf8(sanktmsg::NotAccepted), QStringLiteral("Внимание"), this);
            return;
        }
        if (!mark.found) {
            ui::warning(QString::fromUtf8(sanktmsg::NoActsRow), QStringLiteral("Внимание"), this);
            // The row is gone from the acts database, so the list is read again to drop its line.
            LoadSanctions();
            return;
        }
        if (!askOkCancel(QString::fromUtf8(sanktmsg::ConfirmDelete), this)) {
            return;
        }
        // Asked before anything is written: the case stays locked only while
        // both databases change, never while a question waits for the user.
        std::optional<int> moveTo;
        bool moveRefused = false;
        // The move is offered only when this sanction takes the whole paid sum: 1500.00 of 1500.00
        // asks, 1499.99 does not.
        if (e.sum > 0 && roundToCents(e.sum) == roundToCents(PaidSum)) {
            for (int other = 0; other < Sanctions.size(); ++other) {
                const rSank& target = Sanctions.at(other);
                // Only the first other entry of the same kind is offered, and the break below ends
                // the search whatever the answer.
                if (other == row || target.kind != e.kind) {
                    continue;
                }
                if (askOkCancel(QString::fromUtf8(sanktmsg::MoveSum), this)) {
                    if (target.code > 0) {
                        moveTo = target.code;
                    } else {
                        // A shared entry has no acts row to receive the sum. The deletion still
                        // goes ahead, and the user is told afterwards that the sum was not moved.
                        moveRefused = true;
                    }
                }
                break;
            }
        }
        const DeleteOutcome outcome =
            deleteSanctionOfCase(zr_.MainSDB(), *acts, *this, e.code, moveTo);
        switch (outcome.status) {
        case DeleteOutcome::Status::Deleted:
            if (moveRefused || outcome.moveRefused) {
                ui::warning(QString::fromUtf8(sanktmsg::NotMoved), QStringLiteral("Внимание"),
                            this);
            }
            break;
        case DeleteOutcome::Status::InAct:
            plainMessage(QString::fromUtf8(sanktmsg::InAct), this);
            break;
        case DeleteOutcome::Status::NotAccepted:
            ui::warning(QString::fromUtf8(sanktmsg::NotAccepted), QStringLiteral("Внимание"), this);
            break;
        case DeleteOutcome::Status::Gone:
            ui::warning(QString::fromUtf8(sanktmsg::NoActsRow), QStringLiteral("Внимание"), this);
            break;
        case DeleteOutcome::Status::Failed:
            ui::error(outcome.message, QStringLiteral("Ошибка"), this);
            break;
        }
        // Needed after a failure too: a restored row has a new key, so the old entry's code would
        // no longer find it.
        LoadSanctions();
    } catch (const std::exception& failure) {
        core::HandleAppError(failure, this);
    }
    // The reloaded list has no chosen line, so the details are cleared, also after an error. The
    // early returns above skip this.
    resetLabels("Санкция: ", "Штраф: ", "Комментарий: ");
}

void TSanktForm::AddClick(int kind) {
    if (!mayHandleKind(zr_.WhoDetail(), kind)) {
        return;
    }
    // The add dialog is reused for all kinds, so the kind must be set before each show.
    fmAddSankt->SanctionType = kind;
    ui::execModal(*fmAddSankt);
    // The reload follows however the add dialog was closed, but for МЭК the list is not read again
    // here.
    if (kind != core::code(core::SanctionKind::Mek)) {
        try {
            LoadSanctions();
        } catch (const std::exception& e) {
            core::HandleAppError(e, this);
        }
    }
}

// Read from "sank.dbf", the list has no acts database to settle the sums by.
void TSanktForm::emptyUnlistedColumns() {
    // With only HasMEK set, the clauses become "s.sum_mee=null" and "s.sum_ekmp=null", while
    // sum_mek keeps its value.
    const bool has[] = {HasMEK, HasMEE, HasEKMP};
    QStringList clauses;
    for (int k = 0; k < 3; ++k) {
        if (!has[k]) {
            clauses.append(QStringLiteral("s.sum_") + QString::fromLatin1(sanctionColumns[k]) +
                           QStringLiteral("=null"));
        }
    }
    // With all three kinds present there is no clause, and an update without one would not be
    // valid SQL.
    if (!clauses.isEmpty()) {
        // Only the dialog's own case, whichever row the register is on now.
        platform::fb::Query update(zr_.MainSDB(),
                                   QString::fromLatin1(sanktsql::RxQuery2CloseHead) +
                                       clauses.join(QStringLiteral(",\r")) + QStringLiteral("\r") +
                                       QString::fromLatin1(sanktsql::RxQuery2CloseTail));
        update.setParam(QStringLiteral("id_ill"), IdIll);
        update.exec();
    }
}

void TSanktForm::FormClose() {
    try {
        // A list that failed to load says nothing about the case's kinds.
        if (zr_.WhoDetail() != 1 && loaded_) {
            if (fromDbf_) {
                emptyUnlistedColumns();
            } else if (core::acts::ActsDatabase* acts = zr_.con1()) {
                // Kinds in the list are passed as listed; the columns of the others are set under
                // the case's lock, which may wait for another user.
                settleUnlistedKinds(zr_.MainSDB(), *acts, *this, foundKinds());
            }
        }
    } catch (const CaseLocked& locked) {
        // Caught before the general handler so that the user reads who holds the case. The window
        // closes all the same.
        ui::warning(locked.text() + QStringLiteral(" Суммы санкций случая не изменены."),
                    QStringLiteral("Внимание"), this);
    } catch (const std::exception& e) {
        core::HandleAppError(e, this);
    }
    // Reached after errors as well. Both lookup lists are emptied here, and FormActivate opens
    // them again on the next show.
    zr_.RxQuery1()->close();
    zr_.qryPrich()->setTable(platform::fb::ResultTable());
}

} // namespace reg
