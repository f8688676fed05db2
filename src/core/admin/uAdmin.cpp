/*
 * Runs the administrator's dialog: one window holding three pages for accounts, open connections
 * and the event journal, of which a caller shows one. ShowAdmin checks the user, picks the page by
 * the menu item's name, loads its data and runs the window modally. Account work goes through a
 * service that a scoped guard keeps active, while roles and journal rows come from the main
 * database. The journal's plain rule functions turn ticks, dates and addresses into macro texts,
 * bound parameters and a numeric host test. LoadJournal combines them, so the filter widgets must
 * be filled before it runs.
 */
#include "core/admin/uAdmin.h"

#include "core/admin/uUserInfo.h"
#include "core/data/DataConnections.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseConnections.h"
#include "core/startup/OxIPEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace core {

namespace ui = platform::ui;
using platform::fb::Query;

namespace {

const QString kCaption = QStringLiteral("Раздел администратора");
const QString kAll = QStringLiteral("Все");
const QDate kNoDate(1900, 1, 1); // what an empty date edit holds

// The connection list with the captions of the page.
class ConnectionCaptions : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Replaces the horizontal heads of the first four columns; other sections, roles and the
    // vertical heads still come from the source model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const captions[] = {"Имя пользователя", "Хост", "IP - адрес",
                                               "Время подключения"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < 4) {
            return QString::fromUtf8(captions[section]);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// Building the item with the list as parent already appends it, so the flag and tick changes that
// follow make the list emit itemChanged. Callers that fill a connected list have to block its
// signals.
QListWidgetItem* addCheckItem(QListWidget* list, const QString& text, bool checked) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// The row must exist: item() returns null outside the list, and the result is used at once.
bool ticked(const QListWidget* list, int row) {
    return list->item(row)->checkState() == Qt::Checked;
}

// The second connection is the dialog's only while it is shown.
struct SecondConnectionGuard {
    DataConnections& zr;
    ~SecondConnectionGuard() {
        // The connection is opened for the connections page, so on the other two pages there may
        // be nothing to detach.
        if (zr.ibDB().isAttached()) {
            zr.ibDB().detach();
        }
    }
};

} // namespace

// ---- Plain rules ---------------------------------------------------------------

JournalDates JournalPeriodDates(JournalPeriod period, const QDate& today) {
    // The result holds the first day, the last day and whether the user may edit them. Both days
    // count as part of the period. An empty result means no limit by date.
    switch (period) {
    case JournalPeriod::All:
        return {};
    case JournalPeriod::Today:
        return {today, today, false};
    case JournalPeriod::Yesterday:
        return {today.addDays(-1), today.addDays(-1), false};
    case JournalPeriod::LastWeek:
        // With today at 15 March this gives 8 March to 15 March, both days included.
        return {today.addDays(-7), today, false};
    case JournalPeriod::Range:
        // The range starts as today to today, and the true at the end unlocks the two date edits
        // for the user.
        return {today, today, true};
    }
    // Reached for a value outside the enumeration, which then acts like the whole journal.
    return {};
}

// Builds a condition to be appended to an existing where clause, hence the leading " and". Login
// and print ticked give " and (USER_ACTION in ('C','P'))". With nothing ticked the text is empty,
// because "in ()" would not be valid SQL.
QString JournalActionMacro(bool login, bool logout, bool print) {
    QStringList codes;
    if (login) {
        codes << QStringLiteral("'C'");
    }
    if (logout) {
        codes << QStringLiteral("'D'");
    }
    if (print) {
        codes << QStringLiteral("'P'");
    }
    if (codes.isEmpty()) {
        return {};
    }
    return QStringLiteral(" and (USER_ACTION in (") + codes.join(QLatin1Char(',')) +
           QStringLiteral("))");
}

// Returns the condition and adds the matching values to params; the caller must hand both to the
// same query. Two users give " and (USER_NAME in (:USER_NAME_1,:USER_NAME_2))". An empty list adds
// neither a condition nor a value.
QString JournalUserMacro(const QStringList& users, QVariantMap& params) {
    if (users.isEmpty()) {
        return {};
    }
    // Account names come from the server and may hold any character: they
    // are bound, never written into the text.
    QStringList names;
    for (const QString& user : users) {
        const QString name = QStringLiteral("USER_NAME_%1").arg(names.size() + 1);
        // The journal's user list shows captions such as "Sysdba"; upper case turns them back into
        // "SYSDBA" for the comparison.
        params.insert(name, user.trimmed().toUpper());
        names << QLatin1Char(':') + name;
    }
    return QStringLiteral(" and (USER_NAME in (") + names.join(QLatin1Char(',')) +
           QStringLiteral("))");
}

