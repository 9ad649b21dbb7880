#pragma once
// The zoom viewer's logic without widgets: its sixteen zoom steps, the texts of its status-bar
// panels and its message, and the arrow-key scrolling.
#include <QString>
#include <QtGlobal>

namespace vv::zoomview {

inline constexpr int kZoomSteps = 16;
inline constexpr int kScrollStep = 20; // pixels per arrow key

// Zoom menu item 1..16: its factor (0.25 .. 2 in quarters, then 3 .. 10), caption ("25 %",
// "1,000 %"), shortcut (Qt::Key_F1 ..., 0 for none). Toolbar button b shows item b - 1.
double stepFactor(int item);
QString stepCaption(int item);
int stepShortcutKey(int item);
QString buttonCaption(int item);   // ".25x" ... "10x"
QString buttonToolTip(int item);   // "Zoom Image to 25%" ...

// "Zoom level is too large!  Remaining at 300% zoom.  Please try a zoom setting lower than 1,000 %."
QString tooLargeMessage(double rememberedZoom, int item);

// Panel 2: "Color: 0080FF RGB=255,128,000" for &H00BBGGRR.
QString colourPanel(quint32 colour);
// Panel 6: "Location: " x " X " y, the scroll position plus the mouse position (given in twips).
QString locationPanel(int scrollX, int scrollY, double xTwips, double yTwips);
// Panel 3: "640 X 480 X 24".
QString sizePanel(int width, int height, int depth);
// Panel 4: "File Size: " and the grouped byte count (nothing after it for 0 bytes).
QString fileSizePanel(qint64 bytes);
// Panel 5: "Zoom= " and the zoom in per cent, to the nearest whole number.
QString zoomPanel(double zoom);

// An arrow key (37..40) moves the scroll position 20 pixels within 0..max; other keys leave it.
struct ScrollPosition {
    int x = 0;
    int y = 0;
    bool operator==(const ScrollPosition&) const = default;
};
ScrollPosition scrolledByKey(int keyCode, ScrollPosition at, int maxX, int maxY);

} // namespace vv::zoomview
