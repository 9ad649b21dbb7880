#pragma once
// Writing pictures to files, BMP through the toolkit's writer and JPEG through ours, both into an
// AtomicFile: a temporary file that only a commit renames over the target, so a failure at any
// step (a full disk included) leaves the target as it was and nothing partial behind.
#include "AtomicFile.h"
#include "ImageTypes.h"

#include <memory>

namespace vv {

enum class PictureFormat { Bmp, Jpeg };

// Writes the picture to a temporary file beside `path`; null on failure, with *error saying
// why (the system's words when the disk refused it). The caller commits the file (commitPicture)
// or drops it, which removes it. Any thread.
std::unique_ptr<AtomicFile> writePictureUncommitted(const QImage& picture, const QString& path, PictureFormat format,
                                                    const JpegSaveOptions& jpeg, QString* error);
bool commitPicture(AtomicFile& file, QString* error);

// Both steps at once.
bool writePicture(const QImage& picture, const QString& path, PictureFormat format, const JpegSaveOptions& jpeg,
                  QString* error);

// A file name without its last extension ("my.best.photo.jpg" gives "my.best.photo"); a name
// without one, or whose only full stop starts it, stays whole.
QString withoutLastExtension(const QString& name);

// "<path>: <reason>", as failure messages name a file.
QString fileAndReason(const QString& path, const QString& reason);

} // namespace vv
