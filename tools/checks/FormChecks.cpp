// The statutory form 14-МЕД and the overlapping stays of the analysis
// window.
#include "checks/BookChecks.h"
#include "checks/BookRuns.h"

#include "analysis/exp/OverlappingStays.h"
#include "analysis/grid/CommonPass.h"
#include "analysis/grid/TextGrid.h"
#include "core/data/LpuSql.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"
#include "workbooks/statutory/Form14.h"

#include <QHash>
#include <QSet>

namespace checks {

namespace {

// In every row, a column headed "в т.ч. ..." holds a part of the nearest
// "всего" column before it, never more.
void checkPartsWithin(Findings& out, const Table& t, int headRow, int firstRow) {
    // Zero means no "всего" column has been met yet. Columns are numbered from 1, so it can't
    // clash with a real one.
    int total = 0;
    for (int c = 1; c <= t.columnCount(); ++c) {
        const QString head = t.text(headRow, c).toLower();
        // The whole heading must be this word, in either case. Each new "всего" replaces the last
        // one, so with totals in columns 3 and 7 a part in column 8 is held against 7.
        if (head == QStringLiteral("всего")) {
            total = c;
            continue;
        }
        if (!head.startsWith(QStringLiteral("в т.ч.")) || total == 0) {
            continue;
        }
        // Each row is judged by itself, so one wrong column can give many findings.
        for (int row = firstRow; row <= t.rowCount(); ++row) {
            const double part = t.value(row, c);
            const double whole = t.value(row, total);
            // The margin keeps rounding from being reported: against a whole of 10.00, a part of
            // 10.004 passes and 10.01 is a finding. A part below the whole is fine, since the
            // parts needn't add up to it.
            if (part > whole + 0.005) {
                out.push_back({t.book(), t.sheet(), row,
                               QStringLiteral("%1 %2 above its %3 всего")
                                   .arg(ColumnLetters(c), t.text(headRow, c), ColumnLetters(total)),
                               whole, part});
            }
        }
    }
}

// First row of figures on both sheets of the form. The row above it holds the headings, which the
// column checks read as kForm14FirstRow - 1.
constexpr int kForm14FirstRow = 7;

// The round-the-clock sheet's "в т.ч. ВМП" of the total: high-tech cases of
// the period's accepted registers make it more than nothing.
void checkHighTechCounted(Findings& out, platform::fb::Database& db, const Table& t,
                          const workbooks::GeneratorRun& run) {
    // Counts each id_ill once, however many rows the join gives. A register counts only if it lies
    // wholly inside the period, both end dates included.
    platform::fb::Query query(
        db, QStringLiteral("select count(distinct s.id_ill) from reports r\n"
                           "join stacion s on s.repn = r.repn\n"
                           "where r.see1 = 1 and r.see2 = 1 and r.tip_stac = 1 and r.oplat = 6\n"
                           "and r.date_beg >= :db and r.date_end <= :de"));
    query.setParam(QStringLiteral("db"), run.context.periodStart);
    query.setParam(QStringLiteral("de"), run.context.periodEnd);
    // A count without "group by" gives one row even when nothing matches, so the cell exists and
    // reads 0.
    const qint64 cases = query.open().integer(0, 0);
    for (int row = kForm14FirstRow; row <= t.rowCount(); ++row) {
        if (t.text(row, 2) != QStringLiteral("Итого:")) {
            continue;
        }
        constexpr int kHighTechPatients = 4; // D
        // Only presence is compared, not the number: with 5 cases in the register a D of 1 passes
        // and a D of 0 is reported. With no cases the row passes whatever D holds.
        if (cases > 0 && t.value(row, kHighTechPatients) <= 0) {
            out.push_back({t.book(), t.sheet(), row,
                           QStringLiteral("D в т.ч. ВМП of the total, while the register holds "
                                          "high-tech cases"),
                           double(cases), t.value(row, kHighTechPatients)});
        }
    }
}
// Last summed column of each sheet, indexed by sheet number less one: the first sheet runs from 3
// to 32, the second from 3 to 74.
constexpr int kForm14LastColumn[2] = {32, 74};

} // namespace

namespace {

// The summary workbook of the same run shows the day-care sheet's "Итого:"
// row again: each of its fifteen measures (patients, patient-days and money,
// each in all, children, of working age, rehabilitation and out-of-region)
// a row from 16, the three day-care parts in columns F to H. The day-care
// sheet has them as a group of four columns each (a total and the parts).
void checkDayCareSummary(Findings& out, const Table& dayCare, platform::sheet::Worksheet& sheet) {
    const Table summary = Table::fromSheet(QStringLiteral("Form 14, summary"), sheet);
    int total = 0;
    // The search runs to the end, so if several rows carry the caption the last one is used.
    for (int row = kForm14FirstRow; row <= dayCare.rowCount(); ++row) {
        if (dayCare.text(row, 2) == QStringLiteral("Итого:")) {
            total = row;
        }
    }
    // Zero stands for no total row. There is then nothing to hold the summary against, and no
    // finding is added here.
    if (total == 0) {
        return;
    }
    // The measures in the summary's order, as the first column of their
    // group on the day-care sheet.
    constexpr int kGroupColumn[15] = {3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59};
    for (int i = 0; i < 15; ++i) {
        for (int part = 1; part <= 3; ++part) {
            // Adding the part skips the group's own total in its first column. The first measure
            // compares day-care columns 4 to 6 with F to H of summary row 16, the last one columns
            // 60 to 62 with row 30.
            const int column = kGroupColumn[i] + part;
            ExpectSum(out, summary, 16 + i,
                      QStringLiteral("%1 against %2 of the day-care sheet's total")
                          .arg(ColumnLetters(5 + part), ColumnLetters(column)),
                      dayCare.value(total, column), summary.value(16 + i, 5 + part));
        }
    }
}

} // namespace

// Makes the form's books for the whole year, then checks the first two sheets of the main book
// from its cells. Anything the run says to the user becomes a finding too, so an empty result
// means a silent run and matching sums.
Findings CheckForm14(platform::fb::Database& db, const QString& templates, int workYear) {
    Findings out;
    // Set up before the run is prepared, so that messages from the preparation and from the form
    // itself are both there to read. The scope is declared after the responder it refers to and so
    // is destroyed before it.
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope(dialogs);
    workbooks::GeneratorRun run = WholeYearPeriodRun(db, 25, workYear, templates);
    const workbooks::Form14Books books =
        workbooks::MakeForm14Books(run, QStringLiteral("ZrUpd!_2020.01.01_0000400"));
    // Messages reach the user by two ways, dialogs and the run's own notices. Both are gathered
    // into one list and treated alike.
    QStringList told;
    for (const platform::ui::Message& message : dialogs.messages()) {
        told << message.text;
    }
    for (const workbooks::Notice& notice : run.talk.notices()) {
        told << notice.text;
    }
    for (const QString& text : told) {
        out.push_back(
            {QStringLiteral("Form 14"), {}, 0, QStringLiteral("message shown: ") + text, 0, 0});
    }
    // The sheets can't be read without the main book. The messages gathered above are still
    // returned, as they may tell why there is none.
    if (!books.first) {
        out.push_back({QStringLiteral("Form 14"), {}, 0, QStringLiteral("no workbook"), 0, 0});
        return out;
    }
    // Sheets are numbered from 1, hence the s - 1 when the last column is looked up.
    for (int s = 1; s <= 2; ++s) {
        const Table table = Table::fromSheet(QStringLiteral("Form 14"), books.first->sheet(s));
        RowTotals layout;
        layout.captionColumn = 2;
        layout.firstRow = kForm14FirstRow;
        for (int c = 3; c <= kForm14LastColumn[s - 1]; ++c) {
            layout.columns.push_back(c);
        }
        // The grand total "Итого:" must not match here, and doesn't, because this pattern wants
        // "Итого по " with the space. "Всего" must be the whole caption, while the other two need
        // only begin it.
        layout.subtotal =
            QRegularExpression(QStringLiteral("^(Итого по |Всего$|Неизвестная группа)"));
        layout.total = QRegularExpression(QStringLiteral("^Итого:$"));
        const Findings totals = CheckRowTotals(table, layout);
        out.insert(out.end(), totals.begin(), totals.end());
        // The two sheets are laid out differently: the first marks parts by "в т.ч." headings, the
        // second by groups of columns, so each gets its own check after the shared row totals.
        if (s == 1) {
            checkPartsWithin(out, table, kForm14FirstRow - 1, kForm14FirstRow);
            checkHighTechCounted(out, db, table, run);
        } else {
            ColumnGroups groups;
            groups.headRow = kForm14FirstRow - 1;
            groups.firstRow = kForm14FirstRow;
            const Findings parts = CheckColumnGroups(table, groups);
            out.insert(out.end(), parts.begin(), parts.end());
            // The summary book may be absent, and then only this comparison is left out.
            if (books.second) {
                checkDayCareSummary(out, table, books.second->sheet(2));
            }
        }
    }
    return out;
}

// Runs the overlap analysis, then reads the same stays from the database and looks up who each
// listed stay belongs to. The rows listed under one number must have at least one person in
// common.
Findings CheckOverlappingPersons(platform::fb::Database& db, int workYear) {
    Findings out;
    analysis::PassOptions options;
    options.workYear = workYear;
    // Must agree with "r.oplat = 1" in the query below. A payment kind the analysis lists but the
    // query leaves out would show up as stays not found.
    options.payments = {1};
    options.fromMonth = 1;
    options.toMonth = 12;
    options.origin = analysis::Origin::Both;
    analysis::TextGrid grid(12, 2, 2, 1);
    analysis::PassOutput pass{grid, {}, nullptr, {}, {}};
    analysis::CalcTS16(db, options, pass);
    const Table t = Table::fromGrid(QStringLiteral("ЭКСП6"), QStringLiteral("SGEXP6"), grid);

    // Who each listed stay is: the stays of the period with the history
    // number, policy, dates and institution the list shows.
    platform::fb::Query query(
        db, QStringLiteral(
                "select s.nomib, s.seria, s.number, s.in_stac, s.out_stac, l.name,\n"
                "s.family, s.name, s.father, s.dr, r.lpu\n"
                "from stacion s join reports r on r.repn = s.repn left join lpu l on l.id = r.lpu\n"
                "where r.see1 = 1 and r.see2 = 1 and r.date_beg >= :db and r.date_end <= :de\n"
                "and r.oplat = 1"));
    // The dates come from the options the analysis ran with, so the list and the lookup cover the
    // same period.
    query.setParam(QStringLiteral("db"), options.periodStart());
    query.setParam(QStringLiteral("de"), options.periodEnd());
    const platform::fb::ResultTable stays = query.open();
    // Keys are compared as text, so the dates must be written just as the list shows them, such as
    // 05.03.2024.
    auto date = [](const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    // The order of the parts must be the same when the map is filled and when it is searched. The
    // separator keeps "12" and "3" apart from "1" and "23".
    auto key = [](const QStringList& parts) { return parts.join(u'|'); };
    // Holds a set for each key, because the fields the list shows may fit more than one person.
    QHash<QString, QSet<QString>> people;
    for (int r = 0; r < stays.rowCount(); ++r) {
        const QString family = stays.text(r, 6).trimmed().toUpper();
        // A person is told by family name, initials and birth date. Case and outer spaces are
        // dropped, so differences in typing don't make two people of one.
        const QString initials = stays.text(r, 7).trimmed().left(1).toUpper() +
                                 stays.text(r, 8).trimmed().left(1).toUpper();
        // The list names an institution the book lacks by its code.
        const QString lpu = stays.isNull(r, 5) ? core::MissingLpuCaption(stays.integer(r, 10))
                                               : stays.text(r, 5).trimmed();
        people[key({stays.text(r, 0).trimmed(), stays.text(r, 1).trimmed(),
                    stays.text(r, 2).trimmed(), date(stays.date(r, 3)), date(stays.date(r, 4)),
                    lpu})]
            .insert(family + u' ' + initials + u' ' + date(stays.date(r, 9)));
    }

    // A listed person: a numbered row and the rows after it up to the next.
    auto checkPerson = [&](int first, int last) {
        QSet<QString> common;
        bool firstStay = true;
        for (int row = first; row <= last; ++row) {
            // A missing key gives an empty set and adds nothing to the map. Stored sets have at
            // least one person, so empty can only mean not found.
            const QSet<QString> who =
                people.value(key({t.text(row, 2), t.text(row, 5), t.text(row, 6), t.text(row, 7),
                                  t.text(row, 8), t.text(row, 10)}));
            if (who.isEmpty()) {
                out.push_back(
                    {t.book(), t.sheet(), row,
                     QStringLiteral("stay of %1 not found in the register").arg(t.text(first, 3)),
                     0, 0});
                // With one stay unknown the rest can't prove or disprove a common person, so the
                // whole group is left after this single finding.
                return;
            }
            // The first stay has to seed the set, since intersecting with an empty one would leave
            // it empty for good.
            if (firstStay) {
                common = who;
                firstStay = false;
            } else {
                // Stays of {A, B} and {B, C} leave B, which is accepted. Stays of {A} and {B}
                // leave nobody, which is reported.
                common.intersect(who);
            }
        }
        if (common.isEmpty()) {
            QStringList names;
            for (int row = first; row <= last; ++row) {
                const QSet<QString> who =
                    people.value(key({t.text(row, 2), t.text(row, 5), t.text(row, 6),
                                      t.text(row, 7), t.text(row, 8), t.text(row, 10)}));
                names << QStringList(who.begin(), who.end()).join(QStringLiteral(" or "));
            }
            // The figures are one person expected and the number of rows listed, not the number of
            // different people found.
            out.push_back(
                {t.book(), t.sheet(), first,
                 QStringLiteral("person %1 %2 is several people: %3")
                     .arg(t.text(first, 1), t.text(first, 3), names.join(QStringLiteral("; "))),
                 1, double(last - first + 1)});
        }
    };
    int start = 0;
    // Goes one step past the last row to close the last person. With numbers in rows 2 and 4 of 5,
    // row 4 closes 2 to 3 and the extra step closes 4 to 5. The row test comes first, so no text
    // is read beyond the table.
    for (int row = 2; row <= t.rowCount() + 1; ++row) {
        const bool next = row > t.rowCount() || !t.text(row, 1).isEmpty();
        if (next && start > 0) {
            checkPerson(start, row - 1);
        }
        if (next) {
            start = row;
        }
    }
    return out;
}

} // namespace checks
