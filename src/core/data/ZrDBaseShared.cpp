// The data module's shared lists and the routines other windows call.
#include "core/data/ZrDBaseU.h"

#include "core/data/LpuSql.h"
#include "core/data/RunState.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"

namespace core {

using platform::fb::ColumnInfo;
using platform::fb::ColumnType;
using platform::fb::Query;
using platform::fb::ResultTable;

// Creates the lists without opening any of them; OpenSharedTables and OpenSanctionLists run the
// statements later. Those routines and the scroll handlers use the list pointers without testing
// them, so this must run first.
void TZrDBase::createSharedLists() {
    const auto table = [this](const char* name, const char* sql) {
        return new SharedList(QString::fromLatin1(name), QString::fromLatin1(sql), this);
    };
    LPUSQL = table("LPUSQL", "");
    // Until the start knows the database's columns.
    LPUSQL->setSql(LpuSqlText(QString::fromLatin1(LpuWhereWithHospital), {}));
    SEEOMS = table("SEEOMS", "select * from SEEOMS order by ID");
    SEEECON = table("SEEECON", "select * from SEEECON order by ID");
    SEEEXP = table("SEEEXP", "select * from SEEEXP order by ID");
    TS = table("TS", "select * from STACIONAR order by ID");
    Kuracia = table("Kuracia", "select * from KURACIA order by MYKEY");
    MKB = table("MKB", "select * from NOZOLOG order by CODE");
    MONTH = table("MONTH", "select * from MONTHS order by ID");
    Profile = table("Profile", "select * from PROFIL order by TIP_PROF");
    ProfileLST = table("ProfileLST", "select * from LST_KOIKI order by TIP");
    Comp = table("Comp", "select * from COMPANY order by ID");
    Comp->setFilter(QStringLiteral("TERR_CODE = 1137"));
    LpuGrps = table("LpuGrps", "select * from PRINAD order by PRIN_CODE");
    RAYON = table("RAYON", "select * from RAYON order by ID");
    LinkLPU = table("LinkLPU", "select * from LINKLPU order by ID");
    OwnerLPU = table("OwnerLPU", "select * from OWNERLPU order by ID");
    Spez = table("Spez", "select * from SPEZ order by KOD_ST");
    VIDOPLAT = table("VIDOPLAT", "select * from VIDOPLAT order by OPLAT");
    M_ZAK = table("M_ZAK", "select * from M_ZAK order by KOD");
    DAY_TYPE = table("DAY_TYPE", "select * from DAY_TYPE order by CODE");
    DBVers = table("DBVers", "select * from DBVERSIONS");
    // In SQL a null operand makes the whole || expression null, so a row lacking osn or komment
    // also has a null lst_komment. Only osn is trimmed: '5.1  ' and 'late' give '5.1 late'.
    RxQuery1 = table("RxQuery1", "select trim(p.osn)||' '||p.komment lst_komment, p.kod, p.osn, "
                                 "p.komment from protkaz p");
    qryPrich = new platform::fb::ResultTableModel(this);
    qryPrich->setObjectName(QStringLiteral("qryPrich"));
    lstConn = new ConnectionList(this);
    lstConn->setObjectName(QStringLiteral("lstConn"));
    qSmert.setMacro(QStringLiteral("vmtl"), QString::fromLatin1(modulesql::qSmertVmtlDefault));

    Reports = new ReportList(ReportList::Kind::Reports, QStringLiteral("Reports"), this);
    Reports->setFilter(QStringLiteral("SEE1 = 1 and SEE2 = 1 and TIP_STAC = 1"));
    Reports->setFiltered(true);
    ReportsAll = new ReportList(ReportList::Kind::ReportsAll, QStringLiteral("ReportsAll"), this);
    // A function rather than a ready value: con1 and AktDBConfigured are read each time a list
    // asks, so an acts database connected after this point is still seen.
    const auto context = [this] {
        return ReportRulesContext{&MainSDB, con1.get(), AktDBConfigured};
    };
    Reports->setRulesContext(context);
    ReportsAll->setRulesContext(context);

    // Reports is the detail of the institution list.
    connect(LPUSQL, &SharedList::scrolled, this, [this] {
        const QVariant lpu = LPUSQL->value(QStringLiteral("ID"));
        // A scroll that ends on the same institution must not run the detail query again.
        if (lpu == Reports->masterLpu()) {
            return;
        }
        // The key is stored even while Reports is closed or the main database is detached; only
        // the reopening needs both.
        Reports->setMasterLpu(lpu);
        if (Reports->isOpen() && MainSDB.isAttached()) {
            Reports->open(MainSDB);
        }
    });
    connect(ReportsAll, &SharedList::scrolled, this, &TZrDBase::ReportsAllAfterScroll);
}

// The text depends on the columns of the database attached at the time of the call, so it has to
// be built again after a different database is connected.
QString TZrDBase::LpuSqlFor(const QString& where) {
    LpuOptionalColumns columns;
    columns.oldGrps = FieldEx(MainSDB, QStringLiteral("LPU"), QStringLiteral("OLD_GRPS"));
    columns.lpuSelo = FieldEx(MainSDB, QStringLiteral("LPU"), QStringLiteral("LPU_SELO"));
    return LpuSqlText(where, columns);
}

QString TZrDBase::LpuSqlOld() {
    return LpuSqlFor(QString());
}

// Opens the lists one after another and stops at the first failure. Lists opened before it stay
// open, and the later ones are not tried.
void TZrDBase::OpenSharedTables() {
    try {
        // Filtering is switched on only when there is a filter text, and switched off again if the
        // text has been emptied since the last opening.
        LPUSQL->setFiltered(!LPUSQL->filter().isEmpty());
        LPUSQL->open(MainSDB);
        for (SharedList* list :
             {SEEOMS, SEEECON, SEEEXP, TS, Kuracia, MKB, MONTH, Profile, ProfileLST, Comp, LpuGrps,
              RAYON, LinkLPU, OwnerLPU, Spez, VIDOPLAT, M_ZAK, DAY_TYPE, DBVers}) {
            list->open(MainSDB);
        }
    } catch (const std::exception&) {
        // The message names no cause; the rethrown exception carries it to the caller.
        platform::ui::error(QStringLiteral("Ошибка открытия таблиц основной БД"));
        throw;
    }
}

// Fills two lists from two databases: RxQuery1 from the main one, then qryPrich from the acts
// database. When the second part fails, RxQuery1 is already open with fresh rows.
void TZrDBase::OpenSanctionLists() {
    if (!MainSDB.isAttached()) {
        MainSDB.reattach();
    }
    RxQuery1->close();
    RxQuery1->open(MainSDB);
    // Emptied before the acts database is touched, so a failure below leaves an empty list and not
    // the groups of an earlier call.
    qryPrich->setTable(ResultTable());
    if (!con1) {
        throw platform::acts::ActsError(platform::acts::ActsError::Kind::NotOpen,
                                        QStringLiteral("База актов не подключена"));
    }
    // The loop below addresses these columns by position (0, 1, 2), so their order here and the
    // indexes there must change together.
    ColumnInfo id{QStringLiteral("ID"), {}, {}, ColumnType::Integer, 0, 0};
    ColumnInfo fullName{QStringLiteral("FULLNAME"), {}, {}, ColumnType::Text, 0, 250};
    ColumnInfo idName{QStringLiteral("ID_NAME"), {}, {}, ColumnType::Text, 0, 260};
    ResultTable groups(QList<ColumnInfo>{id, fullName, idName});
    for (const platform::acts::ReasonGroup& group : con1->reasonGroups()) {
        groups.appendRow();
        groups.setInteger(0, group.id);
        groups.setText(1, group.fullName);
        groups.setText(2, group.text);
    }
    qryPrich->setTable(std::move(groups));
}

// Moves the second connection to another database. The old connection is dropped first, so false
// means that ibDB no longer has it; the cause of the failure is not passed on.
bool TZrDBase::ConnectIBX(const QString& path) {
    try {
        ibDB.detach();
        // Works on a copy: the path and role used here do not alter the stored parameters.
        platform::fb::ConnectParams params = ibDBParams;
        params.path = path;
        // MainSDBAfterConnect stores the parameters without a role, so the role of the run is
        // filled in at this point.
        if (params.role.isEmpty()) {
            params.role = runState().role();
        }
        ibDB.attach(params);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Like ConnectIBX, but with the administrator's login from the key file. The stored parameters are
// left alone, so the next ConnectIBX goes back to the run's own user. A failure to read the
// password also ends in false, after the old connection is gone.
bool TZrDBase::ConnectIBXAsAdministrator(const QString& path) {
    try {
        ibDB.detach();
        ibDB.attach(platform::fb::ConnectParams{path, QStringLiteral("SYSDBA"),
                                                ReadAdminPassword(programFolder()), QString()});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TZrDBase::ConnectYearDB(int year) {
    // The first entry of the year wins if several share it. An unknown year returns false without
    // touching the current connection, unlike a failed attempt, which has already detached it.
    for (const rPath& entry : DataBaseList) {
        if (entry.Year == year) {
            return ConnectIBX(entry.Path);
        }
    }
    return false;
}

void TZrDBase::PrintCostCertificate(int sheet, const QString& from, const QString& to) {
    // The template is opened once and the workbook kept, so certificates printed later go into the
    // same workbook, each into the sheet it names.
    if (!ExcelApp) {
        ExcelApp = platform::sheet::Workbook::openTemplate(runState().excelPath(),
                                                           QStringLiteral("CostSpr.xlt"));
    }
    WriteCostCertificate(*ExcelApp, sheet, from, to, dsF1, QDate::currentDate());
}

void TZrDBase::AuditPrint(QChar action, const QString& comment, int printType) {
    Query audit(MainSDB, QStringLiteral("execute procedure SP_AUDIT :U_ACT, :COMMENT, :TYPE_P"));
    audit.setParam(QStringLiteral("U_ACT"), QString(action));
    // Trimming comes before the cut so that leading blanks do not use up the limit: 3 blanks
    // followed by 260 characters are stored as the first 250 of those 260.
    audit.setParam(QStringLiteral("COMMENT"), comment.trimmed().left(250));
    audit.setParam(QStringLiteral("TYPE_P"), printType);
    audit.exec();
}

void TZrDBase::ReportsAllAfterScroll() {
    // The hook may be unset; that counts as a hidden history, and the pay mode then stays as it
    // is.
    if (!HistoryVisible || !HistoryVisible()) {
        return;
    }
    const int oplat = ReportsAll->value(QStringLiteral("OPLAT")).toInt();
    if (SetHistoryCompanyButton) {
        SetHistoryCompanyButton(oplat == 1);
    }
    // The button above is updated for an empty list too, but the pay mode changes only when there
    // is a current row to take it from. A row with OPLAT 2 passes false to the button and switches
    // the mode to 2.
    if (!ReportsAll->isEmpty()) {
        runState().switchPayMode(oplat);
    }
}

} // namespace core
