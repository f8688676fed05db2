/*
 * Runs the page that lists, edits, exchanges and prints an institution's licences, with kind_
 * choosing between the hospital table PASS_LPU and the polyclinic table PASS_POL. prepare()
 * supplies the institution and fills the choice boxes before the page is used; after that, each
 * scroll of the licence list passes through showCurrent() into the edit panel. saveClick() takes
 * the opposite path: panelRow() gathers the panel, the row is checked, then inserted or updated.
 * The flag inserting_ decides which of the two happens and keeps the list from overwriting a
 * licence being typed. Saving, deleting, loading and budget removal end with a journal() call and
 * a refresh of the list, while printing runs a query of its own.
 */
#include "refbooks/licences/LicencePage.h"

#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/SqlText.h"
#include "platform/print/Report.h"
#include "platform/print/TableSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/FieldColumnsModel.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/licences/LicenceFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;
namespace sqltext = platform::fb::sqltext;
using platform::fb::Query;

namespace {

// Each pair is a field of the book table and its caption. UROV is absent here, and the constructor
// gives the hospital panel no box for it either, so it is not among the columns saveClick() writes
// for a hospital licence.
QList<GridColumn> hospitalColumns() {
    return {{"LPUNAME", "Наименование ЛПУ"},
            {"PROFILENAME", "Тип профиля"},
            {"TSNAME", "Тип стационара"},
            {"DATE_BEG", "С"},
            {"DATE_END", "По"},
            {"MZNAME", "Муниц.заказ"},
            {"VOZRAST", "Возраст ОМС"},
            {"UR_B", "Уровень Бюд"},
            {"VOZ_B", "Возраст Бюд"},
            {"OPLATNAME", "Вид оплаты"}};
}

QList<GridColumn> polyclinicColumns() {
    return {{"LPUNAME", "Наименование поликлинники"},
            {"SPEZNAME", "Специальность"},
            {"KATEGOR", "Категория"},
            {"DATE_BEG", "С"},
            {"DATE_END", "По"},
            {"MZNAME", "Муниц.заказ"},
            {"UROV", "Уровень ОМС"},
            {"VOZRAST", "Возраст ОМС"},
            {"UR_B", "Уровень Бюд"},
            {"VOZ_B", "Возраст Бюд"}};
}

// Makes "nothing chosen" a single value, a null QVariant, whether the box gave an invalid variant,
// a null or a string of spaces. Trimming is used only for the test: "  " becomes null, but "A "
// comes back with its space, and a number such as 0 is kept as it is.
QVariant nullIfBlank(const QVariant& value) {
    if (!value.isValid() || value.isNull() ||
        (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())) {
        return QVariant();
    }
    return value;
}

} // namespace

