/*
 * Holds the history window's decisions as functions without state, each working from its arguments
 * alone. The mappings answer input they do not know with nullopt or None, which tells the caller
 * to change nothing.
 */
#include "register/history/HistoryRules.h"

#include <QStringList>

namespace reg {

namespace {

const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

std::optional<int> HistoryPaymentCode(int item) {
    switch (item) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 6;
    case 3:
        return 7;
    default:
        return std::nullopt;
    }
}

// The first line carries no "and", so the text is a complete condition. Care type 1, payment 6 and
// January 2015 give TIP_STAC = 1, and OPLAT = 6, and DATE_BEG >= '01.01.2015', and DATE_BEG <=
// '31.01.2015', both ends included. The two dates must be valid, as an invalid QDate formats as an
// empty text.
QString HistoryFilterText(const HistoryFilter& filter) {
    QStringList lines;
    lines << QStringLiteral("TIP_STAC = ") + QString::number(filter.careType);
    if (filter.lpu) {
        lines << QStringLiteral("and LPU = ") + QString::number(*filter.lpu);
    }
    if (filter.payment) {
        lines << QStringLiteral("and OPLAT = ") + QString::number(*filter.payment);
    }
    lines << QStringLiteral("and DATE_BEG >= '") + dateText(filter.first) + QStringLiteral("'");
    lines << QStringLiteral("and DATE_BEG <= '") + dateText(filter.last) + QStringLiteral("'");
    return lines.join(QLatin1Char('\n'));
}

std::optional<QColor> HistoryStatusColour(StatusColumn column, int status) {
    switch (status) {
    case 0:
        return kYellow;
    case 1:
        return kGreen;
    case 2:
        // Exp has one status more than the other columns: its 2 is blue, and red moves to 3.
        return column == StatusColumn::Exp ? kBlue : kRed;
    case 3:
        if (column == StatusColumn::Exp) {
            return kRed;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool HistoryInvoiceColumnsVisible(int workYear, int payMode) {
    return workYear > 2010 && payMode == 1;
}

// Blanks around the line are ignored, but case is not: "verify akt" gives None.
KeySetCommand ParseKeySetLine(const QString& firstLine) {
    const QString line = firstLine.trimmed();
    if (line == QLatin1String("Verify AKT")) {
        return KeySetCommand::VerifyAkt;
    }
    if (line == QLatin1String("Verify USL_OK")) {
        return KeySetCommand::VerifyUslOk;
    }
    return KeySetCommand::None;
}

// Marks other than 0 and -1 are left alone, as are those that already agree with the register.
ActMarkChange ActMarkCorrection(int actMark, bool accepted) {
    if (actMark == 0 && !accepted) {
        return ActMarkChange::NotAccepted;
    }
    if (actMark == -1 && accepted) {
        return ActMarkChange::Free;
    }
    return ActMarkChange::None;
}

} // namespace reg
