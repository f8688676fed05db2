#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform::os {
class AppRegistry;
}

namespace core {

// What one run of the program has chosen and found: the year, the payment
// mode, the login, the folders of the installation. Every window reads it
// here; each setter says who may change its value, so that a change can be
// traced to the few places allowed to make it. Only the GUI thread touches
// it, so it carries no locks.
class RunState : public QObject {
    Q_OBJECT

public:
    RunState();
    ~RunState() override;

    std::uint16_t workYear() const { return workYear_; }
    std::uint8_t careType() const { return careType_; }
    std::int32_t payMode() const { return payMode_; }
    std::int32_t mtlPaySplit() const { return mtlPaySplit_; }
    bool loginMode() const { return loginMode_; }
    const QString& user() const { return user_; }
    const QString& password() const { return password_; }
    const QString& role() const { return role_; }
    bool dbConnected() const { return dbConnected_; }
    const QString& dbVersion() const { return dbVersion_; }
    const QString& kavelPath() const { return kavelPath_; }
    const QString& reportsPath() const { return reportsPath_; }
    const QString& excelPath() const { return excelPath_; }
    const QString& licenseGuardJournal() const { return licenseGuardJournal_; }
    const QString& computerName() const { return computerName_; }
    bool mayEditLicences() const { return mayEditLicences_; }
    // Null when the registry key could not be opened; then nothing is read
    // from or written to the registry.
    platform::os::AppRegistry* appRegistry() const { return appRegistry_.get(); }
    const QString& fundDomainName() const { return fundDomainName_; }

    // ---- Start-up (the data module's connection sequence) ----------------
    // It reads the settings file and the registry, decides the login mode,
    // and connects to the year the user chose; nothing else sets these.

    // The domain whose users work in login mode, from the settings file;
    // empty means no domain logon is recognised.
    void setFundDomainName(const QString& domain);
    // Decided from the logon domain, switched off by the key file that
    // disables logins, and by a connection failure start-up cannot explain.
    void setLoginMode(bool on);
    void setAppRegistry(std::unique_ptr<platform::os::AppRegistry> registry);
    // Folders of the installation, from the settings file. The templates
    // folder comes without a trailing separator.
    void setKavelPath(const QString& path);
    void setReportsPath(const QString& path);
    void setExcelPath(const QString& folder);
    void setLicenseGuardJournal(const QString& folder);
    // The computer as the licence journal names it, and whether the settings
    // file lets it edit licences.
    void setComputerName(const QString& name);
    void setMayEditLicences(bool may);
    // The year of the database chosen in the year dialog.
    void setWorkYear(std::uint16_t year);
    // 1 when sheets carry their own payment source (years after 2005).
    void setMtlPaySplit(std::int32_t split);
    // The user and password the main database is opened with: typed in the
    // year dialog in login mode, the administrator's otherwise.
    void setLogin(const QString& user, const QString& password);
    // The user name as the server spells it, once connected; the
    // administration tests set it to act as another user.
    void setUser(const QString& user);
    void setRole(const QString& role);
    void setDbConnected(bool connected);
    // The payment mode the year dialog's button chose.
    void setStartPayMode(std::int32_t kind);

    // ---- The main window ------------------------------------------------

    // The database's version as the main window read it on opening
    // ("ZrUpd!_YYYY.MM.DD_nnnnnnn", compared as text).
    void setDbVersion(const QString& version);
    // The kind of care chosen in its box (1..4; 0 when none is).
    void setCareType(std::uint8_t kind);

    // ---- Windows with a payment switch ------------------------------------
    // The main window's payment box, the report history (the kind of the
    // report under the cursor) and the reference-book pages with their own
    // ОМС/Бюджет/ВМП switches (standards, bed-days, plans). The mode is one
    // for the whole run: a switch on a page also switches the main window.
    void switchPayMode(std::int32_t kind);

    // ---- The user menu --------------------------------------------------

    // The new password, once the server has accepted it, so that later
    // connections of this run use it.
    void setChangedPassword(const QString& password);

    // Everything back to its initial value, the registry object dropped,
    // without signals: tests start each case from a known state.
    void reset();

signals:
    void workYearChanged(int year);
    void careTypeChanged(int kind);
    void payModeChanged(int kind);

private:
    void assignPayMode(std::int32_t kind);

    std::uint16_t workYear_ = 0;
    std::uint8_t careType_ = 0;
    std::int32_t payMode_ = 0;
    std::int32_t mtlPaySplit_ = 0;
    bool loginMode_ = false;
    QString user_;
    QString password_;
    QString role_;
    bool dbConnected_ = false;
    QString dbVersion_;
    QString kavelPath_;
    QString reportsPath_;
    QString excelPath_;
    QString licenseGuardJournal_;
    QString computerName_;
    bool mayEditLicences_ = false;
    std::unique_ptr<platform::os::AppRegistry> appRegistry_;
    QString fundDomainName_;
};

// The run's one run state.
RunState& runState();

// Shorthand for runState().reset(), for tests.
void ResetRunState();

} // namespace core
