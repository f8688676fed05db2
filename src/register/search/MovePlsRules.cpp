/*
 * Prepares a search for one patient's stays over a range of months and writes the rows found into
 * a workbook. MovePrefillOf reads the starting criteria from the current case, and BuildMoveSearch
 * turns the criteria into the macros and parameters of movesql::SearchSQL. NumberDuplicateColumns
 * then gives the result's repeated NAME columns distinct names. WriteMovePrint depends on that
 * step, since it looks up NAME, NAME_1 and NAME_2 in the model it is given. Typed texts travel as
 * parameters, while macros carry fixed fragments and numbers.
 */
#include "register/search/MovePlsRules.h"

#include "core/data/CommonU.h"
#include "core/exports/UForExcel.h"
#include "platform/sheet/Workbook.h"
#include "register/kit/ReestrModel.h"

#include <QSet>

namespace reg {

namespace {

// "я" is byte 255 of Windows-1251, so a text filled with it sorts after
// every text that starts with the same letters.
const QChar kLastLetter(0x044F);

// Identifiers that must stay texts in the workbook: a typed long policy
// number would turn into a rounded number and lose its leading zeros.
const QSet<QString> kTextColumns{QStringLiteral("SERIA"), QStringLiteral("NUMBER"),
                                 QStringLiteral("NOMIB")};

// An empty text gives an empty result, so callers need no check of their own.
QString firstLetter(const QString& text) {
    return text.left(1);
}

} // namespace

MovePrefill MovePrefillOf(const std::function<QVariant(const QString& field)>& field) {
    MovePrefill prefill;
    // Written in the form SplitFio takes apart again. Without a first name the text ends in a
    // blank, which SplitFio trims, so no initial is searched for.
    prefill.fio = field(QStringLiteral("FAMILY")).toString() + QLatin1Char(' ') +
                  firstLetter(field(QStringLiteral("NAME")).toString());
    prefill.male = field(QStringLiteral("POL")).toInt() == 1;
    // DR may arrive as a date or as a date with time; a null or unreadable one gives an invalid
    // date and the year 0.
    const QVariant dr = field(QStringLiteral("DR"));
    const QDate birth =
        dr.metaType().id() == QMetaType::QDateTime ? dr.toDateTime().date() : dr.toDate();
    prefill.birthYear = birth.isValid() ? core::YearOfDate(birth) : 0;
    prefill.father = field(QStringLiteral("FATHER")).toString();
    prefill.seria = field(QStringLiteral("SERIA")).toString();
    prefill.number = field(QStringLiteral("NUMBER")).toString();
    return prefill;
}

// "Иванов И" gives "Иванов" and "И". Trimming comes first so that a blank typed after a lone
// family name neither counts as a separator nor becomes the initial.
FioParts SplitFio(const QString& text) {
    const QString trimmed = text.trimmed();
    const int blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        return {trimmed, QString()};
    }
    return {trimmed.left(blank), trimmed.right(1)};
}

// The false argument turns off truncation: a text longer than the width comes back unchanged
// instead of losing its end.
QString FillToWidth(const QString& text, int width) {
    return text.leftJustified(width, kLastLetter, false);
}

