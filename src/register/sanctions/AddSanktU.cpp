/*
 * Lets the user add a sanction to one case or to a batch, with ZapCount in sankt_ choosing between
 * the two. SanctionType has to be set before the dialog shows, because FormActivate prepares the
 * sums and picks the visible list by it. On confirmation btn1Click sends both modes through
 * AddSanction, which reads the form and the case fields in sankt_. A batch is run by overwriting
 * those fields item by item, so sankt_ is working state and not just input.
 */
#include "register/sanctions/AddSanktU.h"

#include "platform/widgets/NumberText.h"
#include "register/sanctions/SanctionWrites.h"

#include "core/data/ActsLink.h"
#include "core/main/AppErrorHandler.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/WindowPlacement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace reg {

namespace ui = platform::ui;

namespace {

// Refills a box from a list's rows that `offered` takes, keeping the chosen
// key when it is still there.
void fillBox(QComboBox* box, const platform::fb::ResultTable& table, const QString& textColumn,
             const QString& keyColumn, const std::function<bool(int)>& offered = {}) {
    // The key is taken before clear(), which would lose it.
    const QVariant chosen = box->currentIndex() >= 0 ? box->currentData() : QVariant();
    // Keeps the box's own signals silent while it is emptied and refilled; they resume when the
    // function returns.
    const QSignalBlocker quiet(box);
    box->clear();
    const int text = table.columnIndex(textColumn);
    const int key = table.columnIndex(keyColumn);
    if (text < 0 || key < 0) {
        return;
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        if (offered && !offered(r)) {
            continue;
        }
        box->addItem(table.text(r, text).trimmed(), table.integer(r, key));
    }
    // The position may have shifted, so the earlier choice is found by key. If its row is gone,
    // findData gives -1 and the box is left with nothing chosen.
    box->setCurrentIndex(chosen.isValid() ? box->findData(chosen) : -1);
}

} // namespace

