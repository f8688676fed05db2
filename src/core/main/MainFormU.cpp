/*
 * Runs the main window, where the user picks an institution, a report, a kind of care and a
 * payment kind and opens registers for the chosen report. Menus are built first; FormCreate then
 * makes the database module, lays out the controls around its lists and connects. Care and payment
 * kind live in the shared runState(), and a change of either rebuilds the report filter and
 * reopens the list. The register buttons place ReportsAll on the report chosen in Reports and then
 * call a callback set from outside. Closing the window writes the settings back.
 */
#include "core/main/MainFormU.h"
#include "core/main/ReportChangeNotice.h"
#include "platform/widgets/WindowPlacement.h"

#include "core/anketa/AnketFill.h"
#include "core/anketa/uAnket.h"
#include "core/updates/UpdateCommand.h"
#include "platform/ui/ModalRunner.h"

#include "core/admin/ActsRepairMenu.h"
#include "core/admin/AdminGuard.h"
#include "core/admin/ClearUnit.h"
#include "core/admin/uAdmin.h"
#include "core/admin/uDelLpu.h"
#include "core/admin/uProp.h"
#include "core/admin/uUserMenu.h"
#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/main/CareTypeBox.h"
#include "core/main/MainFormRules.h"
#include "core/startup/ConnectU.h"
#include "core/startup/ProgramExit.h"
#include "platform/os/AppRegistry.h"
#include "platform/os/IniFile.h"
#include "platform/os/Launcher.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/NumberText.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace core {

namespace ui = platform::ui;
namespace widgets = platform::widgets;

namespace {

// One column a grid shows: the field name in the list's query, matched without regard to case, and
// the caption that replaces it in the header.
struct GridColumn {
    const char* name;
    const char* caption;
    bool money = false; // shown as every window shows money
};

constexpr GridColumn kLpuColumns[] = {{"ID", "Код ЛПУ"}, {"NAME", "Наименование ЛПУ"}};
// DATE_BEG, DATE_END and SEE3COLOR stay in the list, hidden.
constexpr GridColumn kReportColumns[] = {{"MONTH", "Месяц"},    {"INOG", "Иногор."},
                                         {"DATE_PR", "Принят"}, {"CNT_CASES", "Случаев"},
                                         {"KDOMS", "К/Д"},      {"OCNCOST", "Сумма листов", true}};

// Shows the chosen columns of a list with their captions, in their order,
// and colours report rows by origin and payment kind.
class GridModel : public QIdentityProxyModel {
public:
    GridModel(std::span<const GridColumn> columns, bool reportColours, QObject* parent)
        : QIdentityProxyModel(parent), columns_(columns), reportColours_(reportColours) {}

