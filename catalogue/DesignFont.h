#pragma once
// The design's fonts are sized in points at 96 dots per inch; the Linux stand-ins for them run
// wider, so they are sized in pixels to keep the design's line heights.
#include <QFont>
#include <QString>

#include <cmath>

namespace vv {

inline QFont designFont(const char* family, double points, bool bold = false)
{
    const QString name = QString::fromLatin1(family);
    QFont f(name);
    f.setStyleHint(name.startsWith(QLatin1String("Times")) ? QFont::Serif : QFont::SansSerif);
    f.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    f.setBold(bold);
    return f;
}

} // namespace vv
