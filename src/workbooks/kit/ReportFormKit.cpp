/*
 * Gives report forms their month combos, institution grid, template opening and failure messages.
 * The combos carry month numbers as item data: FillMonthCombo stores them, ChosenMonth reads them
 * back, and PeriodProblem judges the pair before MonthRangeOf makes dates of it. A template that
 * does not open travels as ReportTemplateMissing, which ReportFormFailure shows as text and
 * OpenReportTemplateOrNew answers with a blank workbook.
 */
#include "workbooks/kit/ReportFormKit.h"

#include "core/data/CommonU.h"
#include "core/data/SharedLists.h"
#include "core/main/AppErrorHandler.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"
#include "workbooks/kit/ListGrid.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QStringList>

namespace workbooks {

namespace {

QString shownPath(const QString& folder, const QString& name) {
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

} // namespace

// The range is tested first, so an unchosen month (0) asks for a period instead of complaining
// about the order. Months 5 and 3 fail the second test; equal months pass.
std::optional<QString> PeriodProblem(int fromMonth, int toMonth) {
    if (fromMonth < 1 || fromMonth > 12 || toMonth < 1 || toMonth > 12) {
        return QString::fromUtf8(kChoosePeriod);
    }
    if (fromMonth > toMonth) {
        return QString::fromUtf8(kCheckMonthOrder);
    }
    return std::nullopt;
}

// Expects months that PeriodProblem has accepted: month 0 would give an invalid start date. For 2,
// 3 and 2024 the range runs from 1 February to 31 March.
MonthRange MonthRangeOf(int fromMonth, int toMonth, int year) {
    return {QDate(year, fromMonth, 1), core::LastDayOfMonth(toMonth, year)};
}

// A single H leaves the hour without a leading zero: "9:05:07".
QString RunTimeText(const QTime& time) {
    return time.toString(QStringLiteral("H:mm:ss"));
}

QString MonthTitle(core::SharedLists& zr, int month) {
    if (zr.MONTH() != nullptr && zr.MONTH()->isOpen()) {
        const QVariant name =
            zr.MONTH()->lookup(QStringLiteral("ID"), month, QStringLiteral("NAME"));
        if (name.isValid() && !name.toString().trimmed().isEmpty()) {
            return name.toString().trimmed();
        }
    }
    // Reached when the month list is absent or closed, has no such row, or holds a blank name.
    return core::CapitalizeFirst(core::MonthName(month));
}

void FillMonthCombo(QComboBox* combo, core::SharedLists& zr) {
    combo->clear();
    for (int m = 1; m <= 12; ++m) {
        combo->addItem(MonthTitle(zr, m), m);
    }
    combo->setMaxVisibleItems(13);
    // Qt selects the first item added to an empty combo, so the choice is cleared to keep January
    // from passing as the user's own.
    combo->setCurrentIndex(-1);
}

int ChosenMonth(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// Both combos are handed back through the reference parameters; they are children of the group
// box, which deletes them.
QGroupBox* MonthPeriodBox(QWidget* owner, core::SharedLists& zr, QComboBox*& from, QComboBox*& to,
                          const char* fromLabel, const char* toLabel) {
    using platform::widgets::named;
    auto* period = named(new QGroupBox(QStringLiteral("За период"), owner), "GroupBox1");
    auto* months = new QGridLayout(period);
    from = named(new QComboBox(period), "DBLCBFrom");
    to = named(new QComboBox(period), "DBLCBTo");
    FillMonthCombo(from, zr);
    FillMonthCombo(to, zr);
    months->addWidget(platform::widgets::label(period, fromLabel, QStringLiteral("с")), 0, 0);
    months->addWidget(from, 0, 1);
    months->addWidget(platform::widgets::label(period, toLabel, QStringLiteral("по")), 1, 0);
    months->addWidget(to, 1, 1);
    return period;
}

// The model is bound before the rows are tied, because FollowSharedList sets the grid's current
// row at once.
void BindLpuGrid(platform::widgets::DataGrid* grid, core::SharedLists& zr, QWidget* owner) {
    ShowListColumns(grid, *zr.LPUSQL(), {kLpuName}, owner);
    FollowSharedList(grid, *zr.LPUSQL(), owner);
}

ReportTemplateMissing::ReportTemplateMissing(const QString& path)
    : std::runtime_error(path.toStdString()), text_(QStringLiteral("Не найден файл ") + path) {}

std::unique_ptr<platform::sheet::Workbook> OpenReportTemplate(const QString& folder,
                                                              const QString& name) {
    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        book = platform::sheet::Workbook::openTemplate(folder, name);
    } catch (const platform::sheet::SheetError&) {
        // Both the form's failure message and the blank-workbook fallback depend on this type, so
        // a SheetError must not leave here unchanged.
        throw ReportTemplateMissing(shownPath(folder, name));
    }
    book->activate(book->sheet(1));
    return book;
}

void ReportFormFailure(const std::exception& error, QWidget* parent) {
    // ReportTemplateMissing is not related to TemplateMissing; ReportRunFailure would pass it to
    // the general handler.
    if (const auto* missing = dynamic_cast<const ReportTemplateMissing*>(&error)) {
        ShowText(missing->text(), parent);
        return;
    }
    core::HandleAppError(error, parent);
}

std::unique_ptr<platform::sheet::Workbook> OpenReportTemplateOrNew(const QString& folder,
                                                                   const QString& name) {
    try {
        return OpenReportTemplate(folder, name);
    } catch (const ReportTemplateMissing&) {
        // The replacement has a single sheet and none of the template's layout, so the caller must
        // be able to fill a bare sheet. Other exceptions pass through.
        return platform::sheet::Workbook::create(1);
    }
}

// Code 5 has no text of its own and reads "другое", like any code outside the list.
QString PaymentText(int oplat) {
    switch (oplat) {
    case 1:
        return QStringLiteral("ОМС");
    case 2:
        return QStringLiteral("бюджет");
    case 3:
        return QStringLiteral("платные услуги");
    case 4:
        return QStringLiteral("в т.ч. ДМС");
    case 6:
        return QStringLiteral("ВМП");
    case 7:
        return QStringLiteral("реабилитация");
    default:
        return QStringLiteral("другое");
    }
}

// The five parts are joined even when empty, so an empty `courp` leaves two spaces between house
// and flat.
QString JoinAddress(const QString& punct, const QString& strit, const QString& house,
                    const QString& courp, const QString& flat) {
    return QStringList{punct.trimmed(), strit.trimmed(), house.trimmed(), courp.trimmed(),
                       flat.trimmed()}
        .join(u' ');
}

void ShowText(const QString& text, QWidget* parent) {
    platform::ui::Message message;
    message.text = text;
    platform::ui::showMessage(message, parent);
}

} // namespace workbooks