    // Looks up the source's field name among the columns and answers with the caption. Vertical
    // headers, other roles and fields not in the list fall through to the source's own answer.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString name = sourceModel()->headerData(section, orientation).toString();
            for (const auto& column : columns_) {
                if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0) {
                    return QString::fromUtf8(column.caption);
                }
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    // Answers the row colours itself, and for money columns the alignment and the text; the rest
    // comes from the source. Colours depend on the row and not on the cell, so a row is painted
    // evenly. The query must therefore select INOGOR and OPLAT, although neither is a shown
    // column.
    QVariant data(const QModelIndex& index, int role) const override {
        if (reportColours_ && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
            // The cast is unchecked, so a grid with report colours must have a ResultTableModel as
            // its source.
            const auto* source = static_cast<platform::fb::ResultTableModel*>(sourceModel());
            const auto& table = source->table();
            const int row = mapToSource(index).row();
            const ReportRowColours colours =
                ReportRowColoursFor(table.text(row, QStringLiteral("INOGOR")),
                                    static_cast<int>(table.integer(row, QStringLiteral("OPLAT"))));
            const auto& colour = role == Qt::BackgroundRole ? colours.background : colours.text;
            // An empty QVariant leaves the view to use its own palette, as for a report with
            // neither special colour.
            return colour ? QVariant(*colour) : QVariant();
        }
        if (role == Qt::DisplayRole || role == Qt::TextAlignmentRole) {
            // The field name is asked of the source, because this model's own headerData would
            // already give the caption and nothing would match.
            const QString name =
                sourceModel()->headerData(index.column(), Qt::Horizontal).toString();
            for (const auto& column : columns_) {
                if (column.money &&
                    name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0) {
                    if (role == Qt::TextAlignmentRole) {
                        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
                    }
                    const QVariant value = QIdentityProxyModel::data(index, role);
                    // A missing amount stays blank; converted to a number it would become 0 and
                    // look like a real sum.
                    return value.isNull() || value.toString().isEmpty()
                               ? value
                               : QVariant(platform::widgets::moneyText(value.toDouble()));
                }
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    // Hides every column that is not one of ours and shows ours in our order,
    // whatever order the list's query selects them in.
    void showOnlyOurColumns(QTableView* view) const {
        QHeaderView* header = view->horizontalHeader();
        int shown = 0;
        for (const auto& column : columns_) {
            for (int section = 0; section < columnCount(); ++section) {
                const QString name = sourceModel()->headerData(section, Qt::Horizontal).toString();
                if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0) {
                    // moveSection takes visual places while section is a logical index, so the
                    // current place is looked up each time. With fields ID, INOG, MONTH and the
                    // wanted order MONTH, INOG, the first move (2 to 0) gives MONTH, ID, INOG, and
                    // the second (2 to 1) gives MONTH, INOG, ID. A column the query lacks does not
                    // advance shown, so it leaves no gap.
                    header->moveSection(header->visualIndex(section), shown++);
                    break;
                }
            }
        }
        // Our columns now fill the visual places 0 to shown - 1, and whatever stands to the right
        // is hidden. The call also shows ours again if an earlier pass had hidden those sections.
        for (int visual = 0; visual < header->count(); ++visual) {
            view->setColumnHidden(header->logicalIndex(visual), visual >= shown);
        }
    }

private:
    // A view of the array and not a copy: the columns must outlive the model, as the constexpr
    // arrays above do.
    std::span<const GridColumn> columns_;
    bool reportColours_;
};

// Builds a read-only table over a shared list and keeps the current row of the two equal in both
// directions. The model belongs to the view; the list is not owned here and must live as long as
// the grid uses it.
QTableView* makeGrid(QWidget* parent, const char* name, SharedList* list,
                     std::span<const GridColumn> columns, bool reportColours) {
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    // One line a row; the last column takes the width the window gives the
    // grid.
    view->setWordWrap(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    auto* model = new GridModel(columns, reportColours, view);
    model->setSourceModel(list->dataSource());
    view->setModel(model);
    // A reset clears the selection and can bring other columns, so the order, the hiding and the
    // highlighted row are set again after it.
    const auto sync = [view, model, list] {
        model->showOnlyOurColumns(view);
        if (list->currentRow() >= 0) {
            view->selectRow(list->currentRow());
        }
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, view, sync);
    // The grid shows the list's current row whoever moves it, so that what
    // the user sees highlighted is what the buttons open.
    QObject::connect(list, &SharedList::scrolled, view, [view, list] {
        const int row = list->currentRow();
        // Both handlers act only when the rows differ. Without that test a move on one side could
        // be sent back and forth between the grid and the list.
        if (row >= 0 && view->currentIndex().row() != row) {
            view->selectRow(row);
        }
    });
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, list,
                     [list](const QModelIndex& current) {
                         if (current.isValid() && current.row() != list->currentRow()) {
                             list->setCurrentRow(current.row());
                         }
                     });
    // The list may be open already, and then no reset would come to prepare the view.
    sync();
    return view;
}

QToolButton* dropDownButton(QWidget* parent, const char* name, const QString& caption,
                            QMenu* menu) {
    QToolButton* button = widgets::menuButton(parent, name, caption, menu);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // As wide as the push buttons it stands among, not just its text.
    button->setSizePolicy(QSizePolicy::Minimum, button->sizePolicy().verticalPolicy());
    return button;
}

} // namespace

// Does the whole start-up, connection included, before the window is shown. An exception from
// FormCreate leaves the constructor, so the caller then has no window to work with.
TMainForm::TMainForm(const QString& programFolder, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Trellant — контроль стационарной помощи"));
    buildMenus();
    // Start-up decides these two; until then they are hidden.
    N49->setVisible(false);
    N59->setVisible(false);
    platform::widgets::placeWindow(*this, QSize(1000, 650));

    // Comes after buildMenus, because start-up may switch N49 and N59 through the setters at the
    // end of the class, and these use the pointers found there.
    FormCreate(programFolder);
}

TMainForm::~TMainForm() = default;

// Gives null for an unknown name. The callers here use the result at once, so each name they ask
// for must be in MainMenuItems().
QAction* TMainForm::menuItem(const QString& name) const {
    return actions_.value(name, nullptr);
}

// Walks the menu table once, makes an action for each entry and files it in actions_ under its
// name. A submenu must stand before its children in the table, because a child finds its owner
// among the submenus met so far.
void TMainForm::buildMenus() {
    PMRefBook = new QMenu(this);
    PMRefBook->setObjectName(QStringLiteral("PMRefBook"));
    PMOtherPrg = new QMenu(this);
    PMOtherPrg->setObjectName(QStringLiteral("PMOtherPrg"));
    PMAnaliz = new QMenu(this);
    PMAnaliz->setObjectName(QStringLiteral("PMAnaliz"));
    pmShowLPU = new QMenu(this);
    pmShowLPU->setObjectName(QStringLiteral("pmShowLPU"));

    QHash<QString, QMenu*> submenus;
    for (const MainMenuItem& entry : MainMenuItems()) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        // An entry without a command is a submenu, unless its caption is "-", which makes it a
        // separator.
        const bool isSubmenu = entry.command == MenuCommand::None && caption != QStringLiteral("-");
        // Stays null for a Main entry without a parent. Such an entry has to be a submenu, which
        // goes on the menu bar; separators and plain items need an owner.
        QMenu* owner = nullptr;
        if (entry.parent != nullptr) {
            owner = submenus.value(QString::fromLatin1(entry.parent));
        } else {
            switch (entry.menu) {
            case MainMenuId::RefBook:
                owner = PMRefBook;
                break;
            case MainMenuId::OtherPrg:
                owner = PMOtherPrg;
                break;
            case MainMenuId::Analiz:
                owner = PMAnaliz;
                break;
            case MainMenuId::ShowLpu:
                owner = pmShowLPU;
                break;
            case MainMenuId::Main:
                break;
            }
        }
        QAction* action = nullptr;
        if (isSubmenu) {
            QMenu* menu = owner != nullptr ? owner->addMenu(caption) : menuBar()->addMenu(caption);
            menu->setObjectName(name + QStringLiteral("Menu"));
            submenus.insert(name, menu);
            // The submenu is represented by its own action, so the visibility rules can hide it by
            // name like a plain item. The action takes the plain name, the menu object the name
            // with "Menu" added.
            action = menu->menuAction();
        } else if (caption == QStringLiteral("-")) {
            action = owner->addSeparator();
        } else {
            action = owner->addAction(caption);
        }
        action->setObjectName(name);
        action->setEnabled(entry.connected);
        actions_.insert(name, action);

        // The lambdas copy the name, because the loop's string is gone by the time the item is
        // clicked.
        switch (entry.command) {
        case MenuCommand::Program:
            connect(action, &QAction::triggered, this, [this, name] { N12Click(name); });
            break;
        case MenuCommand::ShowLpu:
            connect(action, &QAction::triggered, this, [this, name] { ShowLpuClick(name); });
            break;
        case MenuCommand::Form:
            // A Form entry that is not connected is disabled above and gets no handler either.
            if (entry.connected) {
                connect(action, &QAction::triggered, this, [this, name] { OwnFormClick(name); });
            }
            break;
        default:
            break;
        }
    }
    // Possible only now, when the loop has filled actions_.
    N49 = menuItem(QStringLiteral("N49"));
    N59 = menuItem(QStringLiteral("N59"));
    // The invoice register of the menu bar follows the pay mode as the
    // pop-up menus do: it is checked whenever a menu opens or the mode changes.
    connect(PMRefBook, &QMenu::aboutToShow, this, [this] {
        ApplyMenuOpenRules(MainMenuId::RefBook);
        ApplyMenuOpenRules(MainMenuId::Main);
    });
    connect(PMAnaliz, &QMenu::aboutToShow, this, [this] {
        ApplyMenuOpenRules(MainMenuId::Analiz);
        ApplyMenuOpenRules(MainMenuId::Main);
    });
}

// Sets the visibility of the entries of one menu whose rule belongs to the moment of opening,
// using the run state as it is now. Entries ruled at another moment are left as they are.
void TMainForm::ApplyMenuOpenRules(MainMenuId menu) {
    const MenuRunState state = CurrentMenuRunState();
    for (const MainMenuItem& entry : MainMenuItems()) {
        if (entry.menu == menu && entry.moment == RuleMoment::MenuOpen) {
            menuItem(QString::fromLatin1(entry.name))
                ->setVisible(MenuRuleVisible(entry.rule, state));
        }
    }
}

// Lays out the single page: institutions and care kinds on the left, reports and commands on the
// right, payment kind and exit below. ZrDBase must exist already, since both grids bind to its
// lists at once. The version labels stay empty until FormActivate fills them.
void TMainForm::buildLayout() {
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("Выбор отчета"));
    setCentralWidget(pages);
    auto* grid = new QGridLayout(page);

