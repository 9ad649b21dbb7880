#include "MenuBackground.h"

#include "AtomicFile.h"
#include "catalogue/FieldReader.h"

#include <QImageReader>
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
    const QString target = menuBackgroundPath(appPath);
    // One rename replaces the old bitmap, so a failed write never leaves the folder without one.
    AtomicFile file(target);
    if (!file.open() || !writeImage(file, bitmap, "bmp") || !file.commit()) {
        result.message = saveFailedMessage(target, file.reason()) + QStringLiteral("\n\nThe background stays as it was.");
        return result;
    }
    result.stored = true;
    result.picture = bitmap;
    return result;
}

} // namespace vv
