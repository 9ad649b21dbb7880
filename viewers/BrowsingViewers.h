#pragma once
// Wiring of the zoom viewer and the thumbnail viewer into the main window.
#include <QImage>

namespace vv {

class Dekora2;

// Connects View > "Display &In Full Screen Viewer" (Ctrl+I), its toolbar button ("zoom") and
// View > "Display Thu&mbnail Viewer" (Ctrl+M). Call once, after the main window exists.
void installBrowsingViewers(Dekora2* main);

// The openers: nothing happens while the display list is empty.
void mnuPictureViewer_Click(Dekora2* main);
void mnuPictureThumbNailViewer_Click(Dekora2* main);

} // namespace vv
