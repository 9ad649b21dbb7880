/*
 * Builds a screen-sized picture and installs it as the X root window's background pixmap, or the
 * plain desktop colour when no picture is given. composeWallpaper lays the picture out.
 * applyRootWindowWallpaper then converts it to the default visual's pixel layout through toXImage
 * and uploads it into a pixmap on a second connection. It frees the pixmap the previous setter
 * left named in _XROOTPMAP_ID and ESETROOT_PMAP_ID, publishes the new one there and clears the
 * root. An ErrorTrap counts X errors in shared globals, and clean() syncs before reading the
 * count.
 */
#include "WallpaperX11.h"

#include "Wallpaper.h"

#include <QPainter>
#include <QSysInfo>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace vv::platform::detail {

namespace {

// Xlib's default handlers end the process; errors here are only reported.
int g_errors = 0;
// Only the first error's code is kept; errorText turns it into the message.
unsigned char g_firstError = 0;

int recordError(Display*, XErrorEvent* event)
{
    // The post-increment test records the code of the first error only; later errors just raise
    // the count, and returning 0 lets Xlib carry on.
    if (g_errors++ == 0)
        g_firstError = event->error_code;
    return 0;
}

void ioErrorExit(Display*, void*)
{
    // Returning marks the connection dead; every later call on it then does nothing.
}

class ErrorTrap {
public:
    // XSetErrorHandler returns the handler it replaces, which the destructor puts back; the
    // counters are cleared so errors from before the trap are not counted.
    ErrorTrap() : previous_(XSetErrorHandler(recordError))
    {
        g_errors = 0;
        g_firstError = 0;
    }
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    // Waits for the server to have handled everything sent on dpy.
    bool clean(Display* dpy)
    {
        // Without the sync, errors for requests still buffered or not yet answered would arrive
        // after the count is read, and a failed request could look clean.
        XSync(dpy, False);
        return g_errors == 0;
    }
    // Only the count is cleared; the next error then overwrites g_firstError, because the counter
    // starts from zero again.
    void reset() { g_errors = 0; }

private:
    XErrorHandler previous_;
};

QString errorText(Display* dpy, const char* what)
{
    char text[256] = {0};
    // One byte is held back so the text always ends with the zero the array was filled with.
    XGetErrorText(dpy, g_firstError, text, sizeof text - 1);
    return QStringLiteral("The X server refused the wallpaper (%1: %2)").arg(QLatin1String(what), QString::fromLocal8Bit(text));
}

Display* openDisplay()
{
    // A null name opens the display named by the DISPLAY variable.
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy)
        XSetIOErrorExitHandler(dpy, ioErrorExit, nullptr);
    return dpy;
}

// One channel of a true-colour pixel: the top bits of the 8-bit value placed under the mask.
unsigned long channel(unsigned v8, unsigned long mask)
{
    if (!mask)
        return 0;
    // For a 16-bit red mask 0xf800: shift 11, bits 5, so 0xff becomes 0xff >> 3 = 0x1f, then 0x1f
    // << 11 = 0xf800; a 10-bit mask shifts the value left by 2 instead.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long v = bits <= 8 ? (v8 >> (8 - bits)) : (static_cast<unsigned long>(v8) << (bits - 8));
    return (v << shift) & mask;
}

unsigned long pixelOf(const Visual* visual, QRgb rgb)
{
    return channel(qRed(rgb), visual->red_mask) | channel(qGreen(rgb), visual->green_mask)
        | channel(qBlue(rgb), visual->blue_mask);
}

bool isTrueColour(const Visual* visual)
{
    // channel() and toXImage need all three masks, which only a TrueColor visual provides here.
    return visual->c_class == TrueColor && visual->red_mask && visual->green_mask && visual->blue_mask;
}

