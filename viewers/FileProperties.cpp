/*
 * Produces the texts and thumbnail the file-properties window shows for a path. readFileProperties
 * first empties the engine. When the file exists it loads it there, lets events run, and takes the
 * size, dimensions, colour depth and modification date. Otherwise it parses the info file of the
 * path's cache entry through readInfoLines and fillFromCache. thumbnailCacheEntry maps a path to a
 * ".KXT"/".THB" pair under the program's "thmbnail" folder. Any text still empty at the end
 * becomes "UnAvailable", and a readable cached thumbnail replaces the measured one.
 */
#include "FileProperties.h"

#include "AppState.h"
#include "EngineWindow.h"
#include "Formatting.h"
#include "ImageEngine.h"
#include "Paths.h"
#include "platform/InputBox.h"
#include "platform/Yield.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPointer>
#include <QTextStream>

namespace vv {

namespace {

const QString kUnknown = QStringLiteral("Unknown");
const QString kUnavailable = QStringLiteral("UnAvailable");

// The cache is a few short lines; anything longer is not one.
constexpr qint64 kMaxInfoFileBytes = 64 * 1024;

// Returns an empty list when the file is missing, larger than 64 KiB or cannot be opened; a
// trailing '\r' is cut from each line so files with CRLF endings read the same.
QStringList readInfoLines(const QString& path)
{
    QFile file(path);
    if (!FileExists(path) || file.size() > kMaxInfoFileBytes || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

void fillFromCache(FilePropertyTexts& t, const QStringList& lines)
{
    // Lines are counted from 1, and a line past the end reads as empty: in a three-line file
    // line(5) is empty, its number is 0, and the colours become "Unknown".
    auto line = [&lines](int n) { return n - 1 < lines.size() ? lines.at(n - 1) : QString(); };
    auto number = [](const QString& text) { return platform::leadingNumber(text); };
    const double size = number(line(2));
    // The size is kept only below 9.2e18 so the cast to qint64 cannot overflow; otherwise
    // values[1] stays empty and becomes "UnAvailable" later.
    if (size >= 1 && size < 9.2e18)
        t.values[1] = fileSizeText(qint64(size));
    for (int n : {3, 4})
        t.values[size_t(n - 1)] = number(line(n)) == 0 ? kUnknown : line(n);
    const double depth = number(line(5));
    t.values[4] = depth >= 1 && depth <= 64 ? colourCountText(int(depth)) : kUnknown;
    t.values[5] = line(6).isEmpty() ? kUnknown : line(6);
    t.values[6] = line(7).isEmpty() ? kUnknown : line(7);
}

} // namespace

QString colourCountText(int depth)
{
    return colorsText(depth);
}

ThumbnailCacheEntry thumbnailCacheEntry(const QString& picturePath, const QString& programFolder)
{
    QString drive, folder, name;
    SplitPath(picturePath, drive, folder, name);
    // "photo.jpg" gives "photo"; a name of four characters or fewer gives an empty base and no
    // entry.
    const QString base = FileNameOnly(picturePath).chopped(std::min<qsizetype>(4, FileNameOnly(picturePath).size()));
    if (base.isEmpty())
        return {};
    const QString root = QDir::cleanPath(programFolder + QStringLiteral("thmbnail"));
    const QString stem = root + (folder.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + folder + base;
    // The entry must stay inside the cache: a folder with "." or ".." parts would lead out of it.
    if (QDir::cleanPath(stem) != stem || !stem.startsWith(root + QLatin1Char('/')))
        return {};
    return {stem + QStringLiteral(".KXT"), stem + QStringLiteral(".THB")};
}

FilePropertyTexts readFileProperties(const QString& path, ImageEngine* engine, const QString& programFolder,
                                     AppState& state)
{
    FilePropertyTexts t;
    // Emptied first, so a missing file leaves nothing of the previous picture in the engine.
    engine->setFileName(QString());
    t.values[0] = ShortenPath(path, 30).toUpper();
    const ThumbnailCacheEntry cache = path.isEmpty() ? ThumbnailCacheEntry() : thumbnailCacheEntry(path, programFolder);
    if (!path.isEmpty() && FileExists(path)) {
        engine->setFileName(path);
        QPointer<ImageEngine> alive(engine);
        // The engine may be deleted while events run; the QPointer shows that.
        platform::yieldToEvents();
        if (!alive)
            return t; // the program ended meanwhile
        const QFileInfo fi(path);
        t.values[1] = fileSizeText(fi.size());
        const PictureInfo info = GetImageInfo(engine);
        state.ImageWidth = info.width;
        state.ImageHeight = info.height;
        state.ColorDepth = info.colorDepth;
        t.values[2] = info.width == 0 ? kUnknown : QString::number(info.width);
        t.values[3] = info.height == 0 ? kUnknown : QString::number(info.height);
        t.values[4] = colourCountText(int(info.colorDepth));
        const QDateTime changed = fi.lastModified();
        if (changed.isValid()) {
            t.values[5] = QLocale().toString(changed.date(), QLocale::LongFormat);
            t.values[6] = QLocale::c().toString(changed.time(), QStringLiteral("h:mm AP"));
        }
        if (!engine->isEmpty()) {
            engine->setThumbnailSize(100);
            t.thumbnail = engine->Picture();
            engine->setThumbnailSize(0);
        }
    } else if (cache.isValid()) {
        const QStringList lines = readInfoLines(cache.infoFile);
        if (!lines.isEmpty())
            fillFromCache(t, lines);
    }
    // Starts at 1 because the name in values[0] is always set.
    for (size_t i = 1; i < t.values.size(); ++i)
        if (t.values[i].isEmpty())
            t.values[i] = kUnavailable;
    // A cached thumbnail is shown even for a file that is there.
    if (cache.isValid() && FileExists(cache.pictureFile)) {
        QImageReader reader(cache.pictureFile);
        const QImage cached = reader.read();
        if (!cached.isNull())
            t.thumbnail = cached;
    }
    return t;
}

} // namespace vv
