#include "PictureDisplay.h"

#include "Dekora2.h"
#include "EngineWindow.h"
#include "Paths.h"
#include "PictureLists.h"
#include "PixelOps.h"
#include "Prefetch.h"
#include "Transitional.h"
#include "StatusBar.h"
#include "preferences/PreferenceValues.h"

#include <QCoreApplication>
#include <QAction>
#include <QImageReader>
#include "ControlStates.h"
#include "ListBox.h"

namespace vv {

ImageEngine* viewEngine()
{
    return checkjpg::instance()->Picture1;
}

namespace {

Prefetcher& prefetcher()
{
    // The view has no owner to hand it a budget yet: its decodes share the program's.
    static Prefetcher instance(0, &programDecodeBudget());
    // The workers are done when the event loop ends, before the objects they use go with the
    // process (quitting right after a step crashed now and then); and at the latest when the
    // program's owner stops them (stopViewDecodeAhead), for a process that never ran the loop to
    // its end: otherwise a worker still decoding reads the codec table after the exit handlers
    // have destroyed it.
    static const bool stopsAtQuit = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { instance.stop(); });
        return true;
    }();
    (void) stopsAtQuit;
    return instance;
}

} // namespace

void stopViewDecodeAhead()
{
    prefetcher().stop();
}

namespace {

ViewRequest viewRequest(const QString& path, float zoom)
{
    Dekora2* w = Dekora2::instance();
    return ViewRequest{path, w->Picture1->size(), zoom, transitional::state().preferences.chkStretch == 1,
                       viewEngine()->jpegDecodeOptions()};
}

// Prepares the entries on both sides of the current one while the user looks at it.
void prefetchNeighbours(float zoom)
{
    Dekora2* w = Dekora2::instance();
    const int count = w->LstRight->count();
    const int row = w->LstRight->listIndex();
    if (row < 0 || count < 2)
        return;
    QList<ViewRequest> wanted{viewRequest(w->LstRight->text(row), zoom)};
    for (int step : {+1, -1}) {
        const QString path = w->LstRight->text((row + step + count) % count);
        if (FileExists(path))
            wanted << viewRequest(path, zoom);
    }
    prefetcher().keepOnly(wanted);
    for (const ViewRequest& r : wanted.mid(1))
        prefetcher().prefetch(r);
}

// keepEdits: the entry the view holds is drawn again (a resize, the stretch option, a zoom step),
// so its flips, turns and adjustments stay; showing an entry starts from its file.
void loadIntoView(const QString& fileName, float zoom, bool keepEdits)
{
    Dekora2* w = Dekora2::instance();
    ImageEngine* engine = viewEngine();
    // A reload of the held file (the colour dialogs) is decoded for the pane as well.
    engine->setDecodeHint(w->Picture1->size());
    // Decoded for the pane (never shown larger), and already scaled to its shown size.
    const PreparedPicture prepared = prefetcher().get(viewRequest(fileName, zoom));
    if (keepEdits && engine->FileName() == fileName && engine->hasEdits()) {
        engine->adoptKeepingEdits(prepared.decoded);
        w->Picture1->setImage1Picture(engine->heldPicture());
        return;
    }
    engine->adopt(fileName, prepared.decoded);
    QImage picture = prepared.decoded.image;
    QImage shown = prepared.shown;
    const qint64 storedPixels = qint64(engine->ImageWidth()) * engine->ImageHeight();
    if (fileName.toUpper().contains(QLatin1String(".GIF")) && storedPixels <= kHeldFullPixels) {
        // GIF files go through the toolkit's own loader (first frame), which holds them whole:
        // only those small enough to be held whole. Should it refuse the file, the engine's
        // picture stays.
        QImageReader reader(fileName);
        const QImage gif = reader.read();
        if (!gif.isNull()) {
            picture = gif;
            shown = QImage();
        }
    }
    w->Picture1->setImage1Picture(picture, shown);
}

// DrawPicture, told whether a load keeps the held entry's edits (a redraw) or starts from the
// file (showing an entry).
void drawPicture(const QString& fileName, int loaded, float zoom, bool keepEdits)
{
    Dekora2* w = Dekora2::instance();
    const int bw = w->Picture1->width();
    const int bh = w->Picture1->height();
    UpdateControlStates();
    if (!FileExists(fileName) || fileName.trimmed().isEmpty())
        return;
    w->Picture1->setImage1Visible(false);
    if (loaded == 0)
        loadIntoView(fileName, zoom, keepEdits);
    AppState& state = transitional::state();
    state.CurrentFile = fileName;
    const PictureInfo info = GetImageInfo();
    state.ColorDepth = info.colorDepth;
    w->StatusBar1->setPanelText(4, QString::number(double(zoom) * 100.0, 'g', 7) + QLatin1Char('%'));
    // Zoomed size in single precision, rounded half to even; sizes are at least 32-bit here.
    const long long h = roundHalfEven(float(info.height) * zoom);
    const long long wd = roundHalfEven(float(info.width) * zoom);
    const QSize fitted = (wd > 0 && h > 0) ? fitSize(wd, h, bw, bh) : QSize(0, 0);
    state.ImageWidth = fitted.width();
    state.ImageHeight = fitted.height();
    if (state.preferences.chkStretch == 1)
        w->Picture1->setImage1Rect(QRectF(0, 0, bw, bh));
    else
        w->Picture1->setImage1Rect(centredIn(fitted, bw, bh));
    w->Picture1->setImage1Visible(true);
}

} // namespace

