#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// The accepted registers of one month per institution and type of care,
// first of the local, then of the out-of-region population.
namespace workbooks {

struct RegisterSummaryOptions {
    int month = 0;    // 0: none chosen
    int careKind = 0; // 1..4, 0 for every type
    int workYear = 0;
};

struct RegisterSummary {
    // Grid rows below the header, five cells each: label rows carry their
    // text in the first cell only.
    QList<QStringList> rows;
    int registers = 0; // rows that are registers
};

RegisterSummary ReadRegisterSummary(platform::fb::Database& db,
                                    const RegisterSummaryOptions& options);

// "круглосуточным стационарам" ... "всем типам стационаров".
QString SummaryCareText(int careKind);

// The rows into the workbook of "t17.xls" (or a new one): A1 and A2 the
// titles, from row 4 the rows, two rows below them the signature line.
void WriteRegisterSummary(platform::sheet::Workbook& book, const QList<QStringList>& rows,
                          int careKind, const QString& monthText, int workYear,
                          const QString& headOfDepartment, const QDateTime& now);

} // namespace workbooks