// The period is half open: it starts at midnight of the first day and ends before midnight of the
// day after the last. From 1 March to 1 March becomes 1 March 00:00 up to, but not including, 2
// March 00:00, so an entry at 23:59:59 is still found whatever its fraction of a second.
QString JournalPeriodMacro(const QDate& from, const QDate& to, QVariantMap& params) {
    params.insert(QStringLiteral("TS_FROM"), QDateTime(from, QTime(0, 0)));
    params.insert(QStringLiteral("TS_TO"), QDateTime(to.addDays(1), QTime(0, 0)));
    return QStringLiteral(" and (USER_TS >= :TS_FROM and USER_TS < :TS_TO)");
}

QString JournalActionText(const QString& action, int printType, const QString& comment) {
    // The code is trimmed first, since a fixed-width character column would pad it with blanks and
    // the comparisons below are exact.
    const QString code = action.trimmed();
    if (code == QLatin1String("C")) {
        return QStringLiteral(" - вход в систему");
    }
    if (code == QLatin1String("D")) {
        return QStringLiteral(" - выход из системы");
    }
    QString text;
    if (code == QLatin1String("P")) {
        switch (printType) {
        case 1:
            text = QStringLiteral(" - печать из реестра записей с номерами: ");
            break;
        case 2:
            text = QStringLiteral(" - печать стат.карты записи номер: ");
            break;
        case 3:
            text = QStringLiteral(" - печать МТЛ записи номер: ");
            break;
        case 4:
            text = QStringLiteral(" - печать МТЛ на услугу записи номер: ");
            break;
        case 5:
            text = QStringLiteral(" - печать из анализа реестров ЭКСП4 записей с номерами: ");
            break;
        default:
            break;
        }
    }
    // The comment, which carries the record numbers, is added only to a known kind of printing. An
    // unknown action or print type gives an empty text without the comment.
    return text.isEmpty() ? text : text + comment.trimmed();
}

std::uint32_t AddressValue(std::uint8_t ip1, std::uint8_t ip2, std::uint8_t ip3, std::uint8_t ip4) {
    return (std::uint32_t(ip1) << 24) | (std::uint32_t(ip2) << 16) | (std::uint32_t(ip3) << 8) |
           std::uint32_t(ip4);
}

bool AddressRangeValid(std::uint32_t from, std::uint32_t to) {
    // Addresses are whole 32-bit numbers: 10.0.0.200 comes before 10.0.1.5.
    return from <= to;
}

// Both ends belong to the range. A host text that does not parse as an address, such as a machine
// name, counts as outside, so setting a range hides such rows.
bool HostInRange(const QString& host, std::uint32_t from, std::uint32_t to) {
    const auto address = TOxIPEdit::parseAddress(host.trimmed());
    if (!address) {
        return false;
    }
    // parseAddress keeps the first octet in the lowest byte.
    const std::uint32_t a = *address;
    const std::uint32_t value = AddressValue(std::uint8_t(a), std::uint8_t(a >> 8),
                                             std::uint8_t(a >> 16), std::uint8_t(a >> 24));
    return value >= from && value <= to;
}

// ---- The dialog ----------------------------------------------------------------

