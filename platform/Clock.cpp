#include "Clock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace vv::platform {

namespace {
std::function<qint64()>& testClock()
{
    static std::function<qint64()> clock;
    return clock;
}
} // namespace

qint64 monotonicMs()
{
    if (testClock())
        return testClock()();
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

void setClockForTests(std::function<qint64()> clock)
{
    testClock() = std::move(clock);
}

bool waitWithEventsUntil(qint64 deadlineMs)
{
    for (;;) {
        const qint64 remaining = deadlineMs - monotonicMs();
        if (remaining <= 0)
            return true;
        QEventLoop wait;
        QTimer::singleShot(std::chrono::milliseconds(remaining), Qt::PreciseTimer, &wait, [&wait] { wait.exit(0); });
        // An ending application ends the running loop with its exit code, and every loop started
        // after that at once with -1.
        if (wait.exec() != 0)
            return false;
    }
}

} // namespace vv::platform
