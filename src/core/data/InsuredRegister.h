#pragma once

#include "core/data/DataConnections.h"
#include "platform/dbf/DbfDataset.h"

namespace core {

// The insured-persons register, read and never written (an exclusive open
// only lets an index be built beside a file). Its folder is the folder of
// POLIS: the settings dialog changes it there and the main window writes it
// back to PolPath. ARCHIVE and DARCHIVE are two cursors on the same archive
// file.
class InsuredRegister : public virtual DataConnections {
public:
    platform::dbf::DbfDataset POLIS{QStringLiteral("polis.dbf")};
    platform::dbf::DbfDataset ARCHIVE{QStringLiteral("archive.dbf")};
    platform::dbf::DbfDataset DARCHIVE{QStringLiteral("archive.dbf")};
    bool PolPathChanged = false;
    bool PolisOpened = false;

    // Gives POLIS and ARCHIVE the folder of the setting PolPath and opens and
    // closes both once; PolisOpened tells whether that worked. On failure the
    // folder of POLIS is emptied for this run; the settings file keeps it.
    void testInsuredPersonsFolder();
};

} // namespace core