TfmAdmin::TfmAdmin(DataConnections& zrDBase, QWidget* parent)
    : QDialog(parent),
      ibUsers(platform::fb::ConnectParams{zrDBase.MainSDB().params().path, runState().user(),
                                          runState().password(), QString()}),
      qJ(zrDBase.MainSDB(), QString::fromLatin1(qJSql)), zr_(zrDBase) {
    setObjectName(QStringLiteral("fmAdmin"));
    setWindowTitle(kCaption);

    pcAdmin = new QTabWidget(this);
    pcAdmin->tabBar()->hide(); // one page at a time, chosen by the menu item
    auto* accounts = new QWidget;
    auto* connections = new QWidget;
    auto* journal = new QWidget;
    // ShowAdmin chooses a page by the index constants AccountsPage, ConnectionsPage and
    // JournalPage, so the order of these three calls must agree with them.
    pcAdmin->addTab(accounts, QStringLiteral("Учетные записи"));
    pcAdmin->addTab(connections, QStringLiteral("Текущие подключения"));
    pcAdmin->addTab(journal, QStringLiteral("Журнал событий"));
    buildAccountsPage(accounts);
    buildConnectionsPage(connections);
    buildJournalPage(journal);

    // The close button sits on a panel of its own, placed by hand: the
    // accounts and connections pages move it to fit their smaller size.
    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(37);
    BitBtn1 = new QPushButton(QStringLiteral("Закрыть"), bottom);
    BitBtn1->setGeometry(8, 6, 89, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // Pages and panel span the whole window, so that the panel's hand-placed
    // button lies within it at either size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pcAdmin);
    layout->addWidget(bottom);
    // The size the journal page keeps; ShowAdmin shrinks the window for the other two pages.
    resize(760, 520);
}

TfmAdmin::~TfmAdmin() = default;

void TfmAdmin::buildAccountsPage(QWidget* page) {
    listUsers = new QTreeWidget(page);
    listUsers->setRootIsDecorated(false);
    // The column order matters beyond display: selectedUser reads column 0, selectedRole reads
    // column 1, and ListUsers and FillUserRoles write by the same numbers.
    listUsers->setHeaderLabels({QStringLiteral("Имя пользователя"), QStringLiteral("Роль"),
                                QStringLiteral("ФИО пользователя")});
    RzBitBtn1 = new QPushButton(QStringLiteral("Добавить"), page);
    RzBitBtn2 = new QPushButton(QStringLiteral("Изменить"), page);
    RzBitBtn3 = new QPushButton(QStringLiteral("Удалить"), page);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { EditUser(true); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { EditUser(false); });
    connect(listUsers, &QTreeWidget::itemDoubleClicked, this, [this] { EditUser(false); });
    connect(RzBitBtn3, &QPushButton::clicked, this, &TfmAdmin::DeleteUser);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    buttons->addWidget(RzBitBtn3);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(listUsers, 1);
    layout->addLayout(buttons);
}

void TfmAdmin::buildConnectionsPage(QWidget* page) {
    gridConn = new QTableView(page);
    gridConn->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridConn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* captions = new ConnectionCaptions(this);
    // The proxy changes the heads only. The rows stay in the shared connection list, so
    // RefreshConnections updates that model and the grid follows through the proxy.
    captions->setSourceModel(zr_.lstConn());
    gridConn->setModel(captions);
    // Each column as wide as its head and its entries.
    gridConn->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gridConn->horizontalHeader()->setStretchLastSection(true);
    BitBtn2 = new QPushButton(QStringLiteral("Обновить"), page);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmAdmin::RefreshConnections);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gridConn, 1);
    layout->addWidget(BitBtn2, 0, Qt::AlignLeft);
}

