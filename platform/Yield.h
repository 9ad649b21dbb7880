#pragma once
#include <QCoreApplication>

namespace vv::platform {
// Lets queued events run once (the toolkit's DoEvents).
inline void yieldToEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
}
