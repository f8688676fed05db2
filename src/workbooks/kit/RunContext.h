#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What one press of "Расчет" fixes for the generator it runs; the generator
// gets it with its run and writes nothing back.
namespace workbooks {

struct RunContext {
    int analysisNumber = 0;
    QDate periodStart;
    QDate periodEnd;
    // The chosen position of the care-type group + 1; 0 when none is chosen.
    int analysisCareType = 0;
    int periodMonths = 0;
};

inline constexpr const char* kPeriodMessage = "Не указан или неверно указан период расчета!";

// The period of two month choices (0: none chosen) in the working year;
// nothing when a month is missing or the first lies after the second.
struct Period {
    QDate start;
    QDate end;
    int months = 0;
};
std::optional<Period> CheckedPeriod(int fromMonth, int toMonth, int workYear);

// The care-type item chosen from the main window's care kind (1..4; 0 when
// none is selected): a kind beyond the group's last item picks the last.
// Without a kind the current choice stays.
int CareTypeItem(int mainCareKind, int itemCount, int currentItem);

} // namespace workbooks
