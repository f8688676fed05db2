/*
 * Builds the three pages where the user views, loads and deletes the standards, the intensive care
 * standards and the bed-day costs. A page reads its table through a BookTable, narrows it to the
 * rows valid on the date in its date box and shows it in a grid kept on the same row. Loading and
 * deleting first ask for dates in the dialog passed to the page, and the book is read again after
 * a change. The OMS or budget choice lives in the run state, shared by the standards and bed-day
 * pages, and decides which fields stand behind the cost columns.
 */
#include "refbooks/standards/StandardsPages.h"

#include "core/data/RunState.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/dated/DatedLoadFlow.h"
#include "refbooks/dated/FormMESWorkU.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/FieldColumnsModel.h"
#include "refbooks/kit/PageParts.h"
#include "refbooks/kit/RefBookRules.h"
#include "refbooks/standards/StandardsLoad.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace refbooks {

namespace ui = platform::ui;
using platform::widgets::DataGrid;

namespace {

const QString kDateCaption = QStringLiteral("Дата актуальности МЭСов (МЭСы, действующие на дату)");
const QString kMesLoaded = QStringLiteral("МЭСы были успешно добавлены в базу");

// The order here fixes the positions that setBudgetColumns relies on: 0 to 3 describe the
// standard, 4 to 21 are costs, 22 and 23 are dates. The plain costs of all levels come first, then
// those with the ending I, so COSTTOWNG is column 4, COSTTOWNGI column 13 and COSTOBLHI column 21.
// Fields are found by name, so the levels may stand in another order than in the load.
QList<GridColumn> mesColumns() {
    QList<GridColumn> columns{{"KOD", "Код МЭС"},
                              {"NOZOLOG", "Перечень заболеваний"},
                              {"KURACIA", "Курация"},
                              {"SROK", "Срок"}};
    const char* const levels[][2] = {{"TOWN", "город"}, {"RAYON", "район"}, {"OBL", "область"}};
    const char* const kinds[][2] = {{"G", "г"}, {"S", "с"}, {"H", "гос."}};
    for (const QString& intensive : {QString(), QStringLiteral("I")}) {
        for (const auto& level : levels) {
            for (const auto& kind : kinds) {
                columns.append(
                    GridColumn{QStringLiteral("COST%1%2%3").arg(level[0], kind[0], intensive),
                               QStringLiteral("Ст. %1 %2%3, руб.")
                                   .arg(QString::fromUtf8(level[1]), QString::fromUtf8(kind[1]),
                                        intensive.isEmpty() ? QString() : QStringLiteral(" и."))});
            }
        }
    }
    columns.append(GridColumn{"DATEFROM", "Дата нач."});
    columns.append(GridColumn{"DATETO", "Дата оконч."});
    return columns;
}

// PROF_NAME and TS_NAME come from the joins in the page's query, not from KOIKI itself. Positions
// matter here too: setBudgetColumns changes columns 3 to 11, and resizeColumns sets the widths of
// columns 0 and 2.
QList<GridColumn> koikiColumns() {
    return {{"PROF_NAME", "Профиль койки"},   {"VOZR", "Возр."},
            {"TS_NAME", "Тип стационара"},    {"KL_YRH", "кл. ур. гос., р."},
            {"GOR_YRH", "гор. ур. гос., р."}, {"RA_YRH", "рай. ур. гос., р."},
            {"KL_YRG", "кл. ур. г, р"},       {"GOR_YRG", "гор. ур. г, р"},
            {"RA_YRG", "рай. ур. г, р"},      {"KL_YR", "кл. ур. , р"},
            {"GOR_YR", "гор. ур., р"},        {"RA_YR", "рай. ур., р"},
            {"DATEFROM", "Дата нач."},        {"DATETO", "Дата оконч."}};
}

DataGrid* makeGrid(QWidget* parent, QAbstractItemModel* model, const char* name) {
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    return grid;
}

// Keeps the grid's current row and the book's in step.
void followBook(DataGrid* grid, BookTable* book) {
    QObject::connect(book, &core::SharedList::scrolled, grid, [grid, book] {
        // Moving the grid reports back to the book through the second connection. The comparison
        // ends that round once both are on the same row, and a negative row, when the book has no
        // current one, leaves the grid alone.
        if (book->currentRow() >= 0 && grid->currentSourceRow() != book->currentRow()) {
            grid->setCurrentSourceRow(book->currentRow());
        }
    });
    QObject::connect(grid, &DataGrid::currentRowChanged, book,
                     [book](int row) { book->setCurrentRow(row); });
}

// The description is passed alone and again with the file name in brackets as the mask, so the
// dialog tells the user which level it wants. The callers take an empty result as a cancelled
// choice.
QString openLevelFile(const QString& filter, const QString& name, QWidget* parent) {
    return ui::openFileName(filter, QString(), filter + QStringLiteral(" (") + name + ')', parent);
}

} // namespace

