/*
 * Checks the sheets of a case as the user meets them: the rules that turn codes into texts, the
 * queries that list and price sheets, the two views that page between ordinary and service sheets,
 * the medicines window and the prints. The plain rules are called directly; the rest runs on a
 * small year database in which the prices and terms differ, so that an expected value tells which
 * row it came from. View tests go through viewSheets, which opens the card, presses its sheets
 * button and runs the checks while the view is up. Payment mode, working year and report date
 * change what is shown, so tests set them before opening the card.
 */
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/print/ReportPreview.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/sheets/CaseCardTest.h"
#include "register/sheets/FormMTLU.h"
#include "register/sheets/FormPrintMU.h"
#include "register/sheets/PrintMTLUsU.h"
#include "register/sheets/StatCardFormU.h"
#include "register/sheets/uFormMTLUSL.h"
#include "register/sheets/uLekar.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

using testsupport::pdfText;
using testsupport::pressKey;

// Case 101 of register 1 (institution 10, level Г) with three sheets:
//   1 ordinary, ОМС: standard 1051001, intensive-care standard 900, a leave
//     period, a complication and a concomitant disease, a medicine;
//   2 for a service, ОМС, with one service;
//   3 ordinary, budget, lettered standard, no cost, one concomitant disease.
// Case 102 has only a sheet for a service.
class SheetsViewTest : public testsupport::CaseCardTest {
protected:
    // The end of the report the card is opened from.
    QDate reportEnd{2024, 3, 31};

    // Sheet 1 (MTL 11) carries most of the expected values. Its cost of 10000 less 1000 and 500
    // leaves 8500, its group 77 costs 30000 in KSG16_COST, and its intensive-care standard 900 has
    // a term of 4 against the 10 of standard 1051001. KD is 5 and KDFMTL 6, so a print shows which
    // of the two it used. The DIAGS rows have statuses 21, 22 and 23 to test both the filter and
    // the order of the diagnosis grid.
    void SetUp() override {
        openCard(
            "insert into LPU (ID, NAME, UROV, LPU_SELO) values (10, 'Больница', 'Г', 0);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into PROFIL (TIP_PROF, NAME, PROF_MES) values (5, 'Терапевтические', 5);"
            "insert into NOZOLOG (ID, CODE, NAIM) values (1, 'I10', 'Гипертензия');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (2, 'J18', 'Пневмония');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (3, 'E11', 'Диабет');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (4, 'R57', 'Шок');"
            "insert into MES (ID, KOD, SROK) values (1, '1051001', 10);"
            "insert into MES_IT (ID, KOD, SROK) values (1, 900, 4);"
            "insert into KOIKI14 (ID, TIP_KOIKI, VOZR, TS, R_UR, G_UR, DATEFROM) values "
            "(1, 5, 'В', 1, 1000, 1500, '01.01.2024');"
            "insert into KSG16_COST (ID, KSG, TS, G_UR, DBEG) values (1, 77, 1, 30000, "
            "'01.01.2024');"
            "insert into V004 (IDMSP, MSPNAME) values (2, 'Лечебное дело');"
            "insert into V004 (IDMSP, MSPNAME) values (27, 'Терапия');"
            "insert into V004 (IDMSP, MSPNAME) values (3, 'Педиатрия');"
            "insert into LST_USL (ID, KOD, NAME, COST, DATE_BEG) values (1, 'B01.1', 'Осмотр', "
            "750, '01.01.2024');"
            "insert into SPR_LEKAR_TRN (ID, NAME_RUS) values (1, 'Аспирин');"
            "insert into SPR_LEKAR_FORM (ID, NAME_FULL, NAME_SHORT) values (1, 'Таблетки', "
            "'Табл.');"
            "insert into SPR_LEKAR_MEASURE (ID, NAME) values (1, 'мг');"
            "insert into SPR_LEKAR_MEASURE (ID, NAME) values (2, 'шт');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, NOMIB, SERIA, NUMBER, DR, "
            "OUT_STAC, MTLCNT, FIO) values (101, 1, 'Иванов', 'Иван', 'Петрович', '123', '45', "
            "'0001', '01.01.1950', '12.03.2024', 3, 'Сидоров С.С.');"
            "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT) values (102, 1, 'Услугин', 1);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PR_OMS, STAC_DIAG, "
            "ACCOMP1, ACCOMP_L1, COMP1, DREANIM, KOD_MES, KOD_MES_IT, KSG_ID, UR_COST, "
            "STAN_OBSL, KASH_MES, KURACIA, EXTREN, INTENSIV, INTERRUPT, STARTD, FINISH, KD, "
            "KDFMTL, OCNCOST, MOD_FFOMS_COST, ONECH_COST, PRVS, VR_FIO, APPEND, APP_KD, "
            "DOPCOST) values (11, 101, 1, 1, 0, 1, 5, 'I10', 'E11', 3, 'J18', 'R57', "
            "'1051001', 900, 77, 3, 1, 1, 2, 0, 3, 1, '01.03.2024', '05.03.2024', 5, 6, "
            "10000, 1000, 500, 27, 'Петров П.П.', 1, 2, 100);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, STAC_DIAG, OCNCOST, "
            "KDOMS, STARTD, FINISH) values (12, 101, 1, 2, 1, 1, 'J18', 1500, 3, '06.03.2024', "
            "'06.03.2024');"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, STAC_DIAG, KOD_MES, "
            "OCNCOST, KD, KDFMTL) values (13, 101, 1, 3, 0, 2, 'E11', 'КС1050001100000', 0, "
            "4, 4);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, OCNCOST, KDOMS) values "
            "(21, 102, 1, 1, 1, 1, 700, 1);"
            "insert into OTPUSK (ID, ID_ILL, NOM_MTL, NACH, KON) values (1, 101, 1, "
            "'03.03.2024', '04.03.2024');"
            "insert into DIAGS (ID, MTL_ID, NUM, DIAG, STATUS, MES, VR_ACTION) values "
            "(1, 11, 1, 'E11', 23, '2001', 2);"
            "insert into DIAGS (ID, MTL_ID, NUM, DIAG, STATUS) values (2, 11, 1, 'J18', 22);"
            "insert into DIAGS (ID, MTL_ID, NUM, DIAG, STATUS) values (3, 11, 2, 'R57', 21);"
            "insert into DIAGS (ID, MTL_ID, NUM, DIAG, STATUS) values (4, 13, 1, 'I10', 23);"
            "insert into MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO, DOKAZ) values "
            "(1, 101, 1, 2, 'B01.1', 2, '06.03.2024');"
            "insert into MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO, DOKAZ) values "
            "(2, 102, 1, 1, 'B01.1', 1, '07.03.2024');"
            "insert into LEKAR (ID, MTL_ID, TNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, "
            "DEND) values (1, 11, 1, 1, 5, 1, 10, 2, '01.03.2024', '05.03.2024');");
        listInstitution(10);
    }

