/*
 * Builds and runs a dialog with two dated lists, the KSG list and the one-channel costs, each
 * queried for the date typed above its grid. Edits in the boxes lead to reopenKSG or
 * onechDAChange, which reopen the query held by dm_, and the grids show its models through a proxy
 * that renames headers. Loading and deleting one-channel costs first collect dates in the shared
 * dates_ form, then change the database and reopen the list. settingUp_ mutes the change handlers
 * while code fills the boxes. Enter2NewRef picks the page and runs its first query.
 */
#include "refbooks/data/NewRefU.h"

#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/data/DMU.h"
#include "refbooks/data/OneChannelLoad.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/dated/FormMESWorkU.h"
#include "refbooks/kit/PageParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;
using platform::widgets::DataGrid;

namespace {

// The query's columns under the titles the users know, by column name.
class TitledColumns : public QIdentityProxyModel {
public:
    TitledColumns(QAbstractItemModel* source, QHash<QString, QString> titles, QObject* parent)
        : QIdentityProxyModel(parent), titles_(std::move(titles)) {
        setSourceModel(source);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const QVariant name = QIdentityProxyModel::headerData(section, orientation, role);
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            // Titles are keyed in upper case, so the column name is raised before the lookup; a
            // column without a title keeps its own name. Going by name leaves the order of the
            // query's columns free.
            return titles_.value(name.toString().toUpper(), name.toString());
        }
        return name;
    }

private:
    QHash<QString, QString> titles_;
};

} // namespace

