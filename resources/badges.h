#pragma once

// The program's own artwork, compiled in from resources.qrc (drawn by scripts/make-art.py).

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace vv {

// The 29 file-type badges (64 x 32, 16 colours), named by their three letters in upper case.
const QStringList& fileTypeBadgeNames();

// The badge of a file type, the three letters in any case ("jpg", "JPG"); a null pixmap for any other
// text (".jpg", "JPE", "JPEG", "").
QPixmap fileTypeBadge(const QString& threeLetters);

// The program icon at 16, 32, 48, 64 and 256 pixels.
QIcon appIcon();

// The 19 toolbar button keys, in toolbar order.
const QStringList& toolbarIconKeys();

// The 24 x 24 icon of a toolbar button key (matched without regard to case); a null icon for an
// unknown key.
QIcon toolbarIcon(const QString& key);

// The tile drawn behind dialogs (128 x 128, repeats without seams).
QImage backdropImage();

} // namespace vv
