#pragma once
// Files a picture names inside itself (a metafile's bit images), looked up beside the picture
// only, and read through the engine's own file reading.

#include "../Codec.h"

#include <QString>
#include <cstddef>
#include <functional>

namespace vv {

// The file a picture at picturePath names as `name`, or empty when there is none. Only the
// name's last part counts ("\" and "/" both separate, and a drive "C:" is dropped: the name may
// come from a DOS program), and only a regular file in the picture's own folder is taken, under
// that name exactly or in upper or lower case. An empty picturePath (bytes with no file) finds
// nothing; so do "." and "..", and names with control characters.
QString sidecarBeside(const QString& picturePath, const QString& name);

// Reads a regular file of at most maxBytes as decodeFile reads its files, and hands its bytes to
// fn; false when the file cannot be read (fn is then not called) or fn returns false.
// Defined in Decode.cpp, beside the reader it shares.
bool withFileBytes(const QString& path, std::size_t maxBytes, const std::function<bool(const FileBytes&)>& fn);

} // namespace vv