// ---------------------------------------------------------------- standards

TMesPage::TMesPage(platform::fb::Database& database, TFormMESWork& dates, QWidget* parent)
    : QWidget(parent), database_(database), dates_(dates) {
    setObjectName(QStringLiteral("TSMES"));
    // The query has no date condition of its own; DEMESExit adds it later as a filter. Until then
    // the book holds the rows of all periods.
    MES = new BookTable(QStringLiteral("MES"), QStringLiteral("select * from MES order by KOD"),
                        this);
    columns = new FieldColumnsModel(*MES, mesColumns(), this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(kDateCaption));
    DEMES = new DateBox;
    DEMES->setObjectName(QStringLiteral("DEMES"));
    top->addWidget(DEMES);
    top->addWidget(new QLabel(QStringLiteral("Поиск по коду МЭС")));
    RSEMESSearch = new QLineEdit;
    RSEMESSearch->setObjectName(QStringLiteral("RSEMESSearch"));
    RSEMESSearch->setMaxLength(7);
    top->addWidget(RSEMESSearch);
    rbMesOMS = new QRadioButton(QStringLiteral("ОМС"));
    rbMesBud = new QRadioButton(QStringLiteral("Бюджет"));
    top->addWidget(rbMesOMS);
    top->addWidget(rbMesBud);
    top->addStretch();
    layout->addLayout(top);
    DBGridMES = makeGrid(this, columns, "DBGridMES");
    layout->addWidget(DBGridMES, 1);
    auto* bottom = new QHBoxLayout;
    auto* levels = new QGroupBox(QStringLiteral("Тип загружаемых МЭСов:"));
    auto* levelsLayout = new QHBoxLayout(levels);
    CB1 = new QCheckBox(QStringLiteral("город"));
    CB2 = new QCheckBox(QStringLiteral("область"));
    CB3 = new QCheckBox(QStringLiteral("район"));
    levelsLayout->addWidget(CB1);
    levelsLayout->addWidget(CB2);
    levelsLayout->addWidget(CB3);
    bottom->addWidget(levels);
    SBLoadMES = new QPushButton(QStringLiteral("Обновить МЭСы"));
    SBEraseMES = new QPushButton(QStringLiteral("Удалить МЭСы"));
    PBMES = new QProgressBar;
    PBMES->setValue(0);
    bottom->addWidget(SBLoadMES);
    bottom->addWidget(SBEraseMES);
    bottom->addWidget(PBMES, 1);
    layout->addLayout(bottom);

    followBook(DBGridMES, MES);
    connect(DEMES, &DateBox::dateEntered, this, &TMesPage::DEMESExit);
    // textEdited and clicked fire for the user's actions, not for setText or setChecked. The code
    // can therefore fill the search box and set the radio buttons without starting these handlers,
    // and has to call them itself where it wants their effect.
    connect(RSEMESSearch, &QLineEdit::textEdited, this, &TMesPage::RSEMESSearchChange);
    connect(rbMesOMS, &QRadioButton::clicked, this, &TMesPage::rbMesOMSClick);
    connect(rbMesBud, &QRadioButton::clicked, this, &TMesPage::rbMesBudClick);
    connect(SBLoadMES, &QPushButton::clicked, this, &TMesPage::SBLoadMESClick);
    connect(SBEraseMES, &QPushButton::clicked, this, &TMesPage::SBEraseMESClick);
}

