/*
 * Lets the user tick which grid columns are shown, working on plain titles and flags so that the
 * caller applies the result to its own grid. Choose fills the list, runs the dialog modally and
 * reads the ticks back after OK; list position is the sole link between a title and its flag. The
 * buttons change ticks in the list, and UpdateButtons then enables Show or Hide according to the
 * current item.
 */
#include "register/reestr/ColumnsU.h"

#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/WindowPlacement.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

namespace reg {
namespace widgets = platform::widgets;

namespace {

// A list that asks for room to show all its items: Qt's default hint shows
// a dozen rows of the register's twenty-eight and makes the user scroll to
// find a column. The dialog bounds it by the screen.
class WholeList : public QListWidget {
public:
    using QListWidget::QListWidget;

    // Adds up the row heights and takes the widest item plus room for the scroll bar, so 28 rows
    // of 20 pixels ask for 560 plus the frame. Half of Qt's usual hint is the lower bound, which
    // keeps an empty list from collapsing.
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        int height = 0;
        for (int row = 0; row < count(); ++row) {
            height += sizeHintForRow(row);
        }
        const int width = sizeHintForColumn(0) + verticalScrollBar()->sizeHint().width();
        return QSize(width, height).expandedTo(QListWidget::sizeHint() / 2) + QSize(frame, frame);
    }
};

} // namespace

TfmColumns::TfmColumns(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmColumns"));
    setWindowTitle(QStringLiteral("Колонки"));
    ColList = new WholeList(this);
    ColList->setObjectName(QStringLiteral("ColList"));
    btnShow = widgets::pushButton(this, "btnShow", QStringLiteral("Отобразить"));
    btnHide = widgets::pushButton(this, "btnHide", QStringLiteral("Скрыть"));
    btnInvert = widgets::pushButton(this, "btnInvert", QStringLiteral("Инвертировать"));
    btnNone = widgets::pushButton(this, "btnNone", QStringLiteral("Сбросить все"));
    btnAll = widgets::pushButton(this, "btnAll", QStringLiteral("Установить все"));
    OKBtn = widgets::pushButton(this, "OKBtn", QStringLiteral("OK"));
    CancelBtn = widgets::pushButton(this, "CancelBtn", QStringLiteral("Отмена"));
    OKBtn->setDefault(true);

    auto* layout = new QGridLayout(this);
    // The list spans grid rows 0 to 6: the five buttons beside it take rows 0 to 4, row 5
    // stretches, and OK and Cancel go below in row 7.
    layout->addWidget(ColList, 0, 0, 7, 1);
    int row = 0;
    for (QPushButton* b : {btnShow, btnHide, btnInvert, btnNone, btnAll}) {
        layout->addWidget(b, row++, 1);
    }
    layout->setRowStretch(row++, 1);
    auto* okCancel = new QHBoxLayout;
    okCancel->addStretch();
    okCancel->addWidget(OKBtn);
    okCancel->addWidget(CancelBtn);
    layout->addLayout(okCancel, 7, 0, 1, 2);

    widgets::keepDialogPlacement(*this);

    connect(ColList, &QListWidget::itemClicked, this, [this] { UpdateButtons(); });
    connect(ColList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(ColList, &QListWidget::itemChanged, this, [this] { UpdateButtons(); });
    connect(btnShow, &QPushButton::clicked, this, [this] { ShowClick(); });
    connect(btnHide, &QPushButton::clicked, this, [this] { HideClick(); });
    connect(btnInvert, &QPushButton::clicked, this, [this] { InvertClick(); });
    connect(btnNone, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(btnAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// A title without a matching entry in visible starts unticked, so three titles with two flags
// leave the third one off. Each item joins the list as it is constructed, so UpdateButtons can
// already run from itemChanged here and has to cope with no current item.
void TfmColumns::setItems(const QStringList& titles, const QList<bool>& visible) {
    ColList->clear();
    for (int i = 0; i < titles.size(); ++i) {
        auto* item = new QListWidgetItem(titles.at(i), ColList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i < visible.size() && visible.at(i) ? Qt::Checked : Qt::Unchecked);
    }
    ColList->setCurrentRow(titles.isEmpty() ? -1 : 0);
    // The list asks for the room of its items: its layout must ask again.
    ColList->updateGeometry();
    UpdateButtons();
}

QList<bool> TfmColumns::ticks() const {
    QList<bool> result;
    for (int i = 0; i < ColList->count(); ++i) {
        result << (ColList->item(i)->checkState() == Qt::Checked);
    }
    return result;
}

// Without a current item both buttons are off; otherwise exactly one of them is on, the one that
// would change the tick.
void TfmColumns::UpdateButtons() {
    const QListWidgetItem* item = ColList->currentItem();
    const bool ticked = item && item->checkState() == Qt::Checked;
    btnShow->setEnabled(item && !ticked);
    btnHide->setEnabled(item && ticked);
}

void TfmColumns::ShowClick() {
    if (QListWidgetItem* item = ColList->currentItem()) {
        item->setCheckState(Qt::Checked);
    }
    UpdateButtons();
}

void TfmColumns::HideClick() {
    if (QListWidgetItem* item = ColList->currentItem()) {
        item->setCheckState(Qt::Unchecked);
    }
    UpdateButtons();
}

void TfmColumns::InvertClick() {
    for (int i = 0; i < ColList->count(); ++i) {
        QListWidgetItem* item = ColList->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    UpdateButtons();
}

void TfmColumns::SetAll(bool ticked) {
    for (int i = 0; i < ColList->count(); ++i) {
        ColList->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    UpdateButtons();
}

// An empty result means Cancel, or OK on an empty title list. After OK there is one flag per
// title, in the order of titles.
QList<bool> TfmColumns::Choose(const QStringList& titles, const QList<bool>& visible) {
    setItems(titles, visible);
    if (platform::ui::execModal(*this) != QDialog::Accepted) {
        return {};
    }
    return ticks();
}

} // namespace reg
