#include "FlipRotate.h"

#include "Dekora2.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "PictureDisplay.h"
#include "platform/Dialogs.h"

namespace vv {

namespace {

// Turns the view's picture by `turns` quarter turns in one direction, then shows it. A turn the
// engine refuses (nothing is held) is said, and the main window stays as it was.
void rotate(int direction, int turns)
{
    ImageEngine* engine = viewEngine();
    for (int i = 0; i < turns; ++i) {
        if (!engine->Rotate(direction)) {
            platform::messageBox(Dekora2::instance(), {QStringLiteral("This type of file cannot be rotated!"),
                                                       QMessageBox::Warning, QMessageBox::Ok,
                                                       QStringLiteral("Error while trying to rotate image")});
            return;
        }
    }
    RefreshPictureFromEngine();
}

// Metafiles and icons are not bitmaps: their surface does not take the picture's size.
bool isBitmap(const QByteArray& format)
{
    return format != "WMF" && format != "EMF" && format != "GEM" && format != "ICO" && format != "CUR";
}

} // namespace

bool FlipPicture(ImageEngine* engine, bool horizontal)
{
    if (engine->isEmpty())
        return false;
    const int mode = engine->ScaleMode();
    if (mode != ImageEngine::Twips)
        engine->setScaleMode(ImageEngine::Twips);
    engine->setAutoRedraw(false);
    engine->setAutoSize(isBitmap(engine->info().format));
    engine->setAutoRedraw(true);
    const QImage picture = engine->Picture();
    const double w = engine->ScaleWidth(), h = engine->ScaleHeight();
    const bool painted = horizontal ? engine->PaintPicture(picture, w - 1, 0, -w, h, 0, 0, w, h)
                                    : engine->PaintPicture(picture, 0, h - 1, w, -h, 0, 0, w, h);
    if (painted && engine == viewEngine())
        RefreshPictureFromEngine();
    if (mode != ImageEngine::Twips)
        engine->setScaleMode(mode);
    return painted;
}

void mnuEditRotate90_Click()
{
    rotate(1, 1);
}

void mnuEditRotate180_Click()
{
    rotate(1, 2);
}

void mnuEditRotate270_Click()
{
    rotate(0, 1);
}

void mnuEditFlipHorizontal_Click()
{
    FlipPicture(viewEngine(), true);
}

void mnuEditFlipVertical_Click()
{
    FlipPicture(viewEngine(), false);
}

} // namespace vv
