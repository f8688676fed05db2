// Morbidity by diagnosis groups: the code lists of the book, the choice of
// institutions, and the window offscreen on a year worked out by hand.
#include "workbooks/diag/Morbidity.h"
#include "workbooks/diag/AnDiagForm.h"

#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"
#include "support/TemplateDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace workbooks;

namespace {

TEST(MorbidityCodes, ListsSplitIntoTrimmedItems) {
    const struct {
        const char* list;
        QStringList items;
    } cases[] = {
        {"J18, J45", {"J18", "J45"}}, // the blank after a comma is no part of a code
        {"I20-I25", {"I20-I25"}},
        {" k35 ,,E10-E14 ,", {"K35", "E10-E14"}},
        {"", {}},
        {" , ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitMkbList(QString::fromUtf8(c.list)), c.items) << c.list;
    }
}

// Sheets 1-5 of one case with the diagnoses I19.9, I20, I25.9, I26 and
// K35.1: a range takes its upper code's whole category, a quote typed into
// an item stays part of its value, and a group without items takes nothing.
TEST(MorbidityCodes, ItemsReachTheStatementAsValues) {
    testsupport::YearDatabase year;
    year.run("insert into LPU (ID, NAME) values (1, 'Больница');"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (1, 1, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);"
             "insert into STACION (ID_ILL, REPN) values (1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG) values "
             "(1, 1, 1, 1, 1, 'I19.9');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG) values "
             "(2, 1, 1, 2, 1, 'I20');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG) values "
             "(3, 1, 1, 3, 1, 'I25.9');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG) values "
             "(4, 1, 1, 4, 1, 'I26');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG) values "
             "(5, 1, 1, 5, 1, 'K35.1');");
    const auto sheets = [&year](const DiagCondition& diag) {
        platform::fb::Query q(year.db(),
                              "select m.ID from MTL m where " + diag.sql + " order by 1");
        for (auto it = diag.params.cbegin(); it != diag.params.cend(); ++it) {
            q.setParam(it.key(), it.value());
        }
        const auto rows = q.open();
        QList<qint64> ids;
        for (int row = 0; row < rows.rowCount(); ++row) {
            ids << rows.integer(row, 0);
        }
        return ids;
    };
    EXPECT_EQ(sheets(BuildDiagCondition({"I20-I25", "K35' or '1'='1"})), (QList<qint64>{2, 3}));
    EXPECT_EQ(sheets(BuildDiagCondition({"I20-I25", "K35"})), (QList<qint64>{2, 3, 5}));
    EXPECT_TRUE(sheets(BuildDiagCondition({})).isEmpty());
}

TEST(MorbidityCodes, InstitutionChoice) {
    LpuChoice region;
    EXPECT_EQ(LpuCondition(region), "");
    LpuChoice crbAndTwo;
    crbAndTwo.wholeRegion = false;
    crbAndTwo.groups = {1};
    crbAndTwo.marked = {27, 9};
    // Which cases the group and the marks keep together is checked on a
    // database in GroupAndMarkedInstitutionsAreUnited.
    EXPECT_FALSE(crbAndTwo.empty());
    LpuChoice none;
    none.wholeRegion = false;
    EXPECT_TRUE(none.empty());
}

TEST(MorbidityCodes, SharesHaveThreeSignificantDigits) {
    EXPECT_EQ(MorbidityShare(1, 3), 33.3);
    EXPECT_EQ(MorbidityShare(2, 3), 66.7);
    EXPECT_EQ(MorbidityShare(1, 800), 0.125);
    EXPECT_EQ(MorbidityShare(5, 5), 100.0);
    EXPECT_EQ(MorbidityShare(0, 7), 0.0);
    EXPECT_FALSE(MorbidityShare(0, 0).has_value());
}

// A year of four institutions, the period January to February:
//   3 (group 1): January 3 sheets I20.1, I25.9, J18.0; February I26.0,
//     K35.8; March I21.0 (outside the period)                      -> 5 sheets
//   9 (group 2): January J45.0, J45.1, I22.0; February I21.0 in a
//     register not accepted                                        -> 3 sheets
//   25 (group 4): a February register without sheets               -> 0 sheets
//   150 (group 1): January I20, Z00                                -> 2 sheets
// Groups: "I20-I25" (I25.9 in, I26.0 out), "J18, J45", an empty list, and
// a list whose text would select everything were it pasted into quotes.
class MorbidityFormTest : public testsupport::DataModuleTest {
protected:
    std::unique_ptr<TfmAnDiag> form;

    void SetUp() override {
        core::runState().setWorkYear(2025);
        core::runState().setExcelPath(testsupport::builtTemplates());
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
        QString rows = QStringLiteral(R"(
INSERT INTO LPU (ID, NAME, FNAME, LPU_GRPS) VALUES (3, 'ЦРБ Третья', 'Центральная районная больница Третья', 1);
INSERT INTO LPU (ID, NAME, LPU_GRPS) VALUES (9, 'Больница Девятая', 2);
INSERT INTO LPU (ID, NAME, LPU_GRPS) VALUES (25, 'Областная больница', 4);
INSERT INTO LPU (ID, NAME, LPU_GRPS) VALUES (150, 'Больница Сто пятидесятая', 1);
INSERT INTO DIAGNOZ (ID, NAME, MKB) VALUES (1, 'Болезни системы кровообращения', 'I20-I25');
INSERT INTO DIAGNOZ (ID, NAME, MKB) VALUES (2, 'Болезни органов дыхания', 'J18, J45');
INSERT INTO DIAGNOZ (ID, NAME, MKB) VALUES (3, 'Травмы', '');
INSERT INTO DIAGNOZ (ID, NAME, MKB) VALUES (4, 'Ошибочная группа', 'K35'' or ''1''=''1');
)");
        rows += report(1, 3, 1) + report(2, 3, 2) + report(3, 3, 3) + report(4, 9, 2, 0) +
                report(5, 9, 1) + report(6, 25, 2) + report(7, 150, 1);
        rows += sheets(1, {"I20.1", "I25.9", "J18.0"}) + sheets(2, {"I26.0", "K35.8"}) +
                sheets(3, {"I21.0"}) + sheets(4, {"I21.0"}) +
                sheets(5, {"J45.0", "J45.1", "I22.0"}) + sheets(7, {"I20", "Z00"});
        openDataModule(rows);
        zr->LPUSQL()->open(zr->MainSDB());
        form = std::make_unique<TfmAnDiag>(*zr);
    }

    void TearDown() override {
        form.reset();
        DataModuleTest::TearDown();
    }

    static QString report(int repn, int lpu, int month, int see2 = 1) {
        const QDate first(2025, month, 1);
        return QStringLiteral("INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                              "DATE_END, SEE1, SEE2) VALUES (%1, %2, 1, 1, '0', '%3', '%4', 1, "
                              "%5);\n")
            .arg(repn)
            .arg(lpu)
            .arg(first.toString("dd.MM.yyyy"),
                 first.addDays(first.daysInMonth() - 1).toString("dd.MM.yyyy"))
            .arg(see2);
    }
    // One case of the register with a sheet per diagnosis.
    static QString sheets(int repn, const QStringList& diagnoses) {
        QString sql = QStringLiteral("INSERT INTO STACION (ID_ILL, REPN) VALUES (%1, %2);\n")
                          .arg(repn * 100)
                          .arg(repn);
        for (int i = 0; i < diagnoses.size(); ++i) {
            sql += QStringLiteral("INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG) "
                                  "VALUES (%1, %2, %3, %4, 1, '%5');\n")
                       .arg(repn * 100 + i + 1)
                       .arg(repn * 100)
                       .arg(repn)
                       .arg(i + 1)
                       .arg(diagnoses.at(i));
        }
        return sql;
    }

    void period(int from, int to) {
        form->ComboBox1->setCurrentIndex(from - 1);
        form->ComboBox2->setCurrentIndex(to - 1);
    }

    void mark(int lpu) {
        ASSERT_TRUE(zr->LPUSQL()->locate(QStringLiteral("ID"), lpu));
        form->RxDBGrid1DblClick();
    }

    std::unique_ptr<platform::sheet::Workbook> run() {
        const qsizetype before = platform::sheet::Workbook::shownFiles().size();
        form->BitBtn1->click();
        const QStringList shown = platform::sheet::Workbook::shownFiles();
        if (shown.size() == before) {
            return nullptr;
        }
        return platform::sheet::Workbook::open(shown.last());
    }

    static QString row(platform::sheet::Worksheet& sheet, int r, int last = 10) {
        QStringList cells;
        for (int c = 1; c <= last; ++c) {
            cells << sheet.cell(r, c).text();
        }
        return cells.join(u'|');
    }
};

TEST_F(MorbidityFormTest, WholeRegionCountsEveryGroup) {
    period(1, 2);
    auto book = run();
    ASSERT_NE(book, nullptr) << dialogs.lastText().toStdString();
    auto& sheet = book->sheet(1);
    EXPECT_EQ(sheet.cell(1, 4).text(),
              "Заболеваемость жителей Тальмирской области за январь-февраль 2025г.");
    EXPECT_EQ(row(sheet, 3), "№ п/п|Наименование ЛПУ|Болезни системы кровообращения||"
                             "Болезни органов дыхания||Травмы||Ошибочная группа|");
    EXPECT_EQ(sheet.cell(4, 3).text(), "к-во человек");
    EXPECT_EQ(sheet.cell(4, 4).text(), "% (от всего пролеченных)");
    // 3: 5 sheets; I20.1 and I25.9 are in the range, I26.0 is not: 2 = 40 %;
    // J18.0: 1 = 20 %. The full name stands where there is one.
    EXPECT_EQ(row(sheet, 5), "1|Центральная районная больница Третья|2|40|1|20||||");
    // 9: 3 sheets of the accepted register; J45 after the blank counts.
    EXPECT_EQ(row(sheet, 6), "2|Больница Девятая|1|33.3|2|66.7||||");
    // 25: a register without sheets counts none, so it has no share.
    EXPECT_EQ(row(sheet, 7), "3|Областная больница||||||||");
    EXPECT_EQ(row(sheet, 8), "4|Больница Сто пятидесятая|1|50||||||");
    EXPECT_EQ(row(sheet, 9), "|||||||||");
    // 10 sheets in all: 4 of the circulation (40 %), 3 of breathing (30 %),
    // none of the empty list and none of the quoted text.
    EXPECT_EQ(row(sheet, 10), "|ИТОГО:|4|40|3|30|0|0|0|0");
    EXPECT_TRUE(sheet.cell(10, 2).format().font.bold);
    EXPECT_EQ(sheet.lastRow(), 10);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastText().toStdString();
}

TEST_F(MorbidityFormTest, AnInstitutionMissingFromTheBookCountsInTheWholeRegion) {
    // Register 8 of institution code 99, which the book lacks: January,
    // I21.0 and J45.0.
    year.run(report(8, 99, 1) + sheets(8, {"I21.0", "J45.0"}));
    period(1, 2);
    auto book = run();
    ASSERT_NE(book, nullptr) << dialogs.lastText().toStdString();
    auto& sheet = book->sheet(1);
    // Among the four of WholeRegionCountsEveryGroup by its code; 12 sheets
    // in all.
    EXPECT_EQ(row(sheet, 8), "4|ЛПУ 99 (нет в справочнике ЛПУ)|1|50|1|50||||");
    EXPECT_EQ(row(sheet, 9), "5|Больница Сто пятидесятая|1|50||||||");
    EXPECT_EQ(row(sheet, 11), "|ИТОГО:|5|41.7|4|33.3|0|0|0|0");
}

TEST_F(MorbidityFormTest, GroupAndMarkedInstitutionsAreUnited) {
    form->CheckBox5->setChecked(false);
    form->CheckBox1->setChecked(true); // ЦРБ: 3 and 150
    mark(9);
    mark(25);
    mark(25); // a second double click takes the mark away
    EXPECT_EQ(form->marked(), (std::set<int>{9}));
    period(1, 1);
    auto book = run();
    ASSERT_NE(book, nullptr) << dialogs.lastText().toStdString();
    auto& sheet = book->sheet(1);
    // January alone: 3 has 3 sheets (2 circulation, 1 breathing).
    EXPECT_EQ(row(sheet, 5, 6), "1|Центральная районная больница Третья|2|66.7|1|33.3");
    EXPECT_EQ(row(sheet, 6, 6), "2|Больница Девятая|1|33.3|2|66.7");
    EXPECT_EQ(row(sheet, 7, 6), "3|Больница Сто пятидесятая|1|50||");
    EXPECT_EQ(row(sheet, 9, 6), "|ИТОГО:|4|50|3|37.5");

    // The marks stay for the next use; "Снять все отметки" clears them.
    form->reject();
    EXPECT_EQ(form->marked(), (std::set<int>{9}));
    form->N1->trigger();
    EXPECT_TRUE(form->marked().empty());
}

TEST_F(MorbidityFormTest, NoSheetsAtAllLeavesTheSharesEmpty) {
    form->CheckBox5->setChecked(false);
    form->CheckBox4->setChecked(true); // only 25, whose register has no sheets
    period(1, 2);
    auto book = run();
    ASSERT_NE(book, nullptr) << dialogs.lastText().toStdString();
    auto& sheet = book->sheet(1);
    EXPECT_EQ(row(sheet, 5, 4), "1|Областная больница||");
    EXPECT_EQ(row(sheet, 7, 10), "|ИТОГО:|0||0||0||0|");
}

TEST_F(MorbidityFormTest, WhatStopsARun) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"an empty period", [this] { period(12, 12); },
         "За выбранный период у выбранных ЛПУ нет принятых реестров. Измените период или выбор "
         "ЛПУ.",
         "Внимание"},
        {"months in the wrong order", [this] { period(3, 2); },
         "Для расчета требуется задать корректный период, соответствующий хронологической "
         "последовательности времени",
         "Внимание"},
        {"nothing chosen",
         [this] {
             period(1, 2);
             form->CheckBox5->setChecked(false);
         },
         "Не выбрано ни одно ЛПУ или тип вывода по принадлежности ЛПУ!", "Внимание"},
        {"no groups",
         [this] {
             form->CheckBox5->setChecked(true);
             year.run(QStringLiteral("DELETE FROM DIAGNOZ;"));
         },
         "Справочник групп диагнозов пуст!", "Ошибка"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        c.arrange();
        EXPECT_EQ(run(), nullptr) << c.what;
        ASSERT_EQ(dialogs.messages().size(), 1) << c.what;
        EXPECT_EQ(dialogs.messages().first().text, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(dialogs.messages().first().title, QString::fromUtf8(c.title)) << c.what;
    }
}

TEST_F(MorbidityFormTest, AnyNumberOfInstitutionsHasItsRow) {
    // 101 more institutions of one January sheet each (I21): 105 rows.
    QString rows;
    for (int id = 1001; id <= 1101; ++id) {
        rows += QStringLiteral("INSERT INTO LPU (ID, NAME, LPU_GRPS) VALUES (%1, 'ЛПУ %1', 3);\n")
                    .arg(id);
        rows += report(id, id, 1) + sheets(id, {"I21"});
    }
    year.run(rows);
    period(1, 2);
    auto book = run();
    ASSERT_NE(book, nullptr) << dialogs.lastText().toStdString();
    auto& sheet = book->sheet(1);
    EXPECT_EQ(row(sheet, 109, 4), "105|ЛПУ 1101|1|100");
    EXPECT_EQ(row(sheet, 111, 4), "|ИТОГО:|105|94.6"); // 105 of 111 sheets
    EXPECT_EQ(sheet.cell(3, 3).text(), "Болезни системы кровообращения");
}

} // namespace
