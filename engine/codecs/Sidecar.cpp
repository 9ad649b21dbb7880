/*
 * Finds a named companion file in a picture's folder, returning its path, or an empty string when
 * the picture path is empty, the name is unusable, or no spelling of it is a file there.
 */
#include "Sidecar.h"

#include <QFileInfo>
#include <algorithm>

namespace vv {

QString sidecarBeside(const QString& picturePath, const QString& name)
{
    if (picturePath.isEmpty())
        return {};
    // Only the part after the last backslash, slash or colon is looked up: "x/y\\z.txt" becomes
    // "z.txt"; cut stays -1 when none occurs, so mid(0) keeps the whole name.
    qsizetype cut = -1;
    for (QChar separator : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        cut = std::max(cut, name.lastIndexOf(separator));
    const QString last = name.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..") || last.size() > 255)
        return {};
    for (QChar c : last) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    }
    const QString folder = QFileInfo(picturePath).absolutePath() + QLatin1Char('/');
    // The name as given, then upper case, then lower case; the first that is a regular file wins.
    for (const QString& candidate : {last, last.toUpper(), last.toLower()}) {
        const QFileInfo file(folder + candidate);
        if (file.isFile())
            return file.filePath();
    }
    return {};
}

} // namespace vv
