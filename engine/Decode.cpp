#include "Decode.h"

#include "Codec.h"
#include "FileIdentity.h"
#include "PixelOps.h"
#include "codecs/CodecList.h"
#include "codecs/PngReduced.h"
#include "codecs/Sidecar.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vv {

namespace {

// A read buffer. On the virtual machines we measured, the first touch of fresh memory costs more
// than the read into it, so buffers are used again: each thread keeps its last small one for its
// next file (up to kKeptBuffer bytes), and a few large ones wait for any thread (SpareBuffers).
// A large one is anonymous memory, hinted for huge pages.
class ReadBuffer {
public:
    ReadBuffer() = default;
    ReadBuffer(ReadBuffer&& other) noexcept { *this = std::move(other); }
    ReadBuffer& operator=(ReadBuffer&& other) noexcept
    {
        if (this != &other) {
            free();
            data_ = std::exchange(other.data_, nullptr);
            capacity_ = std::exchange(other.capacity_, 0);
            mapped_ = std::exchange(other.mapped_, false);
        }
        return *this;
    }
    ~ReadBuffer() { free(); }

    static ReadBuffer make(std::size_t n)
    {
        ReadBuffer b;
        if (n > kHeapBuffer) {
            void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                return b;
#ifdef MADV_HUGEPAGE
            madvise(p, n, MADV_HUGEPAGE); // a hint: failure is harmless
#endif
            b.data_ = static_cast<uint8_t*>(p);
            b.mapped_ = true;
        } else {
            b.data_ = new (std::nothrow) uint8_t[n];
            if (!b.data_)
                return b;
        }
        b.capacity_ = n;
        return b;
    }

    uint8_t* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

    static constexpr std::size_t kHeapBuffer = std::size_t(4) << 20;

private:
    void free()
    {
        if (mapped_)
            munmap(data_, capacity_);
        else
            delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
        mapped_ = false;
    }

    uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};
constexpr std::size_t kKeptBuffer = ReadBuffer::kHeapBuffer;
thread_local ReadBuffer t_spareBuffer;

// Large read buffers waiting for the next large file, whichever thread reads it; at most
// kSpareBytes of them, the oldest given up first. New ones are made in whole steps of
// kSpareStep, so that files of similar sizes can use each other's.
class SpareBuffers {
public:
    static constexpr std::size_t kSpareBytes = std::size_t(64) << 20;
    static constexpr std::size_t kSpareStep = std::size_t(4) << 20;

    // The smallest waiting buffer of at least n bytes, or a new one.
    ReadBuffer take(std::size_t n)
    {
        {
            std::lock_guard lock(mutex_);
            auto best = spares_.end();
            for (auto it = spares_.begin(); it != spares_.end(); ++it)
                if (it->capacity() >= n && (best == spares_.end() || it->capacity() < best->capacity()))
                    best = it;
            if (best != spares_.end()) {
                ReadBuffer b = std::move(*best);
                spares_.erase(best);
                bytes_ -= b.capacity();
                return b;
            }
        }
        return ReadBuffer::make(n <= kSpareBytes ? (n + kSpareStep - 1) / kSpareStep * kSpareStep : n);
    }

