/*
 * One reusable window holds the pages of the reference books and shows those of the requested
 * code. The constructor registers lists by table name and pages by caption. Enter2RefBook() then
 * runs a fixed sequence: prepare() picks the tabs and has prepareBook() filter and open the lists,
 * placeWindow() sizes the window, the modal loop runs, and finish() posts, cancels or restores
 * according to the code. The institution comes from the data module, while type of care, payment
 * mode and work year come from the run state, so they are read afresh at each opening.
 */
#include "refbooks/window/RefBooksU.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/EngineError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/WindowPlacement.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/dated/FormMESWorkU.h"
#include "refbooks/institutions/InstitutionCard.h"
#include "refbooks/institutions/PartyPages.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/EditableColumnsModel.h"
#include "refbooks/kit/RefBookRules.h"
#include "refbooks/kit/RefusalMessages.h"
#include "refbooks/kit/RowButtons.h"
#include "refbooks/licences/LicencePage.h"
#include "refbooks/lists/AllTablesPage.h"
#include "refbooks/lists/DrugsPage.h"
#include "refbooks/lists/HolidaysPage.h"
#include "refbooks/lists/KsgExtraPage.h"
#include "refbooks/lists/OperationsPage.h"
#include "refbooks/lists/RequisitesPage.h"
#include "refbooks/lists/VeteranRegister.h"
#include "refbooks/lists/VeteransPage.h"
#include "refbooks/nozologies/FormMes2NozLoadU.h"
#include "refbooks/nozologies/NozologyPage.h"
#include "refbooks/plans/PistacPage.h"
#include "refbooks/plans/PlanPage.h"
#include "refbooks/standards/StandardsPages.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace refbooks {

using platform::widgets::DataGrid;

namespace {
// Also the key of the plan page in pages_. The tab is renamed by payment mode or for the bed plan,
// so the page is looked up by this constant and not by the text the tab shows.
const char* const kPlanPage = "Плановые показатели (по профилям) ОМС";
}