    TFormMTL& sheets() { return *card->FormMTL(); }

    // Opens the card of a case and its sheets; the checks run on whichever
    // view the sheets button shows.
    void viewSheets(int idIll, const std::function<void(QDialog&)>& whileShown) {
        // The checks run only if a view comes up, so this flag makes a card that opens no view
        // fail the test.
        bool viewShown = false;
        // Enter2Card brings the card here, the sheets button then brings the view here from within
        // that first call, and the checks run at that depth. Whatever the checks open in turn
        // needs a handler of its own, as print and the medicines test have.
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            if (&dialog != card.get()) {
                viewShown = true;
                whileShown(dialog);
                return 0;
            }
            card->ButtonMTLClick();
            return 1;
        });
        card->Enter2Card(idIll, 1, 10, QStringLiteral("стационар круглосуточный"), true, reportEnd);
        EXPECT_TRUE(viewShown);
    }

    // A missing box fails the check but gives an empty text, so the remaining fields are still
    // compared.
    QString shown(const QString& key) {
        QLineEdit* edit = sheets().box(key);
        EXPECT_NE(edit, nullptr) << key;
        return edit ? edit->text() : QString();
    }

    // The handler has to be in place before the button is pressed, because the preview comes up
    // during the click. Each print goes to the same file, so its text is read before returning and
    // a second print in the same test may overwrite it.
    QString print(const std::function<void()>& button,
                  const std::function<void(const QString&)>& write) {
        const QString path = folder.path() + QStringLiteral("/sheet.pdf");
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            EXPECT_NE(qobject_cast<platform::print::ReportPreview*>(&dialog), nullptr);
            write(path);
            return 0;
        });
        button();
        return pdfText(path);
    }

    // Counts the journal rows of one type; one print of each kind of sheet is expected to leave
    // one row of type 3 and one of type 4.
    qint64 journalRows(int typeP) {
        Query q(year.db(), "select count(*) from audit where type_p = :t");
        q.setParam("t", typeP);
        return q.open().integer(0, 0);
    }
};

} // namespace

