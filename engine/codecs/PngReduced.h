#pragma once
// PNG pictures decoded straight to a smaller size: the rows are read one at a time and averaged
// into the reduced picture, so a picture of many megapixels asked for at a thumbnail's or a
// pane's size never exists at full size.

#include "../Codec.h"

#include <QImage>
#include <QSize>

namespace vv {

// The size a PNG decode for this request comes out at when it is read reduced, or an invalid
// size when it is read whole: the request keeps it whole, it fits the cover already, or it is
// interlaced (its rows arrive in seven passes, so no row is final before the last).
QSize pngReducedSize(const FileBytes& f, const ImageInfo& info, const DecodeRequest& request);

// The picture averaged down to `to` (RGB32, or ARGB32 when it has transparency); null when
// libpng refuses the data.
QImage decodePngReduced(const FileBytes& f, QSize to);

} // namespace vv
