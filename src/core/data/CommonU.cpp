#include "core/data/CommonU.h"

#include "core/data/RunState.h"
#include "platform/os/KeyState.h"
#include "platform/os/SystemInfo.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace core {

// ---- Dates -----------------------------------------------------------------

namespace {

void requireMonth(int month) {
    if (month < 1 || month > 12)
        throw std::out_of_range("month " + std::to_string(month) + " is outside 1..12");
}

} // namespace

MonthSpan MonthBounds(int month) {
    requireMonth(month);
    const int year = runState().workYear();
    return {QDate(year, month, 1), LastDayOfMonth(month, year)};
}

int MonthLengths(int month, int year) {
    requireMonth(month);
    return QDate(year, month, 1).daysInMonth();
}

QDate LastDayOfMonth(int month, int year) {
    return QDate(year, month, MonthLengths(month, year));
}

QString MonthName(int month) {
    static const std::array<const char*, 12> names = {"январь",   "февраль", "март",   "апрель",
                                                      "май",      "июнь",    "июль",   "август",
                                                      "сентябрь", "октябрь", "ноябрь", "декабрь"};
    requireMonth(month);
    return QString::fromUtf8(names[month - 1]);
}

QString MonthNameOfDate(const QDate& date) {
    return MonthName(date.month());
}
int YearOfDate(const QDate& date) {
    return date.year();
}
int MonthOfDate(const QDate& date) {
    return date.month();
}
int DayOfDate(const QDate& date) {
    return date.day();
}

QDate FirstDayOfPrevMonth() {
    return FirstDayOfPrevMonth(QDate::currentDate());
}

QDate FirstDayOfPrevMonth(const QDate& today) {
    return QDate(today.year(), today.month(), 1).addMonths(-1);
}

// ---- Text ------------------------------------------------------------------

QString CapitalizeFirst(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.left(1).toUpper() + trimmed.mid(1).toLower();
}

QString CapitalizeName(const QString& name) {
    if (name.trimmed().isEmpty())
        return name;
    static const auto isSeparator = [](QChar c) { return c == u' ' || c == u'-'; };
    QString result;
    QString rest = name;
    for (;;) {
        const auto separator = std::find_if(rest.cbegin(), rest.cend(), isSeparator);
        if (separator == rest.cend())
            break;
        const qsizetype at = separator - rest.cbegin();
        // A separator in first place is its own part, which keeps leading
        // and doubled separators where they were.
        result += rest.left(1).toUpper() + rest.mid(1, at).toLower();
        rest = rest.mid(at + 1);
    }
    if (rest.isEmpty())
        return name;
    return result + rest.left(1).toUpper() + rest.mid(1).toLower();
}

QString FitString(const QString& text, int width) {
    if (width <= 0)
        return {};
    if (text.size() > width) {
        // Too narrow for even one character: the dots alone, still within the width.
        if (width <= 2)
            return QString(width, u'.');
        return text.left(width - 2) + QStringLiteral("..");
    }
    return text.rightJustified(width, u' ');
}

int LastPos(QChar character, const QString& text) {
    const qsizetype at = text.lastIndexOf(character);
    return at < 0 ? 0 : int(text.size() - at);
}

std::uint8_t UrovLetterToCode(const QString& letter) {
    if (letter == u"Р")
        return '3';
    if (letter == u"Г")
        return '4';
    if (letter == u"К")
        return '5';
    return 0;
}

// ---- Platform --------------------------------------------------------------

QString ExeDir() {
    return platform::os::programFolder();
}
QDateTime ExeFileDate() {
    return platform::os::programFileDate();
}

QString FileVersionText(const QString& fileName) {
    return platform::os::fileVersionText(fileName);
}

QString IPToHostName(const QString& ipv4) {
    return platform::os::reverseDns(ipv4.trimmed());
}

bool GetTokenUser(QString& account, QString& domain) {
    return platform::os::logonAccount(account, domain);
}

bool DomainMatches(const QString& logonDomain, const QString& configuredDomain) {
    const QString configured = configuredDomain.trimmed().toUpper();
    // An installation without a configured domain never runs in login mode,
    // even on a machine whose domain also comes back empty.
    return !configured.isEmpty() && logonDomain.trimmed().toUpper() == configured;
}

bool IsDomainLogon() {
    QString account;
    QString domain;
    return GetTokenUser(account, domain) && DomainMatches(domain, runState().fundDomainName());
}

void SwitchKeyboardLayout(const QString& layout) {
    // Only a convenience before typing names: where the desktop offers no
    // such layout or no way to switch, the user switches by hand.
    platform::os::switchKeyboardLayout(layout);
}

// The old database engine kept its driver defaults in the system registry.
// The Firebird client here takes its settings per connection, so there is
// no such key, and nothing is written.
bool SetBDEInterbaseDefaults() {
    return false;
}

// ---- Start-up computations ---------------------------------------------------

QString ComputerNameOf(const QString& hostName) {
    QString name = hostName.left(15);
    for (QChar& c : name)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return name;
}

QString LocalComputerName() {
    return ComputerNameOf(platform::os::computerName());
}

bool MayEditLicencesOn(const QString& computerName, const QString& licenseManagers) {
    // Whole entries are compared, so that "PC2" does not let "C2" in, and an
    // empty computer name matches nothing.
    const QStringList entries = licenseManagers.toUpper().split(u',', Qt::SkipEmptyParts);
    const QString name = computerName.trimmed().toUpper();
    for (const QString& entry : entries) {
        const QString trimmed = entry.trimmed();
        if (trimmed == u"*" || (!name.isEmpty() && trimmed == name))
            return true;
    }
    return false;
}

} // namespace core
