#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

// The report history's decisions that need no window: the record filter of
// the list, the payment choice, the status colours, which columns may be
// shown, and what the marker file "key.set" asks for.
namespace reg {

// The payment choice's items "ОМС", "Бюджет", "ВМП", "Реабил." and "Все".
inline constexpr int kHistoryAllPayments = 4;

// The payment code of items 0..3 (1, 2, 6, 7); nullopt for "Все" or any
// other item, which leave the payment filter as it is.
std::optional<int> HistoryPaymentCode(int item);

// What the list is restricted to. Dates are written as dd.MM.yyyy, which the
// engine reads the same whatever the desktop's locale.
struct HistoryFilter {
    int careType = 1;
    std::optional<qint64> lpu;  // only this institution
    std::optional<int> payment; // only this payment source; none: every source
    QDate first;                // DATE_BEG from
    QDate last;                 // DATE_BEG to
};
QString HistoryFilterText(const HistoryFilter& filter);

// The status columns of the grid.
enum class StatusColumn { Oms, Econ, Exp };
// Background of a status cell; nullopt keeps the grid's own.
std::optional<QColor> HistoryStatusColour(StatusColumn column, int status);

// The invoice number and date are the economists' for OMS registers, which
// carry invoices only from 2011 on.
bool HistoryInvoiceColumnsVisible(int workYear, int payMode);

// The first line of "key.set".
enum class KeySetCommand { None, VerifyAkt, VerifyUslOk };
KeySetCommand ParseKeySetLine(const QString& firstLine);

// The mark the free sanctions of a register get from the act-mark
// correction, from their present mark (0 free, -1 not accepted) and whether
// the register is accepted now.
enum class ActMarkChange { None, NotAccepted, Free };
ActMarkChange ActMarkCorrection(int actMark, bool accepted);

} // namespace reg