TEST(SheetsRules, BedDayKeyFromTheStandardCode) {
    struct Case {
        const char* code;
        int tip;
        const char* voz;
        int ts;
        bool found;
    };
    // The rows pin down both code formats. In "7051001" the digits 05 give tip 5, the fourth digit
    // 1 gives "В" (2 gives "Д" in "3052001"), and the leading 7 gives ts 2. In the lettered codes
    // tip has three digits, 050 giving 50, and the prefix gives ts: КС 1, ДД 3, ДС 4. A code as
    // short as "123" still counts as found, with an empty key, while an unknown prefix does not.
    const Case cases[] = {
        {"7051001", 5, "В", 2, true},
        {"3052001", 5, "Д", 1, true},
        {"6121001", 12, "В", 3, true},
        {"8031001", 3, "В", 4, true},
        {"9031001", 3, "В", 9, true},
        {"123", 0, "", 0, true},
        {"ДС1050001300000000", 50, "В", 4, true},
        {"КС1050001200000000", 50, "Д", 1, true},
        {"ДД0120001100000000", 120, "В", 3, true},
        {"ХХ1050001100000000", 50, "В", 0, false},
    };
    for (const Case& c : cases) {
        const BedDayKey key = BedDayKeyOf(QString::fromUtf8(c.code));
        EXPECT_EQ(key.found, c.found) << c.code;
        // For a code that is not found the other parts of the key are not compared, so the values
        // in its row are not a promise.
        if (c.found) {
            EXPECT_EQ(key.tip, c.tip) << c.code;
            EXPECT_EQ(key.voz, QString::fromUtf8(c.voz)) << c.code;
            EXPECT_EQ(key.ts, c.ts) << c.code;
        }
    }
}

// The two dates are the last day of the old codes and the first day of the new ones. The same
// doctor's action 3 reads "диаг+конс" on the first and "к+л" on the second; codes outside the
// range, zero and null give an empty text.
TEST(SheetsRules, CodesByTheRegisterDate) {
    const QDate before(2004, 7, 31);
    const QDate after(2004, 8, 1);
    EXPECT_EQ(DoctorActionText(3, before), "диаг+конс");
    EXPECT_EQ(DoctorActionText(7, before), "конс+леч+диаг");
    EXPECT_EQ(DoctorActionText(3, after), "к+л");
    EXPECT_EQ(DoctorActionText(6, after), "л+д");
    EXPECT_EQ(DoctorActionText(0, after), "");
    EXPECT_EQ(DoctorActionText(8, after), "");
    EXPECT_EQ(DoctorActionText(QVariant(), before), "");

    EXPECT_EQ(IntensiveText(1, before), "да");
    EXPECT_EQ(IntensiveText(0, before), "нет");
    // Before the change only 0 and 1 have a text and any other number is blank; after it the
    // number itself is shown.
    EXPECT_EQ(IntensiveText(5, before), "");
    EXPECT_EQ(IntensiveText(5, after), "5");

    EXPECT_EQ(SheetCodeText("KACH", 2), "не достигнуты");
    EXPECT_EQ(SheetCodeText("kur", 3), "тяжелая");
    EXPECT_EQ(SheetCodeText("extr", 0), "нет");
    EXPECT_EQ(SheetCodeText("inter", 1), "да");
    EXPECT_EQ(SheetCodeText("inter", 2), "");

    EXPECT_EQ(PaymentLabel(1), std::optional<QString>("ОМС"));
    EXPECT_EQ(PaymentLabel(6), std::optional<QString>("ВМП"));
    EXPECT_EQ(PaymentLabel(7), std::optional<QString>("Реабил."));
    // Payment 2 has no label at all, which is why the budget sheet leaves the caption of the view
    // empty.
    EXPECT_EQ(PaymentLabel(2), std::nullopt);

    EXPECT_DOUBLE_EQ(TerritorialPart(10000, 1000, 0.1, 500.2), 8499.7);
    EXPECT_DOUBLE_EQ(TerritorialPart(100, 50, 25, 25), 0);
}

