#pragma once

#include "core/data/CostCertificate.h"
#include "core/data/ZrDBaseConnections.h"
#include "core/data/ZrDBaseLookups.h"
#include "core/data/ZrDBaseQueries.h"
#include "core/data/ZrDBaseReports.h"
#include "core/startup/StartupSettings.h"
#include "platform/acts/ActsDatabase.h"
#include "platform/dbf/DbfDataset.h"
#include "platform/fb/Database.h"
#include "platform/os/IniFile.h"

#include <QObject>

#include <functional>
#include <memory>

namespace core {

class TfmConnect;

// What the start needs of the main window, which exists (hidden) while the
// data module connects.
class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    virtual void setAnalysisN49Visible(bool visible) = 0;
    virtual void setInputDataN59Visible(bool visible) = 0;
    virtual void setDatabaseName(const QString& name) = 0;
};

// The data module: it owns every database connection of the run, the
// settings file and the start-up sequence that connects them.
class TZrDBase : public QObject {
    Q_OBJECT
public:
    // programFolder holds "trellant.ini", "no_auth.key" and "trellant.key".
    TZrDBase(MainWindowHooks& mainForm, QString programFolder, QObject* owner = nullptr);
    ~TZrDBase() override;

    // The whole connection sequence of the start. Throws ProgramExit where
    // the program must end; returns with MainSDB closed when there is no
    // database to offer.
    void ZrDBaseCreate();
    // (Re)connects the main database; an empty user, password or role keeps
    // the one of the previous connection. Ends the program on failure.
    void ConnectMainDB(const QString& path, const QString& user, const QString& password,
                       const QString& role);
    void MainSDBAfterConnect();

    platform::fb::Database MainSDB;
    // The second connection, prepared after every connection of MainSDB and
    // attached by the commands that need it.
    platform::fb::Database ibDB;
    platform::fb::ConnectParams ibDBParams;
    // The maintenance commands and the analyses give ibq1, ibq33 and ibq34 a
    // whole text of their own each time and run them in ibTr.
    platform::fb::Transaction ibTr{ibDB, IbTrOptions()};
    platform::fb::Query ibq1{ibDB};
    platform::fb::Query ibq33{ibDB};
    platform::fb::Query ibq34{ibDB};

    // ---- Statements of the analyses and report forms on MainSDB
    // (ZrDBaseQueries.h); the callers set parameters and macros and may
    // change a text for one run.
    platform::fb::Query qUp1{MainSDB, QString::fromLatin1(modulesql::qUp1)};
    platform::fb::Query GetPlsCountSQL{MainSDB, QString::fromLatin1(modulesql::GetPlsCountSQL)};
    platform::fb::Query rep_gosp{MainSDB, QString::fromLatin1(modulesql::rep_gosp)};
    platform::fb::Query rg_det{MainSDB, QString::fromLatin1(modulesql::rg_det)};
    platform::fb::Query qSmert{MainSDB, QString::fromLatin1(modulesql::qSmert)};
    platform::fb::Query qAdrReg{MainSDB, QString::fromLatin1(modulesql::qAdrReg)};
    // The mark-clearing dialog's and the institution pruning's statements.
    platform::fb::Query RxQClearMet{MainSDB, QString::fromLatin1(modulesql::RxQClearMet)};
    platform::fb::Query delLpu{MainSDB, QString::fromLatin1(modulesql::delLpu)};
    // Their text is the district plan-fulfilment form's, set before each use.
    FieldedQuery For_Ralo{MainSDB, RaloFields()};
    FieldedQuery For_Ralo1{MainSDB, RaloFields()};

    // The acts database; null when the settings name none. It stays closed
    // when it could not be opened at the start.
    std::unique_ptr<platform::acts::ActsDatabase> con1;

    // Decides login mode at the start; tests put a fixed answer here.
    std::function<bool()> LoginModeProbe;

    platform::os::IniFile IniFile;
    bool AktDBConfigured = false;
    QString AktConnectionString;
    int WhoDetail = 1;
    QString StacionarPath;
    bool StacionarPathChanged = false;
    bool PolPathChanged = false;
    bool PolisOpened = false;

    // ---- The insured-persons register, read and never written (an exclusive
    // open only lets an index be built beside a file). Its folder is the folder
    // of POLIS: the settings dialog changes it there and the main window
    // writes it back to PolPath. ARCHIVE and DARCHIVE are two cursors on
    // the same archive file.
    platform::dbf::DbfDataset POLIS{QStringLiteral("polis.dbf")};
    platform::dbf::DbfDataset ARCHIVE{QStringLiteral("archive.dbf")};
    platform::dbf::DbfDataset DARCHIVE{QStringLiteral("archive.dbf")};
    // Gives POLIS and ARCHIVE the folder of the setting PolPath and opens and
    // closes both once; PolisOpened tells whether that worked. On failure the
    // folder of POLIS is emptied for this run; the settings file keeps it.
    void testInsuredPersonsFolder();

