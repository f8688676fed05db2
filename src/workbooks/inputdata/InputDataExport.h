#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}
namespace platform::os {
class IniFile;
}

// The fund's data-entry workbook ("Ввод данных"): for one month the paid
// bed-days and the money of the ОМС registers of every institution, one
// sheet per kind of care, one row per institution by a fixed map, six
// columns per month. The workbook is the fund's own; the program writes its
// cells and leaves the rest of it as it is.
namespace workbooks {

// The sheet row of an institution; 0 when the workbook has none for it.
int LpuToRow(int lpu);

// The first of the month's columns: local bed-days; then local money,
// out-of-region bed-days and money.
int InputDataFirstColumn(int month);

struct InputDataSheet {
    const char* name;
    int careType;
    bool otherTypes; // every care type but careType
};
const std::array<InputDataSheet, 5>& InputDataSheets();

// One institution's figures for local or for out-of-region patients: the
// bed-days and the money of the same sheets (ОМС sheets of ОМС registers).
struct InputDataValue {
    int lpu = 0;
    bool local = true;
    qint64 bedDays = 0;
    double money = 0;
};
// Every out-of-region origin of an institution is added into one value.
std::vector<InputDataValue> ReadInputData(platform::fb::Database& db, const QDate& monthStart,
                                          const InputDataSheet& sheet);

// What stopped the export, told to the user as it stands; nothing when the
// workbook was filled.
using InputDataProblem = std::optional<QString>;

// Fills the five sheets for `month` of `workYear`; every sheet is checked
// before a cell is written.
InputDataProblem FillInputWorkbook(platform::fb::Database& db, platform::sheet::Workbook& book,
                                   int month, int workYear, const std::function<void()>& idle = {});

// The path of the workbook from the program's own settings file: InputDataPath
// of [Params], else of [Ext] (where the main window looks for it), else the
// fund's usual place.
QString InputDataPathSetting(const platform::os::IniFile& settings);

// Turns an old binary workbook into an .xlsx in `folder`; returns the new
// file, empty when it could not.
using WorkbookConverter = std::function<QString(const QString& source, const QString& folder)>;
// The spreadsheet program of the machine, run without a window.
QString ConvertWithOffice(const QString& source, const QString& folder);

struct InputDataOutcome {
    InputDataProblem problem;
    QString written; // the file the figures went into
    QString note;    // said to the user after a successful export; may be empty
};

// The whole export into the workbook at `path`. An .xlsx is written in
// place (a complete copy first, then put in its place); an old .xls is never
// changed: its .xlsx twin beside it is filled, made from it by `convert` the
// first time.
InputDataOutcome ExportInputData(platform::fb::Database& db, const QString& path, int month,
                                 int workYear, const WorkbookConverter& convert,
                                 const std::function<void()>& idle = {});

} // namespace workbooks
