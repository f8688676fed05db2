/*
 * Tests the card of a patient discharged from hospital, from its text rules to its screen, print
 * and opening from the register. The plain tests call the rule functions directly, while the
 * fixture's tests fill a database, open the card through Enter2Card or the register form, and read
 * its boxes by key. The card runs as a modal dialog, so the checks sit in a ScopedModalHandler
 * callback that runs while the dialog is up and hands back a result code. Work year, payment mode,
 * database version and login mode live in the shared run state, and a test that depends on one
 * sets it before opening the card.
 */
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/print/ReportPreview.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/reestr/FormReestrU.h"
#include "register/sheets/CaseCardTest.h"
#include "register/sheets/FormPrintSU.h"
#include "register/sheets/StatCardFormU.h"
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
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

using testsupport::pdfText;
using testsupport::pressKey;

// Institution 10 (and 20, whose department 5 has another name) with
// register 1 of March 2024:
//   101 Иванов, every graph filled, two sheets (the doctor on the last),
//       three operations;
//   102 Пустой, codes 0, a zero sick-leave date, one sheet without a doctor,
//       no operations.
class StatCardTest : public testsupport::CaseCardTest {
protected:
    // The expected texts in the tests are traced from these rows, so a changed value here usually
    // breaks a graph, a bed-day count or a printed phrase further down.
    void SetUp() override {
        // Several rows are built to tell a right lookup from a wrong one. Department code 5 exists
        // in both institutions, KDMTL and KDF differ (11 and 12), and the doctor on the second
        // sheet differs from the name in the case's own FIO. The doctor's surname is padded with
        // blanks and the service code 'A16.3 ' ends in one, while the operation holds 'A16.3', so
        // both need trimming to give the expected text.
        openCard(
            "insert into LPU (ID, NAME, UROV) values (10, 'Больница', 'Г');"
            "insert into LPU (ID, NAME) values (20, 'Другая');"
            "insert into BRANCH (ID, ID_LPU, ID_TIP, BR_NAME) values (1, 20, 5, 'Чужое');"
            "insert into BRANCH (ID, ID_LPU, ID_TIP, BR_NAME) values (2, 10, 5, 'Терапия');"
            "insert into SOCIUM2 (SOCIUM_CODE, SOCIUM_NAME) values ('01', 'Работающий');"
            "insert into KATEGOR (MYKEY, NAME) values (3, 'Инвалид');"
            "insert into TRAVM (MYKEY, NAME) values (2, 'Бытовая');"
            "insert into DOKUM (MYKEY, NAME) values (14, 'Паспорт');"
            "insert into NAPRAVLEN (KOD, NAME) values (1, 'Поликлиника');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (1, 'I20', 'Стенокардия');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (2, 'I10', 'Гипертензия');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (3, 'J18', 'Пневмония');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (4, 'E11', 'Диабет');"
            "insert into VRACHI (EMP_ID, SURNAME, NAME, PATR_NAME) values (7, ' Петров ', "
            "'Иван', 'Сергеевич');"
            "insert into LST_OPER (ID, NAME) values (501, 'Аппендэктомия');"
            "insert into LST_OPER (ID, NAME) values (502, 'Холецистэктомия');"
            "insert into LST_OPER (ID, NAME) values (503, 'Грыжесечение');"
            "insert into USLUG (ID, USLUG, NAME, DATE_BEG, DATE_END) values (1, 'A16.1', "
            "'Услуга один', '01.01.2024', '31.12.2024');"
            "insert into USLUG (ID, USLUG, NAME, DATE_BEG, DATE_END) values (2, 'A16.2', "
            "'Услуга два', '01.01.2024', '31.12.2024');"
            "insert into USLUG (ID, USLUG, NAME, DATE_BEG, DATE_END) values (3, 'A16.3 ', "
            "'Услуга три', '01.01.2024', '31.12.2024');"
            "insert into ANEST (ID, NAME) values (1, 'Общая');"
            "insert into TERR (TERR_CODE, TERR_NAME) values (37, 'Курганская обл.');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, POL, G_S, DR, NOMIB, "
            "SERIA, NUMBER, POL_OBL, DOKUMENT, D_SERIA, D_NOMBER, PUNCT, STRIT, HOUSE, FLAT, "
            "OBL, SOCIUM, KATEGOR, NAPRAVLEN, NAPR_DIAG, STAC_DIAGS, COMP1, ACCOMP1, INTOXICAT, "
            "FIRST, DISE_TIME, TRAVMA, IN_STAC, IN_STAC_T, OUT_STAC, OUT_STAC_T, OTDELENIE, "
            "KDMTL, KDF, SISHOD_LECE, SRES_LECHEN, BL1_START, BL1_END, BL1_POVOD, BL1_POL, "
            "BL1_VOZR, RW_RESULT, AIDS_RESULT, FIO, DZ, MTLCNT, VOV) values (101, 1, 'Иванов', "
            "'Иван', 'Петрович', 1, 2, '01.01.1950', '123', '45', '0001', '37', 14, '1234', "
            "'567890', 'Курган', 'Ленина', '1', '2', 37, '01', 3, 1, 'I20', 'I10', 'J18', "
            "'E11', 1, 3, 2, 2, '01.03.2024', '10:00', '12.03.2024', '15:30', 5, 11, 12, 4, 2, "
            "'01.03.2024', '12.03.2024', 2, 2, 40, 2, 3, 'Сидоров С.С.', '13.03.2024', 2, 1);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, POL, G_S, BL1_START, FIO, MTLCNT, "
            "KDMTL, KDF) values (102, 1, 'Пустой', '', 0, 0, '30.12.1899', 'Врачев В.В.', 1, 3, "
            "4);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (1, 101, 1, 1, 1);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, IDDOKT) values (2, 101, 1, 2, 1, "
            "7);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (3, 102, 1, 1, 1);"
            "insert into OPERAT (ID, ID_ILL, OPER, ANAESTHES, USLUG, DATE_OPER, TIME_OPER, FIO, "
            "APP_ENDOK, APP_LASER) values (1, 101, 501, 1, 'A16.1', '02.03.2024', '09:00', "
            "'Хирургов А.А.', 1, 0);"
            "insert into OPERAT (ID, ID_ILL, OPER, USLUG, DATE_OPER, TIME_OPER, FIO) values "
            "(2, 101, 502, 'A16.2', '03.03.2024', '10:00', 'Хирургов Б.Б.');"
            "insert into OPERAT (ID, ID_ILL, OPER, USLUG, DATE_OPER, TIME_OPER, FIO, APP_KRIOG) "
            "values (3, 101, 503, 'A16.3', '04.03.2024', '11:00', 'Хирургов В.В.', 1);");
    }

