/*
 * Maps artwork names to compiled-in resource paths. Badge and toolbar names are looked up without
 * regard to case in fixed lists, and the list's own spelling builds the ":/..." path, so an
 * unknown name gives a null result before any resource is opened. The program icon gathers five
 * sized files into one QIcon, and the backdrop is loaded and converted to one pixel format.
 */
#include "badges.h"

namespace vv {

namespace {

// The resource system's names are case-sensitive, so look the name up in our own list first.
QString canonical(const QStringList& names, const QString& name)
{
    // A linear pass over the list where the first match wins; each list holds its names once, so
    // at most one can match.
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    // An empty string means no match, and the callers test for it with isEmpty().
    return {};
}

} // namespace

const QStringList& fileTypeBadgeNames()
{
    // A function-local static, built on the first call and shared by every later one.
    static const QStringList names = {
        QStringLiteral("ART"), QStringLiteral("BMP"), QStringLiteral("CUR"), QStringLiteral("CUT"),
        QStringLiteral("DIB"), QStringLiteral("EMF"), QStringLiteral("GEM"), QStringLiteral("GIF"),
        QStringLiteral("HRZ"), QStringLiteral("ICO"), QStringLiteral("IFF"), QStringLiteral("IMG"),
        QStringLiteral("JPG"), QStringLiteral("LBM"), QStringLiteral("MAC"), QStringLiteral("MSP"),
        QStringLiteral("PBM"), QStringLiteral("PCX"), QStringLiteral("PGM"), QStringLiteral("PIC"),
        QStringLiteral("PNG"), QStringLiteral("PNM"), QStringLiteral("PPM"), QStringLiteral("RAS"),
        QStringLiteral("RLE"), QStringLiteral("TGA"), QStringLiteral("TIF"), QStringLiteral("WMF"),
        QStringLiteral("WPG"),
    };
    return names;
}

QPixmap fileTypeBadge(const QString& threeLetters)
{
    // For example, "jpg" matches "JPG" and gives ":/badges/JPG.png", while ".jpg" or "JPEG"
    // matches nothing and returns a null pixmap.
    const QString name = canonical(fileTypeBadgeNames(), threeLetters);
    if (name.isEmpty())
        return {};
    return QPixmap(QStringLiteral(":/badges/%1.png").arg(name));
}

QIcon appIcon()
{
    QIcon icon;
    // Each size is added under its own file and size, so QIcon can choose the nearest one when it
    // draws.
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(QStringLiteral(":/icons/vistrel-view-%1.png").arg(size), QSize(size, size));
    return icon;
}

const QStringList& toolbarIconKeys()
{
    // The spelling here is used as it stands in the resource path, so "dekorac" and "Directory"
    // keep their own case.
    static const QStringList keys = {
        QStringLiteral("Directory"), QStringLiteral("Load"),     QStringLiteral("Save"),
        QStringLiteral("Exit"),      QStringLiteral("Copy"),     QStringLiteral("dekorac"),
        QStringLiteral("dekoras"),   QStringLiteral("dekorat"),  QStringLiteral("dekorar"),
        QStringLiteral("Previous"),  QStringLiteral("Next"),     QStringLiteral("color"),
        QStringLiteral("bright"),    QStringLiteral("rotate"),   QStringLiteral("zoomdec"),
        QStringLiteral("zoominc"),   QStringLiteral("filetype"), QStringLiteral("zoom"),
        QStringLiteral("About"),
    };
    return keys;
}

QIcon toolbarIcon(const QString& key)
{
    const QString name = canonical(toolbarIconKeys(), key);
    if (name.isEmpty())
        return {};
    QIcon icon;
    // One 24 x 24 file per key; for example, "ZOOM" matches "zoom" and gives ":/toolbar/zoom.png".
    icon.addFile(QStringLiteral(":/toolbar/%1.png").arg(name), QSize(24, 24));
    return icon;
}

QImage backdropImage()
{
    // The conversion to RGB32 hands callers one 32-bit format, whatever format the PNG was stored
    // in.
    return QImage(QStringLiteral(":/backdrop/backdrop.png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace vv
