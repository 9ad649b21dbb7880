#include "AtomicFile.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vv {

namespace {

// strerror_r comes in two forms; either way the words end up in one of these.
[[maybe_unused]] const char* errorWords(int, const char* buffer)
{
    return buffer;
}
[[maybe_unused]] const char* errorWords(const char* words, const char*)
{
    return words;
}

// All of bytes to fd, through short writes and interruptions; 0, or the error number.
int writeAll(int fd, QByteArrayView bytes)
{
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write of more than 2 GB is cut short by the kernel anyway.
        const ssize_t n = ::write(fd, at, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // no progress and no error: nothing more will go in
        at += n;
        left -= n;
    }
    return 0;
}

QString reasonOrDefault(const QString& reason)
{
    return reason.isEmpty() || reason == QLatin1String("Unknown error") ? QStringLiteral("the file could not be written")
                                                                         : reason;
}

} // namespace

QString systemErrorText(int error)
{
    char buffer[256] = {};
    return QString::fromLocal8Bit(errorWords(strerror_r(error, buffer, sizeof buffer), buffer));
}

// ---- AtomicFile ----------------------------------------------------------------------------------

AtomicFile::AtomicFile(const QString& path)
    : path_(path)
{
}

AtomicFile::~AtomicFile()
{
    if (file_)
        file_->cancelWriting(); // the temporary file goes with the object
}

bool AtomicFile::open()
{
    if (file_ || failed_ || committed_)
        return fail(QStringLiteral("the file was opened twice"));
    file_ = std::make_unique<QSaveFile>(path_);
    // Writing straight into the target when no temporary file can be made beside it would
    // leave a cut file after a failure: such a folder fails instead.
    file_->setDirectWriteFallback(false);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file_->errorString());
    fd_ = file_->handle();
    if (fd_ < 0)
        return fail(QStringLiteral("the file could not be opened"));
    return true;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (failed_)
        return false;
    if (!file_)
        return fail(QStringLiteral("the file is not open"));
    // Straight to the file descriptor: the toolkit's buffer would take a write that the disk
    // refuses only later, at a flush whose failure the commit does not look at.
    if (const int error = writeAll(fd_, bytes))
        return failWithErrno(error);
    return true;
}

bool AtomicFile::commit()
{
    if (failed_)
        return false;
    if (!file_)
        return fail(QStringLiteral("the file is not open"));
    // A file system that reserves blocks late says it is full here, not at the write.
    if (::fsync(fd_) != 0) {
        const int error = errno;
        if (error != EINVAL && error != ENOTSUP) // cannot be synced at all (a pipe, some FUSE mounts)
            return failWithErrno(error);
    }
    fd_ = -1;
    if (!file_->commit()) {
        // The rename failed; the temporary file is gone already.
        const QString why = file_->errorString();
        file_.reset();
        return fail(why);
    }
    file_.reset();
    committed_ = true;
    return true;
}

void AtomicFile::cancel(const QString& reason)
{
    if (!reason.isEmpty() && !failed_ && !committed_) {
        fail(reason);
        return;
    }
    if (file_) {
        file_->cancelWriting();
        file_.reset(); // removes the temporary file now, not when the object goes
    }
    fd_ = -1;
}

void AtomicFile::moveToThread(QThread* thread)
{
    if (file_)
        file_->moveToThread(thread);
}

bool AtomicFile::fail(const QString& reason)
{
    failed_ = true;
    reason_ = reasonOrDefault(reason);
    if (file_) {
        file_->cancelWriting();
        file_.reset(); // frees the disk at once: the disk may be full
    }
    fd_ = -1;
    return false;
}

bool AtomicFile::failWithErrno(int error)
{
    return fail(systemErrorText(error));
}

bool saveFileAtomically(const QString& path, QByteArrayView bytes, QString* reason)
{
    AtomicFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (reason)
        *reason = file.reason();
    return false;
}

// ---- encoders writing into an AtomicFile -----------------------------------------------------------

namespace {

// The device an encoder writes to: its many small writes are gathered into blocks, and every block
// goes through the file's checked write, so a failure is seen whatever the encoder makes of it.
class CheckedDevice final : public QIODevice {
public:
    explicit CheckedDevice(AtomicFile& file)
        : file_(file)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // Writes what is gathered; false when any write failed.
    bool finish() { return writePending(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (pending_.size() + size > kBlock && !writePending())
            return -1;
        if (size >= kBlock)
            return file_.write(QByteArrayView(data, size)) ? size : -1;
        pending_.append(data, size);
        return file_.failed() ? -1 : size;
    }

private:
    bool writePending()
    {
        if (pending_.isEmpty())
            return !file_.failed();
        const bool ok = file_.write(pending_);
        pending_.clear();
        return ok;
    }

    static constexpr qsizetype kBlock = 64 * 1024;
    AtomicFile& file_;
    QByteArray pending_;
};

} // namespace

bool writeImage(AtomicFile& file, const QImage& image, const char* format)
{
    if (image.isNull()) {
        file.cancel(QStringLiteral("there is no picture to save"));
        return false;
    }
    CheckedDevice device(file);
    QImageWriter writer(&device, format);
    const bool encoded = writer.write(image);
    if (device.finish() && encoded)
        return true;
    // A write that failed has its reason already; otherwise the encoder gave up.
    if (!file.failed())
        file.cancel(writer.errorString());
    return false;
}

// ---- AppendFile --------------------------------------------------------------------------------------

AppendFile::~AppendFile()
{
    close();
}

bool AppendFile::open(const QString& path, QString* reason)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    do {
        fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        if (reason)
            *reason = systemErrorText(errno);
        return false;
    }
    // The length is kept from here on, so an append costs one write: the statistics scan appends
    // two records a file to lists of thousands.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        if (reason)
            *reason = systemErrorText(errno);
        close();
        return false;
    }
    length_ = st.st_size;
    return true;
}

bool AppendFile::append(QByteArrayView record, QString* reason)
{
    if (fd_ < 0) {
        if (reason)
            *reason = QStringLiteral("the file is not open");
        return false;
    }
    if (const int error = writeAll(fd_, record)) {
        // Whatever part of the record went in is taken back; the reason is the write's.
        while (::ftruncate(fd_, off_t(length_)) != 0 && errno == EINTR) {
        }
        if (reason)
            *reason = systemErrorText(error);
        return false;
    }
    length_ += record.size();
    return true;
}

void AppendFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace vv