TRefBooksForm::TRefBooksForm(core::TZrDBase& dataModule, QWidget* parent)
    : QDialog(parent), dm_(dataModule) {
    setObjectName(QStringLiteral("RefBooksForm"));
    setWindowTitle(QStringLiteral("Справочники базы"));
    // Created ahead of the pages, because several of them take a reference to it.
    FormMESWork = new TFormMESWork(this);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    LLpuCaption = new QLabel(QStringLiteral("Наименование ЛПУ:"));
    header->addWidget(LLpuCaption);
    LLpuName = new QLabel;
    LLpuName->setObjectName(QStringLiteral("LLpuName"));
    header->addWidget(LLpuName, 1);
    layout->addLayout(header);
    PCRefBooks = new QTabWidget(this);
    PCRefBooks->setObjectName(QStringLiteral("PCRefBooks"));
    // The books scroll where the screen is shorter than the page: its
    // buttons and boxes stay within reach on a laptop.
    layout->addWidget(platform::widgets::scrollable(PCRefBooks, this), 1);

    auto& db = dm_.MainSDB();
    // Every book is fetched through its own statement; the pages below show
    // and edit these lists.
    addBook(
        "PASS_LPU",
        "select p.*, l.NAME as LPUNAME, pr.NAME as PROFILENAME, ts.NAME as TSNAME, m.NAME as "
        "MZNAME, v.NAIM as OPLATNAME from PASS_LPU p left join LPU l on l.ID = p.LPU_CODE left "
        "join PROFIL pr on pr.TIP_PROF = p.PROF_CODE left join STACIONAR ts on ts.ID = "
        "p.TIP_STAC left join M_ZAK m on m.KOD = p.MZ left join VIDOPLAT v on v.OPLAT = p.OPLAT");
    addBook("BRANCH", "select * from BRANCH order by ID_TIP, ID_LPU");
    addBook("BRANCHPR", "select * from BRANCHPR");
    addBook("COMPANY", "select c.*, t.TERR_NAME as TN from COMPANY c left join TERR t on "
                       "t.TERR_CODE = c.TERR_CODE order by c.ID");
    addBook("TERR", "select * from TERR order by TERR_CODE");
    addBook("LPU", "select * from LPU order by ID");
    // A second list over the same statement as LPU, with a current row of its own; the institution
    // card takes both.
    addBook("LPU2", "select * from LPU order by ID");
    addBook("NOZOLOG", "select * from NOZOLOG order by CODE");
    addBook("MES2NOZ", "select * from MES2NOZ order by CODE, MES");
    addBook("PLANINDEX", "select * from PLANINDEX order by PROFILE");
    addBook("PLAN2MONTH", "select * from PLAN2MONTH order by PLAN_IDX, N_MONTH");
    addBook("PISTAC", "select * from PISTAC");
    addBook("LST_OPER", "select * from LST_OPER");
    addBook("ANEST", "select * from ANEST");
    addBook("COMPOPER", "select * from COMPOPER");
    addBook("HOLIDAY", "select * from HOLIDAY");
    addBook("HOLIDAY_EXCEPT", "select * from HOLIDAY_EXCEPT");
    addBook("ZIZAD", "select * from ZIZAD order by ID");
    addBook("PASS_POL", "select p.*, l.NAME as LPUNAME, s.NAME_ST as SPEZNAME, m.NAME as MZNAME "
                        "from PASS_POL p left join LPU l on l.ID = p.LPU_CODE left join SPEZ s on "
                        "s.KOD_ST = p.SPEZ_CODE left join M_ZAK m on m.KOD = p.MZ");
    addBook("DIAGNOZ", "select * from DIAGNOZ");
    // Selects the rows valid on pDB: started by then and not yet ended, or carrying the end date
    // 30.12.1899, which counts here as no end. With pDB 15.03.2020, a row from 01.01.2020 to
    // 31.12.2020 matches, and so does one from 01.01.2020 with the 1899 date. The parameter has to
    // be set before the list is opened, as prepareBook() does.
    addBook("KSG_COST_2",
            "select * from ksg_cost_2 k where (k.start_date<=:pDB and k.end_date>=:pDB) or "
            "(k.start_date<=:pDB and k.end_date='30.12.1899 00:00')");
    addBook("SPR_LEKAR_TRN", "select * from SPR_LEKAR_TRN");
    addBook("PLAN_KOEK", "select * from PLAN_KOEK order by DATEBEG");
    addBook("VETERAN", veteranListSql(veteranMonthColumn(QDate())));

    // Pages receive their lists by reference, so the addBook() call for a list has to come before
    // the page that uses it.
    hospitalLicences = new TLicencePage(LicenceKind::Hospital, dm_, *book("PASS_LPU"), PCRefBooks);
    addPage(hospitalLicences, QStringLiteral("Лицензии ЛПУ"));
    branchPage = new TBranchPage(db, *book("BRANCH"), *book("BRANCHPR"), PCRefBooks);
    addPage(branchPage, QStringLiteral("Отделения ЛПУ"));
    mesPage = new TMesPage(db, *FormMESWork, PCRefBooks);
    PCRefBooks->addTab(mesPage, QStringLiteral("МЭС"));
    pages_.insert(QStringLiteral("МЭС"), mesPage);
    // This list is created by the page and not by addBook(), so it is entered in books_ by hand.
    // KOIKI and MES_IT are handled the same way.
    books_.insert(QStringLiteral("MES"), mesPage->MES);
    companyPage = new TCompanyPage(db, *book("COMPANY"), PCRefBooks);
    addPage(companyPage, QStringLiteral("Компании"));
    searchBoxes_.insert(QStringLiteral("Компании"), companyPage->SEComp);
    koikiPage = new TKoikiPage(db, *FormMESWork, *dm_.Profile(), *dm_.TS(), PCRefBooks);
    PCRefBooks->addTab(koikiPage, QStringLiteral("\"koiki.dbf\""));
    pages_.insert(QStringLiteral("\"koiki.dbf\""), koikiPage);
    books_.insert(QStringLiteral("KOIKI"), koikiPage->KOIKI);
    institutionCard = new TInstitutionCard(dm_, *book("LPU"), *book("LPU2"), PCRefBooks);
    addPage(institutionCard->firstPage, QStringLiteral("Реквизиты ЛПУ"));
    addPage(institutionCard->secondPage, QStringLiteral("Остальные реквизиты ЛПУ (продолжение)"));
    // The card ends the modal loop as accepted, but finish() calls the card's cancel() whatever
    // the result is.
    connect(institutionCard, &TInstitutionCard::closeRequested, this, &QDialog::accept);
    auto* profiles = new DataGrid(PCRefBooks);
    // The titles are set on the list's own data source, because this grid shows it directly with
    // no column model in between.
    dm_.Profile()->dataSource()->setTitles({{"TIP_PROF", "Код профиля"},
                                            {"NAME", "Наименование профиля"},
                                            {"PROF_MES", "Профиль МЭС"}});
    profiles->setModel(dm_.Profile()->dataSource());
    PCRefBooks->addTab(profiles, QStringLiteral("Профили"));
    pages_.insert(QStringLiteral("Профили"), profiles);
    territoryPage = new TTerritoryPage(db, *book("TERR"), PCRefBooks);
    addPage(territoryPage, QStringLiteral("Территории"));
    searchBoxes_.insert(QStringLiteral("Территории"), territoryPage->RSETERRSearch);
    // Needed before the nozology page, which takes it by reference; the standards page also runs
    // it after a load.
    FormMes2NozLoad = new TFormMes2NozLoad(db, this);
    nozologyPage =
        new TNozologyPage(db, *book("NOZOLOG"), *book("MES2NOZ"), *FormMes2NozLoad, PCRefBooks);
    PCRefBooks->addTab(nozologyPage, QStringLiteral("Нозологии"));
    pages_.insert(QStringLiteral("Нозологии"), nozologyPage);
    searchBoxes_.insert(QStringLiteral("Нозологии"), nozologyPage->ENozolog);
    connect(nozologyPage->ENozolog, &QLineEdit::textChanged, this, [this](const QString& text) {
        search(QStringLiteral("NOZOLOG"), QStringLiteral("CODE"), text);
    });
    // New standards change which nozologies they cover.
    mesPage->afterLoad = [this] {
        // The recalculation runs first, then MES2NOZ is closed so that its old rows are not kept.
        // The nozology book opens the list again when it is next prepared.
        platform::ui::execModal(*FormMes2NozLoad);
        book("MES2NOZ")->close();
    };

    // Plan by profile: the switches and the reserve box belong to the window.
    auto* plan = new QWidget(PCRefBooks);
    auto* planLayout = new QVBoxLayout(plan);
    auto* planTop = new QHBoxLayout;
    rbOMS = new QRadioButton(QStringLiteral("ОМС"));
    rbBud = new QRadioButton(QStringLiteral("Бюджет"));
    cbNSZ = new QCheckBox(QStringLiteral("НСЗ"));
    cbNSZ->setObjectName(QStringLiteral("cbNSZ"));
    planTop->addWidget(rbOMS);
    planTop->addWidget(rbBud);
    planTop->addWidget(cbNSZ);
    LPlanCost = new QLabel(QStringLiteral("Планируемые затраты, т.руб."));
    LPlanCost->hide();
    planTop->addWidget(LPlanCost);
    planTop->addStretch();
    planLayout->addLayout(planTop);
    // The plan page works through this struct: pointers to lists that are kept elsewhere and
    // callbacks that read the window's state at the moment they are called.
    PlanContext planContext;
    planContext.db = &db;
    planContext.plans = book("PLANINDEX");
    planContext.months = book("PLAN2MONTH");
    planContext.beds = book("PLAN_KOEK");
    planContext.profiles = dm_.Profile();
    // Built anew on each call, so a stamp taken after a switch of payment mode or of the reserve
    // box carries the new values.
    planContext.stamp = [this] {
        return PlanStamp{institution(), core::runState().careType(), core::runState().payMode(),
                         core::runState().workYear(), reserveFlag_};
    };
    planContext.institutionName = [this] {
        return dm_.LPUSQL()->value(QStringLiteral("NAME")).toString();
    };
    planContext.reopenPlans = [this] { reopenPlan(); };
    planPage = new TPlanPage(std::move(planContext), plan);
    planLayout->addWidget(planPage, 1);
    DBGridPlan = planPage->DBGridPlan;
    DBGridPlanKoek = planPage->DBGridPlanKoek;
    PCRefBooks->addTab(plan, QString::fromUtf8(kPlanPage));
    pages_.insert(QString::fromUtf8(kPlanPage), plan);
    // The clicked signal comes from the user's action and not from setChecked(), so prepareBook()
    // can set these buttons without switching the payment mode.
    connect(rbOMS, &QRadioButton::clicked, this, &TRefBooksForm::rbOMSClick);
    connect(rbBud, &QRadioButton::clicked, this, &TRefBooksForm::rbBudClick);
    connect(cbNSZ, &QCheckBox::clicked, this, &TRefBooksForm::cbNSZClick);
    // Code 30 shares the plan grid with its lower grid of bed periods.
    pages_.insert(QStringLiteral("План коек (по профилям)"), plan);

    pistacPage = new TPistacPage(db, *book("PISTAC"), PCRefBooks);
    PCRefBooks->addTab(pistacPage, QStringLiteral("Плановые показатели по стационару"));
    pages_.insert(QStringLiteral("Плановые показатели по стационару"), pistacPage);
    addPage(makeProfileMatchPage(), QStringLiteral("Соответствие профилей"));
    addPage(
        new TOperationsPage(db, *book("LST_OPER"), *book("ANEST"), *book("COMPOPER"), PCRefBooks),
        QStringLiteral("Операции, анастезия, осложнения"));
    allTablesPage = new TAllTablesPage(db, PCRefBooks);
    addPage(allTablesPage, QStringLiteral("Все справочники"));
    holidaysPage = new THolidaysPage(db, *book("HOLIDAY"), *book("HOLIDAY_EXCEPT"), *dm_.LPUSQL(),
                                     *dm_.DAY_TYPE(), PCRefBooks);
    addPage(holidaysPage, QStringLiteral("Праздники"));
    requisitesPage = new TRequisitesPage(db, *book("ZIZAD"), PCRefBooks);
    addPage(requisitesPage, QStringLiteral("Реквизиты"));
    // Saving only closes the window as accepted; the writing waits for finish(), which calls
    // post() on that result.
    connect(requisitesPage, &TRequisitesPage::saveRequested, this, &QDialog::accept);
    mesItPage = new TMesItPage(db, *FormMESWork, PCRefBooks);
    PCRefBooks->addTab(mesItPage, QStringLiteral("МЭС реанимации"));
    pages_.insert(QStringLiteral("МЭС реанимации"), mesItPage);
    books_.insert(QStringLiteral("MES_IT"), mesItPage->MES_IT);
    polyclinicLicences =
        new TLicencePage(LicenceKind::Polyclinic, dm_, *book("PASS_POL"), PCRefBooks);
    addPage(polyclinicLicences, QStringLiteral("Лицензии поликлинник"));
    addPage(makeDiagGroupsPage(), QStringLiteral("Группы диагнозов"));
    veteransPage = new TVeteransPage(db, *book("VETERAN"), *FormMESWork, PCRefBooks);
    addPage(veteransPage, QStringLiteral("Реестр ветеранов ВОВ"));
    ksgExtraPage = new TKsgExtraPage(db, *book("KSG_COST_2"), PCRefBooks);
    // The KSG page hides the institution line when it is prepared, so the line has to come back
    // once that page goes away.
    ksgExtraPage->onHidden = [this] { setHeaderLineVisible(true); };
    addPage(ksgExtraPage, QStringLiteral("Доп. справочник по КСГ"));
    drugsPage = new TDrugsPage(db, *book("SPR_LEKAR_TRN"), PCRefBooks);
    addPage(drugsPage, QStringLiteral("Лек. препараты"));
}

