/*
 * Drives the register form through its user actions on a small real register: printing,
 * certificates, the description of the selection, the representative dialog, the error file and
 * jumps into the reference books. SetUp loads the rows, points the workbooks at the built
 * templates and opens the register; tests then mark cases or set filters and call the form's
 * handlers. Results are read back from the written workbook, the recorded dialog text, the
 * recording launcher or a replaced callback, so no outside program is needed.
 */
#include "ReestrFixture.h"
#include "core/data/RunState.h"
#include "platform/os/Launcher.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ModalRunner.h"
#include "register/filter/FilterText.h"
#include "register/reestr/FormReestrU.h"
#include "register/reestr/ReestrPrint.h"
#include "register/reestr/uParents.h"
#include "support/BuildPaths.h"

#include <QFile>
#include <QPushButton>

using namespace reg;
namespace ui = platform::ui;
using platform::sheet::Workbook;

namespace {

// Register 1 of March 2024: case 101 (Иванов, insurer 2778) with a sheet
// costed by its standard and an unpriced sheet without standard days, case
// 102 (Петров, 2779) with one sheet, case 104 with an МЭК sum of its own
// and case 103 with no sheet at all (not in the register).
class ReestrActionsTest : public sankttest::ReestrFixture {
protected:
    void SetUp() override {
        ReestrFixture::SetUp();
        // Printing looks for its templates under this path, so it is set before a test can print.
        core::runState().setExcelPath(testsupport::builtTemplates());
        // The list of shown files is shared by the whole process; without clearing it, the counts
        // below would include books from earlier tests.
        Workbook::clearShownFiles();
        // The updates rely on the cases that the base fixture has already created, and the inserts
        // add the names that codes are turned into: insurer, territory and diagnosis.
        openRegister("insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
                     "update LPU set OGPH = '1024500000001' where ID = 10;"
                     "insert into COMPANY (ID, COMP_CODE, COMP_NAME) values (1, '2778', 'Надежда');"
                     "insert into COMPANY (ID, COMP_CODE, COMP_NAME) values (2, '2779', 'Вера');"
                     "insert into TERR (TERR_CODE, TERR_NAME) values (45, 'Курганская обл.');"
                     "insert into NOZOLOG (ID, CODE, NAIM) values (1, 'I20.0', 'Стенокардия');"
                     "update STACION set MTLCNT = 2, MTLCOSTMTL = 1000, FAMILY = 'Иванов', NAME = "
                     "'Иван', FATHER = 'Петрович', POLIS = '2778', POL = 1, DR = '05.05.1950', "
                     "IN_STAC = '01.03.2024', OUT_STAC = '10.03.2024' where ID_ILL = 101;"
                     "update STACION set MTLCNT = 1, MTLCOSTMTL = 800, FAMILY = 'Петров', NAME = "
                     "'Пётр', POLIS = '2779', IN_STAC = '02.03.2024', OUT_STAC = '05.03.2024' "
                     "where ID_ILL = 102;"
                     "update STACION set MTLCNT = 1, MTLCOSTMTL = 500, FAMILY = 'Сидоров' "
                     "where ID_ILL = 104;"
                     "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST, STAC_DIAG) "
                     "values (1, 101, 1, 1, 1, 5, 1000, 'I20.0');"
                     "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) "
                     "values (2, 101, 1, 2, 1, 2, 0);"
                     "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) "
                     "values (3, 102, 1, 1, 1, 4, 800);"
                     "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) "
                     "values (4, 104, 1, 1, 1, 3, 500);"
                     "insert into PARENTS (ID, ID_ILL, REPN, FAMILY, NAME, SERIA, NUMBER, POLIS, "
                     "OBL, ADR) values (1, 101, 1, 'Иванова', 'Мария', 'AB', '123', '2778', '45', "
                     "'Курган, ул. Ленина, 1');");
    }
};

} // namespace

