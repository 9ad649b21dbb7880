#include "PictureFiles.h"

#include "JpegWriter.h"

#include <QImageWriter>

namespace vv {

namespace {
QString reasonOf(const QFileDevice& file, const QString& fallback)
{
    const QString why = file.errorString();
    return why.isEmpty() || why == QLatin1String("Unknown error") ? fallback : why;
}
} // namespace

std::unique_ptr<QSaveFile> writePictureUncommitted(const QImage& picture, const QString& path, PictureFormat format,
                                                   const JpegSaveOptions& jpeg, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::unique_ptr<QSaveFile>();
    };
    if (picture.isNull())
        return fail(QStringLiteral("there is no picture to save"));
    QByteArray bytes;
    if (format == PictureFormat::Jpeg) {
        // Compressed before the file is opened: a picture jpeglib refuses leaves no file behind.
        bytes = encodeJpeg(picture, jpeg, error);
        if (bytes.isEmpty())
            return {};
    }
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return fail(reasonOf(*file, QStringLiteral("the file cannot be created")));
    bool ok = false;
    if (format == PictureFormat::Jpeg) {
        ok = file->write(bytes) == bytes.size();
    } else {
        QImageWriter writer(file.get(), "bmp");
        ok = writer.write(picture);
        if (!ok && !file->error()) {
            file->cancelWriting();
            return fail(writer.errorString());
        }
    }
    if (!ok) {
        const QString why = reasonOf(*file, QStringLiteral("the file cannot be written"));
        file->cancelWriting();
        return fail(why);
    }
    return file;
}

bool commitPicture(QSaveFile& file, QString* error)
{
    if (file.commit())
        return true;
    if (error)
        *error = reasonOf(file, QStringLiteral("the file cannot be written"));
    return false;
}

bool writePicture(const QImage& picture, const QString& path, PictureFormat format, const JpegSaveOptions& jpeg,
                  QString* error)
{
    const std::unique_ptr<QSaveFile> file = writePictureUncommitted(picture, path, format, jpeg, error);
    return file && commitPicture(*file, error);
}

QString withoutLastExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString fileAndReason(const QString& path, const QString& reason)
{
    return path + QStringLiteral(": ") + reason;
}

} // namespace vv
