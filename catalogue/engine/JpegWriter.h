#pragma once
#include "ImageTypes.h"

namespace vv {
// Writes the picture as a baseline JPEG through jpeglib (atomically: a temporary file, then a
// rename). A grey picture is written as one channel, everything else as YCbCr.
bool saveJpeg(const QImage& image, const QString& path, const JpegSaveOptions& options, QString* error = nullptr);
}