TRefBooksForm::~TRefBooksForm() = default;

// No database is passed, so nothing is fetched here; prepareBook() opens the list when its book is
// asked for. A second call with the same name would replace the entry in books_.
BookTable* TRefBooksForm::addBook(const QString& name, const QString& sql) {
    auto* table = new BookTable(name, sql, this);
    books_.insert(name, table);
    return table;
}

// The caption is both the tab text and the key in pages_. The key stays as it was when
// setTabText() renames the tab later.
void TRefBooksForm::addPage(QWidget* page, const QString& caption) {
    PCRefBooks->addTab(page, caption);
    pages_.insert(caption, page);
}

QWidget* TRefBooksForm::makeDiagGroupsPage() {
    auto* page = new QWidget(PCRefBooks);
    auto* layout = new QVBoxLayout(page);
    // Changes are written to DIAGNOZ by ID, a field the grid does not show, and both visible
    // columns may be edited.
    auto* model = new EditableColumnsModel(*book("DIAGNOZ"),
                                           {{"NAME", "Название группы заболеваний"},
                                            {"MKB", "Коды МКБ-10 (через запятую без пробелов)"}},
                                           dm_.MainSDB(), QStringLiteral("DIAGNOZ"),
                                           QStringLiteral("ID"), {"NAME", "MKB"}, page);
    diagModel_ = model;
    showRefusals(model);
    auto* grid = new DataGrid(page);
    grid->setObjectName(QStringLiteral("DBGridDiagnoz"));
    grid->setModel(model);
    layout->addWidget(grid, 1);
    layout->addWidget(new QLabel(
        QStringLiteral("Коды МКБ-10 в группе перечисляются через запятую без пробелов")));
    auto* buttons = new QHBoxLayout;
    diagRows = new RowButtons(grid, model, page);
    buttons->addWidget(diagRows);
    buttons->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("Провести анализ"), page);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // The button can be used only while a handler is set, so it stays disabled until
    // setDiagAnalysis() supplies one.
    BitBtn2->setEnabled(static_cast<bool>(diagAnalysis_));
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // Read at the time of the click, so a handler set or replaced after this connection is the
        // one that runs.
        if (diagAnalysis_) {
            diagAnalysis_();
        }
    });
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    return page;
}

