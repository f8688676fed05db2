/*
 * Checks the rules behind the history list at two levels. The filter text is spliced into a real
 * query on a year database filled with seven registers, so that both its syntax and its choice of
 * rows are tested. The payment codes, invoice columns, status colours, marker lines and act marks
 * are plain functions, called directly with values on both sides of their limits.
 */
#include "register/history/HistoryRules.h"

#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace reg;

// Registers 1 and 2 open on the first and the last day of February 2024,
// 3 and 4 the days beside; 5 is of another care type, 6 of another
// institution, 7 of another payment source.
TEST(HistoryRules, FilterTextNamesOnlyTheChosenRestrictions) {
    testsupport::YearDatabase year;
    QString rows = "insert into LPU (ID, NAME) values (101, 'Первая');"
                   "insert into LPU (ID, NAME) values (102, 'Вторая');";
    const struct {
        int repn, careType, lpu, payment;
        const char* start;
    } reports[] = {{1, 2, 101, 7, "01.02.2024"}, {2, 2, 101, 7, "29.02.2024"},
                   {3, 2, 101, 7, "31.01.2024"}, {4, 2, 101, 7, "01.03.2024"},
                   {5, 1, 101, 7, "10.02.2024"}, {6, 2, 102, 7, "10.02.2024"},
                   {7, 2, 101, 1, "10.02.2024"}};
    for (const auto& r : reports) {
        rows += QStringLiteral("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                               "SEE1, SEE2) values (%1, %2, %3, %4, '0', '%5', 1, 1);")
                    .arg(r.repn)
                    .arg(r.lpu)
                    .arg(r.careType)
                    .arg(r.payment)
                    .arg(QLatin1String(r.start));
    }
    year.run(rows);
    const auto listed = [&year](const HistoryFilter& filter) {
        // The filter text follows "where" directly, so it has to be a complete condition with no
        // leading "and", and it must still parse with "order by" after it.
        const auto found =
            platform::fb::Query(year.db(), "select REPN from REPORTS where " +
                                               HistoryFilterText(filter) + " order by REPN")
                .open();
        QList<qint64> repns;
        for (int row = 0; row < found.rowCount(); ++row) {
            repns << found.integer(row, 0);
        }
        return repns;
    };

    // lpu and payment stay unset at first, and an unset field must add no condition: 6
    // (institution 102) and 7 (payment 1) are still listed. Both date limits are inclusive, which
    // keeps 1 and 2 and drops 3 and 4.
    HistoryFilter filter;
    filter.careType = 2;
    filter.first = QDate(2024, 2, 1);
    filter.last = QDate(2024, 2, 29);
    EXPECT_EQ(listed(filter), (QList<qint64>{1, 2, 6, 7}));
    filter.lpu = 101;
    filter.payment = 7;
    EXPECT_EQ(listed(filter), (QList<qint64>{1, 2}));
}

TEST(HistoryRules, PaymentItemsAndInvoiceColumns) {
    // Items 4 and 5 exist but carry no code, and an index of -1 gives the same empty result
    // instead of reading out of range.
    const std::optional<int> codes[] = {1, 2, 6, 7, std::nullopt, std::nullopt};
    for (int item = 0; item < 6; ++item) {
        EXPECT_EQ(HistoryPaymentCode(item), codes[item]) << item;
    }
    EXPECT_EQ(HistoryPaymentCode(-1), std::nullopt);

    // Both conditions must hold: the year is at least 2011 and the second argument is 1.
    EXPECT_TRUE(HistoryInvoiceColumnsVisible(2011, 1));
    EXPECT_FALSE(HistoryInvoiceColumnsVisible(2010, 1));
    EXPECT_FALSE(HistoryInvoiceColumnsVisible(2024, 2));
    EXPECT_FALSE(HistoryInvoiceColumnsVisible(2024, 6));
}

TEST(HistoryRules, StatusColours) {
    const QColor yellow(255, 255, 0), green(0, 128, 0), red(255, 0, 0), blue(0, 0, 255);
    // The same status number means different colours by column: 2 is red for Oms but blue for Exp,
    // where red is 3. An unlisted status gives no colour.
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
    // The line ending is ignored, but letter case counts.
    EXPECT_EQ(ParseKeySetLine("Verify AKT\r\n"), KeySetCommand::VerifyAkt);
    EXPECT_EQ(ParseKeySetLine("Verify USL_OK"), KeySetCommand::VerifyUslOk);
    EXPECT_EQ(ParseKeySetLine("verify akt"), KeySetCommand::None);
    EXPECT_EQ(ParseKeySetLine(""), KeySetCommand::None);

    // A correction arises when mark and flag disagree: 0 with false, or -1 with true. The other
    // two pairs leave the mark alone.
    EXPECT_EQ(ActMarkCorrection(0, false), ActMarkChange::NotAccepted);
    EXPECT_EQ(ActMarkCorrection(-1, true), ActMarkChange::Free);
    EXPECT_EQ(ActMarkCorrection(0, true), ActMarkChange::None);
    EXPECT_EQ(ActMarkCorrection(-1, false), ActMarkChange::None);
}
