#include "ImageEngine.h"

#include "Decode.h"
#include "DecodeBudget.h"
#include "FirstPartAhead.h"
#include "JpegWriter.h"
#include "PixelOps.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace vv {

// A whole picture decoded on a worker while its first part is shown.
struct PendingWhole {
    // What to decode; read by the worker only once it has started.
    EngineState source;
    JpegDecodeOptions options;
    bool started = false;             // (UI thread only)
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QImage result;                    // the whole picture with its edits
    ImageEngine* receiver = nullptr;  // told when it is done; cleared when the instance lets go
    std::atomic<bool> dropped{false}; // nobody wants it any more
};

namespace {

// The workers that decode whole pictures run detached, so that closing a viewer never waits for
// one; the program waits for them when its event loop ends, before the objects they use go.
struct WholeWorkers {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    std::atomic<bool> quitting{false};
};

WholeWorkers& wholeWorkers()
{
    static WholeWorkers* const workers = new WholeWorkers; // never destroyed: workers may outlive statics
    return *workers;
}

void waitForWholeWorkers()
{
    WholeWorkers& w = wholeWorkers();
    w.quitting.store(true);
    programDecodeBudget().wake(); // one waiting for room stops waiting
    std::unique_lock lock(w.mutex);
    w.idle.wait(lock, [&] { return w.running == 0; });
}

void waitAtQuit()
{
    static const bool connected = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { waitForWholeWorkers(); });
        return true;
    }();
    (void) connected;
}

// The whole picture that `source` stands for, decoded again with its edits; what the pane holds
// when that cannot be had (the file changed or went since).
QImage decodeWhole(const EngineState& source, const JpegDecodeOptions& options, const std::function<bool()>& stopped)
{
    if (!source.fileChanged()) {
        DecodeRequest request;
        request.jpeg = options;
        // The room stays taken until the outcome is settled, the edits replayed included.
        DecodeBudget::Share room;
        const Decoded decoded = decodeFile(source.fileName, request, BudgetedDecode{programDecodeBudget(), 1, stopped, &room});
        if (stopped()) {
            // Let go while it waited, but given room as it let go (a free budget grants before
            // it asks): the whole nobody wants is not kept either.
            forgetKeptDecode(decoded.image);
            return source.picture;
        }
        if (!decoded.image.isNull())
            return source.edits.apply(decoded.image);
    }
    return source.picture;
}