// Builds the widgets for one kind of licence, which stays fixed for the life of the page. No data
// is put into the boxes here; that waits for prepare(), which knows the institution. The page
// holds references to the shared lists and the book table, so both must outlive it.
TLicencePage::TLicencePage(LicenceKind kind, core::SharedLists& dataModule, BookTable& licences,
                           QWidget* parent)
    : QWidget(parent), kind_(kind), dm_(dataModule), licences_(licences) {
    const bool hospital = kind == LicenceKind::Hospital;
    setObjectName(hospital ? QStringLiteral("TSLicLPU") : QStringLiteral("TSLicPol"));
    auto* layout = new QVBoxLayout(this);
    auto* model =
        new FieldColumnsModel(licences, hospital ? hospitalColumns() : polyclinicColumns(), this);
    grid = makeBookGrid(this, model,
                        hospital ? QStringLiteral("RxDBGrid1") : QStringLiteral("RxDBGrid18"));
    followBookRow(grid, &licences);
    layout->addWidget(grid, 1);

    // The licence being edited: what it covers on the first row, its terms on
    // the second, each box as wide as its entries (in one row of equal columns
    // the terms' boxes cut "ОМС и бюджет").
    auto* panel = new QVBoxLayout;
    // Null until startRow() runs. addField() adds to whatever row points to, so startRow() has to
    // be called before the first field, and calling it again sends the following fields to a new
    // line.
    QHBoxLayout* row = nullptr;
    auto startRow = [&] {
        row = new QHBoxLayout;
        panel->addLayout(row);
    };
    auto addField = [&](const QString& caption, QWidget* field) {
        auto* pair = new QVBoxLayout;
        pair->addWidget(new QLabel(caption));
        pair->addWidget(field);
        row->addLayout(pair);
    };
    // The field name serves three purposes: object name of the box, key in choices_ and, through
    // panelRow(), column name in the SQL that saveClick() runs. A box added under a name that is
    // not a column of the licence table would therefore break saving.
    auto addChoice = [&](const QString& field, const QString& caption) {
        auto* box = new QComboBox;
        box->setObjectName(field);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        choices_.insert(field, box);
        addField(caption, box);
    };
    startRow();
    if (hospital) {
        addChoice(QStringLiteral("PROF_CODE"), QStringLiteral("Тип профиля"));
        addChoice(QStringLiteral("TIP_STAC"), QStringLiteral("Тип стационара"));
    } else {
        addChoice(QStringLiteral("SPEZ_CODE"), QStringLiteral("Специальность"));
        addChoice(QStringLiteral("KATEGOR"), QStringLiteral("Категория"));
    }
    DEBeg = new DateBox;
    DEEnd = new DateBox;
    addField(QStringLiteral("С"), DEBeg);
    addField(QStringLiteral("По"), DEEnd);
    row->addStretch();
    startRow();
    addChoice(QStringLiteral("MZ"), QStringLiteral("Муниц.заказ"));
    if (!hospital) {
        addChoice(QStringLiteral("UROV"), QStringLiteral("Уровень ОМС"));
    }
    addChoice(QStringLiteral("VOZRAST"), QStringLiteral("Возраст ОМС"));
    addChoice(QStringLiteral("UR_B"), QStringLiteral("Уровень Бюд"));
    addChoice(QStringLiteral("VOZ_B"), QStringLiteral("Возраст Бюд"));
    if (hospital) {
        addChoice(QStringLiteral("OPLAT"), QStringLiteral("Вид оплаты"));
    }
    row->addStretch();
    // The boxes and labels were created without a parent. Attaching the panel to the page's own
    // layout is what makes them children of the page, and so owned and deleted by it.
    layout->addLayout(panel);

    auto* buttons = new QHBoxLayout;
    SBAdd = new QPushButton(QStringLiteral("Добавить"));
    SBSave = new QPushButton(QStringLiteral("Записать"));
    SBDelete = new QPushButton(QStringLiteral("Удалить"));
    cbDate = new QCheckBox(QStringLiteral("Выгружать на дату"));
    DEExport = new DateBox;
    // Matches the unchecked state of cbDate at the start; the toggled connection below keeps the
    // two in step afterwards.
    DEExport->setEnabled(false);
    cbPasp = new QCheckBox(QStringLiteral("формировать pasp_lpu.dbf"));
    // Stays checked even on the polyclinic page, where the next line hides it. That is why
    // exportClick() tests the kind as well as this box before asking for pasp_lpu.dbf.
    cbPasp->setChecked(true);
    cbPasp->setVisible(hospital);
    SBPrint = new QPushButton(QStringLiteral("Печать"));
    SBDelBud = new QPushButton(QStringLiteral("Удалить бюджет"));
    SBDelBud->setToolTip(QStringLiteral("Удалить бюджетную составляющую лицензии"));
    SBLoad = new QPushButton(QStringLiteral("Загрузить"));
    SBExport = new QPushButton(QStringLiteral("Выгрузить"));
    for (QWidget* widget :
         std::initializer_list<QWidget*>{SBAdd, SBSave, SBDelete, cbDate, DEExport, cbPasp}) {
        buttons->addWidget(widget);
    }
    buttons->addStretch();
    // Right-aligned, "Выгрузить" last.
    for (QWidget* widget : std::initializer_list<QWidget*>{SBPrint, SBDelBud, SBLoad, SBExport}) {
        buttons->addWidget(widget);
    }
    layout->addLayout(buttons);

    // Keeps the panel on the list's current row. The signal may also arrive while a new licence is
    // being entered, and showCurrent() ignores it then.
    connect(&licences, &core::SharedList::scrolled, this, &TLicencePage::showCurrent);
    connect(cbDate, &QCheckBox::toggled, DEExport, &QWidget::setEnabled);
    connect(SBAdd, &QPushButton::clicked, this, &TLicencePage::addClick);
    connect(SBSave, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(SBDelete, &QPushButton::clicked, this, &TLicencePage::deleteClick);
    connect(SBExport, &QPushButton::clicked, this, &TLicencePage::exportClick);
    connect(SBLoad, &QPushButton::clicked, this, &TLicencePage::loadClick);
    connect(SBDelBud, &QPushButton::clicked, this, &TLicencePage::removeBudgetClick);
    connect(SBPrint, &QPushButton::clicked, this, &TLicencePage::printClick);
}

// Defined here rather than in the class because destroying the unique_ptr members needs the
// complete types of the print rows and the print source, which this file includes.
TLicencePage::~TLicencePage() = default;

// Names the boxes of both kinds, although the constructor created only those of one. A change to
// choice() or fillChoiceBox must keep allowing for a box this page does not have.
void TLicencePage::fillChoices() {
    auto& db = dm_.MainSDB();
    const auto fill = fillChoiceBox;
    auto fromList = [&db](core::SharedList* list, const char* key, const char* name) {
        return choicesFromList(db, *list, key, name);
    };
    // Value and caption are the same letter in each pair, so the user sees exactly the code that
    // is stored. showCurrent() finds the entry by comparing these strings, so they have to match
    // the database letter for letter.
    const QList<std::pair<QVariant, QString>> ages{{"В", "В"}, {"Д", "Д"}, {"О", "О"}};
    const QList<std::pair<QVariant, QString>> levels{{"Г", "Г"}, {"К", "К"}, {"Р", "Р"}};
    fill(choice("PROF_CODE"), fromList(dm_.Profile(), "TIP_PROF", "NAME"));
    fill(choice("TIP_STAC"), fromList(dm_.TS(), "ID", "NAME"));
    fill(choice("SPEZ_CODE"), fromList(dm_.Spez(), "KOD_ST", "NAME_ST"));
    fill(choice("KATEGOR"), {{"В", "В"}, {"С", "С"}, {"О", "О"}});
    fill(choice("MZ"), fromList(dm_.M_ZAK(), "KOD", "NAME"));
    fill(choice("UROV"), levels);
    fill(choice("VOZRAST"), ages);
    fill(choice("UR_B"), levels);
    fill(choice("VOZ_B"), ages);
    fill(choice("OPLAT"), fromList(dm_.VIDOPLAT(), "OPLAT", "NAIM"));
}

// Points the page at an institution and type of care, and can be called again for another one. Any
// unfinished new licence is dropped. The boxes are filled before showCurrent() runs, because it
// can select only entries that already exist.
void TLicencePage::prepare(int lpu, int careType) {
    lpu_ = lpu;
    careType_ = careType;
    fillChoices();
    // Only the buttons that change licences depend on this right; export and print stay available
    // to everyone. The handlers of those buttons ask for the right again, so the disabled state is
    // not the sole barrier.
    const bool may = core::runState().mayEditLicences();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{SBAdd, SBSave, SBDelete, SBLoad, SBDelBud}) {
        widget->setEnabled(may);
    }
    // Sets a default only when the box is empty, so a date the user picked survives later calls.
    // The default is 1 January of the working year, or of the current year when no working year is
    // set: 2024 gives 01.01.2024, while 0 falls back to today's year.
    if (DEExport->isEmptyDate()) {
        DEExport->setDate(QDate(core::runState().workYear() > 0 ? core::runState().workYear()
                                                                : QDate::currentDate().year(),
                                1, 1));
    }
    // Has to be cleared before showCurrent(), which returns at once while it is set and would
    // leave the previous contents in the panel.
    inserting_ = false;
    showCurrent();
}

