#pragma once
// Where the committed fixtures live, and small helpers to hand their bytes to codecs.
#include "Codec.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

inline QString fixturePath(const QString& relative)
{
    return QStringLiteral(VV_FIXTURES_DIR "/") + relative;
}

namespace fixtures {

inline QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray readFixture(const QString& relative)
{
    return readFileBytes(fixturePath(relative));
}

// A codec's view of bytes held in memory; the suffix is the name's hint.
inline vv::FileBytes bytesOf(const QByteArray& data, const QString& suffix = {})
{
    vv::FileBytes f;
    f.data = reinterpret_cast<const uint8_t*>(data.constData());
    f.size = std::size_t(data.size());
    f.suffix = suffix;
    return f;
}

// Channels (alpha included) within tolerance of each other.
inline bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// A pixel as eight hex digits, for failure messages.
inline std::string hex(QRgb c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", c);
    return text;
}

} // namespace fixtures
