#pragma once

#include <QDateTime>
#include <QString>

// Facts about the machine, the user and the program file, and the mapping
// of the Windows paths that settings files carry.
namespace platform::os {

// The host name, as the platform reports it (callers cut and upper-case it).
QString computerName();

// Account and domain of the logged-in user. On Linux the domain is the realm
// of a "user@REALM" login name when there is one, else the DNS domain of the
// host; false when neither the account nor a domain can be found.
bool logonAccount(QString& account, QString& domain);

// The folder of the program file, without a trailing separator.
QString programFolder();
QString programFile();
QDateTime programFileDate();

// "major.minor.release" of a file's version; the program file carries the
// build's version, any other file none (empty text).
QString fileVersionText(const QString& fileName);

// Host name of a dotted IPv4 address by reverse look-up, empty when none or
// when the look-up does not answer within the timeout.
QString reverseDns(const QString& ipv4, int timeoutMs = 1000);

// Windows paths from settings: "\" becomes "/", "c:\Temp" (any case, with or
// without a trailing separator) becomes the user's temp folder plus
// "/trellant" (created when missing); other drive letters are dropped.
QString mapWindowsPath(const QString& path);
QString tempFolder();

// Finds a template file under a folder ignoring case in every path part;
// ".xlt"/".xls" also match ".xltx"/".xlsx" (and ".dot" ".dotx"). Empty when
// nothing matches.
QString findTemplate(const QString& folder, const QString& name);

} // namespace platform::os
