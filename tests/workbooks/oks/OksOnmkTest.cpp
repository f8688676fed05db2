// ОКС and ОНМК cases with the expertise results of the acts database: the
// window offscreen on a year and an acts database worked out by hand.
#include "workbooks/oks/OksOnmkForm.h"
#include "workbooks/oks/OksOnmkReport.h"

#include "core/acts/ActsBackend.h"
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace workbooks;

namespace {

TEST(OksOnmkCodes, ViolationFlagsFollowTheCode) {
    const struct {
        int basis;
        const char* code;
        ViolationFlags flags;
    } cases[] = {
        {5, "3.2.3", {1, 1, 1, 0, 0, 0, 0, 0, 0}}, {6, "3.14.1", {1, 1, 0, 0, 0, 0, 0, 0, 1}},
        {7, "3.1", {1, 1, 0, 0, 0, 0, 0, 0, 0}},   {8, "2.1", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, "3.6", {0, 1, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlagsOfViolation(c.basis, c.code), c.flags) << c.code;
    }
    EXPECT_EQ(StrokeKind("I63.5"), 1);
    EXPECT_EQ(StrokeKind("I62"), 2);
    EXPECT_EQ(StrokeKind("G46.3"), 3);
    EXPECT_EQ(StrokeKind("I21.0"), 0);
    EXPECT_EQ(OksDiagnoses(OksKind::Coronary).size(), 27);
    EXPECT_EQ(OksDiagnoses(OksKind::Stroke).size(), 53);
    EXPECT_FALSE(OksDiagnoses(OksKind::Coronary).contains("I21.5"));
    EXPECT_FALSE(OksDiagnoses(OksKind::Stroke).contains("G46.9"));
}

// January to March 2025.
//   3 "ЦРБ Третья", register 1 (January, round the clock, ОМС):
//     11 I21.0 cured, ЭКМП: in act 7 violations 3.2.3 and 3.14.1; one more
//        3.2.3 outside any act and one under condition 11 do not count
//     12 I24.9 died, no ЭКМП sum: its sanction in an act does not count
//     13 I20.0 outcome 3 and 15 I21.5 (not listed): not counted
//     14 I21 cured
//     16 I63.5 died; 17 I61.8 cured; 18 G45.9 cured, ЭКМП 3.2.4 in act 7;
//     19 G46.9 (not listed)
//   3, register 2 (February, day care at the polyclinic, paid from ВМП):
//     21 I22.0 died, ЭКМП sum 0: its sanction under condition 22 (day care
//        of type 2) counts, 3.2.5; one under 11 does not
//   9 "Больница Девятая": register 3 (March, not accepted) case 31, register
//     4 (April) case 41: not counted; register 5 (March, rehabilitation):
//     51 I21.9 cured, ЭКМП under condition 12: 3.8 and 3.3.2
class OksOnmkTest : public testsupport::DataModuleTest {
protected:
    testsupport::ActsDatabase acts;
    std::unique_ptr<TfmOKS_ONMK> form;

    void SetUp() override {
        core::runState().setWorkYear(2025);
        core::runState().setExcelPath(testsupport::builtTemplates());
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
        QString rows = QStringLiteral(R"(
INSERT INTO LPU (ID, NAME) VALUES (3, 'ЦРБ Третья');
INSERT INTO LPU (ID, NAME) VALUES (9, 'Больница Девятая');
)");
        rows += report(1, 3, 1, 1, 1) + report(2, 3, 2, 6, 2) + report(3, 9, 1, 1, 3, 0) +
                report(4, 9, 1, 1, 4) + report(5, 9, 1, 7, 3);
        rows += patient(11, 1, "I21.0", 1, "500") + patient(12, 1, "I24.9", 9) +
                patient(13, 1, "I20.0", 3, "10") + patient(14, 1, "I21", 1) +
                patient(15, 1, "I21.5", 1, "10") + patient(16, 1, "I63.5", 9) +
                patient(17, 1, "I61.8", 1) + patient(18, 1, "G45.9", 1, "10") +
                patient(19, 1, "G46.9", 1, "10") + patient(21, 2, "I22.0", 9, "0") +
                patient(31, 3, "I21.0", 1, "10") + patient(41, 4, "I21.0", 1, "10") +
                patient(51, 5, "I21.9", 1, "100");
        openDataModule(rows);
        acts.run(QStringLiteral(R"(
INSERT INTO SANCTIONS (KOD, CODE) VALUES (5, '3.2.3');
INSERT INTO SANCTIONS (KOD, CODE) VALUES (6, '3.14.1');
INSERT INTO SANCTIONS (KOD, CODE) VALUES (7, '2.1');
INSERT INTO SANCTIONS (KOD, CODE) VALUES (8, '3.2.5');
INSERT INTO SANCTIONS (KOD, CODE) VALUES (9, '3.6');
INSERT INTO SANCTIONS (KOD, CODE) VALUES (10, '3.8');
INSERT INTO SANCTIONS (KOD, CODE) VALUES (11, '3.3.2');
INSERT INTO SANCTIONS (KOD, CODE) VALUES (12, '3.2.4');
)") + sank(11, 1, 5, "7") +
                 sank(11, 1, 6, "7") + sank(11, 1, 5, "NULL") + sank(11, 11, 5, "7") +
                 sank(12, 1, 7, "7") + sank(18, 1, 12, "7") + sank(21, 22, 8, "3") +
                 sank(21, 11, 9, "3") + sank(51, 12, 10, "4") + sank(51, 12, 11, "4"));
        zr->setActsDatabase(core::acts::createActsDatabase(acts.path()));
        form = std::make_unique<TfmOKS_ONMK>(*zr);
    }

    void TearDown() override {
        form.reset();
        DataModuleTest::TearDown();
    }

    static QString report(int repn, int lpu, int type, int oplat, int month, int see2 = 1) {
        const QDate first(2025, month, 1);
        return QStringLiteral("INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                              "DATE_END, SEE1, SEE2) VALUES (%1, %2, %3, %4, '0', '%5', '%6', 1, "
                              "%7);\n")
            .arg(repn)
            .arg(lpu)
            .arg(type)
            .arg(oplat)
            .arg(first.toString("dd.MM.yyyy"),
                 first.addDays(first.daysInMonth() - 1).toString("dd.MM.yyyy"))
            .arg(see2);
    }
    static QString patient(int id, int repn, const char* diagnosis, int outcome,
                           const char* ekmp = "NULL") {
        return QStringLiteral("INSERT INTO STACION (ID_ILL, REPN, STAC_DIAGS, SISHOD_LECE, "
                              "SUM_EKMP) VALUES (%1, %2, '%3', %4, %5);\n")
            .arg(id)
            .arg(repn)
            .arg(QString::fromLatin1(diagnosis))
            .arg(outcome)
            .arg(QString::fromLatin1(ekmp));
    }
    static QString sank(int idIll, int careCondition, int basis, const char* act) {
        return QStringLiteral("INSERT INTO SANK (USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_TIP, "
                              "S_OSN, ID_AKT) VALUES (%1, 1, '31.01.2025', %2, 3, %3, %4);\n")
            .arg(careCondition)
            .arg(idIll)
            .arg(basis)
            .arg(QString::fromLatin1(act));
    }

    std::unique_ptr<platform::sheet::Workbook> run(int from, int to) {
        form->dateFrom->setCurrentIndex(from - 1);
        form->dateTo->setCurrentIndex(to - 1);
        const qsizetype before = platform::sheet::Workbook::shownFiles().size();
        form->btnStart->click();
        const QStringList shown = platform::sheet::Workbook::shownFiles();
        if (shown.size() == before) {
            return nullptr;
        }
        return platform::sheet::Workbook::open(shown.last());
    }

    static QString row(platform::sheet::Worksheet& sheet, int r, int last) {
        QStringList cells;
        for (int c = 1; c <= last; ++c) {
            cells << sheet.cell(r, c).text();
        }
        return cells.join(u'|');
    }
};

TEST_F(OksOnmkTest, CasesAndTheirExpertiseResultsPerInstitution) {
    auto book = run(1, 3);
    ASSERT_NE(book, nullptr) << dialogs.lastText().toStdString();
    auto& oks = book->sheet(1);
    EXPECT_EQ(oks.cell(1, 1).text(), "За период январь - март 2025 года");
    // 3: cases 11, 12, 14, 21; died 12 and 21; expertises 2 of 11 and 1 of
    // 21 (all, section 3, 3.2.3, 3.2.4, 3.2.5, 3.3.2, 3.6, 3.8, 3.14).
    EXPECT_EQ(row(oks, 5, 14), "ЦРБ Третья|4|2|2|3|3|3|1|0|1|0|0|0|1");
    EXPECT_EQ(row(oks, 6, 14), "Больница Девятая|1|0|1|2|2|2|0|0|0|1|0|1|0");
    EXPECT_EQ(row(oks, 7, 14), "|||||||||||||");
    EXPECT_EQ(oks.cell(5, 14).format().right, platform::sheet::LineStyle::Thin);
    auto& onmk = book->sheet(2);
    EXPECT_EQ(onmk.cell(1, 1).text(), "За период январь - март 2025 года");
    // I63.5 ischaemic, I61.8 haemorrhagic, G45.9; died 16; cured 17, 18;
    // 18's expertise 3.2.4.
    EXPECT_EQ(row(onmk, 5, 16), "ЦРБ Третья|1|1|1|1|2|1|1|1|0|1|0|0|0|0|0");
    EXPECT_EQ(onmk.cell(6, 1).text(), "");
    EXPECT_EQ(form->pb1->value(), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastText().toStdString();
}

TEST_F(OksOnmkTest, AnInstitutionMissingFromTheBookHasItsRow) {
    // Register 6 of institution code 99, which the book lacks: case 61
    // cured, without expertise.
    year.run(report(6, 99, 1, 1, 1) + patient(61, 6, "I21.0", 1));
    auto book = run(1, 3);
    ASSERT_NE(book, nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(row(book->sheet(1), 7, 4), "ЛПУ 99 (нет в справочнике ЛПУ)|1|0|1");
}

TEST_F(OksOnmkTest, OneMonthHasItsOwnTitle) {
    auto book = run(2, 2);
    ASSERT_NE(book, nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(book->sheet(1).cell(1, 1).text(), "За февраль 2025 года");
    EXPECT_EQ(book->sheet(2).cell(1, 1).text(), "За февраль 2025 года");
    // February: only the day-care case 21, found under condition 22.
    EXPECT_EQ(row(book->sheet(1), 5, 14), "ЦРБ Третья|1|1|0|1|1|1|0|0|1|0|0|0|0");
    EXPECT_EQ(book->sheet(2).cell(5, 1).text(), "");
}

TEST_F(OksOnmkTest, WhatStopsARun) {
    EXPECT_EQ(run(3, 1), nullptr);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, "Информация");
    EXPECT_EQ(dialogs.messages().first().text,
              "Для расчета требуется задать корректный период, соответствующий хронологической "
              "последовательности времени");

    dialogs.clear();
    zr->setActsDatabase(core::acts::createActsDatabase(folder.file(QStringLiteral("no-acts.fdb"))));
    EXPECT_EQ(run(1, 3), nullptr);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith("Нет подключения к базе актов экспертиз"))
        << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().endsWith("Сведения об ОКС и ОНМК не сформированы."));

    dialogs.clear();
    zr->setActsDatabase(nullptr);
    EXPECT_EQ(run(1, 3), nullptr);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains("AKTConStr")) << dialogs.lastText().toStdString();
}

} // namespace
