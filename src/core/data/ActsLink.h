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
    core::acts::ActsDatabase* con1() const { return con1_.get(); }
    bool AktDBConfigured() const { return aktDBConfigured_; }
    const QString& AktConnectionString() const { return aktConnectionString_; }
    // Takes the connection string of the setting AKTConStr; an empty one
    // means the run has no acts database.
    void configureActsDatabase(const QString& connectionString);
    // The acts database the run works with from now on (closed or open).
    void setActsDatabase(std::unique_ptr<core::acts::ActsDatabase> acts);
    // Creates the acts database of the connection string when there is none
    // yet (the start may have failed to); null when none could be made.
    core::acts::ActsDatabase* ensureActsDatabase();

    // The sanction bases (PROTKAZ) and the reason groups of the acts database.
    SharedList* RxQuery1() const { return rxQuery1_; }
    platform::fb::ResultTableModel* qryPrich() const { return qryPrich_; }
    // Opens the sanction bases (main database) and the reason groups (acts
    // database); errors go to the caller.
    void OpenSanctionLists();

protected:
    // The lists become children of owner.
    void createSanctionLists(QObject* owner);

private:
    std::unique_ptr<core::acts::ActsDatabase> con1_;
    bool aktDBConfigured_ = false;
    QString aktConnectionString_;
    SharedList* rxQuery1_ = nullptr;
    platform::fb::ResultTableModel* qryPrich_ = nullptr;
};

} // namespace core
