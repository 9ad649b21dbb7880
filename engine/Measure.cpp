// Measuring: a picture's stored size and depth from its header, without decoding any pixels.
// A folder of thousands of files is measured at a time (the statistics scan, the directory
// preview), so each file costs what its header needs: one small read from the start, and for a
// JPEG or a TIFF whose header lies further on, a read or two of a few kilobytes where it lies.
// Only the codecs' header sides are used here, so a program that only measures does not load
// the decoders' libraries.

#include "Decode.h"

#include "Codec.h"
#include "FileWindow.h"
#include "codecs/CodecList.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vv {

std::size_t FileWindow::copy(std::size_t offset, std::size_t n, uint8_t* out)
{
    if (offset >= size)
        return 0;
    n = std::min(n, size - offset);
    if (n > kPiece) {
        // A long run (a TIFF's strip table): read straight into place.
        return readFully(out, n, offset) ? n : 0;
    }
    const uint8_t* p = at(offset, n);
    if (!p)
        return 0;
    std::memcpy(out, p, n);
    return n;
}

bool FileWindow::fetch(std::size_t offset, std::size_t len)
{
    // A whole piece from the offset on (less at the file's end), so the bytes that follow come
    // along: the next marker, the next directory entry.
    const std::size_t n = std::min(kPiece, size - offset);
    if (n < len || !readFully(piece_, n, offset)) {
        pieceSize_ = 0;
        return false;
    }
    pieceAt_ = offset;
    pieceSize_ = n;
    return true;
}

