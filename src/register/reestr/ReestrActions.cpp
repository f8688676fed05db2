// The register's commands that leave it: the print of the marked cases, the
// cost certificates, the error file, the representative's data, the jumps
// into the reference books and the patient search.

#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/os/Launcher.h"
#include "platform/os/SystemInfo.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "register/filter/FilterText.h"
#include "register/reestr/FormReestrU.h"
#include "register/reestr/ReestrPrint.h"
#include "register/reestr/uParents.h"
#include "register/search/FormMovePlsU.h"

#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>

namespace reg {

namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// Cuts a first name or patronymic down to its first letter and a dot. Blank text gives an empty
// string, so a case without a patronymic prints no stray dot. The letter's case is kept as stored.
QString initial(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : t.left(1) + QLatin1Char('.');
}

// The printed values of a number: nothing for a null one.
QVariant positiveOrNull(const QVariant& value) {
    // The original variant is returned, not the converted double, so the cell keeps its type.
    // Zero, negative numbers and text that is not a number all become an invalid QVariant, which
    // stands for an empty cell.
    return value.toDouble() > 0 ? value : QVariant();
}

// A null value, or one that does not convert to a date, gives an empty string instead of a broken
// date.
QString textOfDate(const QVariant& value) {
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The bounds are kept as text ready for printing. An empty string means that side is open.
struct Range {
    QString from;
    QString to;
    bool isEmpty() const { return from.isEmpty() && to.isEmpty(); }
};

// Dates are tested by their exact type because QVariant's own text form of a date is ISO, not the
// day-first form used in the print.
QString shownValue(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDate) {
        return textOfDate(value);
    }
    return value.toString().trimmed();
}

// Reduces a column filter to one "from" and "to" pair. A filter that is missing or not active
// gives an empty range, so callers can use the result without checking first.
Range rangeOf(const ClientFilters& filters, const QString& name) {
    Range range;
    if (!filters.contains(name)) {
        return range;
    }
    // The name is known to be present here, so the non-const [] only looks it up. The cast is
    // needed because the filters come in by const reference while the entry is taken as a mutable
    // one.
    ClientFilter& filter = const_cast<ClientFilters&>(filters)[name];
    if (!filter.isActive()) {
        return range;
    }
    // For each side the first fitting term wins, across all lines. Terms >= 5 and <= 10 give "5"
    // and "10"; a later >= 7 changes nothing.
    for (const QList<FilterTerm>& line : filter.terms()) {
        for (const FilterTerm& term : line) {
            if (term.op == FilterTerm::Op::GreaterEqual && range.from.isEmpty()) {
                range.from = shownValue(term.value);
            } else if ((term.op == FilterTerm::Op::LessEqual || term.op == FilterTerm::Op::Less) &&
                       range.to.isEmpty()) {
                // A strict < is shown with the same number as <=, so < 100 also prints 100 as the
                // upper bound.
                range.to = shownValue(term.value);
            } else if (term.op == FilterTerm::Op::Equal && range.from.isEmpty()) {
                // Equality closes the range on both sides: = 7 gives "7" to "7". It is ignored
                // once a lower bound is set.
                range.from = range.to = shownValue(term.value);
            }
        }
    }
    return range;
}

// Works back from the SQL fragment in the selection to a phrase for the header. A diagnosis range
// is looked for first, then a count of accompanying diseases; a fragment that fits neither gives
// no text.
QString mkbDescription(const FilterSelection& selection) {
    const QString macro = selection.mkb;
    if (macro.trimmed().isEmpty()) {
        return {};
    }
    const QString from = selection.params.value(QLatin1String(flt::kMkbFrom)).toString();
    const QString to = selection.params.value(QLatin1String(flt::kMkbTo)).toString();
    // The phrase ends with "; " as the other descriptions here do, so they can follow one another.
    // With bounds I10 and I15 the main diagnosis reads "По основному заболеванию от I10 до I15; ".
    const QString range = from + QStringLiteral(" до ") + to + QStringLiteral("; ");
    // Which diagnosis the range is of, by the fragment the selection made.
    static const std::pair<const char*, const char*> ofDiagnosis[] = {
        {"mtl.STAC_DIAG >=", "По основному заболеванию от "},
        {"mtl.ACCOMP1 between", "По сопутствующему заболеванию от "},
        {"mtl.COMP1 between", "По осложнению от "},
    };
    for (const auto& [fragment, text] : ofDiagnosis) {
        // The fragments are plain ASCII, so Latin-1 is enough for the search, while the Russian
        // phrases must be decoded as UTF-8.
        if (macro.contains(QLatin1String(fragment))) {
            return QString::fromUtf8(text) + range;
        }
    }
    const QList<QPair<QString, QString>> counts{
        {QStringLiteral("0"), QStringLiteral("Без сопутствующих заболеваний; ")},
        {QStringLiteral("1"), QStringLiteral("C 1 сопутствующим заболеванием; ")},
        {QStringLiteral("2"), QStringLiteral("C 2 сопутствующим заболеванием; ")},
        {QStringLiteral("3"), QStringLiteral("C 3 сопутствующим заболеванием; ")},
        {QStringLiteral("?"), QStringLiteral("С сопутствующими заболеваниями; ")},
    };
    for (const auto& [item, text] : counts) {
        // Builds the fragment anew for each count and compares it with the whole macro, so the SQL
        // wording stays in MkbFragment alone and needs no copy here.
        if (flt::MkbFragment(flt::MkbMode::AccompanyingCount, {}, {}, item).text ==
            macro.trimmed()) {
            return text;
        }
    }
    return {};
}

// Tries the most specific evidence first: a parameter with the code, then one with the digits,
// then the wording of the SQL itself. The first hit returns, so only one phrase is ever printed.
QString mesDescription(const FilterSelection& selection) {
    const QString macro = selection.mes;
    if (macro.trimmed().isEmpty()) {
        return {};
    }
    const QVariantMap& params = selection.params;
    // The presence of the parameter decides, not its value, so a code left in params takes
    // precedence over whatever else the macro says.
    if (params.contains(QLatin1String(flt::kMesCode))) {
        return QStringLiteral("МЭС: ") + params.value(QLatin1String(flt::kMesCode)).toString() +
               QStringLiteral("; ");
    }
    if (params.contains(QLatin1String(flt::kMesDigits))) {
        // Strips one character from each end of the stored value, so "abcd" would print as "bc".
        // The value must be at least two characters long, because chopped(1) needs a character
        // left after mid(1).
        return QStringLiteral("МЭС: 2 и 3 цифры ") +
               params.value(QLatin1String(flt::kMesDigits)).toString().mid(1).chopped(1) +
               QStringLiteral("; ");
    }
    // Captures the factor between "mtl.KD < " and " *". The spaces are part of the match, so the
    // macro must be spelled exactly this way to be recognised.
    static const QRegularExpression shorter(QStringLiteral("mtl\\.KD < ([0-9.eE+-]+) \\*"));
    if (const auto match = shorter.match(macro); match.hasMatch()) {
        const double percent = match.captured(1).toDouble() * 100;
        // Six significant digits hide binary rounding: a factor of 0.55 times 100 is slightly
        // above 55 as a double but prints as 55%.
        return QStringLiteral("МЭС: срок меньше %1% МЭС; ").arg(QString::number(percent, 'g', 6));
    }
    // The first fragment the selection holds decides.
    static const std::pair<const char*, const char*> byFragment[] = {
        {"mtl.KD >= 0.9", "МЭС: срок меньше на 10%; "},
        {"mtl.KD > 1*", "МЭС: срок от 0 до 50%; "},
        {"mtl.KD > 1.50", "МЭС: срок больше на 50%; "},
        {"mes.KOD is not null", "МЭС: только с МЭС; "},
        {"mes.KOD is null", "МЭС: отсутствие МЭС; "},
        {"mtl.KD = ", "МЭС: срок равен МЭС; "},
    };
    for (const auto& [fragment, text] : byFragment) {
        // This is a literal search, sensitive to spaces and case. Any change to the wording that
        // fills selection.mes must be repeated in the table above, or the phrase disappears from
        // the header.
        if (macro.contains(QLatin1String(fragment))) {
            return QString::fromUtf8(text);
        }
    }
    return {};
}

// Takes the items of the first "in (...)" list in the fragment: "X in (1, 2,3)" gives "1", "2" and
// "3". Without such a list the result is empty, while an empty pair of brackets gives one empty
// string.
QStringList numbersIn(const QString& macro) {
    static const QRegularExpression list(QStringLiteral("in \\(([^)]*)\\)"));
    const auto match = list.match(macro);
    if (!match.hasMatch()) {
        return {};
    }
    QStringList numbers = match.captured(1).split(QLatin1Char(','));
    for (QString& n : numbers) {
        n = n.trimmed();
    }
    return numbers;
}

} // namespace

