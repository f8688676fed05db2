#include "workbooks/diag/Morbidity.h"
#include "core/data/CodeSets.h"
#include "core/data/LpuSql.h"

#include "workbooks/kit/GeneratorRun.h"

#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"

#include <QDir>

namespace workbooks {

namespace {

// Sheets of accepted registers per institution; a register without sheets
// adds nothing. An institution the book lacks counts in the whole region;
// no group or mark can choose it. Its book row is read once an institution,
// after grouping: a join would look it up for every sheet.
constexpr const char* kLpuList = "select r.LPU as ID,\n"
                                 "  (select b.ID from LPU b where b.ID = r.LPU) as BOOK_ID,\n"
                                 "  (select b.NAME from LPU b where b.ID = r.LPU) as NAME,\n"
                                 "  (select b.FNAME from LPU b where b.ID = r.LPU) as FNAME,\n"
                                 "  count(m.ID) as ALL_CNT\n"
                                 "from REPORTS r\n"
                                 "%LPUJOIN\n"
                                 "left join MTL m on m.REPN = r.REPN\n"
                                 "where %LPU r.DATE_BEG between :p_DB and :p_DE\n"
                                 "and " SQL_ACCEPTED_REGISTER("r.") "\n"
                                                                    "group by r.LPU\n"
                                                                    "order by r.LPU";

// The same sheets counted for every diagnosis group at once: one pass over
// the period's sheets, each group a column of its own (%GROUPS), since a
// pass per group reads every sheet of the year once for each group.
// The book is joined as in the list, never for every sheet of the region.
constexpr const char* kGroupCounts = "select r.LPU %GROUPS\n"
                                     "from REPORTS r\n"
                                     "%LPUJOIN\n"
                                     "join MTL m on m.REPN = r.REPN\n"
                                     "where %LPU r.DATE_BEG between :p_DB and :p_DE\n"
                                     "and " SQL_ACCEPTED_REGISTER("r.") "\n"
                                                                        "group by r.LPU\n"
                                                                        "order by r.LPU";

// Room for any item the book may hold; the diagnosis column is shorter, so
// an item is given its own type rather than the column's.
constexpr int kItemLength = 2000;

QString joinNumbers(const std::set<int>& numbers) {
    QStringList texts;
    for (int n : numbers) {
        texts << QString::number(n);
    }
    return texts.join(u',');
}

} // namespace

QString LpuCondition(const LpuChoice& choice) {
    if (choice.wholeRegion) {
        return {};
    }
    QStringList parts;
    if (!choice.groups.empty()) {
        parts << QStringLiteral("lpu.LPU_GRPS in (%1)").arg(joinNumbers(choice.groups));
    }
    if (!choice.marked.empty()) {
        parts << QStringLiteral("lpu.ID in (%1)").arg(joinNumbers(choice.marked));
    }
    if (parts.isEmpty()) {
        // Nothing chosen selects nothing rather than everything.
        return QStringLiteral("1 = 0 and ");
    }
    return QStringLiteral("(%1) and ").arg(parts.join(QStringLiteral(" or ")));
}

QStringList SplitMkbList(const QString& list) {
    QStringList items;
    for (const QString& part : list.split(u',')) {
        const QString item = part.trimmed().toUpper();
        if (!item.isEmpty()) {
            items << item;
        }
    }
    return items;
}

DiagCondition BuildDiagCondition(const QStringList& items, const QString& tag) {
    DiagCondition condition;
    QStringList alternatives;
    for (int i = 0; i < items.size(); ++i) {
        const QString& item = items.at(i);
        const int dash = item.indexOf(u'-');
        if (dash >= 0) {
            const QString from = QStringLiteral("%1%2_from").arg(tag).arg(i);
            const QString to = QStringLiteral("%1%2_to").arg(tag).arg(i);
            alternatives << QStringLiteral("(m.STAC_DIAG between cast(:%1 as varchar(%3)) and "
                                           "cast(:%2 as varchar(%3)))")
                                .arg(from, to)
                                .arg(kItemLength);
            condition.params.insert(from, item.left(dash).trimmed());
            // The upper code stands for its whole category: I25 takes in I25.9.
            condition.params.insert(to, item.mid(dash + 1).trimmed() + u'9');
        } else {
            const QString prefix = QStringLiteral("%1%2").arg(tag).arg(i);
            alternatives << QStringLiteral("(m.STAC_DIAG starting with cast(:%1 as varchar(%2)))")
                                .arg(prefix)
                                .arg(kItemLength);
            condition.params.insert(prefix, item);
        }
    }
    condition.sql = alternatives.isEmpty()
                        ? QStringLiteral("(1 = 0)")
                        : QStringLiteral("(%1)").arg(alternatives.join(QStringLiteral(" or ")));
    return condition;
}

QList<DiagGroup> ReadDiagGroups(platform::fb::Database& db) {
    platform::fb::Query query(db, QStringLiteral("select NAME, MKB from DIAGNOZ order by ID"));
    const platform::fb::ResultTable rows = query.open();
    QList<DiagGroup> groups;
    for (int r = 0; r < rows.rowCount(); ++r) {
        groups.append({rows.text(r, 0).trimmed(), rows.text(r, 1)});
    }
    return groups;
}

MorbidityResult ComputeMorbidity(platform::fb::Database& db, const MorbidityRequest& request,
                                 const std::function<void()>& idle) {
    MorbidityResult result;
    const QString lpuCondition = LpuCondition(request.lpus);

    platform::fb::Query lpus(db, QString::fromLatin1(kLpuList));
    // The book is joined only for a choice of groups or institutions,
    // which never takes an institution it lacks.
    const QString lpuJoin =
        lpuCondition.isEmpty() ? QString() : QStringLiteral("join LPU lpu on lpu.ID = r.LPU");
    lpus.setMacro(QStringLiteral("LPU"), lpuCondition);
    lpus.setMacro(QStringLiteral("LPUJOIN"), lpuJoin);
    lpus.setParam(QStringLiteral("p_DB"), request.from);
    lpus.setParam(QStringLiteral("p_DE"), request.to);
    const platform::fb::ResultTable list = lpus.open();
    for (int r = 0; r < list.rowCount(); ++r) {
        MorbidityInstitution institution;
        institution.id = static_cast<int>(list.integer(r, QStringLiteral("ID")));
        institution.name = list.text(r, QStringLiteral("FNAME")).trimmed();
        if (institution.name.isEmpty()) {
            institution.name = list.text(r, QStringLiteral("NAME")).trimmed();
        }
        if (list.isNull(r, list.requireColumn(QStringLiteral("BOOK_ID")))) {
            institution.name = core::MissingLpuCaption(institution.id);
        }
        institution.sheets = list.integer(r, QStringLiteral("ALL_CNT"));
        result.sheets += institution.sheets;
        result.institutions.push_back(institution);
    }
    if (result.institutions.empty()) {
        return result;
    }

    // The group counts take the same institutions as the list: the same
    // condition, not a list of their codes, so that any number of them fits.
    if (request.groups.isEmpty()) {
        return result;
    }
    QString columns;
    QVariantMap params;
    for (qsizetype g = 0; g < request.groups.size(); ++g) {
        const DiagCondition diag = BuildDiagCondition(SplitMkbList(request.groups.at(g).mkb),
                                                      QStringLiteral("g%1d").arg(g));
        columns += QStringLiteral(", sum(iif(%1, 1, 0)) as G%2").arg(diag.sql).arg(g);
        params.insert(diag.params);
    }
    platform::fb::Query counts(db, QString::fromLatin1(kGroupCounts));
    counts.setMacro(QStringLiteral("LPU"), lpuCondition);
    counts.setMacro(QStringLiteral("LPUJOIN"), lpuJoin);
    counts.setMacro(QStringLiteral("GROUPS"), columns);
    counts.setParam(QStringLiteral("p_DB"), request.from);
    counts.setParam(QStringLiteral("p_DE"), request.to);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        counts.setParam(it.key(), it.value());
    }
    const platform::fb::ResultTable rows = counts.open();
    for (qsizetype g = 0; g < request.groups.size(); ++g) {
        MorbidityGroupResult groupResult;
        groupResult.name = request.groups.at(g).name;
        const int column = static_cast<int>(g) + 1;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // An institution without a sheet of the group has no count, as
            // when each group was counted apart.
            const qint64 count = rows.integer(r, column);
            if (count > 0) {
                groupResult.counts.insert(static_cast<int>(rows.integer(r, 0)), count);
                groupResult.total += count;
            }
        }
        result.groups.push_back(std::move(groupResult));
        if (idle) {
            idle();
        }
    }
    return result;
}

