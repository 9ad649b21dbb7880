/*
 * Chooses the main window's backdrop: a band colour per gradient index, the chosen index applied
 * to the main window and noted in the state, the dialogs' shared picture made once, and the
 * alternate bitmap's path and loading.
 */
#include "Backgrounds.h"

#include "AppState.h"

#include "Dekora2.h"
#include "Paths.h"
#include "SettingsFile.h"
#include "badges.h"
#include "preferences/PreferenceValues.h"

#include <QImageReader>
#include <QPainter>

namespace vv {

QRgb gradientBandColour(int index, int c)
{
    switch (index) {
    case 1: return qRgb(c, c, c);
    case 2: return qRgb(0, c, 0);
    case 3: return qRgb(c, c, 0);
    case 4: return qRgb(0, 0, c);
    case 5: return qRgb(0, c, c);
    case 6: return qRgb(c, 0, 0);
    case 7: return qRgb(c, 0, c);
    default: return 0;
    }
}

void Backgrounds::ApplyMenuColor(int index)
{
    if (state_.preferences.chkMenuAltBackground == 1)
        return; // the alternate picture stays; the colour is not taken either
    // An index outside 1..7 gives gradient 0, and the second argument is true only for index 0, so
    // index 9 passes 0 and false.
    main_.setGradient(index >= 1 && index <= 7 ? index : 0, index == 0);
    state_.ColorMNU = index;
}

const QImage& frmBackgroundPicture()
{
    // Built on the first call by filling 1024 x 674 with a brush of backdropImage; later calls
    // return the same image.
    static const QImage picture = [] {
        QImage img(1024, 674, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(img.rect(), QBrush(backdropImage()));
        return img;
    }();
    return picture;
}

QString menuBackgroundPath(const QString& appPath)
{
    return appPath + kMenuBackgroundFileName;
}

QImage loadMenuBackground(const QString& appPath)
{
    const QString path = menuBackgroundPath(appPath);
    return FileExists(path) ? QImageReader(path).read() : QImage();
}

} // namespace vv
