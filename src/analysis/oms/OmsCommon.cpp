/*
 * Composes the captions and query fragments shared by the ОМС tables; a title carries the period,
 * the working year and the clock time at which it is built.
 */
#include "analysis/oms/OmsCommon.h"

#include <QDateTime>
#include <QLocale>

namespace analysis {

QString DatabaseStateStamp() {
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("по состоянию базы на ") +
           now.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") +
           now.time().toString(QStringLiteral("H:mm:ss"));
}

QString OmsGroupTitle(const QString& prefix, const PassOptions& options) {
    return prefix + options.fromName() + QStringLiteral(" - ") + options.toName() +
           QStringLiteral(", ") + QString::number(options.workYear) + QStringLiteral(", ") +
           DatabaseStateStamp();
}

QString OmsTitle(const QString& name, const PassOptions& options) {
    return OmsGroupTitle(name + QStringLiteral(", "), options);
}

QString SheetPaymentCondition(const PassOptions& options) {
    // Without the split nothing is added and the sheets' own source goes untested. Otherwise the
    // leading "and" joins the conditions before it.
    if (options.mtlPaySplit == 0) {
        return {};
    }
    return QStringLiteral("and ") + PaymentCondition(QStringLiteral("m.oplat"), options.payments);
}

} // namespace analysis
