/*
 * Stores the values of one run and announces changes of the year, the kind of care and the payment
 * mode by signal. Those three setters stay silent when the value is unchanged; the others just
 * store. Everything lives in a single object reached through runState().
 */
#include "core/data/RunState.h"

#include "platform/os/AppRegistry.h"

namespace core {

RunState::RunState() = default;
RunState::~RunState() = default;

void RunState::setFundDomainName(const QString& domain) {
    fundDomainName_ = domain;
}

void RunState::setLoginMode(bool on) {
    loginMode_ = on;
}

// Takes ownership; a registry object held before is destroyed, so pointers got from appRegistry()
// must not be kept across this call.
void RunState::setAppRegistry(std::unique_ptr<platform::os::AppRegistry> registry) {
    appRegistry_ = std::move(registry);
}

void RunState::setKavelPath(const QString& path) {
    kavelPath_ = path;
}

void RunState::setReportsPath(const QString& path) {
    reportsPath_ = path;
}

void RunState::setExcelPath(const QString& folder) {
    excelPath_ = folder;
}

void RunState::setLicenseGuardJournal(const QString& folder) {
    licenseGuardJournal_ = folder;
}

void RunState::setComputerName(const QString& name) {
    computerName_ = name;
}

void RunState::setMayEditLicences(bool may) {
    mayEditLicences_ = may;
}

void RunState::setWorkYear(std::uint16_t year) {
    if (workYear_ == year) {
        return;
    }
    // Stored before the signal, so that a slot reading workYear() already sees the new year.
    workYear_ = year;
    emit workYearChanged(year);
}

void RunState::setMtlPaySplit(std::int32_t split) {
    mtlPaySplit_ = split;
}

void RunState::setLogin(const QString& user, const QString& password) {
    user_ = user;
    password_ = password;
}

// Leaves the password alone, unlike setLogin.
void RunState::setUser(const QString& user) {
    user_ = user;
}

void RunState::setRole(const QString& role) {
    role_ = role;
}

void RunState::setDbConnected(bool connected) {
    dbConnected_ = connected;
}

void RunState::setStartPayMode(std::int32_t kind) {
    assignPayMode(kind);
}

void RunState::setDbVersion(const QString& version) {
    dbVersion_ = version;
}

void RunState::setCareType(std::uint8_t kind) {
    if (careType_ == kind) {
        return;
    }
    careType_ = kind;
    emit careTypeChanged(kind);
}

void RunState::switchPayMode(std::int32_t kind) {
    assignPayMode(kind);
}

void RunState::setChangedPassword(const QString& password) {
    password_ = password;
}

// Shared by the start-up and the window setter, so both signal alike. Choosing mode 0 in a fresh
// run signals nothing, as 0 is the initial value.
void RunState::assignPayMode(std::int32_t kind) {
    if (payMode_ == kind) {
        return;
    }
    payMode_ = kind;
    emit payModeChanged(kind);
}

// Fields are written directly to bypass the signals, so connected objects keep showing the old
// values. Setting the former year again afterwards does signal, because it now differs from 0. A
// new field must be added here by hand.
void RunState::reset() {
    workYear_ = 0;
    careType_ = 0;
    payMode_ = 0;
    mtlPaySplit_ = 0;
    loginMode_ = false;
    dbConnected_ = false;
    mayEditLicences_ = false;
    for (QString* text : {&user_, &password_, &role_, &dbVersion_, &kavelPath_, &reportsPath_,
                          &excelPath_, &licenseGuardJournal_, &computerName_, &fundDomainName_})
        text->clear();
    appRegistry_.reset();
}

RunState& runState() {
    // Created on the first call and kept until the program exits, so the returned reference stays
    // valid throughout the run.
    static RunState state;
    return state;
}

void ResetRunState() {
    runState().reset();
}

} // namespace core
