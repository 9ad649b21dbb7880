#pragma once
#include "ImageTypes.h"

namespace vv {
// The picture as a baseline JPEG file's bytes, compressed by jpeglib; empty on failure, with
// *error saying why. A grey picture is written as one channel, everything else as YCbCr.
QByteArray encodeJpeg(const QImage& image, const JpegSaveOptions& options, QString* error = nullptr);
// Writes the picture as a JPEG file atomically (a temporary file, then a rename).
bool saveJpeg(const QImage& image, const QString& path, const JpegSaveOptions& options, QString* error = nullptr);
}