// Combines two sources: the filter dialog's Selection, whose SQL fragments are turned back into
// words, and the column Filters, read through rangeOf. It reads the database only when an insurer
// filter has a value to name.
SelectionParts TFormReestr::DescribeSelection() {
    SelectionParts p;
    p.interrupt = Selection.interrupt;
    p.intensive = Selection.intensive;
    p.kuracia = Selection.kuracia;
    p.mkb = mkbDescription(Selection);
    p.mes = mesDescription(Selection);
    // The profile is available only inside the SQL fragment, so its digits are cut out: "PR_OMS =
    // 12" gives "12". Without a match p.profile stays as it was constructed.
    static const QRegularExpression profile(QStringLiteral("PR_OMS = (\\d+)"));
    if (const auto match = profile.match(Selection.prof); match.hasMatch()) {
        p.profile = match.captured(1);
    }
    p.results = numbersIn(Selection.result);
    p.ishods = numbersIn(Selection.ishod);
    // Only the presence of the fragment matters here; its wording is not examined.
    p.diagnosisMismatch = !Selection.mesStac.trimmed().isEmpty();
    // The column filters shown as a range, "from" and "to".
    static const struct {
        // Each row ties a filter name to the two fields it fills through pointers to members, so a
        // further range filter needs just one more row.
        const char* filter;
        QString SelectionParts::*from;
        QString SelectionParts::*to;
    } ranges[] = {
        {"fltSERIA", &SelectionParts::seriaFrom, &SelectionParts::seriaTo},
        {"fltNUMBER", &SelectionParts::numberFrom, &SelectionParts::numberTo},
        {"fltNOMIB", &SelectionParts::nomibFrom, &SelectionParts::nomibTo},
        {"fltDR", &SelectionParts::birthFrom, &SelectionParts::birthTo},
        {"fltMTL", &SelectionParts::mtlFrom, &SelectionParts::mtlTo},
        {"fltKD", &SelectionParts::kdFrom, &SelectionParts::kdTo},
        {"fltCOST", &SelectionParts::costFrom, &SelectionParts::costTo},
    };
    for (const auto& range : ranges) {
        const Range shown = rangeOf(Filters, QString::fromLatin1(range.filter));
        // The member access binds tighter than .*, so this reads as p.*(range.from). A filter that
        // is not set writes empty strings to both fields.
        p.*range.from = shown.from;
        p.*range.to = shown.to;
    }
    // Only the lower side is taken, which an equality term fills as well; a filter with just an
    // upper bound leaves the family name empty.
    p.family = rangeOf(Filters, QStringLiteral("fltFAMILY")).from;
    // The sex filter holds POL: 1 men, 2 women.
    const QString sex = rangeOf(Filters, QStringLiteral("fltPOL")).from;
    // Any other text, including an empty one from an inactive filter, leaves p.sex at its initial
    // value.
    if (sex == QLatin1String("1")) {
        p.sex = 1;
    } else if (sex == QLatin1String("2")) {
        p.sex = 2;
    }
    // The filter holds the company's code, while the header should show its name, hence the lookup
    // below.
    const QString insurer = rangeOf(Filters, QStringLiteral("fltCOMP_NAME")).from;
    if (!insurer.isEmpty()) {
        Query name(zrDBase_.MainSDB(),
                   QStringLiteral("select COMP_NAME from COMPANY where COMP_CODE = :code"));
        name.setParam(QStringLiteral("code"), insurer);
        const auto found = name.open();
        // A code that COMPANY does not know is printed as the code itself, so the selection is
        // still mentioned.
        p.insurer = found.rowCount() > 0 ? found.text(0, 0).trimmed() : insurer;
    }
    return p;
}

