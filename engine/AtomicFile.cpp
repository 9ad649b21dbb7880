#include "AtomicFile.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace vv {

namespace {

QString reasonOrDefault(const QString& reason)
{
    return reason.isEmpty() || reason == QLatin1String("Unknown error") ? QStringLiteral("the file could not be written")
                                                                         : reason;
}

} // namespace

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(writing::errorWords(error));
}

// ---- AtomicFile ----------------------------------------------------------------------------------

AtomicFile::AtomicFile(const QString& path)
    : path_(path)
{
}

AtomicFile::~AtomicFile() = default; // the temporary file goes with the object

bool AtomicFile::open()
{
    if (file_.isOpen() || failed_ || committed_)
        return fail(QStringLiteral("the file was opened twice"));
    // Never straight into the target: a failure would leave a cut file. A folder where no
    // temporary file can be made beside it fails instead.
    if (const int error = file_.open(QFile::encodeName(path_).toStdString()))
        return failWithErrno(error);
    return true;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (failed_)
        return false;
    if (!file_.isOpen())
        return fail(QStringLiteral("the file is not open"));
    // Straight to the file descriptor: a buffer would take a write that the disk refuses only
    // later, at a flush whose failure nobody looks at.
    if (const int error = file_.write(bytes.data(), std::size_t(bytes.size())))
        return failWithErrno(error);
    return true;
}

bool AtomicFile::commit()
{
    if (failed_)
        return false;
    if (!file_.isOpen())
        return fail(QStringLiteral("the file is not open"));
    if (const int error = file_.commit())
        return failWithErrno(error);
    committed_ = true;
    return true;
}

void AtomicFile::cancel(const QString& reason)
{
    if (!reason.isEmpty() && !failed_ && !committed_) {
        fail(reason);
        return;
    }
    file_.cancel(); // removes the temporary file now, not when the object goes
}

bool AtomicFile::fail(const QString& reason)
{
    failed_ = true;
    reason_ = reasonOrDefault(reason);
    file_.cancel(); // frees the disk at once: the disk may be full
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

} // namespace vv