    // Opens the card on a case of register 1 and runs the checks while it is shown.
    void open(int idIll, const std::function<void()>& whileShown, bool hasSheets = true) {
        // The handler must be in place before Enter2Card, which shows the card modally. Since
        // whileShown runs inside that call, the variables a test captures by reference are filled
        // by the time open returns.
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            EXPECT_EQ(&dialog, card.get());
            whileShown();
            return 1;
        });
        // Register 1 and institution 10 are fixed here, so a case from another register needs its
        // own Enter2Card call. The care type is passed as text and appears unchanged in LabelSTAC.
        card->Enter2Card(idIll, 1, 10, QStringLiteral("стационар круглосуточный"), hasSheets,
                         QDate(2024, 3, 31));
    }

    // A missing box is reported under its key and read as empty text, so the test goes on with its
    // other graphs instead of dereferencing null.
    QString shown(const QString& key) {
        QLineEdit* edit = card->box(key);
        EXPECT_NE(edit, nullptr) << key;
        return edit ? edit->text() : QString();
    }

    // Captions are taken in tab order, so comparing the list checks the number of operations and
    // their numbering together.
    QStringList tabs() {
        QStringList captions;
        for (int i = 0; i < card->tbcOper->count(); ++i) {
            captions << card->tbcOper->tabText(i);
        }
        return captions;
    }

    // Previews the card's print and writes what the preview shows to a PDF.
    QString printCard() {
        // The file lies in the fixture's folder under one fixed name, so a second print within a
        // test goes to the same path. The text is therefore read back at once, before returning.
        const QString path = folder.path() + QStringLiteral("/card.pdf");
        // This handler covers the preview while the card's own handler is still running further
        // out. It ends with the method, so later dialogs are not taken for a preview.
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            EXPECT_NE(qobject_cast<platform::print::ReportPreview*>(&dialog), nullptr);
            card->FormPrintS()->report().writePdf(path);
            return 0;
        });
        // The click shows the preview modally, and the PDF is written from inside that call.
        // Reading the file is only meaningful after it returns.
        card->Button1Click();
        return pdfText(path);
    }

    // Counts the print entries ('P') of one type over the whole audit table, not per case. A test
    // that prints twice must therefore compare running totals.
    qint64 journalRows(int typeP) {
        Query q(year.db(), "select count(*) from audit where type_p = :t and user_action = 'P'");
        q.setParam("t", typeP);
        return q.open().integer(0, 0);
    }
};

} // namespace

