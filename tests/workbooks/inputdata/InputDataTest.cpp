// The data-entry workbook: the row map, the figures of one month written
// into the fund's own workbook in place, its old .xls form, and the dialog.
#include "workbooks/inputdata/InputDataExport.h"
#include "workbooks/inputdata/InputDataForm.h"

#include "core/data/RunState.h"
#include "platform/os/IniFile.h"
#include "platform/os/OfficeProfile.h"
#include "platform/os/SystemInfo.h"
#include "platform/sheet/Workbook.h"
#include "support/DataModuleTest.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace workbooks;

namespace {

TEST(InputDataRows, InstitutionsHaveFixedRowsAndMonthsSixColumns) {
    const std::pair<int, int> rows[] = {{1, 5},   {24, 28}, {25, 30}, {30, 35}, {31, 54}, {32, 0},
                                        {33, 39}, {38, 44}, {39, 0},  {40, 45}, {44, 49}, {45, 53},
                                        {48, 52}, {50, 58}, {53, 61}, {55, 36}, {69, 63}, {70, 37},
                                        {72, 55}, {75, 50}, {76, 62}, {77, 0},  {0, 0},   {100, 0}};
    for (const auto& [lpu, row] : rows) {
        EXPECT_EQ(LpuToRow(lpu), row) << lpu;
    }
    EXPECT_EQ(InputDataFirstColumn(1), 2);
    EXPECT_EQ(InputDataFirstColumn(12), 68); // December: columns 68 to 71
}

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// March 2025 (columns 14 to 17):
//   3 (row 7), round-the-clock care:
//     local register 1: ОМС sheets 10 days 1000 less 100 (ФФОМС), and no
//       days 300 less 50 + 50; a budget sheet of 5 days 500 counts in
//       neither figure                                   -> 10 days, 1100
//     out-of-region registers of origins '1' (3 days, 300) and '2' (4 days,
//       400) are added                                    -> 7 days, 700
//     a February register, a register not accepted and a budget register
//       are not counted
//   3, day care at the polyclinic (2): 6 days, 600; in the hospital (4):
//     2 days, 250.50; so "СЗП" (every type but 1) has 8 days, 850.50
//   55 (row 36), care at home: 9 days, 900
//   32 has no row; 31 (row 54) has no money left after the modernisation
//   part, so nothing is written for either
class InputDataTest : public testsupport::DataModuleTest {
protected:
    QString bookPath;

    void SetUp() override {
        core::runState().setWorkYear(2025);
        platform::sheet::Workbook::setDesktopOpening(false);
        QString rows = QStringLiteral(R"(
INSERT INTO LPU (ID, NAME) VALUES (3, 'ЦРБ Третья');
INSERT INTO LPU (ID, NAME) VALUES (31, 'Тридцать первая');
INSERT INTO LPU (ID, NAME) VALUES (32, 'Тридцать вторая');
INSERT INTO LPU (ID, NAME) VALUES (55, 'Пятьдесят пятая');
)");
        rows += report(1, 3, 1, 1, "0", 3);
        rows += sheet(1, 1, 1, "10", 1000, "100", "NULL", "NULL");
        rows += sheet(1, 2, 1, "NULL", 300, "NULL", "50", "50");
        rows += sheet(1, 3, 2, "5", 500, "NULL", "NULL", "NULL");
        rows += report(2, 3, 1, 1, "1", 3) + sheet(2, 1, 1, "3", 300);
        rows += report(3, 3, 1, 1, "2", 3) + sheet(3, 1, 1, "4", 400);
        rows += report(4, 3, 2, 1, "0", 3) + sheet(4, 1, 1, "6", 600);
        rows += report(5, 3, 4, 1, "0", 3) + sheet(5, 1, 1, "2", 250.5);
        rows += report(6, 3, 1, 1, "0", 2) + sheet(6, 1, 1, "50", 5000);
        rows += report(7, 3, 1, 1, "0", 3, 0) + sheet(7, 1, 1, "50", 5000);
        rows += report(8, 3, 1, 2, "0", 3) + sheet(8, 1, 1, "50", 5000);
        rows += report(9, 55, 3, 1, "0", 3) + sheet(9, 1, 1, "9", 900);
        rows += report(10, 32, 1, 1, "0", 3) + sheet(10, 1, 1, "9", 900);
        rows += report(11, 31, 1, 1, "0", 3) + sheet(11, 1, 1, "9", 100, "100");
        openDataModule(rows);
        bookPath = folder.file(QStringLiteral("Ввод данных.xlsx"));
        makeBook(bookPath, true);
    }

