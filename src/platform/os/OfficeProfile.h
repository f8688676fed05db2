#pragma once

#include <QString>

namespace platform::os {

// The "-env:UserInstallation=..." argument that starts the spreadsheet
// program (LibreOffice) on a profile of its own in `folder`, so that a copy
// the user has open does not take the request over. A new profile makes
// each headless start run seconds of graphics self-checks (the program
// marks them done only when it opens a window), so the profile is seeded as
// one the program has started on before. The folder is made when missing.
QString officeProfileArgument(const QString& folder);

} // namespace platform::os
