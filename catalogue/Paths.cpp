#include "Paths.h"

#include <QFileInfo>

namespace vv {

QString ProperCasePath(const QString& path)
{
    const QString lower = path.toLower();
    const QString upper = path.toUpper();
    if (lower.isEmpty())
        return lower;
    QString out = lower;
    out[0] = upper[0];
    const int n = out.size();
    // Positions are 1-based in the rule; i runs from 2 to the length.
    for (int i = 2; i <= n; ++i) {
        const QChar prev = out[i - 2];
        if (prev == QLatin1Char(' '))
            out[i - 1] = upper[i - 1];
        if (out[i - 1] == QLatin1Char('.')) {
            if (i + 1 <= n)
                out[i] = upper[i];
            ++i; // the letter after the full stop is not looked at on its own
            continue;
        }
        if (prev == QLatin1Char('/') || prev == QLatin1Char('\\'))
            out[i - 1] = upper[i - 1];
    }
    return out;
}

QString FileNameOnly(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return ProperCasePath(slash < 0 ? path : path.mid(slash + 1));
}

void SplitPath(const QString& path, QString& drive, QString& folder, QString& fileName)
{
    if (path.isEmpty())
        return;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    drive.clear();
    if (slash < 0) {
        folder.clear();
        fileName = path;
        return;
    }
    folder = path.left(slash + 1);
    fileName = path.mid(slash + 1);
}

QString ShortenPath(const QString& path, int maxLen)
{
    const int len = path.size();
    if (len <= maxLen)
        return path;
    const QString root = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : path.left(3);
    const int start = std::max(1, len - (maxLen - 6)); // 1-based
    const int at = path.indexOf(QLatin1Char('/'), start - 1);
    if (at < 0)
        return root + QStringLiteral("...");
    return root + QStringLiteral("...") + path.mid(at);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.isFile() && !fi.fileName().startsWith(QLatin1Char('.'));
}

} // namespace vv
