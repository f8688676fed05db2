/*
 * Prints a sheet whose main diagnosis and bed profile are too long for one line and reads the text
 * back from the PDF. The fixture fills the database, opens the card and goes from it to the sheet
 * view, its print button and the preview, where the report is written to a file. The test then
 * looks at the text in two ways: joined into one flow, to see that no word is lost, and split into
 * lines, to see that the entries below were pushed down and not printed over.
 */
#include "core/data/CommonU.h"
#include "platform/print/ReportPreview.h"
#include "platform/ui/ModalRunner.h"
#include "register/sheets/CaseCardTest.h"
#include "register/sheets/FormMTLU.h"
#include "register/sheets/FormPrintMU.h"
#include "register/sheets/StatCardFormU.h"
#include "support/DataModuleTest.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;

namespace {

// Words of the text in reading order, whatever lines they were set on.
QString words(const QString& text) {
    // Runs of whitespace, line breaks included, become single spaces, so a phrase wrapped over
    // several printed lines can be found with one plain search.
    return text.simplified();
}

// Its last word occurs in it only once, and the test uses that word to find the line on which the
// wrapped diagnosis ends.
const QString kDiagnosis = QStringLiteral(
    "Гипертензивная болезнь сердца и почек с преимущественным поражением сердца и почек с "
    "застойной сердечной недостаточностью и почечной недостаточностью, осложнённая "
    "гипертоническим кризом и транзиторной ишемической атакой");
const QString kProfile = QStringLiteral("Кардиологические интенсивные");

// One case with one ordinary sheet whose main diagnosis and bed profile are
// far longer than a line of the printed sheet.
class SheetPrintWrap : public testsupport::CaseCardTest {
protected:
    // The sheet reaches the long texts through its codes: PR_OMS 5 leads to the PROFIL row with
    // TIP_PROF 5, and STAC_DIAG I13.2 to the NOZOLOG row with that code.
    void SetUp() override {
        openCard(
            QStringLiteral(
                "insert into LPU (ID, NAME, UROV, LPU_SELO) values (10, 'Больница', 'Г', 0);"
                "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                "SEE1, SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
                "insert into PROFIL (TIP_PROF, NAME, PROF_MES) values (5, '%1', 5);"
                "insert into NOZOLOG (ID, CODE, NAIM) values (1, 'I13.2', '%2');"
                "insert into NOZOLOG (ID, CODE, NAIM) values (2, 'E11', 'Диабет');"
                "insert into MES (ID, KOD, SROK) values (1, '1051001', 10);"
                "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, NOMIB, SERIA, NUMBER, "
                "DR, OUT_STAC, MTLCNT, FIO) values (101, 1, 'Иванов', 'Иван', 'Петрович', "
                "'123', '45', '0001', '01.01.1950', '12.03.2024', 1, 'Сидоров С.С.');"
                "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PR_OMS, STAC_DIAG, "
                "ACCOMP1, KOD_MES, STARTD, FINISH, KD, KDFMTL, OCNCOST, VR_FIO) values (11, "
                "101, 1, 1, 0, 1, 5, 'I13.2', 'E11', '1051001', '01.03.2024', '05.03.2024', 5, "
                "5, 10000, 'Петров П.П.');")
                .arg(kProfile, kDiagnosis));
        listInstitution(10);
    }

    // Prints the case's sheet from its view, as the print button does, to a PDF.
    QString printSheet() {
        const QString path = folder.path() + QStringLiteral("/sheet.pdf");
        bool printed = false;
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            if (&dialog == card.get()) {
                card->ButtonMTLClick();
                return 1;
            }
            // A second handler takes the preview for as long as the print click lasts, so the
            // report is written while the preview is up.
            ui::ScopedModalHandler preview([&](QDialog& shown) {
                EXPECT_NE(qobject_cast<platform::print::ReportPreview*>(&shown), nullptr);
                card->FormMTL()->FormPrintM()->report().writePdf(path);
                printed = true;
                return 0;
            });
            card->FormMTL()->Button2->click();
            return 0;
        });
        card->Enter2Card(101, 1, 10, QStringLiteral("стационар круглосуточный"), true,
                         QDate(2024, 3, 31));
        EXPECT_TRUE(printed);
        return path;
    }
};

} // namespace

TEST_F(SheetPrintWrap, VeryLongDiagnosisAndProfilePrintWholeWithTheGraphsBelowClear) {
    const QString path = printSheet();
    const QString text = testsupport::pdfText(path);
    const QString flow = words(text);
    // Every word on the page, in order: nothing cut at the right edge.
    EXPECT_TRUE(flow.contains(QStringLiteral("I13.2 ") + kDiagnosis)) << text.toStdString();
    EXPECT_TRUE(flow.contains(QStringLiteral("Профиль койки ") + kProfile)) << text.toStdString();
    // The graphs under the long ones keep their own lines, in their order.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto lineOf = [&](const QString& phrase) { return testsupport::lineWith(text, phrase); };
    const int diagnosis = lineOf(QStringLiteral("6.Основное заболевание"));
    const int lastWord = lineOf(QStringLiteral("атакой"));
    const int complications = lineOf(QStringLiteral("6.1.Осложнения"));
    // A phrase that is not found gives line -1, so the first one must be found; the rising order
    // checked next then shows that the other two were found as well.
    ASSERT_GE(diagnosis, 0);
    EXPECT_GT(lastWord, diagnosis);
    EXPECT_GT(complications, lastWord);
    // The complications must start on a line of their own and not share the one where the
    // diagnosis ends.
    EXPECT_FALSE(lines[lastWord].contains(QStringLiteral("6.1.")));
    EXPECT_TRUE(flow.contains(QStringLiteral("В остальных графах обвести нужный код.")));
}