    QList<rPath> DataBaseList;
    int DataBaseCount = 0;
    QString LpuWhere;
    QString ServerVersion; // of a server connection; empty when embedded

    // The splash of the start; the main window frees it when first shown.
    std::unique_ptr<TfmConnect> fmConnect;

    // ---- Shared lists (ZrDBaseShared.cpp); each one's data source is
    // list->dataSource(). Owned by the module.
    SharedList* LPUSQL;
    SharedList* SEEOMS;
    SharedList* SEEECON;
    SharedList* SEEEXP;
    SharedList* TS;
    SharedList* Kuracia;
    SharedList* MKB;
    SharedList* MONTH;
    SharedList* Profile;
    SharedList* ProfileLST;
    SharedList* Comp; // filter "TERR_CODE = 1137", switched by its users
    SharedList* LpuGrps;
    SharedList* RAYON;
    SharedList* LinkLPU;
    SharedList* OwnerLPU;
    SharedList* Spez;
    SharedList* VIDOPLAT;
    SharedList* M_ZAK;
    SharedList* DAY_TYPE;
    SharedList* DBVers;
    ReportList* Reports;    // detail of LPUSQL by LPU
    ReportList* ReportsAll; // every register; the report history edits it
    // The sanction bases (PROTKAZ) and the reason groups of the acts database.
    SharedList* RxQuery1;
    platform::fb::ResultTableModel* qryPrich;
    // Current attachments of the main database, read on ibDB.
    ConnectionList* lstConn;
    // The rows of the treatment-cost certificate, filled by its callers.
    QList<CostCertificateRow> dsF1;
    // The workbook the certificate and the analyses write into.
    std::unique_ptr<platform::sheet::Workbook> ExcelApp;

    // The text of the institution list for a where line ("where is_stac = 1"
    // or empty) with the optional columns this database has.
    QString LpuSqlFor(const QString& where);
    // Years before 2016: no IS_STAC column, no where line.
    QString LpuSqlOld();
    // Opens the lists the windows share; an error goes to the caller after
    // "Ошибка открытия таблиц основной БД".
    void OpenSharedTables();
    // Opens the sanction bases (main database) and the reason groups (acts
    // database); errors go to the caller.
    void OpenSanctionLists();
    // ---- Schema conversion and field upgrades (SchemaConversion.cpp).
    // The rest of the start's schema work, after the role is taken: the grant
    // on role memberships, the conversion of an older database (asked; a
    // refusal throws ProgramExit), the field upgrades of the administrator
    // and, in login mode, the role procedure. Errors of a script go to the
    // caller.
    void BringSchemaUpToDate();
    // Runs the script when the column is missing; true when it ran.
    bool AddFieldIfMissing(const QString& table, const QString& field, const QString& script);
    // The field upgrades; returns the names of the scripts that ran.
    QStringList UpgradeSchema();
    // N_ST and D_ST of REPORTS through the second connection; every error is
    // swallowed. True when the columns were added.
    bool AddReportsNSt(const QString& table, const QString& field);
    // Asks and converts; false when the user refused.
    bool ConvertSchema();

    // Connects ibDB to a database with the run's own user, password and role;
    // false on any error.
    bool ConnectIBX(const QString& path);
    // The same as the administrator, for the commands that need the rights
    // of one: the list of every attachment of the server (lstConn).
    bool ConnectIBXAsAdministrator(const QString& path);
    // ConnectIBX to the first database entry of the year; false when none.
    bool ConnectYearDB(int year);
    // Writes the certificate of the ticked dsF1 rows into ExcelApp (opening
    // the template "CostSpr.xlt" in the templates folder when no workbook is open).
    void PrintCostCertificate(int sheet, const QString& from, const QString& to);
    // One journal event through SP_AUDIT; errors go to the caller.
    void AuditPrint(QChar action, const QString& comment, int printType);

    // The report history tells the module whether it is shown, and the
    // module enables its "Реестр по компаниям" button.
    std::function<bool()> HistoryVisible;
    std::function<void(bool)> SetHistoryCompanyButton;
    void ReportsAllAfterScroll();

    QString programFolder() const { return programFolder_; }

private:
    void openActsDatabase();
    bool chooseDatabase(QString& chosenKey);
    void takeRole(const QString& path);
    // Ends the start (ProgramExit 1) when the database just attached is not
    // a year's database, before anything is written to it.
    void refuseOtherKindOfDatabase(const QString& entryKey, const QString& path);
    void showStep(const QString& step);
    void createSharedLists();

    MainWindowHooks& mainForm_;
    QString programFolder_;
    platform::fb::ConnectParams mainParams_;
};

// The query texts the start runs.
namespace startupsql {
inline constexpr const char* getRole =
    "select rdb$relation_name AS UserRole from rdb$user_privileges"
    " where UPPER(RDB$user)=UPPER(:username) and rdb$privilege='M'";
inline constexpr const char* GetCurrentUser = "select user as USERNAME from rdb$database";
} // namespace startupsql

} // namespace core