// The screen picture as an XImage in the visual's pixel layout. The caller destroys it.
XImage* toXImage(Display* dpy, Visual* visual, int depth, const QImage& image)
{
    // Data is left null and bytes_per_line 0, so Xlib works out the row stride from the width,
    // depth and 32-bit padding.
    XImage* xi = XCreateImage(dpy, visual, depth, ZPixmap, 0, nullptr, image.width(), image.height(), 32, 0);
    if (!xi)
        return nullptr;
    // Pixels are filled in our own byte order; XPutImage swaps them for the server if needed.
    xi->byte_order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst;
    // XDestroyImage frees data together with the image, so the buffer comes from malloc.
    xi->data = static_cast<char*>(std::malloc(static_cast<size_t>(xi->bytes_per_line) * image.height()));
    if (!xi->data) {
        XDestroyImage(xi);
        return nullptr;
    }
    // A 32-bit layout with masks 0xff0000, 0xff00 and 0xff matches QImage's RGB32 pixels in native
    // order, so whole rows are copied; any other layout goes through XPutPixel pixel by pixel.
    const bool direct = xi->bits_per_pixel == 32 && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00
        && visual->blue_mask == 0xff;
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (direct) {
            std::memcpy(xi->data + static_cast<size_t>(y) * xi->bytes_per_line, src, size_t(image.width()) * 4);
            continue;
        }
        for (int x = 0; x < image.width(); ++x)
            XPutPixel(xi, x, y, pixelOf(visual, src[x]));
    }
    return xi;
}

Atom atom(Display* dpy, const char* name, bool create)
{
    // XInternAtom's last argument is only_if_exists: with create false, a name not yet interned
    // gives None.
    return XInternAtom(dpy, name, create ? False : True);
}

// The pixmap a root-background setter left for the next one to free, when both names agree.
Pixmap retainedRootPixmap(Display* dpy, Window root)
{
    const Atom rootId = atom(dpy, "_XROOTPMAP_ID", false);
    const Atom esetrootId = atom(dpy, "ESETROOT_PMAP_ID", false);
    // When either atom has never been interned, no setter published a pixmap.
    if (rootId == None || esetrootId == None)
        return None;
    auto read = [&](Atom property) -> Pixmap {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Pixmap result = None;
        // One 32-bit item of type PIXMAP is read; Xlib hands format 32 data back as unsigned long
        // on the client, hence the cast.
        if (XGetWindowProperty(dpy, root, property, 0, 1, False, XA_PIXMAP, &type, &format, &count, &after, &data)
                == Success
            && type == XA_PIXMAP && format == 32 && count == 1 && data)
            result = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return result;
    };
    const Pixmap a = read(rootId);
    // The old pixmap is freed only when both properties name the same non-None pixmap.
    return a != None && a == read(esetrootId) ? a : None;
}

} // namespace

QImage composeWallpaper(const QImage& picture, QSize screen, WallpaperStyle style, QRgb background)
{
    QImage out(screen, QImage::Format_RGB32);
    // A null result means the screen-sized image could not be allocated.
    if (out.isNull())
        return out;
    out.fill(background);
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    if (src.isNull())
        return out;
    QPainter p(&out);
    // Source mode copies the picture's pixels instead of blending them over the background.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    switch (style) {
    case WallpaperStyle::Centered:
        // A picture larger than the screen gets a negative offset and is cropped evenly: 2000 wide
        // on 1920 gives x = -40.
        p.drawImage(QPoint((screen.width() - src.width()) / 2, (screen.height() - src.height()) / 2), src);
        break;
    case WallpaperStyle::Stretched:
        p.drawImage(QPoint(0, 0), src.scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        break;
    case WallpaperStyle::Tiled:
        // Tiles start at the top left; the last row and column are clipped by the painter at the
        // image edge.
        for (int y = 0; y < screen.height(); y += src.height())
            for (int x = 0; x < screen.width(); x += src.width())
                p.drawImage(QPoint(x, y), src);
        break;
    }
    return out;
}