    static QString report(int repn, int lpu, int type, int oplat, const char* inogor, int month,
                          int see2 = 1) {
        const QDate first(2025, month, 1);
        return QStringLiteral("INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                              "DATE_END, SEE1, SEE2) VALUES (%1, %2, %3, %4, '%5', '%6', '%7', 1, "
                              "%8);\nINSERT INTO STACION (ID_ILL, REPN) VALUES (%1, %1);\n")
            .arg(repn)
            .arg(lpu)
            .arg(type)
            .arg(oplat)
            .arg(QString::fromLatin1(inogor), first.toString("dd.MM.yyyy"),
                 first.addDays(first.daysInMonth() - 1).toString("dd.MM.yyyy"))
            .arg(see2);
    }
    static QString sheet(int repn, int nom, int oplat, const char* kdoms, double cost,
                         const char* ffoms = "NULL", const char* zizad = "NULL",
                         const char* train = "NULL") {
        return QStringLiteral("INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST, "
                              "MOD_FFOMS_COST, MOD_ZIZAD_COST, MOD_TRAIN_COST) VALUES (%1, %2, %2, "
                              "%3, %4, %5, %6, %7, %8, %9);\n")
            .arg(repn * 10 + nom)
            .arg(repn)
            .arg(nom)
            .arg(oplat)
            .arg(QString::fromLatin1(kdoms))
            .arg(cost)
            .arg(QString::fromLatin1(ffoms), QString::fromLatin1(zizad),
                 QString::fromLatin1(train));
    }

    // The fund's book as it keeps it: headings, January figures, a total
    // formula, a hidden month column and one hidden far to the right.
    static void makeBook(const QString& path, bool withAllSheets) {
        auto book = platform::sheet::Workbook::create(1);
        book->sheet(1).setName(QStringLiteral("Титул"));
        book->sheet(1).cell(1, 1).setText(QStringLiteral("Ввод данных"));
        for (const InputDataSheet& entry : InputDataSheets()) {
            if (!withAllSheets && QString::fromUtf8(entry.name) == u"на дому") {
                continue;
            }
            auto& sheet = book->addSheet(QString::fromUtf8(entry.name));
            sheet.cell(1, 1).setText(QStringLiteral("ЛПУ"));
            sheet.cell(7, 1).setText(QStringLiteral("ЦРБ Третья"));
            sheet.cell(7, 2).setNumber(12.5);
            sheet.cell(70, 14).setFormula(QStringLiteral("=SUM(N5:N69)"));
            sheet.setColumnWidth(14, 14, 7);
            sheet.setColumnsHidden(4, 4, true);
            sheet.setColumnsHidden(76, 76, true);
        }
        book->setLayoutKept(true);
        book->saveAs(path);
    }

    static QString cells(platform::sheet::Worksheet& sheet, int row) {
        QStringList texts;
        for (int c = 14; c <= 17; ++c) {
            texts << sheet.cell(row, c).text();
        }
        return texts.join(u'|');
    }

