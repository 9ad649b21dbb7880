#include "Decode.h"

#include "Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QImageReader>
#include <mutex>

namespace vv {

namespace {

// Maps the file read-only; falls back to reading it when mapping is refused (pipes are
// refused earlier: only regular files are opened).
class MappedFile {
public:
    bool open(const QString& path, QString* error)
    {
        QFileInfo fi(path);
        if (!fi.exists() || !fi.isFile()) {
            if (error) *error = QStringLiteral("not a file");
            return false;
        }
        file_.setFileName(path);
        if (!file_.open(QIODevice::ReadOnly)) {
            if (error) *error = file_.errorString();
            return false;
        }
        bytes_.path = path;
        bytes_.suffix = fi.suffix().toLower();
        const qint64 size = file_.size();
        if (size <= 0) {
            if (error) *error = QStringLiteral("empty file");
            return false;
        }
        if (uchar* p = file_.map(0, size)) {
            bytes_.data = p;
            bytes_.size = std::size_t(size);
            return true;
        }
        buffer_ = file_.readAll();
        if (buffer_.size() != size) {
            if (error) *error = file_.errorString();
            return false;
        }
        bytes_.data = reinterpret_cast<const uint8_t*>(buffer_.constData());
        bytes_.size = std::size_t(buffer_.size());
        return true;
    }
    const FileBytes& bytes() const { return bytes_; }

private:
    QFile file_;
    QByteArray buffer_;
    FileBytes bytes_;
};

struct CacheKey {
    QString path;
    qint64 size = -1;
    QDateTime mtime;
    QSize cover;
    JpegDecodeOptions jpeg;
    bool operator==(const CacheKey&) const = default;
};

std::mutex g_cacheMutex;
CacheKey g_cacheKey;
Decoded g_cacheValue;

CacheKey keyFor(const QString& path, const DecodeRequest& request)
{
    QFileInfo fi(path);
    return CacheKey{fi.absoluteFilePath(), fi.size(), fi.lastModified(), request.cover, request.jpeg};
}

ImageInfo measureOne(const FileBytes& bytes, QString* error)
{
    const Codec* codec = chooseCodec(bytes);
    if (!codec) {
        if (error) *error = QStringLiteral("unknown file type");
        return {};
    }
    ImageInfo info;
    if (!codec->measure(bytes, info) || !info.isValid()) {
        if (error) *error = QStringLiteral("damaged %1 header").arg(QLatin1String(codec->name));
        return {};
    }
    if (info.format.isEmpty())
        info.format = codec->name;
    return info;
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

} // namespace

const Codec* chooseCodec(const FileBytes& file)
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
    return best;
}

ImageInfo measureFile(const QString& path, QString* error)
{
    MappedFile file;
    if (!file.open(path, error))
        return {};
    return measureOne(file.bytes(), error);
}

ImageInfo measureBytes(const uint8_t* data, size_t size, const QString& suffixHint, QString* error)
{
    FileBytes bytes;
    if (!bytesFor(data, size, suffixHint, bytes, error))
        return {};
    return measureOne(bytes, error);
}

Decoded decodeFile(const QString& path, const DecodeRequest& request, QString* error)
{
    const CacheKey key = keyFor(path, request);
    {
        std::lock_guard lock(g_cacheMutex);
        if (key == g_cacheKey && !g_cacheValue.image.isNull())
            return g_cacheValue;
    }
    MappedFile file;
    if (!file.open(path, error))
        return {};
    Decoded out = decodeOne(file.bytes(), request, error);
    if (out.image.isNull())
        return out;
    {
        std::lock_guard lock(g_cacheMutex);
        g_cacheKey = key;
        g_cacheValue = out;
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

void clearDecodeCache()
{
    std::lock_guard lock(g_cacheMutex);
    g_cacheKey = {};
    g_cacheValue = {};
}

} // namespace vv
