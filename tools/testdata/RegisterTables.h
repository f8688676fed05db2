#pragma once

#include "testdata/TableWriter.h"

#include <map>

namespace testdata {

// The writers of a register and everything under it, in the year database
// and the acts database. flush() writes parents before children, as the
// foreign keys want.
struct RegisterTables {
    RegisterTables(platform::fb::Database& year, platform::fb::Transaction& yearTransaction,
                   platform::fb::Database& acts, platform::fb::Transaction& actsTransaction);

    TableWriter reports;
    TableWriter cases;    // STACION
    TableWriter sheets;   // MTL
    TableWriter services; // MTLUSL
    TableWriter operations;
    TableWriter leaves;    // OTPUSK
    TableWriter diagnoses; // DIAGS
    TableWriter medicines; // LEKAR
    TableWriter parents;
    TableWriter sanctions;  // acts: SANK
    TableWriter expertises; // acts: EXPERTISES

    void flush();
    void addCounts(std::map<QString, qint64>& rowsByTable) const;
};

// Keys of the rows the acceptance program numbers itself.
struct RegisterKeys {
    int report = 0;
    int illness = 0;
    int sheet = 0;
    int service = 0;
    int operation = 0;
    int leave = 0;
    int diagnosis = 0;
    int medicine = 0;
    int parent = 0;
    int sanction = 0;
    int expertise = 0;
};

} // namespace testdata
