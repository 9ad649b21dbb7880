#include "MenuBackground.h"

#include "catalogue/FieldReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace vv {

namespace {

// A bitmap keeps no transparency: transparent parts become white, as on a page.
QImage opaque(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

} // namespace

QString menuBackgroundFilter()
{
    return QStringLiteral("All Files (*.bmp,*.rle,*.jpg,*.gif) (*.bmp *.rle *.jpg *.gif)");
}

MenuBackgroundResult storeMenuBackground(const QString& chosenPath, const QString& appPath)
{
    MenuBackgroundResult result;
    QImageReader reader(chosenPath);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        result.message = QStringLiteral("The picture %1 could not be read: %2\n\nThe background stays as it was.")
                             .arg(chosenPath, reader.errorString());
        return result;
    }
    const QImage bitmap = opaque(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    const QString target = menuBackgroundPath(appPath);
    if (!writer.write(bitmap)) {
        result.message = saveFailedMessage(target, writer.errorString())
                         + QStringLiteral("\n\nThe background stays as it was.");
        return result;
    }
    // One rename replaces the old bitmap, so a failed write never leaves the folder without one.
    QString reason;
    if (!saveFileAtomically(target, bytes, &reason)) {
        result.message = saveFailedMessage(target, reason) + QStringLiteral("\n\nThe background stays as it was.");
        return result;
    }
    result.stored = true;
    result.picture = bitmap;
    return result;
}

} // namespace vv
