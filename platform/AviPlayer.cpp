/*
 * Reads RIFF AVI clips held in memory and plays them. load first walks the header lists for the
 * main header, the first video stream's header and format, and the first movi list. It then
 * records, in stream order, that stream's picture and palette-change chunks, which point into a
 * kept copy of the data. frame() replays those chunks onto one persistent canvas up to the asked
 * frame, restarting from chunk 0 when going back. AviPlayer owns a clip and a timer; each tick
 * decodes the next frame, wrapping at the end, and emits frameChanged.
 */
#include "AviPlayer.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace vv::platform {

namespace {

// Little-endian, as every RIFF field is; the caller ensures four readable bytes.
quint32 u32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

qint32 i32(const uchar* p)
{
    return qint32(u32(p));
}

quint16 u16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

// Compares exactly four bytes, so ids such as "AVI " keep their trailing blank.
bool isId(const uchar* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// Returns false so a failure can be reported and returned in one statement.
bool fail(QString* error, const char* why)
{
    if (error)
        *error = QString::fromLatin1(why);
    return false;
}

// What the header walk collects.
struct Headers {
    bool haveAvih = false;
    quint32 microSecPerFrame = 0;
    int streamCount = 0;          // strl lists seen
    int videoStream = -1;         // index of the first video stream
    quint32 scale = 0, rate = 0;
    bool haveFormat = false;
    // Body start of the movi list (after its type) and its clipped end; -1 until found.
    qsizetype movi = -1, moviEnd = -1;
};

// Bounds the recursion of both walks, so deeply nested lists cannot exhaust the stack.
constexpr int kMaxDepth = 4;

} // namespace

bool AviClip::loadFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *this = AviClip();
        return fail(error, "cannot open the clip");
    }
    // Reading one byte past the limit tells an oversized file from one exactly at the limit
    // without reading all of it.
    const QByteArray data = f.read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes) {
        *this = AviClip();
        return fail(error, "clip too large");
    }
    return load(data, error);
}

