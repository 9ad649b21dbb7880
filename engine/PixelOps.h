#pragma once
// Pixel operations on whole pictures: pure functions, safe on any thread.

#include "ImageTypes.h"

#include <QRectF>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <vector>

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

// A colour adjustment as one byte map per channel: any chain of adjustments is one table, so a
// picture is adjusted in a single pass however many adjustments were made.
struct ColourTable {
    std::array<uint8_t, 256> red, green, blue;
    ColourTable();                                   // the identity
    ColourTable then(const ColourTable& next) const; // this table first, then next
    bool isIdentity() const;
    bool operator==(const ColourTable&) const = default;
};

// The adjustments' tables; see PixelOps.cpp for the formulas.
ColourTable brightnessTable(int value);                 // -100..100
ColourTable contrastTable(int value);                   // -100..100
ColourTable colorBalanceTable(int r, int g, int b);     // each -100..100
// The picture with the table applied to every pixel (alpha kept), in 32-bit form.
QImage applyColourTable(const QImage& picture, const ColourTable& table);

// The edits made to a picture since it was loaded: flips, quarter turns and colour tables, in
// the order they were made. Replaying them on any decode of the file (pane size or full size)
// gives that decode edited. Flips and turns reduce to one of the rectangle's eight symmetries
// and colour tables to one table (a pixel's colour does not depend on where it stands), so a
// replay is at most one geometric pass and one table pass.
class EditList {
public:
    enum class Kind { FlipHorizontal, FlipVertical, TurnClockwise, TurnAnticlockwise, Colours };
    struct Operation {
        Kind kind;
        ColourTable table; // Colours only
        bool operator==(const Operation&) const = default;
    };

    void flipHorizontal() { add({Kind::FlipHorizontal, {}}); }
    void flipVertical() { add({Kind::FlipVertical, {}}); }
    void turn(bool clockwise) { add({clockwise ? Kind::TurnClockwise : Kind::TurnAnticlockwise, {}}); }
    void adjust(const ColourTable& table) { add({Kind::Colours, table}); }
    void clear() { *this = EditList(); }

    const std::vector<Operation>& operations() const { return ops_; }
    bool isEmpty() const { return ops_.empty(); }
    // An odd number of quarter turns: width and height trade places.
    bool swapsSides() const { return turns_ % 2 == 1; }
    QSize editedSize(QSize size) const { return swapsSides() ? size.transposed() : size; }
    // The picture with every edit replayed.
    QImage apply(const QImage& picture) const;
    bool operator==(const EditList& o) const { return ops_ == o.ops_; }

private:
    void add(const Operation& op);
    std::vector<Operation> ops_;
    // The symmetry so far: mirror left-right when mirrored_, then turns_ quarter turns clockwise.
    bool mirrored_ = false;
    int turns_ = 0;
    ColourTable colours_;
};

// &H00BBGGRR of a pixel, 0 outside the picture.
quint32 colourRef(const QImage& picture, int x, int y);

// Converts indexed, grey and odd formats to 32-bit so that edits and painting work on any decode.
QImage toEditable(const QImage& picture);

} // namespace vv