// Brings the page up to date before it is shown. The pay mode is applied first so that the columns
// already name the right fields, then the date filter, and the search comes last because it looks
// through the filtered rows. An invalid date keeps what the date box holds, and code 0 means no
// search.
void TMesPage::prepare(const QDate& date, qint64 code) {
    applyPayMode();
    if (!MES->isOpen()) {
        MES->open(database_);
    }
    if (date.isValid()) {
        DEMES->setDate(date);
    }
    DEMESExit();
    if (code != 0) {
        RSEMESSearch->setText(standardCodeText(code, 7));
        // setText does not emit textEdited, so the search is started by hand.
        RSEMESSearchChange();
    }
}

// Takes over the mode that the run state already has, without switching it as the click handlers
// do. For a mode other than 1 or 2 the buttons and columns stay as they are.
void TMesPage::applyPayMode() {
    if (core::runState().payMode() == 1) {
        rbMesOMS->setChecked(true);
        setBudgetColumns(false);
    } else if (core::runState().payMode() == 2) {
        rbMesBud->setChecked(true);
        setBudgetColumns(true);
    }
}

void TMesPage::setBudgetColumns(bool budget) {
    // The 18 cost columns follow the code, the list, the treatment and the term.
    for (int column = 4; column < 22; ++column) {
        // The new field is worked out from the one the column shows now, so the title and position
        // stay and just the source of the values changes. The bounds have to move with mesColumns
        // if columns are added there.
        columns->setField(column, costColumnFor(columns->columns().at(column).field,
                                                CostBook::Standards, budget));
    }
}

// Without a valid date the rows shown stay as they are. Otherwise the filter, its value and the
// flag are set before open, which reads the rows with them, and the search is repeated because the
// found row may have changed place or gone.
void TMesPage::DEMESExit() {
    const QDate day = DEMES->date();
    if (!day.isValid()) {
        return;
    }
    // Both ends count: a row that ends on the chosen day is still shown, and one without DATETO
    // has no end.
    MES->setFilter(QStringLiteral("DATEFROM <= :ONDATE and (DATETO >= :ONDATE or DATETO is null)"));
    MES->setParam(QStringLiteral("ONDATE"), day);
    MES->setFiltered(true);
    MES->open(database_);
    RSEMESSearchChange();
}

// Codes in MES are text, so the key is brought to the width of 7 and compared as text. The stored
// code is trimmed so that blanks around it do not prevent a match. An empty key leaves the current
// row where it is.
void TMesPage::RSEMESSearchChange() {
    const QString key = standardSearchKey(RSEMESSearch->text(), 7);
    if (key.isEmpty()) {
        return;
    }
    MES->locateIf([this, &key](int row) {
        return MES->table().text(row, QStringLiteral("KOD")).trimmed() == key;
    });
}

// A click on the mode already in force does nothing. Otherwise the mode is switched in the run
// state, where the bed-day page finds it through its own applyPayMode.
void TMesPage::rbMesOMSClick() {
    if (core::runState().payMode() == 1) {
        return;
    }
    core::runState().switchPayMode(1);
    rbMesOMS->setChecked(true);
    setBudgetColumns(false);
}

void TMesPage::rbMesBudClick() {
    if (core::runState().payMode() == 2) {
        return;
    }
    core::runState().switchPayMode(2);
    rbMesBud->setChecked(true);
    setBudgetColumns(true);
}

