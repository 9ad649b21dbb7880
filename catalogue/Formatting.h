#pragma once
// Texts of sizes and colours, as the directory dialog's preview, the properties window, the
// thumbnail page, the zoom viewer's status and the statistics show them. QtCore only.
#include <QString>

namespace vv {

// "###,###,###,###": grouped with the locale's separator; 0 gives "".
QString fileSizeText(qint64 bytes);
// Text of the colour row for a depth in bits per pixel.
QString colorsText(int depth);

} // namespace vv
