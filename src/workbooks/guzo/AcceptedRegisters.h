#pragma once

// guzo: ГУЗО, the regional health authority these workbooks are made for.

#include <QDate>
#include <QString>

#include <vector>

namespace platform::fb {
class Database;
}

namespace workbooks {

struct GeneratorRun;

// One accepted register of the current institution.
struct FoundRegister {
    qint64 repn = 0;
    QString urov; // the institution's level letter
    QDate dateBeg;
    QDate dateEnd;
};

// The accepted registers of the run's institution, care type and period
// for payment source `oplat`.
std::vector<FoundRegister> FindAcceptedRegisters(const GeneratorRun& run, int oplat);

// "(1,2,3)": the register numbers as a list for an "in" condition.
QString RegisterList(const std::vector<FoundRegister>& registers);

// The level column offset (0, 1, 2 for Р, Г, К) of a sheet line: its own
// level code 3, 4 or 5, else the institution's letter; -1 when neither
// names one of the three.
int LevelSlot(int urmes, const QString& urov);

extern const char* const SQLFindReps;

} // namespace workbooks