// The expected variants fit a comparison of the last three characters as text: below "400" gives
// 1, from "400" gives 2, from "500" gives 3. The text for a version that is not set ends in
// letters, which sort after digits, and so gets 3. The fixture's own version ends in 634 and falls
// under 3 too.
TEST(SheetsRules, QueryVariantFollowsTheVersionAsText) {
    EXPECT_EQ(MtlSqlVariant("ZrUpd!_2014.01.01_0000399"), 1);
    EXPECT_EQ(MtlSqlVariant("ZrUpd!_2015.01.01_0000400"), 2);
    EXPECT_EQ(MtlSqlVariant("ZrUpd!_2015.01.01_0000499"), 2);
    EXPECT_EQ(MtlSqlVariant("ZrUpd!_2016.01.01_0000500"), 3);
    EXPECT_EQ(MtlSqlVariant("ZrUpd!_2016.01.01_0001000"), 1); // "000" sorts first
    EXPECT_EQ(MtlSqlVariant("<не установлена>"), 3);
}

// Each database version prices the sheet's group from the cost book of its
// time: the book of 2014 by the level of the standard's code, the later
// ones by the sheet's cost level (Г here).
TEST_F(SheetsViewTest, EachVersionPricesTheGroupFromItsOwnBook) {
    // The fixture fills only the newest of the three books, so the older two get their rows here.
    // The prices 14000, 15000 and 30000 all differ, and the price read back names the book it came
    // from.
    Query(zr->MainSDB(), "insert into KSG_COST14 (ID, KSG, KSG_ID, TS, G_UR, DATEFROM) values "
                         "(1, 14, 77, 1, 14000, '01.01.2024')")
        .exec();
    Query(zr->MainSDB(), "insert into KSG15_COST (ID, KSG_ID, TS, G_UR, DATEBEG) values "
                         "(1, 77, 1, 15000, '01.01.2024')")
        .exec();
    // A standard of level 4 (Г) for the book of 2014.
    Query(zr->MainSDB(), "update MTL set KOD_MES = '4051001' where ID = 11").exec();
    // Variant 1 also labels the group differently: it shows the book's own KSG number, 14, while
    // the later ones show the sheet's KSG_ID, 77.
    const struct {
        int variant;
        double cost;
        const char* group;
    } cases[] = {{1, 14000, "14(ГУ)"}, {2, 15000, "77(Гур)"}, {3, 30000, "77(Гур)"}};
    for (const auto& c : cases) {
        Query sheets(zr->MainSDB(), MtlSqlText(c.variant));
        sheets.setParam("p_ID_ILL", 101);
        // The macro is a piece of SQL text put into the query's condition, hence its leading
        // "and". It leaves sheets 1 and 2, since sheet 3 is paid from another source.
        sheets.setMacro("oplat", " and mtl.oplat=1");
        const auto rows = sheets.open();
        ASSERT_EQ(rows.rowCount(), 2) << c.variant;
        EXPECT_DOUBLE_EQ(rows.number(0, "cost_KSG"), c.cost) << c.variant;
        EXPECT_EQ(rows.text(0, "ksgUR"), QString::fromUtf8(c.group)) << c.variant;
    }
}

// Case 101's register of institution code 99, which the book lacks: every
// version lists both its sheets; the book of 2014 still prices the one
// whose standard's code gives its level.
TEST_F(SheetsViewTest, SheetsOfAnInstitutionMissingFromTheBookAreListed) {
    Query(zr->MainSDB(), "insert into KSG_COST14 (ID, KSG, KSG_ID, TS, G_UR, DATEFROM) values "
                         "(1, 14, 77, 1, 14000, '01.01.2024')")
        .exec();
    Query(zr->MainSDB(), "update MTL set KOD_MES = '4051001' where ID = 11").exec();
    // No LPU row has the code 99. A query that insisted on a matching institution would return no
    // sheets instead of two.
    Query(zr->MainSDB(),
          "update REPORTS set LPU = 99 where REPN = (select REPN from STACION where ID_ILL = 101)")
        .exec();
    for (int variant : {1, 2, 3}) {
        Query sheets(zr->MainSDB(), MtlSqlText(variant));
        sheets.setParam("p_ID_ILL", 101);
        sheets.setMacro("oplat", " and mtl.oplat=1");
        EXPECT_EQ(sheets.open().rowCount(), 2) << variant;
    }
    // With the institution unknown, the level can still come from the leading 4 of the standard's
    // code, which is why the standard was changed above.
    Query sheets(zr->MainSDB(), MtlSqlText(1));
    sheets.setParam("p_ID_ILL", 101);
    sheets.setMacro("oplat", " and mtl.oplat=1");
    EXPECT_EQ(sheets.open().text(0, "ksgUR"), QStringLiteral("14(ГУ)"));
}

