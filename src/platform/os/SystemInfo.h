#pragma once

#include <QDateTime>
#include <QString>

// Facts about the machine, the user and the program file, and the mapping
// of the Windows paths that settings files carry.
namespace platform::os {

// The host name as the platform reports it, without a DNS domain part, the
// way Windows names a computer (callers cut and upper-case it).
QString computerName();

// Account and domain of the logged-in user. On Windows they come from the
// process token. On Linux the login name tells them when it carries a
// domain, as the directory services write it: "user@REALM" (SSSD) or
// "DOMAIN\user" (winbind); otherwise the domain is the DNS domain of the host
// and may be empty. False when neither the account nor a domain is found.
bool logonAccount(QString& account, QString& domain);

// The folder of the program file, without a trailing separator.
QString programFolder();
QString programFile();
QDateTime programFileDate();

// "major.minor.release" of a file's version; the program file carries the
// build's version, any other file none (empty text).
QString fileVersionText(const QString& fileName);

// Host name of a dotted IPv4 address by reverse look-up, empty when none,
// when the text is no IPv4 address, or when the look-up does not answer
// within the timeout (the call never waits longer).
QString reverseDns(const QString& ipv4, int timeoutMs = 1000);

// Windows paths from settings: "\" becomes "/", "c:\Temp" (any case, with or
// without a trailing separator, and the files under it) becomes
// tempFolder(); other drive letters are dropped off Windows.
QString mapWindowsPath(const QString& path);

// The program's scratch folder inside the user's temp folder, created when
// missing. Off Windows the system temp folder is shared by all users, so the
// folder is named after the user ("trellant-<account>") and only its owner
// may enter it; one that belongs to someone else is never used.
QString tempFolder();

// Finds a template file under a folder ignoring case in every path part;
// ".xlt"/".xls" also match ".xltx"/".xlsx" (and ".dot"/".doc" ".dotx"/
// ".docx"), and the Office Open XML file wins when both exist, since that is
// the form the workbook layer reads. Both arguments may be Windows paths.
// Empty when nothing matches.
QString findTemplate(const QString& folder, const QString& name);

} // namespace platform::os
