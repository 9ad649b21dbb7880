#include "Formatting.h"

#include <QLocale>

#include <cmath>

namespace vv {

QString fileSizeText(qint64 bytes)
{
    if (bytes == 0)
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions); // always grouped
    return locale.toString(bytes);
}

QString colorsText(int depth)
{
    switch (depth) {
    case 0: return QStringLiteral("Unknown");
    case 24: return QStringLiteral("16.7 Million (24-bit)");
    case 16: return QStringLiteral("65,536 (16-bit)");
    default:
        // Powers of two are exact in a double, so even 2^64 prints every digit.
        return QString::number(std::ldexp(1.0, depth), 'f', 0);
    }
}

} // namespace vv
