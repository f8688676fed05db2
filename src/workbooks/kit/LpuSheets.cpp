/*
 * Supplies the plan generators with an opened template, the texts and SQL conditions made from the
 * options, and a sheet for each institution. Both openers report a failure through run.talk and
 * return null, so a caller only tests the pointer and stops. LpuSheets copies sheet 1 for each
 * institution and records where the copy stands. It counts positions from its own list rather than
 * from the book, so one object serves one workbook.
 */
#include "workbooks/kit/LpuSheets.h"
#include "core/data/CodeSets.h"

#include "core/data/CommonU.h"
#include "platform/os/SystemInfo.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QDir>
#include <QRegularExpression>

namespace workbooks {

namespace {

QString shownPath(const GeneratorRun& run, const QString& name) {
    QString relative = name;
    relative.replace(u'\\', u'/');
    // A leading slash would make QDir::filePath treat the name as absolute and lose the templates
    // folder.
    while (relative.startsWith(u'/')) {
        relative.remove(0, 1);
    }
    return QDir::toNativeSeparators(QDir(run.excelPath).filePath(relative));
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> OpenCheckedTemplate(GeneratorRun& run,
                                                               const QString& name) {
    // This path serves the messages only; the search below receives the name as it was passed.
    const QString shown = shownPath(run, name);
    const QString found = platform::os::findTemplate(run.excelPath, name);
    if (found.isEmpty()) {
        run.talk.tell(QStringLiteral("Не найден шаблон ") + shown,
                      QStringLiteral("Не найден шаблон!"), NoticeKind::Error);
        return nullptr;
    }
    try {
        auto book = platform::sheet::Workbook::open(found);
        book->activate(book->sheet(1));
        return book;
    } catch (const platform::sheet::SheetError&) {
        run.talk.tell(QStringLiteral("Не удалось открыть файл Excel ") + shown,
                      QStringLiteral("Ошибка открытия файла!"), NoticeKind::Error);
        return nullptr;
    }
}

std::unique_ptr<platform::sheet::Workbook> OpenTemplateOrTell(GeneratorRun& run,
                                                              const QString& name) {
    try {
        auto book = platform::sheet::Workbook::openTemplate(run.excelPath, name);
        book->activate(book->sheet(1));
        return book;
    } catch (const platform::sheet::SheetError& error) {
        run.talk.tell(QString::fromUtf8(error.what()), QStringLiteral("Ошибка открытия файла"),
                      NoticeKind::Error);
        return nullptr;
    }
}

// Equal months give one name: March to March 2025 reads "Март 2025". The names come from the
// option texts, while the month numbers only decide which form is used.
QString PlanPeriodText(const AnalysisOptions& o, int workYear) {
    const QString year = QString::number(workYear);
    if (o.fromMonth != o.toMonth) {
        return o.fromText + QStringLiteral(" - ") + o.toText + u' ' + year;
    }
    return o.fromText + u' ' + year;
}

QString PlanCareTypeText(const AnalysisOptions& o) {
    // The three day-care boxes together get a collective title, which box 0 widens to all types.
    // Other choices are listed by name: boxes 0 and 2 give "Круглосуточный стационар, Стац.на
    // дому", and no box gives an empty text.
    if (o.cbTS[1] && o.cbTS[2] && o.cbTS[3]) {
        return o.cbTS[0] ? QStringLiteral("Все типы стационаров")
                         : QStringLiteral("Дневные стационары");
    }
    static const char* const names[] = {"Круглосуточный стационар", "Стац.при поликл.",
                                        "Стац.на дому", "Стац.при стационаре"};
    QStringList ticked;
    for (int k = 0; k < 4; ++k) {
        if (o.cbTS[k]) {
            ticked << QString::fromUtf8(names[k]);
        }
    }
    return ticked.join(QStringLiteral(", "));
}

// QDate is invalid for month 0, so a month must have been chosen before the period is used.
QDate PlanPeriodStart(const GeneratorRun& run) {
    return QDate(run.workYear, run.options.fromMonth, 1);
}

QDate PlanPeriodEnd(const GeneratorRun& run) {
    return core::LastDayOfMonth(run.options.toMonth, run.workYear);
}

// `head` must end with the opening parenthesis, since only the closing one is added here. The
// items "3", " 27 " and "x" give " and r.lpu in (3,27)".
QString LpuInFilter(const QStringList& selected, const QString& head) {
    QStringList ids;
    for (const QString& item : selected) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (ok) {
            ids << QString::number(id);
        }
    }
    // An empty list would leave "in ()", which is not valid SQL, so the whole condition is left
    // out and the query is not narrowed by institution.
    if (ids.isEmpty()) {
        return {};
    }
    return head + ids.join(u',') + u')';
}

// The first test wins when neither box is ticked, so that case selects the home territory, just as
// the local box alone does.
QString PolicyOriginFilter(const AnalysisOptions& o) {
    if (!o.cbInog) {
        return QStringLiteral(" and s.pol_obl='" SQL_HOME_TERRITORY "'");
    }
    if (!o.cbMest) {
        return QStringLiteral(" and s.pol_obl<>'" SQL_HOME_TERRITORY "'");
    }
    return {};
}

// Only 1 selects the cases not repeated; other values, -1 included, take the sum_mek condition.
QString SampleFilter(int rgTip) {
    return rgTip == 1 ? QStringLiteral(" and coalesce(s.pr_nov,0)=0")
                      : QStringLiteral(" and s.sum_mek is null");
}

// Neither box ticked gives 0, the same as the outside box alone.
int ReserveFundMode(bool outsideFund, bool insideFund) {
    if (outsideFund && insideFund) {
        return 2;
    }
    return insideFund ? 1 : 0;
}

QString UsableSheetName(platform::sheet::Workbook& book, const QString& wanted) {
    static const QRegularExpression forbidden(QStringLiteral("[:\\\\/?*\\[\\]]"));
    QString base = wanted;
    base.remove(forbidden);
    base = base.trimmed();
    // A name may not begin or end with an apostrophe either.
    while (base.startsWith(u'\'')) {
        base.remove(0, 1);
    }
    while (base.endsWith(u'\'')) {
        base.chop(1);
    }
    if (base.isEmpty()) {
        base = QStringLiteral("Лист");
    }
    // Trimming again after the cut removes a space that the 31-character limit may have left at
    // the end.
    QString name = base.left(31).trimmed();
    for (int n = 2; book.findSheet(name); ++n) {
        // The base is shortened by the suffix's length so that the whole still fits: " (2)" takes
        // 4 characters and leaves 27, " (10)" takes 5 and leaves 26.
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = base.left(31 - suffix.size()).trimmed() + suffix;
    }
    return name;
}

platform::sheet::Worksheet& LpuSheets::add(platform::sheet::Workbook& book, int id,
                                           const QString& name) {
    // Sheet 1 is the pattern and the copies follow it. With two institutions listed, `after` is 3
    // and the new copy becomes sheet 4. The sheets must keep this order while institutions are
    // being added.
    const int after = static_cast<int>(list_.size()) + 1;
    platform::sheet::Worksheet& copy = book.copySheetAfter(1, after);
    const QString trimmed = name.trimmed();
    copy.setName(
        UsableSheetName(book, u'(' + QString::number(id) + QStringLiteral(") ") + trimmed));
    list_.push_back({id, trimmed, after + 1});
    return copy;
}

// The pointer leads into the vector, so a later add may invalidate it. For a repeated id the first
// entry is returned, and null for an unknown one.
const LpuSheet* LpuSheets::find(int id) const {
    for (const LpuSheet& lpu : list_) {
        if (lpu.id == id) {
            return &lpu;
        }
    }
    return nullptr;
}

} // namespace workbooks