// Copies the current licence into the panel by looking up each stored code among the entries of
// its box. Codes are compared as trimmed text, so padding from a fixed-width column or a number
// held as a string does not prevent a match.
void TLicencePage::showCurrent() {
    // The panel holds a new licence that is not in the list yet; refilling it would lose what the
    // user has entered.
    if (inserting_) {
        return;
    }
    for (auto it = choices_.cbegin(); it != choices_.cend(); ++it) {
        const QString value = licences_.value(it.key()).toString().trimmed();
        // Entry 0 is the fallback and the search starts at 1. An empty field, or a code that is
        // not among the entries, therefore selects entry 0; a code found at entry 3 selects 3.
        int index = 0;
        for (int item = 1; item < it.value()->count(); ++item) {
            if (!value.isEmpty() && it.value()->itemData(item).toString().trimmed() == value) {
                index = item;
                break;
            }
        }
        it.value()->setCurrentIndex(index);
    }
    DEBeg->setDate(licences_.value(QStringLiteral("DATE_BEG")).toDate());
    DEEnd->setDate(licences_.value(QStringLiteral("DATE_END")).toDate());
}

// Turns the panel into column and value pairs, the form used by the check, the insert, the update
// and the journal alike. The institution comes from lpu_, not from the list, so a new licence
// belongs to the institution given to prepare(). ID is not included.
QVariantMap TLicencePage::panelRow() const {
    QVariantMap row;
    row.insert(QStringLiteral("LPU_CODE"), lpu_);
    for (auto it = choices_.cbegin(); it != choices_.cend(); ++it) {
        row.insert(it.key(), nullIfBlank(it.value()->currentData()));
    }
    // An empty date box is stored as null instead of an invalid date.
    row.insert(QStringLiteral("DATE_BEG"),
               DEBeg->date().isValid() ? QVariant(DEBeg->date()) : QVariant());
    row.insert(QStringLiteral("DATE_END"),
               DEEnd->date().isValid() ? QVariant(DEEnd->date()) : QVariant());
    return row;
}