    // Left: institutions, database version, type of care.
    auto* left = new QVBoxLayout;
    DBGridLPU = makeGrid(page, "DBGridLPU", ZrDBase->LPUSQL(), kLpuColumns, false);
    // Institutions are told apart by the end of their names as often as by
    // the start ("... больница №2"), and this grid is narrow: the names wrap
    // in the column that takes the grid's width.
    DBGridLPU->setWordWrap(true);
    DBGridLPU->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the coordinates of the grid's viewport, so it is mapped from there;
    // mapped from the grid itself the menu would be off by the height of the header.
    connect(DBGridLPU, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmShowLPU->popup(DBGridLPU->viewport()->mapToGlobal(at)); });
    left->addWidget(DBGridLPU, 1);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(QStringLiteral("Вер. базы:"), page));
    LVersionDB = new QLabel(page);
    LVersionDB->setObjectName(QStringLiteral("LVersionDB"));
    versionRow->addWidget(LVersionDB, 1);
    left->addLayout(versionRow);
    const CareTypeBox care = MakeCareTypeBox(page);
    QGroupBox* careBox = care.box;
    // Relies on MakeCareTypeBox giving the box a QVBoxLayout, since the cast is unchecked. The
    // check box made below is added to it under the four buttons.
    auto* careLayout = static_cast<QVBoxLayout*>(careBox->layout());
    RadioButtonS1 = care.buttons[0];
    RadioButtonS2 = care.buttons[1];
    RadioButtonS3 = care.buttons[2];
    RadioButtonS4 = care.buttons[3];
    for (QRadioButton* button : care.buttons) {
        // The first call stores the kind and sets the filter, the second closes and opens the list
        // so that the rows are read for the new kind.
        connect(button, &QRadioButton::clicked, this, [this, button] {
            RadioButtonS1Click(button);
            reopenReports();
        });
    }
    OnlyOmsCheck = new QCheckBox(QStringLiteral("только ОМС"), careBox);
    OnlyOmsCheck->setChecked(true);
    OnlyOmsCheck->setEnabled(false);
    careLayout->addWidget(OnlyOmsCheck);
    left->addWidget(careBox);
    grid->addLayout(left, 0, 0);

    // Right: reports, required version, commands.
    auto* right = new QVBoxLayout;
    DBGridRep = makeGrid(page, "DBGridRep", ZrDBase->Reports(), kReportColumns, true);
    // Opens the same register as the button. The first press of the double click has made the row
    // current in the list through the link in makeGrid, so the register opens for the row under
    // the mouse.
    connect(DBGridRep, &QAbstractItemView::doubleClicked, this,
            [this] { SpeedButtonReestrClick(); });
    right->addWidget(DBGridRep, 1);
    auto* requiredRow = new QHBoxLayout;
    requiredRow->addWidget(new QLabel(QStringLiteral("Треб. версия базы:"), page));
    LVersionDBReq = new QLabel(page);
    LVersionDBReq->setObjectName(QStringLiteral("LVersionDBReq"));
    requiredRow->addWidget(LVersionDBReq);
    LabelUpdDB = new QLabel(page);
    LabelUpdDB->setObjectName(QStringLiteral("LabelUpdDB"));
    LabelUpdDB->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    requiredRow->addWidget(LabelUpdDB, 1);
    right->addLayout(requiredRow);

    auto* registers = new QGroupBox(QStringLiteral("Работа с реестрами"), page);
    auto* registersLayout = new QVBoxLayout(registers);
    SpeedButtonReestr = widgets::pushButton(registers, "SpeedButtonReestr",
                                            QStringLiteral("Реестр пролеченных больных"));
    SpeedButton1 =
        widgets::pushButton(registers, "SpeedButton1", QStringLiteral("Реестр по профилям"));
    SpeedButton2 =
        widgets::pushButton(registers, "SpeedButton2", QStringLiteral("Реестр по компаниям"));
    SpeedButtonAnaliz = dropDownButton(registers, "SpeedButtonAnaliz",
                                       QStringLiteral("Анализ реестров ЛПУ(общ.)"), PMAnaliz);
    connect(SpeedButtonReestr, &QPushButton::clicked, this, [this] { SpeedButtonReestrClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButtonReestr, SpeedButton1, SpeedButton2,
                                                      SpeedButtonAnaliz}) {
        registersLayout->addWidget(w);
    }

    auto* database = new QGroupBox(QStringLiteral("Работа с базой"), page);
    auto* databaseLayout = new QVBoxLayout(database);
    SBHistory = widgets::pushButton(database, "SBHistory", QStringLiteral("История отчетов"));
    connect(SBHistory, &QPushButton::clicked, this, [this] { SBHistoryClick(); });
    BitBtn4 = dropDownButton(database, "BitBtn4", QStringLiteral("Справочники"), PMRefBook);
    SBReports = dropDownButton(database, "SBReports", QStringLiteral("Прием отчетов"), PMOtherPrg);
    databaseLayout->addWidget(SBHistory);
    databaseLayout->addWidget(BitBtn4);
    databaseLayout->addWidget(SBReports);
    databaseLayout->addWidget(new QLabel(QStringLiteral("База стационара:"), database));
    ZrDBName = new QLabel(database);
    ZrDBName->setObjectName(QStringLiteral("ZrDBName"));
    ZrDBName->setWordWrap(true);
    databaseLayout->addWidget(ZrDBName);

    auto* commands = new QHBoxLayout;
    commands->addWidget(registers);
    commands->addWidget(database);
    right->addLayout(commands);
    grid->addLayout(right, 0, 1);
    // The report side takes two parts of the spare width, the institutions one.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(0, 1);

    // Bottom: payment kind and exit.
    auto* bottom = new QHBoxLayout;
    auto* payBox = new QGroupBox(QStringLiteral("Вид оплаты"), page);
    auto* payLayout = new QHBoxLayout(payBox);
    rbOMS = widgets::radio(payBox, "rbOMS", QStringLiteral("ОМС"));
    rbBud = widgets::radio(payBox, "rbBud", QStringLiteral("Бюджет"));
    rbVMP = widgets::radio(payBox, "rbVMP", QStringLiteral("ВМП"));
    rbReabil = widgets::radio(payBox, "rbReabil", QStringLiteral("Реабилитация"));
    // Provisional: showPayMode, called near the end of FormCreate, checks the button of the mode
    // really in force.
    rbOMS->setChecked(true);
    // The same pairs stand in showPayMode, and the same order in SBHistoryClick and
    // HistoryPaymentItem. A new payment kind has to be added to all four places.
    const std::pair<QRadioButton*, int> kinds[] = {
        {rbOMS, 1}, {rbBud, 2}, {rbVMP, 6}, {rbReabil, 7}};
    for (const auto& [button, kind] : kinds) {
        payLayout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, [this, kind] { SetPayMode(kind); });
    }
    // The mode is one for the whole run: a report of another kind chosen in
    // the history, or a switch on a reference-book page, moves this box too.
    connect(&runState(), &RunState::payModeChanged, this, [this] { showPayMode(); });
    bottom->addWidget(payBox);
    bottom->addStretch();
    ButtonExit = widgets::pushButton(page, "ButtonExit", QStringLiteral("Выход"));
    connect(ButtonExit, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(ButtonExit);
    grid->addLayout(bottom, 1, 0, 1, 2);
}