// Both references are kept and the grids read models that live inside dm, so dm and dates have to
// outlive the dialog.
TfmNewRef::TfmNewRef(TDM& dm, TFormMESWork& dates, QWidget* parent)
    : QDialog(parent), dm_(dm), dates_(dates) {
    setObjectName(QStringLiteral("fmNewRef"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    pcNRef = new QTabWidget(this);
    layout->addWidget(pcNRef);
    // Pages 0 to 3 belong to books shown elsewhere; they keep the numbering.
    for (int page = 0; page < 4; ++page) {
        pcNRef->addTab(new QWidget(pcNRef), QString());
    }

    auto* ksg = new QWidget(pcNRef);
    auto* ksgLayout = new QVBoxLayout(ksg);
    auto* ksgTop = new QHBoxLayout;
    ksgTop->addWidget(new QLabel(QStringLiteral("КСГ")));
    EditKSG = new QLineEdit;
    EditKSG->setObjectName(QStringLiteral("EditKSG"));
    EditKSG->setMaximumWidth(80);
    ksgTop->addWidget(EditKSG);
    ksgTop->addWidget(new QLabel(QStringLiteral("Дата актуальности:")));
    deKSG = new DateBox;
    ksgTop->addWidget(deKSG);
    btn2 = new QPushButton(QStringLiteral("Сбросить"));
    ksgTop->addWidget(btn2);
    ksgTop->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ksgTop->addWidget(ok);
    // The boxes and buttons above were made without a parent; adding their row to the page's
    // layout makes them children of the page, which then deletes them.
    ksgLayout->addLayout(ksgTop);
    KSGGrid = new DataGrid(ksg);
    KSGGrid->setModel(new TitledColumns(&dm_.KSGDS,
                                        {{"KSG_ID", "Номер КСГ"},
                                         {"KSG_NAME", "Наименование"},
                                         {"TIP_STAC", "Тип стационара"},
                                         {"OPLAT", "Вид оплаты"},
                                         {"R_UR", "Районный"},
                                         {"G_UR", "Городской"},
                                         {"K_UR", "Клинический"},
                                         {"F_UR", "Федеральный"}},
                                        this));
    ksgLayout->addWidget(KSGGrid, 1);
    // The fifth page added, so its index is 4, the value of KsgPage; the one-channel page follows
    // as 5. Adding or moving a page before this point breaks Enter2NewRef.
    pcNRef->addTab(ksg, QStringLiteral("Справочник КСГ"));

    auto* onech = new QWidget(pcNRef);
    auto* onechLayout = new QVBoxLayout(onech);
    auto* onechTop = new QHBoxLayout;
    onechTop->addWidget(new QLabel(QStringLiteral("Дата актуальности:")));
    onechDA = new DateBox;
    onechTop->addWidget(onechDA);
    BitBtn10 = new QPushButton(QStringLiteral("Удалить"));
    BitBtn11 = new QPushButton(QStringLiteral("Обновить"));
    onechTop->addWidget(BitBtn10);
    onechTop->addWidget(BitBtn11);
    PBOnech = new QProgressBar;
    PBOnech->setObjectName(QStringLiteral("PBOnech"));
    PBOnech->setValue(0);
    onechTop->addWidget(PBOnech, 1);
    onechLayout->addLayout(onechTop);
    ONECGrid = new DataGrid(onech);
    ONECGrid->setModel(new TitledColumns(&dm_.qONECDS,
                                         {{"LPU", "Код МО"},
                                          {"NAME", "Медицинская организация"},
                                          {"TIP_STAC", "Код типа стационара"},
                                          {"TIP_STAC_NAME", "Тип стационара"},
                                          {"COST", "Стоимость"},
                                          {"DATEFROM", "Дата начала"},
                                          {"DATETO", "Дата оконч."}},
                                         this));
    onechLayout->addWidget(ONECGrid, 1);
    pcNRef->addTab(onech, QStringLiteral("Одноканальное финансирование"));

    // textChanged also fires when code sets the text, which is why the handlers have to look at
    // settingUp_.
    connect(EditKSG, &QLineEdit::textChanged, this, &TfmNewRef::EditKSGChange);
    connect(deKSG, &QLineEdit::textChanged, this, &TfmNewRef::deKSGChange);
    connect(btn2, &QPushButton::clicked, this, &TfmNewRef::btn2Click);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(onechDA, &QLineEdit::textChanged, this, &TfmNewRef::onechDAChange);
    connect(BitBtn10, &QPushButton::clicked, this, &TfmNewRef::BitBtn10Click);
    connect(BitBtn11, &QPushButton::clicked, this, &TfmNewRef::BitBtn11Click);
}

// Leaves one tab visible and opens its list for today. It does not show the dialog itself. A
// placeholder page, say 2, comes up empty and runs no query.
void TfmNewRef::Enter2NewRef(int page, const QString& caption) {
    for (int index = 0; index < pcNRef->count(); ++index) {
        // Hiding a tab keeps the indices of the others, whereas removing it would shift them away
        // from the Page values.
        pcNRef->setTabVisible(index, index == page);
    }
    pcNRef->setCurrentIndex(page);
    setWindowTitle(caption);
    settingUp_ = true;
    if (page == KsgPage) {
        deKSG->setDate(QDate::currentDate());
        // Cleared before the query because OpenKSG runs pending events, and an edit handled there
        // would be ignored while the flag is set.
        settingUp_ = false;
        OpenKSG(0, QDate::currentDate());
    } else if (page == OneChannelPage) {
        onechDA->setDate(QDate::currentDate());
        settingUp_ = false;
        OpenOnech(QDate::currentDate());
    }
    settingUp_ = false;
}

void TfmNewRef::OpenKSG(int number, const QDate& date) {
    dm_.openKSG(number, date);
    // Handles pending events, such as repaints, before returning. Input waiting in the queue is
    // handled too, so the change handlers can run inside this call.
    QApplication::processEvents();
}

void TfmNewRef::OpenOnech(const QDate& date) {
    dm_.openONEC(date);
    QApplication::processEvents();
}

void TfmNewRef::reopenKSG() {
    // A half-typed date is invalid, so the list stays as it was until the box holds a real date.
    if (settingUp_ || !deKSG->date().isValid()) {
        return;
    }
    const QString typed = EditKSG->text().trimmed();
    bool whole = true;
    // An empty box means 0, all numbers. toInt clears the flag for letters and also for digits
    // beyond the int range, such as 3000000000.
    const int number = typed.isEmpty() ? 0 : typed.toInt(&whole);
    if (!whole) {
        ui::Message message;
        message.text = QStringLiteral("В номере КСГ допускаются только числа");
        ui::showMessage(message, this);
        // Replacing the text fires textChanged again, and that nested call reopens the list for 0;
        // this call therefore returns without a query of its own.
        EditKSG->setText(QStringLiteral("0"));
        return;
    }
    OpenKSG(number, deKSG->date());
}

void TfmNewRef::EditKSGChange() {
    reopenKSG();
}

void TfmNewRef::deKSGChange() {
    reopenKSG();
}

void TfmNewRef::btn2Click() {
    // Clearing the number and setting the date would each fire a handler and run a query. With the
    // flag set, only the explicit OpenKSG below runs one, even if neither text changed.
    settingUp_ = true;
    EditKSG->clear();
    deKSG->setDate(QDate::currentDate());
    settingUp_ = false;
    OpenKSG(0, QDate::currentDate());
}

void TfmNewRef::onechDAChange() {
    if (!settingUp_ && onechDA->date().isValid()) {
        OpenOnech(onechDA->date());
    }
}

// Asks for the period, judges it against the stored costs, asks again if older rows must be ended,
// then picks the file and loads it. Until runFileLoad, leaving at any step changes no stored
// costs.
void TfmNewRef::BitBtn11Click() {
    dates_.LLoadMES->setText(QStringLiteral("Загрузить стоимости, действующие в период"));
    dates_.LLoadNote->setText(QStringLiteral(
        "* Для загрузки с открытой датой не заполняейте дату окончания срока действия"));
    const int result = dates_.EnterToFormMES(TFormMESWork::LoadMES);
    // The form is shared, so its own texts are put back before the result is looked at; a
    // cancelled dialog restores them as well.
    dates_.restoreTexts();
    if (result != QDialog::Accepted) {
        return;
    }
    // Only the start is required. An invalid end is passed on as it is and makes the new costs
    // open-ended.
    const QDate start = dates_.DEFrom->date();
    const QDate end = dates_.DETo->date();
    if (!start.isValid()) {
        ui::information(
            QStringLiteral("Дата начала действия стоимостей должна быть задана обязательно"));
        return;
    }
    const OneChannelVerdict verdict = judgeOneChannelLoad(dm_.database(), start, end);
    if (verdict == OneChannelVerdict::Forbidden) {
        ui::error(
            QStringLiteral("Заперещено менять справочники внутри\rуже используемого периода"));
        return;
    }
    if (verdict == OneChannelVerdict::CloseAndLoad) {
        ui::Message question;
        question.text = QStringLiteral(
            "Программа определила что на данный период уже существуют стоимости, проверьте "
            "корректность дат или воспользуйтесь удалением на дату");
        question.title = QStringLiteral("Подтверждение");
        question.icon = ui::Icon::Warning;
        question.buttons = ui::Button::Yes | ui::Button::No;
        if (ui::showMessage(question, this) != ui::Button::Yes) {
            return;
        }
    }
    const QString file = ui::openFileName(
        QStringLiteral("Стоимости одноканального (onech_cost.dbf)"), QString(),
        QStringLiteral("Стоимости одноканального (onech_cost.dbf) (onech_cost.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    // True only after the user answered Yes above, since a No has already returned.
    const bool closeBefore = verdict == OneChannelVerdict::CloseAndLoad;
    // The file is read and stored inside this call. A false result skips the success message and
    // leaves the list and its date alone.
    if (!runFileLoad(PBOnech, this, [&](const LoadProgress& progress) {
            return loadOneChannel(dm_.database(), file, start, end, closeBefore, progress);
        })) {
        return;
    }
    // Shows the costs just loaded by moving the box to their first day. The flag avoids a second
    // query from the handler, and the explicit OpenOnech is still needed because an unchanged date
    // fires no signal.
    settingUp_ = true;
    onechDA->setDate(start);
    settingUp_ = false;
    OpenOnech(start);
    QApplication::beep();
    ui::information(QStringLiteral("Стоимости были успешно добавлены в базу"));
}

// Deletes the costs valid on a day chosen in the shared form, after a confirmation, then refreshes
// the list for the date in this dialog's own box, which may be another day.
void TfmNewRef::BitBtn10Click() {
    dates_.LEraseMES->setText(QStringLiteral("Удалить стоимости действующие на дату"));
    dates_.CBEraseMES->setText(QStringLiteral("Удалить все стоимости"));
    const int result = dates_.EnterToFormMES(TFormMESWork::EraseMES);
    dates_.restoreTexts();
    if (result != QDialog::Accepted) {
        return;
    }
    const QDate day = dates_.DEEraseMES->date();
    if (!day.isValid()) {
        ui::information(QStringLiteral("Дата задана не верно. Операция отменена"));
        // Nothing is deleted on this path; the list is merely reopened for its current date.
        if (onechDA->date().isValid()) {
            OpenOnech(onechDA->date());
        }
        return;
    }
    ui::Message question;
    question.text =
        QStringLiteral("Вы уверены что хотите удалить все стоимости, действующие на дату ") +
        day.toString(QStringLiteral("dd.MM.yyyy")) + '?';
    question.title = QStringLiteral("Подтверждение");
    question.icon = ui::Icon::Warning;
    question.buttons = ui::Button::Yes | ui::Button::No;
    if (ui::showMessage(question, this) != ui::Button::Yes) {
        return;
    }
    // The query object belongs to dm_ and is reused, so the day has to be set before each exec.
    dm_.DelOnDateONEC.setParam(QStringLiteral("p_OnDate"), day);
    dm_.DelOnDateONEC.exec();
    if (onechDA->date().isValid()) {
        OpenOnech(onechDA->date());
    }
}

} // namespace refbooks