bool FileWindow::readFully(uint8_t* out, std::size_t n, std::size_t offset)
{
    std::size_t done = 0;
    while (done < n) {
        const long got = readAt_(out + done, n - done, offset + done);
        if (got <= 0) {
            failed_ = true; // a read error, or the file got shorter since it was opened
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

namespace {

// How much of a file measuring reads first: one page holds the header of most files.
constexpr std::size_t kFirstRead = 4096;

// Files measured whole are read into the thread's buffer, kept for its next file up to this size.
constexpr std::size_t kKeptBuffer = std::size_t(4) << 20;

struct WholeBuffer {
    std::unique_ptr<uint8_t[]> data;
    std::size_t capacity = 0;
};
thread_local WholeBuffer t_wholeBuffer;

// A regular file opened for plain reads, closed when done.
class HeaderFile {
public:
    HeaderFile() = default;
    ~HeaderFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeaderFile(const HeaderFile&) = delete;
    HeaderFile& operator=(const HeaderFile&) = delete;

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
        size_ = std::size_t(st.st_size);
        return true;
    }

    std::size_t size() const { return size_; }

    // Up to n bytes at offset; the count read, or -1 with errno set.
    long readAt(uint8_t* out, std::size_t n, std::size_t offset) const
    {
        for (;;) {
            const ssize_t got = ::pread(fd_, out, n, off_t(offset));
            if (got >= 0 || errno != EINTR)
                return long(got);
        }
    }

    // Exactly n bytes at offset, or false with the reason.
    bool read(uint8_t* out, std::size_t n, std::size_t offset, QString* error) const
    {
        std::size_t done = 0;
        while (done < n) {
            const long got = readAt(out + done, n - done, offset + done);
            if (got <= 0) {
                if (error) *error = got < 0 ? qt_error_string(errno) : changedError();
                return false;
            }
            done += std::size_t(got);
        }
        return true;
    }

    static QString changedError() { return QStringLiteral("the file changed while it was read"); }

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

// The codec that claims the file best (the highest score; ties go to the earlier entry), as
// chooseCodec() chooses, from the header sides alone.
const CodecHeader* chooseHeader(const FileBytes& file)
{
    const CodecHeader* best = nullptr;
    int bestScore = NotMine;
    for (const CodecHeader* codec : headerTable()) {
        const int score = codec->sniff(file);
        if (score > bestScore) {
            best = codec;
            bestScore = score;
        }
    }
    return best;
}

ImageInfo measureOne(const FileBytes& bytes, QString* error)
{
    const CodecHeader* codec = chooseHeader(bytes);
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

// The codec whose signature the file's first bytes show, or null. No codec claims a file more
// surely than by its signature, and ties go to the earlier entry, so the first one found is the
// table's choice. (A signature never depends on the file's suffix, which is not set here.)
const CodecHeader* signatureCodec(const FileBytes& start)
{
    for (const CodecHeader* codec : headerTable()) {
        if (codec->sniff(start) == Signature)
            return codec;
    }
    return nullptr;
}

// The codecs for which the start of a file decides as the whole file would. Each one claims a
// file by a signature in its first bytes, and its measure reads a header that either lies wholly
// in the start, giving the whole file's answer, or runs past it and fails; nothing either reads
// depends on the file's length once the file is longer than the start. Every codec before one
// of these in the table decides from its first bytes too, or wants a first byte of its own
// (ICO and CUR: 0), so a signature such a codec finds in the start makes it the whole file's
// choice: later codecs can at most tie, and ties go to the earlier entry. JPEG and TIFF read on
// through the file in pieces instead (their headers may lie anywhere). Not any codec that
// scores less than a signature. tests/engine/filereading_test.cpp holds every fixture to this.
bool startDecides(const CodecHeader* codec)
{
    return codec == &kPngHeader || codec == &kGifHeader || codec == &kBmpHeader || codec == &kPnmHeader
        || codec == &kPcxHeader;
}

// The header reader that follows a file's header through the file in pieces, if the codec has one.
using WindowMeasure = bool (*)(FileWindow&, ImageInfo&);
WindowMeasure windowMeasure(const CodecHeader* codec)
{
    if (codec == &kJpgHeader)
        return measureJpegIn;
    if (codec == &kTifHeader)
        return measureTifIn;
    return nullptr;
}

// The whole file in the thread's buffer.
const uint8_t* readWhole(const HeaderFile& file, QString* error)
{
    WholeBuffer& buffer = t_wholeBuffer;
    if (file.size() > buffer.capacity) {
        WholeBuffer grown{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[file.size()]), file.size()};
        if (!grown.data) {
            if (error) *error = QStringLiteral("out of memory");
            return nullptr;
        }
        buffer = std::move(grown);
    }
    if (!file.read(buffer.data.get(), file.size(), 0, error))
        return nullptr;
    return buffer.data.get();
}

// Lets a large buffer go once the file is measured.
struct WholeBufferTrim {
    ~WholeBufferTrim()
    {
        if (t_wholeBuffer.capacity > kKeptBuffer)
            t_wholeBuffer = {};
    }
};

} // namespace

ImageInfo measureFile(const QString& path, QString* error)
{
    HeaderFile file;
    if (!file.open(path, error))
        return {};
    uint8_t start[kFirstRead];
    const std::size_t startSize = std::min(kFirstRead, file.size());
    if (!file.read(start, startSize, 0, error))
        return {};
    FileBytes bytes{start, startSize, {}, {}};
    WholeBufferTrim trim;
    if (startSize < file.size()) {
        // Most files are claimed and measured from their first bytes, or from the pieces their
        // header reader asks for; the rest, and any file whose header reaches further, get the
        // whole file, as a small file does.
        if (const CodecHeader* codec = signatureCodec(bytes)) {
            ImageInfo info;
            if (const WindowMeasure measure = windowMeasure(codec)) {
                FileWindow window(start, startSize, file.size(), [&file](uint8_t* out, std::size_t n, std::size_t at) {
                    return file.readAt(out, n, at);
                });
                const bool ok = measure(window, info) && info.isValid();
                if (window.failed()) {
                    if (error) *error = HeaderFile::changedError();
                    return {};
                }
                if (!ok) {
                    if (error) *error = QStringLiteral("damaged %1 header").arg(QLatin1String(codec->name));
                    return {};
                }
                if (info.format.isEmpty())
                    info.format = codec->name;
                return info;
            }
            if (startDecides(codec) && codec->measure(bytes, info) && info.isValid()) {
                if (info.format.isEmpty())
                    info.format = codec->name;
                return info;
            }
        }
        const uint8_t* whole = readWhole(file, error);
        if (!whole)
            return {};
        bytes.data = whole;
        bytes.size = file.size();
    }
    bytes.path = path;
    bytes.suffix = QFileInfo(path).suffix().toLower();
    return measureOne(bytes, error);
}

ImageInfo measureBytes(const uint8_t* data, size_t size, const QString& suffixHint, QString* error)
{
    if (!data || size == 0) {
        if (error) *error = QStringLiteral("empty file");
        return {};
    }
    QString suffix = suffixHint.toLower();
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    return measureOne(FileBytes{data, size, {}, suffix}, error);
}

} // namespace vv