void TRefBooksForm::setDiagAnalysis(std::function<void()> open) {
    // Passing an empty function takes the analysis away again and disables the button.
    diagAnalysis_ = std::move(open);
    if (BitBtn2 != nullptr) {
        BitBtn2->setEnabled(static_cast<bool>(diagAnalysis_));
    }
}

QWidget* TRefBooksForm::makeProfileMatchPage() {
    auto* page = new QWidget(PCRefBooks);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Поиск по коду профиля")));
    auto* box = new QLineEdit;
    box->setObjectName(QStringLiteral("RSEPrfSearch"));
    box->setMaximumWidth(120);
    row->addWidget(box);
    row->addStretch();
    layout->addLayout(row);
    searchBoxes_.insert(QStringLiteral("Соответствие профилей"), box);
    auto* grid = new DataGrid(page);
    dm_.ProfileLST()->dataSource()->setTitles(
        {{"TIP", "Код профиля коек"}, {"PROFIL", "Профиль коек"}, {"OMS", "Профиль по ОМС"}});
    grid->setModel(dm_.ProfileLST()->dataSource());
    layout->addWidget(grid, 1);
    // The grid follows the list here, so a row found through the search box also becomes current
    // on screen. A negative row means there is none and leaves the grid as it is.
    connect(dm_.ProfileLST(), &core::SharedList::scrolled, grid, [this, grid] {
        const int current = dm_.ProfileLST()->currentRow();
        if (current >= 0 && grid->currentSourceRow() != current) {
            grid->setCurrentSourceRow(current);
        }
    });
    connect(box, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (!typed.trimmed().isEmpty() && dm_.ProfileLST()->isOpen()) {
            // The whole typed number has to match TIP. Text that is not a whole number converts to
            // 0, so the lookup is then for 0.
            dm_.ProfileLST()->locate(QStringLiteral("TIP"), typed.trimmed().toLongLong());
        }
    });
    return page;
}

void TRefBooksForm::search(const QString& bookName, const QString& column, const QString& typed) {
    BookTable* table = book(bookName);
    // Clearing the box or typing while the list is closed leaves the current row where it was.
    if (typed.trimmed().isEmpty() || !table->isOpen()) {
        return;
    }
    if (column == QStringLiteral("CODE")) {
        // Nozology codes are kept blank-filled to seven characters.
        const QString key = nozologySearchKey(typed);
        // Stored codes are padded before the comparison too, so a stored "A01" is compared as
        // "A01" followed by four blanks. A code longer than seven characters is not cut, because
        // leftJustified() only fills here.
        table->locateIf([table, &key](int row) {
            return table->table().text(row, QStringLiteral("CODE")).leftJustified(7, ' ') == key;
        });
        return;
    }
    // Other columns must match in full apart from outer blanks: typing 4 does not stop at 45.
    const QString key = typed.trimmed();
    table->locateIf([table, &column, &key](int row) {
        return table->table().text(row, column).trimmed() == key;
    });
}

