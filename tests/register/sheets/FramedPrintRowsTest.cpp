#include "platform/print/Layout.h"
#include "platform/print/ReportPreview.h"
#include "platform/ui/ModalRunner.h"
#include "register/sheets/CaseCardTest.h"
#include "register/sheets/FormMTLU.h"
#include "register/sheets/FormPrintSU.h"
#include "register/sheets/PrintMTLUsU.h"
#include "register/sheets/uFormMTLUSL.h"

#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;
namespace print = platform::print;

namespace {

const QString kService = QStringLiteral(
    "Эзофагогастродуоденоскопия с биопсией слизистой оболочки желудка и двенадцатиперстной "
    "кишки под внутривенной анестезией с последующим гистологическим исследованием материала");
const QString kOperation = QStringLiteral(
    "Лапароскопическая холецистэктомия с интраоперационной холангиографией и дренированием "
    "подпечёночного пространства по Пиковскому");

// Case 101 with one sheet for a service whose name is far longer than its
// printed cell, and one operation whose service name is as long.
class FramedPrintRows : public testsupport::CaseCardTest {
protected:
    void SetUp() override {
        openCard(
            QStringLiteral(
                "insert into LPU (ID, NAME, UROV, LPU_SELO) values (10, 'Больница', 'Г', 0);"
                "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                "SEE1, SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
                "insert into LST_USL (ID, KOD, NAME, COST, DATE_BEG) values (1, 'A03.16.001', "
                "'%1', 3200, '01.01.2024');"
                "insert into USLUG (ID, USLUG, NAME, DATE_BEG, DATE_END) values (1, "
                "'A16.14.009', '%2', '01.01.2024', '31.12.2024');"
                "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, NOMIB, MTLCNT, FIO) "
                "values (101, 1, 'Иванов', 'Иван', 'Петрович', '123', 1, 'Сидоров С.С.');"
                "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, STAC_DIAG, OCNCOST, "
                "KDOMS) values (11, 101, 1, 1, 1, 1, 'K80.1', 3200, 1);"
                "insert into MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO, DOKAZ) values "
                "(1, 101, 1, 1, 'A03.16.001', 1, '02.03.2024');"
                "insert into OPERAT (ID, ID_ILL, USLUG, DATE_OPER, TIME_OPER, FIO) values "
                "(1, 101, 'A16.14.009', '04.03.2024', '11:00', 'Хирургов А.А.');")
                .arg(kService, kOperation));
        listInstitution(10);
    }

    // Opens the card of the case and runs the step while it is shown.
    void withCard(const std::function<void()>& step) {
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            EXPECT_EQ(&dialog, card.get());
            step();
            return 1;
        });
        card->Enter2Card(101, 1, 10, QStringLiteral("стационар круглосуточный"), true,
                         QDate(2024, 3, 31));
    }

    // Presses a print button and writes what its preview shows to a PDF (the
    // print form is made by the button).
    QString printed(const std::function<void()>& button,
                    const std::function<const print::Report&()>& report) {
        const QString path = folder.path() + QStringLiteral("/print.pdf");
        ui::ScopedModalHandler preview([&](QDialog& dialog) {
            EXPECT_NE(qobject_cast<print::ReportPreview*>(&dialog), nullptr);
            report().writePdf(path);
            return 0;
        });
        button();
        return testsupport::pdfText(path);
    }
};

// Every word of the phrase in the text, in order: a value wrapped in its cell
// is read line by line with the other cells of its row between its lines.
bool printedWhole(const QString& text, const QString& phrase) {
    qsizetype from = 0;
    for (const QString& word : phrase.split(QLatin1Char(' '))) {
        from = text.indexOf(word, from);
        if (from < 0) {
            return false;
        }
        from += word.size();
    }
    return true;
}

// The band of the report's detail rows that carries the field, laid out as a
// printer would.
const print::layout::PlacedBand* rowWith(const print::layout::Layout& layout,
                                         const QString& field) {
    for (const auto& page : layout.pages) {
        for (const auto& placed : page.bands) {
            for (const auto& element : placed.band->elements()) {
                const print::TextElement* text = element->asText();
                if (text && text->field() == field && placed.record.isValid()) {
                    return &placed;
                }
            }
        }
    }
    return nullptr;
}

print::layout::Layout layOut(const print::Report& report) {
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(11811);
    device.setDotsPerMeterY(11811);
    return print::layout::layOut(report, device);
}

// Every framed cell of the row that shows the field, laid out as a printer
// would, as tall as the row, which is taller than a line.
void expectGrownAsAWhole(const print::Report& report, const QString& field) {
    const print::layout::Layout laid = layOut(report);
    const print::layout::PlacedBand* found = rowWith(laid, field);
    ASSERT_NE(found, nullptr);
    const print::layout::PlacedBand& row = *found;
    EXPECT_GT(row.height, 2 * 5.5);
    for (size_t i = 0; i < row.elements.size(); ++i) {
        const print::TextElement* text = row.band->elements()[i]->asText();
        if (text && text->frameSides()) {
            EXPECT_DOUBLE_EQ(row.elements[i].height, row.height) << text->field().toStdString();
        }
    }
}

} // namespace

TEST_F(FramedPrintRows, LongServiceNamePrintsWholeInItsGrownRow) {
    withCard([&] {
        ui::ScopedModalHandler view([&](QDialog& dialog) {
            TfmMTLUSL& services = *card->FormMTL()->fmMTLUSL();
            EXPECT_EQ(&dialog, &services);
            const QString text =
                printed([&] { services.Button2->click(); },
                        [&]() -> const print::Report& { return services.PrintMTLUs()->report(); });
            EXPECT_TRUE(printedWhole(text, kService)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("3200.00")));
            expectGrownAsAWhole(services.PrintMTLUs()->report(), QStringLiteral("NAME"));
            return 0;
        });
        card->ButtonMTLClick();
    });
}

TEST_F(FramedPrintRows, LongOperationNamePrintsWholeInItsGrownRow) {
    withCard([&] {
        const QString text =
            printed([&] { card->Button1Click(); },
                    [&]() -> const print::Report& { return card->FormPrintS()->report(); });
        EXPECT_TRUE(printedWhole(text, kOperation)) << text.toStdString();
        // The summary under the operations stays clear of the grown row.
        EXPECT_GT(testsupport::lineWith(text, QStringLiteral("28. Обследован")),
                  testsupport::lineWith(text, QStringLiteral("Пиковскому")));
        expectGrownAsAWhole(card->FormPrintS()->report(), QStringLiteral("U_NAME"));
    });
}