// Checks the marks, opens the template, collects the header, then builds one line per printable
// sheet of each marked case and writes them all at once. Each early return gives an empty string
// after telling the user why.
QString TFormReestr::PrintReestr() {
    const QList<int> rows = shownRows();
    // The marks are checked against the shown rows, not by MarkedList's count, because a marked
    // case may be hidden by a client filter and then it is not printed.
    const bool anyMarked = std::any_of(rows.begin(), rows.end(), [this](int source) {
        return MarkedList.contains(valueAt(source, QStringLiteral("ID_ILL")).toLongLong());
    });
    if (!anyMarked) {
        ui::information(QStringLiteral("Не отмечено ни одного случая. Отметьте случаи для печати."),
                        QStringLiteral("Информация"), this);
        return {};
    }
    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        // The template is opened before any query runs, so a missing or unreadable one stops the
        // print at once.
        book = platform::sheet::Workbook::openTemplate(core::runState().excelPath(),
                                                       QStringLiteral("t33.xlt"));
    } catch (const std::exception&) {
        ui::error(QStringLiteral("Печать невозможна"), QStringLiteral("Ошибка"), this);
        return {};
    }
    const core::ReportList* all = zrDBase_.ReportsAll();
    ReestrPrintHeader header;
    header.lpu = LabelLPU->text();
    {
        Query ogrn(zrDBase_.MainSDB(), QStringLiteral("select OGPH from lpu where id=:id"));
        ogrn.setParam(QStringLiteral("id"), all->value(QStringLiteral("LPU")));
        const auto found = ogrn.open();
        header.ogrn = found.rowCount() > 0 ? found.text(0, 0).trimmed() : QString();
    }
    header.typeOfCare = LabelTS->text();
    header.month = LabelM->text();
    header.year = core::runState().workYear();
    header.inog = all->value(QStringLiteral("INOG")).toString();
    header.selection = SelectionText(DescribeSelection());

    // A column appears only when the register is not restricted by that condition, since otherwise
    // its value would be the same on every line. The order and the conditions must match those
    // that fill line.optional below, or values land under the wrong captions.
    QStringList optionalCaptions;
    if (!Conditions.CondLPU) {
        optionalCaptions << QStringLiteral("ЛПУ");
    }
    if (!Conditions.CondTS) {
        optionalCaptions << QStringLiteral("ТС");
    }
    if (!Conditions.CondOplat) {
        optionalCaptions << QStringLiteral("Оплата");
    }
    optionalCaptions << QStringLiteral("СМО");

    // The work year switches the set of sums: from 2012 on the cost is taken per sheet and
    // ONECH_COST is deducted; up to 2011 the cost of the whole case is used.
    const bool afterReform = core::runState().workYear() > 2011;
    const bool mesSelected = !macroText(QStringLiteral("m_mes")).trimmed().isEmpty();
    // The queries are created once, outside the loop, and get new parameters for each case or
    // sheet.
    Query sheets(zrDBase_.MainSDB(), QString::fromUtf8(reestrsql::ReestrSQLMTL));
    Query sheetSums(zrDBase_.MainSDB(),
                    afterReform ? QStringLiteral("select m.ocncost, m.onech_cost, m.cost_trp, "
                                                 "m.pr_oms from mtl m where (m.id_ill=:II) and "
                                                 "(m.nom_mtl=:NM)")
                                : QStringLiteral("select m.ocncost, m.onech_cost, m.pr_oms from "
                                                 "mtl m where (m.id_ill=:II) and (m.nom_mtl=:NM)"));
    Query diagnosis(zrDBase_.MainSDB(),
                    QStringLiteral("select n.naim from nozolog n where n.code=:CO"));
    // A sum without grouping returns a row even when no sheet matches. The sum is then null, and
    // positiveOrNull turns it into an empty cell.
    Query jointStay(zrDBase_.MainSDB(), QStringLiteral("select sum(m.app_kd) as sumkd from mtl m "
                                                       "where m.id_ill=:id_ill and m.oplat=1"));
    QList<ReestrPrintLine> lines;
    for (int source : rows) {
        const QVariant id = valueAt(source, QStringLiteral("ID_ILL"));
        if (!MarkedList.contains(id.toLongLong())) {
            continue;
        }
        const auto v = [&](const char* field) {
            return valueAt(source, QString::fromLatin1(field));
        };
        sheets.setParam(QStringLiteral("p_ID_ILL"), id);
        // The sheets are read as on the end of the report, the same date the jumps to the
        // reference books use.
        sheets.setParam(QStringLiteral("p_ONDATE"), reportEnd_);
        const auto detail = sheets.open();
        jointStay.setParam(QStringLiteral("id_ill"), id);
        const auto joint = jointStay.open();
        // These two sums belong to the case, so each line of a case with several sheets carries
        // the same values.
        const double ffoms = v("FFOMS").toDouble();
        const double zizad = v("ZIZAD").toDouble();
        for (int s = 0; s < detail.rowCount(); ++s) {
            const double ocnCost = detail.number(s, QStringLiteral("ROCNCOST"));
            // A selection by the standard of care prints only the sheets it
            // costs, the last one aside.
            if (mesSelected && ocnCost <= 0 && s + 1 < detail.rowCount()) {
                // With sheets costing 0, 500 and 0, the first is skipped and the second printed.
                // The last passes this test whatever it costs, but the next one still drops it if
                // its RKDMES is 0 too.
                continue;
            }
            const qint64 kdMes = detail.integer(s, QStringLiteral("RKDMES"));
            // This applies with or without a selection by the standard: a sheet with neither a
            // cost nor a term has nothing to print.
            if (ocnCost == 0 && kdMes == 0) {
                continue;
            }
            sheetSums.setParam(QStringLiteral("II"), id);
            // A sheet is identified by the case together with its number, so both parameters must
            // be set for every sheet.
            sheetSums.setParam(QStringLiteral("NM"), detail.value(s, QStringLiteral("RNMTL")));
            const auto sums = sheetSums.open();
            const double onech =
                sums.rowCount() > 0 ? sums.number(0, QStringLiteral("ONECH_COST")) : 0;
            const QString diag = detail.text(s, QStringLiteral("RDIAG")).trimmed();
            diagnosis.setParam(QStringLiteral("CO"), diag);
            const auto diagName = diagnosis.open();
            const double caseCost = v("MTLCOSTMTL").toDouble();
            double c13 = caseCost;
            double c14 = caseCost - ffoms - zizad;
            if (afterReform) {
                // The sheet's cost is used only if it covers FFOMS; otherwise the whole case's
                // cost takes its place. With FFOMS 200, a sheet cost of 1000 is kept, while a
                // sheet cost of 100 in a case of 900 gives 900.
                c13 = ocnCost - ffoms >= 0 ? ocnCost : caseCost;
                // Continuing with c13 1000, FFOMS 200, ZIZAD 50 and ONECH_COST 30, the remainder
                // is 720.
                c14 = c13 - ffoms - zizad - onech;
            }
            ReestrPrintLine line;
            // The values have no names, only positions: c13 and c14 are the 13th and 14th.
            // Inserting or removing one shifts all that follow, so empty values must keep their
            // place.
            line.fixed = {
                v("FAMILY").toString().trimmed() + QLatin1Char(' ') +
                    initial(v("NAME").toString()) + initial(v("FATHER").toString()),
                v("SERIA").toString().trimmed() + QLatin1Char(' ') +
                    v("NUMBER").toString().trimmed(),
                v("FMALE").toString().trimmed(),
                v("DR"),
                v("NOMIB").toString().trimmed(),
                v("IN_STAC"),
                v("OUT_STAC"),
                detail.text(s, QStringLiteral("RPROFNAME")).trimmed(),
                diag,
                diagName.rowCount() > 0 ? diagName.text(0, 0).trimmed() : QString(),
                afterReform ? QVariant(kdMes) : v("KDMTL"),
                positiveOrNull(v("KDIT")),
                c13,
                c14,
                ffoms,
                zizad,
                v("TRAIN").toDouble(),
                joint.rowCount() > 0 ? positiveOrNull(joint.value(0, 0)) : QVariant(),
                onech,
                v("VR_FIO").toString().trimmed(),
                StanName(int(detail.integer(s, QStringLiteral("RSTAN_OBSL")))),
                StanName(int(detail.integer(s, QStringLiteral("RSTAN_LECEN")))),
                detail.value(s, QStringLiteral("RKDOMS")),
                detail.value(s, QStringLiteral("RSROK")),
            };
            // These tests repeat the ones for the captions, in the same order. The insurer group
            // has no condition in either place, so it comes last on every line.
            if (!Conditions.CondLPU) {
                line.optional << v("LPU_NAME").toString().trimmed();
            }
            if (!Conditions.CondTS) {
                line.optional << v("STR_TS").toString();
            }
            if (!Conditions.CondOplat) {
                line.optional << v("STR_OPLAT").toString();
            }
            line.optional << InsurerGroup(v("INOGOR").toString(), v("COMP_NAME").toString());
            line.ksg = detail.value(s, QStringLiteral("RKSG"));
            line.expertise = v("EXPERT_TEXT").toString();
            lines.append(line);
        }
    }
    // Marked cases can still yield no lines, when they have no sheets or the tests above dropped
    // them all. The template is then never shown.
    if (lines.isEmpty()) {
        ui::information(QStringLiteral("У отмеченных случаев нет листов для печати."),
                        QStringLiteral("Информация"), this);
        return {};
    }
    WriteReestrPrint(book->activeSheet(), header, optionalCaptions, lines);
    const QString shown = book->show();
    // The audit is written after the workbook is shown and only in login mode. It receives the
    // whole MarkedList, not just the cases that gave lines.
    if (core::runState().loginMode()) {
        zrDBase_.AuditPrint(QLatin1Char('P'), MarkedList.joined(), 1);
    }
    return shown;
}

