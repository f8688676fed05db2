#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::sheet;

namespace {

TEST(SheetSharedText, CellsByTheTextsPlaceReadBackAndKeepTheirFormat) {
    testsupport::TempDir dir;
    auto book = Workbook::create();
    Worksheet& sheet = book->sheet(1);
    sheet.cell(2, 2).setBold(true);
    const std::uint32_t index = book->strings().add(QStringLiteral("Гепарин"));
    sheet.setSharedText(1, 1, index);
    sheet.setSharedText(2, 2, index);
    sheet.cell(1, 3).setText(QStringLiteral("Гепарин"));
    EXPECT_EQ(sheet.cell(1, 1).text(), QStringLiteral("Гепарин"));
    EXPECT_THROW(sheet.setSharedText(1, 2, book->strings().size()), SheetError);
    EXPECT_EQ(sheet.cell(1, 2).text(), QString());

    auto again = Workbook::open(book->saveAs(dir.file(QStringLiteral("texts.xlsx"))));
    Worksheet& read = again->sheet(1);
    EXPECT_EQ(read.cell(1, 1).text(), QStringLiteral("Гепарин"));
    EXPECT_EQ(read.cell(2, 2).text(), QStringLiteral("Гепарин"));
    EXPECT_TRUE(read.cell(2, 2).format().font.bold);
    // One text in the table, however it was written.
    EXPECT_EQ(again->strings().size(), 1u);
}

} // namespace