TEST_F(SheetsViewTest, OrdinarySheetShowsTheSheetThePatientAndTheCosts) {
    viewSheets(101, [&](QDialog& dialog) {
        ASSERT_EQ(&dialog, &sheets());
        EXPECT_EQ(sheets().MTLSQL.count(), 2); // payment mode 1: ОМС sheets only
        EXPECT_EQ(sheets().windowTitle(), "Просмотр МТЛ больного");
        // Several of these show a choice between rows. The bed-day costs 1500, the G_UR price, not
        // the 1000 of R_UR; the term 4 belongs to the intensive-care standard 900, not to 1051001;
        // the speciality joins V004 entries 2 and 27. Thousands are set apart by a no-break space,
        // so a plain space in the expected text would not match.
        const std::pair<const char*, const char*> expected[] = {
            {"NOM_MTL", "1"},
            {"STARTD", "01.03.2024"},
            {"PROF_NAME", "Терапевтические"},
            {"NOMIB", "123"},
            {"FAMILY", "Иванов"},
            {"NAME", "Иван"},
            {"DIAG_NAME", "Гипертензия"},
            {"STAN_OBSL_NAME", "весь объём"},
            {"KACH", "достигнуты"},
            {"kur", "ср. степени"},
            {"extr", "нет"},
            {"inten", "3"},
            {"inter", "да"},
            {"KOD_MES_IT", "900"},
            {"SROK", "4"},
            {"DREANIM_NAME", "Шок"},
            {"spec_name", "Лечебное дело \\ Терапия"},
            {"VR_FIO", "Петров П.П."},
            {"OCNCOST", "10\u00A0000.00"},
            {"TER_PR", "8\u00A0500.00"},
            {"cost_onekd", "1\u00A0500.00"}, // level Г of the institution
            {"ksgUR", "77(Гур)"},
            {"cost_KSG", "30\u00A0000.00"},
            {"DOPCOST", "100.00"},
        };
        for (const auto& [key, text] : expected) {
            EXPECT_EQ(shown(QString::fromLatin1(key)), QString::fromUtf8(text)) << key;
        }
        EXPECT_EQ(sheets().lb_VidOp->text(), "ОМС");
        // The doctor's action 3 reads "к+л" because the report ends in 2024, after the codes
        // changed.
        EXPECT_EQ(sheets().MTLSQL.text("kvd1"), "к+л");
        // Complications first, then concomitant diseases; status 21 is neither.
        const QAbstractItemModel* diags = sheets().DiagsGrid->model();
        ASSERT_EQ(diags->rowCount(), 2);
        // The complication has the higher ID in DIAGS, so its place in the first row comes from
        // the sorting and not from the order of storing.
        EXPECT_EQ(diags->index(0, 0).data().toString(), "ослож.");
        EXPECT_EQ(diags->index(1, 2).data().toString(), "Диабет");
        EXPECT_EQ(diags->index(1, 4).data().toString(), "2");
        // isHidden reads the block's own state; isVisible would also depend on the window around
        // it being shown.
        EXPECT_FALSE(sheets().OtpBlock->isHidden());
        EXPECT_EQ(sheets().OtpGrid->model()->index(0, 0).data().toString(), "03.03.2024");
    });
    // Closing the view by hand closes its datasets.
    EXPECT_FALSE(sheets().MTLSQL.isOpen());
}