void TfmAdmin::buildJournalPage(QWidget* page) {
    clAction = new QListWidget(page);
    // LoadJournal reads these rows by position: 0 is "all", then login, logout and print. A new
    // action must be added there as well.
    addCheckItem(clAction, kAll, true);
    addCheckItem(clAction, QStringLiteral("Вход в систему"), false);
    addCheckItem(clAction, QStringLiteral("Выход из системы"), false);
    addCheckItem(clAction, QStringLiteral("Вывод на печать"), false);
    clUser = new QListWidget(page);
    addCheckItem(clUser, kAll, true);
    // Connected after the first rows are in, so building the lists here does not set off the
    // handler.
    connect(clAction, &QListWidget::itemChanged, this, [this] { keepAllTicked(clAction); });
    connect(clUser, &QListWidget::itemChanged, this, [this] { keepAllTicked(clUser); });

    cbTimeRange = new QComboBox(page);
    // The index of the chosen entry is cast to JournalPeriod, so the entries must stand in the
    // order of that enumeration.
    cbTimeRange->addItems({QStringLiteral("Вся активность"), QStringLiteral("Сегодня"),
                           QStringLiteral("Вчера"), QStringLiteral("Последняя неделя"),
                           QStringLiteral("Указать диапазон...")});
    // The activated signal comes from a choice by the user, also when the same entry is picked
    // again, and not from setting the index in code.
    connect(cbTimeRange, &QComboBox::activated, this, &TfmAdmin::cbTimeRangeClick);

    deFrom = new QDateEdit(page);
    deTo = new QDateEdit(page);
    for (QDateEdit* edit : {deFrom, deTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // A QDateEdit cannot hold "no date". At its minimum it shows the special text instead, so
        // kNoDate as the minimum with a single blank as that text looks like an empty field. An
        // empty special text would switch this off and show 01.01.1900.
        edit->setMinimumDate(kNoDate);
        edit->setSpecialValueText(QStringLiteral(" "));
        setDateOf(edit, QDate());
        edit->setEnabled(false);
    }

    ipFrom = new TOxIPEdit(page);
    ipTo = new TOxIPEdit(page);
    // The upper end follows each change of the lower one, so typing one address selects just that
    // host. For a wider range the upper end has to be entered last.
    connect(ipFrom, &TOxIPEdit::changed, this, [this] { ipTo->setIpLong(ipFrom->ipLong()); });

    BitBtn3 = new QPushButton(QStringLiteral("Обновить"), page);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmAdmin::BitBtn3Click);

    lvJ = new QTreeWidget(page);
    lvJ->setRootIsDecorated(false);
    lvJ->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Пользователь"),
                          QStringLiteral("Хост"), QStringLiteral("Действие")});

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Действие"), page), 0, 0);
    filters->addWidget(clAction, 1, 0, 4, 1);
    filters->addWidget(new QLabel(QStringLiteral("Пользователь"), page), 0, 1);
    filters->addWidget(clUser, 1, 1, 4, 1);
    filters->addWidget(new QLabel(QStringLiteral("Период"), page), 0, 2, 1, 2);
    filters->addWidget(cbTimeRange, 1, 2, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("С:"), page), 2, 2);
    filters->addWidget(deFrom, 2, 3);
    filters->addWidget(new QLabel(QStringLiteral("По:"), page), 3, 2);
    filters->addWidget(deTo, 3, 3);
    filters->addWidget(new QLabel(QStringLiteral("IP - адрес"), page), 0, 4, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("С:"), page), 2, 4);
    filters->addWidget(ipFrom, 2, 5);
    filters->addWidget(new QLabel(QStringLiteral("По:"), page), 3, 4);
    filters->addWidget(ipTo, 3, 5);
    filters->addWidget(BitBtn3, 4, 5);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addWidget(lvJ, 1);
}

QDate TfmAdmin::dateOf(const QDateEdit* edit) {
    const QDate date = edit->date();
    return date == kNoDate ? QDate() : date;
}

void TfmAdmin::setDateOf(QDateEdit* edit, const QDate& date) {
    edit->setDate(date.isValid() ? date : kNoDate);
}

void TfmAdmin::requireAdministrator() const {
    // Judged by the login name, as no role is passed. The check is made here as well as in the
    // account service because DefineRole works on the main database and does not pass through that
    // service.
    if (!IsAdministrator(runState().user())) {
        throw AccountError(kOnlyAdministrator);
    }
}

// Empty when no row is current; DeleteUser relies on this to stop without a message.
QString TfmAdmin::selectedUser() const {
    const QTreeWidgetItem* item = listUsers->currentItem();
    return item ? item->text(0) : QString();
}

QString TfmAdmin::selectedRole() const {
    const QTreeWidgetItem* item = listUsers->currentItem();
    return item ? item->text(1) : QString();
}

// ---- Accounts ----------------------------------------------------------------

void TfmAdmin::ConnectSecurityService() {
    ibUsers.activate();
}

void TfmAdmin::ListUsers() {
    // Cleared before the server is asked, so a failed listing leaves an empty list and not an
    // outdated one.
    listUsers->clear();
    ActiveService active(ibUsers);
    for (const UserAccount& account : ibUsers.users()) {
        // SYSDBA gets no row, which keeps it from being selected for change or deletion on this
        // page.
        if (account.userName.trimmed().toUpper() == QLatin1String("SYSDBA")) {
            continue;
        }
        auto* item = new QTreeWidgetItem(listUsers);
        item->setText(0, account.userName);
        item->setText(2, AccountFullName(account));
    }
    // Comes last because it fills the role column of rows that already exist.
    FillUserRoles();
}

