#pragma once
// One fitted decode of a file for a pane, as the view prepares it, with nothing kept from before.
#include "Decode.h"
#include "Prefetch.h"

#include <QElapsedTimer>
#include <cstdio>

namespace vv::bench {

// The milliseconds it took; says on stderr when the file could not be decoded.
inline double timedFit(const QString& file, int paneW, int paneH)
{
    clearDecodeCache();
    QElapsedTimer t;
    t.start();
    const PreparedPicture p = preparePicture({file, QSize(paneW, paneH), 1.0f, false, {}});
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (p.shown.isNull())
        std::fprintf(stderr, "cannot decode %s\n", qPrintable(file));
    return ms;
}

} // namespace vv::bench