void TRefBooksForm::showPage(const QString& caption) {
    QWidget* page = pages_.value(caption);
    // An unknown caption gives a null page and the index -1, so the request is dropped without
    // touching the tabs.
    const int index = PCRefBooks->indexOf(page);
    if (index < 0) {
        return;
    }
    PCRefBooks->setTabVisible(index, true);
    // When a code has several pages, the last one shown ends up as the current tab.
    PCRefBooks->setCurrentIndex(index);
}

QStringList TRefBooksForm::visiblePages() const {
    QStringList names;
    for (int index = 0; index < PCRefBooks->count(); ++index) {
        if (PCRefBooks->isTabVisible(index)) {
            // Returns the texts as the tabs show them now, which after a rename differ from the
            // keys in pages_.
            names.append(PCRefBooks->tabText(index));
        }
    }
    return names;
}

int TRefBooksForm::institution() const {
    // A missing or non-numeric ID becomes 0, and the filters are then built for institution 0.
    return dm_.LPUSQL()->value(QStringLiteral("ID")).toInt();
}

void TRefBooksForm::Enter2RefBook(int code, const QString& text, int number, const QDate& date) {
    // On false neither the window nor finish() runs, so prepareBook() must already have put back
    // whatever it changed.
    if (!prepare(code, text, number, date)) {
        return;
    }
    placeWindow();
    // The books that post on OK read the result in finish().
    setResult(platform::ui::execModal(*this));
    finish();
}

bool TRefBooksForm::prepare(int code, const QString& text, int number, const QDate& date) {
    // The tabs of the previous book are still visible in this reused window, so all are hidden
    // before the wanted ones are shown.
    for (int index = 0; index < PCRefBooks->count(); ++index) {
        PCRefBooks->setTabVisible(index, false);
    }
    // Replaces the dialog type with a normal window that has minimise and maximise buttons.
    // Changing the flags hides a visible widget, so this belongs before the modal run.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    branchLoading_ = false;
    currentCode_ = code;
    // Clears the result of the previous opening, which the reused window would otherwise still
    // hold.
    setResult(QDialog::Rejected);
    LLpuName->setText(dm_.LPUSQL()->value(QStringLiteral("NAME")).toString());
    // Only the extra KSG page hides it, and only while it is shown.
    setHeaderLineVisible(true);
    // Remembered before the book changes it, so that the book can put it back.
    savedCompFiltered_ = dm_.Comp()->filtered();
    // Set before the book is prepared, because prepareBook() may clear it to call the opening off.
    shown_ = true;
    for (const QString& page : pageNamesFor(code)) {
        // The plan by profile is always found under its fixed key, since the caption on its tab
        // depends on the payment mode.
        showPage(code == rcPlanProfiles ? QString::fromUtf8(kPlanPage) : page);
    }
    prepareBook(code, text, number, date);
    return shown_;
}

