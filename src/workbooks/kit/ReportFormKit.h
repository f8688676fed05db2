#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>
#include <stdexcept>

class QComboBox;
class QGroupBox;
class QWidget;

namespace core {
class SharedLists;
}
namespace platform::sheet {
class Workbook;
}
namespace platform::widgets {
class DataGrid;
}

// What the statistical report forms share: the period of two month combos,
// their templates and the texts of a case row.
namespace workbooks {

inline constexpr const char* kChoosePeriod = "Выберите период формирования данных";
inline constexpr const char* kCheckMonthOrder = "Проверьте порядок заданных месяцев";

// The message for two month choices (0: none chosen); nothing when they
// make a period (equal months give one month).
std::optional<QString> PeriodProblem(int fromMonth, int toMonth);

// First day of `fromMonth` and last day of `toMonth` of the year.
struct MonthRange {
    QDate first;
    QDate last;
};
MonthRange MonthRangeOf(int fromMonth, int toMonth, int year);

// The time of a run as the forms print it ("9:05:07"): the clock alone, no
// time zone.
QString RunTimeText(const QTime& time);

// The month name as the months list holds it ("Январь"), trimmed; the
// nominative name when the list is not open.
QString MonthTitle(core::SharedLists& zr, int month);
// A month combo over the months list: key the month number, nothing chosen.
void FillMonthCombo(QComboBox* combo, core::SharedLists& zr);
// 0 when nothing is chosen.
int ChosenMonth(const QComboBox* combo);
// "За период" (GroupBox1): the month combos DBLCBFrom and DBLCBTo after "с"
// and "по", whose labels get the names given.
QGroupBox* MonthPeriodBox(QWidget* owner, core::SharedLists& zr, QComboBox*& from, QComboBox*& to,
                          const char* fromLabel, const char* toLabel);

// A grid of the institution list that shows only the name column, titled
// as the report forms title it; its current row is the shared list's.
void BindLpuGrid(platform::widgets::DataGrid* grid, core::SharedLists& zr, QWidget* owner);

// A template of the report forms that is not there: the user is told
// "Не найден файл " and its full name.
class ReportTemplateMissing : public std::runtime_error {
public:
    explicit ReportTemplateMissing(const QString& path);
    QString text() const { return text_; }

private:
    QString text_;
};

// Opens `name` ("t22_15.xlt") from the templates folder, first sheet
// active. Throws ReportTemplateMissing.
std::unique_ptr<platform::sheet::Workbook> OpenReportTemplate(const QString& folder,
                                                              const QString& name);
// A report form's failure told to the user: a missing template by the
// text alone, anything else through the program's error handler.
void ReportFormFailure(const std::exception& error, QWidget* parent);

// The same, or a new one-sheet workbook when the template is not there.
std::unique_ptr<platform::sheet::Workbook> OpenReportTemplateOrNew(const QString& folder,
                                                                   const QString& name);

// The payment source of a case row: 1 "ОМС", 2 "бюджет", 3 "платные
// услуги", 4 "в т.ч. ДМС", 6 "ВМП", 7 "реабилитация", else "другое".
QString PaymentText(int oplat);
// The address parts, each trimmed, joined by single blanks; an empty part
// keeps its blank so that the columns of the address stay apart.
QString JoinAddress(const QString& punct, const QString& strit, const QString& house,
                    const QString& courp, const QString& flat);
// A message of the text alone (no title, no icon), as the report forms say
// what stopped them or that they are done.
void ShowText(const QString& text, QWidget* parent);

} // namespace workbooks
