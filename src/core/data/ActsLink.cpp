#include "core/data/ActsLink.h"

#include "core/data/ZrDBaseLookups.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/ResultTableModel.h"

namespace core {

using platform::fb::ColumnInfo;
using platform::fb::ColumnType;
using platform::fb::ResultTable;

ActsLink::ActsLink() = default;

ActsLink::~ActsLink() = default;

void ActsLink::createSanctionLists(QObject* owner) {
    RxQuery1 = new SharedList(QStringLiteral("RxQuery1"),
                              QStringLiteral("select trim(p.osn)||' '||p.komment lst_komment, "
                                             "p.kod, p.osn, p.komment from protkaz p"),
                              owner);
    qryPrich = new platform::fb::ResultTableModel(owner);
    qryPrich->setObjectName(QStringLiteral("qryPrich"));
}

void ActsLink::OpenSanctionLists() {
    if (!MainSDB.isAttached()) {
        MainSDB.reattach();
    }
    RxQuery1->close();
    RxQuery1->open(MainSDB);
    qryPrich->setTable(ResultTable());
    if (!con1) {
        throw platform::acts::ActsError(platform::acts::ActsError::Kind::NotOpen,
                                        QStringLiteral("База актов не подключена"));
    }
    ColumnInfo id{QStringLiteral("ID"), {}, {}, ColumnType::Integer, 0, 0};
    ColumnInfo fullName{QStringLiteral("FULLNAME"), {}, {}, ColumnType::Text, 0, 250};
    ColumnInfo idName{QStringLiteral("ID_NAME"), {}, {}, ColumnType::Text, 0, 260};
    ResultTable groups(QList<ColumnInfo>{id, fullName, idName});
    for (const core::acts::ReasonGroup& group : con1->reasonGroups()) {
        groups.appendRow();
        groups.setInteger(0, group.id);
        groups.setText(1, group.fullName);
        groups.setText(2, group.text);
    }
    qryPrich->setTable(std::move(groups));
}

} // namespace core