// Asks for everything first and touches the files last: dates, period, levels, one file for each
// ticked level, then the load. Leaving at any of these questions returns before loadStandards is
// called.
void TMesPage::SBLoadMESClick() {
    if (dates_.EnterToFormMES(TFormMESWork::LoadMES) != QDialog::Accepted) {
        return;
    }
    const auto period = askLoadPeriod(database_, QStringLiteral("MES"), standardsTexts(),
                                      dates_.DEFrom->date(), dates_.DETo->date(), this);
    if (!period) {
        return;
    }
    // Read again before the files are chosen, so the grid is current even if the user gives up
    // after this point.
    MES->refreshOrOpen(database_);
    if (!CB1->isChecked() && !CB2->isChecked() && !CB3->isChecked()) {
        ui::information(QStringLiteral(
            "Перед загрузкой МЭСов необходимо выбрать тип МЭС (городской, областной, районный). "
            "Для ЛПУ необходимо выбрать всего один тип МЭСа, соответствующий уровню ЛПУ"));
        return;
    }
    ui::information(QStringLiteral(
        "Перед началом приема необходимо правильно выбрать файлы стоимости МЭСов. Если Вы "
        "загружаете более одного уровня МЭС, то окно для открытия файла стоимости МЭС будет "
        "появлятся столько раз, сколько уровней Вы загружаете. Для того чтобы не перепутать "
        "какой уровень МЭС Вас просит открыть программа, в диалоговом окне открытия файла будет "
        "надпись(самая нижняя строчка) какого уровня МЭСы нужны, н-р: 'Стоимости областных МЭСов "
        "...'"));
    // Paths start empty, and loadStandards takes an empty path as a level that is not loaded.
    StandardFiles files;
    // The level is written out for each box, so the order of the entries decides just the order of
    // the dialogs.
    const struct {
        QCheckBox* box;
        int level;
        const char* filter;
        const char* name;
    } choices[] = {
        {CB1, LevelTown, "Стоимости городских МЭСов(st_mesg.dbf)", "st_mesg.dbf"},
        {CB2, LevelObl, "Стоимости областных МЭСов(st_meso.dbf)", "st_meso.dbf"},
        {CB3, LevelRayon, "Стоимости районных МЭСов(st_mesr.dbf)", "st_mesr.dbf"},
    };
    for (const auto& choice : choices) {
        if (!choice.box->isChecked()) {
            continue;
        }
        files[choice.level] =
            openLevelFile(QString::fromUtf8(choice.filter), QString::fromLatin1(choice.name), this);
        // Cancelling one dialog drops the whole load, including the levels whose files were
        // already picked.
        if (files[choice.level].isEmpty()) {
            return;
        }
    }
    try {
        // Lives for the try block alone: on a LoadError it is destroyed before the handler resets
        // the bar and shows the message.
        const PageLoad running(this, PBMES);
        loadStandards(database_, files, *period, running.progress());
    } catch (const LoadError& error) {
        PBMES->setValue(0);
        showLoadError(error, this);
        return;
    }
    MES->refreshOrOpen(database_);
    QApplication::beep();
    ui::information(kMesLoaded);
    PBMES->setValue(0);
    // Optional hook, called after a successful load and not after a failed or cancelled one. The
    // other two pages have no such call.
    if (afterLoad) {
        afterLoad();
    }
}

void TMesPage::SBEraseMESClick() {
    if (dates_.EnterToFormMES(TFormMESWork::EraseMES) != QDialog::Accepted) {
        return;
    }
    // A true result means the rows valid on the given date were to be deleted and the book has to
    // be read again; otherwise the grid stays untouched.
    if (askDeleteValidOn(database_, QStringLiteral("MES"), standardsTexts(),
                         dates_.DEEraseMES->date(), this)) {
        MES->refreshOrOpen(database_);
    }
}

// ------------------------------------------------------- intensive care