void TRefBooksForm::prepareBook(int code, const QString& text, int number, const QDate& date) {
    auto& db = dm_.MainSDB();
    const int lpu = institution();
    const int careType = core::runState().careType();
    // Replaces an engine error with a message that names the book; the engine's own text is not
    // passed on. The exception leaves prepare() and Enter2RefBook(), so the window is not shown.
    // Branches that do not use this helper let the original error through.
    auto openOrFail = [&db](BookTable* table, const char* message) {
        try {
            table->refreshOrOpen(db);
        } catch (const platform::fb::EngineError&) {
            throw platform::fb::EngineError::ofOwn(QString::fromUtf8(message));
        }
    };
    switch (code) {
    case rcLicencesLPU:
    case rcLicencesPol: {
        BookTable* licences = book(code == rcLicencesLPU ? "PASS_LPU" : "PASS_POL");
        licences->close();
        // Hospital licences are narrowed by institution and type of care, polyclinic ones by
        // institution alone. For institution 12 and care type 1 the filters are "LPU_CODE = 12 and
        // TIP_STAC = 1" and "LPU_CODE = 12".
        licences->setFilter(
            code == rcLicencesLPU
                ? QStringLiteral("LPU_CODE = %1 and TIP_STAC = %2").arg(lpu).arg(careType)
                : QStringLiteral("LPU_CODE = %1").arg(lpu));
        licences->setFiltered(true);
        openOrFail(licences, "Невозможно открыть лицензии");
        (code == rcLicencesLPU ? hospitalLicences : polyclinicLicences)->prepare(lpu, careType);
        break;
    }
    case rcBranches:
        book("BRANCH")->close();
        book("BRANCHPR")->close();
        branchPage->setInstitution(lpu);
        // Only BRANCH is limited to the institution here; BRANCHPR gets no filter in this branch.
        book("BRANCH")->setFilter(QStringLiteral("ID_LPU = %1").arg(lpu));
        book("BRANCH")->setFiltered(true);
        openOrFail(book("BRANCHPR"), "Невозможно открыть отделения ЛПУ");
        openOrFail(book("BRANCH"), "Невозможно открыть отделения ЛПУ");
        break;
    case rcMES:
        mesPage->prepare(date, number);
        break;
    case rcCompanies:
        book("COMPANY")->refreshOrOpen(db);
        book("TERR")->refreshOrOpen(db);
        break;
    case rcKoiki:
        koikiPage->prepare(date, text, number);
        break;
    case rcLPU:
    case rcProfileMatch:
        if (code == rcLPU) {
            // Comp is shared with the rest of the program. Its filter is switched on for this book
            // only, and finish() restores the state that prepare() saved.
            dm_.Comp()->setFiltered(true);
            dm_.Comp()->refresh(db);
            book("LPU2")->refreshOrOpen(db);
            book("LPU")->refreshOrOpen(db);
            if (!book("LPU")->locate(QStringLiteral("ID"), lpu)) {
                // The institution is not in the list, so the window will not open and finish()
                // will not run. The filter of Comp therefore has to be restored right here.
                dm_.Comp()->setFiltered(savedCompFiltered_);
                dm_.Comp()->refresh(db);
                shown_ = false;
            } else {
                institutionCard->load();
            }
        } else {
            // This shared list is opened once and then reused; an open one is not reread.
            if (!dm_.ProfileLST()->isOpen()) {
                dm_.ProfileLST()->open(db);
            }
            if (number != 0) {
                searchBox("Соответствие профилей")->setText(QString::number(number));
                // Searched explicitly as well, because setText() sends no textChanged when the box
                // already holds the same number from an earlier opening.
                dm_.ProfileLST()->locate(QStringLiteral("TIP"), number);
            }
        }
        break;
    case rcTerritories:
        book("TERR")->refreshOrOpen(db);
        if (number != 0) {
            searchBox("Территории")->setText(QString::number(number));
            search(QStringLiteral("TERR"), QStringLiteral("TERR_CODE"), QString::number(number));
        }
        break;
    case rcNozologies:
        book("NOZOLOG")->refreshOrOpen(db);
        book("MES2NOZ")->refreshOrOpen(db);
        if (!text.isEmpty()) {
            // The box takes at most seven characters in upper case, so "i21.0abc" appears as
            // "I21.0AB". The explicit search below still runs when the box text did not change and
            // no signal was sent.
            searchBox("Нозологии")->setText(text.toUpper().left(7));
            search(QStringLiteral("NOZOLOG"), QStringLiteral("CODE"), text);
        }
        break;
    case rcPlanProfiles: {
        const QString caption = planPageCaption(core::runState().payMode());
        if (!caption.isEmpty()) {
            PCRefBooks->setTabText(PCRefBooks->indexOf(pages_.value(QString::fromUtf8(kPlanPage))),
                                   caption);
        }
        // Any other payment mode leaves both buttons as they were.
        if (core::runState().payMode() == 1) {
            rbOMS->setChecked(true);
        } else if (core::runState().payMode() == 2) {
            rbBud->setChecked(true);
        }
        // Must be set before reopenPlan(), which builds its filter from this flag.
        reserveFlag_ = cbNSZ->isChecked() ? 1 : 0;
        reopenPlan();
        book("PLAN2MONTH")->close();
        // True for years from 2010 on unless the payment mode is 2: mode 1 with 2010 gives true,
        // mode 1 with 2009 or mode 2 with 2010 gives false. The cost label and the plan page both
        // follow this one value.
        const bool monthly = core::runState().payMode() != 2 && core::runState().workYear() > 2009;
        LPlanCost->setVisible(monthly);
        planPage->preparePlans(monthly);
        break;
    }
    case rcPlanCommon:
        book("PISTAC")->setFilter(QStringLiteral("LPU = %1 and TS = %2").arg(lpu).arg(careType));
        book("PISTAC")->setFiltered(true);
        book("PISTAC")->refreshOrOpen(db);
        // Starts at the first row of the filtered list before the page is prepared.
        book("PISTAC")->setCurrentRow(0);
        pistacPage->prepare(lpu, careType);
        break;
    case rcOperations:
        book("LST_OPER")->refreshOrOpen(db);
        book("ANEST")->refreshOrOpen(db);
        book("COMPOPER")->refreshOrOpen(db);
        break;
    case rcHolidays:
        book("HOLIDAY")->refreshOrOpen(db);
        // Exceptions are read only for work years from 2010 on, and the page is told the same
        // condition below, so the two tests have to stay alike.
        if (core::runState().workYear() > 2009) {
            book("HOLIDAY_EXCEPT")->refreshOrOpen(db);
        }
        if (!dm_.DAY_TYPE()->isOpen()) {
            dm_.DAY_TYPE()->open(db);
        }
        holidaysPage->setExceptionsAvailable(core::runState().workYear() > 2009);
        break;
    case rcFundRequisites:
    case rcAuthorityRequisites:
    case rcInsurerRequisites3:
    case rcInsurerRequisites2:
    case rcInsurerRequisites5: {
        // All five requisites codes share one page and one table; the code only chooses the row by
        // ID. The authority, for example, is row 4.
        const int id = code == rcFundRequisites        ? 1
                       : code == rcAuthorityRequisites ? 4
                       : code == rcInsurerRequisites3  ? 3
                       : code == rcInsurerRequisites2  ? 2
                                                       : 5;
        book("ZIZAD")->refreshOrOpen(db);
        // The outcome of the lookup goes to the page, so load() learns whether a row with this ID
        // exists.
        requisitesPage->load(book("ZIZAD")->locate(QStringLiteral("ID"), id));
        // Set on every opening, so the name given for the authority does not stay on the tab for a
        // fund or an insurer.
        PCRefBooks->setTabText(PCRefBooks->indexOf(requisitesPage),
                               code == rcAuthorityRequisites ? QStringLiteral("Реквизиты ГУЗО")
                                                             : QStringLiteral("Реквизиты"));
        break;
    }
    case rcMESReanim:
        mesItPage->prepare();
        break;
    case rcDiagGroups:
        book("DIAGNOZ")->refreshOrOpen(db);
        break;
    case rcKSGExtra:
        // The parameter comes before the refresh because the statement selects by it. The date box
        // gets the same day, so it agrees with the rows shown.
        book("KSG_COST_2")->setParam(QStringLiteral("pDB"), QDate::currentDate());
        book("KSG_COST_2")->refreshOrOpen(db);
        ksgExtraPage->deKSG->setDate(QDate::currentDate());
        setHeaderLineVisible(false);
        break;
    case rcDrugs:
        book("SPR_LEKAR_TRN")->refreshOrOpen(db);
        break;
    case rcVeterans: {
        // Blocks the date box's signals until the end of this branch, so setting the date notifies
        // nobody and the list is loaded by the explicit OpenVeterans() call.
        const QSignalBlocker quiet(veteransPage->deActVet);
        veteransPage->deActVet->setDate(core::FirstDayOfPrevMonth());
        OpenVeterans();
        break;
    }
    case rcPlanBeds: {
        // The bed plan uses the same tab as the plan by profile, so the tab is renamed for it.
        PCRefBooks->setTabText(PCRefBooks->indexOf(pages_.value(QString::fromUtf8(kPlanPage))),
                               QStringLiteral("План коек (по профилям)"));
        BookTable* plan = book("PLANINDEX");
        // Filters by institution, type of care and payment mode; unlike reopenPlan(), it does not
        // take the reserve flag into account.
        plan->setFilter(QStringLiteral("LPU = %1 and TS = %2 and OPLAT = %3")
                            .arg(lpu)
                            .arg(careType)
                            .arg(core::runState().payMode()));
        plan->setFiltered(true);
        plan->refreshOrOpen(db);
        BookTable* beds = book("PLAN_KOEK");
        const QVariant profile = plan->value(QStringLiteral("PROFILE"));
        // The bed periods belong to the profile of the current plan row. Without such a row the
        // bed list is closed, so that it does not show another institution's periods, and a
        // message explains why. The window still opens, since shown_ stays true.
        if (!profile.isValid() || profile.isNull()) {
            beds->close();
            platform::ui::information(
                QStringLiteral("Для ЛПУ нет плановых показателей по профилям: план коек по "
                               "профилям показать не для чего"));
            break;
        }
        // For institution 12, care type 1 and profile 5 this gives "LPU = 12 and TS = 1 and Profil
        // = 5".
        beds->setFilter(QStringLiteral("LPU = %1 and TS = %2 and Profil = %3")
                            .arg(lpu)
                            .arg(careType)
                            .arg(profile.toInt()));
        beds->setFiltered(true);
        beds->refreshOrOpen(db);
        planPage->prepareBeds();
        break;
    }
    default:
        break;
    }
}