std::optional<MoveSearch> BuildMoveSearch(const MoveCriteria& c) {
    MoveSearch search;
    // Every macro gets an entry, so a criterion that is not ticked expands to nothing in the
    // statement.
    for (const QString& name : MoveSearchMacros()) {
        search.macros.insert(name, QString());
    }
    if (c.bySex) {
        search.macros[QStringLiteral("m_pol")] =
            QStringLiteral("and STACION.POL = ") +
            (c.male ? QStringLiteral("1") : QStringLiteral("2"));
    }
    // The year becomes a range of whole days: 1950 gives DR from 01.01.1950 to 31.12.1950, both
    // included.
    if (c.byYear) {
        const QString year = QString::number(c.birthYear);
        search.macros[QStringLiteral("m_dr")] = QStringLiteral("and DR >= '01.01.") + year +
                                                QStringLiteral("' and DR <= '31.12.") + year +
                                                QStringLiteral("'");
    }
    // The period runs from the first day of one month to the last day of the other. This is done
    // before the name is checked, so a month out of range throws even when the family name is
    // empty.
    const core::MonthSpan from = core::MonthBounds(c.monthFrom);
    const core::MonthSpan to = core::MonthBounds(c.monthTo);
    search.params.insert(QStringLiteral("p_DBEG"), from.first);
    search.params.insert(QStringLiteral("p_DEND"), to.last);
    // Adds the run's payment source to 1, 6 and 7, which the statement accepts in any case.
    search.params.insert(QStringLiteral("oplat"), c.payMode);
    if (!c.allLpu) {
        search.macros[QStringLiteral("m_lpu")] =
            QStringLiteral("and REPORTS.LPU = ") + QString::number(c.lpu);
    }
    if (c.byName) {
        const FioParts parts = SplitFio(c.fio);
        // Gives up the whole search, as a name range without a family name would no longer single
        // out a patient.
        if (parts.family.isEmpty()) {
            return std::nullopt;
        }
        // Compared in capitals, so "Иванов" finds "ИВАНОВ" and "Иванов"
        // alike; the filling "я" still sorts after every capital letter.
        const QString family = parts.family.toUpper();
        // A range is used to find names by their beginning: "ИВАНОВ" runs up to "ИВАНОВ" followed
        // by 14 "я", so "ИВАНОВА" is found too.
        search.macros[QStringLiteral("m_fmly")] = QStringLiteral(
            "and upper(STACION.FAMILY) >= :fam_from and upper(STACION.FAMILY) <= :fam_to");
        search.params.insert(QStringLiteral("fam_from"), family);
        search.params.insert(QStringLiteral("fam_to"), FillToWidth(family, 20));
        // The first name is narrowed only when an initial was typed; otherwise m_name stays empty
        // and neither name parameter is bound.
        if (!parts.initial.isEmpty()) {
            const QString initial = parts.initial.toUpper();
            search.macros[QStringLiteral("m_name")] = QStringLiteral(
                "and upper(STACION.NAME) >= :name_from and upper(STACION.NAME) <= :name_to");
            search.params.insert(QStringLiteral("name_from"), initial);
            // One letter and 19 fillers make 20 characters, the same width as the family name's
            // upper bound.
            search.params.insert(QStringLiteral("name_to"), initial + QString(19, kLastLetter));
        }
    }
    if (c.byFather) {
        const QString father = c.father.trimmed().toUpper();
        search.macros[QStringLiteral("m_fthr")] = QStringLiteral(
            "and upper(STACION.FATHER) >= :fthr_from and upper(STACION.FATHER) <= :fthr_to");
        search.params.insert(QStringLiteral("fthr_from"), father);
        search.params.insert(QStringLiteral("fthr_to"), FillToWidth(father, 30));
    }
    int ticked = 0;
    QStringList kinds;
    for (int i = 0; i < 4; ++i) {
        if (c.careKinds[i]) {
            ++ticked;
            kinds << QString::number(i + 1);
        }
    }
    // None ticked and all four ticked both leave m_ts empty, so stays of every type are searched.
    // Boxes 0 and 3 alone give "and REPORTS.TIP_STAC in (1,4)".
    if (ticked > 0 && ticked < 4) {
        search.macros[QStringLiteral("m_ts")] = QStringLiteral("and REPORTS.TIP_STAC in (") +
                                                kinds.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    if (c.byPolicy) {
        // A policy of the single kind (16 digits) has no series: its number
        // alone names it.
        if (!c.seria.trimmed().isEmpty()) {
            search.macros[QStringLiteral("m_seria")] =
                QStringLiteral("and STACION.SERIA = :pol_seria");
            // Padded with blanks on the left to 6 characters, so "1234" is bound with two blanks
            // before it; the comparison is exact and needs the stored text in that form.
            search.params.insert(QStringLiteral("pol_seria"), c.seria.trimmed().rightJustified(6));
        }
        search.macros[QStringLiteral("m_number")] =
            QStringLiteral("and STACION.NUMBER = :pol_number");
        // Numbers shorter than 10 characters get leading blanks; a 16-digit number is longer than
        // the width and is bound whole.
        search.params.insert(QStringLiteral("pol_number"), c.number.trimmed().rightJustified(10));
    }
    return search;
}

// The first column of a name keeps it and later ones get _1, _2 and so on. In the search statement
// the institution's name stays NAME, the care type's becomes NAME_1 and the patient's first name
// NAME_2.
platform::fb::ResultTable NumberDuplicateColumns(const platform::fb::ResultTable& table) {
    QList<platform::fb::ColumnInfo> columns = table.columns();
    QHash<QString, int> seen;
    for (platform::fb::ColumnInfo& column : columns) {
        // Names are compared in capitals, so columns that differ only in case count as duplicates.
        const QString key = column.name.toUpper();
        const int count = seen.value(key, 0);
        seen.insert(key, count + 1);
        if (count > 0) {
            column.name += QLatin1Char('_') + QString::number(count);
        }
    }
    // The rows are copied into a new table built from the renamed columns; the table passed in
    // stays as it was.
    platform::fb::ResultTable renamed(columns);
    for (int row = 0; row < table.rowCount(); ++row) {
        renamed.appendRow();
        for (int column = 0; column < table.columnCount(); ++column) {
            // Nulls are carried over as nulls, so an empty field does not turn into a value.
            if (table.isNull(row, column)) {
                renamed.setNull(column);
            } else {
                renamed.setValue(column, table.value(row, column));
            }
        }
    }
    return renamed;
}

// "Иванов", "Иван" and "Петрович" give "Иванов И.П."; a missing name still leaves its dot.
QString MoveShortName(const QString& family, const QString& name, const QString& father) {
    return family + QLatin1Char(' ') + firstLetter(name) + QLatin1Char('.') + firstLetter(father) +
           QLatin1Char('.');
}

// The name of the institution is used only when allLpu is false. Months "Март" and "Май" with the
// year 2010 give the period "Март - Май, 2010".
MovePrintHeader MovePrintHeaderOf(const QString& fio, const QString& sex, const QString& year,
                                  const QString& monthFrom, const QString& monthTo, int workYear,
                                  bool allLpu, const QString& lpuName) {
    MovePrintHeader header;
    header.person =
        fio + QStringLiteral(", ") + sex + QStringLiteral(", ") + year + QStringLiteral(" г.р.");
    header.period = monthFrom + QStringLiteral(" - ") + monthTo + QStringLiteral(", ") +
                    QString::number(workYear);
    header.lpu = allLpu ? QStringLiteral("по всем ЛПУ") : QStringLiteral("по ") + lpuName;
    return header;
}

void WriteMovePrint(platform::sheet::Workbook& book, const MovePrintHeader& header,
                    const ReestrFieldModel& found) {
    platform::sheet::Worksheet& sheet = book.activeSheet();
    sheet.cell(2, 1).setValue(header.person);
    sheet.cell(3, 1).setValue(header.period);
    sheet.cell(4, 1).setValue(header.lpu);

    // The position in this list is the column in the sheet, counted from 1. Moving an entry also
    // means changing the total row below, which addresses columns 4, 13 and 14 directly.
    static const QStringList fields{QStringLiteral("SERIA"),
                                    QStringLiteral("NUMBER"),
                                    QStringLiteral("NOMIB"),
                                    QString(), // the short name
                                    QStringLiteral("DR"),
                                    QStringLiteral("STAC_DIAGS"),
                                    QStringLiteral("NAIM"),
                                    QStringLiteral("IN_STAC"),
                                    QStringLiteral("OUT_STAC"),
                                    QStringLiteral("NAME"),
                                    QStringLiteral("YESORNO"),
                                    QStringLiteral("NAME_1"),
                                    QStringLiteral("KDMTL"),
                                    QStringLiteral("MTLCOSTMTL")};
    const int count = found.rowCount();
    // The row counter outlives the loop: after it, row is 7 plus the number of cases, which is
    // where the total goes.
    int row = 7;
    for (int source = 0; source < count; ++source, ++row) {
        for (int i = 0; i < fields.size(); ++i) {
            const QString& field = fields.at(i);
            if (field.isEmpty()) {
                sheet.cell(row, i + 1)
                    .setValue(
                        MoveShortName(found.value(source, QStringLiteral("FAMILY")).toString(),
                                      found.value(source, QStringLiteral("NAME_2")).toString(),
                                      found.value(source, QStringLiteral("FATHER")).toString()));
                continue;
            }
            // Each field is read twice: the display text as the grid shows it, and the edit value,
            // whose type decides how the cell is written.
            const QModelIndex index = found.index(source, found.columnOf(field));
            const QString text = found.data(index, Qt::DisplayRole).toString();
            const QVariant value = found.data(index, Qt::EditRole);
            if (kTextColumns.contains(field)) {
                sheet.cell(row, i + 1).setText(text);
            } else if (value.typeId() == QMetaType::Double) {
                // The grid groups the digits of money; the book takes the number.
                sheet.cell(row, i + 1).setNumber(value.toDouble());
            } else {
                sheet.cell(row, i + 1).setValue(text);
            }
        }
    }
    sheet.range(row, 1, row, 14).setBold(true);
    // The caption takes columns 1 to 3, so the number of cases goes into column 4, under the
    // patients' names.
    sheet.range(row, 1, row, 3).merge();
    sheet.cell(row, 1).setValue(QStringLiteral("Итого"));
    sheet.cell(row, 4).setNumber(count);
    // Relative references cover the rows just above the total: 3 cases fill rows 7 to 9, and in
    // row 10 "R[-3]C:R[-1]C" means exactly those. As the column is relative too, one text serves
    // both KDMTL and MTLCOSTMTL.
    const QString sum =
        QStringLiteral("=SUM(R[-") + QString::number(count) + QStringLiteral("]C:R[-1]C)");
    sheet.cell(row, 13).setFormulaR1C1(sum);
    sheet.cell(row, 14).setFormulaR1C1(sum);
    // FrameCells receives the book and a cell range but no sheet, so the list's sheet is made
    // active first. The frame includes the total row.
    book.activate(sheet);
    core::FrameCells(book, 7, 1, row, 14);
}

} // namespace reg
