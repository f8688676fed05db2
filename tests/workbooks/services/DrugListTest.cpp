// The drug workbook on registers of every kind of care and payment of one
// institution, with drug records that repeat under other keys of the books.
#include "../WorkbookFixture.h"

#include "workbooks/services/DrugSummary.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Worksheet;

namespace {

// Institution 25, February: registers 250 (round-the-clock, insurance),
// 251 (round-the-clock, high-tech), 252 (day care, insurance) and 253
// (round-the-clock, rehabilitation), one case each. Case 2501 has three
// drug records on one sheet, all starting 06.02: 101 and 103 differ only by
// the key of two units both named "мг"; 102 lies between them and has a
// form missing from the book.
const char* const kRows[] = {
    "INSERT INTO SPR_LEKAR_MEASURE (ID, NAME) VALUES (3, 'мг')",
    "INSERT INTO SPR_LEKAR_MEASURE (ID, NAME) VALUES (4, 'мг')",
    "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2) "
    "VALUES (250, 25, 1, 1, '0', '01.02.2025', 1, 1)",
    "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2) "
    "VALUES (251, 25, 1, 6, '0', '01.02.2025', 1, 1)",
    "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2) "
    "VALUES (252, 25, 2, 1, '0', '01.02.2025', 1, 1)",
    "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2) "
    "VALUES (253, 25, 1, 7, '0', '01.02.2025', 1, 1)",
    "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, NOMIB, IN_STAC) "
    "VALUES (2501, 250, 'Титов', 'Лев', 'Ильич', '03.04.1955', '2779', '7', '05.02.2025')",
    "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, IN_STAC) "
    "VALUES (2502, 251, 'Уткин', 'Глеб', '2778', '02.02.2025')",
    "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS, IN_STAC) "
    "VALUES (2503, 252, 'Фомин', 'Марк', '2778', '09.02.2025')",
    "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, IN_STAC) "
    "VALUES (2504, 253, 'Хохлов', 'Петр', '01.02.2025')",
    "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STARTD, FINISH) "
    "VALUES (251, 2501, 250, 1, 1, 30, '05.02.2025', '15.02.2025')",
    "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (252, 2502, 251, 1, 6)",
    "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (253, 2503, 252, 1, 1)",
    "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (254, 2504, 253, 1, 7)",
    "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, DEND) "
    "VALUES (101, 251, 1, 1, 2, 0.25, 3, 2, 3, '06.02.2025', '07.02.2025')",
    "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) "
    "VALUES (102, 251, 1, 1, 77, '06.02.2025', '06.02.2025')",
    "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, DEND) "
    "VALUES (103, 251, 1, 1, 2, 0.25, 4, 2, 4, '06.02.2025', '07.02.2025')",
    "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) "
    "VALUES (104, 252, 1, 1, 2, '03.02.2025', '04.02.2025')",
    "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) "
    "VALUES (105, 253, 1, 1, 2, '10.02.2025', '11.02.2025')",
    "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) "
    "VALUES (106, 254, 1, 1, 2, '02.02.2025', '03.02.2025')",
    // Round-the-clock insurance of patients from other regions, origin
    // codes 1 and 2.
    "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2) "
    "VALUES (254, 25, 1, 1, '1', '01.02.2025', 1, 1)",
    "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2) "
    "VALUES (255, 25, 1, 1, '2', '01.02.2025', 1, 1)",
    "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, IN_STAC) "
    "VALUES (2505, 254, 'Ершов', 'Иван', '01.02.2025')",
    "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, IN_STAC) "
    "VALUES (2506, 255, 'Жаров', 'Олег', '01.02.2025')",
    "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (255, 2505, 254, 1, 1)",
    "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (256, 2506, 255, 1, 1)",
    "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) "
    "VALUES (107, 255, 1, 1, 2, '02.02.2025', '03.02.2025')",
    "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) "
    "VALUES (108, 256, 1, 1, 2, '02.02.2025', '03.02.2025')",
};

class DrugListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sql : kRows) {
            platform::fb::Query(fixture.db(), QString::fromUtf8(sql)).exec();
        }
    }

    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

