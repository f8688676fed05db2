// The data check that every produced workbook goes through: money under a
// head in roubles merged over sub-heads.
#include "support/BookDataChecks.h"
#include "platform/sheet/Workbook.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using platform::sheet::Workbook;

namespace {

// A title in roubles over the table, then "Стоимость, руб." merged over the
// plan (adults, children) and its share done: the children's plan is money
// written in General, the rest as it should be.
TEST(BookDataChecks, MoneyUnderAMergedRoublesHeadAndItsSubHeads) {
    testsupport::TempDir dir;
    auto book = Workbook::create();
    platform::sheet::Worksheet& sheet = book->sheet(1);
    sheet.cell(1, 1).setText(QStringLiteral("Стоимость в рублях"));
    sheet.cell(3, 1).setText(QStringLiteral("№"));
    sheet.cell(3, 2).setText(QStringLiteral("ЛПУ"));
    sheet.cell(3, 3).setText(QStringLiteral("Стоимость, руб."));
    sheet.range(3, 3, 3, 6).merge();
    sheet.cell(4, 3).setText(QStringLiteral("План"));
    sheet.range(4, 3, 4, 4).merge();
    sheet.cell(4, 5).setText(QStringLiteral("% вып."));
    sheet.range(4, 5, 4, 6).merge();
    for (int c = 3; c <= 6; c += 2) {
        sheet.cell(5, c).setText(QStringLiteral("взр."));
        sheet.cell(5, c + 1).setText(QStringLiteral("дет."));
    }
    for (int r = 6; r <= 7; ++r) {
        sheet.cell(r, 1).setNumber(r - 5);
        sheet.cell(r, 2).setText(QStringLiteral("Больница %1").arg(r - 5));
        sheet.cell(r, 3).setNumber(1234.5);
        sheet.cell(r, 4).setNumber(0);
        sheet.cell(r, 5).setNumber(0.5);
        sheet.cell(r, 6).setNumber(0.25);
    }
    sheet.range(6, 3, 7, 3).setNumberFormat(QStringLiteral("#,##0.00"));
    sheet.range(6, 5, 7, 6).setNumberFormat(QStringLiteral("0.0%"));
    book->setLayoutKept(true);
    const QString path = book->saveAs(dir.file(QStringLiteral("plan.xlsx")));
    EXPECT_EQ(testsupport::bookDataFaults(path),
              QStringList{QStringLiteral(
                  "plan: Лист1!D: 2 money not shown as #,##0.00, e.g. \"0 in General\"")});
}

} // namespace
