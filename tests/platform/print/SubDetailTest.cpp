/*
 * Checks reports in which rows of one source print beneath the matching row of another, down to
 * two nested levels. Each test fills small in-memory sources, ties them by linked fields or a
 * match function, writes a PDF and reads it back. The first two compare all printed lines with a
 * full expected list, so an extra, missing or misplaced line fails them; the last looks at which
 * page a heading lands on.
 */
#include "PdfReader.h"

#include "platform/print/Report.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::print;
using printtest::PdfContent;
using printtest::readPdf;

namespace {

// Nozologies with their standards, the shape of the standards-per-nozology print.
struct NozologyData {
    MemorySource nozologies{
        {QStringLiteral("CODE"), QStringLiteral("NAIM"), QStringLiteral("MARKED")}};
    MemorySource standards{{QStringLiteral("CODE"), QStringLiteral("MES"),
                            QStringLiteral("KURACIA"), QStringLiteral("SROK")}};

    NozologyData() {
        // B15 is the one unmarked row, though it has a standard, and C10 is marked but has none.
        // The two cover a filtered master and a master without children.
        nozologies.addRow({QStringLiteral("A00"), QStringLiteral("Холера"), true})
            .addRow({QStringLiteral("B15"), QStringLiteral("Острый гепатит А"), false})
            .addRow({QStringLiteral("C10"), QStringLiteral("Новообразование ротоглотки"), true})
            .addRow({QStringLiteral("K35"), QStringLiteral("Острый аппендицит"), true});
        // Out of master order on purpose, with trailing blanks as CHAR codes come,
        // and one row whose master is not listed.
        standards.addRow({QStringLiteral("K35   "), 3050101, 2, 7})
            .addRow({QStringLiteral("A00"), 1010101, 1, 10})
            .addRow({QStringLiteral("B15"), 1020202, 3, 21})
            .addRow({QStringLiteral("Z99"), 9999999, 1, 1})
            .addRow({QStringLiteral("A00"), 1010102, 2, 14});
    }
};

void buildNozologyPrint(Report& report, NozologyData& data) {
    report.setSource(data.nozologies);
    // Filters the master rows. A master that is dropped takes its child rows with it.
    report.setFilter([](const Record& r) { return r.value(QStringLiteral("MARKED")).toBool(); });
    Band& master = report.addDetail(6);
    master.addField({0, 0, 20, 6}, QStringLiteral("CODE"));
    master.addField({22, 0, 100, 6}, QStringLiteral("NAIM"));
    SubDetail& mes = report.addSubDetail(data.standards);
    // Master field first, child field second. Trailing blanks must not count in the comparison:
    // "K35   " among the standards has to match "K35".
    mes.link(QStringLiteral("CODE"), QStringLiteral("CODE"));
    mes.addHeader(5).addLabel({30, 0, 40, 5}, QStringLiteral("МЭСы"));
    Band& row = mes.addDetail(5);
    row.addField({30, 0, 30, 5}, QStringLiteral("MES"));
    // The prefix is put straight before the value, so 1 prints as "кур.1".
    row.addField({62, 0, 20, 5}, QStringLiteral("KURACIA")).prefix(QStringLiteral("кур."));
    row.addField({84, 0, 20, 5}, QStringLiteral("SROK")).prefix(QStringLiteral("срок"));
}

// Lines of the text that hold something, trimmed.
QStringList linesOf(const PdfContent& pdf) {
    // Pages are joined by a form feed, which counts as white space and so vanishes from the first
    // line of a page. Simplifying also reduces the gaps between columns to one blank, so expected
    // lines do not depend on the exact layout.
    QStringList lines;
    for (const QString& line : pdf.all().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            lines.append(line.simplified());
        }
    }
    return lines;
}

} // namespace

// Children are picked for each master in turn, so K35's standard prints last although it is the
// first row of its source. The two rows of A00 keep their source order.
TEST(SubDetail, ChildRowsFollowTheirMasterAndOnlyIt) {
    testsupport::TempDir dir;
    NozologyData data;
    Report report;
    buildNozologyPrint(report, data);
    report.writePdf(dir.file("noz.pdf"));

    // B15 is not marked: neither it nor its standard prints. C10 has no
    // standard: no heading under it. Z99 belongs to no printed master.
    const QStringList expected = {
        QStringLiteral("A00 Холера"),
        QStringLiteral("МЭСы"),
        QStringLiteral("1010101 кур.1 срок10"),
        QStringLiteral("1010102 кур.2 срок14"),
        QStringLiteral("C10 Новообразование ротоглотки"),
        QStringLiteral("K35 Острый аппендицит"),
        QStringLiteral("МЭСы"),
        QStringLiteral("3050101 кур.2 срок7"),
    };
    EXPECT_EQ(linesOf(readPdf(dir.file("noz.pdf"))), expected);
}