// Brings the window from empty to connected. A failure to build the database module or to connect
// ends the program with a message; a failure to open the shared tables is reported and passed on
// to the caller.
void TMainForm::FormCreate(const QString& programFolder) {
    try {
        ZrDBase = new TZrDBase(*this, programFolder, this);
        // The window's controls show the module's lists; start-up fills
        // ZrDBName, so they exist before the connection sequence runs.
        buildLayout();
        ZrDBase->ZrDBaseCreate(startupDialogs);
    } catch (const ProgramExit&) {
        // Passed on untouched. In the next handler a deliberate exit would be shown as a
        // connection failure and its code replaced by 1.
        throw;
    } catch (const std::exception&) {
        ui::showMessage(
            ui::Message{QStringLiteral("Проверьте правильность параметров подключения."),
                        QStringLiteral("Ошибка подключения!"), ui::Icon::Error, ui::Button::Ok,
                        ui::Button::Ok});
        throw ProgramExit(1);
    }
    // ZrDBaseCreate can return without an error and still leave no database attached. That counts
    // as a normal end: code 0 and no message.
    if (!ZrDBase->MainSDB().isAttached()) {
        throw ProgramExit(0);
    }

    // Set before the table is read, so that the text stays in force when the table is missing,
    // empty or unreadable.
    runState().setDbVersion(QStringLiteral("<не установлена>"));
    try {
        ZrDBase->DBVers()->close();
        ZrDBase->DBVers()->open(ZrDBase->MainSDB());
        if (!ZrDBase->DBVers()->isEmpty()) {
            // Cut to 25 characters, the length of RequiredDBVersion ("ZrUpd!_2017.12.26_0000634"),
            // so that anything after the version does not upset the comparison.
            runState().setDbVersion(
                ZrDBase->DBVers()->table().text(0, QStringLiteral("DBVER")).left(25));
        }
    } catch (const std::exception&) {
        // A database without the version table is simply unversioned.
    }

    // The institution query is exchanged before the shared tables are opened. Work year 2015 gets
    // the old query, 2016 keeps the standard one.
    if (runState().workYear() < 2016) {
        ZrDBase->LPUSQL()->setSql(ZrDBase->LpuSqlOld());
    }
    try {
        ZrDBase->OpenSharedTables();
    } catch (const std::exception&) {
        ui::error(QStringLiteral("Ошибка открытия таблиц основной БД"));
        // The message above only explains the error; the window cannot work without these tables,
        // so the error goes on to the caller.
        throw;
    }

    // Nobody has clicked yet, so the kind of the button that is checked from the start is applied
    // by hand: care type 1 and the matching filter. The rows are read later, in FormShow.
    RadioButtonS1Click(RadioButtonS1);
    showPayMode();
    setProperty("Tag", 0);
}