void TRefBooksForm::reopenPlan() {
    BookTable* plan = book("PLANINDEX");
    // The list is closed, given its new filter and read again, so it matches the payment mode and
    // reserve flag in force at this moment. The plan page reaches this method too, through its
    // reopenPlans callback.
    plan->close();
    plan->setFilter(planIndexFilter(institution(), core::runState().careType(),
                                    core::runState().payMode(), reserveFlag_));
    plan->setFiltered(true);
    plan->open(dm_.MainSDB());
}

void TRefBooksForm::rbOMSClick() {
    // A click on the button already chosen must not reread the plan and lose nothing but time and
    // the current position.
    if (core::runState().payMode() == 1) {
        return;
    }
    // The mode belongs to the whole run and not to this window. It has to change before
    // reopenPlan(), which reads it for the filter.
    core::runState().switchPayMode(1);
    reopenPlan();
}

void TRefBooksForm::rbBudClick() {
    if (core::runState().payMode() == 2) {
        return;
    }
    core::runState().switchPayMode(2);
    reopenPlan();
}

void TRefBooksForm::cbNSZClick() {
    // The flag is updated first because both the plan filter and the stamp for plan rows read it.
    reserveFlag_ = cbNSZ->isChecked() ? 1 : 0;
    reopenPlan();
}

