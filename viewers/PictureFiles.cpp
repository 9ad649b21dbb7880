/*
 * Writes a picture into an AtomicFile in two steps. writePictureUncommitted opens the temporary
 * file and encodes into it, commitPicture puts it in place, and writePicture chains the two,
 * stopping at the first failure. Failures come back only through the optional error string. The
 * two name helpers shape file names for saving and for messages.
 */
#include "PictureFiles.h"

#include "JpegWriter.h"

namespace vv {

std::unique_ptr<AtomicFile> writePictureUncommitted(const QImage& picture, const QString& path, PictureFormat format,
                                                    const JpegSaveOptions& jpeg, QString* error)
{
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("there is no picture to save");
        return {};
    }
    auto file = std::make_unique<AtomicFile>(path);
    // Any format but Jpeg is written as BMP, and the JPEG options are read only for Jpeg.
    const bool written = file->open()
                         && (format == PictureFormat::Jpeg ? writeJpeg(*file, picture, jpeg)
                                                           : writeImage(*file, picture, "bmp"));
    if (!written) {
        if (error)
            *error = file->reason();
        return {};
    }
    return file;
}

bool commitPicture(AtomicFile& file, QString* error)
{
    if (file.commit())
        return true;
    if (error)
        *error = file.reason();
    return false;
}

bool writePicture(const QImage& picture, const QString& path, PictureFormat format, const JpegSaveOptions& jpeg,
                  QString* error)
{
    const std::unique_ptr<AtomicFile> file = writePictureUncommitted(picture, path, format, jpeg, error);
    // When the write fails the commit never runs; either way the local unique_ptr drops the file
    // on return.
    return file && commitPicture(*file, error);
}

QString withoutLastExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a leading full stop: ".profile" stays whole, "a.b.c" gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

QString fileAndReason(const QString& path, const QString& reason)
{
    return path + QStringLiteral(": ") + reason;
}

} // namespace vv
