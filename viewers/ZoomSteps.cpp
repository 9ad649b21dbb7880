/*
 * Turns the zoom steps and picture facts into the captions, tool tips, shortcut keys and
 * status-panel texts of the zoom view, and moves a scroll position for a key press. Every step
 * function takes a 1-based item and treats anything outside 1..kZoomSteps as invalid, giving an
 * empty text or a factor of 1.
 */
#include "ZoomSteps.h"

#include "Formatting.h"
#include "AppState.h"
#include "PictureDisplay.h"

#include <QLocale>
#include <cmath>

namespace vv::zoomview {

namespace {

bool validItem(int item)
{
    return item >= 1 && item <= kZoomSteps;
}

// The step's per cent as a whole number: 25 .. 1000.
int percentOf(int item)
{
    return int(std::lround(stepFactor(item) * 100));
}

QString threeDigits(int v)
{
    // Zero-padded to three digits: 7 gives "007", 255 stays "255".
    return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
}

} // namespace

double stepFactor(int item)
{
    // The main window's zoom menu counts its first eleven items the same way.
    return validItem(item) ? double(AppState::zoomFactorOf(item)) : 1.0;
}

QString stepCaption(int item)
{
    if (!validItem(item))
        return {};
    // The last step is spelled out with its thousands separator instead of going through
    // percentOf.
    if (item == kZoomSteps)
        return QStringLiteral("1,000 %");
    return QString::number(percentOf(item)) + QStringLiteral(" %");
}

int stepShortcutKey(int item)
{
    switch (item) {
    case 4: return Qt::Key_F1;
    case 8: return Qt::Key_F2;
    case 16: return Qt::Key_F11;
    // Items 9 to 15 map in order onto F3 to F9, since Qt's function keys are consecutive; items
    // with no key give 0.
    default: return item >= 9 && item <= 15 ? Qt::Key_F3 + (item - 9) : 0;
    }
}

QString buttonCaption(int item)
{
    if (!validItem(item))
        return {};
    // Up to three significant digits, so a factor of 1.5 gives "1.5x" and 10 gives "10x".
    QString text = QString::number(stepFactor(item), 'g', 3);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1); // ".25x", as designed
    return text + QLatin1Char('x');
}

QString buttonToolTip(int item)
{
    return validItem(item) ? QStringLiteral("Zoom Image to %1%").arg(percentOf(item)) : QString();
}

QString tooLargeMessage(double rememberedZoom, int item)
{
    // The remembered zoom is printed with QString::number's default format: 1.5 gives "150".
    return QStringLiteral("Zoom level is too large!  Remaining at ") + QString::number(rememberedZoom * 100)
           + QStringLiteral("% zoom.  ") + QStringLiteral("Please try a zoom setting lower than ") + stepCaption(item)
           + QLatin1Char('.');
}

QString colourPanel(quint32 colour)
{
    // The low byte is red, then green, then blue; 0x0000FF gives RGB=255,000,000.
    const int red = int(colour & 255);
    const int green = int((colour & 0xFF00) / 256);
    const int blue = int((colour & 0xFF0000) / 65536);
    // Pads to six hex digits and keeps the last six: 0x12345 shows as "012345".
    const QString hex = (QStringLiteral("000000") + QString::number(colour, 16).toUpper()).right(6);
    return QStringLiteral("Color: ") + hex + QStringLiteral(" RGB=") + threeDigits(red) + QLatin1Char(',')
           + threeDigits(green) + QLatin1Char(',') + threeDigits(blue);
}

QString locationPanel(int scrollX, int scrollY, double xTwips, double yTwips)
{
    const auto shortest = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    // xTwips is divided by 15 and added to the scroll offset: scrollX 100 with xTwips 300 gives
    // 120.
    return QStringLiteral("Location: ") + shortest(scrollX + xTwips / 15.0) + QStringLiteral(" X ")
           + shortest(scrollY + yTwips / 15.0);
}

QString sizePanel(int width, int height, int depth)
{
    return QStringLiteral("%1 X %2 X %3").arg(width).arg(height).arg(depth);
}

QString fileSizePanel(qint64 bytes)
{
    return QStringLiteral("File Size: ") + fileSizeText(bytes);
}

QString zoomPanel(double zoom)
{
    const long long percent = std::llround(zoom * 100);
    // A zoom that rounds to 0 per cent, such as 0.004, shows "Zoom= " with no number.
    return QStringLiteral("Zoom= ") + (percent == 0 ? QString() : QString::number(percent));
}

ScrollPosition scrolledByKey(int keyCode, ScrollPosition at, int maxX, int maxY)
{
    switch (keyCode) {
    // Each move is clamped: x and y never go below 0, nor above maxX or maxY; other key codes
    // return the position unchanged.
    case 37: at.x = std::max(0, at.x - kScrollStep); break;
    case 39: at.x = std::min(maxX, at.x + kScrollStep); break;
    case 38: at.y = std::max(0, at.y - kScrollStep); break;
    case 40: at.y = std::min(maxY, at.y + kScrollStep); break;
    default: break;
    }
    return at;
}

} // namespace vv::zoomview