void TfmAdmin::FillUserRoles() {
    // The roles are read once for the whole list and matched in memory, which spares a query for
    // each account.
    const auto roles = Query(zr_.MainSDB(), QString::fromLatin1(getRoleListSql)).open();
    for (int i = 0; i < listUsers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = listUsers->topLevelItem(i);
        const QString user = item->text(0).trimmed();
        for (int row = 0; row < roles.rowCount(); ++row) {
            if (roles.text(row, QStringLiteral("USERNAME"))
                    .trimmed()
                    .compare(user, Qt::CaseInsensitive) == 0) {
                // The first matching row wins. An account without one keeps an empty role, which
                // EditUser then takes as its current role.
                item->setText(1, roles.text(row, QStringLiteral("USERROLE")).trimmed());
                break;
            }
        }
    }
}

void TfmAdmin::EditUser(bool add) {
    if (!add && !listUsers->currentItem()) {
        return;
    }
    // Checked before the dialog opens, so nobody fills in a form that would be refused afterwards.
    requireAdministrator();
    const QString rowRole = add ? QString() : selectedRole();
    TfmUserInfo info(zr_.MainSDB(), add ? AccountDialogMode::Add : AccountDialogMode::Change, this);
    {
        // The guard spans the modal dialog too: the service stays active while the user types, and
        // leaving by cancel or by an exception deactivates it.
        ActiveService active(ibUsers);
        if (!add) {
            const QString user = selectedUser();
            info.edUserName->setText(user);
            info.edUserName->setEnabled(false);
            info.CurrentRole = rowRole;
            // The name parts are read from the server, since the list holds them only as one
            // joined text. If the account is no longer found, the fields simply stay blank.
            if (const auto account = ibUsers.load(user)) {
                info.edUserName->setText(account->userName);
                info.edFamily->setText(account->firstName);
                info.edName->setText(account->middleName);
                info.edFather->setText(account->lastName);
            }
        }
        if (ui::execModal(info) != QDialog::Accepted) {
            return;
        }
        AccountChange change;
        change.userName = info.edUserName->text().trimmed().toUpper();
        // What was left empty is not sent: a change keeps the stored value.
        const auto typed = [](const QString& text) -> std::optional<QString> {
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        };
        // The password is taken exactly as typed, because blanks may belong to it, while the name
        // parts are trimmed. A name part of blanks alone thus counts as empty and is not sent.
        change.password = typed(info.edPassword->text());
        change.firstName = typed(info.edFamily->text().trimmed());
        change.middleName = typed(info.edName->text().trimmed());
        change.lastName = typed(info.edFather->text().trimmed());
        const QString role = info.cbRole->currentText();
        if (add) {
            // The account comes first and its role second: if the server refuses the account, the
            // exception skips DefineRole.
            ibUsers.add(change);
            DefineRole(change.userName, role);
        } else {
            ibUsers.modify(change);
            // The role is written only when it really differs; "Operator" against " OPERATOR "
            // counts as the same.
            if (role.trimmed().toUpper() != rowRole.trimmed().toUpper()) {
                DefineRole(change.userName, role);
            }
        }
    }
    // Placed after the block so that the first guard has finished before ListUsers sets up its
    // own.
    ListUsers();
}

void TfmAdmin::DeleteUser() {
    const QString user = selectedUser();
    if (user.isEmpty()) {
        return;
    }
    requireAdministrator();
    if (!ui::confirm(QStringLiteral("Вы действительно хотите удалить пользователя %1").arg(user),
                     QStringLiteral("Управление пользователями"), this)) {
        return;
    }
    {
        // The block limits the service to the removal itself; the question to the user has been
        // answered before it is activated.
        ActiveService active(ibUsers);
        ibUsers.remove(user);
    }
    ListUsers();
}

void TfmAdmin::DefineRole(const QString& userName, const QString& roleName) {
    requireAdministrator();
    Query defineRole(zr_.MainSDB(),
                     QStringLiteral("execute procedure DEFINE_ROLE :USERNAME, :ROLENAME"));
    // Name and role are bound as parameters, so neither needs the identifier rules that apply to
    // names written into statement text.
    defineRole.setParam(QStringLiteral("USERNAME"), userName);
    defineRole.setParam(QStringLiteral("ROLENAME"), roleName.trimmed());
    defineRole.open();
}

// ---- Connections --------------------------------------------------------------