TEST_F(SheetsViewTest, PagingHandsOverBetweenTheTwoViews) {
    // Mode 2 lists sheets of every payment in this case, so the budget sheet 3 can be reached; it
    // has to be set before the card reads the sheets.
    core::runState().switchPayMode(2);
    viewSheets(101, [&](QDialog&) {
        EXPECT_EQ(sheets().MTLSQL.count(), 3);
        // The keys 2 and 1 step forward and back and do not name a sheet: 2 goes from sheet 1 to
        // sheet 2 here, and 1 pressed on sheet 3 at the end of the test goes to sheet 2 again, not
        // to sheet 1.
        pressKey(sheets().box("NOM_MTL"), Qt::Key_2);
        TfmMTLUSL& services = *sheets().fmMTLUSL();
        EXPECT_TRUE(sheets().isHidden());
        ASSERT_TRUE(services.isVisible());
        EXPECT_TRUE(sheets().MTLSQL.isOpen()); // a hand-over keeps the sheets
        EXPECT_EQ(services.box("FAMILY")->text(), "Иванов");
        EXPECT_EQ(services.box("DIAG_NAME")->text(), "Пневмония");
        const QAbstractItemModel* rows = services.UslGrid->model();
        ASSERT_EQ(rows->rowCount(), 1);
        EXPECT_EQ(rows->index(0, 2).data().toString(), "Осмотр");
        EXPECT_EQ(rows->index(0, 3).data().toString(), "750.00");
        EXPECT_EQ(services.lbSummary->text(), "Стоимость МТЛ: 1500   Оплаченные пациенто-дни: 3");

        // Sheet 3 is an ordinary one, so stepping on from the service view has to hide it and
        // bring the first view back, with the contents of the new sheet.
        services.DBNavigator1Click(true);
        EXPECT_TRUE(services.isHidden());
        ASSERT_TRUE(sheets().isVisible());
        EXPECT_EQ(shown("NOM_MTL"), "3");
        EXPECT_EQ(shown("DIAG_NAME"), "Диабет");
        EXPECT_EQ(shown("cost_onekd"), "0.00"); // nothing left for the territorial part
        // The budget sheet has no payment caption and no intensive-care term
        // of its own: the first sheet's do not stay.
        EXPECT_EQ(sheets().lb_VidOp->text(), "");
        EXPECT_EQ(shown("SROK"), "");
        EXPECT_EQ(sheets().DiagsGrid->model()->rowCount(), 1);
        EXPECT_TRUE(sheets().OtpBlock->isHidden());

        pressKey(sheets().box("NOM_MTL"), Qt::Key_1);
        EXPECT_TRUE(services.isVisible());
        EXPECT_EQ(services.box("DIAG_NAME")->text(), "Пневмония");
    });
}

// Sheets come in by their numbers, whatever order the rows were stored in:
// the third sheet stored first, the first one last.
TEST_F(SheetsViewTest, SheetsFollowTheirNumbers) {
    // The IDs rise while the sheet numbers fall, so neither the order of storing nor that of the
    // IDs would give the expected list. All three have payment 1 and pass the filter of the
    // fixture's payment mode.
    year.run("insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT) values (103, 1, 'Петров', 3);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, STAC_DIAG) values "
             "(31, 103, 1, 3, 0, 1, 'E11');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, STAC_DIAG) values "
             "(32, 103, 1, 2, 0, 1, 'J18');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, STAC_DIAG) values "
             "(33, 103, 1, 1, 0, 1, 'I10');");
    viewSheets(103, [&](QDialog&) {
        ASSERT_EQ(sheets().MTLSQL.count(), 3);
        QStringList seen{shown("NOM_MTL") + ' ' + shown("DIAG_NAME")};
        for (int step = 0; step < 2; ++step) {
            sheets().DBNavigator1Click(true);
            seen << shown("NOM_MTL") + ' ' + shown("DIAG_NAME");
        }
        EXPECT_EQ(seen, (QStringList{"1 Гипертензия", "2 Пневмония", "3 Диабет"}));
    });
}

