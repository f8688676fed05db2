/*
 * Helpers shared by report windows: month choice and its checks, the institution grid, workbook
 * templates and short texts for cells. A window fills its combos with FillMonthCombo, reads them
 * with ChosenMonth, and passes the numbers through PeriodProblem before MonthRangeOf, which does
 * no checking of its own. BindLpuGrid ties a grid to the shared list LPUSQL, so moving in one
 * moves the other.
 */
#include "workbooks/deaths/ReportFormKit.h"

#include "core/data/CommonU.h"
#include "core/data/ZrDBaseU.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QDir>
#include <QIdentityProxyModel>
#include <QStringList>

namespace workbooks {

namespace {

// The institution list with the report forms' column titles.
class LpuGridTitles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the horizontal display titles of ID and NAME are replaced; other requests pass through.
    // It asks the source model for the field name, so setSourceModel has to come before the first
    // use.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field =
                sourceModel()->headerData(section, orientation, role).toString().toUpper();
            if (field == QStringLiteral("ID")) {
                return QStringLiteral("Код ЛПУ");
            }
            if (field == QStringLiteral("NAME")) {
                return QStringLiteral("Наименование ЛПУ");
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

QString shownPath(const QString& folder, const QString& name) {
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

} // namespace

// Gives the message to show, or nothing when the months are usable. The range is tested first, so
// a month left unchosen, which ChosenMonth returns as 0, asks for a period instead of complaining
// about the order. Months 5 and 3 fail on order; 4 and 4 pass as a single month.
std::optional<QString> PeriodProblem(int fromMonth, int toMonth) {
    if (fromMonth < 1 || fromMonth > 12 || toMonth < 1 || toMonth > 12) {
        return QString::fromUtf8(kChoosePeriod);
    }
    if (fromMonth > toMonth) {
        return QString::fromUtf8(kCheckMonthOrder);
    }
    return std::nullopt;
}

MonthRange MonthRangeOf(int fromMonth, int toMonth, int year) {
    const QDate first(year, fromMonth, 1);
    const QDate lastMonth(year, toMonth, 1);
    // Both ends belong to the range. Stepping to the next month and back one day finds the month's
    // length, leap years included: February 2024 goes to 1 March and back to 29 February. December
    // passes through 1 January of the next year.
    return {first, lastMonth.addMonths(1).addDays(-1)};
}

// The open MONTH list has the first word; a closed list, a missing row or a blank name falls back
// to the built-in month name.
QString MonthTitle(core::TZrDBase& zr, int month) {
    if (zr.MONTH != nullptr && zr.MONTH->isOpen()) {
        const QVariant name = zr.MONTH->lookup(QStringLiteral("ID"), month, QStringLiteral("NAME"));
        if (name.isValid() && !name.toString().trimmed().isEmpty()) {
            return name.toString().trimmed();
        }
    }
    return core::CapitalizeFirst(core::MonthName(month));
}

void FillMonthCombo(QComboBox* combo, core::TZrDBase& zr) {
    combo->clear();
    for (int m = 1; m <= 12; ++m) {
        combo->addItem(MonthTitle(zr, m), m);
    }
    combo->setMaxVisibleItems(13);
    // Qt selects the first item added to an empty combo, so the choice is cleared last. Without
    // this, January would look chosen by the user.
    combo->setCurrentIndex(-1);
}

int ChosenMonth(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// The column titles belong to owner, and the handlers keep a reference to zr, which therefore has
// to outlive both the grid and owner.
void BindLpuGrid(platform::widgets::DataGrid* grid, core::TZrDBase& zr, QWidget* owner) {
    auto* titles = new LpuGridTitles(owner);
    titles->setSourceModel(zr.LPUSQL->dataSource());
    grid->setModel(titles);
    for (int c = 0; c < titles->columnCount(); ++c) {
        // The field name comes from the source, not from titles, where NAME already reads as the
        // Russian heading and would no longer match.
        const QString field =
            zr.LPUSQL->dataSource()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        grid->setColumnHidden(c, field.compare(QStringLiteral("NAME"), Qt::CaseInsensitive) != 0);
    }
    grid->setCurrentSourceRow(zr.LPUSQL->currentRow());
    // The grid and the shared list move together, as the other windows
    // expect of the institution under the cursor.
    QObject::connect(grid, &platform::widgets::DataGrid::currentRowChanged, owner, [&zr](int row) {
        // The comparison ends the echo between the two handlers: once both sides stand on the same
        // row, neither moves the other. A negative row, meaning no current row, leaves the shared
        // list where it was.
        if (row >= 0 && row != zr.LPUSQL->currentRow()) {
            zr.LPUSQL->setCurrentRow(row);
        }
    });
    QObject::connect(zr.LPUSQL, &core::SharedList::scrolled, grid, [grid, &zr] {
        if (grid->currentSourceRow() != zr.LPUSQL->currentRow()) {
            grid->setCurrentSourceRow(zr.LPUSQL->currentRow());
        }
    });
}

// what() carries the bare path, while text_ holds the sentence for the user.
ReportTemplateMissing::ReportTemplateMissing(const QString& path)
    : std::runtime_error(path.toStdString()), text_(QStringLiteral("Не найден файл ") + path) {}

std::unique_ptr<platform::sheet::Workbook> OpenReportTemplate(const QString& folder,
                                                              const QString& name) {
    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        book = platform::sheet::Workbook::openTemplate(folder, name);
    } catch (const platform::sheet::SheetError&) {
        throw ReportTemplateMissing(shownPath(folder, name));
    }
    // Outside the try, so an error raised here keeps its own type and is not reported as a missing
    // template.
    book->activate(book->sheet(1));
    return book;
}

// Falls back to a new workbook only when the template could not be opened, so a caller cannot
// count on the template's headings being there.
std::unique_ptr<platform::sheet::Workbook> OpenReportTemplateOrNew(const QString& folder,
                                                                   const QString& name) {
    try {
        return OpenReportTemplate(folder, name);
    } catch (const ReportTemplateMissing&) {
        return platform::sheet::Workbook::create(1);
    }
}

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

QString DateText(const QDateTime& value) {
    if (!value.isValid()) {
        return {};
    }
    // Exact midnight is taken as a date without a time: 5 March 2024 00:00:00 gives "05.03.2024",
    // while 08:30 the same day gives "05.03.2024 08:30:00".
    if (value.time() == QTime(0, 0)) {
        return value.date().toString(QStringLiteral("dd.MM.yyyy"));
    }
    return value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace workbooks
