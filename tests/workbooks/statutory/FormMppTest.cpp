// The two by-profile forms on a small year 2014 whose figures are worked
// out by hand below: oncology and radiology profiles, a child, a
// reserve-fund case and one without the flag, a МЭК case, a case whose
// staged services begin at stage 2, a sheet with two staged operations,
// a profile planned without fact.
#include "workbooks/statutory/FormMpp.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Worksheet;

namespace {

constexpr const char* kYear = R"(
INSERT INTO LPU (ID, NAME) VALUES (3, 'ЦРБ Третья');
INSERT INTO LPU (ID, NAME) VALUES (9, 'Больница Девятая');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (5, 'Терапевтические');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (30, 'Хирургические');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (60, 'Онкологические');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (61, 'Радиологии');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (70, 'Педиатрические');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (80, 'Неврологические');
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, PG_RY, PG_GY, PG_KY, SUM_RY, SUM_GY) VALUES (1, 3, 1, 1, 0, 2014, 5, 10, 5, NULL, 10000, 5000);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, PG_RY, SUM_RY) VALUES (2, 3, 1, 1, 1, 2014, 5, 3, 3000);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, PG_RY, SUM_RY) VALUES (3, 3, 1, 1, NULL, 2014, 70, 4, 4000);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, PG_RY, SUM_RY) VALUES (4, 3, 1, 1, 0, 2013, 5, 100, 100000);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, PG_RY, SUM_RY) VALUES (5, 3, 1, 2, 0, 2014, 5, 7, 700);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, NSZ, YEARS, PROFILE, PG_RY, SUM_RY) VALUES (6, 3, 6, 1, 0, 2014, 30, 2, 2000);
INSERT INTO STAGE_KSG (ID, KSG, USLUG, STAGE, DATEBEG) VALUES (1, 7, 'B01', 2, '01.01.2014');
INSERT INTO STAGE_KSG (ID, KSG, USLUG, STAGE, DATEBEG) VALUES (2, 8, 'B02', 1, '01.01.2014');
INSERT INTO KSG16_GROUP (ID, KSG_ID, USLUG, DBEG) VALUES (1, 7, 'B01', '01.01.2014');
INSERT INTO KSG16_GROUP (ID, KSG_ID, USLUG, DBEG) VALUES (2, 8, 'B02', '01.01.2014');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1, 3, 1, 1, '0', '01.02.2014', '28.02.2014', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (2, 3, 2, 1, '0', '01.02.2014', '28.02.2014', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (3, 9, 1, 1, '0', '01.02.2014', '28.02.2014', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (4, 3, 1, 6, '0', '01.02.2014', '28.02.2014', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (1, 1, 40, 0, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (2, 1, 10, NULL, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (3, 1, 50, 1, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (4, 1, 60, 0, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (5, 1, 61, 0, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC, SUM_MEK) VALUES (6, 1, 62, 0, '20.02.2014', 10);
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (7, 1, 30, 0, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (8, 1, 20, 0, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (9, 2, 5, 0, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (10, 3, 70, 0, '20.02.2014');
INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) VALUES (11, 4, 40, 0, '20.02.2014');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST, ONECH_COST) VALUES (1, 1, 1, 1, 1, 5, 10, 1000, 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (2, 1, 1, 2, 1, 5, 5, 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (3, 2, 1, 1, 1, 30, 4, 400);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (4, 3, 1, 1, 1, 5, 2, 200);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (5, 4, 1, 1, 1, 60, 6, 600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (6, 5, 1, 1, 1, 61, 3, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (7, 6, 1, 1, 1, 5, 50, 5000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (8, 7, 1, 1, 1, 5, 3, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (9, 8, 1, 1, 1, 30, 8, 800);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (10, 9, 2, 1, 1, 5, 3, 90);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (11, 10, 3, 1, 1, 5, 20, 2000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) VALUES (12, 11, 4, 1, 6, 30, 9, 9000);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (1, 7, 1, 1, 'B01', '05.02.2014');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (2, 8, 1, 1, 'B02', '05.02.2014');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG, DATE_OPER) VALUES (3, 8, 1, 1, 'B02', '06.02.2014');
)";

class FormMppTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir dir;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
    int saved = 0;

    void SetUp() override { year.run(QString::fromUtf8(kYear)); }

    // February 2014 with the boxes the form presets: "ОМС (кроме НСЗ)",
    // "НСЗ (ОМС)" and "НСЗ (ВМП)".
    GeneratorRun run(int number) {
        GeneratorRun r(year.db());
        r.context.analysisNumber = number;
        r.context.periodStart = QDate(2014, 2, 1);
        r.context.periodEnd = QDate(2014, 2, 28);
        r.options.fromText = r.options.toText = QStringLiteral("Февраль");
        r.options.cbOplat[0] = r.options.cbOplat[3] = r.options.cbOplat[4] = true;
        r.workYear = 2014;
        r.excelPath = testsupport::builtTemplates();
        return r;
    }
    std::unique_ptr<platform::sheet::Workbook>
    make(std::unique_ptr<platform::sheet::Workbook> (*generator)(GeneratorRun&), GeneratorRun r) {
        auto made = generator(r);
        EXPECT_TRUE(made);
        return made ? platform::sheet::Workbook::open(
                          made->saveAs(dir.file(QStringLiteral("f%1.xlsx").arg(++saved))))
                    : nullptr;
    }
};

QString line(Worksheet& s, int row, int last) {
    QStringList cells;
    for (int c = 1; c <= last; ++c) {
        cells << s.cell(row, c).text();
    }
    return cells.join(u'|');
}

TEST_F(FormMppTest, ProfilesOfOneInstitutionRoundTheClockAndDayCare) {
    GeneratorRun r = run(52);
    r.selectedLpus = {QStringLiteral("3")};
    auto book = make(MakeFmpp, std::move(r));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(),
              QStringLiteral("По: ЦРБ Третья   за период: Февраль - Февраль 2014г."));
    // Therapy: case 1 (two sheets, counted on the first; 100 single-channel),
    // the reserve-fund case 3, case 7 (stage 2: money, no case); not the
    // МЭК case 6. Surgery: the child 2 and case 8 with two staged
    // operations, once. No ВМП box: case 11 is not read.
    EXPECT_EQ(line(s, 8, 10), QStringLiteral("Терапевтические|1|20|2|2|1.9|0|0|0|0"));
    EXPECT_EQ(line(s, 9, 10), QStringLiteral("Хирургические|2|12|2|1.2|1.2|4|1|0.4|0.4"));
    EXPECT_EQ(line(s, 10, 10), QStringLiteral("Онкологические|3|6|1|0.6|0.6|0|0|0|0"));
    EXPECT_EQ(line(s, 11, 10), QStringLiteral("Радиологии|4|3|1|0.3|0.3|0|0|0|0"));
    EXPECT_EQ(line(s, 12, 4), QStringLiteral("Всего по базовой программе ОМС|5|41|6"));
    EXPECT_EQ(line(s, 13, 4),
              QStringLiteral("Всего по профилям не входящим в базовую программу ОМС|6|0|0"));
    EXPECT_EQ(line(s, 14, 4), QStringLiteral("Всего по ТПОМС|7|41|6"));
    EXPECT_EQ(s.cell(12, 3).formula(), QStringLiteral("=SUM(C8:C11)"));

    Worksheet& day = book->sheet(2);
    EXPECT_EQ(line(day, 8, 10), QStringLiteral("Терапевтические|1|3|1|0.09|0.09|3|1|0.09|0.09"));
    EXPECT_TRUE(day.cell(15, 1).text().startsWith(QStringLiteral("примечание:")));
}

TEST_F(FormMppTest, ReserveFundFlagsAndEmptyInstitutionList) {
    // "ОМС (кроме НСЗ)" alone: the flagged case 3 goes; case 2, whose flag
    // is empty, is unflagged and stays.
    GeneratorRun plain = run(52);
    plain.options.cbOplat[3] = plain.options.cbOplat[4] = false;
    plain.selectedLpus = {QStringLiteral("3")};
    auto book = make(MakeFmpp, std::move(plain));
    EXPECT_EQ(book->sheet(1).cell(8, 3).number(), 18);
    EXPECT_EQ(book->sheet(1).cell(9, 3).number(), 12);

    // No institution has an accepted register: a message, no workbook.
    year.run(QStringLiteral("UPDATE REPORTS SET SEE2 = 0;"));
    for (auto* generator : {MakeFmpp, MakeFmpp2017}) {
        GeneratorRun r = run(52);
        EXPECT_FALSE(generator(r));
        ASSERT_EQ(r.talk.notices().size(), 1u);
        EXPECT_EQ(r.talk.lastText(),
                  "Не найдено ни одного ЛПУ с принятыми отчетами. Отчет не сформирован.");
        EXPECT_EQ(r.talk.notices().front().kind, NoticeKind::Warning);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// With none marked, the form takes the institutions of the accepted
// registers: the only one, register 5 of code 99, is one the book lacks.
TEST_F(FormMppTest, AnInstitutionMissingFromTheBookIsTakenAndNamed) {
    year.run(QStringLiteral(
        "UPDATE REPORTS SET SEE2 = 0;"
        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
        "VALUES (5, 99, 1, 1, '0', '01.02.2014', '28.02.2014', 1, 1);"
        "INSERT INTO STACION (ID_ILL, REPN, VOZRAST, DOPFOND, OUT_STAC) "
        "VALUES (12, 5, 40, 0, '20.02.2014');"
        "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS, OCNCOST) "
        "VALUES (13, 12, 5, 1, 1, 5, 4, 400);"));
    auto book = make(MakeFmpp, run(52));
    ASSERT_TRUE(book);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(),
              QStringLiteral("По: ЛПУ 99 (нет в справочнике ЛПУ)   за период: Февраль - Февраль "
                             "2014г."));
    EXPECT_EQ(line(s, 8, 3), QStringLiteral("Терапевтические|1|4"));
}

TEST_F(FormMppTest, YearlyFormWithPlansInTheWorkingYear) {
    // The working year is 2014, whatever today's year is.
    auto book = make(MakeFmpp2017, run(58));
    Worksheet& s = book->sheet(3);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(),
              QStringLiteral("за период: Январь - Декабрь 2014г."));
    EXPECT_EQ(s.range(QStringLiteral("B4")).text(), QStringLiteral("Тальмирская область"));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(s.range(QStringLiteral("D3")).text(),
              QStringLiteral("%1.%2.%3").arg(today.day()).arg(today.month()).arg(today.year()));
    // By name; radiology within oncology; paediatrics planned without fact;
    // therapy plans 15 + 3 (reserve fund, both boxes) of 2014 only, facts
    // of institutions 3 and 9; the ВМП plan and case have no reserve flag
    // while only "НСЗ (ВМП)" is ticked.
    EXPECT_EQ(line(s, 11, 10), QStringLiteral("Онкологические|1|0|0|2|9|0.9|0|0|0"));
    EXPECT_EQ(line(s, 12, 10), QStringLiteral("Педиатрические|2|4|4|0|0|0|0|0|0"));
    EXPECT_EQ(line(s, 13, 10), QStringLiteral("Терапевтические|3|18|18|3|40|4|0|0|0"));
    EXPECT_EQ(line(s, 14, 10), QStringLiteral("Хирургические|4|0|0|2|12|1.2|1|4|0.4"));
    EXPECT_EQ(line(s, 15, 5),
              QStringLiteral("Всего в рамках территориальной программы ОМС:|5|22|22|7"));
    EXPECT_EQ(line(s, 16, 5), QStringLiteral("из строки 36 - по базовой программе ОМС|6|22|22|7"));
    EXPECT_EQ(line(s, 17, 1), QString()); // nothing below the totals

    Worksheet& day = book->sheet(2);
    EXPECT_EQ(line(day, 11, 8), QStringLiteral("Терапевтические|1|7|0.7|1|0.09|1|0.09"));
    EXPECT_EQ(line(day, 12, 3),
              QStringLiteral("Всего в рамках территориальной программы ОМС:|2|7"));
}

TEST(FmppOptions, PaymentOfTheTwoForms) {
    AnalysisOptions rehab;
    rehab.cbOplat[2] = true; // "Реабилитация" alone: every flag
    const FmppPayment r = FmppPaymentOf(rehab, false);
    EXPECT_EQ(r.oplat1, 0);
    EXPECT_EQ(r.oplat3, 7);
    EXPECT_EQ(r.dopFond, 2);
    AnalysisOptions reserveVmp;
    reserveVmp.cbOplat[4] = true; // "НСЗ (ВМП)" reads ВМП only in the yearly form
    EXPECT_EQ(FmppPaymentOf(reserveVmp, false).oplat2, 0);
    EXPECT_EQ(FmppPaymentOf(reserveVmp, true).oplat2, 6);
    EXPECT_EQ(FmppPaymentOf(reserveVmp, true).dfVmp, 1);
    EXPECT_EQ(LpuListText({3, 9, 27}), QStringLiteral("(3,9,27)"));
}

} // namespace
