/*
 * Lists the service rows of one code for one institution and period, one line per row with the
 * patient, the quantity and the sheet's cost, and adds a total line. The public entry points
 * differ only in the ServiceKind they hand to makeServiceSummary. When nothing is found, a second
 * statement over the same registers decides which warning is shown, and no workbook is made. Both
 * statements take their common values from setParams, so they look at the same registers.
 */
#include "workbooks/services/ServiceSummary.h"

#include "core/data/CodeSets.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

namespace workbooks {

namespace {

using platform::fb::Query;
using platform::fb::ResultTable;
using platform::sheet::Worksheet;

// What sets one summary apart from another. The pointers refer to string literals, so nothing has
// to be freed.
struct ServiceKind {
    // Compared for equality with mtlusl.uslug and converted as Latin-1, unlike the two texts
    // below, which are UTF-8.
    const char* code;
    const char* heading; // written over the template's; nullptr keeps it
    // Shown when the period has accepted registers but none holds the service.
    const char* notFound;
};

const ServiceKind kFaco{"A1626093", nullptr,
                        "В принятых за выбранный период отчетах нет ни одной услуги "
                        "факоэмульсификации"};
const ServiceKind kHim{"*", "Свод по химиотерапии",
                       "В принятых за выбранный период отчетах нет ни одной услуги "
                       "химиотерапии"};

// Binds only the names that occur in both statements; uslug is added by the caller because
// SvodRegisters has no such parameter.
void setParams(Query& query, const GeneratorRun& run) {
    query.setParam(QStringLiteral("lpu"), run.lpuId);
    query.setParam(QStringLiteral("ds"), run.context.periodStart);
    query.setParam(QStringLiteral("de"), run.context.periodEnd);
    query.setMacro(QStringLiteral("ing"), OriginCondition(run.options.rgIng));
}

void warn(GeneratorRun& run, const QString& text) {
    run.talk.tell(text, QStringLiteral("Внимание"), NoticeKind::Warning);
}

// Returns nullptr after telling the user when there are no rows, so a caller needs no message of
// its own. Past that point at least one row is certain, and the total formula depends on it.
std::unique_ptr<platform::sheet::Workbook> makeServiceSummary(GeneratorRun& run,
                                                              const ServiceKind& kind) {
    Query query(run.db, QString::fromLatin1(SvodUslug));
    setParams(query, run);
    query.setParam(QStringLiteral("uslug"), QString::fromLatin1(kind.code));
    const ResultTable rows = query.open();
    if (rows.rowCount() == 0) {
        // Tell an empty period from a period whose registers hold no such
        // service.
        Query registers(run.db, QString::fromLatin1(SvodRegisters));
        setParams(registers, run);
        // A count without grouping yields exactly one row even when no register matches, so row 0
        // can be read unchecked.
        const bool accepted = registers.open().integer(0, 0) > 0;
        warn(run,
             accepted ? QString::fromUtf8(kind.notFound) : QString::fromUtf8(kNoAcceptedRegisters));
        return nullptr;
    }

    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\T59.xlt"));
    Worksheet& sheet = book->activeSheet();
    if (kind.heading != nullptr) {
        sheet.cell(1, 1).setText(QString::fromUtf8(kind.heading));
    }
    sheet.cell(2, 1).setText(run.lpuName.trimmed() + u' ' + PopulationText(run.options.rgIng));
    sheet.cell(3, 1).setText(QStringLiteral("За период: ") + run.options.fromText +
                             QStringLiteral(" - ") + run.options.toText + u' ' +
                             QString::number(run.workYear) + QStringLiteral("г."));
    // Looked up by name, so the select list may be reordered, but renaming a column there must be
    // followed here.
    const int family = rows.requireColumn(QStringLiteral("FAMILY"));
    const int name = rows.requireColumn(QStringLiteral("NAME"));
    const int father = rows.requireColumn(QStringLiteral("FATHER"));
    const int dr = rows.requireColumn(QStringLiteral("DR"));
    const int kolvo = rows.requireColumn(QStringLiteral("KOLVO"));
    const int cost = rows.requireColumn(QStringLiteral("OCNCOST"));
    int row = 7;
    for (int r = 0; r < rows.rowCount(); ++r, ++row) {
        sheet.cell(row, 1).setNumber(r + 1);
        sheet.cell(row, 2).setText(rows.text(r, family).trimmed());
        sheet.cell(row, 3).setText(rows.text(r, name).trimmed());
        sheet.cell(row, 4).setText(rows.text(r, father).trimmed());
        // Null values leave the cell as it is, so a missing birth date, quantity or cost isn't
        // written as a value.
        if (!rows.isNull(r, dr)) {
            sheet.cell(row, 5).setDate(rows.date(r, dr));
        }
        if (!rows.isNull(r, kolvo)) {
            sheet.cell(row, 6).setNumber(rows.number(r, kolvo));
        }
        if (!rows.isNull(r, cost)) {
            sheet.cell(row, 7).setNumber(rows.number(r, cost));
        }
    }
    sheet.range(7, 5, row, 5).setNumberFormat(QStringLiteral("dd.mm.yyyy"));
    // Begins one line above the first patient and includes the total line.
    sheet.range(6, 1, row, 7).frame();
    sheet.cell(row, 1).setText(QStringLiteral("ИТОГО"));
    sheet.range(row, 1, row, 5).setBold(true);
    sheet.range(row, 6, row, 7)
        .setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(rows.rowCount()));
    return book;
}

} // namespace

// Each service row joins its own sheet (the sheet's number within the
// case), so that a case with several sheets for a service lists each of its
// services once.
const char* const SvodUslug =
    "select s.id_ill, s.family, s.name, s.father, s.dr, mu.kolvo, m.ocncost "
    "from stacion s "
    "join mtl m on m.id_ill = s.id_ill "
    "join mtlusl mu on mu.id_ill = m.id_ill and mu.nom_mtl = m.nom_mtl "
    "join reports r on mu.repn = r.repn "
    "where m.vidmtl = 1 and m.oplat = 1 and mu.uslug = :uslug "
    "and " SQL_ACCEPTED_REGISTER("r.") " and r.date_beg >= :ds and r.date_end <= :de "
                                       "and r.lpu = :lpu %ing "
                                       "order by r.date_beg, s.id_ill, m.nom_mtl, mu.id";

// Its conditions on the register repeat those of SvodUslug and have to change with them, or the
// warning would speak of other registers than the ones searched. A register counts when it lies
// wholly within the period.
const char* const SvodRegisters =
    "select count(*) from reports r "
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.date_beg >= :ds "
                                         "and r.date_end <= :de and r.lpu = :lpu %ing";

// Fills %ing in both statements, so each must call the reports table r.
QString OriginCondition(int rgIng) {
    return core::andOriginCondition(OriginOfRadio(rgIng), QStringLiteral("r.inogor"));
}

std::unique_ptr<platform::sheet::Workbook> MakeFacoSvod(GeneratorRun& run) {
    return makeServiceSummary(run, kFaco);
}

std::unique_ptr<platform::sheet::Workbook> MakeHimSvod(GeneratorRun& run) {
    return makeServiceSummary(run, kHim);
}

} // namespace workbooks