// Takes the licence as the list last read it, limited to the columns passed to the journal. It
// must be called before the list is refreshed, since afterwards the current row may hold the new
// values or be another licence.
QVariantMap TLicencePage::storedRow() const {
    QVariantMap row;
    for (const char* column :
         {"LPU_CODE", "PROF_CODE", "VOZRAST", "DATE_BEG", "DATE_END", "TIP_STAC"}) {
        QVariant value = licences_.value(QString::fromLatin1(column));
        // A date column may arrive with a time part. Dropping it gives the journal the same type
        // that panelRow() supplies, so the states before and after are written alike.
        if (value.typeId() == QMetaType::QDateTime) {
            value = value.toDate();
        }
        row.insert(QString::fromLatin1(column), value);
    }
    return row;
}

// Adds one line to the journal of hospital licence changes, stamped with the computer, database
// user and local time. An insert passes an empty map for the state before, a delete an empty one
// for the state after. It is called after the database work, so a failed append is reported to the
// user but does not undo the change.
bool TLicencePage::journal(JournalAction action, const QVariantMap& before,
                           const QVariantMap& after) {
    // Polyclinic licences are not journalled. True here means there was nothing to write, not that
    // a line was added.
    if (kind_ != LicenceKind::Hospital) {
        return true;
    }
    const QString line =
        licenceJournalLine({core::runState().computerName(), dm_.MainSDB().params().user,
                            QDateTime::currentDateTime()},
                           action, before, after);
    if (!appendLicenceJournal(core::runState().licenseGuardJournal(), line)) {
        ui::error(QStringLiteral("Не удалось записать журнал изменений лицензий LicenseGJ.txt"),
                  QStringLiteral("Ошибка"), this);
        return false;
    }
    return true;
}

void TLicencePage::addClick() {
    if (!core::runState().mayEditLicences()) {
        return;
    }
    // Set before the boxes are cleared, so that a scroll of the list from now on does not refill
    // them. It stays set until a successful save or the next prepare().
    inserting_ = true;
    for (QComboBox* box : std::as_const(choices_)) {
        box->setCurrentIndex(0);
    }
    // Only the hospital panel has this box. findData() gives -1 when the page's type of care is
    // not among the entries, and max() turns that into 0, the first entry; a match at entry 2
    // selects 2.
    if (QComboBox* type = choice(QStringLiteral("TIP_STAC"))) {
        type->setCurrentIndex(std::max(0, type->findData(careType_)));
    }
    DEBeg->clearDate();
    DEEnd->clearDate();
}