TEST_F(SheetsViewTest, TheBedDayTariffIsTheCasesOwnInstitutions) {
    year.run("insert into LPU (ID, NAME, UROV, LPU_SELO) values (20, 'Другая', 'К', 0);");
    // The list was opened in SetUp, before institution 20 was added, so it is opened again for
    // locate to find the new row.
    zr->LPUSQL()->close();
    zr->LPUSQL()->open(zr->MainSDB());
    ASSERT_TRUE(zr->LPUSQL()->locate("ID", 20));
    // The list now stands on an institution of level К, yet the price must stay the 1500 of level
    // Г, taken from institution 10 of the case's register.
    viewSheets(101, [&](QDialog&) { EXPECT_EQ(shown("cost_onekd"), "1\u00A0500.00"); });
}

TEST_F(SheetsViewTest, ACaseThatBeginsWithAServiceSheetOpensTheServiceView) {
    // The only sheet of case 102 is for a service, so the service view itself must be the dialog
    // that comes up, without the ordinary one before it.
    viewSheets(102, [&](QDialog& dialog) {
        EXPECT_EQ(&dialog, sheets().fmMTLUSL());
        EXPECT_EQ(sheets().fmMTLUSL()->box("FAMILY")->text(), "Услугин");
        EXPECT_EQ(sheets().fmMTLUSL()->lbSummary->text(),
                  "Стоимость МТЛ: 700   Оплаченные пациенто-дни: 1");
    });
}

TEST_F(SheetsViewTest, OldYearsAndOldRegistersShowTheirOwnValues) {
    core::runState().setWorkYear(2010);
    // The date picks the old codes: intensive care 3 is neither 0 nor 1 and shows as blank, and
    // the doctor's action 3 reads "диаг+конс".
    reportEnd = QDate(2004, 7, 31);
    viewSheets(101, [&](QDialog&) {
        EXPECT_TRUE(sheets().lbCostOneKd->isHidden());
        EXPECT_TRUE(sheets().box("cost_onekd")->isHidden());
        // In 2010 the price is zero in the dataset too, so hiding the box is not all that changes.
        EXPECT_EQ(sheets().MTLSQL.field("cost_onekd").toDouble(), 0);
        EXPECT_EQ(shown("spec_name"), "");
        EXPECT_EQ(shown("inten"), "");
        EXPECT_EQ(sheets().MTLSQL.text("kvd1"), "диаг+конс");
    });
    // Only the working year changes between the two openings. The report date stays in 2004, which
    // shows that the bed-day price depends on the year and not on that date.
    core::runState().setWorkYear(2011);
    viewSheets(101, [&](QDialog&) {
        EXPECT_FALSE(sheets().box("cost_onekd")->isHidden());
        EXPECT_EQ(shown("cost_onekd"), "1\u00A0500.00");
    });
}

TEST_F(SheetsViewTest, MedicinesOfTheShownSheet) {
    core::runState().switchPayMode(2);
    viewSheets(101, [&](QDialog&) {
        TfmLekar& lekar = *sheets().fmLekar();
        {
            // This handler lives only inside the braces, for the one click that opens the
            // medicines window; the later click on a sheet without medicines must give a message
            // instead.
            ui::ScopedModalHandler inner([&](QDialog& dialog) {
                EXPECT_EQ(&dialog, &lekar);
                EXPECT_EQ(lekar.lbCount->text(), "1");
                const auto* drug = lekar.Panels->findChild<QLabel*>("NAME_RUS");
                EXPECT_TRUE(drug && drug->text() == "Аспирин");
                const auto* period = lekar.Panels->findChild<QLabel*>("Period");
                EXPECT_TRUE(period && period->text() == "01.03.2024 - 05.03.2024");
                EXPECT_EQ(lekar.DiagGrid->model()->rowCount(), 2);
                return 0;
            });
            sheets().btnLekar->click();
        }
        // Once its window has closed, the medicines dataset must be closed as well, ready to be
        // opened for another sheet.
        EXPECT_FALSE(lekar.qLekar.isOpen());
        EXPECT_TRUE(dialogs.messages().isEmpty());

        sheets().DBNavigator1Click(true);             // the service sheet
        sheets().fmMTLUSL()->DBNavigator1Click(true); // sheet 3, without medicines
        sheets().btnLekar->click();
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().first().text, "Для данного МТЛ лекарства не указаны");
        EXPECT_EQ(dialogs.messages().first().title, "");
        EXPECT_FALSE(lekar.isVisible());
    });
}

