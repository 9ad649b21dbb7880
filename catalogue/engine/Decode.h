#pragma once
// Thread-safe entry points over the codec table: measure and decode files by content.

#include "ImageTypes.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace vv {

// Reads the header only. On failure the result is invalid and *error (if given) says why.
ImageInfo measureFile(const QString& path, QString* error = nullptr);

// Decodes the file. On failure the image is null and *error says why. The last decode is kept,
// keyed by path, size, mtime and request, so decoding the same file twice in a row is free.
Decoded decodeFile(const QString& path, const DecodeRequest& request = {}, QString* error = nullptr);

// The same two paths over bytes already in memory (fuzz targets, and callers that hold the data).
// suffixHint is the type's usual suffix ("pcx", ".PCX"); like a file's suffix it is only a hint.
// Nothing is cached and no sidecar file is looked up.
ImageInfo measureBytes(const uint8_t* data, size_t size, const QString& suffixHint, QString* error = nullptr);
Decoded decodeBytes(const uint8_t* data, size_t size, const QString& suffixHint,
                    const DecodeRequest& request = {}, QString* error = nullptr);

// Forgets the kept decode (tests, and callers that edit a file in place).
void clearDecodeCache();

// Once per process, before any thread: sets QImageReader's allocation limit and remembers argv0
// for GraphicsMagick, which is loaded, started and locked down on its first use.
void initialiseCodecs(const char* argv0);

} // namespace vv