bool AviClip::load(const QByteArray& data, QString* error)
{
    *this = AviClip();
    if (data.size() > kMaxFileBytes)
        return fail(error, "clip too large");
    const auto* base = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    // Resetting first means any early return leaves an empty clip; isEmpty then reports it.
    if (size < 12 || !isId(base, "RIFF") || !isId(base + 8, "AVI "))
        return fail(error, "not an AVI file");
    // A truncated file keeps what it has; the declared size never reaches past the data.
    const qsizetype riffEnd = std::min<qint64>(size, 8 + qint64(u32(base + 4)));

    Headers h;
    QVector<QRgb> palette(256, qRgb(0, 0, 0));
    int width = 0, height = 0, bits = 0;
    quint32 compression = 0;

    // Walks the chunks of [begin, end); lists are entered up to kMaxDepth deep.
    std::function<bool(qsizetype, qsizetype, int, const char*)> walk =
        [&](qsizetype pos, qsizetype end, int depth, const char* listType) -> bool {
        // strl lists are counted before they are entered, so the stream being walked has index
        // streamCount - 1.
        bool inStrl = std::strcmp(listType, "strl") == 0;
        int thisStream = inStrl ? h.streamCount - 1 : -1;
        while (pos + 8 <= end) {
            const uchar* c = base + pos;
            const qint64 bodySize = u32(c + 4);
            const qsizetype body = pos + 8;
            // A chunk declaring more bytes than its list holds is clipped to the list's end and
            // treated as the last one.
            const bool complete = qint64(body) + bodySize <= qint64(end);
            const qsizetype bodyEnd = complete ? qsizetype(body + bodySize) : end;
            if (isId(c, "LIST")) {
                // A list too short to hold its four-byte type ends this level's walk.
                if (bodyEnd - body < 4)
                    return true;
                const uchar* type = base + body;
                if (depth < kMaxDepth) {
                    if (isId(type, "hdrl")) {
                        if (!walk(body + 4, bodyEnd, depth + 1, "hdrl"))
                            return false;
                    } else if (isId(type, "strl")) {
                        ++h.streamCount;
                        if (!walk(body + 4, bodyEnd, depth + 1, "strl"))
                            return false;
                    } else if (isId(type, "movi") && h.movi < 0) {
                        // Only the first movi list is kept; later ones are ignored.
                        h.movi = body + 4;
                        h.moviEnd = bodyEnd;
                    }
                }
            } else if (isId(c, "avih") && std::strcmp(listType, "hdrl") == 0) {
                // 40 bytes is the main header's size; the first field is the microseconds per
                // frame.
                if (!complete || bodySize < 40)
                    return fail(error, "damaged main header");
                h.haveAvih = true;
                h.microSecPerFrame = u32(base + body);
            } else if (isId(c, "strh") && inStrl) {
                if (!complete || bodySize < 36)
                    return fail(error, "damaged stream header");
                if (isId(base + body, "vids") && h.videoStream < 0) {
                    h.videoStream = thisStream;
                    // Scale and rate sit at offsets 20 and 24 of the stream header; rate / scale
                    // is frames per second.
                    h.scale = u32(base + body + 20);
                    h.rate = u32(base + body + 24);
                }
            } else if (isId(c, "strf") && inStrl && thisStream == h.videoStream && !h.haveFormat) {
                if (!complete || bodySize < 40)
                    return fail(error, "damaged picture format");
                const uchar* bi = base + body;
                const quint32 biSize = u32(bi);
                // The format is a bitmap info header: width at 4, height at 8, bit count at 14,
                // compression at 16, colours used at 32.
                if (biSize < 40 || biSize > bodySize)
                    return fail(error, "damaged picture format");
                const qint32 w = i32(bi + 4), hgt = i32(bi + 8);
                bits = u16(bi + 14);
                compression = u32(bi + 16);
                const quint32 used = u32(bi + 32);
                // A negative height marks top-down rows. INT32_MIN is refused because its negation
                // overflows.
                if (w <= 0 || hgt == 0 || hgt == INT32_MIN)
                    return fail(error, "bad frame size");
                width = w;
                height = hgt < 0 ? -hgt : hgt;
                topDown_ = hgt < 0;
                if (width > kMaxSide || height > kMaxSide || qint64(width) * height > kMaxPixels)
                    return fail(error, "frame too large");
                // Only 8-bit uncompressed, 8-bit RLE (compression 1) and 24-bit uncompressed
                // frames are accepted.
                if (!((bits == 8 && (compression == 0 || compression == 1)) || (bits == 24 && compression == 0)))
                    return fail(error, "unsupported frame format");
                // RLE8 frames are decoded bottom-up only, so a top-down RLE clip is refused.
                if (compression == 1 && topDown_)
                    return fail(error, "bad frame size");
                if (bits == 8) {
                    const quint32 entries = used == 0 ? 256 : used;
                    if (entries > 256)
                        return fail(error, "bad palette");
                    // Colours used 0 means 256. Entries past the chunk's end stay black: with
                    // bodySize 1064 and biSize 40, all 256 fit.
                    const qint64 present = std::min<qint64>(entries, (bodySize - biSize) / 4);
                    const uchar* pal = bi + biSize;
                    for (qint64 i = 0; i < present; ++i)
                        palette[int(i)] = qRgb(pal[4 * i + 2], pal[4 * i + 1], pal[4 * i]);
                }
                h.haveFormat = true;
            }
            if (!complete)
                return true; // the rest of the file is missing
            // Chunk bodies are padded to an even length; an odd size skips one more byte.
            pos = bodyEnd + (bodySize & 1);
        }
        return true;
    };
    if (!walk(12, riffEnd, 0, "RIFF")) {
        *this = AviClip();
        return false;
    }
    if (!h.haveAvih || h.videoStream < 0 || !h.haveFormat || h.movi < 0) {
        *this = AviClip();
        return fail(error, "no video stream");
    }

    // Chunks of the video stream: "nndb"/"nndc" pictures, "nnpc" palette changes; "rec " lists
    // group them.
    char tag[3];
    // The two-digit stream number starts each of its chunk ids: stream 0 gives "00", stream 3
    // gives "03". The buffer holds two digits and the terminator.
    std::snprintf(tag, sizeof tag, "%02d", h.videoStream % 100);
    std::function<void(qsizetype, qsizetype, int)> scan = [&](qsizetype pos, qsizetype end, int depth) {
        // Caps on frames and chunks bound memory even when a movi list holds millions of tiny
        // chunks.
        while (pos + 8 <= end && frames_.size() < kMaxFrames && chunks_.size() < 2 * kMaxFrames) {
            const uchar* c = base + pos;
            const qint64 bodySize = u32(c + 4);
            const qsizetype body = pos + 8;
            if (qint64(body) + bodySize > qint64(end))
                return; // a truncated chunk: the clip ends before it
            if (isId(c, "LIST")) {
                if (bodySize >= 4 && isId(base + body, "rec ") && depth < kMaxDepth)
                    scan(body + 4, qsizetype(body + bodySize), depth + 1);
            } else if (c[0] == uchar(tag[0]) && c[1] == uchar(tag[1])) {
                const bool pic = (c[2] == 'd' && (c[3] == 'b' || c[3] == 'c'));
                const bool pal = (c[2] == 'p' && c[3] == 'c');
                if (pic || pal) {
                    chunks_.append({body, qsizetype(bodySize), pal});
                    if (pic)
                        frames_.append(int(chunks_.size() - 1));
                }
            }
            pos = qsizetype(body + bodySize + (bodySize & 1));
        }
    };
    scan(h.movi, h.moviEnd, 0);
    if (frames_.isEmpty()) {
        *this = AviClip();
        return fail(error, "no frames");
    }

    data_ = data;
    width_ = width;
    height_ = height;
    bits_ = bits;
    rle_ = compression == 1;
    palette_ = palette;
    // Example: 66666 µs per frame gives 66 ms; without it, scale 1 and rate 15 give 1000 / 15 = 66
    // ms. 100 ms is used when neither is set.
    qint64 ms = 100;
    if (h.microSecPerFrame > 0)
        ms = h.microSecPerFrame / 1000;
    else if (h.scale > 0 && h.rate > 0)
        ms = qint64(h.scale) * 1000 / h.rate;
    intervalMs_ = int(std::clamp<qint64>(ms, 10, 2000));
    resetCanvas();
    return true;
}

