#include "BrowsingViewers.h"

#include "AppState.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "FirstPartAhead.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "OwnedWindow.h"
#include "PictureDisplay.h"
#include "Startup.h"

namespace vv {

BrowsingViewers::BrowsingViewers(AppState& state, CommandTable& commands, Dekora2& main, checkjpg& engineWindow,
                                 PictureDisplay& display)
    : state_(state), registered_(commands), main_(main), engineWindow_(engineWindow), display_(display)
{
    zoomView.setFactory([this] {
        auto* w = new frmZoomView(state_, engineWindow_);
        unloadsThroughSlot(w, zoomView);
        w->Form_Load();
        return w;
    });
    thumbNail.setFactory([this] {
        auto* w = new frmThumbNail(engineWindow_);
        unloadsThroughSlot(w, thumbNail);
        w->Form_Load();
        return w;
    });

    auto on = [this](const QString& name, void (BrowsingViewers::*handler)()) {
        registered_.add(name, [this, handler] { (this->*handler)(); });
    };
    on(QStringLiteral("mnuPictureViewer"), &BrowsingViewers::mnuPictureViewer_Click);
    on(QStringLiteral("mnuPictureThumbNailViewer"), &BrowsingViewers::mnuPictureThumbNailViewer_Click);
    on(QStringLiteral("zoom"), &BrowsingViewers::mnuPictureViewer_Click);
    // The zoom viewer's first part of the shown picture, decoded ahead while the user stays on
    // the entry.
    firstPartAhead_ = std::make_unique<FirstPartAhead>(engineWindow_.Picture1);
}

BrowsingViewers::~BrowsingViewers()
{
    registered_.removeAll();
    stopWorkers();
}

void BrowsingViewers::stopWorkers()
{
    // A page still filling decodes on workers that post to its window: they end here, before the
    // slots delete the windows (and without touching the main window or the engines, which the
    // exit may have unloaded already).
    if (frmThumbNail* viewer = thumbNail.ifLoaded())
        viewer->page.stop();
    firstPartAhead_.reset(); // waits for a decode under way
}

void BrowsingViewers::mnuPictureViewer_Click()
{
    if (state_.displayList.count() < 1)
        return;
    frmZoomView* viewer = zoomView.get();
    viewer->takePictureOf(*display_.viewEngine(), firstPartAhead_.get());
    viewer->showModal();
    if (state_.exitRequested || !main_.isLoaded())
        return; // the program ended while the viewer was up
    // The shown entry is drawn again from the picture the view holds, edits and all: a reload
    // from the file would throw unsaved edits away.
    display_.DrawPicture(state_.CurrentFile, 1, display_.GetZoomFactor());
}

void BrowsingViewers::mnuPictureThumbNailViewer_Click()
{
    if (state_.displayList.count() < 1)
        return;
    QStringList entries;
    for (int i = 0; i < main_.LstRight->count(); ++i)
        entries << main_.LstRight->text(i);
    frmThumbNail* viewer = thumbNail.get();
    // Selecting the entry draws it in the main window (the display list's selection rule).
    Dekora2* main = &main_;
    viewer->setDisplayList(entries, main_.LstRight->listIndex(), [main](int row) {
        if (row < main->LstRight->count())
            main->LstRight->setListIndex(row);
    });
    viewer->showModal();
}

} // namespace vv
