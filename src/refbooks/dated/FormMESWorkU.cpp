/*
 * Builds one modal dialog with five tab pages that collect dates for deleting or loading dated
 * books. A caller picks a page through EnterToFormMES, which hides the others, runs the dialog and
 * hands back its result code. Accepting or rejecting just closes the dialog: no date is checked
 * and no table is touched here, so whoever ran it reads the public widgets afterwards. The same
 * widgets serve each run, so texts and dates set for one run are still there in the next.
 */
#include "refbooks/dated/FormMESWorkU.h"

#include "platform/ui/ModalRunner.h"
#include "refbooks/dated/DateBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace refbooks {

namespace {

// These four texts are shared by the constructor and restoreTexts, so a restored label matches the
// one first built.
const QString kEraseMES = QStringLiteral("Удалить МЭСы действующие на дату");
const QString kEraseAllMES = QStringLiteral("Удалить все МЭСы");
const QString kLoadMES = QStringLiteral("Загрузить МЭСы, действующие в период");
const QString kLoadNote = QStringLiteral("* Для загрузки МЭСов с открытой датой не заполняйте дату "
                                         "окончания срока действия МЭС");

// A page's index is the number of pages added before it, so the calls in the constructor must
// follow the order of the Page enum. The tab widget owns the result.
QWidget* page(QTabWidget* tabs, const QString& caption) {
    auto* widget = new QWidget(tabs);
    tabs->addTab(widget, caption);
    return widget;
}

} // namespace

TFormMESWork::TFormMESWork(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormMESWork"));
    setWindowTitle(QStringLiteral("Работа со справочниками"));
    auto* layout = new QVBoxLayout(this);
    PageControlMES = new QTabWidget(this);
    layout->addWidget(PageControlMES);

    // Labels and boxes are created without a parent here; adding them to the page's grid makes the
    // page their owner.
    auto* erase = new QGridLayout(page(PageControlMES, QStringLiteral("Удаление МЭСов")));
    LEraseMES = new QLabel(kEraseMES);
    DEEraseMES = new DateBox;
    CBEraseMES = new QCheckBox(kEraseAllMES);
    // The box starts disabled, so the user can't tick it until code holding the dialog enables it.
    CBEraseMES->setEnabled(false);
    erase->addWidget(LEraseMES, 0, 0);
    erase->addWidget(DEEraseMES, 0, 1);
    erase->addWidget(CBEraseMES, 1, 0, 1, 2);
    // toggled also fires when code changes the tick, so the date box follows setChecked as well as
    // a click.
    connect(CBEraseMES, &QCheckBox::toggled, this, [this] { CBEraseMESClick(); });

    auto* load = new QGridLayout(page(PageControlMES, QStringLiteral("Обновление МЭСов")));
    LLoadMES = new QLabel(kLoadMES);
    DEFrom = new DateBox;
    DETo = new DateBox;
    LLoadNote = new QLabel(kLoadNote);
    LLoadNote->setWordWrap(true);
    load->addWidget(LLoadMES, 0, 0, 1, 4);
    load->addWidget(new QLabel(QStringLiteral("с")), 1, 0);
    load->addWidget(DEFrom, 1, 1);
    load->addWidget(new QLabel(QStringLiteral("по")), 1, 2);
    load->addWidget(DETo, 1, 3);
    load->addWidget(LLoadNote, 2, 0, 1, 4);

    auto* eraseKoiki =
        new QGridLayout(page(PageControlMES, QStringLiteral("Удаление \"koiki.dbf\"")));
    DEEraseKoiki = new DateBox;
    CBEraseKoiki = new QCheckBox(QStringLiteral("Удалить все \"koiki.dbf\""));
    CBEraseKoiki->setEnabled(false);
    eraseKoiki->addWidget(new QLabel(QStringLiteral("Удалить \"koiki.dbf\" действующие на дату")),
                          0, 0);
    eraseKoiki->addWidget(DEEraseKoiki, 0, 1);
    eraseKoiki->addWidget(CBEraseKoiki, 1, 0, 1, 2);
    auto* note = new QLabel(QStringLiteral("\"koiki.dbf\" - стоимость пребывания больного на койке "
                                           "по профилю, типу стационара и т.д."));
    note->setWordWrap(true);
    eraseKoiki->addWidget(note, 2, 0, 1, 2);
    connect(CBEraseKoiki, &QCheckBox::toggled, this, [this] { CBEraseKoikiClick(); });

    auto* loadKoiki =
        new QGridLayout(page(PageControlMES, QStringLiteral("Обновление \"koiki.dbf\"")));
    DEFromKoiki = new DateBox;
    DEToKoiki = new DateBox;
    loadKoiki->addWidget(
        new QLabel(QStringLiteral("Загрузить \"koiki.dbf\", действующие в период")), 0, 0, 1, 4);
    loadKoiki->addWidget(new QLabel(QStringLiteral("с")), 1, 0);
    loadKoiki->addWidget(DEFromKoiki, 1, 1);
    loadKoiki->addWidget(new QLabel(QStringLiteral("по")), 1, 2);
    loadKoiki->addWidget(DEToKoiki, 1, 3);
    auto* noteKoiki = new QLabel(QStringLiteral("* Для загрузки \"koiki.dbf\" с открытой датой не "
                                                "заполняйте дату окончания срока действия"));
    noteKoiki->setWordWrap(true);
    loadKoiki->addWidget(noteKoiki, 2, 0, 1, 4);

    auto* veterans =
        new QGridLayout(page(PageControlMES, QStringLiteral("Обновление реестра ветеранов ВОВ")));
    // The veterans page writes the label's text before each use.
    LVOV = new QLabel;
    dtVOV = new DateBox;
    CBEraseVOV = new QCheckBox(QStringLiteral("Удалить все записи"));
    // The explicit hide outlasts adding the box to the grid and showing the dialog; a use that
    // needs it must call show().
    CBEraseVOV->hide();
    veterans->addWidget(LVOV, 0, 0);
    veterans->addWidget(dtVOV, 1, 0);
    veterans->addWidget(CBEraseVOV, 2, 0);

    auto* buttons = new QDialogButtonBox(this);
    auto* run = buttons->addButton(QStringLiteral("Выполнить"), QDialogButtonBox::AcceptRole);
    run->setObjectName(QStringLiteral("BitBtnRun"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// With pageIndex 2, tabs 0, 1, 3 and 4 are hidden and tab 2 is shown. An index outside 0..4 hides
// them all.
int TFormMESWork::EnterToFormMES(int pageIndex) {
    for (int index = 0; index < PageControlMES->count(); ++index) {
        PageControlMES->setTabVisible(index, index == pageIndex);
    }
    // Selected after the loop, because hiding the current tab can move the selection to another
    // one.
    PageControlMES->setCurrentIndex(pageIndex);
    return platform::ui::execModal(*this);
}

// Deleting everything needs no date, so the date box is disabled while the box is ticked. Its date
// is not cleared and returns to use when the tick is removed.
void TFormMESWork::CBEraseMESClick() {
    DEEraseMES->setEnabled(!CBEraseMES->isChecked());
}

void TFormMESWork::CBEraseKoikiClick() {
    DEEraseKoiki->setEnabled(!CBEraseKoiki->isChecked());
}

// Resets label and checkbox texts and nothing else: ticks, enabled states and dates stay as the
// last use left them.
void TFormMESWork::restoreTexts() {
    LEraseMES->setText(kEraseMES);
    CBEraseMES->setText(kEraseAllMES);
    LLoadMES->setText(kLoadMES);
    LLoadNote->setText(kLoadNote);
}

} // namespace refbooks