// Works through the workbook held by zrDBase_: it is opened once, filled case by case, then shown
// and released. If it cannot be opened, the user is told and 0 is returned.
int TFormReestr::N17Click() {
    try {
        zrDBase_.openCostCertificateWorkbook();
    } catch (const std::exception&) {
        ui::error(QStringLiteral("Для экспорта данных в программу Excel необходимо установить эту "
                                 "программу, либо сбросить флаг \"Экспортировать результаты в "
                                 "Excel\""),
                  QStringLiteral("Ошибка"), this);
        return 0;
    }
    // Serves both as the running number of the certificate, starting at 1, and as the result.
    int n = 0;
    for (int source : shownRows()) {
        const auto v = [&](const char* field) {
            return valueAt(source, QString::fromLatin1(field));
        };
        // A null SUM_MEK converts to 0, so such a case gets its certificate. Skipped cases do not
        // use up a number.
        if (!MarkedList.contains(v("ID_ILL").toLongLong()) || v("SUM_MEK").toDouble() != 0) {
            continue;
        }
        ++n;
        core::CostCertificateRow row;
        row.family = v("FAMILY").toString().trimmed();
        row.name = v("NAME").toString().trimmed();
        row.father = v("FATHER").toString().trimmed();
        row.dr = v("DR").toDate();
        row.inStac = v("IN_STAC").toDate();
        row.outStac = v("OUT_STAC").toDate();
        row.cost = v("COST").toDouble();
        row.lpu = v("LPU").toInt();
        row.tipStac = v("TIP_STAC").toInt();
        row.lpuName = v("LPU_NAME").toString().trimmed();
        row.check = true;
        // PrintCostCertificate takes only the number and the dates, so the rest of the data has to
        // be set beforehand. The list is replaced with this single row for each certificate.
        zrDBase_.setCostCertificateRows({row});
        zrDBase_.PrintCostCertificate(n, textOfDate(v("IN_STAC")), textOfDate(v("OUT_STAC")));
    }
    // The file name has to be taken before releaseWorkbook lets go of the workbook. This part also
    // runs when no case qualified and n is 0.
    LastCertificateFile = zrDBase_.ExcelApp()->show();
    zrDBase_.releaseWorkbook();
    ui::information(QStringLiteral("Печать справок завершена!"), QStringLiteral("Информация"),
                    this);
    return n;
}