TEST(StatCardRules, CodedGraphsReadTheirCodeSets) {
    // The code is a QVariant so that a row can pass a null as well as a number, as the iPOL rows
    // do.
    struct Case {
        const char* field;
        QVariant code;
        QString text;
    };
    // Codes outside a set do not all read alike. Sex and residence (iPOL, GS) give "?", while the
    // other graphs give an empty text, for example INTOXIC 4 or SISHOD_LECE1 10. BL1_POL1 also
    // holds a sex, yet its 0 reads as empty where iPOL's 0 reads as "?". The APP_ graphs do have a
    // text for 0, so 0 cannot be treated as "no value" throughout.
    const Case cases[] = {
        {"iPOL", 1, "муж."},
        {"iPOL", 2, "жен."},
        {"iPOL", 0, "?"},
        {"iPOL", QVariant(), "?"},
        {"GS", 2, "село"},
        {"GS", 3, "?"},
        {"INTOXIC", 3, "алког. и наркот."},
        {"INTOXIC", 4, ""},
        {"FIRST1", 4, "в плановом порядке"},
        {"DIS_TIME", 3, "позднее 24-х часов"},
        {"SISHOD_LECE1", 9, "смерть"},
        {"SISHOD_LECE1", 10, ""},
        {"SRES_LECHEN1", 5, "здоров"},
        {"BL1_POVOD1", 3, "по карантину и бактерионосительству"},
        {"BL1_POL1", 0, ""},
        {"RW_RESULT1", 1, ""},
        {"AIDS_RESULT1", 3, "не обследован"},
        {"APP_ENDOK1", 0, "не исп."},
        {"APP_LASER1", 1, "испол."},
        {"APP_KRIOG1", 2, ""},
    };
    for (const Case& c : cases) {
        // Field name and code are added to the message because all rows share this one line and a
        // failure would not otherwise tell which row it was.
        EXPECT_EQ(CardCodeText(QString::fromLatin1(c.field), c.code), c.text)
            << c.field << " " << c.code.toString();
    }
}

