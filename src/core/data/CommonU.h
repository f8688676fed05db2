#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdint>

// The small routines every subsystem shares. The state of a run lives in
// RunState.
namespace core {

// ---- Dates -----------------------------------------------------------------

struct MonthSpan {
    QDate first;
    QDate last;
};

// First and last day of a month of the run's year; throws std::out_of_range for a
// month outside 1..12.
MonthSpan MonthBounds(int month);
// Days of a month in the given year, February included. Throws
// std::out_of_range for a month outside 1..12.
int MonthLengths(int month, int year);
// The last day of a month: where every period that ends with the month ends.
// Throws std::out_of_range for a month outside 1..12.
QDate LastDayOfMonth(int month, int year);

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
// True when the user's logon domain is the run's fund domain.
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