void TFormReestr::RxSpeedButton1Click() {
    const QString name =
        zrDBase_.ReportsAll()->value(QStringLiteral("FILE_OSH")).toString().trimmed();
    // The stored name is a Windows path and is mapped to the local file system before any test.
    const QFileInfo file(platform::os::mapWindowsPath(name));
    // Only an existing plain file goes to the editor, as an argument, never
    // through a shell.
    if (!name.isEmpty() && file.isFile() &&
        platform::os::openInTextEditor(file.absoluteFilePath())) {
        return;
    }
    // One message covers an empty name, a missing file and an editor that did not start. It shows
    // the name as stored in the report, not the mapped path.
    ui::showMessage(ui::Message{QStringLiteral("Не найден файл с ошибками расчета реестра (") +
                                    name + QLatin1Char(')'),
                                QStringLiteral("Информация"), ui::Icon::Information, ui::Button::Ok,
                                ui::Button::Ok},
                    this);
}

// Needs a current row, because the dialog is opened for that row's ID_ILL. The dialog lives on the
// stack, which works because execModal returns only after it is closed.
void TFormReestr::sbParentsClick() {
    if (currentRow() < 0) {
        return;
    }
    TfmParents dialog(zrDBase_.MainSDB(), value(QStringLiteral("ID_ILL")), this);
    platform::ui::execModal(dialog);
}