TEST(StatCardRules, NamesVersionsAndTheZeroDate) {
    // The dots are fixed and do not depend on the initials. An empty first name leaves " .П." and
    // an empty patronymic leaves "И..", so a missing part stays visible by its place.
    EXPECT_EQ(CardFio2("Иванов", "Иван", "Петрович"), "Иванов И.П.");
    EXPECT_EQ(CardFio2("Иванов", "", "Петрович"), "Иванов .П.");
    EXPECT_EQ(CardFio2("Иванов", "Иван", ""), "Иванов И..");

    // The digits after the last underscore are read as a decimal number in spite of their leading
    // zeros. Taken as octal, 0000634 would give 412 instead of 634.
    EXPECT_EQ(VersionNumber("ZrUpd!_2017.12.26_0000634"), 634);
    EXPECT_EQ(VersionNumber("ZrUpd!_2013.01.01_0000299"), 299);
    // Text without a number raises an exception instead of giving 0, which would look like a very
    // old database. Callers have to handle it, as the card does when it opens on such a version.
    EXPECT_THROW(VersionNumber("<не установлена>"), std::invalid_argument);
    EXPECT_THROW(VersionNumber(""), std::invalid_argument);

    // 30.12.1899 is day zero of the date type and stands for "no date", so the sick-leave graph is
    // hidden for it. An empty text does not count as that date and keeps the graph shown.
    EXPECT_FALSE(SickLeaveShown("30.12.1899"));
    EXPECT_TRUE(SickLeaveShown(""));
    EXPECT_TRUE(SickLeaveShown("01.03.2024"));
}

TEST_F(StatCardTest, GraphsShowTheCaseOfTheRegister) {
    // With work year 2015 the doctor comes from the last sheet. With 2014 the card shows the
    // case's own FIO instead, so the VR_FIO row below depends on this line.
    core::runState().setWorkYear(2015);
    open(101, [&] {
        EXPECT_EQ(card->windowTitle(), "Карта выбывшего из стационара");
        EXPECT_EQ(card->LabelSTAC->text(), "стационар круглосуточный");
        // Each diagnosis is checked twice, as the stored code and as the name looked up for it:
        // STAC_DIAGS I10 gives NAIM_1, COMP1 J18 gives NAIM_2, ACCOMP1 E11 gives NAIM_5. Distinct
        // codes show up a name joined to the wrong graph. KD is 11 here, the KDMTL value.
        const std::pair<const char*, const char*> expected[] = {
            {"NOMIB", "123"},
            {"FIO2", "Иванов И.П."},
            {"iPOL", "муж."},
            {"DR", "01.01.1950"},
            {"NAME_3", "Паспорт"},
            {"D_NOMBER", "567890"},
            {"PUNCT", "Курган"},
            {"OBL", "37"},
            {"GS", "село"},
            {"SERIA", "45"},
            {"SOCIUM_NAME", "Работающий"},
            {"NAME_1", "Инвалид"},
            {"NAME_4", "Поликлиника"},
            {"NAPR_DIAG", "I20"},
            {"NAIM", "Стенокардия"},
            {"ADM_DIAG", "Гипертензия"},
            {"INTOXIC", "алкогольного"},
            {"FIRST1", "по экстренным показаниям"},
            {"DIS_TIME", "в теч. 7-24 часов"},
            {"NAME_2", "Бытовая"},
            {"IN_STAC", "01.03.2024"},
            {"IN_STAC_T", "10:00"},
            {"BR_NAME", "Терапия"}, // the institution's own department
            {"OUT_STAC", "12.03.2024"},
            {"KD", "11"},
            {"SISHOD_LECE1", "переведён в другой стационар"},
            {"SRES_LECHEN1", "улучшение"},
            {"BL1_START", "01.03.2024"},
            {"BL1_END", "12.03.2024"},
            {"BL1_VOZR", "40"},
            {"BL1_POL1", "жен."},
            {"BL1_POVOD1", "по уходу"},
            {"RW_RESULT1", "обследован"},
            {"AIDS_RESULT1", "не обследован"},
            {"STAC_DIAGS", "I10"},
            {"NAIM_1", "Гипертензия"},
            {"COMP1", "J18"},
            {"NAIM_2", "Пневмония"},
            {"ACCOMP1", "E11"},
            {"NAIM_5", "Диабет"},
            {"VR_FIO", "Петров И.С."}, // from the last sheet's doctor
            {"DZ", "13.03.2024"},
            {"G9", ""},
        };
        for (const auto& [key, text] : expected) {
            EXPECT_EQ(shown(QString::fromLatin1(key)), QString::fromUtf8(text)) << key;
        }
        // These two graphs are disabled boxes on the card, and G9 is also expected to stay empty.
        EXPECT_FALSE(card->box("G9")->isEnabled());
        EXPECT_FALSE(card->box("G31")->isEnabled());
        EXPECT_TRUE(card->ButtonMTL->isEnabled());
        EXPECT_FALSE(card->box("BL1_START")->isHidden());
    });
}