// The part of the picture before its edits that `rect` of the edited picture (of size `edited`)
// shows: its corners taken back through the edits' turns and mirror.
QRect uneditedRect(QRect rect, const EditList& edits, QSize edited)
{
    const auto back = [&](QPoint p) {
        QSize size = edited;
        for (int k = 0; k < edits.turns(); ++k) { // undone by as many anticlockwise turns
            p = QPoint(p.y(), size.width() - 1 - p.x());
            size.transpose();
        }
        if (edits.mirrored())
            p.setX(size.width() - 1 - p.x());
        return p;
    };
    const QPoint a = back(rect.topLeft()), b = back(rect.bottomRight());
    // (QRect::normalized() would cut a pixel off each side: it takes the corners as exclusive.)
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

ImageEngine::ImageEngine(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ImageEngine::~ImageEngine()
{
    dropPending();
}

namespace {

// Whether two sets of decoding options give the same picture (the dither method and the
// two-pass switch only matter while pictures are quantised).
bool sameDecode(const JpegDecodeOptions& a, const JpegDecodeOptions& b)
{
    if (a.fancyUpsampling != b.fancyUpsampling || a.dctMethod != b.dctMethod || a.ditherMode != b.ditherMode)
        return false;
    return a.ditherMode == 0 || (a.ditherMethod == b.ditherMethod && a.twoPassQuantize == b.twoPassQuantize);
}

// Load numbers are unique across instances, so a number names one load for good.
std::atomic<quint64> g_loads{0};

bool changedSince(const QString& fileName, const FileIdentity& loadedFrom)
{
    return fileName.isEmpty() || !FileIdentity::of(fileName).unchangedSince(loadedFrom);
}

} // namespace

bool EngineState::fileChanged() const
{
    return changedSince(fileName, loadedFrom);
}

bool ImageEngine::fileChanged() const
{
    return changedSince(fileName_, loadedFrom_);
}

QImage EngineState::covering(const JpegDecodeOptions& options, QSize cover) const
{
    if (picture.isNull())
        return {};
    if (baked || (!reduced && sameDecode(decodedWith, options)))
        return picture;
    // The file may already hold these edits (written over by us or by another program), or hold
    // another picture: the held picture is then the only true copy.
    if (fileChanged())
        return picture;
    DecodeRequest request;
    request.jpeg = options;
    request.cover = cover.isValid() ? edits.editedSize(cover) : QSize(); // the file's own sides
    const Decoded decoded = decodeFile(fileName, request);
    if (decoded.image.isNull())
        return reduced ? QImage() : picture; // a pane-size picture is never handed out as the whole
    return edits.apply(decoded.image);
}

void ImageEngine::clear()
{
    dropPending();
    picture_ = QImage();
    info_ = ImageInfo();
    reduced_ = false;
    baked_ = false;
    edits_.clear();
    scrollX_ = scrollY_ = 0;
}

void ImageEngine::beginLoad(const QString& path)
{
    load_ = ++g_loads;
    // Taken before the file is read: a change during the read then counts as a change.
    loadedFrom_ = FileIdentity::of(path);
}

void ImageEngine::setHeld(const QImage& picture, bool reduced)
{
    picture_ = picture;
    reduced_ = reduced;
    clampScroll();
    fitToPicture();
    update();
    emit Change();
}

// A decode of FileName with the edits replayed on it; the size and depth stay the stored ones.
void ImageEngine::takeDecode(const Decoded& decoded)
{
    info_ = decoded.info;
    const bool reduced = decoded.image.width() != info_.width || decoded.image.height() != info_.height;
    if (edits_.swapsSides())
        std::swap(info_.width, info_.height);
    decodedWith_ = jpeg_;
    setHeld(edits_.apply(decoded.image), reduced);
}

bool ImageEngine::setFileName(const QString& path)
{
    fileName_ = path;
    clear();
    beginLoad(path);
    if (path.isEmpty()) {
        update();
        emit Change();
        return true;
    }
    DecodeRequest request;
    request.cover = hint_;
    request.jpeg = jpeg_;
    Decoded decoded = decodeFile(path, request);
    if (decoded.image.isNull()) {
        update();
        emit Change();
        return false;
    }
    takeDecode(decoded);
    return true;
}

void ImageEngine::adopt(const QString& path, const Decoded& decoded)
{
    fileName_ = path;
    clear();
    beginLoad(path);
    if (decoded.image.isNull()) {
        update();
        emit Change();
        return;
    }
    takeDecode(decoded);
}

void ImageEngine::adoptKeepingEdits(const Decoded& decoded)
{
    settled();
    // A changed file is not given the edits again: the held picture stays.
    if (baked_ || decoded.image.isNull() || picture_.isNull() || fileChanged())
        return;
    takeDecode(decoded);
}

EngineState ImageEngine::state() const
{
    settled();
    return EngineState{fileName_, picture_, info_, reduced_, baked_, edits_, decodedWith_, loadedFrom_, load_};
}

void ImageEngine::restore(const EngineState& s)
{
    dropPending();
    fileName_ = s.fileName;
    info_ = s.info;
    baked_ = s.baked;
    edits_ = s.edits;
    decodedWith_ = s.decodedWith;
    loadedFrom_ = s.loadedFrom;
    load_ = s.load;
    setHeld(s.picture, s.reduced);
}

void ImageEngine::fileWritten(const QString& path, const EngineState* written)
{
    forgetDecodesOf(path);
    if (picture_.isNull() || !isSameFile(fileName_, path))
        return;
    // What went into the file is what is held now: same load, same picture, same edits.
    if (written && written->load == load_ && written->picture.cacheKey() == picture_.cacheKey() && written->edits == edits_
        && written->baked == baked_) {
        edits_.clear();
        baked_ = false;
        loadedFrom_ = FileIdentity::of(fileName_);
        const ImageInfo measured = measureFile(fileName_);
        if (measured.isValid())
            info_ = measured;
        reduced_ = picture_.size() != QSize(info_.width, info_.height);
        emit Change();
        return;
    }
    loadedFrom_ = FileIdentity();
}

QImage ImageEngine::editedFullPicture() const
{
    return state().fullPicture(jpeg_);
}

QImage ImageEngine::editedPicture(QSize cover) const
{
    return state().covering(jpeg_, cover);
}

bool ImageEngine::ensureFullPicture()
{
    settled();
    if (picture_.isNull())
        return false;
    if (!reduced_)
        return true;
    if (fileChanged())
        return false; // the pane-size picture is all there is of it now
    const QImage full = editedFullPicture();
    if (full.isNull())
        return false;
    picture_ = full;
    reduced_ = false;
    decodedWith_ = jpeg_;
    clampScroll();
    return true;
}

QImage ImageEngine::Picture() const
{
    settled();
    if (thumbnailSize_ > 0)
        return makeThumbnail(picture_, thumbnailSize_, appearance_ == 1);
    return picture_;
}

void ImageEngine::setPicture(const QImage& picture)
{
    ImageInfo own;
    if (!picture.isNull()) {
        own.width = picture.width();
        own.height = picture.height();
        own.bitsPerPixel = picture.depth() == 32 && !picture.hasAlphaChannel() ? 24 : picture.depth();
    }
    setPicture(picture, own);
}

void ImageEngine::setPicture(const QImage& picture, const ImageInfo& stored)
{
    dropPending();
    info_ = picture.isNull() ? ImageInfo() : stored;
    edits_.clear();
    baked_ = false;
    // A picture from elsewhere: no file of this instance holds it.
    load_ = ++g_loads;
    loadedFrom_ = FileIdentity();
    setHeld(picture, !picture.isNull() && picture.size() != QSize(stored.width, stored.height));
}

bool ImageEngine::wantsFirstPart(const EngineState& source, const JpegDecodeOptions& options, QRect first)
{
    // Only a pane-size picture of an unchanged file is decoded again: the rest is at hand.
    const QRect whole(0, 0, source.info.width, source.info.height);
    DecodeRequest request;
    request.jpeg = options;
    return !source.picture.isNull() && source.reduced && !source.baked && !first.isEmpty() && whole.contains(first)
           && !first.contains(whole) && !source.fileChanged() && keptDecode(source.fileName, request).image.isNull();
}

QImage ImageEngine::decodeFirstPart(const EngineState& source, const JpegDecodeOptions& options, QRect first,
                                    const BudgetedDecode& within)
{
    if (!wantsFirstPart(source, options, first))
        return {};
    const QSize whole(source.info.width, source.info.height);
    DecodeRequest request;
    request.jpeg = options;
    const Decoded part = decodeFileRegion(source.fileName, uneditedRect(first, source.edits, whole), request, &within);
    if (part.image.isNull() || source.edits.editedSize(QSize(part.info.width, part.info.height)) != whole)
        return {};
    QImage shown = source.edits.apply(part.image);
    return shown.size() == first.size() ? shown : QImage();
}

void ImageEngine::takeWholePictureOf(const ImageEngine& other, QSize firstView, FirstPartAhead* ahead)
{
    dropPending();
    const EngineState source = other.state();
    const JpegDecodeOptions options = other.jpegDecodeOptions();
    const QRect first = QRect(QPoint(0, 0), firstView) & QRect(0, 0, source.info.width, source.info.height);
    if (wantsFirstPart(source, options, first)) {
        QRect part = first;
        QImage shown = ahead ? ahead->take(source, options, first, &part) : QImage();
        if (shown.isNull()) {
            part = first;
            const BudgetedDecode within{programDecodeBudget(), 0, {}, nullptr}; // this thread is no worker
            shown = decodeFirstPart(source, options, first, within);
        }
        if (!shown.isNull()) {
            info_ = source.info;
            edits_.clear();
            baked_ = false;
            load_ = ++g_loads; // a picture from elsewhere, as setPicture() takes it
            loadedFrom_ = FileIdentity();
            part_ = part;
            decodeWholeLater(source, options);
            setHeld(shown, false);
            return;
        }
    }
    QImage picture = source.fullPicture(options);
    if (picture.isNull())
        picture = source.picture; // its file can no longer be decoded: what the pane holds
    setPicture(picture, source.info);
}

void ImageEngine::decodeWholeLater(const EngineState& source, const JpegDecodeOptions& options)
{
    auto job = std::make_shared<PendingWhole>();
    job->receiver = this;
    job->source = source;
    job->options = options;
    pending_ = job;
}

void ImageEngine::startDecodingWhole()
{
    if (!pending_ || pending_->started)
        return;
    const std::shared_ptr<PendingWhole> job = pending_;
    job->started = true;
    waitAtQuit();
    WholeWorkers& workers = wholeWorkers();
    {
        std::lock_guard lock(workers.mutex);
        ++workers.running;
    }
    const auto work = [job] {
        WholeWorkers& w = wholeWorkers();
        const auto stopped = [job, &w] { return job->dropped.load() || w.quitting.load(); };
        QImage whole = stopped() ? job->source.picture : decodeWhole(job->source, job->options, stopped);
        job->source = EngineState(); // the pane's picture is not kept alive by the job
        {
            std::lock_guard lock(job->mutex);
            job->result = std::move(whole);
            job->finished = true;
            if (ImageEngine* receiver = job->receiver)
                QMetaObject::invokeMethod(receiver, [receiver] { receiver->wholeArrived(); }, Qt::QueuedConnection);
        }
        job->done.notify_all();
        std::lock_guard lock(w.mutex);
        if (--w.running == 0)
            w.idle.notify_all();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        work(); // no thread to be had: the whole picture is decoded here and now
    }
}

void ImageEngine::wholeArrived()
{
    if (!pending_)
        return;
    bool finished = false;
    {
        std::lock_guard lock(pending_->mutex);
        finished = pending_->finished;
    }
    if (finished) // else it is another job's news: this one is still on its way
        waitForWhole();
}

void ImageEngine::waitForWhole()
{
    if (!pending_)
        return;
    startDecodingWhole();
    const std::shared_ptr<PendingWhole> job = pending_;
    QImage whole;
    {
        std::unique_lock lock(job->mutex);
        job->done.wait(lock, [&] { return job->finished; });
        whole = std::move(job->result);
        job->receiver = nullptr;
    }
    takeWhole(whole);
}

void ImageEngine::takeWhole(const QImage& whole)
{
    pending_.reset();
    part_ = QRect();
    picture_ = whole;
    reduced_ = !whole.isNull() && whole.size() != QSize(info_.width, info_.height);
    if (whole.isNull())
        info_ = ImageInfo();
    clampScroll();
    update();
}

void ImageEngine::settled() const
{
    if (pending_)
        const_cast<ImageEngine*>(this)->waitForWhole(); // the picture handed out is the whole
}

void ImageEngine::dropPending()
{
    if (!pending_)
        return;
    {
        std::lock_guard lock(pending_->mutex);
        pending_->receiver = nullptr;
        pending_->dropped.store(true);
    }
    programDecodeBudget().wake(); // should it wait for room, it stops waiting
    pending_.reset();
    part_ = QRect();
}

QRect ImageEngine::heldPart() const
{
    if (pending_)
        return part_;
    return picture_.isNull() ? QRect() : QRect(0, 0, info_.width, info_.height);
}

bool ImageEngine::setZoom(double zoom)
{
    if (!(zoom > 0) || !std::isfinite(zoom))
        return false;
    if (!picture_.isNull()) {
        const double w = std::ceil(info_.width * zoom), h = std::ceil(info_.height * zoom);
        if (w > kMaxSide || h > kMaxSide)
            return false;
    }
    if (pending_ && zoom != 1.0)
        waitForWhole(); // the part held is only ever shown at 100 %
    zoom_ = zoom;
    clampScroll();
    fitToPicture();
    update();
    emit Change();
    return true;
}

int ImageEngine::ScrollMaxX() const
{
    return std::max(0, int(std::lround(info_.width * zoom_)) - width());
}

int ImageEngine::ScrollMaxY() const
{
    return std::max(0, int(std::lround(info_.height * zoom_)) - height());
}

void ImageEngine::setScrollX(int x)
{
    scrollX_ = std::clamp(x, 0, ScrollMaxX());
    waitForViewIfMissing();
    update();
}

void ImageEngine::setScrollY(int y)
{
    scrollY_ = std::clamp(y, 0, ScrollMaxY());
    waitForViewIfMissing();
    update();
}

QRect ImageEngine::viewInPicture() const
{
    const ZoomMapping map = zoomMapping();
    return QRect(QPoint(scrollX_, scrollY_), size()) & QRect(QPoint(0, 0), map.shown);
}

void ImageEngine::waitForViewIfMissing()
{
    // A scroll that brings in what the part held lacks waits for the whole picture.
    const QRect view = viewInPicture();
    if (pending_ && !view.isEmpty() && !(zoom_ == 1.0 && part_.contains(view)))
        waitForWhole();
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
    // Surface units -> shown pixel (through the scroll) -> held pixel, by the rule the tiles
    // are drawn with, so the read-out names the colour the user sees.
    const ZoomMapping map = zoomMapping();
    const double sx = x / unitsPerPixel() + scrollX_, sy = y / unitsPerPixel() + scrollY_;
    if (sx < 0 || sy < 0 || sx >= map.shown.width() || sy >= map.shown.height())
        return 0;
    const int hx = heldIndex(sx, map.srcPerShownX), hy = heldIndex(sy, map.srcPerShownY);
    if (pending_) {
        if (part_.contains(hx, hy))
            return colourRef(picture_, hx - part_.left(), hy - part_.top());
        settled(); // a pixel not there yet is read once it is
        return Point(x, y);
    }
    return colourRef(picture_, hx, hy);
}

ZoomMapping ImageEngine::zoomMapping() const
{
    ZoomMapping map;
    if (picture_.isNull() || info_.width <= 0 || info_.height <= 0)
        return map;
    map.shown = QSize(int(std::lround(info_.width * zoom_)), int(std::lround(info_.height * zoom_)));
    // A part held stands in the whole at the stored size.
    const QSize held = pending_ ? QSize(info_.width, info_.height) : picture_.size();
    map.srcPerShownX = held.width() / (info_.width * zoom_);
    map.srcPerShownY = held.height() / (info_.height * zoom_);
    return map;
}

double ImageEngine::ScaleWidth() const
{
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
    if (autoSize_ && !picture_.isNull())
        resize(int(std::lround(info_.width * zoom_)), int(std::lround(info_.height * zoom_)));
}

bool ImageEngine::PaintPicture(const QImage& source, double x1, double y1, double w1, double h1,
                               double x2, double y2, double w2, double h2)
{
    settled();
    if (source.isNull() || picture_.isNull())
        return false;
    const double u = unitsPerPixel();
    const double W = ScaleWidth(), H = ScaleHeight();
    // The held picture painted mirrored over itself is a flip: kept as an edit, so it needs no
    // full-size picture and a save replays it. The far edge may stand one unit short of the
    // picture's extent (W - 1).
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); };
    auto edge = [u](double v, double extent) { return v <= extent + 1e-6 && v >= extent - u - 1e-6; };
    const bool self = source.cacheKey() == picture_.cacheKey() && near(x2, 0) && near(y2, 0) && near(w2, W) && near(h2, H);
    if (self && near(w1, -W) && near(h1, H) && edge(x1, W) && near(y1, 0)) {
        edits_.flipHorizontal();
        setHeld(picture_.mirrored(true, false), reduced_);
        return true;
    }
    if (self && near(w1, W) && near(h1, -H) && near(x1, 0) && edge(y1, H)) {
        edits_.flipVertical();
        setHeld(picture_.mirrored(false, true), reduced_);
        return true;
    }
    // Any other paint is drawn into the full-size picture, which from then on is the only copy
    // of its edits.
    if (!ensureFullPicture())
        return false;
    const QImage base = toEditable(picture_);
    // Source units are those of the source picture's own surface, the same scale as ours.
    const QRectF from(x2 / u, y2 / u, w2 / u, h2 / u);
    QImage target(base.size(), base.format());
    target.fill(Qt::white);
    {
        QPainter p(&target);
        p.drawImage(0, 0, base);
        // A negative width or height mirrors: draw into the normalised rectangle, flipped.
        QTransform t;
        t.translate(x1 / u, y1 / u);
        t.scale(w1 < 0 ? -1 : 1, h1 < 0 ? -1 : 1);
        p.setTransform(t);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(0, 0, std::abs(w1) / u, std::abs(h1) / u), source, from);
    }
    baked_ = true;
    setHeld(target, false);
    return true;
}

