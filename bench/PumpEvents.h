#pragma once
// Lets the event loop run for a while, as a user's pause between two commands does.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace vv::bench {

inline void pumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace vv::bench
