/*
 * A widget that holds one picture, draws it zoomed and scrolled, and edits it. A picture comes in
 * one of three ways: decoded from a path with a cover hint, which may give a smaller image than
 * the file's own size; adopted from a decode done elsewhere; or set directly. All three end in
 * setHeld, which clamps the scroll, resizes in auto-size mode, repaints and emits Change. info_
 * always keeps the full picture's dimensions, while picture_ may be reduced, which reduced_
 * records. Every edit and save first calls ensureFullPicture, so it works on the file's full
 * resolution.
 */
#include "ImageEngine.h"

#include "Decode.h"
#include "JpegWriter.h"
#include "PixelOps.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vv {

ImageEngine::ImageEngine(QWidget* parent)
    : QWidget(parent)
{
    // Strong focus lets keyPressEvent receive keys. Mouse tracking makes mouseMoveEvent fire with
    // no button held, which reports a button mask of 0.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt may skip erasing the background because paintEvent fills the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Resets only the picture, its dimensions and the scroll. fileName_, zoom_ and the hint survive,
// and nothing is repainted or signalled, so the callers do that.
void ImageEngine::clear()
{
    picture_ = QImage();
    info_ = ImageInfo();
    reduced_ = false;
    scrollX_ = scrollY_ = 0;
}

// Callers must set info_ before this, because clampScroll and fitToPicture size everything from
// info_ and not from the held image. The scroll is clamped before the resize so it stays inside
// the new limits.
void ImageEngine::setHeld(const QImage& picture, bool reduced)
{
    picture_ = picture;
    reduced_ = reduced;
    clampScroll();
    fitToPicture();
    update();
    emit Change();
}

bool ImageEngine::setFileName(const QString& path)
{
    fileName_ = path;
    // Cleared first so that after a failure lastError_ holds only the decoder's reason. An empty
    // path succeeds and leaves the widget blank.
    lastError_.clear();
    clear();
    if (path.isEmpty()) {
        update();
        emit Change();
        return true;
    }
    DecodeRequest request;
    request.cover = hint_;
    request.jpeg = jpeg_;
    Decoded decoded = decodeFile(path, request, &lastError_);
    if (decoded.image.isNull()) {
        update();
        emit Change();
        return false;
    }
    info_ = decoded.info;
    // Example: a 4000x3000 file decoded under a cover hint as 1000x750 differs from info_, so it
    // is held as reduced.
    const bool reduced = decoded.image.width() != info_.width || decoded.image.height() != info_.height;
    setHeld(decoded.image, reduced);
    return true;
}

// Works like setFileName but takes a finished decode. A null image leaves the widget blank with no
// error text.
void ImageEngine::adopt(const QString& path, const Decoded& decoded)
{
    fileName_ = path;
    lastError_.clear();
    clear();
    if (decoded.image.isNull()) {
        update();
        emit Change();
        return;
    }
    info_ = decoded.info;
    setHeld(decoded.image, decoded.image.width() != info_.width || decoded.image.height() != info_.height);
}

// Decodes again without the cover hint to get full size. It replaces picture_ without setHeld, so
// nothing repaints or signals. The shown size stays the same because drawing uses info_. On
// failure the reduced picture stays, and lastError_ says why.
bool ImageEngine::ensureFullPicture()
{
    if (picture_.isNull())
        return false;
    if (!reduced_)
        return true;
    DecodeRequest request;
    request.jpeg = jpeg_;
    Decoded decoded = decodeFile(fileName_, request, &lastError_);
    if (decoded.image.isNull())
        return false;
    info_ = decoded.info;
    picture_ = decoded.image;
    reduced_ = false;
    clampScroll();
    return true;
}

QImage ImageEngine::Picture() const
{
    // A thumbnail size above zero returns a square cell of that side instead of the picture,
    // raised when appearance_ is 1.
    if (thumbnailSize_ > 0)
        return makeThumbnail(picture_, thumbnailSize_, appearance_ == 1);
    return picture_;
}

void ImageEngine::setPicture(const QImage& picture)
{
    info_ = ImageInfo();
    if (!picture.isNull()) {
        info_.width = picture.width();
        info_.height = picture.height();
        // Reports a 32-bit picture without alpha as 24 bits. RGB32 gives 24, ARGB32 gives 32 and
        // Indexed8 gives 8.
        info_.bitsPerPixel = picture.depth() == 32 && !picture.hasAlphaChannel() ? 24 : picture.depth();
    }
    setHeld(picture, false);
}

bool ImageEngine::setZoom(double zoom)
{
    // The negated comparison also rejects NaN, and isfinite rejects infinities. A zoom that would
    // push a shown side past kMaxSide is refused and leaves zoom_ unchanged. For example, a width
    // of 1000 at zoom 2.5 checks 2500.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return false;
    if (!picture_.isNull()) {
        const double w = std::ceil(info_.width * zoom), h = std::ceil(info_.height * zoom);
        if (w > kMaxSide || h > kMaxSide)
            return false;
    }
    zoom_ = zoom;
    clampScroll();
    fitToPicture();
    update();
    emit Change();
    return true;
}

int ImageEngine::ScrollMaxX() const
{
    // Shown width less widget width. An 800-pixel picture at zoom 1.5 shows 1200 pixels, so in a
    // 1000-wide widget the maximum is 200. A picture narrower than the widget gives 0.
    return std::max(0, int(std::lround(info_.width * zoom_)) - width());
}

int ImageEngine::ScrollMaxY() const
{
    return std::max(0, int(std::lround(info_.height * zoom_)) - height());
}

void ImageEngine::setScrollX(int x)
{
    scrollX_ = std::clamp(x, 0, ScrollMaxX());
    update();
}

void ImageEngine::setScrollY(int y)
{
    scrollY_ = std::clamp(y, 0, ScrollMaxY());
    update();
}

void ImageEngine::clampScroll()
{
    scrollX_ = std::clamp(scrollX_, 0, ScrollMaxX());
    scrollY_ = std::clamp(scrollY_, 0, ScrollMaxY());
}

quint32 ImageEngine::Point(double x, double y) const
{
    if (picture_.isNull())
        return 0;
    // Surface units -> shown pixel -> picture pixel (through scroll and zoom, then to the held,
    // possibly reduced, picture).
    const double px = (x / unitsPerPixel() + scrollX_) / zoom_;
    // Example: with the held picture at half size (sx = 0.5), zoom 2, scrollX_ 100 and x /
    // unitsPerPixel() = 50, px = (50 + 100) / 2 = 75 and the held column is floor(37.5) = 37.
    // Outside the picture, colourRef gives 0.
    const double py = (y / unitsPerPixel() + scrollY_) / zoom_;
    const double sx = double(picture_.width()) / info_.width, sy = double(picture_.height()) / info_.height;
    return colourRef(picture_, int(std::floor(px * sx)), int(std::floor(py * sy)));
}

double ImageEngine::ScaleWidth() const
{
    // In surface units at full size, whatever the zoom or reduction.
    return info_.width * unitsPerPixel();
}

double ImageEngine::ScaleHeight() const
{
    return info_.height * unitsPerPixel();
}

void ImageEngine::setAutoSize(bool on)
{
    autoSize_ = on;
    fitToPicture();
}

void ImageEngine::fitToPicture()
{
    // In auto-size mode the widget takes the shown size, so both scroll maxima become 0.
    if (autoSize_ && !picture_.isNull())
        resize(int(std::lround(info_.width * zoom_)), int(std::lround(info_.height * zoom_)));
}

bool ImageEngine::editable()
{
    // Fails if the full decode fails or the conversion to 32-bit yields nothing. After it
    // succeeds, picture_ is full size and 32-bit.
    if (!ensureFullPicture())
        return false;
    picture_ = toEditable(picture_);
    return !picture_.isNull();
}

bool ImageEngine::PaintPicture(const QImage& source, double x1, double y1, double w1, double h1,
                               double x2, double y2, double w2, double h2)
{
    if (source.isNull() || !editable())
        return false;
    const double u = unitsPerPixel();
    // Source units are those of the source picture's own surface, the same scale as ours.
    const QRectF from(x2 / u, y2 / u, w2 / u, h2 / u);
    QImage target(picture_.size(), picture_.format());
    // Drawing the held picture over opaque white makes its transparent parts white.
    target.fill(Qt::white);
    {
        QPainter p(&target);
        p.drawImage(0, 0, picture_);
        // A negative width or height mirrors: draw into the normalised rectangle, flipped.
        QTransform t;
        t.translate(x1 / u, y1 / u);
        // A negative w1 or h1 flips that axis around (x1, y1). For example, w1 of -100 pixels in
        // units draws the source from x1 leftwards to x1 - 100, mirrored.
        t.scale(w1 < 0 ? -1 : 1, h1 < 0 ? -1 : 1);
        p.setTransform(t);
        // Source mode replaces the target pixels under the pasted rectangle, alpha included,
        // instead of blending.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(0, 0, std::abs(w1) / u, std::abs(h1) / u), source, from);
    }
    setHeld(target, false);
    return true;
}

bool ImageEngine::Rotate(int direction)
{
    if (!editable())
        return false;
    // Direction 1 turns clockwise and any other value turns counter-clockwise. Width and height
    // are swapped next so the full dimensions follow the turn.
    const QImage turned = rotateQuarter(picture_, direction == 1);
    if (turned.isNull())
        return false;
    std::swap(info_.width, info_.height);
    setHeld(turned, false);
    return true;
}

bool ImageEngine::Brightness(int value)
{
    if (!editable())
        return false;
    // Each tone edit works on the full picture and is held as unreduced, so later decodes of the
    // file do not undo it in view.
    setHeld(adjustBrightness(picture_, value), false);
    return true;
}

bool ImageEngine::Contrast(int value)
{
    if (!editable())
        return false;
    setHeld(adjustContrast(picture_, value), false);
    return true;
}

bool ImageEngine::ColorBalance(int red, int green, int blue)
{
    if (!editable())
        return false;
    setHeld(adjustColorBalance(picture_, red, green, blue), false);
    return true;
}

bool ImageEngine::SaveJpeg(const QString& path, QString* error)
{
    // Saves at full resolution. A failed full decode is reported as having no picture.
    if (!ensureFullPicture()) {
        if (error) *error = tr("There is no picture to save.");
        return false;
    }
    const QImage snapshot = picture_;
    return saveJpeg(snapshot, path, save_, error);
}

void ImageEngine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (picture_.isNull())
        return;
    // Drawn at the full size times zoom, whatever the held resolution, so a reduced picture is
    // stretched to fit. Smoothing is used only when shrinking.
    const QRectF shown(-scrollX_, -scrollY_, info_.width * zoom_, info_.height * zoom_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1.0);
    p.drawImage(shown, picture_);
}

void ImageEngine::resizeEvent(QResizeEvent*)
{
    // A larger widget lowers both scroll maxima, so the offsets are clamped again.
    clampScroll();
}

int legacyShiftMask(Qt::KeyboardModifiers m)
{
    // Shift gives 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int legacyKeyCode(int key)
{
    // Letters map to 65 and up and digits to 48 and up, so Key_C gives 67. F1 gives 112 and F5
    // gives 116. Any key not listed gives 0.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    default: return 0;
    }
}

void ImageEngine::keyPressEvent(QKeyEvent* e)
{
    emit KeyDown(legacyKeyCode(e->key()), legacyShiftMask(e->modifiers()));
}

void ImageEngine::mouseMoveEvent(QMouseEvent* e)
{
    const Qt::MouseButtons b = e->buttons();
    // Left gives 1, right 2 and middle 4. The position is multiplied by 15 into surface units.
    const int button = (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
    emit MouseMove(button, legacyShiftMask(e->modifiers()), e->position().x() * 15.0, e->position().y() * 15.0);
}

} // namespace vv
