#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

// The main window's decisions that need no window: the report list filter,
// the row colours, the version warning and the companion-program paths.
namespace core {

// The database version this program is written for.
inline constexpr const char* RequiredDBVersion = "ZrUpd!_2017.12.26_0000634";

// Only accepted reports of the chosen type of care and payment kind.
QString ReportListFilter(int careType, int payMode);

struct ReportRowColours {
    std::optional<QColor> background;
    std::optional<QColor> text;
};
// Out-of-region reports (any origin code but "0") are lime, budget reports
// blue with white text; the budget colour wins when both apply.
ReportRowColours ReportRowColoursFor(const QString& inogor, int oplat);

// Versions are compared as plain text, which their fixed layout makes
// chronological: a newer database wants a newer program, an older one an
// update. Empty text when they are equal.
QString DatabaseVersionWarning(const QString& dbVersion,
                               const QString& required = QString::fromLatin1(RequiredDBVersion));

// " (v.1.2.3 от 31.12.2025 )", appended once to the window caption.
QString VersionCaptionSuffix(const QString& fileVersion, const QDate& fileDate);

// The report history's payment item for a payment kind (1, 2, 6, 7 ->
// 0..3); -1 for any other kind.
int HistoryPaymentItem(int payMode);

// The settings file of the acceptance program, beside the program KavelPath
// names; empty when KavelPath has no folder part.
QString KavelIniPath(const QString& kavelPath);

} // namespace core
