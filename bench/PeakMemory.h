#pragma once
// The process's peak resident memory so far (VmHWM), from the kernel's own accounting.
#include <QFile>

namespace vv::bench {

// In kilobytes; -1 where the system does not say.
inline long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// In megabytes; -1 where the system does not say.
inline long peakMegabytes()
{
    const long kb = peakKilobytes();
    return kb < 0 ? -1 : kb / 1024;
}

} // namespace vv::bench