TEST_F(StatCardTest, DoctorZeroCodesAndTheZeroSickLeaveDate) {
    core::runState().setWorkYear(2015);
    open(
        102,
        [&] {
            // The year still asks for the sheet's doctor, but the only sheet of case 102 names
            // none, so the card falls back to the FIO of the case.
            EXPECT_EQ(shown("VR_FIO"), "Врачев В.В."); // no doctor row
            EXPECT_EQ(shown("iPOL"), "?");
            EXPECT_EQ(shown("GS"), "?");
            EXPECT_EQ(shown("FIO2"), "Пустой ..");
            // The start date alone decides for both boxes. BL1_END has no value in this case and
            // is hidden along with BL1_START.
            EXPECT_TRUE(card->box("BL1_START")->isHidden());
            EXPECT_TRUE(card->box("BL1_END")->isHidden());
            // The button follows the hasSheets argument, not the table: case 102 does have a sheet
            // row, but false is passed below.
            EXPECT_FALSE(card->ButtonMTL->isEnabled());
        },
        false);
    // The same case 101 now shows another doctor, although its last sheet still names one, because
    // the year is before 2015.
    core::runState().setWorkYear(2014);
    open(101, [&] {
        EXPECT_EQ(shown("VR_FIO"), "Сидоров С.С.");
        // The sick-leave boxes follow the page.
        card->TabbedNotebook1->setCurrentIndex(1);
        // The boxes have to be hidden by the page change itself. The date is a real one here, so
        // the zero-date rule cannot be what hides them.
        EXPECT_TRUE(card->box("BL1_START")->isHidden());
        card->TabbedNotebook1->setCurrentIndex(0);
        EXPECT_FALSE(card->box("BL1_START")->isHidden());
    });
}

TEST_F(StatCardTest, BedDaysFollowThePaymentMode) {
    // Mode 1 takes KDMTL, which is 11 for case 101, and modes 2 and 6 take KDF, which is 12. The
    // card is opened anew after each switch.
    for (const auto& [mode, kd] : {std::pair{1, "11"}, std::pair{2, "12"}, std::pair{6, "12"}}) {
        core::runState().switchPayMode(mode);
        open(101, [&] { EXPECT_EQ(shown("KD"), QString::fromLatin1(kd)) << mode; });
    }
}

TEST_F(StatCardTest, OperationTabsShowEachOperationAndStartOverForTheNextCase) {
    open(101, [&] {
        EXPECT_EQ(tabs(), QStringList({"Операция 1", "Операция 2", "Операция 3"}));
        EXPECT_EQ(shown("FIO"), "Хирургов А.А.");
        EXPECT_EQ(shown("ANEST_NAME"), "Общая");
        EXPECT_EQ(shown("APP_ENDOK1"), "испол.");
        EXPECT_EQ(shown("APP_LASER1"), "не исп.");
        // Jumping from the first tab to the last and then back to the middle shows that the boxes
        // follow the chosen index, not a step to the next row.
        card->tbcOper->setCurrentIndex(2);
        EXPECT_EQ(shown("DATE_OPER"), "04.03.2024");
        EXPECT_EQ(shown("TIME_OPER"), "11:00");
        EXPECT_EQ(shown("FIO"), "Хирургов В.В.");
        // From version 300 on: the services book, its code matched trimmed.
        EXPECT_EQ(shown("OPER_KOD"), "A16.3");
        EXPECT_EQ(shown("OPER_NAME"), "Услуга три");
        EXPECT_EQ(shown("APP_KRIOG1"), "испол.");
        EXPECT_EQ(shown("APP_ENDOK1"), "не исп."); // an empty code reads as 0
        card->tbcOper->setCurrentIndex(1);
        EXPECT_EQ(shown("FIO"), "Хирургов Б.Б.");
    });
    // The extra tabs are already gone once the card is closed, before another case is opened.
    // Otherwise case 102, which has no operations, could show three tabs or the last operation's
    // texts.
    EXPECT_EQ(tabs(), QStringList({"Операция 1"}));
    open(102, [&] {
        EXPECT_EQ(tabs(), QStringList({"Операция 1"}));
        EXPECT_EQ(shown("FIO"), "");
        EXPECT_EQ(shown("OPER_NAME"), "");
    });
}

