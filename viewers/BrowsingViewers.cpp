#include "BrowsingViewers.h"

#include "Dekora2.h"
#include "EngineWindow.h"
#include "FirstPartAhead.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "PictureLists.h"
#include "Transitional.h"
#include "Startup.h"
#include "frmThumbNail.h"
#include "frmZoomView.h"

namespace vv {

namespace {

// The zoom viewer's first part of the shown picture, decoded ahead while the user stays on the
// entry: one for the view's engine while it is loaded, kept by the main window.
FirstPartAhead* firstPartAhead(Dekora2* main)
{
    auto* ahead = main->findChild<FirstPartAhead*>(QString(), Qt::FindDirectChildrenOnly);
    ImageEngine* view = checkjpg::isLoaded() ? viewEngine() : nullptr;
    if (ahead && ahead->view() == view && view)
        return ahead;
    delete ahead; // its engine went
    return view ? new FirstPartAhead(view, nullptr, main) : nullptr;
}

} // namespace

void installBrowsingViewers(Dekora2* main)
{
    // Once per main window: a second call would connect every item twice.
    if (main->property("vvBrowsingViewersInstalled").toBool())
        return;
    main->setProperty("vvBrowsingViewersInstalled", true);
    transitional::commands().add(QStringLiteral("mnuPictureViewer"), [main] { mnuPictureViewer_Click(main); });
    transitional::commands().add(QStringLiteral("mnuPictureThumbNailViewer"), [main] { mnuPictureThumbNailViewer_Click(main); });
    transitional::commands().add(QStringLiteral("zoom"), [main] { mnuPictureViewer_Click(main); });
    // Once the start-up has loaded the view (the event loop runs by then).
    QMetaObject::invokeMethod(main, [main] { firstPartAhead(main); }, Qt::QueuedConnection);
}

void mnuPictureViewer_Click(Dekora2* main)
{
    if (transitional::state().displayList.count() < 1)
        return;
    frmZoomView* viewer = frmZoomView::instance();
    viewer->takePictureOf(*viewEngine(), firstPartAhead(main));
    viewer->showModal();
    if (exitRequested() || !Dekora2::isLoaded())
        return; // the program ended while the viewer was up
    // The shown entry is drawn again from the picture the view holds, edits and all: a reload
    // from the file would throw unsaved edits away.
    DrawPicture(transitional::state().CurrentFile, 1, GetZoomFactor());
}

void mnuPictureThumbNailViewer_Click(Dekora2* main)
{
    if (transitional::state().displayList.count() < 1)
        return;
    QStringList entries;
    for (int i = 0; i < main->LstRight->count(); ++i)
        entries << main->LstRight->text(i);
    frmThumbNail* viewer = frmThumbNail::instance();
    // Selecting the entry draws it in the main window (the display list's selection rule).
    viewer->setDisplayList(entries, main->LstRight->listIndex(), [main](int row) {
        if (row < main->LstRight->count())
            main->LstRight->setListIndex(row);
    });
    viewer->showModal();
}

} // namespace vv