void TfmAdmin::RefreshConnections() {
    // Painting is off while the model is refilled and must come back on both ways out; without the
    // catch a failed refresh would leave the grid frozen.
    gridConn->setUpdatesEnabled(false);
    QCoreApplication::processEvents();
    try {
        zr_.lstConn()->refresh(zr_.ibDB());
    } catch (...) {
        gridConn->setUpdatesEnabled(true);
        throw;
    }
    gridConn->setUpdatesEnabled(true);
}

// ---- Journal -------------------------------------------------------------------

void TfmAdmin::FillJournalUsers() {
    // Takes the full account list, including SYSDBA, which the accounts page leaves out: its
    // actions can be looked up in the journal.
    ActiveService active(ibUsers);
    SetJournalUsers(ibUsers.users());
}

void TfmAdmin::SetJournalUsers(const QList<UserAccount>& accounts) {
    // Adding check items emits itemChanged, which would call keepAllTicked on a half-filled list.
    // The blocker silences the widget, not its model, so the view still updates.
    const QSignalBlocker quiet(clUser);
    clUser->clear();
    addCheckItem(clUser, kAll, true);
    for (const UserAccount& account : accounts) {
        addCheckItem(clUser, AccountCaption(account.userName.trimmed()), false);
    }
}

// Keeps the rule that at least one row is ticked: when the last tick goes, "all" in row 0 is
// ticked again. It does not clear row 0 when another row is ticked; the user does that, and until
// then "all" prevails in LoadJournal.
void TfmAdmin::keepAllTicked(QListWidget* list) {
    if (list->count() == 0) {
        return;
    }
    for (int row = 1; row < list->count(); ++row) {
        if (ticked(list, row)) {
            return;
        }
    }
    if (!ticked(list, 0)) {
        // Setting the tick emits itemChanged again, which would call this handler from within
        // itself.
        const QSignalBlocker quiet(list);
        list->item(0)->setCheckState(Qt::Checked);
    }
}

void TfmAdmin::cbTimeRangeClick() {
    // The index is -1 when nothing is chosen; max turns that into 0, the first entry.
    const JournalDates dates = JournalPeriodDates(
        static_cast<JournalPeriod>(std::max(0, cbTimeRange->currentIndex())), QDate::currentDate());
    // The dates are filled in for the fixed periods too, as LoadJournal reads the period from the
    // edits and not from the combo box. For the whole journal they are invalid and the fields go
    // blank.
    setDateOf(deFrom, dates.from);
    setDateOf(deTo, dates.to);
    deFrom->setEnabled(dates.editable);
    deTo->setEnabled(dates.editable);
}

void TfmAdmin::BitBtn3Click() {
    const QString title = QStringLiteral("Внимание");
    // Only a hand-entered range can be out of order. An invalid QDate sorts before a valid one, so
    // a start without an end is refused here as well.
    if (cbTimeRange->currentIndex() == int(JournalPeriod::Range) && dateOf(deTo) < dateOf(deFrom)) {
        ui::warning(QStringLiteral("Не верно выбран промежуток времени"), title, this);
        return;
    }
    // The range of the previous run is dropped first, so blank address fields mean no host filter.
    hostRange_.reset();
    if (!ipFrom->text().isEmpty() && !ipTo->text().isEmpty()) {
        const std::uint32_t from =
            AddressValue(ipFrom->ip1(), ipFrom->ip2(), ipFrom->ip3(), ipFrom->ip4());
        const std::uint32_t to = AddressValue(ipTo->ip1(), ipTo->ip2(), ipTo->ip3(), ipTo->ip4());
        // On a wrong range the method returns before LoadJournal, so the rows already shown stay
        // as they are.
        if (!AddressRangeValid(from, to)) {
            ui::warning(QStringLiteral("Не верно заполнены поля IP-адреса"), title, this);
            return;
        }
        hostRange_.emplace(from, to);
    }
    LoadJournal();
}

