#pragma once

#include <QString>

namespace platform::os {

// Splits a login name that carries its domain, "user@REALM" or
// "DOMAIN\user", into account and domain; false (and nothing set) for a
// plain name.
bool splitDomainLogin(const QString& login, QString& account, QString& domain);

} // namespace platform::os