TEST_F(ReestrActionsTest, PrintWritesOneRowPerCostedSheetOfTheMarkedCases) {
    QString file;
    inRegister([&] {
        form->MarkedList.insert(101);
        form->MarkedList.insert(102);
        file = form->PrintReestr();
    });
    ASSERT_FALSE(file.isEmpty());
    auto book = Workbook::open(file);
    auto& sheet = book->activeSheet();
    // The heading cells come from three sources: the hospital's OGPH, the register's year, and the
    // selection text, which has a wording of its own when nothing is selected.
    EXPECT_EQ(sheet.cell(2, 2).value().toString(), "1024500000001");
    EXPECT_EQ(sheet.cell(5, 2).value().toInt(), 2024);
    EXPECT_EQ(sheet.cell(7, 2).value().toString(), "без критериев отбора");
    // The unpriced sheet of case 101 without standard days is not printed;
    // each case's costed sheets are followed by its total row.
    EXPECT_EQ(sheet.cell(10, 1).value().toString(), "Иванов И.П.");
    // The diagnosis is printed by name: the sheet holds I20.0, and NOZOLOG supplies the text.
    EXPECT_EQ(sheet.cell(10, 10).value().toString(), "Стенокардия");
    EXPECT_DOUBLE_EQ(sheet.cell(10, 13).value().toDouble(), 1000);
    EXPECT_EQ(sheet.cell(11, 1).value().toString(), "Иванов И.П.");
    EXPECT_EQ(sheet.cell(11, 8).value().toString(), "ИТОГО:");
    // Case 101 takes rows 10 and 11, case 102 rows 12 and 13. This patient has no patronymic, so
    // the name ends after one initial with no stray dot.
    EXPECT_EQ(sheet.cell(12, 1).value().toString(), "Петров П.");
    EXPECT_EQ(sheet.cell(13, 8).value().toString(), "ИТОГО:");
    // The empty row 14 proves that case 104, which was not marked, is left out.
    EXPECT_TRUE(sheet.cell(14, 1).value().toString().isEmpty());
    // With every condition on, the insurer group is the one optional
    // column; the КСГ number and expertise follow it.
    EXPECT_EQ(sheet.cell(9, 25).value().toString(), "СМО");
    EXPECT_EQ(sheet.cell(10, 25).value().toString(), "Надежда");
    EXPECT_EQ(sheet.cell(9, 26).value().toString(), "Номер КСГ");
    EXPECT_EQ(sheet.cell(9, 27).value().toString(), "Экспертиза");
}

TEST_F(ReestrActionsTest, PrintWithNothingToPrintSaysSoAndWritesNoBook) {
    // A mark left on a case the register does not show counts for nothing.
    inRegister([&] {
        form->MarkedList.insert(999);
        EXPECT_TRUE(form->PrintReestr().isEmpty());
        EXPECT_EQ(dialogs.lastText(), "Не отмечено ни одного случая. Отметьте случаи для печати.");
        // Without clearing, the second check would pass on the text left by the first call even if
        // the key did nothing.
        dialogs.clear();
        // The key counts as handled although there was nothing to print.
        EXPECT_TRUE(form->FormKeyDown(Qt::Key_F3, Qt::NoModifier));
        EXPECT_EQ(dialogs.lastText(), "Не отмечено ни одного случая. Отметьте случаи для печати.");
    });
    EXPECT_TRUE(Workbook::shownFiles().isEmpty());
}

TEST_F(ReestrActionsTest, HelpLineKeyF3PrintsTheRegister) {
    inRegister([&] {
        EXPECT_TRUE(form->Label8->text().contains("F3-Печать"));
        form->MarkedList.insert(101);
        EXPECT_TRUE(form->FormKeyDown(Qt::Key_F3, Qt::NoModifier));
    });
    // Exactly one book shows that the key prints once.
    EXPECT_EQ(Workbook::shownFiles().size(), 1);
}

