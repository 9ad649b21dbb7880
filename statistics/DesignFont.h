#pragma once
// The statistics windows' fonts. The design sizes them in points at 96 dots per inch; the Linux
// stand-ins run wider, so they are sized in pixels to keep the design's line heights.
#include <QFont>
#include <QFontMetrics>

#include <cmath>

namespace vv::stats {

inline QFont designFont(const char* family, double points)
{
    QFont f(QString::fromLatin1(family));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    return f;
}

// The statistics window's font, in which the scan measures the grid's texts.
inline QFont statisticsWindowFont()
{
    return designFont("MS Sans Serif", 8.25);
}

// A text-width function over one font (its metrics are made once).
inline auto textWidthIn(const QFont& font)
{
    return [metrics = QFontMetrics(font)](const QString& text) { return metrics.horizontalAdvance(text); };
}

} // namespace vv::stats
