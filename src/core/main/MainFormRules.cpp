/*
 * Turns codes, version texts and paths into the filter, colours, captions and indexes the main
 * window uses. The functions keep no state, so the window passes in everything they decide on.
 */
#include "core/main/MainFormRules.h"

#include "core/data/CodeSets.h"

namespace core {

QString ReportListFilter(int careType, int payMode) {
    return QStringLiteral(SQL_ACCEPTED_REGISTER("") " and TIP_STAC = %1 and OPLAT = %2")
        .arg(careType)
        .arg(payMode);
}

ReportRowColours ReportRowColoursFor(const QString& inogor, int oplat) {
    ReportRowColours colours;
    if (patientOriginOf(inogor.trimmed()) == PatientOrigin::OutOfRegion) {
        colours.background = QColor(0, 255, 0);
    }
    // Runs after the origin test and overwrites its background. A lime row gets no text colour and
    // keeps the view's own.
    if (oplat == 2) {
        colours.background = QColor(0, 0, 255);
        colours.text = QColor(255, 255, 255);
    }
    return colours;
}

QString DatabaseVersionWarning(const QString& dbVersion, const QString& required) {
    // A placeholder sorts too: "<не установлена>" begins with "<", which comes before "Z", so it
    // asks for a database update.
    const int order = QString::compare(dbVersion, required, Qt::CaseSensitive);
    if (order > 0) {
        return QStringLiteral("Обновите программу!");
    }
    if (order < 0) {
        return QStringLiteral("Обновите базу!");
    }
    return {};
}

QString VersionCaptionSuffix(const QString& fileVersion, const QDate& fileDate) {
    return QStringLiteral(" (v.") + fileVersion + QStringLiteral(" от ") +
           fileDate.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" )");
}

int HistoryPaymentItem(int payMode) {
    switch (payMode) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 6:
        return 2;
    case 7:
        return 3;
    default:
        return -1;
    }
}

QString KavelIniPath(const QString& kavelPath) {
    // The later separator of either kind wins: "C:\Kavel/a.exe" gives "C:\Kavel/Kavel.ini". With
    // neither present both searches return -1.
    const qsizetype cut =
        std::max(kavelPath.lastIndexOf(QLatin1Char('\\')), kavelPath.lastIndexOf(QLatin1Char('/')));
    if (cut < 0) {
        return {};
    }
    return kavelPath.left(cut + 1) + QStringLiteral("Kavel.ini");
}

} // namespace core