    void give(ReadBuffer b)
    {
        if (!b.data() || b.capacity() > kSpareBytes)
            return;
        std::vector<ReadBuffer> dropped; // freed outside the lock
        std::lock_guard lock(mutex_);
        bytes_ += b.capacity();
        spares_.push_back(std::move(b));
        while (bytes_ > kSpareBytes) {
            bytes_ -= spares_.front().capacity();
            dropped.push_back(std::move(spares_.front()));
            spares_.erase(spares_.begin());
        }
    }

private:
    std::mutex mutex_;
    std::vector<ReadBuffer> spares_;
    std::size_t bytes_ = 0;
};

SpareBuffers& spareBuffers()
{
    static SpareBuffers* const spares = new SpareBuffers; // never destroyed: workers may outlive statics
    return *spares;
}

// A regular file, read with plain reads into memory, never mapped: another program may shorten
// the file while it is decoded (a copy over it, an editor saving in place), and a read past the
// end of a mapping ends the process, where a plain read just comes up short and the decode fails.
// Reading a header's worth of bytes costs a few hundredths of a millisecond, so measuring reads
// the start of a file first; decoding reads no more than the picture the header describes can
// need (readBound), so a huge file does not become a huge buffer.
class FileSource {
public:
    FileSource() : buffer_(std::exchange(t_spareBuffer, {})) {}
    ~FileSource()
    {
        if (buffer_.capacity() <= kKeptBuffer) {
            if (buffer_.capacity() > t_spareBuffer.capacity())
                t_spareBuffer = std::move(buffer_);
        } else {
            spareBuffers().give(std::move(buffer_));
        }
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool open(const QString& path, QString* error)
    {
        measure::Error failure;
        if (!file_.open(QFile::encodeName(path).constData(), &failure)) {
            if (error) *error = errorText(failure);
            return false;
        }
        fileSize_ = file_.size();
        bytes_.path = path;
        bytes_.suffix = QFileInfo(path).suffix().toLower();
        return true;
    }

    bool whole() const { return bytes_.size == fileSize_; }
    std::size_t size() const { return fileSize_; }

    // The first `limit` bytes (all of a smaller file).
    bool readStart(std::size_t limit, QString* error) { return readFirst(std::min(limit, fileSize_), error); }

    // As much of the file as its decoder can need: the bound its header gives (looked for in a
    // longer start when the first one is too short to hold the header), else the whole file.
    bool readForDecoding(QString* error)
    {
        return planDecoding(error) && readRest(error);
    }

    // The first step of readForDecoding: reads the start and finds how much a decode reads
    // (decodeLimit). True when that is known from the header in the start, which then decides
    // the codec as the whole file would (headerInStart).
    bool planDecoding(QString* error)
    {
        limit_ = fileSize_;
        headerInStart_ = false;
        for (const std::size_t start : {kFirstStart, kLongStart}) {
            if (!readStart(start, error))
                return false;
            if (whole())
                return true;
            const std::size_t bound = readBoundOf(bytes_);
            if (bound > 0) {
                limit_ = std::min(fileSize_, std::max(bound, bytes_.size));
                headerInStart_ = true;
                return true;
            }
        }
        return true;
    }
    bool headerInStart() const { return headerInStart_; }
    std::size_t decodeLimit() const { return limit_; }
    // The second step: the rest of what the decode reads.
    bool readRest(QString* error) { return readFirst(limit_, error); }

    const FileBytes& bytes() const { return bytes_; }

    static constexpr std::size_t kFirstStart = 64 * 1024;
    static constexpr std::size_t kLongStart = std::size_t(16) << 20;

private:
    // Makes the first n bytes of the file available, keeping what was read already.
    bool readFirst(std::size_t n, QString* error)
    {
        if (bytes_.data && n <= bytes_.size) {
            bytes_.size = n;
            return true;
        }
        std::size_t done = bytes_.data ? bytes_.size : 0;
        if (n > buffer_.capacity()) {
            ReadBuffer grown = n > kKeptBuffer ? spareBuffers().take(n) : ReadBuffer::make(n);
            if (!grown.data()) {
                if (error) *error = QStringLiteral("out of memory");
                return false;
            }
            if (done > 0)
                std::memcpy(grown.data(), buffer_.data(), done);
            buffer_ = std::move(grown);
        }
        measure::Error failure;
        if (done < n && !file_.read(buffer_.data() + done, n - done, done, &failure)) {
            if (error) *error = errorText(failure);
            return false;
        }
        bytes_.data = buffer_.data();
        bytes_.size = n;
        return true;
    }

    measure::PlainFile file_;
    std::size_t fileSize_ = 0;
    std::size_t limit_ = 0;
    bool headerInStart_ = false;
    ReadBuffer buffer_;
    FileBytes bytes_;
};

struct CacheKey {
    QString path;
    qint64 size = -1;
    qint64 mtime = 0; // nanoseconds (from stat: a QDateTime would load the time zone data)
    QSize cover;
    JpegDecodeOptions jpeg;
    qint64 fullUpTo = 0;
    bool operator==(const CacheKey&) const = default;
};

// The kept decode is at most this large: a picture held at pane size because it is this large
// must not stay whole here instead.
constexpr qint64 kCachedBytes = kHeldFullPixels * 4;

std::mutex g_cacheMutex;
CacheKey g_cacheKey;
Decoded g_cacheValue;
quint64 g_cacheEpoch = 0; // moved on by every forget: a decode begun before it is not kept

CacheKey keyFor(const QString& path, const DecodeRequest& request)
{
    struct stat st {};
    const bool known = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    return CacheKey{QFileInfo(path).absoluteFilePath(), known ? qint64(st.st_size) : -1,
                    known ? qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec : 0, request.cover, request.jpeg,
                    request.fullUpTo};
}

// The size a reduction for this request scales a decode of w x h to, or an invalid size when
// the picture stays as decoded: it came out smaller than stored (the codec reduced it itself),
// it is no larger than the cover needs, or it is small enough to be kept whole.
QSize reductionFor(int w, int h, const ImageInfo& stored, const DecodeRequest& request)
{
    if (w != stored.width || h != stored.height)
        return {};
    return reductionFor(w, h, request);
}

// A decode at full size that the request wants reduced is scaled down to the cover here, before
// anything else holds it, so its full-size pixels go at once. The decode holds the only
// reference, so a picture with alpha is premultiplied in place for the scaling rather than
// copied. False when there was no memory for the reduced picture.
bool reduceToCover(Decoded& out, const DecodeRequest& request)
{
    const QSize to = reductionFor(out.image.width(), out.image.height(), out.info, request);
    if (!to.isValid())
        return true;
    QImage full = std::move(out.image);
    if (full.format() == QImage::Format_ARGB32)
        full.convertTo(QImage::Format_ARGB32_Premultiplied);
    QImage reduced = scaledTo(full, to.width(), to.height());
    full = QImage();
    if (reduced.format() == QImage::Format_ARGB32_Premultiplied)
        reduced.convertTo(QImage::Format_ARGB32);
    out.image = std::move(reduced);
    return !out.image.isNull();
}

Decoded decodeOne(const FileBytes& bytes, const DecodeRequest& request, QString* error)
{
    const Codec* codec = chooseCodec(bytes);
    if (!codec) {
        if (error) *error = QStringLiteral("unknown file type");
        return {};
    }
    Decoded out;
    bool ok = false;
    try {
        ok = codec->decode(bytes, request, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok || out.image.isNull() || !out.info.isValid()) {
        if (error) *error = QStringLiteral("cannot decode this %1 file").arg(QLatin1String(codec->name));
        return {};
    }
    if (out.info.format.isEmpty())
        out.info.format = codec->name;
    if (!reduceToCover(out, request)) {
        if (error) *error = QStringLiteral("out of memory");
        return {};
    }
    return out;
}

// Bytes from a caller: the same checks a file gets (an empty one is refused), no path.
bool bytesFor(const uint8_t* data, size_t size, const QString& suffixHint, FileBytes& bytes, QString* error)
{
    if (!data || size == 0) {
        if (error) *error = QStringLiteral("empty file");
        return false;
    }
    bytes.data = data;
    bytes.size = size;
    QString suffix = suffixHint.toLower();
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    bytes.suffix = suffix;
    return true;
}


// Bytes a decoder holds for each pixel of a picture at full size, at its peak: the picture, and
// where the library decodes into a picture of its own first, that one too.
qint64 bytesPerPixelOf(const Codec* codec, const ImageInfo& info)
{
    if (codec == &kPngCodec && info.bitsPerPixel > 32)
        return 12; // 16-bit channels: read as 64-bit pixels, then brought to 32
    if (codec == &kJpgCodec || codec == &kPngCodec || codec == &kGifCodec || codec == &kBmpCodec
        || codec == &kIcoCodec || codec == &kCurCodec)
        return 4;
    if (codec == &kTifCodec)
        return 8; // the premultiplied raster, and its straight-alpha copy
    if (codec == &kIffCodec || codec == &kMspCodec || codec == &kPicCodec || codec == &kImgCodec
        || codec == &kEmfCodec || codec == &kGemCodec)
        return 8;
    return 12; // GraphicsMagick: its own 16-bit pixel cache, then ours
}

// The size a JPEG decode for this cover comes out at: the smallest M/8 scale that covers it.
QSize jpegScaledSize(const ImageInfo& info, QSize cover)
{
    if (!cover.isValid() || cover.isEmpty())
        return QSize(info.width, info.height);
    const QSize fit = fitSize(info.width, info.height, cover.width(), cover.height());
    for (qint64 m = 1; m <= 8; ++m) {
        const qint64 w = (info.width * m + 7) / 8, h = (info.height * m + 7) / 8;
        if (w >= fit.width() && h >= fit.height())
            return QSize(int(w), int(h));
    }
    return QSize(info.width, info.height);
}

// `bytes` hold the header (the whole file, or a start that decides it); `fileBytes` are what the
// decode reads.
qint64 costOf(const FileBytes& bytes, const DecodeRequest& request, qint64 fileBytes)
{
    const Codec* codec = chooseCodec(bytes);
    ImageInfo info;
    if (!codec || !codec->measure(bytes, info) || !info.isValid() || !sizeAllowed(info.width, info.height))
        return fileBytes; // refused before any pixel is made
    QSize decoded(info.width, info.height);
    if (codec == &kJpgCodec)
        decoded = jpegScaledSize(info, request.cover);
    else if (const QSize reduced = codec == &kPngCodec ? pngReducedSize(bytes, info, request) : QSize(); reduced.isValid())
        return qint64(reduced.width()) * reduced.height() * 4 + qint64(info.width) * 4 * 2 + fileBytes; // and a row
    qint64 cost = qint64(decoded.width()) * decoded.height() * bytesPerPixelOf(codec, info);
    // A reduction converts a picture of fewer than 32 bits a pixel to 32 bits first.
    if (reductionFor(decoded.width(), decoded.height(), info, request).isValid())
        cost += qint64(decoded.width()) * decoded.height() * 4;
    return cost + fileBytes;
}

} // namespace

QSize reductionFor(int w, int h, const DecodeRequest& request)
{
    if (!request.cover.isValid() || request.cover.isEmpty() || w <= 0 || h <= 0 || qint64(w) * h <= request.fullUpTo)
        return {};
    const QSize fit = fitSize(w, h, request.cover.width(), request.cover.height());
    return fit == QSize(w, h) ? QSize() : fit;
}

// The codec of the type whose header reader claims the file: the two tables hold the same types
// in the same order (tests/engine/filereading_test.cpp), and every codec sniffs with its reader.
const Codec* chooseCodec(const FileBytes& file)
{
    const HeaderReader* reader = chooseReader(file);
    if (!reader)
        return nullptr;
    const auto& readers = headerReaders();
    const std::size_t index = std::size_t(std::find(readers.begin(), readers.end(), reader) - readers.begin());
    const auto& codecs = codecTable();
    return index < codecs.size() ? codecs[index] : nullptr;
}

namespace {

Decoded decodeWithin(const QString& path, const DecodeRequest& request, const BudgetedDecode* within, QString* error)
{
    const CacheKey key = keyFor(path, request);
    quint64 epoch = 0;
    {
        std::lock_guard lock(g_cacheMutex);
        if (key == g_cacheKey && !g_cacheValue.image.isNull())
            return g_cacheValue;
        epoch = g_cacheEpoch;
    }
    FileSource file;
    if (!file.open(path, error) || !file.planDecoding(error))
        return {};
    // The room is taken before the bulk of the file is read, where its header is in the start:
    // a worker waiting for room holds no more than the start of its file meanwhile.
    DecodeBudget::Share share;
    const auto takeRoom = [&] {
        share = within->budget.acquire(costOf(file.bytes(), request, qint64(file.decodeLimit())), within->threads,
                                       within->stopped);
        if (!share.held() && error)
            *error = QStringLiteral("stopped");
        return share.held();
    };
    if (within && file.headerInStart() && !takeRoom())
        return {};
    if (!file.readRest(error))
        return {};
    if (within && !share.held() && !takeRoom())
        return {};
    DecodeRequest withThreads = request;
    if (within)
        withThreads.threadBudget = &within->budget;
    Decoded out = decodeOne(file.bytes(), withThreads, error);
    if (within && within->keep)
        *within->keep = std::move(share);
    if (out.image.isNull() || out.image.sizeInBytes() > kCachedBytes)
        return out;
    {
        std::lock_guard lock(g_cacheMutex);
        if (epoch == g_cacheEpoch) {
            g_cacheKey = key;
            g_cacheValue = out;
        }
    }
    return out;
}

} // namespace

Decoded decodeFile(const QString& path, const DecodeRequest& request, QString* error)
{
    return decodeWithin(path, request, nullptr, error);
}

Decoded decodeFile(const QString& path, const DecodeRequest& request, const BudgetedDecode& within, QString* error)
{
    return decodeWithin(path, request, &within, error);
}

Decoded decodeFileRegion(const QString& path, QRect rect, const DecodeRequest& request, const BudgetedDecode* within,
                         QString* error)
{
    FileSource file;
    if (!file.open(path, error) || !file.planDecoding(error))
        return {};
    // Only a file that shows a JPEG's signature is chosen as JPEG by its start alone.
    if (signatureReader(file.bytes()) != &kJpgReader || !(file.headerInStart() || file.whole())) {
        if (error) *error = QStringLiteral("no part of this file can be decoded by itself");
        return {};
    }
    DecodeBudget::Share share;
    if (within) {
        // The rows read (the part and an iMCU either side), its upright copy, and the file's bytes.
        const qint64 pixels = qint64(std::max(0, rect.width()) + 64) * std::max(0, rect.height());
        share = within->budget.acquire(pixels * 4 * 2 + qint64(file.decodeLimit()), within->threads, within->stopped);
        if (!share.held()) {
            if (error) *error = QStringLiteral("stopped");
            return {};
        }
    }
    if (!file.readRest(error))
        return {};
    DecodeRequest withThreads = request;
    if (within)
        withThreads.threadBudget = &within->budget; // further bands only on threads it spares
    Decoded out;
    bool ok = false;
    try {
        ok = decodeJpegRegion(file.bytes(), rect, withThreads, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok || out.image.isNull()) {
        if (error) *error = QStringLiteral("cannot decode a part of this JPG file");
        return {};
    }
    if (within && within->keep)
        *within->keep = std::move(share); // the caller holds the part for a while
    return out;
}

qint64 decodeCost(const uint8_t* data, size_t size, const QString& suffixHint, const DecodeRequest& request)
{
    FileBytes bytes;
    if (!bytesFor(data, size, suffixHint, bytes, nullptr))
        return 0;
    return costOf(bytes, request, qint64(size));
}

Decoded decodeBytes(const uint8_t* data, size_t size, const QString& suffixHint, const DecodeRequest& request,
                    QString* error)
{
    FileBytes bytes;
    if (!bytesFor(data, size, suffixHint, bytes, error))
        return {};
    return decodeOne(bytes, request, error);
}

bool withFileBytes(const QString& path, std::size_t maxBytes, const std::function<bool(const FileBytes&)>& fn)
{
    FileSource file;
    QString error;
    if (!file.open(path, &error) || file.size() > maxBytes || !file.readStart(file.size(), &error))
        return false;
    return fn(file.bytes());
}

Decoded keptDecode(const QString& path, const DecodeRequest& request)
{
    const CacheKey key = keyFor(path, request);
    std::lock_guard lock(g_cacheMutex);
    return key == g_cacheKey ? g_cacheValue : Decoded();
}

void forgetKeptDecode(const QImage& picture)
{
    std::lock_guard lock(g_cacheMutex);
    if (!picture.isNull() && g_cacheValue.image.cacheKey() == picture.cacheKey()) {
        g_cacheKey = {};
        g_cacheValue = {};
    }
}

void clearDecodeCache()
{
    std::lock_guard lock(g_cacheMutex);
    g_cacheKey = {};
    g_cacheValue = {};
}

void forgetDecodesOf(const QString& path)
{
    std::lock_guard lock(g_cacheMutex);
    ++g_cacheEpoch;
    if (!g_cacheKey.path.isEmpty() && isSameFile(g_cacheKey.path, path)) {
        g_cacheKey = {};
        g_cacheValue = {};
    }
}

} // namespace vv
