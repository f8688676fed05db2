/*
 * Reads one month's registers from the database and lays a list of such rows out on the first
 * sheet of a workbook. Reading runs one query twice, once per population, and turns the results
 * into rows of five texts: name, type of care, two amounts and a date. Writing parses those texts
 * back into numbers and dates, so the formats chosen while reading, two decimals with a point and
 * dd.MM.yyyy, have to match what the writing expects.
 */
#include "workbooks/summary/RegisterSummary.h"

#include "core/data/CodeSets.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "workbooks/kit/ReportFormKit.h"

namespace workbooks {

namespace {

// The name of the type of care takes the alias tip_stac, while its code becomes t_c, so TIP_STAC
// in the result is text. The left joins keep a register whose institution or type has no directory
// row. A tc of 0 switches the type filter off.
const char* const qSvod =
    "select r.lpu id, l.name, r.tip_stac t_c, st.name tip_stac, r.sum_sf sf, r.sum_dbf dbf,\r\n"
    "r.date_pr data\r\n"
    "from reports r\r\n"
    "left join lpu l on l.id = r.lpu\r\n"
    "left join stacionar st on st.id = r.tip_stac\r\n"
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.date_beg = :p_db\r\n"
                                         "and (r.tip_stac = :tc or :tc = 0)\r\n"
                                         "%inog\r\n"
                                         "order by r.lpu, r.tip_stac";

// A null amount becomes an empty text and stays a blank cell in the workbook, whereas a zero
// becomes "0.00" and is written as a number.
QString money(const platform::fb::ResultTable& t, int row, const char* field) {
    const int c = t.requireColumn(QLatin1String(field));
    return t.isNull(row, c) ? QString() : QString::number(t.number(row, c), 'f', 2);
}

} // namespace

RegisterSummary ReadRegisterSummary(platform::fb::Database& db,
                                    const RegisterSummaryOptions& options) {
    RegisterSummary summary;
    platform::fb::Query q(db, QString::fromLatin1(qSvod));
    // A register is found by the first day of its period. Month 0 would give an invalid QDate, so
    // a month has to be chosen before the call.
    q.setParam(QStringLiteral("p_db"), QDate(options.workYear, options.month, 1));
    q.setParam(QStringLiteral("tc"), options.careKind);
    const char* labels[] = {"Местное население", "Иногороднее население"};
    for (int origin = 0; origin < 2; ++origin) {
        // The loop index picks both the label and the OriginChoice value, so the order of the
        // labels must follow the values 0 and 1 of that enum.
        q.setMacro(QStringLiteral("inog"),
                   core::andOriginCondition(static_cast<core::OriginChoice>(origin),
                                            QStringLiteral("r.inogor")));
        const platform::fb::ResultTable t = q.open();
        // For every type both blocks are labelled; for one type a block
        // without registers is left out.
        if (options.careKind == 0 || t.rowCount() > 0) {
            summary.rows.append({QString::fromUtf8(labels[origin]), {}, {}, {}, {}});
        }
        for (int r = 0; r < t.rowCount(); ++r) {
            const int date = t.requireColumn(QStringLiteral("DATA"));
            summary.rows.append({t.text(r, QStringLiteral("NAME")).trimmed(),
                                 t.text(r, QStringLiteral("TIP_STAC")).trimmed(), money(t, r, "SF"),
                                 money(t, r, "DBF"),
                                 t.isNull(r, date)
                                     ? QString()
                                     : t.date(r, date).toString(QStringLiteral("dd.MM.yyyy"))});
            // Label rows are not counted: an empty month for careKind 0 gives two rows but
            // registers == 0.
            ++summary.registers;
        }
    }
    return summary;
}

QString SummaryCareText(int careKind) {
    switch (careKind) {
    case 1:
        return QStringLiteral("круглосуточным стационарам");
    case 2:
        return QStringLiteral("дневным при поликлинике стационарам");
    case 3:
        return QStringLiteral("стационарам на дому");
    case 4:
        return QStringLiteral("стационарам при стационарах");
    default:
        return QStringLiteral("всем типам стационаров");
    }
}

void WriteRegisterSummary(platform::sheet::Workbook& book, const QList<QStringList>& rows,
                          int careKind, const QString& monthText, int workYear,
                          const QString& headOfDepartment, const QDateTime& now) {
    platform::sheet::Worksheet& sheet = book.sheet(1);
    sheet.cell(1, 1).setText(QStringLiteral("Сводная таблица принятых реестров по ") +
                             SummaryCareText(careKind) + QStringLiteral(" на состояние базы от ") +
                             now.date().toString(QStringLiteral("dd.MM.yyyy")) + u' ' +
                             RunTimeText(now.time()));
    sheet.cell(2, 1).setText(QStringLiteral("за ") + monthText + QStringLiteral(" месяц ") +
                             QString::number(workYear) + QStringLiteral(" года"));
    int r = 4;
    for (const QStringList& cells : rows) {
        sheet.cell(r, 1).setText(cells.value(0));
        sheet.cell(r, 2).setText(cells.value(1));
        for (int c = 2; c <= 3; ++c) {
            if (!cells.value(c).isEmpty()) {
                sheet.cell(r, c + 1).setNumber(cells.value(c).toDouble());
            }
        }
        sheet.cell(r, 5).setDate(QDate::fromString(cells.value(4), QStringLiteral("dd.MM.yyyy")));
        // Nothing marks a label row explicitly; it is recognised by its empty second and third
        // cells.
        if (cells.value(1).isEmpty() && cells.value(2).isEmpty()) {
            sheet.cell(r, 1).setBold(true); // a population label
        }
        ++r;
    }
    // r is now the first free row. Three rows end with r = 7, giving the frame A4:E6 and the
    // signature in row 8; without rows the frame is skipped, since its range would run backwards
    // from A4 to E3.
    if (r > 4) {
        core::FrameRange(sheet, QStringLiteral("A4"), QStringLiteral("E%1").arg(r - 1));
    }
    sheet.cell(r + 1, 1).setText(QStringLiteral("Начальник отдела ____________ ") +
                                 headOfDepartment);
}

} // namespace workbooks
