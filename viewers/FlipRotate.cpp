#include "Viewers.h"

#include "Dekora2.h"
#include "ImageEngine.h"
#include "PictureDisplay.h"
#include "platform/Dialogs.h"

namespace vv {

namespace {

// Metafiles and icons are not bitmaps: their surface does not take the picture's size.
bool isBitmap(const QByteArray& format)
{
    return format != "WMF" && format != "EMF" && format != "GEM" && format != "ICO" && format != "CUR";
}

} // namespace

// Turns the view's picture by `turns` quarter turns in one direction, then shows it. A turn the
// engine refuses (nothing is held) is said, and the main window stays as it was.
void Viewers::rotate(int direction, int turns)
{
    ImageEngine* engine = display_.viewEngine();
    for (int i = 0; i < turns; ++i) {
        if (!engine->Rotate(direction)) {
            platform::messageBox(&main_, {QStringLiteral("This type of file cannot be rotated!"), QMessageBox::Warning,
                                          QMessageBox::Ok, QStringLiteral("Error while trying to rotate image")});
            return;
        }
    }
    display_.RefreshPictureFromEngine();
}

bool Viewers::FlipPicture(ImageEngine* engine, bool horizontal)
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
    if (painted && engine == display_.viewEngine())
        display_.RefreshPictureFromEngine();
    if (mode != ImageEngine::Twips)
        engine->setScaleMode(mode);
    return painted;
}

void Viewers::mnuEditRotate90_Click()
{
    rotate(1, 1);
}

void Viewers::mnuEditRotate180_Click()
{
    rotate(1, 2);
}

void Viewers::mnuEditRotate270_Click()
{
    rotate(0, 1);
}

void Viewers::mnuEditFlipHorizontal_Click()
{
    FlipPicture(display_.viewEngine(), true);
}

void Viewers::mnuEditFlipVertical_Click()
{
    FlipPicture(display_.viewEngine(), false);
}

} // namespace vv
