#pragma once
// Pixel operations on whole pictures: pure functions, safe on any thread.

#include "ImageTypes.h"

#include <QRectF>
#include <QSizeF>

namespace vv {

// Rounds as the toolkit did: to the nearest whole number, a half to the even neighbour.
long long roundHalfEven(double v);

// The fit rule of the main view and the full-screen show: a picture of w x h (already zoomed)
// larger than the box bw x bh is shrunk, aspect kept, by the smaller of the two ratios; a picture
// that fits stays as it is. The result is whole pixels.
QSize fitSize(long long w, long long h, int bw, int bh);
// The fitted size centred in the box: left and top keep their half pixels.
QRectF centredIn(QSize fitted, int bw, int bh);

// An n x n thumbnail: the picture fitted (never enlarged past n) and centred on a light-grey
// ground; raised draws a three-dimensional frame around it.
QImage makeThumbnail(const QImage& picture, int n, bool raised);

// High-quality scale to exactly w x h (area averaging when shrinking).
QImage scaledTo(const QImage& picture, int w, int h);

// A quarter turn: clockwise when cw is true.
QImage rotateQuarter(const QImage& picture, bool clockwise);

// One lookup-table pass per call; see PixelOps.cpp for the formulas.
QImage adjustBrightness(const QImage& picture, int value);                // -100..100
QImage adjustContrast(const QImage& picture, int value);                  // -100..100
QImage adjustColorBalance(const QImage& picture, int r, int g, int b);    // each -100..100

// &H00BBGGRR of a pixel, 0 outside the picture.
quint32 colourRef(const QImage& picture, int x, int y);

// Converts indexed, grey and odd formats to 32-bit so that edits and painting work on any decode.
QImage toEditable(const QImage& picture);

} // namespace vv