void TfmAdmin::LoadJournal() {
    lvJ->clear();
    QCoreApplication::processEvents();
    // qJ is a member used again for each load; conditions and values from the last run would
    // otherwise remain in the statement.
    qJ.clearMacros();
    qJ.clearParams();
    QVariantMap params;
    // A ticked "all" leaves the macro unset, whatever else is ticked. If it is not ticked,
    // keepAllTicked has made sure that some other row is, so the condition is not empty.
    if (!ticked(clAction, 0)) {
        qJ.setMacro(
            QStringLiteral("user_action"),
            JournalActionMacro(ticked(clAction, 1), ticked(clAction, 2), ticked(clAction, 3)));
    }
    if (!ticked(clUser, 0)) {
        QStringList users;
        for (int row = 1; row < clUser->count(); ++row) {
            if (ticked(clUser, row)) {
                users << clUser->item(row)->text();
            }
        }
        qJ.setMacro(QStringLiteral("user_name"), JournalUserMacro(users, params));
    }
    const QDate from = dateOf(deFrom);
    const QDate to = dateOf(deTo);
    // The period applies only when both ends are filled in.
    if (cbTimeRange->currentIndex() != int(JournalPeriod::All) && from.isValid() && to.isValid()) {
        qJ.setMacro(QStringLiteral("user_ts"), JournalPeriodMacro(from, to, params));
    }
    // The values are bound after the macros have been set, since the macro texts bring in the
    // parameter names.
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        qJ.setParam(it.key(), it.value());
    }
    const auto table = qJ.open();
    // The columns are looked up once before the loop and then read by position for each row.
    const int ts = table.requireColumn(QStringLiteral("USER_TS"));
    const int name = table.requireColumn(QStringLiteral("USER_NAME"));
    const int host = table.requireColumn(QStringLiteral("USER_HOST"));
    const int action = table.requireColumn(QStringLiteral("USER_ACTION"));
    const int printType = table.requireColumn(QStringLiteral("TYPE_P"));
    const int comment = table.requireColumn(QStringLiteral("COMMENT"));
    for (int row = 0; row < table.rowCount(); ++row) {
        // Addresses are compared as numbers: as texts "10.0.0.3" would sort
        // after "10.0.0.20" and fall out of a range that holds it.
        if (hostRange_ &&
            !HostInRange(table.text(row, host), hostRange_->first, hostRange_->second)) {
            continue;
        }
        auto* item = new QTreeWidgetItem(lvJ);
        item->setText(0, table.dateTime(row, ts).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        item->setText(1, table.text(row, name));
        item->setText(2, table.text(row, host));
        item->setText(3,
                      JournalActionText(table.text(row, action), int(table.integer(row, printType)),
                                        table.text(row, comment)));
        QCoreApplication::processEvents();
    }
}

// ---- Entry from the main window -------------------------------------------------

void ShowAdmin(DataConnections& zrDBase, const QString& itemName, QWidget* parent) {
    if (!IsAdministrator(runState().user())) {
        ui::error(kOnlyAdministrator, kCaption, parent);
        return;
    }
    // Declared before the form, so it is destroyed after it: the dialog is gone before the second
    // connection is closed, also when loading a page throws.
    SecondConnectionGuard disconnect{zrDBase};
    TfmAdmin form(zrDBase, parent);
    const auto smallSize = [&form] {
        form.resize(587, 317);
        // The button is 89 wide, so at x 488 it ends at 577, inside the 587 of the small window.
        form.BitBtn1->move(488, form.BitBtn1->y());
    };
    if (itemName == QLatin1String("N65")) {
        form.pcAdmin->setCurrentIndex(TfmAdmin::AccountsPage);
        form.setWindowTitle(form.windowTitle() + QStringLiteral(" - Учётные записи"));
        smallSize();
        form.ConnectSecurityService();
        form.ListUsers();
    } else if (itemName == QLatin1String("N66")) {
        form.pcAdmin->setCurrentIndex(TfmAdmin::ConnectionsPage);
        form.setWindowTitle(form.windowTitle() + QStringLiteral(" - Текущие подключения"));
        const QString path = zrDBase.MainSDB().params().path;
        // The second connection must be up before RefreshConnections, which reads through it. The
        // administrator's way in is tried only when the ordinary one reports failure.
        if (!zrDBase.ConnectIBX(path)) {
            zrDBase.ConnectIBXAsAdministrator(path);
        }
        form.RefreshConnections();
        smallSize();
    } else if (itemName == QLatin1String("N72")) {
        form.pcAdmin->setCurrentIndex(TfmAdmin::JournalPage);
        form.setWindowTitle(form.windowTitle() + QStringLiteral(" - Журнал событий"));
        // Fills just the user filter; the journal itself is loaded when the user presses the
        // refresh button.
        form.FillJournalUsers();
        // Set before the window is shown, because changing window flags hides a visible widget.
        form.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    }
    ui::execModal(form);
}

} // namespace core
