#pragma once
// Where the committed fixtures live, and a temporary folder per test.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

inline QString fixturePath(const QString& relative)
{
    return QStringLiteral(VV_FIXTURES_DIR "/") + relative;
}