TEST_F(ReestrActionsTest, OptionalColumnsPushTheKsgAndExpertiseRight) {
    platform::sheet::Workbook::clearShownFiles();
    auto book = Workbook::create();
    // The line is filled by hand and written without the form, so the column positions are tested
    // apart from the data.
    ReestrPrintLine line;
    // 24 fixed columns put the four optional ones in 25 to 28, so the КСГ number moves to 29 and
    // the expertise to 30. Headings stand in row 9 and the first line in row 10.
    line.fixed = QVariantList(24);
    line.optional = {"Больница", "кругл.", "ОМС", "Иног."};
    line.ksg = 17;
    line.expertise = "МЭК";
    WriteReestrPrint(book->activeSheet(), {}, {"ЛПУ", "ТС", "Оплата", "СМО"}, {line});
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(10, 25).value().toString(), "Больница");
    EXPECT_EQ(sheet.cell(10, 28).value().toString(), "Иног.");
    EXPECT_EQ(sheet.cell(10, 29).value().toInt(), 17);
    EXPECT_EQ(sheet.cell(10, 30).value().toString(), "МЭК");
    EXPECT_EQ(sheet.cell(9, 29).value().toString(), "Номер КСГ");
}

TEST_F(ReestrActionsTest, SelectionTextSaysWhatWasSelected) {
    // Fields left at their defaults add nothing to the text. The parts come out in a fixed order,
    // and the MES text already brings its own closing semicolon.
    SelectionParts parts;
    parts.interrupt = 1;
    parts.mes = "МЭС: срок меньше 70% МЭС; ";
    parts.sex = 2;
    parts.insurer = "Третья";
    EXPECT_EQ(SelectionText(parts), "Законченные случаи; МЭС: срок меньше 70% МЭС; Пол: женский; "
                                    "Страховая компания: Третья; ");
    EXPECT_EQ(SelectionText({}), "без критериев отбора");
    // Origin 2 replaces the insurer's name with the out-of-region group; origin 0 keeps the name.
    EXPECT_EQ(InsurerGroup("2", "Надежда"), "Иног.");
    EXPECT_EQ(InsurerGroup("0", "Надежда"), "Надежда");
}

TEST_F(ReestrActionsTest, SelectionDescriptionReadsTheActiveSelections) {
    flt::MesInput mes;
    mes.rule = flt::MesRule::ShorterThanX;
    mes.number = 70;
    // The form holds the SQL fragment and not the rule, yet the description must still name the
    // rule and its 70%.
    form->Selection.mes = flt::MesFragment(mes).fragment.text;
    // 0 is a choice of its own, the unfinished cases, and must not be read as "no selection".
    form->Selection.interrupt = 0;
    // The description also draws on the named client filters: POL 2 becomes the word for female,
    // and insurer code 2779 is looked up in COMPANY.
    ClientFilter& sex = form->Filters["fltPOL"];
    sex.addLine({FilterTerm{"POL", FilterTerm::Op::Equal, 2}});
    sex.setActive(true);
    ClientFilter& insurer = form->Filters["fltCOMP_NAME"];
    insurer.addLine({FilterTerm{"POLIS", FilterTerm::Op::Equal, QStringLiteral("2779")}});
    insurer.setActive(true);
    EXPECT_EQ(SelectionText(form->DescribeSelection()),
              "Не законченные случаи; МЭС: срок меньше 70% МЭС; Пол: женский; "
              "Страховая компания: Вера; ");
}

TEST_F(ReestrActionsTest, CertificatesSkipCasesWithAnMekSum) {
    // Starts at -1 so that a handler that was not reached cannot be mistaken for one that wrote
    // nothing.
    int written = -1;
    inRegister([&] {
        form->MarkedList.insert(101);
        form->MarkedList.insert(104); // has an МЭК sum
        written = form->N17Click();
    });
    // Two cases were marked but one certificate was written; the skipped case does not stop the
    // run or its closing message.
    EXPECT_EQ(written, 1);
    EXPECT_EQ(dialogs.lastText(), "Печать справок завершена!");
    ASSERT_FALSE(form->LastCertificateFile.isEmpty());
    auto book = Workbook::open(form->LastCertificateFile);
    QStringList persons;
    // Sheets are numbered from 1. Reading the name from every sheet makes the check for the
    // skipped patient cover the whole book.
    for (int i = 1; i <= book->sheetCount(); ++i) {
        persons << book->sheet(i).cell(4, 2).value().toString();
    }
    EXPECT_TRUE(persons.join("|").contains("Иванов")) << persons.join("|").toStdString();
    EXPECT_FALSE(persons.join("|").contains("Сидоров"));
}

