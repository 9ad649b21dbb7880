#pragma once
// A PNG written for speed, not size: the clipboard offers it, and a paste waits for it.
#include <QByteArray>
#include <QImage>

namespace vv {

// The picture as a PNG file with stored (uncompressed) deflate blocks: RGB, or RGBA when it has
// an alpha channel; 8 bits a channel.
QByteArray storedPng(const QImage& picture);

} // namespace vv
