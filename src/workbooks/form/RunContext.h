#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What one press of "Расчет" fixes for the generator it runs. The values
// outlive the form: the last run's context stays readable until the next.
namespace workbooks {

struct RunContext {
    int analysisNumber = 0;
    QDate periodStart;
    QDate periodEnd;
    // The chosen position of the care-type group + 1; 0 when none is chosen.
    int analysisCareType = 0;
    int periodMonths = 0;
};

// The context of the last run (and the number of the last form opened).
RunContext& LastRunContext();

inline constexpr const char* kPeriodMessage = "Не указан или неверно указан период расчета!";

// The period of two month choices (0: none chosen) in the working year;
// nothing when a month is missing or the first lies after the second.
struct Period {
    QDate start;
    QDate end;
    int months = 0;
};
std::optional<Period> CheckedPeriod(int fromMonth, int toMonth, int workYear);

// Days of a month of the working year, by the one calendar rule of the
// program (core::MonthLengths): 2100 is no leap year.
int MonthDays(int month, int workYear);

// The care-type item chosen from the main window's care kind (1..4; 0 when
// none is selected): a kind beyond the group's last item picks the last.
// Without a kind the current choice stays.
int CareTypeItem(int mainCareKind, int itemCount, int currentItem);

} // namespace workbooks
