#pragma once

// Admin: the administrator's window of user accounts and the event journal.

#include "core/admin/UserAccounts.h"
#include "platform/fb/Query.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;

namespace core {

class TOxIPEdit;
class DataConnections;

// ---- The event journal's filters, as plain values ---------------------------

// Items of the period box, in their order.
enum class JournalPeriod { All, Today, Yesterday, LastWeek, Range };

struct JournalDates {
    QDate from; // null: the edit stays empty
    QDate to;
    bool editable = false;
};
// The dates a period choice puts into the two date edits.
JournalDates JournalPeriodDates(JournalPeriod period, const QDate& today);

// " and (USER_ACTION in ('C','P'))" for the ticked actions; empty for none.
QString JournalActionMacro(bool login, bool logout, bool print);
// " and (USER_NAME in (:USER_NAME_1,...))", binding each name trimmed in
// upper case; empty for none.
QString JournalUserMacro(const QStringList& users, QVariantMap& params);
// Events from the start of the first day to the end of the last one.
QString JournalPeriodMacro(const QDate& from, const QDate& to, QVariantMap& params);
// The action column: "C", "D", and "P" by its kind of print, with the comment.
QString JournalActionText(const QString& action, int printType, const QString& comment);

// An address as one number that orders addresses as people read them
// (first octet highest); from the octets of an address box.
std::uint32_t AddressValue(std::uint8_t ip1, std::uint8_t ip2, std::uint8_t ip3, std::uint8_t ip4);
// The end is not below the start, both read as 32-bit numbers.
bool AddressRangeValid(std::uint32_t from, std::uint32_t to);
// A dotted address within the range (inclusive); anything else is outside.
bool HostInRange(const QString& host, std::uint32_t from, std::uint32_t to);

// ---- The dialog --------------------------------------------------------------

// "Раздел администратора": the server's accounts and their roles, the
// current connections of the database and the event journal, one page at a
// time. Only the administrator gets it (ShowAdmin).
class TfmAdmin : public QDialog {
    Q_OBJECT
public:
    enum Page { AccountsPage = 0, ConnectionsPage = 1, JournalPage = 2 };

    explicit TfmAdmin(DataConnections& zrDBase, QWidget* parent = nullptr);
    ~TfmAdmin() override;

    QTabWidget* pcAdmin;
    QPushButton* BitBtn1; // "Закрыть"

    // ---- Accounts
    QTreeWidget* listUsers; // account, role, full name
    QPushButton* RzBitBtn1; // "Добавить"
    QPushButton* RzBitBtn2; // "Изменить"
    QPushButton* RzBitBtn3; // "Удалить"
    SecurityService ibUsers;

    // ---- Current connections
    QTableView* gridConn;
    QPushButton* BitBtn2; // "Обновить"

    // ---- Event journal
    QListWidget* clAction;
    QListWidget* clUser;
    QComboBox* cbTimeRange;
    QDateEdit* deFrom;
    QDateEdit* deTo;
    TOxIPEdit* ipFrom;
    TOxIPEdit* ipTo;
    QPushButton* BitBtn3; // "Обновить"
    QTreeWidget* lvJ;     // date, user, host, action
    platform::fb::Query qJ;

    void ConnectSecurityService();
    void ListUsers();
    void FillUserRoles();
    // Add (true) or change the selected account through the account dialog.
    void EditUser(bool add);
    void DeleteUser();
    void DefineRole(const QString& userName, const QString& roleName);

    void RefreshConnections();

    // Every account of the server, "Все" ticked first.
    void FillJournalUsers();
    void SetJournalUsers(const QList<UserAccount>& accounts);
    void cbTimeRangeClick();
    void BitBtn3Click();
    void LoadJournal();

    // A date edit's date; null while it shows nothing.
    static QDate dateOf(const QDateEdit* edit);
    static void setDateOf(QDateEdit* edit, const QDate& date);

private:
    void buildAccountsPage(QWidget* page);
    void buildConnectionsPage(QWidget* page);
    void buildJournalPage(QWidget* page);
    void keepAllTicked(QListWidget* list);
    void requireAdministrator() const;
    QString selectedUser() const;
    QString selectedRole() const;

    DataConnections& zr_;
    // Only addresses within it are listed; the query cannot compare them.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> hostRange_;
};

inline constexpr const char* getRoleListSql =
    "select rdb$user as UserName,rdb$relation_name as UserRole from rdb$user_privileges\r\n"
    "where rdb$privilege='M'";
inline constexpr const char* qJSql = "select * from audit a\r\n"
                                     "where (1=1)\r\n"
                                     "%user_name\r\n"
                                     "%user_host\r\n"
                                     "%user_ts\r\n"
                                     "%user_action\r\n"
                                     "order by a.user_ts desc";

// The main window's administrator items: "N65" accounts, "N66" current
// connections, "N72" event journal. Prepares the page, shows the dialog
// modally and disconnects the second connection afterwards. Anybody but
// the administrator is refused. Errors of the preparation go to the caller.
void ShowAdmin(DataConnections& zrDBase, const QString& itemName, QWidget* parent = nullptr);

} // namespace core
