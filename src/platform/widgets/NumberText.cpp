#include "platform/widgets/NumberText.h"

#include <QLocale>

#include <cmath>

namespace platform::widgets {

namespace {

QString grouped(double value, int decimals) {
    // The C locale groups with commas and writes a point; the commas become
    // the spaces a Russian reader groups with.
    static const QLocale locale = [] {
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c;
    }();
    return locale.toString(value, 'f', decimals).replace(QLatin1Char(','), QChar(0x00A0));
}

} // namespace

QString moneyText(double value) {
    return realText(value, 2);
}

QString realText(double value, int decimals) {
    // A sum that rounds to nothing is no "-0,00".
    const double scale = std::pow(10.0, decimals);
    if (std::round(value * scale) == 0) {
        value = 0;
    }
    return grouped(value, decimals);
}

QString countText(qint64 value) {
    return QString::number(value);
}

std::optional<double> typedNumber(const QString& text) {
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!ok || plain.isEmpty()) {
        return std::nullopt;
    }
    return number;
}

} // namespace platform::widgets
