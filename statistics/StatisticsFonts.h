#pragma once
// The statistics windows' fonts (the design's, see DesignFont.h) and text measuring in them.
#include "DesignFont.h"

#include <QFontMetrics>

namespace vv::stats {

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
