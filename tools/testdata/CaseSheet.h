#pragma once

// The sheet of a case as the case builder plans it; shared by its two
// source files only.

#include "testdata/Books.h"
#include "testdata/CaseBuilder.h"

#include <QStringList>

#include <vector>

namespace testdata {

struct CaseBuilder::Sheet {
    int number = 1;
    const catalog::Profile* profile = nullptr;
    int source = 1; // OPLAT
    QDate start;
    QDate finish;
    int bedDays = 0;
    int unpaidDays = 0;
    QString diagnosis;
    QStringList accompanying;
    std::vector<int> actions; // doctor-action codes of the accompanying diseases
    QStringList complications;
    int intensiveDays = 0;
    bool emergency = false;
    bool last = false;
    bool death = false;
    int result = 2;
    int outcome = 1;
    int curation = 2;
    int examination = 1;
    int treatment = 1;
    int doctor = 0; // index into Books::doctors()
    bool serviceSheet = false;
    std::vector<QString> operations; // service codes
    int sessions = 0;                // of a sheet for a service
    // pricing
    const Standard* standard = nullptr; // valid at the register's end
    bool standardShown = false;         // KOD_MES filled
    const CaseGroup* group = nullptr;
    const HighTechMethod* method = nullptr;
    int careLevel = 3; // UR_COST
    qint64 cost = 0;
    qint64 intensiveCost = 0;
    qint64 extra = 0; // DOPCOST
    int jointDays = 0;
    qint64 modernisation = 0;
};

} // namespace testdata