TMesItPage::TMesItPage(platform::fb::Database& database, TFormMESWork& dates, QWidget* parent)
    : QWidget(parent), database_(database), dates_(dates) {
    setObjectName(QStringLiteral("TSMESIT"));
    // This table has no cost columns that depend on the pay mode, so the grid below uses the
    // book's own model and no FieldColumnsModel is put between them.
    MES_IT = new BookTable(QStringLiteral("MES_IT"),
                           QStringLiteral("select * from MES_IT order by KOD"), this);
    MES_IT->dataSource()->setTitles({{"ID", "№ записи"},
                                     {"KOD", "Код МЭС"},
                                     {"KURACIA", "Курация"},
                                     {"SROK", "Срок"},
                                     {"DATEFROM", "Дата начала"},
                                     {"DATETO", "Дата оконч."}});
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(kDateCaption));
    DEMESIT = new DateBox;
    DEMESIT->setObjectName(QStringLiteral("DEMESIT"));
    top->addWidget(DEMESIT);
    top->addWidget(new QLabel(QStringLiteral("Поиск по коду МЭС")));
    RxSpinEdit1 = new QLineEdit;
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    // The same width of 5 is used for the search key in RxSpinEdit1Change.
    RxSpinEdit1->setMaxLength(5);
    top->addWidget(RxSpinEdit1);
    top->addStretch();
    layout->addLayout(top);
    DBGridMESIT = makeGrid(this, MES_IT->dataSource(), "DBGridMESIT");
    layout->addWidget(DBGridMESIT, 1);
    auto* bottom = new QHBoxLayout;
    SpeedButton7 = new QPushButton(QStringLiteral("Обновить МЭСы"));
    SpeedButton8 = new QPushButton(QStringLiteral("Удалить МЭСы"));
    pbMesR = new QProgressBar;
    pbMesR->setValue(0);
    bottom->addWidget(SpeedButton7);
    bottom->addWidget(SpeedButton8);
    bottom->addWidget(pbMesR, 1);
    layout->addLayout(bottom);

    followBook(DBGridMESIT, MES_IT);
    connect(DEMESIT, &DateBox::dateEntered, this, &TMesItPage::DEMESItExit);
    connect(RxSpinEdit1, &QLineEdit::textEdited, this, &TMesItPage::RxSpinEdit1Change);
    connect(SpeedButton7, &QPushButton::clicked, this, &TMesItPage::SpeedButton7Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TMesItPage::SpeedButton8Click);
}

// Opens the book once and sets no date filter, unlike the other two pages. Filtering starts when a
// date is entered.
void TMesItPage::prepare() {
    if (!MES_IT->isOpen()) {
        MES_IT->open(database_);
    }
}

void TMesItPage::DEMESItExit() {
    const QDate day = DEMESIT->date();
    if (!day.isValid()) {
        return;
    }
    // The parameter name given here must match the one set in the next line.
    MES_IT->setFilter(validOnCondition(QStringLiteral("ONDATE")));
    MES_IT->setParam(QStringLiteral("ONDATE"), day);
    MES_IT->setFiltered(true);
    MES_IT->open(database_);
    RxSpinEdit1Change();
}

// KOD is a number in MES_IT, so the key is turned into one before comparing: a key of 00123 finds
// the code 123.
void TMesItPage::RxSpinEdit1Change() {
    const QString key = standardSearchKey(RxSpinEdit1->text(), 5);
    if (key.isEmpty()) {
        return;
    }
    const qint64 code = key.toLongLong();
    MES_IT->locateIf([this, code](int row) {
        // Rows without a code are passed over before the number is read.
        return !MES_IT->table().isNull(row, MES_IT->table().columnIndex("KOD")) &&
               MES_IT->table().integer(row, QStringLiteral("KOD")) == code;
    });
}

// Uses the same mode of the dates dialog as the standards page, and so the same date fields, but
// asks about the period for MES_IT. There are no levels to tick, as one file holds the whole book.
void TMesItPage::SpeedButton7Click() {
    if (dates_.EnterToFormMES(TFormMESWork::LoadMES) != QDialog::Accepted) {
        return;
    }
    const auto period = askLoadPeriod(database_, QStringLiteral("MES_IT"), standardsTexts(),
                                      dates_.DEFrom->date(), dates_.DETo->date(), this);
    if (!period) {
        return;
    }
    MES_IT->refreshOrOpen(database_);
    const QString file =
        openLevelFile(QStringLiteral("МЭСы реанимации (reanim.dbf)"), "reanim.dbf", this);
    if (file.isEmpty()) {
        return;
    }
    try {
        const PageLoad running(this, pbMesR);
        loadIntensiveStandards(database_, file, *period, running.progress());
    } catch (const LoadError& error) {
        pbMesR->setValue(0);
        showLoadError(error, this);
        return;
    }
    MES_IT->refreshOrOpen(database_);
    QApplication::beep();
    ui::information(kMesLoaded);
    pbMesR->setValue(0);
}

