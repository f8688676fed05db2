/*
 * Finds the account and domain of the user the program runs as. On Windows both are looked up from
 * the user SID in an access token. Elsewhere the login name is split when it carries a domain, and
 * a plain name is paired with the host's DNS domain.
 */
#include "platform/os/LogonName.h"
#include "platform/os/SystemInfo.h"

#include <QHostInfo>

#ifdef Q_OS_WIN
#include <cstdint>
#include <vector>

#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform::os {
namespace {

#ifdef Q_OS_WIN

// The thread's token when it impersonates someone, else the process token.
HANDLE openUserToken() {
    HANDLE token = nullptr;
    // TRUE makes the access check use the process's own identity, since an impersonated user may
    // lack the right to open the token.
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
        return token;
    }
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return token;
    }
    return nullptr;
}

bool tokenAccount(QString& account, QString& domain) {
    HANDLE token = openUserToken();
    if (!token) {
        return false;
    }
    DWORD size = 0;
    // Called without a buffer, this fails on purpose and only reports the size needed; size stays
    // 0 if even that cannot be told.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // Whole 64-bit words keep TOKEN_USER aligned.
    std::vector<std::uint64_t> buffer((size + 7) / 8);
    bool found = false;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
        wchar_t name[256];
        wchar_t domainName[256];
        DWORD nameSize = 256;
        DWORD domainSize = 256;
        SID_NAME_USE use;
        if (LookupAccountSidW(nullptr, user->User.Sid, name, &nameSize, domainName, &domainSize,
                              &use)) {
            // After a successful look-up the sizes count characters without the terminating null,
            // so they serve as string lengths.
            account = QString::fromWCharArray(name, static_cast<qsizetype>(nameSize));
            domain = QString::fromWCharArray(domainName, static_cast<qsizetype>(domainSize));
            found = true;
        }
    }
    CloseHandle(token);
    return found;
}

#else

QString loginName() {
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return qEnvironmentVariable("USER");
}

#endif

} // namespace

bool splitDomainLogin(const QString& login, QString& account, QString& domain) {
    const qsizetype at = login.indexOf(QLatin1Char('@'));
    if (at > 0 && at < login.size() - 1) {
        account = login.left(at);
        domain = login.mid(at + 1);
        return true;
    }
    const qsizetype backslash = login.indexOf(QLatin1Char('\\'));
    if (backslash > 0 && backslash < login.size() - 1) {
        domain = login.left(backslash);
        account = login.mid(backslash + 1);
        return true;
    }
    return false;
}

bool logonAccount(QString& account, QString& domain) {
#ifdef Q_OS_WIN
    return tokenAccount(account, domain);
#else
    const QString login = loginName();
    if (!splitDomainLogin(login, account, domain)) {
        account = login;
        domain = QHostInfo::localDomainName();
    }
    return !account.isEmpty() || !domain.isEmpty();
#endif
}

} // namespace platform::os
