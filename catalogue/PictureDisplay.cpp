#include "PictureDisplay.h"

#include "AppState.h"
#include "CommandTable.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "ListBox.h"
#include "Paths.h"
#include "PixelOps.h"
#include "Prefetch.h"
#include "StatusBar.h"
#include "preferences/PreferenceValues.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImageReader>

#include <cmath>

namespace vv {


PictureDisplay::PictureDisplay(AppState& state, Dekora2& main, checkjpg& engineWindow, StatusBar& statusBar,
                               ControlStates& controlStates, CommandTable& commands)
    : state_(state)
    , main_(main)
    , engineWindow_(engineWindow)
    , statusBar_(statusBar)
    , controlStates_(controlStates)
    // The view's decodes share the program's budget.
    , prefetcher_(std::make_unique<Prefetcher>(0, &programDecodeBudget()))
{
    // The workers are done when the event loop ends, before the objects they use go (quitting
    // right after a step crashed now and then); a process that never ran the loop to its end has
    // them stopped by the owner (stopDecodeAhead) before any window or engine goes.
    if (QCoreApplication* app = QCoreApplication::instance())
        stopAtQuit_ = QObject::connect(app, &QCoreApplication::aboutToQuit, [p = prefetcher_.get()] { p->stop(); });
    commands.add(QStringLiteral("mnuPicturePrevious"), [this] { PreviousPicture(); });
    commands.add(QStringLiteral("mnuPictureNext"), [this] { NextPicture(); });
    commands.add(QStringLiteral("Next"), [this] { NextPicture(); });
    commands.add(QStringLiteral("Previous"), [this] { PreviousPicture(); });
}

PictureDisplay::~PictureDisplay()
{
    QObject::disconnect(stopAtQuit_);
    prefetcher_->stop();
}

void PictureDisplay::stopDecodeAhead()
{
    prefetcher_->stop();
}

ImageEngine* PictureDisplay::viewEngine()
{
    return engineWindow_.Picture1;
}

ViewRequest PictureDisplay::viewRequest(const QString& path, float zoom)
{
    return ViewRequest{path, main_.Picture1->size(), zoom, state_.preferences.chkStretch == 1,
                       viewEngine()->jpegDecodeOptions()};
}

// Prepares the entries on both sides of the current one while the user looks at it.
void PictureDisplay::prefetchNeighbours(float zoom)
{
    Dekora2* w = &main_;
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
    prefetcher_->keepOnly(wanted);
    for (const ViewRequest& r : wanted.mid(1))
        prefetcher_->prefetch(r);
}

void PictureDisplay::LoadPictureIntoView(const QString& fileName, float zoom, bool keepEdits)
{
    Dekora2* w = &main_;
    ImageEngine* engine = viewEngine();
    // A reload of the held file (the colour dialogs) is decoded for the pane as well.
    engine->setDecodeHint(w->Picture1->size());
    // Decoded for the pane (never shown larger), and already scaled to its shown size.
    const PreparedPicture prepared = prefetcher_->get(viewRequest(fileName, zoom));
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
void PictureDisplay::drawPicture(const QString& fileName, int loaded, float zoom, bool keepEdits)
{
    Dekora2* w = &main_;
    const int bw = w->Picture1->width();
    const int bh = w->Picture1->height();
    controlStates_.UpdateControlStates();
    if (!FileExists(fileName) || fileName.trimmed().isEmpty())
        return;
    w->Picture1->setImage1Visible(false);
    if (loaded == 0)
        LoadPictureIntoView(fileName, zoom, keepEdits);
    AppState& state = state_;
    state.CurrentFile = fileName;
    const PictureInfo info = GetImageInfo(viewEngine());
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

void PictureDisplay::clearViewCache()
{
    prefetcher_->clear();
}

void PictureDisplay::viewFileWritten(const QString& path, const EngineState* written)
{
    prefetcher_->forget(path);
    viewEngine()->fileWritten(path, written); // forgets the engine's kept decode as well
}

float PictureDisplay::GetZoomFactor()
{
    return AppState::zoomFactorOf(state_.zoomStep());
}

void PictureDisplay::LoadPictureIntoView(const QString& fileName)
{
    LoadPictureIntoView(fileName, GetZoomFactor(), false);
}

void PictureDisplay::DrawPicture(const QString& fileName, int loaded, float zoom)
{
    drawPicture(fileName, loaded, zoom, true);
}

void PictureDisplay::ShowCurrentPicture(const QString& fileName)
{
    Dekora2* w = &main_;
    state_.setCurrentPicture(state_.CurrentIndex);
    if (FileExists(fileName)) {
        const int row = state_.CurrentIndex - 1;
        if (row >= 0 && row < w->LstRight->count() && w->LstRight->listIndex() != row) {
            // Selecting another entry shows it through the list's own handling.
            w->LstRight->setListIndex(row);
            return;
        }
        const float zoom = GetZoomFactor();
        drawPicture(fileName, 0, zoom, false);
        statusBar_.UpdateStatusBar(fileName, 1);
        prefetchNeighbours(zoom);
    } else {
        statusBar_.UpdateStatusBar(FileNameOnly(fileName) + QStringLiteral(" - not available"), 0);
    }
}

// The display list's horizontal extent (PictureLists::SetDisplayListExtent, which the selection
// rule runs first).
void PictureDisplay::setDisplayListExtent()
{
    setListExtent(main_.LstRight, main_.font());
}

void PictureDisplay::SelectDisplayEntry()
{
    Dekora2* w = &main_;
    setDisplayListExtent();
    const int row = w->LstRight->listIndex();
    state_.CurrentIndex = row + 1;
    state_.setCurrentPicture(state_.CurrentIndex);
    if (row < 0)
        return;
    const QString entry = w->LstRight->text(row);
    if (FileExists(entry)) {
        ShowCurrentPicture(entry);
        state_.setCurrentPicture(state_.CurrentIndex);
    } else {
        statusBar_.UpdateStatusBar(FileNameOnly(entry) + QStringLiteral(" - not available"), 0);
    }
}

void PictureDisplay::NextPicture()
{
    Dekora2* w = &main_;
    ++state_.CurrentIndex;
    if (state_.displayList.count() < state_.CurrentIndex)
        state_.CurrentIndex = 1;
    if (state_.CurrentIndex - 1 < w->LstRight->count())
        w->LstRight->setListIndex(state_.CurrentIndex - 1);
}

void PictureDisplay::PreviousPicture()
{
    Dekora2* w = &main_;
    --state_.CurrentIndex;
    if (state_.CurrentIndex < 1)
        state_.CurrentIndex = state_.displayList.count();
    if (state_.CurrentIndex >= 1 && state_.CurrentIndex - 1 < w->LstRight->count())
        w->LstRight->setListIndex(state_.CurrentIndex - 1);
}

void PictureDisplay::RefreshPictureFromEngine()
{
    main_.refreshFromEngine();
}

} // namespace vv
