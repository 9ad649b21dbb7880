#pragma once
// The browsing viewers: the zoom viewer and the thumbnail viewer over the display list. Built by
// the program's owner with what they act on; View > "Display &In Full Screen Viewer" (Ctrl+I), its
// toolbar key ("zoom") and View > "Display Thu&mbnail Viewer" (Ctrl+M) run their openers by name.
#include "frmThumbNail.h"
#include "frmZoomView.h"
#include "CommandTable.h"
#include "platform/WindowSlot.h"

#include <QStringList>

#include <memory>

namespace vv {

class AppState;
class CommandTable;
class Dekora2;
class PictureDisplay;
class checkjpg;
class FirstPartAhead;

class BrowsingViewers {
    // The zoom viewer's first part decoded ahead; declared before the windows, which it outlives.
    std::unique_ptr<FirstPartAhead> firstPartAhead_;

public:
    BrowsingViewers(AppState& state, CommandTable& commands, Dekora2& main, checkjpg& engineWindow,
                    PictureDisplay& display);
    // The thumbnail page's workers stop before the windows go.
    ~BrowsingViewers();
    // Ends a page fill still running and the first part's decode ahead; the owner calls it
    // before any window goes.
    void stopWorkers();
    BrowsingViewers(const BrowsingViewers&) = delete;
    BrowsingViewers& operator=(const BrowsingViewers&) = delete;

    // The openers: nothing happens while the display list is empty.
    void mnuPictureViewer_Click();
    void mnuPictureThumbNailViewer_Click();

    // The zoom viewer's first part decoded ahead (null once the workers have stopped).
    FirstPartAhead* firstPartAhead() { return firstPartAhead_.get(); }

    platform::WindowSlot<frmZoomView> zoomView;
    platform::WindowSlot<frmThumbNail> thumbNail;

private:
    AppState& state_;
    CommandRegistrations registered_;
    Dekora2& main_;
    checkjpg& engineWindow_;
    PictureDisplay& display_;
};

} // namespace vv
