#pragma once
// Wiring of the zoom viewer and the thumbnail viewer into the main window.
#include <QImage>

namespace vv {

class Dekora2;
class ImageEngine;

// Connects View > "Display &In Full Screen Viewer" (Ctrl+I), its toolbar button ("zoom") and
// View > "Display Thu&mbnail Viewer" (Ctrl+M). Call once, after the main window exists.
void installBrowsingViewers(Dekora2* main);

// The openers: nothing happens while the display list is empty.
void mnuPictureViewer_Click(Dekora2* main);
void mnuPictureThumbNailViewer_Click(Dekora2* main);

// The full-size picture of an engine instance with the edits made to it since its last load
// (the view may hold a reduced decode); null when it holds none.
QImage fullEditedPicture(ImageEngine* view);

} // namespace vv