bool ImageEngine::Rotate(int direction)
{
    settled();
    if (picture_.isNull())
        return false;
    const bool clockwise = direction == 1;
    const QImage turned = rotateQuarter(picture_, clockwise);
    if (turned.isNull())
        return false;
    edits_.turn(clockwise);
    std::swap(info_.width, info_.height);
    setHeld(turned, reduced_);
    return true;
}

bool ImageEngine::Brightness(int value)
{
    return adjustColours(brightnessTable(value));
}

bool ImageEngine::Contrast(int value)
{
    return adjustColours(contrastTable(value));
}

bool ImageEngine::ColorBalance(int red, int green, int blue)
{
    return adjustColours(colorBalanceTable(red, green, blue));
}

bool ImageEngine::adjustColours(const ColourTable& table)
{
    settled();
    if (picture_.isNull())
        return false;
    if (table.isIdentity())
        return true; // nothing to change, nothing to keep
    const QImage adjusted = applyColourTable(picture_, table);
    if (adjusted.isNull())
        return false;
    edits_.adjust(table);
    setHeld(adjusted, reduced_);
    return true;
}

bool ImageEngine::SaveJpeg(const QString& path, QString* error)
{
    const EngineState taken = state();
    const QImage snapshot = taken.fullPicture(jpeg_);
    if (snapshot.isNull()) {
        if (error)
            *error = picture_.isNull() ? tr("There is no picture to save.") : tr("The picture's file can no longer be read.");
        return false;
    }
    if (!saveJpeg(snapshot, path, save_, error))
        return false;
    fileWritten(path, &taken);
    return true;
}