// A window gets a show event again when it comes back from being minimised or hidden, so the flag
// limits FormShow to the first one.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

// The work of the first showing: reads the report list, closes the splash window and settles the
// menu items that depend on the run state reached at start-up.
void TMainForm::FormShow() {
    reopenReports();
    startupDialogs.closeSplash();

    const MenuRunState state = CurrentMenuRunState();
    for (const char* name : {"N75", "N60", "N64"}) {
        // The result of FindMainMenuItem is used unchecked, so the three names must be in the menu
        // table.
        menuItem(QLatin1String(name))
            ->setVisible(MenuRuleVisible(FindMainMenuItem(QLatin1String(name))->rule, state));
    }
    // N66 and N72 are settled only when N64 has just been shown; otherwise they keep the
    // visibility they had.
    if (menuItem(QStringLiteral("N64"))->isVisible()) {
        for (const char* name : {"N66", "N72"}) {
            menuItem(QLatin1String(name))
                ->setVisible(MenuRuleVisible(VisibilityRule::Connected, state));
        }
    }
}

// Qt sends this event both when the window gains activation and when it loses it; isActiveWindow()
// lets only the gain through.
void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

// Runs each time the user comes back to the window, so the version labels follow the run state.
// The title part runs once, because it appends to the present title and a second pass would add
// the version again.
void TMainForm::FormActivate() {
    DBGridLPU->setFocus();
    LVersionDB->setText(runState().dbVersion());
    LVersionDBReq->setText(QString::fromLatin1(RequiredDBVersion));
    LabelUpdDB->setText(DatabaseVersionWarning(runState().dbVersion()));
    if (!activatedOnce_) {
        activatedOnce_ = true;
        const QString version = FileVersionText(platform::os::programFile());
        setWindowTitle(windowTitle() + VersionCaptionSuffix(version, ExeFileDate().date()));
        // There may be no registry to write to, and then the version is simply not recorded.
        if (platform::os::AppRegistry* registry = runState().appRegistry()) {
            registry->setValue(QStringLiteral("Version"), version);
        }
    }
}

