/*
 * Holds the acts database object with its connection string, and fills two lists: the sanction
 * bases from the main database and the reason groups from the acts database. The object is either
 * handed in or created on demand from the stored string. The lists must be created before they are
 * opened, because opening uses both pointers without a check.
 */
#include "core/data/ActsLink.h"

#include "core/acts/ActsBackend.h"
#include "core/data/ZrDBaseLookups.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/ResultTableModel.h"

namespace core {

using platform::fb::ColumnInfo;
using platform::fb::ColumnType;
using platform::fb::ResultTable;

ActsLink::ActsLink() = default;

ActsLink::~ActsLink() = default;

void ActsLink::configureActsDatabase(const QString& connectionString) {
    // Changes just the string and the flag; an acts database object that already exists stays in
    // use.
    aktConnectionString_ = connectionString;
    aktDBConfigured_ = !connectionString.isEmpty();
}

void ActsLink::setActsDatabase(std::unique_ptr<core::acts::ActsDatabase> acts) {
    con1_ = std::move(acts);
}

core::acts::ActsDatabase* ActsLink::ensureActsDatabase() {
    // After a creation that gave null, the next call tries again with the current string.
    if (!con1_) {
        con1_ = core::acts::createActsDatabase(aktConnectionString_);
    }
    return con1_.get();
}

void ActsLink::createSanctionLists(QObject* owner) {
    rxQuery1_ = new SharedList(QStringLiteral("RxQuery1"),
                               QStringLiteral("select trim(p.osn)||' '||p.komment lst_komment, "
                                              "p.kod, p.osn, p.komment from protkaz p"),
                               owner);
    qryPrich_ = new platform::fb::ResultTableModel(owner);
    qryPrich_->setObjectName(QStringLiteral("qryPrich"));
}

void ActsLink::OpenSanctionLists() {
    if (!MainSDB().isAttached()) {
        MainSDB().reattach();
    }
    rxQuery1_->close();
    rxQuery1_->open(MainSDB());
    // Emptied before anything below can throw, so a failure leaves no groups of an earlier opening
    // on show.
    qryPrich_->setTable(ResultTable());
    if (!con1_) {
        throw platform::acts::ActsError(platform::acts::ActsError::Kind::NotOpen,
                                        QStringLiteral("База актов не подключена"));
    }
    ColumnInfo id{QStringLiteral("ID"), {}, {}, ColumnType::Integer, 0, 0};
    ColumnInfo fullName{QStringLiteral("FULLNAME"), {}, {}, ColumnType::Text, 0, 250};
    ColumnInfo idName{QStringLiteral("ID_NAME"), {}, {}, ColumnType::Text, 0, 260};
    ResultTable groups(QList<ColumnInfo>{id, fullName, idName});
    for (const core::acts::ReasonGroup& group : con1_->reasonGroups()) {
        groups.appendRow();
        // The column numbers follow the order of the list above: 0 is ID, 1 is FULLNAME, 2 is
        // ID_NAME.
        groups.setInteger(0, group.id);
        groups.setText(1, group.fullName);
        groups.setText(2, group.text);
    }
    qryPrich_->setTable(std::move(groups));
}

} // namespace core
