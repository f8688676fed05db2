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
} // namespace dmsql

// The reference data module: the queries of the dated books (the KSG list and
// the one-channel costs). Lives for the run; every query runs on the main
// database.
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

private:
    platform::fb::Database& database_;
};

} // namespace refbooks