// The close cannot be refused here: FormCloseQuery returns no verdict and the event is accepted
// after it.
void TMainForm::closeEvent(QCloseEvent* event) {
    FormCloseQuery();
    event->accept();
}

// Saves the two folder paths if they changed during the run, then the settings as a whole. After
// that it hands StacionarPath over to Kavel.ini beside the program that kavelPath names, provided
// both paths are known.
void TMainForm::FormCloseQuery() {
    const QString params = QStringLiteral("Params");
    if (ZrDBase->StacionarPathChanged()) {
        ZrDBase->setSetting(params, QStringLiteral("StacionarPath"), ZrDBase->StacionarPath());
    }
    if (ZrDBase->PolPathChanged()) {
        ZrDBase->setSetting(params, QStringLiteral("PolPath"), ZrDBase->POLIS().folder());
    }
    ZrDBase->saveSettings();

    if (runState().kavelPath().isEmpty() || ZrDBase->StacionarPath().isEmpty()) {
        return;
    }
    // The configured path is mapped first, because the folder test and the ini file need a path
    // that is valid on this system.
    const QString kavelIni = KavelIniPath(platform::os::mapWindowsPath(runState().kavelPath()));
    // Only the folder has to exist; the ini file itself is not tested.
    if (kavelIni.isEmpty() || !QFileInfo(kavelIni).dir().exists()) {
        return;
    }
    platform::os::IniFile kavel(kavelIni);
    const QString options = QStringLiteral("Options");
    // A value already in the file is kept, so a setting made there is not overwritten by ours.
    if (kavel.value(options, QStringLiteral("StacionarPath")).isEmpty()) {
        kavel.setValue(options, QStringLiteral("StacionarPath"), ZrDBase->StacionarPath());
        kavel.save();
    }
}

// Serves all four care buttons and finds the kind by the sender's place in the array:
// RadioButtonS3 stands at index 2 and gives kind 3. A sender that is none of them gives 0. The
// list is not reopened here; that is left to the caller, and at start-up to FormShow.
void TMainForm::RadioButtonS1Click(QObject* sender) {
    const QRadioButton* buttons[] = {RadioButtonS1, RadioButtonS2, RadioButtonS3, RadioButtonS4};
    std::uint8_t kind = 0;
    for (int i = 0; i < 4; ++i) {
        if (sender == buttons[i]) {
            kind = static_cast<std::uint8_t>(i + 1);
        }
    }
    runState().setCareType(kind);
    ZrDBase->Reports()->setFilter(ReportListFilter(runState().careType(), runState().payMode()));
}