TEST_F(DrugListTest, KindsInTheOrderOfTheirLabelsAndEachRecordOnce) {
    GeneratorRun run = fixture.run(81, 25, 2, 2);
    run.options.cbMest = true;
    run.options.cbTS[0] = true;
    run.options.cbTS[1] = true;
    auto book = fixture.generate(MakeLekSvod, run);
    ASSERT_TRUE(book);

    // Register 400 of February has no drug records.
    Worksheet& summary = book->sheet(1);
    EXPECT_EQ(sheetRow(summary, 3, 1, 4), QStringLiteral("25|Областная больница|ДС,ОМС|1"));
    EXPECT_EQ(sheetRow(summary, 4, 1, 4), QStringLiteral("25|Областная больница|КС,ВМП|1"));
    EXPECT_EQ(sheetRow(summary, 5, 1, 4), QStringLiteral("25|Областная больница|КС,ОМС|1"));
    EXPECT_EQ(sheetRow(summary, 6, 1, 4), QStringLiteral("25|Областная больница|КС,Реабил.|1"));
    EXPECT_EQ(summary.cell(7, 1).text(), QString());

    Worksheet& detail = book->sheet(2);
    EXPECT_EQ(sheetRow(detail, 3, 6, 8), QStringLiteral("ДС,ОМС|Первая СМО|Фомин"));
    EXPECT_EQ(sheetRow(detail, 4, 6, 8), QStringLiteral("КС,ВМП|Первая СМО|Уткин"));
    // 103 shows as 101 does: listed once, although 102 was read between.
    EXPECT_EQ(sheetRow(detail, 5, 1, 17),
              QStringLiteral("25|Областная больница|Хирургические|7|05.02.2025 - 15.02.2025|"
                             "КС,ОМС|Вторая СМО|Титов|Лев|Ильич|03.04.1955|Гепарин натрия|"
                             "Гепарин|Таблетки|06.02.2025 - 07.02.2025|0.25 мг|2 мг"));
    EXPECT_EQ(sheetRow(detail, 6, 8, 17),
              QStringLiteral("Титов|Лев|Ильич|03.04.1955|Гепарин натрия|Гепарин||"
                             "06.02.2025 - 06.02.2025||"));
    // No insurer code: out of the region.
    EXPECT_EQ(sheetRow(detail, 7, 6, 8), QStringLiteral("КС,Реабил.|Иногор.|Хохлов"));
    EXPECT_EQ(detail.cell(8, 1).text(), QString());
    // The institution's code is a code, not a figure, in the file as read back.
    for (Worksheet* sheet : {&summary, &detail}) {
        const QVariant code = sheet->cell(3, 1).value();
        EXPECT_EQ(code.typeId(), QMetaType::QString) << sheet->name().toStdString();
        EXPECT_EQ(code.toString(), QStringLiteral("25"));
    }
}

// Register 799 of institution code 99, which the book lacks: its case is
// counted and its drug listed on rows named by the code, after code 25.
TEST_F(DrugListTest, AnInstitutionMissingFromTheBookIsNamedByItsCode) {
    for (const char* sql :
         {"INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2) "
          "VALUES (799, 99, 1, 1, '0', '01.02.2025', 1, 1)",
          "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, IN_STAC) "
          "VALUES (7991, 799, 'Яшин', 'Ян', '03.02.2025')",
          "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (799, 7991, 799, 1, 1)",
          "INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) "
          "VALUES (799, 799, 1, 1, 2, '04.02.2025', '05.02.2025')"}) {
        platform::fb::Query(fixture.db(), QString::fromUtf8(sql)).exec();
    }
    GeneratorRun run = fixture.run(81, 25, 2, 2);
    run.options.cbMest = true;
    run.options.cbTS[0] = true;
    auto book = fixture.generate(MakeLekSvod, run);
    ASSERT_TRUE(book);
    Worksheet& summary = book->sheet(1);
    EXPECT_EQ(sheetRow(summary, 6, 1, 4),
              QStringLiteral("99|ЛПУ 99 (нет в справочнике ЛПУ)|КС,ОМС|1"));
    EXPECT_EQ(summary.cell(7, 1).text(), QString());
    Worksheet& detail = book->sheet(2);
    EXPECT_EQ(sheetRow(detail, 7, 1, 8),
              QStringLiteral("99|ЛПУ 99 (нет в справочнике ЛПУ)||| - |КС,ОМС|Иногор.|Яшин"));
}

// Every code but "0" is out of the region: the patients of registers 254
// (code 1) and 255 (code 2) are listed with the out-of-region patients and
// never with the local ones, and both boxes list everyone once.
TEST_F(DrugListTest, EveryOriginCodeButZeroIsOutOfRegion) {
    const auto listed = [this](bool local, bool outOfRegion) {
        GeneratorRun run = fixture.run(81, 25, 2, 2);
        run.options.cbMest = local;
        run.options.cbInog = outOfRegion;
        run.options.cbTS[0] = true;
        auto book = fixture.generate(MakeLekSvod, run);
        QStringList names;
        if (!book) {
            return names;
        }
        Worksheet& detail = book->sheet(2);
        for (int row = 3; !detail.cell(row, 1).text().isEmpty(); ++row) {
            names << detail.cell(row, 8).text();
        }
        names.removeDuplicates();
        names.sort();
        return names;
    };
    EXPECT_EQ(listed(true, false), QStringList({"Титов", "Уткин", "Хохлов"}));
    EXPECT_EQ(listed(false, true), QStringList({"Ершов", "Жаров"}));
    EXPECT_EQ(listed(true, true), QStringList({"Ершов", "Жаров", "Титов", "Уткин", "Хохлов"}));
}

} // namespace