void ImageEngine::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), palette().window());
    if (picture_.isNull())
        return;
    if (pending_) {
        // The part held is drawn as it is (at 100 % one held pixel is one shown pixel); a paint
        // that reaches past it waits for the whole picture.
        const QPoint scroll(scrollX_, scrollY_);
        const QRect wanted = e->rect().translated(scroll) & QRect(QPoint(0, 0), zoomMapping().shown);
        if (wanted.isEmpty() || (zoom_ == 1.0 && part_.contains(wanted))) {
            p.drawImage(part_.topLeft() - scroll, picture_);
            // The whole is decoded once the part is on the screen, not in the way of its paint.
            startDecodingWhole();
            return;
        }
        waitForWhole();
    }
    const ZoomMapping map = zoomMapping();
    if (map.srcPerShownX == 1.0 && map.srcPerShownY == 1.0
        && (picture_.format() == QImage::Format_RGB32 || picture_.format() == QImage::Format_ARGB32_Premultiplied)) {
        // One held pixel a shown pixel: drawn straight from the picture, without making tiles
        // (fresh memory for them costs more than the drawing).
        const QRect wanted = e->rect().translated(scrollX_, scrollY_) & picture_.rect();
        p.drawImage(wanted.topLeft() - QPoint(scrollX_, scrollY_), picture_, wanted);
        return;
    }
    // Only the part in view is made, tile by tile; the zoomed picture is never held whole.
    tiles_.draw(p, picture_, map, QPoint(scrollX_, scrollY_), e->rect());
}

void ImageEngine::resizeEvent(QResizeEvent*)
{
    clampScroll();
}


int legacyShiftMask(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

void stopEngineWorkers()
{
    waitForWholeWorkers();
}

int legacyKeyCode(int key)
{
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
    const int button = (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
    emit MouseMove(button, legacyShiftMask(e->modifiers()), e->position().x() * 15.0, e->position().y() * 15.0);
}

} // namespace vv
