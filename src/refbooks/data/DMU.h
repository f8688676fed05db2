#pragma once

// DM: the reference data module.

#include "platform/fb/Query.h"
#include "platform/fb/ResultTableModel.h"

#include <QObject>

namespace refbooks {

// The query texts of the reference data module.
namespace dmsql {
extern const char* const qKSG;
extern const char* const qONEC;
extern const char* const OnechMAXdateto;
extern const char* const CheckONEC2Date;
extern const char* const CloseONECOnDate;
extern const char* const InsONEC;
extern const char* const DelOnDateONEC;
extern const char* const list_lpu;
extern const char* const q230;
extern const char* const svodM;
extern const char* const svodM2;
extern const char* const mod_vol;
extern const char* const mod2prof;
extern const char* const mod2per;
extern const char* const mod2per_c;
extern const char* const new_modern;
extern const char* const SVOD_ONECH;
extern const char* const SVOD_ONECH2;
extern const char* const ORDER146;
extern const char* const ORDER146_ALL;
extern const char* const ORDER146_SVOD;
} // namespace dmsql

// The reference data module: the dated books' queries and the queries the
// analytical workbooks open with their own parameters. Lives for the run;
// every query runs on the main database.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(platform::fb::Database& mainSDB, QObject* parent = nullptr);

    platform::fb::Database& database() const { return database_; }

    // Reopens the KSG list for a number (0: all) on a date.
    void openKSG(int ksg, const QDate& onDate);
    // Reopens the one-channel costs valid on a date.
    void openONEC(const QDate& onDate);

    platform::fb::Query qKSG;
    platform::fb::ResultTableModel KSGDS;
    platform::fb::Query qONEC;
    platform::fb::ResultTableModel qONECDS;
    platform::fb::Query OnechMAXdateto;
    platform::fb::Query CheckONEC2Date;
    platform::fb::Query CloseONECOnDate;
    platform::fb::Query InsONEC;
    platform::fb::Query DelOnDateONEC;

    platform::fb::Query list_lpu;
    platform::fb::Query q230;
    platform::fb::Query svodM;
    platform::fb::Query svodM2;
    platform::fb::Query mod_vol;
    platform::fb::Query mod2prof;
    platform::fb::Query mod2per;
    platform::fb::Query mod2per_c;
    platform::fb::Query new_modern;
    platform::fb::Query SVOD_ONECH;
    platform::fb::Query SVOD_ONECH2;
    platform::fb::Query ORDER146;
    platform::fb::Query ORDER146_ALL;
    platform::fb::Query ORDER146_SVOD;

private:
    platform::fb::Database& database_;
};

// The module of the run, made by the reference books' installation; null
// before.
TDM* DM();
void SetDM(TDM* module);

} // namespace refbooks