bool applyRootWindowWallpaper(const QImage* picture, WallpaperStyle style, QString* error)
{
    Display* dpy = openDisplay();
    if (!dpy) {
        *error = QStringLiteral("Cannot open the X display \"%1\"").arg(qEnvironmentVariable("DISPLAY"));
        return false;
    }
    // The error handler is process-wide, so this one trap also catches errors on the second
    // connection.
    ErrorTrap trap;
    const int screenNo = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screenNo);
    Visual* visual = DefaultVisual(dpy, screenNo);
    const int depth = DefaultDepth(dpy, screenNo);
    const QSize screen(DisplayWidth(dpy, screenNo), DisplayHeight(dpy, screenNo));
    if (!isTrueColour(visual)) {
        XCloseDisplay(dpy);
        *error = QStringLiteral("The X screen has no true-colour visual");
        return false;
    }

    Pixmap fresh = None;
    Display* keeper = nullptr;
    if (picture) {
        // A null image here means the composition failed to allocate.
        const QImage composed = composeWallpaper(*picture, screen, style, plainDesktopColour());
        if (composed.isNull()) {
            XCloseDisplay(dpy);
            *error = QStringLiteral("Not enough memory for a %1x%2 wallpaper").arg(screen.width()).arg(screen.height());
            return false;
        }
        // The pixmap must outlive this program, so it belongs to a connection of its own whose
        // resources the server keeps after it closes; the next setter frees them by XKillClient.
        keeper = openDisplay();
        if (!keeper) {
            XCloseDisplay(dpy);
            *error = QStringLiteral("Cannot open the X display \"%1\"").arg(qEnvironmentVariable("DISPLAY"));
            return false;
        }
        XImage* xi = toXImage(keeper, visual, depth, composed);
        if (!xi) {
            XCloseDisplay(keeper);
            XCloseDisplay(dpy);
            *error = QStringLiteral("Not enough memory for a %1x%2 wallpaper").arg(screen.width()).arg(screen.height());
            return false;
        }
        // The pixmap takes the root's screen and the default depth, so it can serve as the root's
        // background.
        fresh = XCreatePixmap(keeper, root, unsigned(screen.width()), unsigned(screen.height()), unsigned(depth));
        GC gc = XCreateGC(keeper, fresh, 0, nullptr);
        XPutImage(keeper, fresh, gc, xi, 0, 0, 0, 0, unsigned(screen.width()), unsigned(screen.height()));
        XFreeGC(keeper, gc);
        XDestroyImage(xi);
        // Syncing keeper makes any error from creating or filling the pixmap show in the count.
        if (!trap.clean(keeper)) {
            *error = errorText(keeper, "pixmap");
            XCloseDisplay(keeper);  // default close-down mode: the half-made pixmap goes with it
            XCloseDisplay(dpy);
            return false;
        }
    }

    // Free the previous wallpaper only once the new one exists.
    if (const Pixmap old = retainedRootPixmap(dpy, root); old != None)
        XKillClient(dpy, old);
    trap.clean(dpy);  // the old owner may be gone already: nothing to free then
    // An error from killing a departed owner must not fail the result.
    trap.reset();

    // These lookups create the atoms, unlike retainedRootPixmap's.
    const Atom rootId = atom(dpy, "_XROOTPMAP_ID", true);
    const Atom esetrootId = atom(dpy, "ESETROOT_PMAP_ID", true);
    if (fresh != None) {
        // The pixmap ID is passed as one format-32 item, the same layout retainedRootPixmap reads
        // back.
        XChangeProperty(dpy, root, rootId, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&fresh), 1);
        XChangeProperty(dpy, root, esetrootId, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&fresh), 1);
        XSetWindowBackgroundPixmap(dpy, root, fresh);
    } else {
        XDeleteProperty(dpy, root, rootId);
        XDeleteProperty(dpy, root, esetrootId);
        XSetWindowBackground(dpy, root, pixelOf(visual, plainDesktopColour()));
    }
    // Repaints the root with the new background at once.
    XClearWindow(dpy, root);
    const bool ok = trap.clean(dpy);
    if (!ok)
        *error = errorText(dpy, "root window");
    if (keeper) {
        // RetainPermanent keeps the pixmap after keeper closes, so the next setter can free it by
        // XKillClient; DestroyAll frees it with the connection.
        XSetCloseDownMode(keeper, ok ? RetainPermanent : DestroyAll);
        XCloseDisplay(keeper);
    }
    XCloseDisplay(dpy);
    return ok;
}

} // namespace vv::platform::detail