TEST_F(StatCardTest, OlderDatabasesReadTheOperationsBook) {
    // 299 is the last number below the limit of 300, so this checks the edge of the rule.
    core::runState().setDbVersion(QStringLiteral("ZrUpd!_2013.01.01_0000299"));
    open(101, [&] {
        card->tbcOper->setCurrentIndex(1);
        // Below the limit the code is the operation's OPER value and the name comes from LST_OPER.
        // Operation 2 thus shows 502, where the services book would give A16.2 and "Услуга два".
        EXPECT_EQ(card->operCodeField(), "LST_ID");
        EXPECT_EQ(shown("OPER_KOD"), "502");
        EXPECT_EQ(shown("OPER_NAME"), "Холецистэктомия");
    });
}

TEST_F(StatCardTest, AVersionWithoutANumberStillOpensTheCard) {
    // VersionNumber throws for this text, and the card must not let that stop it from opening.
    core::runState().setDbVersion(QStringLiteral("<не установлена>"));
    // The card opens with the current services book.
    open(101, [&] {
        card->tbcOper->setCurrentIndex(2);
        EXPECT_EQ(shown("OPER_NAME"), "Услуга три");
    });
}

TEST_F(StatCardTest, KeysCloseSwitchPagesAndOpenTheSheets) {
    open(101, [&] {
        // The digit keys are sent to an edit box, so the card has to act on them even while a
        // child widget has the focus. Key 2 leads to page index 1 and key 1 to index 0.
        pressKey(card->box("NOMIB"), Qt::Key_2);
        EXPECT_EQ(card->TabbedNotebook1->currentIndex(), 1);
        pressKey(card->box("NOMIB"), Qt::Key_1);
        EXPECT_EQ(card->TabbedNotebook1->currentIndex(), 0);
        bool sheetsShown = false;
        {
            // The block limits this handler to the sheets window. The flag is set inside the
            // callback, so it also proves that the key opened a dialog at all.
            ui::ScopedModalHandler inner([&](QDialog& dialog) {
                sheetsShown = dialog.windowTitle() == "Просмотр МТЛ больного";
                return 0;
            });
            pressKey(card->ButtonMTL, Qt::Key_Space);
        }
        EXPECT_TRUE(sheetsShown);
        pressKey(card->box("NOMIB"), Qt::Key_Escape);
        EXPECT_FALSE(card->isVisible());
        // The result is read before the outer handler returns its own 1, so the value comes from
        // the Escape key.
        EXPECT_EQ(card->result(), 1);
    });
}

