#include "Decode.h"

#include "Codec.h"
#include "FileIdentity.h"
#include "codecs/CodecList.h"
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
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vv {

namespace {

// A read buffer. Each thread keeps its last one for its next file (up to kKeptBuffer bytes):
// on the virtual machines we measured, the first touch of fresh memory costs more than the
// read into it.
struct ReadBuffer {
    std::unique_ptr<uint8_t[]> data;
    std::size_t capacity = 0;
};
constexpr std::size_t kKeptBuffer = std::size_t(4) << 20;
thread_local ReadBuffer t_spareBuffer;

// A regular file, opened for plain reads. Reading a header's worth of bytes costs a few
// hundredths of a millisecond; mapping the file, touching it and unmapping it again costs ten
// times that (the unmapping interrupts every core the process runs on), which over a folder of
// thousands of files is most of the time measuring takes. Files too large for the kept
// buffer are mapped.
class FileSource {
public:
    FileSource() : buffer_(std::exchange(t_spareBuffer, {})) {}
    ~FileSource()
    {
        if (mapped_)
            munmap(mapped_, mappedSize_);
        if (fd_ >= 0)
            ::close(fd_);
        if (buffer_.capacity <= kKeptBuffer && buffer_.capacity > t_spareBuffer.capacity)
            t_spareBuffer = std::exchange(buffer_, {});
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool open(const QString& path, QString* error)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        // Checked before opening: opening a pipe or a device may block or have side effects.
        // (Should the path change in between, O_NONBLOCK keeps a pipe from blocking, and a read
        // that comes up short fails.)
        if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (error) *error = QStringLiteral("not a file");
            return false;
        }
        do {
            fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) {
            if (error) *error = qt_error_string(errno);
            return false;
        }
        if (st.st_size <= 0) {
            if (error) *error = QStringLiteral("empty file");
            return false;
        }
        fileSize_ = std::size_t(st.st_size);
        bytes_.path = path;
        bytes_.suffix = QFileInfo(path).suffix().toLower();
        return true;
    }

    bool whole() const { return bytes_.size == fileSize_; }
    std::size_t size() const { return fileSize_; }

    // The first `limit` bytes (all of a smaller file).
    bool readStart(std::size_t limit, QString* error) { return readFirst(std::min(limit, fileSize_), error); }

    // The whole file: read into the thread's buffer when it fits there, otherwise mapped (a
    // new buffer that large would cost more in first touches than the mapping does).
    bool readWhole(QString* error)
    {
        if (whole())
            return true;
        if (fileSize_ > kKeptBuffer) {
            void* p = mmap(nullptr, fileSize_, PROT_READ, MAP_PRIVATE, fd_, 0);
            if (p != MAP_FAILED) {
                mapped_ = p;
                mappedSize_ = fileSize_;
                bytes_.data = static_cast<const uint8_t*>(p);
                bytes_.size = fileSize_;
                return true;
            }
        }
        return readFirst(fileSize_, error);
    }

    const FileBytes& bytes() const { return bytes_; }

private:
    // Makes the first n bytes of the file available, keeping what was read already.
    bool readFirst(std::size_t n, QString* error)
    {
        std::size_t done = bytes_.data && bytes_.data == buffer_.data.get() ? bytes_.size : 0;
        if (n > buffer_.capacity) {
            ReadBuffer grown{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]), n};
            if (!grown.data) {
                if (error) *error = QStringLiteral("out of memory");
                return false;
            }
            if (done > 0)
                std::memcpy(grown.data.get(), buffer_.data.get(), done);
            buffer_ = std::move(grown);
        }
        while (done < n) {
            const ssize_t got = ::pread(fd_, buffer_.data.get() + done, n - done, off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // A read error, or the file got shorter since it was opened.
                if (error) *error = got < 0 ? qt_error_string(errno) : QStringLiteral("the file changed while it was read");
                return false;
            }
            done += std::size_t(got);
        }
        bytes_.data = buffer_.data.get();
        bytes_.size = n;
        return true;
    }

    int fd_ = -1;
    std::size_t fileSize_ = 0;
    ReadBuffer buffer_;
    void* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    FileBytes bytes_;
};

struct CacheKey {
    QString path;
    qint64 size = -1;
    qint64 mtime = 0; // nanoseconds (from stat: a QDateTime would load the time zone data)
    QSize cover;
    JpegDecodeOptions jpeg;
    bool operator==(const CacheKey&) const = default;
};

std::mutex g_cacheMutex;
CacheKey g_cacheKey;
Decoded g_cacheValue;
quint64 g_cacheEpoch = 0; // moved on by every forget: a decode begun before it is not kept

CacheKey keyFor(const QString& path, const DecodeRequest& request)
{
    struct stat st {};
    const bool known = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    return CacheKey{QFileInfo(path).absoluteFilePath(), known ? qint64(st.st_size) : -1,
                    known ? qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec : 0, request.cover, request.jpeg};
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

// The codec that claims the file best (the highest score; ties go to the earlier entry).
const Codec* chooseScored(const FileBytes& file, int* scoreOut)
{
    const Codec* best = nullptr;
    int bestScore = NotMine;
    for (const Codec* codec : codecTable()) {
        const int score = codec->sniff(file);
        if (score > bestScore) {
            best = codec;
            bestScore = score;
        }
    }
    if (scoreOut)
        *scoreOut = bestScore;
    return best;
}

} // namespace

const Codec* chooseCodec(const FileBytes& file)
{
    return chooseScored(file, nullptr);
}

Decoded decodeFile(const QString& path, const DecodeRequest& request, QString* error)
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
    if (!file.open(path, error) || !file.readWhole(error))
        return {};
    Decoded out = decodeOne(file.bytes(), request, error);
    if (out.image.isNull())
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
    if (!file.open(path, &error) || file.size() > maxBytes || !file.readWhole(&error))
        return false;
    return fn(file.bytes());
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