void clearViewCache()
{
    prefetcher().clear();
}

void viewFileWritten(const QString& path, const EngineState* written)
{
    prefetcher().forget(path);
    viewEngine()->fileWritten(path, written); // forgets the engine's kept decode as well
}

float zoomFactorOf(int index)
{
    return AppState::zoomFactorOf(index);
}

float GetZoomFactor()
{
    return zoomFactorOf(transitional::state().zoomStep());
}

void LoadPictureIntoView(const QString& fileName)
{
    loadIntoView(fileName, GetZoomFactor(), false);
}

void DrawPicture(const QString& fileName, int loaded, float zoom)
{
    drawPicture(fileName, loaded, zoom, true);
}

void ShowCurrentPicture(const QString& fileName)
{
    Dekora2* w = Dekora2::instance();
    transitional::state().setCurrentPicture(transitional::state().CurrentIndex);
    if (FileExists(fileName)) {
        const int row = transitional::state().CurrentIndex - 1;
        if (row >= 0 && row < w->LstRight->count() && w->LstRight->listIndex() != row) {
            // Selecting another entry shows it through the list's own handling.
            w->LstRight->setListIndex(row);
            return;
        }
        const float zoom = GetZoomFactor();
        drawPicture(fileName, 0, zoom, false);
        UpdateStatusBar(fileName, 1);
        prefetchNeighbours(zoom);
    } else {
        UpdateStatusBar(FileNameOnly(fileName) + QStringLiteral(" - not available"), 0);
    }
}

void SelectDisplayEntry()
{
    Dekora2* w = Dekora2::instance();
    SetDisplayListExtent();
    const int row = w->LstRight->listIndex();
    transitional::state().CurrentIndex = row + 1;
    transitional::state().setCurrentPicture(transitional::state().CurrentIndex);
    if (row < 0)
        return;
    const QString entry = w->LstRight->text(row);
    if (FileExists(entry)) {
        ShowCurrentPicture(entry);
        transitional::state().setCurrentPicture(transitional::state().CurrentIndex);
    } else {
        UpdateStatusBar(FileNameOnly(entry) + QStringLiteral(" - not available"), 0);
    }
}

void NextPicture()
{
    Dekora2* w = Dekora2::instance();
    ++transitional::state().CurrentIndex;
    if (transitional::state().displayList.count() < transitional::state().CurrentIndex)
        transitional::state().CurrentIndex = 1;
    if (transitional::state().CurrentIndex - 1 < w->LstRight->count())
        w->LstRight->setListIndex(transitional::state().CurrentIndex - 1);
}

void PreviousPicture()
{
    Dekora2* w = Dekora2::instance();
    --transitional::state().CurrentIndex;
    if (transitional::state().CurrentIndex < 1)
        transitional::state().CurrentIndex = transitional::state().displayList.count();
    if (transitional::state().CurrentIndex >= 1 && transitional::state().CurrentIndex - 1 < w->LstRight->count())
        w->LstRight->setListIndex(transitional::state().CurrentIndex - 1);
}

} // namespace vv

namespace vv {

// transitional: the members call the procedures above until they move in here.
PictureDisplay::PictureDisplay(AppState& state, Dekora2& main, checkjpg& engineWindow)
    : state_(state), main_(main), engineWindow_(engineWindow)
{
}

ImageEngine* PictureDisplay::viewEngine() { return engineWindow_.Picture1; }
void PictureDisplay::DrawPicture(const QString& fileName, int loaded, float zoom) { vv::DrawPicture(fileName, loaded, zoom); }
void PictureDisplay::LoadPictureIntoView(const QString& fileName) { vv::LoadPictureIntoView(fileName); }
void PictureDisplay::ShowCurrentPicture(const QString& fileName) { vv::ShowCurrentPicture(fileName); }
void PictureDisplay::SelectDisplayEntry() { vv::SelectDisplayEntry(); }
void PictureDisplay::NextPicture() { vv::NextPicture(); }
void PictureDisplay::PreviousPicture() { vv::PreviousPicture(); }
float PictureDisplay::GetZoomFactor() { return vv::GetZoomFactor(); }
void PictureDisplay::clearViewCache() { vv::clearViewCache(); }
void PictureDisplay::viewFileWritten(const QString& path, const EngineState* written) { vv::viewFileWritten(path, written); }
void PictureDisplay::RefreshPictureFromEngine() { vv::RefreshPictureFromEngine(); }

} // namespace vv
