#pragma once

#include <QDateTime>
#include <QString>

namespace workbooks {

// The months of the working year a report form's run covers, as its two
// month combos choose them, and when the run was made.
struct MonthPeriod {
    int fromMonth = 0; // 0: none chosen
    int toMonth = 0;
    QString fromTitle; // month names as the combos show them
    QString toTitle;
    int workYear = 0;
    QDateTime now; // of the run, for its date and time cells

    // The titles trimmed, joined by a dash, and the year: "Январь-Март 2024".
    QString title() const;
};

} // namespace workbooks