// Writes the panel as a new licence or over the current one, and returns true only when the row
// was stored. Each failure returns before inserting_ is cleared, so a rejected new licence is
// still a new one and can be corrected and saved again.
bool TLicencePage::saveClick() {
    if (!core::runState().mayEditLicences()) {
        return false;
    }
    // An update needs a current row to take the ID and the values read from. A new licence needs
    // none, so it can be saved into an empty list.
    if (!inserting_ && licences_.currentRow() < 0) {
        return false;
    }
    const QVariantMap row = panelRow();
    const QString problem = licenceSaveProblem(kind_, row);
    if (!problem.isEmpty()) {
        ui::error(problem, QStringLiteral("Ошибка"), this);
        return false;
    }
    const QString table =
        kind_ == LicenceKind::Hospital ? QStringLiteral("PASS_LPU") : QStringLiteral("PASS_POL");
    QStringList columns = row.keys();
    // Taken before the write and the refresh, while the list still holds the old values. A new
    // licence has no earlier state, hence the empty map.
    const QVariantMap before = inserting_ ? QVariantMap() : storedRow();
    try {
        if (inserting_) {
            Query post(dm_.MainSDB(), sqltext::insertStatement(table, columns));
            for (const QString& column : columns) {
                post.setParam(column, row.value(column));
            }
            post.exec();
        } else {
            // Every column of the panel is written, so each must still hold
            // what the page read: another user's change is not overwritten.
            platform::fb::RowEdit edit{
                table, {{QStringLiteral("ID"), licences_.value(QStringLiteral("ID"))}}, row, {}};
            for (const QString& column : columns) {
                // A panel column that the list's table does not contain has no value read earlier,
                // so it is written without one to compare.
                if (licences_.table().columnIndex(column) >= 0) {
                    edit.read.insert(column, licences_.value(column));
                }
            }
            platform::fb::writeRowEdit(dm_.MainSDB(), edit);
        }
    } catch (const platform::fb::EditConflict& conflict) {
        ui::warning(conflict.text(), QStringLiteral("Внимание"), this);
        // Somebody else changed the licence, so the list is read again to show the current values
        // before another attempt. Other kinds of conflict only show their message.
        if (conflict.kind() == platform::fb::EditConflict::Kind::Changed) {
            licences_.refreshOrOpen(dm_.MainSDB());
        }
        return false;
    } catch (const platform::fb::EngineError& error) {
        ui::error(QStringLiteral("Не удалось записать лицензию: ") +
                      platform::fb::engineErrorText(error),
                  QStringLiteral("Ошибка"), this);
        return false;
    }
    // inserting_ is still needed here to tell an insert from an update, so it is cleared
    // afterwards. It must be cleared before the refresh, though, or a scroll signal sent by the
    // refresh would not update the panel.
    journal(inserting_ ? JournalAction::Insert : JournalAction::Update, before, row);
    inserting_ = false;
    licences_.refreshOrOpen(dm_.MainSDB());
    return true;
}

void TLicencePage::deleteClick() {
    if (!core::runState().mayEditLicences() || licences_.currentRow() < 0) {
        return;
    }
    if (!ui::confirm(QStringLiteral("Удалить лицензию?"), QStringLiteral("Подтверждение"), this)) {
        return;
    }
    // The journal needs the content of the deleted licence, which can be read only while the row
    // is still in the list.
    const QVariantMap before = storedRow();
    const QString table =
        kind_ == LicenceKind::Hospital ? QStringLiteral("PASS_LPU") : QStringLiteral("PASS_POL");
    Query erase(dm_.MainSDB(), QStringLiteral("delete from %1 where ID = :ID").arg(table));
    erase.setParam(QStringLiteral("ID"), licences_.value(QStringLiteral("ID")));
    try {
        erase.exec();
    } catch (const platform::fb::EngineError& error) {
        ui::error(QStringLiteral("Не удалось удалить лицензию: ") +
                      platform::fb::engineErrorText(error),
                  QStringLiteral("Ошибка"), this);
        return;
    }
    journal(JournalAction::Delete, before, {});
    licences_.refreshOrOpen(dm_.MainSDB());
}

