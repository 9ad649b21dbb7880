#pragma once
// Enhanced metafile records: the type numbers we play, a bounds-checked view of one record, and
// the reader of the device-independent bitmaps that bitmap and brush records carry.

#include "../Codec.h"

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <cstring>

namespace vv::emf {

enum RecordType : uint32_t {
    Header = 1,
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    Eof = 14,
    SetPixelV = 15,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    OffsetClipRgn = 26,
    MoveToEx = 27,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    ScaleViewportExtEx = 31,
    ScaleWindowExtEx = 32,
    SaveDc = 33,
    RestoreDc = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    AngleArc = 41,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    LineTo = 54,
    ArcTo = 55,
    PolyDraw = 56,
    SetArcDirection = 57,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    FillPath = 62,
    StrokeAndFillPath = 63,
    StrokePath = 64,
    SelectClipPath = 67,
    AbortPath = 68,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    PolyDraw16 = 92,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
};

inline constexpr uint32_t kSignature = 0x464D4520; // " EMF"
inline constexpr uint32_t kStockObject = 0x80000000u;

// One record: every read is checked against the record's own size and yields 0 beyond it, so a
// short record can never reach the next one or the end of the file. Callers still check the
// sizes they need up front, since a zero is not always a harmless value.
struct Record {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t type = 0;

    bool has(uint64_t offset, uint64_t len) const { return offset <= size && len <= size - offset; }
    uint32_t u32(uint64_t o) const
    {
        if (!has(o, 4))
            return 0;
        const uint8_t* p = data + o;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t i32(uint64_t o) const { return int32_t(u32(o)); }
    uint16_t u16(uint64_t o) const { return has(o, 2) ? uint16_t(data[o] | data[o + 1] << 8) : 0; }
    int16_t i16(uint64_t o) const { return int16_t(u16(o)); }
    float f32(uint64_t o) const
    {
        const uint32_t bits = u32(o);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

// The largest bitmap a record may unpack, in pixels: its bits must be in the file, but a 1-bit
// bitmap grows 32 times when unpacked.
inline constexpr qint64 kMaxDibPixels = 64LL * 1024 * 1024;

// Unpacks the bitmap whose header (BITMAPINFO, cbBmi bytes at offBmi) and bits (cbBits bytes at
// offBits) lie in the record. Uncompressed 1, 4, 8, 16, 24 and 32 bits (with bit-field masks for
// 16 and 32). Returns a top-down RGB32 image, or a null image when anything does not fit.
// paletteIndices: the colour table holds 16-bit palette indices (DIB_PAL_COLORS); they are shown
// as a grey ramp, since the playing device's palette is not ours.
QImage dibToImage(const Record& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                  bool paletteIndices);

// What the header says of the picture.
struct Picture {
    uint32_t headerSize = 0;   // the header record's size: the first record after it
    uint32_t handles = 0;      // object table entries (index 0 is reserved)
    QRectF frame;              // the picture, in reference-device pixels
    QSizeF pxPerMm;            // reference-device pixels per millimetre
    int width = 0;             // the picture's size as we render it at full size
    int height = 0;
};

// Plays the records after the header onto target (already filled white), scaled so that the
// frame covers the whole target. False when nothing could be played (a damaged record stream
// with nothing drawn before the damage).
bool playRecords(const FileBytes& file, const Picture& picture, QImage& target);

} // namespace vv::emf