// Reads the report list anew for the present care type and payment mode. The filter is built from
// runState(), so a caller must store its change there first. The list is closed while the filter
// is set, and the filter takes effect with the open.
void TMainForm::reopenReports() {
    ReportList* reports = ZrDBase->Reports();
    reports->close();
    reports->setFilter(ReportListFilter(runState().careType(), runState().payMode()));
    reports->setFiltered(true);
    reports->open(ZrDBase->MainSDB());
}

// Makes the payment box and the company button follow the mode in the run state. A mode the box
// does not offer changes nothing.
void TMainForm::showPayMode() {
    // Every kind the box offers: the history may choose any of them.
    const std::pair<QRadioButton*, int> kinds[] = {
        {rbOMS, 1}, {rbBud, 2}, {rbVMP, 6}, {rbReabil, 7}};
    for (const auto& [button, kind] : kinds) {
        if (runState().payMode() == kind) {
            // setChecked does not emit clicked, so this does not call SetPayMode back.
            button->setChecked(true);
            SpeedButton2->setEnabled(kind != 2);
        }
    }
}

// Answers a click in the payment box. The mode is switched first, because the menu rules and the
// report filter both read it from the run state.
void TMainForm::SetPayMode(int kind) {
    // A click on the button that is already chosen arrives here too, and would reread the list for
    // nothing.
    if (runState().payMode() == kind) {
        return;
    }
    runState().switchPayMode(kind);
    ApplyMenuOpenRules(MainMenuId::Main);
    reopenReports();
    SpeedButton2->setEnabled(kind != 2);
}

// Places ReportsAll on the report that is current in Reports, matched by REPN, for the window
// opened next. Gives false when that list has no such report. Reports must have a current row,
// which the button handlers ensure by testing isEmpty() first.
bool TMainForm::MakeDetailRep() {
    ReportList* all = ZrDBase->ReportsAll();
    all->close();
    // The report history leaves its record filter on the list.
    all->setFiltered(false);
    all->open(ZrDBase->MainSDB());
    return all->locate(QStringLiteral("REPN"), ZrDBase->Reports()->value(QStringLiteral("REPN")));
}

// The tests run from left to right: an empty list stops before MakeDetailRep would read REPN from
// it, and a report not found opens nothing. EnterReestr is a callback that may be unset, and then
// the click has no visible effect.
void TMainForm::SpeedButtonReestrClick() {
    // The register reads its conditions itself when entered from here.
    if (!ZrDBase->Reports()->isEmpty() && MakeDetailRep() && EnterReestr) {
        EnterReestr();
    }
}

// Sends a click on a menu entry to its window by the entry's name. The administrative entries must
// pass the rights check first, and a refusal ends the command before anything opens. A name
// without a branch of its own goes to ActsRepairClick, so a new entry needs its branch above that
// last one.
void TMainForm::OwnFormClick(const QString& itemName) {
    // The chord that shows these items is no check of rights: each command
    // that changes data wholesale asks the database who the user is.
    static const QStringList administrative = ActsRepairItems() + QStringList{"N67", "N16", "N118"};
    if (administrative.contains(itemName) &&
        !RequireDatabaseAdministrator(ZrDBase->MainSDB(), this)) {
        return;
    }
    if (itemName == QLatin1String("N105")) {
        ShowPropDialog(*ZrDBase, this);
    } else if (itemName == QLatin1String("N106")) {
        ShowClearMarks(*ZrDBase, this);
    } else if (itemName == QLatin1String("N67")) {
        ShowDelLpu(*ZrDBase, this);
    } else if (itemName == QLatin1String("N63")) {
        ShowUserMenu(*ZrDBase, itemName, this);
    } else if (itemName == QLatin1String("N65") || itemName == QLatin1String("N66") ||
               itemName == QLatin1String("N72")) {
        // One window serves the three entries and gets the name to tell them apart.
        ShowAdmin(*ZrDBase, itemName, this);
    } else if (itemName == QLatin1String("N16")) {
        // After a successful update the window closes itself. close() passes through closeEvent,
        // so the settings are saved as on an ordinary exit.
        if (updates::UpdateDatabaseFromFile(*ZrDBase, this)) {
            close();
        }
    } else if (itemName == QLatin1String("N117")) {
        N117Click();
    } else if (itemName == QLatin1String("N118")) {
        N118Click();
    } else {
        ActsRepairClick(*ZrDBase, itemName, this);
    }
}

void TMainForm::N117Click() {
    // The year database is the only source of the counts, so it is offered.
    AnketYear = std::int16_t(runState().workYear());
    // The dialog gets this flag and the year, and its answer is read back from the two members.
    // Reset here, or an earlier confirmation would count for a dialog that is cancelled now.
    AnketConfirmed = false;
    // Tested before the dialog opens, so the user is not asked for a year that could not be
    // filled.
    if (!ZrDBase->AktDBConfigured()) {
        return;
    }
    {
        // The inner block destroys the dialog before the questionnaire is filled.
        TfmAnket dialog(AnketYear, AnketConfirmed, this);
        platform::ui::execModal(dialog);
    }
    if (AnketConfirmed) {
        platform::ui::showMessage(FillQuestionnaire(*ZrDBase, AnketYear).notice, this);
    }
}