void TRefBooksForm::placeWindow() {
    // Stands in as the screen size when Qt reports no primary screen.
    QSize screen(1280, 1024);
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screen = primary->availableGeometry().size();
    }
    // Has to run before the size hints are read below, or hidden pages would count in them.
    sizeByShownPages();
    const WindowPlacement place =
        placementFor(currentCode_, core::runState().payMode(), core::runState().workYear(), screen);
    // As large as the page asks, within the screen; the page scrolls in what is left.
    const QMargins margins = layout()->contentsMargins();
    // The page's least width plus the layout margins and room for a vertical scroll bar, so that
    // the bar does not cover the page when it appears.
    const int pageWidth = PCRefBooks->minimumSizeHint().width() + margins.left() + margins.right() +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The plan pages are grids over grids: they take the height of the
    // screen they were drawn for, or of a smaller screen, to show their rows.
    const bool plans = currentCode_ == rcPlanProfiles || currentCode_ == rcPlanBeds;
    // Takes the larger of the planned and needed sizes, then limits it to the screen. With a size
    // hint of 600 in height, a plan page asks for 871 and another page for 600; with a hint of 400
    // the other page gets 480.
    const QSize size = platform::widgets::boundedSize(
        QSize(std::max(place.width, pageWidth), std::max(sizeHint().height(), plans ? 871 : 480)),
        QRect(QPoint(), screen));
    setGeometry(place.left, place.top, size.width(), size.height());
    // A tall page moves up rather than past the screen's bottom.
    platform::widgets::fitOnScreen(*this);
    if (currentCode_ == rcKoiki) {
        koikiPage->resizeColumns(place.width);
    }
    // The column widths apply to one layout of the plan grid, chosen by code, payment mode and
    // work year together.
    if (usesWidePlanLayout(currentCode_, core::runState().payMode(), core::runState().workYear())) {
        const QList<int> widths = widePlanColumnWidths();
        for (int column = 0; column < widths.size(); ++column) {
            DBGridPlan->setColumnWidth(column, widths.at(column));
        }
    }
}

// Only the pages of the book shown decide the window's least size; the
// other books' pages, however tall, make it scroll for nothing.
void TRefBooksForm::sizeByShownPages() {
    for (int index = 0; index < PCRefBooks->count(); ++index) {
        QWidget* page = PCRefBooks->widget(index);
        // The page's own policy is saved on the first visit, before Ignored can overwrite it.
        // Saved any later, a page hidden once would get Ignored back when shown again.
        if (!pagePolicies_.contains(page)) {
            pagePolicies_.insert(page, page->sizePolicy());
        }
        page->setSizePolicy(PCRefBooks->isTabVisible(index)
                                ? pagePolicies_.value(page)
                                : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    }
}

void TRefBooksForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The column widths depend on the window width, so they are recomputed on each resize, but
    // only for the book on display.
    if (currentCode_ == rcKoiki) {
        koikiPage->resizeColumns(width());
    }
    if (currentCode_ == rcHolidays) {
        holidaysPage->holidayGrid->view()->setColumnWidth(
            1, resizeWidthsFor(rcHolidays, width()).first);
    }
}

void TRefBooksForm::setHeaderLineVisible(bool visible) {
    LLpuCaption->setVisible(visible);
    LLpuName->setVisible(visible);
}

bool TRefBooksForm::headerLineVisible() const {
    // Asks whether the label was hidden explicitly. isVisible() would also be false while the
    // window itself is not on screen.
    return !LLpuName->isHidden();
}

void TRefBooksForm::finish() {
    auto& db = dm_.MainSDB();
    // Each book ends in its own way, chosen by the code stored in prepare(). Codes without a case
    // here need nothing after the window closes.
    switch (currentCode_) {
    case rcPlanProfiles:
    case rcPlanBeds:
        planPage->finish();
        break;
    case rcPlanCommon:
        pistacPage->finish();
        break;
    case rcHolidays:
        holidaysPage->finishPending();
        break;
    case rcDiagGroups:
        diagModel_->finishPending();
        break;
    case rcDrugs:
        drugsPage->model->finishPending();
        break;
    case rcFundRequisites:
    case rcAuthorityRequisites:
    case rcInsurerRequisites3:
    case rcInsurerRequisites2:
    case rcInsurerRequisites5:
        // Only OK writes the requisites; closing the window in any other way discards the edits.
        if (result() == QDialog::Accepted) {
            requisitesPage->post();
        } else {
            requisitesPage->cancel();
        }
        break;
    case rcLPU:
    case rcProfileMatch:
        if (currentCode_ == rcLPU) {
            institutionCard->cancel();
        }
        // Puts back the filter state saved in prepare() and rereads the list only if it is open.
        // The profile match book does not change that state itself, so for it the test normally
        // finds no difference.
        if (dm_.Comp()->filtered() != savedCompFiltered_) {
            dm_.Comp()->setFiltered(savedCompFiltered_);
            if (dm_.Comp()->isOpen()) {
                dm_.Comp()->refresh(db);
            }
        }
        break;
    default:
        break;
    }
}

void TRefBooksForm::OpenVeterans() {
    veteransPage->OpenVeterans();
}

void TRefBooksForm::closeEvent(QCloseEvent* event) {
    // The monthly plan rows are dropped when the window closes, so they are not carried over to
    // the next opening.
    book("PLAN2MONTH")->close();
    QDialog::closeEvent(event);
}

} // namespace refbooks