void TLicencePage::exportClick() {
    const QString file =
        ui::saveFileName(QStringLiteral("Файл лицензий"), QStringLiteral("license.dbf"),
                         QStringLiteral("Файл лицензий (license.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    // A null date, passed when cbDate is not checked, means every licence is written whatever its
    // end date. With the box checked and 01.01.2024 chosen, a licence that ended on 31.12.2023 is
    // left out.
    const LicenceExport what{file, kind_ == LicenceKind::Hospital && cbPasp->isChecked(),
                             cbDate->isChecked() ? DEExport->date() : QDate()};
    try {
        if (kind_ == LicenceKind::Hospital) {
            exportHospitalLicences(dm_.MainSDB(), lpu_, what);
        } else {
            exportPolyclinicLicences(dm_.MainSDB(), lpu_, what);
        }
    } catch (const LoadError& error) {
        ui::error(error.fullText(), QStringLiteral("Ошибка"), this);
        return;
    }
    QApplication::beep();
    ui::information(QString::fromUtf8(kind_ == LicenceKind::Hospital ? lictext::hospitalExported
                                                                     : lictext::polyclinicExported),
                    QStringLiteral("Информация"), this);
}

void TLicencePage::loadClick() {
    if (!core::runState().mayEditLicences()) {
        return;
    }
    if (kind_ == LicenceKind::Hospital) {
        ui::information(
            QStringLiteral("Внимание! Загрузка лицензий в базу производится только ЛПУ в момент "
                           "получения новых лицензий (или продления старых)"),
            QStringLiteral("Информация"), this);
    }
    const QString file =
        ui::openFileName(QStringLiteral("Файл лицензий"), QStringLiteral("license.dbf"),
                         QStringLiteral("Файл лицензий (license.dbf)"), this);
    if (file.isEmpty()) {
        return;
    }
    int loaded = 0;
    try {
        // Lives only as long as the try block, so it is already gone when the error or success
        // message opens.
        const PageLoad running(this, nullptr);
        loaded = kind_ == LicenceKind::Hospital ? loadHospitalLicences(dm_.MainSDB(), lpu_, file)
                                                : loadPolyclinicLicences(dm_.MainSDB(), lpu_, file);
    } catch (const LoadError& error) {
        // A failed load is rolled back as a whole, so there is nothing to journal and the list
        // needs no refresh.
        ui::error(error.fullText(), QStringLiteral("Ошибка"), this);
        return;
    }
    // The load is journalled as a single insert that carries only the institution code; the
    // licences loaded are not listed one by one.
    journal(JournalAction::Insert, {}, {{"LPU_CODE", lpu_}});
    licences_.refreshOrOpen(dm_.MainSDB());
    QApplication::beep();
    ui::information(QString::fromUtf8(kind_ == LicenceKind::Hospital ? lictext::hospitalLoaded
                                                                     : lictext::polyclinicLoaded) +
                        QString::number(loaded),
                    QStringLiteral("Информация"), this);
}

void TLicencePage::removeBudgetClick() {
    if (!core::runState().mayEditLicences()) {
        return;
    }
    const ui::Message question{QString::fromUtf8(lictext::budgetQuestion),
                               QStringLiteral("Подтверждение"), ui::Icon::Question,
                               ui::Button::Yes | ui::Button::No};
    // Goes on only after an explicit Yes. Any other result leaves the licences as they are.
    if (ui::showMessage(question, this) != ui::Button::Yes) {
        return;
    }
    try {
        removeBudgetPart(dm_.MainSDB(), lpu_,
                         kind_ == LicenceKind::Hospital ? LicenceTable::Hospital
                                                        : LicenceTable::Polyclinic);
    } catch (const platform::fb::EngineError& error) {
        ui::error(platform::fb::engineErrorText(error), QStringLiteral("Ошибка"), this);
    }
    journal(JournalAction::Delete, {{"LPU_CODE", lpu_}}, {});
    licences_.refreshOrOpen(dm_.MainSDB());
}

// Builds the printed list from its own query, so it does not depend on what the page's list shows.
// An invalid value for a filter means "do not filter"; second is the type of hospital care or the
// speciality, depending on the kind, and profile is ignored for polyclinic licences.
std::unique_ptr<platform::print::Report>
TLicencePage::makeReport(const QVariant& lpu, const QVariant& second, const QVariant& profile) {
    const bool hospital = kind_ == LicenceKind::Hospital;
    // The left joins keep a licence in the report even when one of its codes has no match in a
    // reference table; its name is then just empty. The closing "where 1=1" lets each filter below
    // be appended as " and ..." without checking whether it is the first.
    QString sql =
        hospital ? QStringLiteral(
                       "select l.NAME as LPUNAME, ts.NAME as TSNAME, pr.NAME as PROFILENAME, "
                       "p.DATE_BEG, p.DATE_END, m.NAME as MZNAME, p.UROV, p.VOZRAST, p.UR_B, "
                       "p.VOZ_B from PASS_LPU p left join LPU l on l.ID = p.LPU_CODE "
                       "left join STACIONAR ts on ts.ID = p.TIP_STAC left join PROFIL pr on "
                       "pr.TIP_PROF = p.PROF_CODE left join M_ZAK m on m.KOD = p.MZ where 1=1")
                 : QStringLiteral(
                       "select l.NAME as LPUNAME, s.NAME_ST as SPEZNAME, p.KATEGOR, p.DATE_BEG, "
                       "p.DATE_END, m.NAME as MZNAME, p.UROV, p.VOZRAST, p.UR_B, p.VOZ_B "
                       "from PASS_POL p left join LPU l on l.ID = p.LPU_CODE left join SPEZ s "
                       "on s.KOD_ST = p.SPEZ_CODE left join M_ZAK m on m.KOD = p.MZ where 1=1");
    if (lpu.isValid()) {
        sql += QStringLiteral(" and p.LPU_CODE = :LPU");
    }
    if (second.isValid()) {
        sql += hospital ? QStringLiteral(" and p.TIP_STAC = :SECOND")
                        : QStringLiteral(" and p.SPEZ_CODE = :SECOND");
    }
    if (hospital && profile.isValid()) {
        sql += QStringLiteral(" and p.PROF_CODE = :PROFILE");
    }
    Query query(dm_.MainSDB(), sql + QStringLiteral(" order by l.NAME, p.ID"));
    // These conditions must mirror the ones that added the filters to the text: a parameter is set
    // only if its name is in the statement. With an institution alone, the text ends in "and
    // p.LPU_CODE = :LPU order by l.NAME, p.ID" and LPU is the one parameter set.
    if (lpu.isValid()) {
        query.setParam(QStringLiteral("LPU"), lpu);
    }
    if (second.isValid()) {
        query.setParam(QStringLiteral("SECOND"), second);
    }
    if (hospital && profile.isValid()) {
        query.setParam(QStringLiteral("PROFILE"), profile);
    }
    // The rows and their source are kept in members so that they last beyond this method, along
    // with the report built over them. The next call replaces both, so an earlier report should be
    // finished with by then.
    printRows_ = std::make_unique<platform::fb::ResultTable>(query.open());
    printSource_ = std::make_unique<platform::print::TableSource>(*printRows_);
    auto report = std::make_unique<platform::print::Report>(QStringLiteral("Список лицензий"));
    report->setPage(QPageSize::A4, QPageLayout::Portrait);
    report->setSource(*printSource_);
    const double width = report->printableWidth();
    report->addTitle(10)
        .addLabel({0, 0, width, 8}, QStringLiteral("Список лицензий"))
        .bold()
        .align(Qt::AlignHCenter);
    const QStringList heads = hospital ? QStringList{"Наименование ЛПУ",
                                                     "Тип стационара",
                                                     "Профиль койки",
                                                     "Дата нач.",
                                                     "Дата окон.",
                                                     "МЗ",
                                                     "Уров.",
                                                     "Воз.",
                                                     "Ур.Бюд.",
                                                     "Воз.Бд"}
                                       : QStringList{"Наименование ЛПУ",
                                                     "Специальность",
                                                     "Категор.",
                                                     "Дата нач.",
                                                     "Дата окон.",
                                                     "МЗ",
                                                     "Уров.",
                                                     "Возр.",
                                                     "Ур.Бюд.",
                                                     "Воз.Бюд."};
    const QStringList fields =
        hospital ? QStringList{"LPUNAME", "TSNAME", "PROFILENAME", "DATE_BEG", "DATE_END",
                               "MZNAME",  "UROV",   "VOZRAST",     "UR_B",     "VOZ_B"}
                 : QStringList{"LPUNAME", "SPEZNAME", "KATEGOR", "DATE_BEG", "DATE_END",
                               "MZNAME",  "UROV",     "VOZRAST", "UR_B",     "VOZ_B"};
    // The ten columns fill the portrait page's 190 mm at a size that lets a
    // date and the longest profile word ("Эндокринологические") show whole;
    // longer names wrap within their columns instead of being cut.
    const double widths[] = {30, 25, 33, 17, 17, 20, 10, 10, 14, 14};
    // heads, fields, widths and wrapped are matched by position, so a new or moved column has to
    // be changed in all four, for both kinds of licence.
    const bool wrapped[] = {true, true, true, false, false, true, false, false, false, false};
    constexpr double tableFont = 7.5;
    constexpr double padding = 0.6;
    auto& header = report->addColumnHeader(10);
    auto& line = report->addDetail(5);
    double left = 0;
    // Header cell and data cell get the same left edge and width, which keeps the frames aligned.
    // left runs 0, 30, 55, 88 and so on, and the last column starts at 176 and ends at 190.
    for (int column = 0; column < heads.size(); ++column) {
        header.addLabel({left, 0, widths[column], 10}, heads.at(column))
            .fontSize(tableFont)
            .wordWrap()
            .padding(padding)
            .frame()
            .align(Qt::AlignCenter);
        auto& field = line.addField({left, 0, widths[column], 5}, fields.at(column))
                          .fontSize(tableFont)
                          .padding(padding)
                          .frame();
        // Lets the long name columns grow downwards past the 5 mm line; dates and short codes stay
        // on a single line.
        field.growDown(wrapped[column]);
        left += widths[column];
    }
    report->addPageFooter(6)
        .addSystem({0, 0, width, 5}, platform::print::SystemField::PageNumber,
                   QStringLiteral("Страница "))
        .align(Qt::AlignRight);
    return report;
}

void TLicencePage::printClick() {
    // "Печать лицензий": the filters of the list.
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Печать лицензий"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("Вести отбор по:")));
    auto* byLpu = new QComboBox;
    auto* bySecond = new QComboBox;
    auto* byProfile = new QComboBox;
    auto fill = [](QComboBox* box, const platform::fb::ResultTable& rows) {
        // The empty first entry carries an invalid value, which makeReport() reads as no filter.
        // Entries start from it, so a box left untouched prints everything.
        box->addItem(QString(), QVariant());
        for (int row = 0; row < rows.rowCount(); ++row) {
            box->addItem(rows.text(row, 1).trimmed(), rows.value(row, 0));
        }
    };
    fill(byLpu,
         Query(dm_.MainSDB(), QStringLiteral("select ID, NAME from LPU order by NAME")).open());
    // Offers the page's institution as the default filter. If it is not found, -1 becomes 0, the
    // empty entry, and the list covers all institutions.
    byLpu->setCurrentIndex(std::max(0, byLpu->findData(lpu_)));
    form->addRow(QStringLiteral("По ЛПУ"), byLpu);
    if (kind_ == LicenceKind::Hospital) {
        fill(bySecond,
             Query(dm_.MainSDB(), QStringLiteral("select ID, NAME from STACIONAR order by ID"))
                 .open());
        fill(byProfile, Query(dm_.MainSDB(),
                              QStringLiteral("select TIP_PROF, NAME from PROFIL order by TIP_PROF"))
                            .open());
        form->addRow(QStringLiteral("По типу стац."), bySecond);
        form->addRow(QStringLiteral("По профилю"), byProfile);
    } else {
        fill(bySecond, Query(dm_.MainSDB(),
                             QStringLiteral("select KOD_ST, NAME_ST from SPEZ order by KOD_ST"))
                           .open());
        form->addRow(QStringLiteral("По специальности"), bySecond);
        byProfile->hide();
    }
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&Печать"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Отмена"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (ui::execModal(dialog) != QDialog::Accepted) {
        return;
    }
    // The dialog is closed but still exists until the method returns, so its boxes can still be
    // read. The report is a temporary that is destroyed as soon as preview() returns.
    makeReport(byLpu->currentData(), bySecond->currentData(), byProfile->currentData())
        ->preview(this);
}

} // namespace refbooks
