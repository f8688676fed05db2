#pragma once

#include "analysis/grid/CommonPass.h"

#include <QDate>
#include <QString>

#include <vector>

// Persons with two or more hospital stays of the period whose dates
// overlap, over all institutions and kinds of care (ЭКСП6). Grid SGEXP6;
// worksheet "t19_15.xlt" written row by row from row 6.
namespace analysis {

struct Stay {
    qint64 caseId = 0;
    QString historyNumber;
    QString family;
    QString name;
    QString father;
    QDate birth;
    QString policySeries;
    QString policyNumber;
    QDate admitted;
    QDate discharged;
    QString diagnosis;
    int lpu = 0;
    QString lpuName;
    QString careTypeName;
    QString region;      // POL_OBL
    QString insurer;     // the first four characters of POLIS
    QString insurerName; // short name of a regional insurer, else empty
    qint64 bedDays = 0;
    qint64 intensiveDays = 0;
    double cost = 0;
    bool dialysis = false;

    // Surname and initials: "Иванов И.П."; the name's letter alone when
    // there is no patronymic, the surname alone without a name.
    QString key() const;
    // Who the stay belongs to: the same surname, initials and birth date,
    // whatever the policy.
    QString person() const;
};

// The stays that overlap another stay of the same person, person by person
// in the order of the list, each person's stays in the order of the list.
// Two stays overlap when one begins before the other ends (a discharge on
// the other's admission day is no overlap); a pair of which one stay is a
// dialysis case does not count.
std::vector<std::vector<Stay>> OverlappingPersons(const std::vector<Stay>& stays);

extern const char* const qStac;

// Returns the number of persons written.
int CalcTS16(platform::fb::Database& db, const PassOptions& options, PassOutput& out);

} // namespace analysis