TEST_F(StatCardTest, CardAndSheetsOpenWithinTheScreenWithLongValuesFromTheirStart) {
    // Both are taller than a small screen: they open within it and scroll.
    const auto withinScreen = [](QWidget& window) {
        // Pending layout and move events are handled first, so that the geometry measured is the
        // one the window settles on. The frame is included, since a title bar off the screen would
        // be just as unreachable.
        QApplication::processEvents();
        const QRect screen = platform::widgets::availableArea(window);
        EXPECT_LE(window.frameGeometry().height(), screen.height())
            << window.windowTitle().toStdString();
        EXPECT_LE(window.frameGeometry().width(), screen.width())
            << window.windowTitle().toStdString();
    };
    open(101, [&] {
        withinScreen(*card);
        QLineEdit* diagnosis = card->box("NAIM");
        // QLineEdit leaves the cursor at the end after setText and scrolls a long text to its
        // tail, so the card has to move it back to 0.
        EXPECT_EQ(diagnosis->cursorPosition(), 0) << "a cut name shows its beginning";
        ui::ScopedModalHandler inner([&](QDialog& dialog) {
            withinScreen(dialog);
            return 0;
        });
        card->ButtonMTL->click();
    });
}

TEST_F(StatCardTest, PrintedCardShowsTheGraphsAndJournalsInLoginMode) {
    core::runState().setLoginMode(true);
    core::runState().switchPayMode(2);
    QString text;
    // The PDF text is carried out of the modal call by reference, because the card must still be
    // open while it prints.
    open(101, [&] { text = printCard(); });
    for (const char* phrase :
         {"СТАТИСТИЧЕСКАЯ КАРТА ВЫБЫВШЕГО ИЗ СТАЦИОНАРА", "Форма №066/у-02",
          "стационар круглосуточный", "Иванов И.П.", "Паспорт 1234 567890", "Курган, Ленина, 1, 2",
          "Выдан: Курганская обл.", "Обследован: RW / ВИЧ", "Терапия", "01.03.2024 / 12.03.2024",
          "Хирургов В.В.", "Услуга два", "A16.1", "не исп.", "I10 Гипертензия", "E11 Диабет",
          "Сидоров С.С.", "13.03.2024"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase))) << phrase;
    }
    // Payment mode 2 prints the claimed bed-days.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("койко-дней\\)\\s+12\\b"))))
        << text;
    EXPECT_EQ(journalRows(2), 1);

    core::runState().setLoginMode(false);
    open(102, [&] { text = printCard(); });
    EXPECT_FALSE(text.contains("30.12.1899"));
    EXPECT_TRUE(text.contains("Пустой .."));
    // The total is still 1 after the second print, so printing with login mode off adds no row.
    EXPECT_EQ(journalRows(2), 1);
}

TEST_F(StatCardTest, PrintedCardNamesTheCasesOwnPaymentSource) {
    // One register per payment source, each with one case.
    const std::vector<std::pair<int, QString>> sources{
        {1, "ОМС"}, {2, "Бюджет"}, {6, "ВМП"}, {7, "Реабилитация"}};
    // The digit n is appended to build the keys: source 6 gets register 16 and case 906 with one
    // sheet. These numbers stay clear of the fixture's register 1 and its cases 101 and 102.
    for (const auto& [oplat, name] : sources) {
        const QString n = QString::number(oplat);
        year.run("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                 "SEE1, SEE2) values (1" +
                 n + ", 10, 1, " + n +
                 ", '0', '01.03.2024', '31.03.2024', 1, 1);"
                 "insert into STACION (ID_ILL, REPN, FAMILY, NAME, MTLCNT) values (90" +
                 n + ", 1" + n +
                 ", 'Платов', 'Пётр', 1);"
                 "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (90" +
                 n + ", 90" + n + ", 1" + n + ", 1, " + n + ");");
    }
    for (const auto& [oplat, name] : sources) {
        const QString n = QString::number(oplat);
        QString text;
        // The common open helper is tied to register 1, so the card is opened here directly with
        // the register belonging to each case.
        ui::ScopedModalHandler modal([&](QDialog&) {
            text = printCard();
            return 1;
        });
        card->Enter2Card(("90" + n).toInt(), ("1" + n).toInt(), 10,
                         QStringLiteral("стационар круглосуточный"), true, QDate(2024, 3, 31));
        // The group takes the first run of non-blank characters after the caption, which is enough
        // because each of the four names is a single word.
        const QRegularExpressionMatch graph =
            QRegularExpression(QStringLiteral("9\\. Вид оплаты\\s+(\\S+)")).match(text);
        // Without a match the captured text would be empty, so the test stops here and prints the
        // whole page instead of reporting a wrong name.
        ASSERT_TRUE(graph.hasMatch()) << text.toStdString();
        EXPECT_EQ(graph.captured(1), name) << oplat;
    }
}

