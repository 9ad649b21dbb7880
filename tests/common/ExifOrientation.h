#pragma once
// A JPEG given an EXIF orientation, for tests of what each of the eight orientations shows.
#include <QByteArray>

namespace vv::test {

// The JPEG with an EXIF block holding the orientation alone, right after SOI.
inline QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray exif("Exif\0\0II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    exif += char(orientation);
    exif += QByteArray(7, '\0');
    QByteArray segment("\xFF\xE1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

} // namespace vv::test