void AviClip::resetCanvas()
{
    // An 8-bit canvas keeps palette indices, so later palette changes recolour the pixels already
    // drawn.
    canvas_ = QImage(width_, height_, bits_ == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (bits_ == 8) {
        canvas_.fill(0);
    } else {
        canvas_.fill(qRgb(0, 0, 0));
    }
    livePalette_ = palette_;
    // No frame is on the canvas, and the next chunk to apply is the first.
    current_ = -1;
    chunkPos_ = 0;
}

bool AviClip::applyPaletteChange(const uchar* p, qsizetype n)
{
    // A palette change has a first index, a count (0 meaning 256) and two flag bytes, then four
    // bytes per entry.
    if (n < 4)
        return false;
    const int first = p[0];
    const int count = p[1] == 0 ? 256 : p[1];
    // Example: first 250 with count 10 reaches 260 and is refused. The entries must also fit in n.
    if (first + count > 256 || 4 + qint64(count) * 4 > n)
        return false;
    for (int i = 0; i < count; ++i) {
        const uchar* e = p + 4 + 4 * i;
        // Unlike the header palette, these entries are stored red, green, blue, flags.
        livePalette_[first + i] = qRgb(e[0], e[1], e[2]);
    }
    return true;
}

bool AviClip::decodeRle8(const uchar* p, qsizetype n)
{
    // Bottom-up; runs and deltas never write outside the frame, and the position is kept
    // within it so no count can overflow.
    int x = 0, y = 0;
    qsizetype i = 0;
    // Row yy counts from the bottom of the picture.
    auto row = [&](int yy) { return canvas_.scanLine(height_ - 1 - yy); };
    while (i + 1 < n) {
        const int a = p[i], b = p[i + 1];
        i += 2;
        // A nonzero first byte repeats the second byte that many times. Runs past the right edge
        // are cut off, and x stops at the width.
        if (a > 0) {
            if (y < height_ && x < width_) {
                const int m = std::min(a, width_ - x);
                std::memset(row(y) + x, b, size_t(m));
            }
            x = std::min(x + a, width_);
            continue;
        }
        if (b == 0) { // end of line
            x = 0;
            ++y;
        } else if (b == 1) { // end of picture
            return true;
        } else if (b == 2) { // delta
            if (i + 1 >= n)
                return false;
            // A delta moves right by the next byte and up by the one after, clamped to the frame.
            x = std::min(x + p[i], width_);
            y = std::min(y + p[i + 1], height_);
            i += 2;
        } else { // literal run, padded to an even length
            // A literal run copies b bytes, then skips a pad byte when b is odd.
            if (i + b > n)
                return false;
            if (y < height_ && x < width_) {
                const int m = std::min(b, width_ - x);
                std::memcpy(row(y) + x, p + i, size_t(m));
            }
            x = std::min(x + b, width_);
            i += b + (b & 1);
        }
        if (y >= height_)
            return true; // past the top: nothing more can show
    }
    return true; // some writers leave out the end marker
}

bool AviClip::decodeChunk(const Chunk& c)
{
    // A zero-size chunk leaves the canvas unchanged.
    if (c.size == 0)
        return true; // a dropped frame repeats the one before
    const auto* p = reinterpret_cast<const uchar*>(data_.constData()) + c.offset;
    if (rle_)
        return decodeRle8(p, c.size);
    // Rows are padded to four bytes: width 10 gives stride 12 at 8 bits and 32 (30 rounded up) at
    // 24 bits.
    const qint64 stride = bits_ == 8 ? (qint64(width_) + 3) & ~qint64(3) : (qint64(width_) * 3 + 3) & ~qint64(3);
    // The whole frame must lie inside the chunk before any row is copied.
    if (stride * height_ > c.size)
        return false;
    for (int r = 0; r < height_; ++r) {
        const uchar* src = p + stride * r;
        uchar* dst = canvas_.scanLine(topDown_ ? r : height_ - 1 - r);
        if (bits_ == 8) {
            std::memcpy(dst, src, size_t(width_));
        } else {
            auto* out = reinterpret_cast<QRgb*>(dst);
            for (int x = 0; x < width_; ++x)
                out[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        }
    }
    return true;
}

bool AviClip::frame(int index, QImage& out)
{
    if (index < 0 || index >= frames_.size())
        return false;
    // Going back, or asking for the current frame again, rebuilds the canvas from chunk 0.
    if (index <= current_)
        resetCanvas();
    while (current_ < index) {
        const int target = frames_[current_ + 1];
        // Applies every chunk up to and including the next picture, so palette changes before it
        // take effect first.
        for (; chunkPos_ <= target; ++chunkPos_) {
            const Chunk& c = chunks_[chunkPos_];
            const bool ok = c.palette ? applyPaletteChange(reinterpret_cast<const uchar*>(data_.constData()) + c.offset, c.size)
                                      : decodeChunk(c);
            if (!ok) {
                // A failed chunk leaves the canvas reset, so the next call starts again from frame
                // 0 rather than from a half-drawn state.
                resetCanvas();
                return false;
            }
        }
        ++current_;
    }
    if (bits_ == 8) {
        // The colour table is set only here, so the canvas indices always render with the latest
        // palette.
        canvas_.setColorTable(livePalette_);
        out = canvas_.convertToFormat(QImage::Format_RGB32);
    } else {
        out = canvas_.copy();
    }
    return true;
}

// ---------------------------------------------------------------- player

AviPlayer::AviPlayer(QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    // Each tick of the timer advances one frame; the interval is set when a clip opens.
    connect(timer_, &QTimer::timeout, this, &AviPlayer::step);
}

bool AviPlayer::open(const QString& path)
{
    // Any clip already open is dropped first, so a failed open leaves the player closed.
    close();
    if (!clip_.loadFile(path))
        return false;
    QImage first;
    // Frame 0 is decoded at once, so a clip whose first frame is damaged is refused rather than
    // opened.
    if (!clip_.frame(0, first)) {
        close();
        return false;
    }
    frame_ = first;
    index_ = 0;
    timer_->setInterval(clip_.frameIntervalMs());
    emit frameChanged(frame_);
    return true;
}

void AviPlayer::close()
{
    timer_->stop();
    clip_ = AviClip();
    frame_ = QImage();
    index_ = -1;
}

void AviPlayer::play()
{
    // A clip of one frame never starts the timer; the frame shown by open stays up.
    if (isOpen() && clip_.frameCount() > 1)
        timer_->start();
}

void AviPlayer::stop()
{
    timer_->stop();
}

bool AviPlayer::isPlaying() const
{
    return timer_->isActive();
}

void AviPlayer::step()
{
    // After the last frame the next one is frame 0, so the clip loops.
    int next = index_ + 1 >= clip_.frameCount() ? 0 : index_ + 1;
    QImage img;
    if (!clip_.frame(next, img)) {
        // A damaged frame ends the clip: it starts over, or stops when even the first fails.
        next = 0;
        // frame() reset the canvas on failure, and frame 0 then decodes from the first chunk.
        if (!clip_.frame(0, img)) {
            stop();
            return;
        }
    }
    index_ = next;
    frame_ = img;
    emit frameChanged(frame_);
}

} // namespace vv::platform