// ---- The register's card button ------------------------------------------------------------

TEST_F(StatCardTest, RegisterCardButtonOpensTheCardOfTheCurrentCase) {
    core::runState().setCareType(1);
    year.run("insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');");
    zr->TS()->open(zr->MainSDB());
    zr->ReportsAll()->open(zr->MainSDB());
    // The register form works on the current row of ReportsAll, so register 1 is made current
    // before the form is built and entered.
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    TFormReestr reestr(*zr);
    QStringList seen;
    bool sheetsEnabled = false;
    // One handler serves both windows. While it drives the register, the button and then F1 each
    // open the card, which calls the same handler again for that dialog before the click or key
    // press returns.
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        if (&dialog == &reestr) {
            for (int row : reestr.shownRows()) {
                // Case 102 is picked by its key, not by a row number, so the sorting of the grid
                // does not matter. The card must then show this case and not merely the first one.
                if (reestr.valueAt(row, "ID_ILL").toInt() == 102) {
                    reestr.setCurrentRow(row);
                }
            }
            reestr.BitBtnStat->click();
            pressKey(reestr.RxDBGrid2->view(), Qt::Key_F1);
            return 0;
        }
        EXPECT_EQ(&dialog, reestr.StatCardForm);
        seen << reestr.StatCardForm->box("FIO2")->text() + " / " +
                    reestr.StatCardForm->LabelSTAC->text();
        sheetsEnabled = reestr.StatCardForm->ButtonMTL->isEnabled();
        return 1;
    });
    reestr.Conditions = ReestrConditions{};
    reestr.Enter2Reestr(true);
    const QString careType = reestr.LabelTS->text();
    // Two equal entries mean that the button and F1 each opened the card once on the same case,
    // with the care type taken from the register's own label.
    EXPECT_EQ(seen, QStringList({"Пустой .. / " + careType, "Пустой .. / " + careType}));
    // Opened from the register, case 102 has its sheets button enabled.
    EXPECT_TRUE(sheetsEnabled);
}

TEST_F(StatCardTest, F1OnAnEmptyRegisterOpensAnEmptyCard) {
    core::runState().setCareType(1);
    // Register 2 gets no cases, so the grid has no current row for the card to use.
    year.run("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (2, 10, 1, 1, '0', '01.04.2024', '30.04.2024', 1, 1);");
    zr->TS()->open(zr->MainSDB());
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 2));
    TFormReestr reestr(*zr);
    int cards = 0;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        if (&dialog == &reestr) {
            // The button is disabled for an empty register, but F1 does not go through it and
            // still opens the card. The card therefore has to cope with an empty query.
            EXPECT_FALSE(reestr.BitBtnStat->isEnabled());
            pressKey(reestr.RxDBGrid2->view(), Qt::Key_F1);
            return 0;
        }
        ++cards;
        EXPECT_EQ(reestr.StatCardForm->StatSQL.count(), 0);
        EXPECT_EQ(reestr.StatCardForm->box("NOMIB")->text(), "");
        EXPECT_FALSE(reestr.StatCardForm->ButtonMTL->isEnabled());
        return 1;
    });
    reestr.Conditions = ReestrConditions{};
    reestr.Enter2Reestr(true);
    // The checks on the card run only if it opens, so the count is what proves that F1 opened it,
    // and just once.
    EXPECT_EQ(cards, 1);
}