TfmAddSankt::TfmAddSankt(core::ActsLink& zrDBase, SanctionTarget& sanktForm, QWidget* parent)
    : QDialog(parent), zr_(zrDBase), sankt_(sanktForm) {
    setObjectName(QStringLiteral("fmAddSankt"));
    setWindowTitle(QStringLiteral("Добавление санкции"));
    // The bases are long texts filled in after the dialog shows: the width
    // is set here, not taken from a first opening with an empty list.
    platform::widgets::keepDialogPlacement(*this, QSize(560, 0));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    Edit4->setMaxLength(250);
    rxdblkpcmb2 = new QComboBox(this);
    rxdblkpcmb1 = new QComboBox(this);
    Label4 = new QLabel(QStringLiteral("Основание:"), this);
    btn1 = new QPushButton(QStringLiteral("Добавить"), this);
    btn2 = new QPushButton(QStringLiteral("Отмена"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Сумма:"), Edit1);
    form->addRow(QStringLiteral("Штраф:"), Edit2);
    form->addRow(Label4);
    form->addRow(rxdblkpcmb2);
    form->addRow(rxdblkpcmb1);
    form->addRow(QStringLiteral("Комментарий:"), Edit4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
}

void TfmAddSankt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Preparing the form again then would wipe what the user has entered.
    if (!event->spontaneous()) {
        FormActivate();
    }
}

void TfmAddSankt::fillLists() {
    const platform::fb::ResultTable& bases = zr_.RxQuery1()->table();
    const int osn = bases.columnIndex(QStringLiteral("OSN"));
    // If the table has no OSN column the filter is off and all bases are offered.
    fillBox(rxdblkpcmb2, bases, QStringLiteral("LST_KOMMENT"), QStringLiteral("KOD"),
            [&](int row) { return osn < 0 || isMekBasis(bases.text(row, osn)); });
    fillBox(rxdblkpcmb1, zr_.qryPrich()->table(), QStringLiteral("ID_NAME"), QStringLiteral("ID"));
}

// Both sum fields are locked, so the amounts set here are what AddSanction later reads. Only the
// comment and the list that belongs to the kind are left to the user.
void TfmAddSankt::FormActivate() {
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    if (SanctionType == core::code(core::SanctionKind::Mek)) {
        fillLists();
        Edit1->setText(
            platform::widgets::moneyText(std::max(sankt_.PaidSum - sankt_.SanctionTotal, 0.0)));
        Edit2->setText(platform::widgets::moneyText(0));
        rxdblkpcmb1->hide();
        // btn1Click reads the reason box even while it is hidden. Choosing the entry with key 0,
        // if there is one, keeps an earlier reason from going along with a МЭК sanction.
        if (const int none = rxdblkpcmb1->findData(0); none >= 0) {
            rxdblkpcmb1->setCurrentIndex(none);
        }
        Label4->setText(QStringLiteral("Основание:"));
        rxdblkpcmb2->show();
        rxdblkpcmb2->setEnabled(true);
    } else {
        if (sankt_.ZapCount > 0) {
            // The sanctions dialog was not shown, so nobody opened the lists.
            try {
                zr_.OpenSanctionLists();
            } catch (const std::exception& e) {
                // Handled on the spot, because this runs inside a show event and Qt does not
                // support exceptions leaving an event handler.
                core::HandleAppError(e, this);
            }
        }
        fillLists();
        Edit1->setText(platform::widgets::moneyText(0));
        Edit2->setText(platform::widgets::moneyText(0));
        rxdblkpcmb2->hide();
        rxdblkpcmb1->show();
        rxdblkpcmb1->setEnabled(true);
        Label4->setText(QStringLiteral("Причина:"));
    }
    Edit4->clear();
}

// Takes the sums from the text fields and the case from sankt_, so both have to be filled
// beforehand. The reason comes from ParamGroup, which btn1Click sets, and not from the box.
AddOutcome TfmAddSankt::AddSanction(bool CheckExisting, int Source) {
    NewSanction sanction;
    sanction.kind = SanctionType;
    sanction.sum = moneyFromText(Edit1->text());
    sanction.penalty = moneyFromText(Edit2->text());
    // A basis belongs to МЭК only; the hidden box may still hold an earlier choice.
    if (SanctionType == core::code(core::SanctionKind::Mek) && rxdblkpcmb2->currentIndex() >= 0) {
        sanction.basis = rxdblkpcmb2->currentData().toInt();
    }
    sanction.comment = Edit4->text().trimmed();
    sanction.source = Source;
    sanction.reasonGroup = ParamGroup;
    const AddOutcome outcome =
        addSanctionToCase(zr_.MainSDB(), zr_.con1(), sankt_, sanction, CheckExisting);
    // The sum actually added can differ from the one asked for; the field is then corrected to
    // show it.
    if (outcome.status == AddOutcome::Status::Added && outcome.sum != sanction.sum) {
        Edit1->setText(platform::widgets::moneyText(outcome.sum));
    }
    return outcome;
}

// An outcome is recorded for each item and the loop goes on after a failed one. Afterwards sankt_
// still holds the fields of the last item.
QList<CaseOutcome> TfmAddSankt::AddToCases(const QList<rZapList>& items, bool checkExisting,
                                           int source) {
    QList<CaseOutcome> outcomes;
    // The cap may rewrite the sum field for one case; every case starts from what was asked.
    const QString asked = Edit1->text();
    for (const rZapList& item : items) {
        sankt_.IdIll = item.IdIll;
        sankt_.Repn = item.Repn;
        sankt_.Mcod = item.Mcod;
        sankt_.DateEnd = item.DateEnd;
        sankt_.SmoCode = item.SmoCode;
        sankt_.PaidSum = item.Cost;
        sankt_.UslOk = item.UslOk;
        // If 500 was asked and one case took only 300, the field now reads 300; this puts 500 back
        // for the next case.
        Edit1->setText(asked);
        outcomes.append({item.IdIll, AddSanction(checkExisting, source)});
    }
    return outcomes;
}

QList<CaseOutcome> TfmAddSankt::AddToMarkedCases(bool checkExisting, int source) {
    // The clamp matters because mid() takes a negative length as "up to the end": a count of -1
    // would select the whole list instead of nothing.
    return AddToCases(sankt_.ZapItems.mid(0, std::max(sankt_.ZapCount, 0)), checkExisting, source);
}

// True means that the dialog was shown, not that anything was added: cancelling it gives true as
// well. False means an empty list or a kind the user may not handle.
bool TfmAddSankt::SendMarkedCases(int kind, const QList<rZapList>& items) {
    if (items.isEmpty()) {
        return false;
    }
    if (!mayHandleKind(zr_.WhoDetail(), kind)) {
        ui::warning(QString::fromUtf8(sanktmsg::AddNotAllowed), QStringLiteral("Внимание"), this);
        return false;
    }
    // The batch has to be in place before the dialog runs, since FormActivate and both button
    // handlers look at ZapCount.
    sankt_.ZapItems = items;
    sankt_.ZapCount = static_cast<int>(items.size());
    SanctionType = kind;
    ui::execModal(*this);
    // A later single-case dialog must not find this batch.
    sankt_.ZapItems.clear();
    sankt_.ZapCount = 0;
    return true;
}

void TfmAddSankt::btn1Click() {
    if (rxdblkpcmb1->currentIndex() >= 0) {
        ParamGroup = rxdblkpcmb1->currentData().toInt();
    }
    if (sankt_.ZapCount <= 0) {
        const AddOutcome outcome = AddSanction(false, sankt_.chosenSource());
        // Only a failure is reported here; the list is reloaded in either case and the dialog
        // closes.
        if (outcome.status == AddOutcome::Status::Failed) {
            ui::error(outcome.message, QStringLiteral("Ошибка"), this);
        }
        try {
            sankt_.LoadSanctions();
        } catch (const std::exception& e) {
            core::HandleAppError(e, this);
        }
    } else {
        LastBatch = AddToMarkedCases(false, sankt_.DefaultSource);
        zr_.qryPrich()->setTable(platform::fb::ResultTable());
        // One case that was not added is enough to turn the report from information into a
        // warning.
        const bool allAdded = std::all_of(LastBatch.cbegin(), LastBatch.cend(), [](const auto& o) {
            return o.outcome.status == AddOutcome::Status::Added;
        });
        if (allAdded) {
            ui::information(batchReportText(LastBatch), QStringLiteral("Информация"), this);
        } else {
            ui::warning(batchReportText(LastBatch), QStringLiteral("Внимание"), this);
        }
    }
    accept();
}

void TfmAddSankt::btn2Click() {
    // The list is reloaded even though nothing was added, but only for a single case; a batch has
    // no list of its own to refresh.
    if (sankt_.ZapCount <= 0) {
        try {
            sankt_.LoadSanctions();
        } catch (const std::exception& e) {
            core::HandleAppError(e, this);
        }
    }
    reject();
}

} // namespace reg
