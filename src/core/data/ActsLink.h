#pragma once

#include "core/acts/ActsDatabase.h"
#include "core/data/DataConnections.h"
#include "core/data/ZrDBaseLookups.h"

#include <memory>

class QObject;

namespace core {

// The acts database and the lists of the sanction windows.
class ActsLink : public virtual DataConnections {
public:
    ActsLink();
    ~ActsLink() override;

    // The acts database; null when the settings name none. It stays closed
    // when it could not be opened at the start.
    std::unique_ptr<core::acts::ActsDatabase> con1;
    bool AktDBConfigured = false;
    QString AktConnectionString;

    // The sanction bases (PROTKAZ) and the reason groups of the acts database.
    SharedList* RxQuery1 = nullptr;
    platform::fb::ResultTableModel* qryPrich = nullptr;
    // Opens the sanction bases (main database) and the reason groups (acts
    // database); errors go to the caller.
    void OpenSanctionLists();

protected:
    // The lists become children of owner.
    void createSanctionLists(QObject* owner);
};

} // namespace core