TEST_F(SheetsViewTest, PrintsOfBothKindsOfSheetJournalInLoginMode) {
    // The journal is written only in login mode, so the mode is switched on before the first
    // print.
    core::runState().setLoginMode(true);
    QString ordinary;
    QString service;
    viewSheets(101, [&](QDialog&) {
        ordinary =
            print([&] { sheets().Button2->click(); },
                  [&](const QString& path) { sheets().FormPrintM()->report().writePdf(path); });
        sheets().DBNavigator1Click(true);
        TfmMTLUSL& services = *sheets().fmMTLUSL();
        service =
            print([&] { services.Button2->click(); },
                  [&](const QString& path) { services.PrintMTLUs()->report().writePdf(path); });
    });
    // The prints write amounts without the thousands space of the view: the territorial part is
    // "8500.00" here.
    for (const char* phrase :
         {"МЕДИКО-ТЕХНОЛОГИЧЕСКИЙ ЛИСТ", "Больница №1", "стационар круглосуточный", "Иванов И.П.",
          "Гипертензия", "E11 Диабет", "Пневмония", "к+л", "с 03.03.2024 по 04.03.2024",
          "Лечебное дело \\ Терапия", "1500.00", "77(Гур)", "8500.00", "Петров П.П."}) {
        EXPECT_TRUE(ordinary.contains(QString::fromUtf8(phrase))) << phrase;
    }
    // Payment mode 1 prints the sheet's own bed-days.
    EXPECT_TRUE(ordinary.contains(QRegularExpression(QStringLiteral("по факту:\\s+5\\b"))));
    // Two pieces of the service at 750 make the total of 1500. Sheet 2 has no doctor's name of its
    // own, so the name expected here is the one kept with the case in STACION.
    for (const char* phrase : {"на услугу", "Больница №1", "Осмотр", "B01.1", "750.00",
                               "Общ.стоимость:", "1500.00", "Сидоров С.С."}) {
        EXPECT_TRUE(service.contains(QString::fromUtf8(phrase))) << phrase;
    }
    EXPECT_EQ(journalRows(3), 1);
    EXPECT_EQ(journalRows(4), 1);
}

TEST_F(SheetsViewTest, WithoutLeaveTheLeaveLabelsAreNotPrinted) {
    core::runState().switchPayMode(2);
    viewSheets(101, [&](QDialog&) {
        sheets().DBNavigator1Click(true);
        sheets().fmMTLUSL()->DBNavigator1Click(true);
        const QString text =
            print([&] { sheets().Button2->click(); },
                  [&](const QString& path) { sheets().FormPrintM()->report().writePdf(path); });
        // The only leave period belongs to sheet 1. The pattern looks for the label followed by
        // the word that opens a period, so other mentions of leave on the page would not count.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("отпуск\\s+с "))));
        // KD and KDFMTL are both 4 on this sheet, so the payment mode makes no difference to the
        // number. The word boundary keeps a longer number starting with 4 from matching.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("по факту:\\s+4\\b"))));
        EXPECT_EQ(journalRows(3), 0); // not in login mode
    });
}

TEST_F(SheetsViewTest, DiagnosesKeptOnlyInTheSheetAreListedAsItsPrintListsThem) {
    // With its DIAGS rows gone, sheet 1 still has its own columns: COMP1 with J18 and ACCOMP1 with
    // E11. The grid must fall back on them, in the same order of complications first.
    year.run("delete from DIAGS where MTL_ID = 11;");
    viewSheets(101, [&](QDialog&) {
        const QAbstractItemModel* diags = sheets().DiagsGrid->model();
        ASSERT_EQ(diags->rowCount(), 2);
        EXPECT_EQ(diags->index(0, 0).data().toString(), "ослож.");
        EXPECT_EQ(diags->index(0, 1).data().toString(), "J18");
        EXPECT_EQ(diags->index(0, 2).data().toString(), "Пневмония");
        EXPECT_EQ(diags->index(1, 0).data().toString(), "сопут.");
        EXPECT_EQ(diags->index(1, 1).data().toString(), "E11");
        EXPECT_EQ(diags->index(1, 2).data().toString(), "Диабет");
        // The action now comes from the sheet's ACCOMP_L1, 3, and is shown as text, whereas the
        // DIAGS row gave its number 2.
        EXPECT_EQ(diags->index(1, 4).data().toString(), "к+л");
    });
}