TEST_F(ReestrActionsTest, RepresentativeDialogShowsTheMothersData) {
    TfmParents dialog(zr->MainSDB(), 101);
    EXPECT_EQ(dialog.windowTitle(), "Данные матери");
    EXPECT_EQ(dialog.shown("FAMILY"), "Иванова");
    // Codes are shown as names: 2778 through COMPANY and 45 through TERR. The address is shown as
    // stored.
    EXPECT_EQ(dialog.shown("POLIS"), "Надежда");
    EXPECT_EQ(dialog.shown("OBL"), "Курганская обл.");
    EXPECT_EQ(dialog.shown("ADR"), "Курган, ул. Ленина, 1");
}

TEST_F(ReestrActionsTest, ErrorFileOpensOnlyAnExistingFileWithoutAShell) {
    // The recording launcher stands in for the real one while scoped is alive, so requests are
    // noted and no editor starts.
    platform::os::RecordingLauncher launcher;
    platform::os::ScopedLauncher scoped(launcher);
    // The name holds characters that a shell would act on; it has to reach the message unchanged,
    // as plain text.
    const QString missing = folder.file("нет; rm -rf x.txt");
    year.run(QStringLiteral("update REPORTS set FILE_OSH = '%1' where REPN = 1").arg(missing));
    // The update bypasses the open dataset, so it is reopened to read the new path. Reopening
    // loses the position, hence the locate before the button is pressed.
    zr->ReportsAll()->close();
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    form->RxSpeedButton1Click();
    EXPECT_TRUE(launcher.requests().isEmpty());
    EXPECT_EQ(dialogs.lastText(), "Не найден файл с ошибками расчета реестра (" + missing + ")");

    const QString existing = folder.file("osh.txt");
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(existing).open(QIODevice::WriteOnly);
    year.run(QStringLiteral("update REPORTS set FILE_OSH = '%1' where REPN = 1").arg(existing));
    zr->ReportsAll()->close();
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    form->RxSpeedButton1Click();
    // The size is asserted first because the next lines index into the list.
    ASSERT_EQ(launcher.requests().size(), 1);
    EXPECT_EQ(launcher.requests()[0].kind, platform::os::RecordingLauncher::Kind::TextEditor);
    EXPECT_EQ(launcher.requests()[0].file, existing);
}

TEST_F(ReestrActionsTest, SheetCellsJumpIntoTheReferenceBooks) {
    struct Jump {
        int code;
        QString text;
        int number;
    };
    QList<Jump> jumps;
    inRegister([&] {
        // Replaces the jump itself with a recorder, so the test sees which book and which text
        // would be opened.
        form->EnterRefBook = [&](int code, const QString& text, int number, const QDate&) {
            jumps.append({code, text, number});
        };
        form->setCurrentRow(rowOf(101));
        // The return value says whether the cell led to a jump. The diagnosis does; the standard's
        // cell is empty for this sheet, and the cost belongs to no reference book.
        EXPECT_TRUE(form->RxDBGrid1DblClick(0, "RDIAG"));
        EXPECT_FALSE(form->RxDBGrid1DblClick(0, "RKOD_MES")) << "no standard: no jump";
        EXPECT_FALSE(form->RxDBGrid1DblClick(0, "RCOST"));
    });
    // Exactly one entry confirms that the two refused cells did not call the callback either.
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_EQ(jumps[0].code, 9);
    EXPECT_EQ(jumps[0].text, "I20.0");
}