std::optional<double> MorbidityShare(qint64 count, qint64 base) {
    if (base == 0) {
        return std::nullopt;
    }
    const double share = static_cast<double>(count) * 100.0 / static_cast<double>(base);
    return QString::number(share, 'g', 3).toDouble();
}

QString MorbidityTitle(const QString& fromMonth, const QString& toMonth, int workYear) {
    return QStringLiteral("Заболеваемость жителей Тальмирской области за %1-%2 %3г.")
        .arg(fromMonth, toMonth)
        .arg(workYear);
}

std::unique_ptr<platform::sheet::Workbook> MakeMorbidityWorkbook(const MorbidityResult& result,
                                                                 const QString& templates,
                                                                 const QString& title) {
    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        book = platform::sheet::Workbook::openTemplate(templates,
                                                       QString::fromLatin1(kMorbidityTemplate));
    } catch (const platform::sheet::SheetError&) {
        throw TemplateMissing(QDir::toNativeSeparators(
            QDir(templates).filePath(QString::fromLatin1(kMorbidityTemplate))));
    }
    platform::sheet::Worksheet& sheet = book->sheet(1);
    book->activate(sheet);
    sheet.cell(1, 4).setText(title);

    constexpr int kFirstRow = 5;
    struct Place {
        int row;
        qint64 sheets;
    };
    QMap<int, Place> placeOf; // by institution id
    int row = kFirstRow;
    int number = 0;
    for (const MorbidityInstitution& institution : result.institutions) {
        sheet.cell(row, 1).setNumber(++number);
        sheet.cell(row, 2).setText(institution.name);
        placeOf.insert(institution.id, {row, institution.sheets});
        ++row;
    }
    const int totalRow = row + 1;
    const int lastColumn = 2 + 2 * static_cast<int>(result.groups.size());
    sheet.cell(totalRow, 2).setText(QStringLiteral("ИТОГО:"));

    int column = 3;
    for (const MorbidityGroupResult& group : result.groups) {
        sheet.cell(3, column).setText(group.name);
        sheet.range(3, column, 3, column + 1).merge();
        sheet.cell(4, column).setText(QStringLiteral("к-во человек"));
        sheet.cell(4, column + 1).setText(QStringLiteral("% (от всего пролеченных)"));
        for (auto it = group.counts.cbegin(); it != group.counts.cend(); ++it) {
            // A code outside the list has no row of its own: it must not land
            // in the heading.
            const auto place = placeOf.constFind(it.key());
            if (place == placeOf.cend()) {
                continue;
            }
            sheet.cell(place->row, column).setNumber(static_cast<double>(it.value()));
            if (const auto share = MorbidityShare(it.value(), place->sheets)) {
                sheet.cell(place->row, column + 1).setNumber(*share);
            }
        }
        // Three significant digits shown as they are: 33.3, 0.125, 40.0.
        sheet.range(kFirstRow, column + 1, totalRow, column + 1)
            .setNumberFormat(QStringLiteral("0.0##"));
        sheet.cell(totalRow, column).setNumber(static_cast<double>(group.total));
        if (const auto share = MorbidityShare(group.total, result.sheets)) {
            sheet.cell(totalRow, column + 1).setNumber(*share);
        }
        column += 2;
    }

    const auto heading = sheet.range(3, 1, 4, std::max(lastColumn, 2));
    heading.setBold(true);
    heading.setWrapText(true);
    heading.setHorizontalAlignment(platform::sheet::HAlign::Center);
    heading.setVerticalAlignment(platform::sheet::VAlign::Center);
    if (lastColumn >= 3) {
        sheet.range(5, 3, totalRow, lastColumn)
            .setHorizontalAlignment(platform::sheet::HAlign::Right);
    }
    sheet.range(3, 1, totalRow, std::max(lastColumn, 2)).frame();
    sheet.range(totalRow, 1, totalRow, std::max(lastColumn, 2)).setBold(true);
    sheet.select(platform::sheet::CellRect{3, 2, 3, 2});
    return book;
}

} // namespace workbooks