// Picks the book by the clicked column: RDIAG opens 9, RKOD_MES opens 3 and RKD opens 5. Other
// columns, and cells with nothing to look up, return false.
bool TFormReestr::RxDBGrid1DblClick(int row, const QString& field) {
    if (row < 0 || row >= detailModel_->rowCount()) {
        return false;
    }
    const auto jump = [this](int code, const QString& text, int number, const QDate& date) {
        // Calling an empty std::function throws, so an unconnected EnterRefBook leads to a message
        // instead. The double click still counts as handled and returns true.
        if (EnterRefBook) {
            EnterRefBook(code, text, number, date);
        } else {
            ui::information(QStringLiteral("Справочники в этой версии программы недоступны"),
                            QStringLiteral("Информация"), this);
        }
    };
    const QVariant cell = detailModel_->value(row, field);
    // Only the comparison ignores case; the model is asked with the name exactly as it was passed
    // in.
    const QString f = field.toUpper();
    if (f == QLatin1String("RDIAG") && !cell.toString().trimmed().isEmpty()) {
        jump(9, cell.toString().trimmed(), 0, QDate());
        return true;
    }
    if (f == QLatin1String("RKOD_MES")) {
        if (cell.toString().trimmed().isEmpty()) {
            return false;
        }
        bool whole = false;
        // The flag separates text that is no integer from a genuine 0: "12.5" reports an error,
        // while "0" quietly makes no jump.
        const int code = cell.toString().trimmed().toInt(&whole);
        if (!whole) {
            ui::error(QStringLiteral("Код МЭС \"%1\" не является целым числом")
                          .arg(cell.toString().trimmed()),
                      QStringLiteral("Ошибка"), this);
            return false;
        }
        if (code != 0) {
            jump(3, QString(), code, reportEnd_);
            return true;
        }
        return false;
    }
    if (f == QLatin1String("RKD")) {
        // The clicked RKD value is not used. The jump goes by the profile of the same sheet, with
        // the report's TIP_STAC as the number; a profile of 0 makes no jump.
        const int profile = detailModel_->value(row, QStringLiteral("RPROF")).toInt();
        if (profile != 0) {
            jump(5, QString::number(profile),
                 zrDBase_.ReportsAll()->value(QStringLiteral("TIP_STAC")).toInt(), reportEnd_);
            return true;
        }
    }
    return false;
}

void TFormReestr::BitBtn7Click() {
    // The search gets the end date of the report the register was entered for, not today's date.
    // The same search window is reused on every call.
    FormMovePls->Enter2Search(reportEnd_);
}

} // namespace reg
