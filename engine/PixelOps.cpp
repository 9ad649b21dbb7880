#include "PixelOps.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

namespace vv {

long long roundHalfEven(double v)
{
    return static_cast<long long>(std::nearbyint(v)); // the default rounding mode is to nearest, ties to even
}

QSize fitSize(long long w, long long h, int bw, int bh)
{
    if (w <= bw && h <= bh)
        return QSize(int(w), int(h));
    // The ratio is computed in double and held in single precision, as the view always did.
    const float rw = float(double(bw) / double(w));
    const float rh = float(double(bh) / double(h));
    if (w > bw && (h <= bh || rw <= rh)) {
        const float nh = float(h) * rw;
        return QSize(bw, int(std::max<long long>(1, roundHalfEven(nh))));
    }
    const float nw = float(w) * rh;
    return QSize(int(std::max<long long>(1, roundHalfEven(nw))), bh);
}

QRectF centredIn(QSize fitted, int bw, int bh)
{
    return QRectF(bw / 2.0 - fitted.width() / 2.0, bh / 2.0 - fitted.height() / 2.0, fitted.width(), fitted.height());
}

QImage toEditable(const QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return picture;
    default:
        return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

QImage scaledTo(const QImage& picture, int w, int h)
{
    if (picture.isNull() || w <= 0 || h <= 0)
        return {};
    if (picture.width() == w && picture.height() == h)
        return picture;
    QImage src = picture;
    if (src.format() == QImage::Format_Indexed8 || src.format() == QImage::Format_Mono || src.format() == QImage::Format_MonoLSB)
        src = toEditable(src);
    return src.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage makeThumbnail(const QImage& picture, int n, bool raised)
{
    if (n <= 0)
        return {};
    QImage cell(n, n, QImage::Format_RGB32);
    cell.fill(QColor(192, 192, 192));
    const int border = raised ? 2 : 0;
    const int inner = std::max(1, n - 2 * border);
    if (!picture.isNull()) {
        const QSize fitted = fitSize(picture.width(), picture.height(), inner, inner);
        const QImage small = scaledTo(picture, fitted.width(), fitted.height());
        QPainter p(&cell);
        p.drawImage(border + (inner - fitted.width()) / 2, border + (inner - fitted.height()) / 2, small);
    }
    if (raised) {
        QPainter p(&cell);
        const QColor light(255, 255, 255), shade(128, 128, 128), dark(64, 64, 64);
        p.setPen(light);
        p.drawLine(0, 0, n - 1, 0);
        p.drawLine(0, 0, 0, n - 1);
        p.setPen(dark);
        p.drawLine(0, n - 1, n - 1, n - 1);
        p.drawLine(n - 1, 0, n - 1, n - 1);
        p.setPen(shade);
        p.drawLine(1, n - 2, n - 2, n - 2);
        p.drawLine(n - 2, 1, n - 2, n - 2);
    }
    return cell;
}

QImage rotateQuarter(const QImage& picture, bool clockwise)
{
    if (picture.isNull())
        return {};
    QTransform t;
    t.rotate(clockwise ? 90 : -90);
    return picture.transformed(t);
}

namespace {

uint8_t clampByte(double v)
{
    return uint8_t(std::clamp<long long>(roundHalfEven(v), 0, 255));
}

// v% of full scale, exactly (2.55 v in floating point misses the halves: 2.55 * 50 < 127.5).
double percentOfFull(int v)
{
    return v * 255 / 100.0;
}

// Every channel through one formula.
template <typename F>
ColourTable greyTable(F f)
{
    ColourTable t;
    for (int i = 0; i < 256; ++i)
        t.red[i] = t.green[i] = t.blue[i] = clampByte(f(double(i)));
    return t;
}

} // namespace

ColourTable::ColourTable()
{
    for (int i = 0; i < 256; ++i)
        red[i] = green[i] = blue[i] = uint8_t(i);
}

ColourTable ColourTable::then(const ColourTable& next) const
{
    ColourTable t;
    for (int i = 0; i < 256; ++i) {
        t.red[i] = next.red[red[i]];
        t.green[i] = next.green[green[i]];
        t.blue[i] = next.blue[blue[i]];
    }
    return t;
}

bool ColourTable::isIdentity() const
{
    return *this == ColourTable();
}

// Brightness v (-100..100) shifts every channel by v% of full scale: out = in + 2.55 v.
ColourTable brightnessTable(int value)
{
    const double shift = percentOfFull(std::clamp(value, -100, 100));
    return greyTable([shift](double i) { return i + shift; });
}

// Contrast v (-100..100) scales the distance from mid-grey: out = 128 + (in - 128) k, with
// k = (100 + v) / 100 below zero (v = -100 gives flat grey) and k = 100 / (100 - v) above
// (v = 100 gives k = 100, a threshold at mid-grey).
ColourTable contrastTable(int value)
{
    value = std::clamp(value, -100, 100);
    const double k = value <= 0 ? (100.0 + value) / 100.0 : 100.0 / std::max(1, 100 - value);
    return greyTable([k](double i) { return 128.0 + (i - 128.0) * k; });
}

// Colour balance shifts each channel on its own by its value: out_c = in_c + 2.55 v_c.
ColourTable colorBalanceTable(int r, int g, int b)
{
    r = std::clamp(r, -100, 100);
    g = std::clamp(g, -100, 100);
    b = std::clamp(b, -100, 100);
    ColourTable t;
    for (int i = 0; i < 256; ++i) {
        t.red[i] = clampByte(i + percentOfFull(r));
        t.green[i] = clampByte(i + percentOfFull(g));
        t.blue[i] = clampByte(i + percentOfFull(b));
    }
    return t;
}

QImage applyColourTable(const QImage& picture, const ColourTable& t)
{
    QImage out = toEditable(picture);
    if (out.isNull())
        return out;
    out.detach();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(t.red[qRed(p)], t.green[qGreen(p)], t.blue[qBlue(p)], qAlpha(p));
        }
    }
    return out;
}

void EditList::add(const Operation& op)
{
    ops_.push_back(op);
    // With H the left-right mirror and R a clockwise quarter turn, H R = R^-1 H and the
    // top-bottom mirror is R^2 H; so a mirror after R^k M^m gives R^-k M^(m+1) (left-right) or
    // R^(2-k) M^(m+1) (top-bottom).
    switch (op.kind) {
    case Kind::TurnClockwise:
        turns_ = (turns_ + 1) % 4;
        break;
    case Kind::TurnAnticlockwise:
        turns_ = (turns_ + 3) % 4;
        break;
    case Kind::FlipHorizontal:
        mirrored_ = !mirrored_;
        turns_ = (4 - turns_) % 4;
        break;
    case Kind::FlipVertical:
        mirrored_ = !mirrored_;
        turns_ = (6 - turns_) % 4;
        break;
    case Kind::Colours:
        colours_ = colours_.then(op.table);
        break;
    }
}

QImage EditList::apply(const QImage& picture) const
{
    if (picture.isNull() || ops_.empty())
        return picture;
    QImage out = picture;
    if (mirrored_)
        out = out.mirrored(true, false);
    switch (turns_) {
    case 1: out = rotateQuarter(out, true); break;
    case 2: out = out.mirrored(true, true); break;
    case 3: out = rotateQuarter(out, false); break;
    default: break;
    }
    if (!colours_.isIdentity())
        out = applyColourTable(out, colours_);
    return out;
}

quint32 colourRef(const QImage& picture, int x, int y)
{
    if (picture.isNull() || !picture.valid(x, y))
        return 0;
    const QRgb p = picture.pixel(x, y);
    return quint32(qRed(p)) | quint32(qGreen(p)) << 8 | quint32(qBlue(p)) << 16;
}

} // namespace vv
