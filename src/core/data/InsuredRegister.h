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
    // The readers open, search and close the files themselves.
    platform::dbf::DbfDataset& POLIS() { return polis_; }
    platform::dbf::DbfDataset& ARCHIVE() { return archive_; }
    const platform::dbf::DbfDataset& DARCHIVE() const { return darchive_; }
    // Whether the folder was changed in this run and must go back to PolPath.
    bool PolPathChanged() const { return polPathChanged_; }
    bool PolisOpened() const { return polisOpened_; }

    // Moves the register and both archive cursors to another folder (closing
    // the archive) and marks the setting for saving; the same folder changes
    // nothing.
    void changeInsuredFolder(const QString& folder);

    // Gives POLIS and ARCHIVE the folder of the setting PolPath and opens and
    // closes both once; PolisOpened tells whether that worked. On failure the
    // folder of POLIS is emptied for this run; the settings file keeps it.
    void testInsuredPersonsFolder();

private:
    platform::dbf::DbfDataset polis_{QStringLiteral("polis.dbf")};
    platform::dbf::DbfDataset archive_{QStringLiteral("archive.dbf")};
    platform::dbf::DbfDataset darchive_{QStringLiteral("archive.dbf")};
    bool polPathChanged_ = false;
    bool polisOpened_ = false;
};

} // namespace core