void TMainForm::N118Click() {
    // A fill that was done says nothing.
    const AddressFillCounts counts = FillAddressCodes(*ZrDBase);
    if (!counts.done) {
        platform::ui::showMessage(counts.refusal, this);
    }
}

// Works as SpeedButtonReestrClick does, with the callback for the register by profile.
void TMainForm::SpeedButton1Click() {
    if (!ZrDBase->Reports()->isEmpty() && MakeDetailRep() && EnterProfile) {
        EnterProfile();
    }
}

// The same path for the register by company. Its button is disabled while the payment kind is 2,
// by showPayMode and by SetPayMode.
void TMainForm::SpeedButton2Click() {
    if (!ZrDBase->Reports()->isEmpty() && MakeDetailRep() && EnterCompany) {
        EnterCompany();
    }
}

// Opens the report history on the payment kind chosen here, then settles what it can leave behind:
// an unfinished edit on ReportsAll and a switched payment mode. This relies on EnterHistory
// returning only when the user is done with the history.
void TMainForm::SBHistoryClick() {
    // The place of the checked button, in the numbering of HistoryPaymentItem: with rbVMP checked
    // it becomes 2, as payment kind 6 does there. It stays -1 if none is checked.
    int item = -1;
    const QRadioButton* kinds[] = {rbOMS, rbBud, rbVMP, rbReabil};
    for (int i = 0; i < 4; ++i) {
        if (kinds[i]->isChecked()) {
            item = i;
        }
    }
    // Taken before the history opens, because the mode may be different when it returns; the
    // comparison below then chooses between reopening the list and refreshing it.
    const int payModeBefore = runState().payMode();
    if (EnterHistory) {
        EnterHistory(item);
    }
    ReportList* all = ZrDBase->ReportsAll();
    // An edit left in the history (an invoice date) is written now; one
    // the rules refuse is dropped rather than left pending on the list.
    if (all->isEditing()) {
        const ReportChange change = all->post();
        if (!change) {
            tellRefusal(change, this);
            all->cancel();
        }
    }
    if (runState().payMode() != payModeBefore) {
        // A row of another payment kind chosen in the history switched the
        // payment box; the report list follows it, or the breakdowns would
        // read a report of the old kind.
        reopenReports();
    } else if (ZrDBase->Reports()->isOpen()) {
        // With the payment kind unchanged the filter still fits, so the rows are reread without
        // setting it again.
        ZrDBase->Reports()->refresh(ZrDBase->MainSDB());
    }
}

// N125 limits the institution list to rows with is_stac = 1, and any other entry lifts the limit.
// The condition is changed while the list is closed and takes effect when it opens again.
void TMainForm::ShowLpuClick(const QString& itemName) {
    ZrDBase->LPUSQL()->close();
    ZrDBase->setLpuWhere(itemName == QStringLiteral("N125") ? QStringLiteral("where is_stac = 1")
                                                            : QString());
    ZrDBase->LPUSQL()->open(ZrDBase->MainSDB());
}

// Starts an outside program: the one at kavelPath for N12, the one at reportsPath for any other
// entry. The window is minimised beforehand and restored only if the file is not found.
void TMainForm::N12Click(const QString& itemName) {
    const QString path =
        itemName == QStringLiteral("N12") ? runState().kavelPath() : runState().reportsPath();
    const QString file = platform::os::mapWindowsPath(path);
    showMinimized();
    const QFileInfo info(file);
    if (info.exists()) {
        // The program starts in its own folder, so that relative file names it uses are resolved
        // there.
        platform::os::startProgram(info.absoluteFilePath(), {QStringLiteral("KAVEL")},
                                   info.absolutePath());
        return;
    }
    // The message names the path as configured and not the mapped one, so the user can recognise
    // the setting that has to be corrected.
    ui::showMessage(ui::Message{QStringLiteral("Не найден файл ") + path, QStringLiteral("Ошибка"),
                                ui::Icon::Error, ui::Button::Ok, ui::Button::Ok},
                    this);
    showNormal();
}

void TMainForm::setAnalysisN49Visible(bool visible) {
    N49->setVisible(visible);
}

void TMainForm::setInputDataN59Visible(bool visible) {
    N59->setVisible(visible);
}

// Can be called once buildLayout has made the label, which is why the layout comes before the
// connection in FormCreate.
void TMainForm::setDatabaseName(const QString& name) {
    ZrDBName->setText(name);
}

} // namespace core
