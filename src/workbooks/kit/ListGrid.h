#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QObject;

namespace core {
class SharedList;
}
namespace platform::widgets {
class DataGrid;
}

// The grids of the workbook forms over the program's shared lists (the
// institutions, the districts).
namespace workbooks {

// A column of a shared list the grid shows: its field and its title.
using ListColumn = std::pair<QString, QString>;

// The institutions as the forms title them.
inline const ListColumn kLpuCode{QStringLiteral("ID"), QStringLiteral("Код ЛПУ")};
inline const ListColumn kLpuName{QStringLiteral("NAME"), QStringLiteral("Наименование ЛПУ")};

// Binds the grid to the list; only the given columns are shown, under their
// titles (field names compared without case).
void ShowListColumns(platform::widgets::DataGrid* grid, core::SharedList& list,
                     const QList<ListColumn>& columns, QObject* owner);

// The grid's current row and the list's move together, as the other windows
// expect of the row under the cursor; the grid starts on the list's row.
void FollowSharedList(platform::widgets::DataGrid* grid, core::SharedList& list, QObject* owner);

// Rows whose ID `marked` accepts are painted grey with white text.
void GreyMarkedRows(platform::widgets::DataGrid* grid, const core::SharedList& list,
                    std::function<bool(const QVariant& id)> marked);

} // namespace workbooks
