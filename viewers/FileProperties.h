#pragma once
// What the file-properties window shows for a path, without the window: the file measured
// through an engine instance, or, for a file that is gone, what the read-only thumbnail cache in
// the program folder holds about it.
#include <QImage>
#include <QString>
#include <array>

namespace vv {

class AppState;
class ImageEngine;

struct FilePropertyTexts {
    // 0 name, 1 size, 2 width, 3 height, 4 colours, 5 date, 6 time.
    std::array<QString, 7> values;
    QImage thumbnail;   // null: the box stays empty
};

// The cache entry of a picture path: "<program folder>thmbnail<folder of P>", and the file name
// (proper-cased) without its last four characters. Empty when the entry would fall outside the
// cache folder (a path with "." or ".." parts).
struct ThumbnailCacheEntry {
    QString infoFile;      // base + ".KXT"
    QString pictureFile;   // base + ".THB"
    bool isValid() const { return !infoFile.isEmpty(); }
};
ThumbnailCacheEntry thumbnailCacheEntry(const QString& picturePath, const QString& programFolder);

// The texts for path P: measured through `engine` (which is emptied first and holds P's file
// afterwards when it exists; what it measures becomes the state's ImageWidth, ImageHeight and
// ColorDepth), else from the cache; "UnAvailable" for whatever stays unknown.
FilePropertyTexts readFileProperties(const QString& path, ImageEngine* engine, const QString& programFolder,
                                     AppState& state);

// "16.7 Million (24-bit)", "65,536 (16-bit)", else 2 to the power of the depth; "Unknown" for 0.
QString colourCountText(int depth);

} // namespace vv
