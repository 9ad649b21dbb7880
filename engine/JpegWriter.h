#pragma once
#include "ImageTypes.h"

namespace vv {
class AtomicFile;

// Compresses the picture with jpeglib straight into an open file, block by block, each block
// through the file's checked write: a baseline JPEG, a grey picture as one channel, everything
// else as YCbCr. On failure the file is cancelled and its reason says why.
bool writeJpeg(AtomicFile& file, const QImage& image, const JpegSaveOptions& options);
// Writes the picture as a JPEG file through AtomicFile: the target is replaced only when the
// whole file is written.
bool saveJpeg(const QImage& image, const QString& path, const JpegSaveOptions& options, QString* error = nullptr);
}