// Cases hold sheets and sheets hold services. The first level is tied by a function and the second
// by two linked fields, and the heading and footer of the second level print even when a sheet has
// no services.
TEST(SubDetail, MatchFunctionHeaderWhenEmptyAndNestedLevels) {
    testsupport::TempDir dir;
    MemorySource cases({QStringLiteral("ID_ILL"), QStringLiteral("FIO")});
    cases.addRow({1, QStringLiteral("Иванов И.И.")}).addRow({2, QStringLiteral("Петров П.П.")});
    MemorySource sheets({QStringLiteral("ID_ILL"), QStringLiteral("NOM_MTL")});
    sheets.addRow({1, 1}).addRow({1, 2}).addRow({2, 1});
    MemorySource services(
        {QStringLiteral("ID_ILL"), QStringLiteral("NOM_MTL"), QStringLiteral("NAME")});
    services.addRow({1, 2, QStringLiteral("Рентген")}).addRow({2, 1, QStringLiteral("УЗИ")});

    Report report;
    report.setSource(cases);
    report.addDetail(6).addField({0, 0, 60, 6}, QStringLiteral("FIO"));
    SubDetail& sheetLevel = report.addSubDetail(sheets);
    // Does the work of a link on ID_ILL, but with both records at hand, so other conditions are
    // possible.
    sheetLevel.setMatch([](const Record& master, const Record& child) {
        return master.value(QStringLiteral("ID_ILL")) == child.value(QStringLiteral("ID_ILL"));
    });
    sheetLevel.addDetail(6)
        .addField({10, 0, 40, 6}, QStringLiteral("NOM_MTL"))
        .prefix(QStringLiteral("МТЛ "));
    SubDetail& serviceLevel = sheetLevel.addSubDetail(services);
    // Both links have to match. With ID_ILL alone, "Рентген" would print under both sheets of the
    // first case instead of sheet 2 only.
    serviceLevel.link(QStringLiteral("ID_ILL"), QStringLiteral("ID_ILL"))
        .link(QStringLiteral("NOM_MTL"), QStringLiteral("NOM_MTL"))
        .setPrintIfEmpty();
    serviceLevel.addHeader(6).addLabel({20, 0, 40, 6}, QStringLiteral("Услуги:"));
    serviceLevel.addDetail(6).addField({30, 0, 40, 6}, QStringLiteral("NAME"));
    // FIO is a column of neither services nor sheets. Binding the field to cases makes it read the
    // outer record being printed, so each footer names its own patient.
    serviceLevel.addFooter(6)
        .addField({20, 0, 60, 6}, QStringLiteral("FIO"))
        .from(cases)
        .prefix(QStringLiteral("конец МТЛ пациента "));
    report.writePdf(dir.file("nested.pdf"));

    const QStringList expected = {
        QStringLiteral("Иванов И.И."),
        QStringLiteral("МТЛ 1"),
        QStringLiteral("Услуги:"),
        QStringLiteral("конец МТЛ пациента Иванов И.И."),
        QStringLiteral("МТЛ 2"),
        QStringLiteral("Услуги:"),
        QStringLiteral("Рентген"),
        QStringLiteral("конец МТЛ пациента Иванов И.И."),
        QStringLiteral("Петров П.П."),
        QStringLiteral("МТЛ 1"),
        QStringLiteral("Услуги:"),
        QStringLiteral("УЗИ"),
        QStringLiteral("конец МТЛ пациента Петров П.П."),
    };
    EXPECT_EQ(linesOf(readPdf(dir.file("nested.pdf"))), expected);
}

TEST(SubDetail, HeaderLeftAtThePageFootMovesOnWithItsFirstRow) {
    testsupport::TempDir dir;
    MemorySource masters({QStringLiteral("CODE")});
    masters.addRow({QStringLiteral("M1")});
    MemorySource children({QStringLiteral("CODE"), QStringLiteral("NAME")});
    children.addRow({QStringLiteral("M1"), QStringLiteral("ребёнок")});
    Report report;
    report.setSource(masters);
    // 10 mm margins leave 277 mm: the master fills all but 5 mm, room for the
    // header alone but not for the header and its row.
    report.addDetail(272).addField({0, 0, 40, 6}, QStringLiteral("CODE"));
    SubDetail& sub = report.addSubDetail(children);
    sub.link(QStringLiteral("CODE"), QStringLiteral("CODE"));
    sub.addHeader(5).addLabel({0, 0, 40, 5}, QStringLiteral("Шапка"));
    sub.addDetail(5).addField({0, 0, 40, 5}, QStringLiteral("NAME"));
    // Two pages would also come out if the heading stayed behind on page 1 and only the row moved.
    // The check that page 2 holds the heading is what shows that they moved together.
    ASSERT_EQ(report.writePdf(dir.file("keep.pdf")), 2);
    const PdfContent pdf = readPdf(dir.file("keep.pdf"));
    EXPECT_TRUE(pdf.pages.at(1).contains(QStringLiteral("Шапка")));
    EXPECT_TRUE(pdf.pages.at(1).contains(QStringLiteral("ребёнок")));
}