void TMesItPage::SpeedButton8Click() {
    if (dates_.EnterToFormMES(TFormMESWork::EraseMES) != QDialog::Accepted) {
        return;
    }
    if (askDeleteValidOn(database_, QStringLiteral("MES_IT"), standardsTexts(),
                         dates_.DEEraseMES->date(), this)) {
        MES_IT->refreshOrOpen(database_);
    }
}

// ------------------------------------------------------------- bed days

TKoikiPage::TKoikiPage(platform::fb::Database& database, TFormMESWork& dates,
                       core::SharedList& profiles, core::SharedList& careTypes, QWidget* parent)
    : QWidget(parent), database_(database), dates_(dates) {
    setObjectName(QStringLiteral("TSKoiki"));
    // The left joins keep a cost row even when its profile or type of care is not in the reference
    // tables; its name is then empty. Sorting by the ids keeps the rows of one profile together.
    KOIKI =
        new BookTable(QStringLiteral("KOIKI"),
                      QStringLiteral("select k.*, p.NAME PROF_NAME, s.NAME TS_NAME from KOIKI k "
                                     "left join PROFIL p on p.TIP_PROF = k.TIP_KOIKI "
                                     "left join STACIONAR s on s.ID = k.TIP_STAC "
                                     "order by k.TIP_KOIKI, k.TIP_STAC, k.VOZR"),
                      this);
    columns = new FieldColumnsModel(*KOIKI, koikiColumns(), this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Дата актуальности:")));
    DEKoiki = new DateBox;
    DEKoiki->setObjectName(QStringLiteral("DEKoiki"));
    top->addWidget(DEKoiki);
    top->addWidget(new QLabel(QStringLiteral("Профиль:")));
    DBLCPrf = new QComboBox;
    DBLCPrf->setObjectName(QStringLiteral("DBLCPrf"));
    top->addWidget(DBLCPrf);
    top->addWidget(new QLabel(QStringLiteral("Тип стационара:")));
    DBLCTP = new QComboBox;
    DBLCTP->setObjectName(QStringLiteral("DBLCTP"));
    top->addWidget(DBLCTP);
    rbKOMS = new QRadioButton(QStringLiteral("ОМС"));
    rbKBud = new QRadioButton(QStringLiteral("Бюджет"));
    top->addWidget(rbKOMS);
    top->addWidget(rbKBud);
    top->addStretch();
    layout->addLayout(top);
    DBGridKoiki = makeGrid(this, columns, "DBGridKoiki");
    layout->addWidget(DBGridKoiki, 1);
    auto* bottom = new QHBoxLayout;
    auto* levels = new QGroupBox(QStringLiteral("Тип загружаемых \"koiki.dbf\":"));
    auto* levelsLayout = new QHBoxLayout(levels);
    CB4 = new QCheckBox(QStringLiteral("город"));
    CB5 = new QCheckBox(QStringLiteral("село"));
    CB6 = new QCheckBox(QStringLiteral("госпиталь"));
    levelsLayout->addWidget(CB4);
    levelsLayout->addWidget(CB5);
    levelsLayout->addWidget(CB6);
    bottom->addWidget(levels);
    SBLoadKoiki = new QPushButton(QStringLiteral("Обновить \"koiki.dbf\""));
    SBEraseKoiki = new QPushButton(QStringLiteral("Удалить \"koiki.dbf\""));
    PBKOIKI = new QProgressBar;
    PBKOIKI->setValue(0);
    bottom->addWidget(SBLoadKoiki);
    bottom->addWidget(SBEraseKoiki);
    bottom->addWidget(PBKOIKI, 1);
    layout->addLayout(bottom);

    // The boxes list the data module's profiles and types of care; an empty
    // first entry means "any".
    auto fill = [](QComboBox* box, core::SharedList& list, const QString& key) {
        box->clear();
        // The invalid value is what applyFilter tests with isValid to see that nothing is chosen.
        box->addItem(QString(), QVariant());
        for (int row = 0; row < list.rowCount(); ++row) {
            box->addItem(list.table().text(row, QStringLiteral("NAME")),
                         list.table().value(row, key));
        }
    };
    fill(DBLCPrf, profiles, QStringLiteral("TIP_PROF"));
    fill(DBLCTP, careTypes, QStringLiteral("ID"));
    connect(&profiles, &core::SharedList::scrolled, this, [this, fill, &profiles] {
        // The box has one entry more than the list, the empty one: 12 profiles make 13 entries.
        // The comparison keeps a mere move of the current row from rebuilding the box and losing
        // the choice.
        if (DBLCPrf->count() != profiles.rowCount() + 1) {
            fill(DBLCPrf, profiles, QStringLiteral("TIP_PROF"));
        }
    });

    followBook(DBGridKoiki, KOIKI);
    connect(DEKoiki, &DateBox::dateEntered, this, &TKoikiPage::DEKoikiExit);
    // Connected after the boxes are filled, so the first filling does not start the filter. Both
    // boxes use the same handler.
    connect(DBLCPrf, &QComboBox::currentIndexChanged, this, &TKoikiPage::DBLCTPChange);
    connect(DBLCTP, &QComboBox::currentIndexChanged, this, &TKoikiPage::DBLCTPChange);
    connect(rbKOMS, &QRadioButton::clicked, this, &TKoikiPage::rbKOMSClick);
    connect(rbKBud, &QRadioButton::clicked, this, &TKoikiPage::rbKBudClick);
    connect(SBLoadKoiki, &QPushButton::clicked, this, &TKoikiPage::SBLoadKoikiClick);
    connect(SBEraseKoiki, &QPushButton::clicked, this, &TKoikiPage::SBEraseKoikiClick);
}

// Applies the pay mode and date as the standards page does, then selects profile and type of care.
// These two are taken only as a pair: with an empty profile or a care kind of 0 both boxes keep
// their choice.
void TKoikiPage::prepare(const QDate& date, const QString& profile, int careKind) {
    applyPayMode();
    if (!KOIKI->isOpen()) {
        KOIKI->open(database_);
    }
    if (date.isValid()) {
        DEKoiki->setDate(date);
    }
    DEKoikiExit();
    if (!profile.isEmpty() && careKind != 0) {
        DBLCPrf->setCurrentIndex(0);
        // findData gives -1 for a value that is not listed, and max turns it into 0, the empty
        // entry. An unknown profile therefore widens the view to the date alone. An index change
        // starts the filter again through DBLCTPChange.
        DBLCPrf->setCurrentIndex(std::max(0, DBLCPrf->findData(profile.trimmed().toInt())));
        DBLCTP->setCurrentIndex(std::max(0, DBLCTP->findData(careKind)));
    }
}

void TKoikiPage::applyPayMode() {
    if (core::runState().payMode() == 1) {
        rbKOMS->setChecked(true);
        setBudgetColumns(false);
    } else if (core::runState().payMode() == 2) {
        rbKBud->setChecked(true);
        setBudgetColumns(true);
    }
}

void TKoikiPage::setBudgetColumns(bool budget) {
    // Columns 3 to 11 are the nine costs from KL_YRH to RA_YR in koikiColumns; column 12 is
    // already DATEFROM.
    for (int column = 3; column < 12; ++column) {
        columns->setField(
            column, costColumnFor(columns->columns().at(column).field, CostBook::BedDays, budget));
    }
}

void TKoikiPage::DEKoikiExit() {
    if (DEKoiki->date().isValid()) {
        applyFilter();
    }
}

// Without a date a choice in the boxes has no effect at once; applyFilter reads both boxes when a
// date is entered.
void TKoikiPage::DBLCTPChange() {
    if (DEKoiki->date().isValid()) {
        applyFilter();
    }
}

// Builds the filter from the date and, if both boxes have a choice, from profile and type of care.
// A single choice does not narrow the rows: a profile with an empty type of care shows all rows
// valid on the date. The two extra parameters are set just when the condition names them.
void TKoikiPage::applyFilter() {
    QString condition = validOnCondition(QStringLiteral("ONDATE"));
    const QVariant profile = DBLCPrf->currentData();
    const QVariant careKind = DBLCTP->currentData();
    if (profile.isValid() && careKind.isValid()) {
        condition += QStringLiteral(" and TIP_STAC = :TIP_STAC and TIP_KOIKI = :TIP_KOIKI");
        KOIKI->setParam(QStringLiteral("TIP_STAC"), careKind);
        KOIKI->setParam(QStringLiteral("TIP_KOIKI"), profile);
    }
    KOIKI->setFilter(condition);
    KOIKI->setParam(QStringLiteral("ONDATE"), DEKoiki->date());
    KOIKI->setFiltered(true);
    KOIKI->open(database_);
}

void TKoikiPage::rbKOMSClick() {
    if (core::runState().payMode() == 1) {
        return;
    }
    core::runState().switchPayMode(1);
    rbKOMS->setChecked(true);
    setBudgetColumns(false);
}

void TKoikiPage::rbKBudClick() {
    if (core::runState().payMode() == 2) {
        return;
    }
    core::runState().switchPayMode(2);
    rbKBud->setChecked(true);
    setBudgetColumns(true);
}

// Sets the widths of the profile name and the type of care, columns 0 and 2 of koikiColumns.
void TKoikiPage::resizeColumns(int windowWidth) {
    const ResizeWidths widths = resizeWidthsFor(rcKoiki, windowWidth);
    DBGridKoiki->setColumnWidth(0, widths.first);
    DBGridKoiki->setColumnWidth(2, widths.second);
}

// Runs in the same order as the load of the standards, but with the dialog's own bed-day mode and
// date fields. The missing level is caught here with the message loadBedDayCosts would give,
// before the user is asked for files.
void TKoikiPage::SBLoadKoikiClick() {
    if (dates_.EnterToFormMES(TFormMESWork::LoadKoiki) != QDialog::Accepted) {
        return;
    }
    const auto period = askLoadPeriod(database_, QStringLiteral("KOIKI"), bedDayTexts(),
                                      dates_.DEFromKoiki->date(), dates_.DEToKoiki->date(), this);
    if (!period) {
        return;
    }
    KOIKI->refreshOrOpen(database_);
    if (!CB4->isChecked() && !CB5->isChecked() && !CB6->isChecked()) {
        ui::information(QString::fromUtf8(loadtext::koikiNoLevel));
        return;
    }
    BedDayFiles files;
    // The position of an entry is its level here, so the order must stay city, rural, hospital.
    // loadBedDayCosts picks the parameter ending G, none or H by the same index, and swapped
    // entries would put costs into another level's columns.
    const struct {
        QCheckBox* box;
        const char* filter;
        const char* name;
    } choices[] = {
        {CB4, "Городские койки (koikig.dbf)", "koikig.dbf"},
        {CB5, "Сельские койки (koikis.dbf)", "koikis.dbf"},
        {CB6, "Госпитальные койки (koikih.dbf)", "koikih.dbf"},
    };
    for (int level = 0; level < 3; ++level) {
        if (!choices[level].box->isChecked()) {
            continue;
        }
        files[level] = openLevelFile(QString::fromUtf8(choices[level].filter),
                                     QString::fromLatin1(choices[level].name), this);
        // As with the standards, one cancelled dialog drops the whole load.
        if (files[level].isEmpty()) {
            return;
        }
    }
    try {
        const PageLoad running(this, PBKOIKI);
        loadBedDayCosts(database_, files, *period, running.progress());
    } catch (const LoadError& error) {
        PBKOIKI->setValue(0);
        showLoadError(error, this);
        return;
    }
    // Reached after a committed load; the reading also brings in what the closing procedures of
    // the load have filled.
    KOIKI->refreshOrOpen(database_);
    QApplication::beep();
    ui::information(QStringLiteral("\"koiki.dbf\" были успешно добавлены в базу"));
    PBKOIKI->setValue(0);
}

void TKoikiPage::SBEraseKoikiClick() {
    if (dates_.EnterToFormMES(TFormMESWork::EraseKoiki) != QDialog::Accepted) {
        return;
    }
    // Works with the deletion date of the bed-day mode, separate from the one used for the
    // standards.
    if (askDeleteValidOn(database_, QStringLiteral("koiki"), bedDayTexts(),
                         dates_.DEEraseKoiki->date(), this)) {
        KOIKI->refreshOrOpen(database_);
    }
}

} // namespace refbooks
