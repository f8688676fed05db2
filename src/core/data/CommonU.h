#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

namespace platform::os {
class AppRegistry;
}

// State of one run of the program and the small routines every subsystem
// shares. Only the GUI thread touches these values, so they carry no locks.
namespace core {

// ---- Run state --------------------------------------------------------------

extern std::uint16_t WorkYear;   // year of the open main database
extern std::uint8_t CareType;    // CareKind chosen in the main window (1..4)
extern std::int32_t PayMode;     // PaymentSource of the run (1, 2, 6, 7)
extern std::int32_t MtlPaySplit; // 1: sheets carry their own payment source
extern bool LoginMode;           // per-user login with roles and journal
extern QString CurUser;
extern QString CurPassword;
extern QString CurRole;
extern bool DBConnected;
extern QString DBVersion; // "ZrUpd!_YYYY.MM.DD_nnnnnnn", compared as text
extern QString KavelPath;
extern QString ReportsPath;
extern QString ExcelPath; // templates folder, no trailing separator
extern QString LicenseGuardJournal;
extern QString ComputerName;
extern bool MayEditLicences;
// The program's registry key; null when it could not be opened, and then
// nothing is read from or written to the registry.
extern std::unique_ptr<platform::os::AppRegistry> AppRegistry;

// The domain whose users work in login mode. A setting of the installation,
// filled by start-up; empty means no domain logon is recognised.
extern QString FundDomainName;

// Puts every run-state value back to its initial value (and drops the
// registry object), so that tests start from a known state.
void ResetRunState();

// ---- Dates -----------------------------------------------------------------

struct MonthSpan {
    QDate first;
    QDate last;
};

// First and last day of a month of WorkYear; throws std::out_of_range for a
// month outside 1..12.
MonthSpan MonthBounds(int month);
// Days of a month in the given year, February included. Throws
// std::out_of_range for a month outside 1..12.
int MonthLengths(int month, int year);

// Nominative lower-case Russian name ("январь".."декабрь"); throws
// std::out_of_range for a month outside 1..12.
QString MonthName(int month);
QString MonthNameOfDate(const QDate& date);
int YearOfDate(const QDate& date);
int MonthOfDate(const QDate& date);
int DayOfDate(const QDate& date);

// First day of the month before the month of today (or of the given day).
QDate FirstDayOfPrevMonth();
QDate FirstDayOfPrevMonth(const QDate& today);

// ---- Text ------------------------------------------------------------------

// Trimmed, first character upper case, the rest lower case.
QString CapitalizeFirst(const QString& text);
// Every part between spaces and hyphens capitalised; separators stay where
// they are. A text that is blank or ends with a separator comes back as is.
QString CapitalizeName(const QString& name);
// Cuts a text longer than the width to width - 2 characters plus "..";
// pads a shorter one on the left with spaces.
QString FitString(const QString& text, int width);
// Position of the last occurrence of a character counted from the end
// (1 = last character); 0 when it does not occur.
int LastPos(QChar character, const QString& text);
// Level letter of an institution to its code: "Р" '3', "Г" '4', "К" '5'
// (51, 52, 53); 0 for anything else.
std::uint8_t UrovLetterToCode(const QString& letter);

// ---- Platform --------------------------------------------------------------

QString ExeDir();
QDateTime ExeFileDate();
QString FileVersionText(const QString& fileName);
QString IPToHostName(const QString& ipv4);
bool GetTokenUser(QString& account, QString& domain);
// True when the user's logon domain is FundDomainName.
bool IsDomainLogon();
// The comparison behind IsDomainLogon, without asking the system.
bool DomainMatches(const QString& logonDomain, const QString& configuredDomain);

// "RU" or "EN" in any case: makes that keyboard layout active where the
// desktop allows it; anything else does nothing.
void SwitchKeyboardLayout(const QString& layout);
// Kept for the start-up sequence; there is no engine registry to fill here.
bool SetBDEInterbaseDefaults();

// ---- Start-up computations ---------------------------------------------------

// The computer name as the licence journal records it: at most 15
// characters, ASCII letters in upper case.
QString ComputerNameOf(const QString& hostName);
QString LocalComputerName();
// Whether this computer may edit licences: the comma-separated list (key
// LicenseManagerComp) names it, or holds "*". An empty list allows no one.
bool MayEditLicencesOn(const QString& computerName, const QString& licenseManagers);

} // namespace core
