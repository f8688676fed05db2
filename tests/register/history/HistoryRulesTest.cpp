#include "register/history/HistoryRules.h"

#include <gtest/gtest.h>

using namespace reg;

TEST(HistoryRules, FilterTextNamesOnlyTheChosenRestrictions) {
    HistoryFilter filter;
    filter.careType = 2;
    filter.first = QDate(2024, 2, 1);
    filter.last = QDate(2024, 2, 29);
    EXPECT_EQ(HistoryFilterText(filter), "TIP_STAC = 2\n"
                                         "and DATE_BEG >= '01.02.2024'\n"
                                         "and DATE_BEG <= '29.02.2024'");
    filter.lpu = 101;
    filter.payment = 7;
    EXPECT_EQ(HistoryFilterText(filter), "TIP_STAC = 2\n"
                                         "and LPU = 101\n"
                                         "and OPLAT = 7\n"
                                         "and DATE_BEG >= '01.02.2024'\n"
                                         "and DATE_BEG <= '29.02.2024'");
}

TEST(HistoryRules, PaymentItemsAndInvoiceColumns) {
    const std::optional<int> codes[] = {1, 2, 6, 7, std::nullopt, std::nullopt};
    for (int item = 0; item < 6; ++item) {
        EXPECT_EQ(HistoryPaymentCode(item), codes[item]) << item;
    }
    EXPECT_EQ(HistoryPaymentCode(-1), std::nullopt);

    EXPECT_TRUE(HistoryInvoiceColumnsVisible(2011, 1));
    EXPECT_FALSE(HistoryInvoiceColumnsVisible(2010, 1));
    EXPECT_FALSE(HistoryInvoiceColumnsVisible(2024, 2));
    EXPECT_FALSE(HistoryInvoiceColumnsVisible(2024, 6));
}

TEST(HistoryRules, StatusColours) {
    const QColor yellow(255, 255, 0), green(0, 128, 0), red(255, 0, 0), blue(0, 0, 255);
    const struct {
        StatusColumn column;
        int status;
        std::optional<QColor> colour;
    } cases[] = {
        {StatusColumn::Oms, 0, yellow},       {StatusColumn::Oms, 1, green},
        {StatusColumn::Oms, 2, red},          {StatusColumn::Oms, 3, std::nullopt},
        {StatusColumn::Econ, 0, yellow},      {StatusColumn::Econ, 2, red},
        {StatusColumn::Exp, 0, yellow},       {StatusColumn::Exp, 1, green},
        {StatusColumn::Exp, 2, blue},         {StatusColumn::Exp, 3, red},
        {StatusColumn::Exp, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryStatusColour(c.column, c.status), c.colour)
            << int(c.column) << " " << c.status;
    }
}

TEST(HistoryRules, MarkerFileCommandsAndActMarks) {
    EXPECT_EQ(ParseKeySetLine("Verify AKT\r\n"), KeySetCommand::VerifyAkt);
    EXPECT_EQ(ParseKeySetLine("Verify USL_OK"), KeySetCommand::VerifyUslOk);
    EXPECT_EQ(ParseKeySetLine("verify akt"), KeySetCommand::None);
    EXPECT_EQ(ParseKeySetLine(""), KeySetCommand::None);

    EXPECT_EQ(ActMarkCorrection(0, false), ActMarkChange::NotAccepted);
    EXPECT_EQ(ActMarkCorrection(-1, true), ActMarkChange::Free);
    EXPECT_EQ(ActMarkCorrection(0, true), ActMarkChange::None);
    EXPECT_EQ(ActMarkCorrection(-1, false), ActMarkChange::None);
}
