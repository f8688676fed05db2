#pragma once

#include <QString>
#include <QStringList>

// Checks of a saved workbook file that the spreadsheet programs make before
// they open it without asking to repair it: every part has a content type,
// every relationship points at a part, every XML part parses, rows and cells
// of each sheet come in order with matching references, text and format
// indices exist, merged areas do not overlap, sheet names are unique.
// Returns the problems found, empty when none.
QStringList packageProblems(const QString& path);