    // The March figures of the fixture, as the book shows them.
    static void expectMarch(platform::sheet::Workbook& book) {
        auto& smp = book.sheet(QStringLiteral("СМП"));
        EXPECT_EQ(cells(smp, 7), "10|1100|7|700");
        EXPECT_EQ(cells(smp, 54), "|||");
        EXPECT_EQ(cells(smp, 36), "|||");
        auto& szp = book.sheet(QStringLiteral("СЗП"));
        EXPECT_EQ(cells(szp, 7), "8|850.5||");
        EXPECT_EQ(cells(szp, 36), "9|900||");
        EXPECT_EQ(cells(book.sheet(QStringLiteral("при пол.")), 7), "6|600||");
        EXPECT_EQ(cells(book.sheet(QStringLiteral("при стац.")), 7), "2|250.5||");
        EXPECT_EQ(cells(book.sheet(QStringLiteral("на дому")), 36), "9|900||");
        EXPECT_EQ(cells(book.sheet(QStringLiteral("на дому")), 7), "|||");
        for (const InputDataSheet& entry : InputDataSheets()) {
            auto& sheet = book.sheet(QString::fromUtf8(entry.name));
            EXPECT_FALSE(sheet.isColumnHidden(4)) << entry.name;
            EXPECT_TRUE(sheet.isColumnHidden(76)) << entry.name; // beyond BW
            // The rest of the book is the fund's and stays as it was.
            EXPECT_EQ(sheet.cell(7, 2).text(), "12.5");
            const QString format = sheet.cell(7, 2).format().numberFormat;
            EXPECT_TRUE(format.isEmpty() || format == "General") << format.toStdString();
            EXPECT_EQ(sheet.cell(70, 14).formula(), "=SUM(N5:N69)");
            EXPECT_EQ(sheet.columnWidth(14), 7);
        }
        EXPECT_EQ(book.sheet(1).cell(1, 1).text(), "Ввод данных");
    }
};

TEST_F(InputDataTest, TheDialogWritesTheMonthIntoTheBookInPlace) {
    zr->setSetting(QStringLiteral("Params"), QStringLiteral("InputDataPath"), bookPath);
    TfmInputData form(*zr);
    EXPECT_EQ(form.month(), 1);
    form.lcMonth->setCurrentIndex(2);
    form.BitBtn1->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().text,
              QStringLiteral("Данные за март 2025 г. записаны в книгу \"%1\".")
                  .arg(QDir::toNativeSeparators(bookPath)));
    auto book = platform::sheet::Workbook::open(bookPath);
    expectMarch(*book);
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(InputDataTest, TheSettingComesFromTheProgramsOwnFile) {
    platform::os::IniFile settings(folder.file(QStringLiteral("none.ini")));
    EXPECT_EQ(InputDataPathSetting(settings),
              platform::os::mapWindowsPath(QStringLiteral("P:\\ОтчетЛПУ\\Ввод данных.xls")));
    settings.setValue(QStringLiteral("Ext"), QStringLiteral("InputDataPath"), "/ext/book.xlsx");
    EXPECT_EQ(InputDataPathSetting(settings), "/ext/book.xlsx");
    settings.setValue(QStringLiteral("Params"), QStringLiteral("InputDataPath"), "/fund/book.xlsx");
    EXPECT_EQ(InputDataPathSetting(settings), "/fund/book.xlsx");
}

TEST_F(InputDataTest, ABookThatCannotTakeTheFiguresIsLeftWhole) {
    const QString partial = folder.file(QStringLiteral("partial.xlsx"));
    makeBook(partial, false);
    const QByteArray before = digest(partial);
    const InputDataOutcome outcome = ExportInputData(zr->MainSDB(), partial, 3, 2025, {});
    ASSERT_TRUE(outcome.problem.has_value());
    EXPECT_EQ(*outcome.problem, "В книге нет листа \"на дому\". Данные не записаны.");
    EXPECT_EQ(digest(partial), before);

    const InputDataOutcome missing =
        ExportInputData(zr->MainSDB(), folder.file(QStringLiteral("nothing.xlsx")), 3, 2025, {});
    ASSERT_TRUE(missing.problem.has_value());
    EXPECT_TRUE(missing.problem->startsWith("Не найдена книга")) << missing.problem->toStdString();
}

TEST_F(InputDataTest, AnOldXlsIsNeverChanged) {
    const QString xls = folder.file(QStringLiteral("Ввод данных старый.xls"));
    QFile::copy(bookPath, xls); // its content does not matter: it is not read
    const QByteArray before = digest(xls);
    const QString twin = folder.file(QStringLiteral("Ввод данных старый.xlsx"));

    // Without a spreadsheet program to convert it: refused, with what to do.
    const InputDataOutcome refused = ExportInputData(
        zr->MainSDB(), xls, 3, 2025, [](const QString&, const QString&) { return QString(); });
    ASSERT_TRUE(refused.problem.has_value());
    EXPECT_TRUE(refused.problem->contains("сохраните её как \"Книга Excel (.xlsx)\""));
    EXPECT_FALSE(QFileInfo::exists(twin));

    // Converted: the figures go into the .xlsx beside it, which later
    // exports go on filling.
    const QString fromProgram = bookPath;
    const InputDataOutcome converted = ExportInputData(
        zr->MainSDB(), xls, 3, 2025, [&](const QString& source, const QString& into) {
            EXPECT_EQ(source, xls);
            const QString made = QDir(into).filePath(QStringLiteral("made.xlsx"));
            QFile::copy(fromProgram, made);
            return made;
        });
    ASSERT_FALSE(converted.problem.has_value()) << converted.problem->toStdString();
    EXPECT_EQ(converted.written, twin);
    EXPECT_TRUE(converted.note.contains("не изменялась"));
    EXPECT_EQ(digest(xls), before);
    year.run(QStringLiteral("UPDATE REPORTS SET DATE_BEG = '01.04.2025' WHERE REPN = 9;"));
    const InputDataOutcome again =
        ExportInputData(zr->MainSDB(), xls, 4, 2025, [](const QString&, const QString&) {
            ADD_FAILURE() << "the .xlsx beside it is used";
            return QString();
        });
    ASSERT_FALSE(again.problem.has_value());
    auto book = platform::sheet::Workbook::open(twin);
    expectMarch(*book);
    // April (columns 20, 21): the register of 55 moved there.
    EXPECT_EQ(book->sheet(QStringLiteral("на дому")).cell(36, 20).text(), "9");
    EXPECT_EQ(book->sheet(QStringLiteral("на дому")).cell(36, 21).text(), "900");
}

TEST_F(InputDataTest, TheSpreadsheetProgramConvertsAnOldBook) {
    if (QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        GTEST_SKIP() << "no spreadsheet program on this machine";
    }
    // An old binary book made by the spreadsheet program itself.
    testsupport::TempDir made;
    QProcess process;
    process.start(QStringLiteral("libreoffice"),
                  {platform::os::officeProfileArgument(made.file("profile")), "--headless",
                   "--convert-to", "xls", "--outdir", made.path(), bookPath});
    ASSERT_TRUE(process.waitForFinished(180000));
    const QString xls = folder.file(QStringLiteral("old.xls"));
    ASSERT_TRUE(QFile::copy(made.file(QStringLiteral("Ввод данных.xls")), xls));
    const QByteArray before = digest(xls);

    const InputDataOutcome outcome =
        ExportInputData(zr->MainSDB(), xls, 3, 2025, ConvertWithOffice);
    ASSERT_FALSE(outcome.problem.has_value()) << outcome.problem->toStdString();
    EXPECT_EQ(digest(xls), before);
    auto book = platform::sheet::Workbook::open(folder.file(QStringLiteral("old.xlsx")));
    EXPECT_EQ(cells(book->sheet(QStringLiteral("СМП")), 7), "10|1100|7|700");
    EXPECT_EQ(book->sheet(QStringLiteral("СМП")).cell(70, 14).formula(), "=SUM(N5:N69)");
}

} // namespace
