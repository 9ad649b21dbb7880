// The tray icon, the main window's states and the full-screen show of a running program, under an
// X server of the test's own with a window manager (openbox) and a tray host (trayer). Input
// reaches the program as a user's would, through xdotool; what shows is read back from the server.
#include "UserFolders.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <functional>

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// How long a program of the session (the server's helpers, the program under test) may take to
// come up. A start takes under a second on an idle machine; on a heavily loaded one every step of
// it (loading, the toolkit, the windows, the window manager's part) runs ten times slower and
// more, and the main window has been seen to show past ten seconds with no step held up. The limit
// is there for a start that hangs.
constexpr int kStartMs = 60000;

// The program under test, and the name its windows carry in their class hint.
const QString kProgram = QStringLiteral(VV_DESKTOP_PROGRAM);
QByteArray programName()
{
    return QFileInfo(kProgram).fileName().toLocal8Bit();
}

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // windows come and go while we look at them
}

bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

void stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

// Xvfb on a display number it picks itself, openbox, optionally trayer, and the program.
class Session {
public:
    ~Session()
    {
        stop(program);
        if (dpy)
            XCloseDisplay(dpy);
        stop(tray_);
        stop(wm_);
        stop(server_);
    }

    // Empty when all went well; otherwise why the test cannot run here.
    QString start(bool withTrayHost)
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        if (withTrayHost && QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            return QStringLiteral("trayer is not installed");

        server_.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(kScreenW).arg(kScreenH), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start");
        QByteArray out;
        while (!out.contains('\n') && server_.waitForReadyRead(10000))
            out += server_.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb gave no display number");
        display = QStringLiteral(":%1").arg(number);
        dpy = XOpenDisplay(display.toLocal8Bit().constData());
        if (!dpy)
            return QStringLiteral("cannot open %1").arg(display);
        XSetErrorHandler(ignoreXErrors);

        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // the tray through XEmbed only
        env.insert(QStringLiteral("HOME"), home.path());
        wm_.setProcessEnvironment(env);
        wm_.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        if (!wm_.waitForStarted(kStartMs) || !waitFor([this] { return hasWindowManager(); }, kStartMs))
            return QStringLiteral("openbox did not start");
        if (withTrayHost) {
            tray_.setProcessEnvironment(env);
            tray_.start(QStandardPaths::findExecutable(QStringLiteral("trayer")),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                         QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
                         QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
            if (!tray_.waitForStarted(kStartMs) || !waitFor([this] { return trayOwner() != None; }, kStartMs))
                return QStringLiteral("trayer did not start");
        }
        return {};
    }

    // Starts the program with a display list of one picture, and waits for its main window.
    void startProgram(const QString& picture)
    {
        QProcessEnvironment e = env;
        for (const auto& [var, dir] : userFolders(home.path()))
            e.insert(var, dir);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.insert(QStringLiteral("VISTREL_VIEW_SPLASH_MS"), QStringLiteral("0"));
        program.setProcessEnvironment(e);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(kProgram, {picture});
        ASSERT_TRUE(program.waitForStarted(kStartMs));
        // A program that ends on the way (another instance found, a crash) is reported at once.
        bool ended = false;
        const bool shown = waitFor([this, &ended] {
            ended = program.waitForFinished(0);
            return ended || (mainWindow() != None && isViewable(mainWindow()));
        }, kStartMs);
        ASSERT_FALSE(ended) << "the program ended, exit code " << program.exitCode() << ", before its main window showed";
        ASSERT_TRUE(shown) << "the main window did not show";
    }

    // ---- reading the server

    Window root() const { return DefaultRootWindow(dpy); }

    Atom atom(const char* name) const { return XInternAtom(dpy, name, False); }

    bool hasWindowManager() const
    {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(dpy, root(), atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW, &type,
                                              &format, &n, &after, &data) == Success && n == 1;
        if (data)
            XFree(data);
        return found;
    }

    Window trayOwner() const { return XGetSelectionOwner(dpy, atom("_NET_SYSTEM_TRAY_S0")); }

    QString windowName(Window w) const
    {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        QString name;
        if (XGetWindowProperty(dpy, w, atom("_NET_WM_NAME"), 0, 256, False, atom("UTF8_STRING"), &type, &format, &n,
                               &after, &data) == Success && data)
            name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(n));
        if (data)
            XFree(data);
        return name;
    }

    QByteArray resName(Window w, bool className = false) const
    {
        XClassHint hint{};
        QByteArray name;
        if (XGetClassHint(dpy, w, &hint)) {
            const char* n = className ? hint.res_class : hint.res_name;
            name = n ? n : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        return name;
    }

    QList<Window> children(Window w) const
    {
        Window r, parent, *kids = nullptr;
        unsigned int n = 0;
        QList<Window> out;
        if (XQueryTree(dpy, w, &r, &parent, &kids, &n) && kids)
            for (unsigned i = 0; i < n; ++i)
                out << kids[i];
        if (kids)
            XFree(kids);
        return out;
    }

    void walk(Window w, const std::function<void(Window)>& visit) const
    {
        visit(w);
        for (Window c : children(w))
            walk(c, visit);
    }

    Window findByName(const QString& name) const
    {
        Window found = None;
        walk(root(), [&](Window w) {
            if (found == None && windowName(w) == name && resName(w) == programName())
                found = w;
        });
        return found;
    }

    Window mainWindow() const { return findByName(QStringLiteral("Morvane-Software Vistrel-View")); }

    // The program's window embedded in the tray host's window: the tray icon.
    Window trayIcon() const
    {
        Window icon = None;
        walk(root(), [&](Window w) {
            if (icon != None || resName(w, true).compare("trayer", Qt::CaseInsensitive) != 0)
                return;
            walk(w, [&](Window inner) {
                if (icon == None && inner != w && resName(inner) == programName())
                    icon = inner;
            });
        });
        return icon;
    }

    bool isViewable(Window w) const
    {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
    }

    QRect geometry(Window w) const
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, w, &a))
            return {};
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy, w, root(), 0, 0, &x, &y, &child);
        return QRect(x, y, a.width, a.height);
    }

    // 0 withdrawn (or never mapped), 1 normal, 3 iconic.
    long wmState(Window w) const
    {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        long state = 0;
        if (XGetWindowProperty(dpy, w, atom("WM_STATE"), 0, 2, False, atom("WM_STATE"), &type, &format, &n, &after,
                               &data) == Success && data && n >= 1)
            state = reinterpret_cast<long*>(data)[0];
        if (data)
            XFree(data);
        return state;
    }

    QStringList netWmState(Window w) const
    {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        QStringList out;
        if (XGetWindowProperty(dpy, w, atom("_NET_WM_STATE"), 0, 32, False, XA_ATOM, &type, &format, &n, &after, &data)
                == Success && data) {
            for (unsigned long i = 0; i < n; ++i) {
                char* name = XGetAtomName(dpy, reinterpret_cast<Atom*>(data)[i]);
                out << QString::fromLatin1(name);
                XFree(name);
            }
        }
        if (data)
            XFree(data);
        return out;
    }

    bool isMaximised(Window w) const { return netWmState(w).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")); }

    // The window with the frame the window manager put around it.
    QRect frameGeometry(Window w) const
    {
        Window top = w;
        for (;;) {
            Window r, parent, *kids = nullptr;
            unsigned n = 0;
            if (!XQueryTree(dpy, top, &r, &parent, &kids, &n))
                return {};
            if (kids)
                XFree(kids);
            if (parent == r || parent == None)
                break;
            top = parent;
        }
        return geometry(top);
    }

    Window activeWindow() const
    {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        Window w = None;
        if (XGetWindowProperty(dpy, root(), atom("_NET_ACTIVE_WINDOW"), 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                               &data) == Success && data && n == 1)
            w = reinterpret_cast<Window*>(data)[0];
        if (data)
            XFree(data);
        return w;
    }

    // What the screen shows.
    QImage screenshot() const
    {
        XImage* xi = XGetImage(dpy, root(), 0, 0, kScreenW, kScreenH, AllPlanes, ZPixmap);
        if (!xi)
            return {};
        QImage img(kScreenW, kScreenH, QImage::Format_RGB32);
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                const unsigned long p = XGetPixel(xi, x, y);
                img.setPixel(x, y, qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)));
            }
        XDestroyImage(xi);
        return img;
    }

    // ---- input, as the user gives it

    void xdotool(const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
        p.waitForFinished(10000);

    }
    void clickIcon(int button) const
    {
        // Two separate clicks closer than the double-click time would reach the icon as one
        // double click (a right double click opens no menu): a user's next click comes later.
        const qint64 gap = qMax(QApplication::doubleClickInterval(), 400) + 150;
        if (lastClick_.isValid() && lastClick_.elapsed() < gap)
            QThread::msleep(gap - lastClick_.elapsed());
        const QRect r = geometry(trayIcon());
        xdotool({QStringLiteral("mousemove"), QString::number(r.center().x()), QString::number(r.center().y()),
                 QStringLiteral("click"), QString::number(button)});
        lastClick_.start();
    }
    // A double click on the icon. The server spaces the clicks itself (a fake event's delay is
    // the server's), so however late this process runs, the program gets two clicks 80 ms apart.
    void doubleClickIcon() const
    {
        const qint64 gap = qMax(QApplication::doubleClickInterval(), 400) + 150;
        if (lastClick_.isValid() && lastClick_.elapsed() < gap)
            QThread::msleep(gap - lastClick_.elapsed());
        const QRect r = geometry(trayIcon());
        XTestFakeMotionEvent(dpy, -1, r.center().x(), r.center().y(), CurrentTime);
        XTestFakeButtonEvent(dpy, 1, True, 20);
        XTestFakeButtonEvent(dpy, 1, False, 20);
        XTestFakeButtonEvent(dpy, 1, True, 80);
        XTestFakeButtonEvent(dpy, 1, False, 20);
        XSync(dpy, False);
        lastClick_.start();
    }
    // A pop-up menu of ours is up.
    Window popupMenu() const
    {
        Window menu = None;
        const Window main = mainWindow();
        for (Window w : children(root()))
            if (menu == None && resName(w) == programName() && isViewable(w) && w != main) {
                const QRect g = geometry(w);
                if (g.width() > 50 && g.width() < kScreenW && g.height() > 50)
                    menu = w;
            }
        return menu;
    }
    // Opens a tray menu and chooses an item by its underlined letter. A menu takes the keys only
    // once it holds the keyboard grab, which it takes a moment after it is mapped: the key is sent
    // once the server has moved the focus to the grab.
    void chooseFromTrayMenu(int button, const char* key) const
    {
        watchKeyboardGrab();
        clickIcon(button);
        ASSERT_TRUE(waitFor([this] { return popupMenu() != None; })) << "no menu for button " << button;
        ASSERT_TRUE(waitFor([this] { return keyboardGrabbed(); })) << "the menu did not take the keyboard";
        xdotool({QStringLiteral("key"), QString::fromLatin1(key)});
        ASSERT_TRUE(waitFor([this] { return popupMenu() == None; })) << "the menu did not take the key " << key;
    }

    // A keyboard grab moves the focus to the grabbing window for as long as it lasts; the server
    // tells the window that had the focus (or the root, when none had it) and the grabbing window
    // with focus events in grab mode. The focus may still move before the grab (a window being
    // minimised gives it up), so every window there is is watched, from now on.
    void watchKeyboardGrab() const
    {
        walk(root(), [this](Window w) { XSelectInput(dpy, w, FocusChangeMask); });
        XSync(dpy, False);
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
        grabbed_ = false;
    }
    // Whether a keyboard grab began since watchKeyboardGrab.
    bool keyboardGrabbed() const
    {
        XSync(dpy, False);
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if ((e.type == FocusOut || e.type == FocusIn) && e.xfocus.mode == NotifyGrab)
                grabbed_ = true;
        }
        return grabbed_;
    }

    // A short path: the display list then shows the whole entry without a sideways scroll bar.
    QTemporaryDir home{QStringLiteral("/tmp/vv-XXXXXX")};
    QString display;
    Display* dpy = nullptr;
    QProcessEnvironment env;
    QProcess program;

private:
    QProcess server_;
    QProcess wm_;
    QProcess tray_;
    mutable QElapsedTimer lastClick_;
    mutable bool grabbed_ = false;
};

class DesktopX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = s.start(withTrayHost());
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        picturePath = s.home.filePath(QStringLiteral("r.png"));
        QImage img(400, 250, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(picturePath));
        s.startProgram(picturePath);
    }
    virtual bool withTrayHost() const { return true; }

    Session s;
    QString picturePath;
};

class DesktopX11NoTray : public DesktopX11 {
protected:
    bool withTrayHost() const override { return false; }
};

bool isBlack(QRgb c)
{
    return qRed(c) < 8 && qGreen(c) < 8 && qBlue(c) < 8;
}
bool isRed(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) < 16 && qBlue(c) < 16;
}

} // namespace

TEST_F(DesktopX11, TheIconSitsInTheTrayAndGoesWithEveryEndOfTheProgram)
{
    const struct {
        const char* how;
        std::function<void(Session&)> end;
    } ends[] = {
        {"tray menu Exit", [](Session& s) { s.chooseFromTrayMenu(3, "e"); }},
        {"close request", [](Session& s) { s.program.terminate(); }},
        {"killed", [](Session& s) { s.program.kill(); }},
    };
    bool first = true;
    for (const auto& e : ends) {
        if (!first)
            s.startProgram(picturePath);
        first = false;
        ASSERT_TRUE(waitFor([this] { return s.trayIcon() != None; })) << e.how << ": no icon in the tray";
        EXPECT_TRUE(s.isViewable(s.trayIcon()));
        e.end(s);
        ASSERT_TRUE(s.program.waitForFinished(10000)) << e.how;
        EXPECT_TRUE(waitFor([this] { return s.trayIcon() == None; }, 3000)) << e.how << ": the icon stayed";
        EXPECT_EQ(s.mainWindow(), Window(None)) << e.how;
    }
}

TEST_F(DesktopX11, TheTrayMenusAndDoubleClickDriveTheMainWindow)
{
    ASSERT_TRUE(waitFor([this] { return s.trayIcon() != None; }));
    const Window main = s.mainWindow();
    ASSERT_TRUE(waitFor([&] { return s.isMaximised(main); })) << "the main window starts maximised";

    s.chooseFromTrayMenu(3, "r"); // Restore
    EXPECT_TRUE(waitFor([&] { return !s.isMaximised(main) && s.isViewable(main); }));

    s.chooseFromTrayMenu(3, "x"); // Maximize
    EXPECT_TRUE(waitFor([&] { return s.isMaximised(main); }));

    s.chooseFromTrayMenu(3, "n"); // Minimize: iconic, or hidden while the icon can bring it back
    EXPECT_TRUE(waitFor([&] { return !s.isViewable(main) && s.wmState(main) != 1; }));

    // Double click: back, maximised, in front.
    s.doubleClickIcon();
    EXPECT_TRUE(waitFor([&] { return s.isViewable(main) && s.wmState(main) == 1 && s.isMaximised(main); }));
    EXPECT_TRUE(waitFor([&] { return s.activeWindow() == main; }));
    QThread::msleep(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(s.popupMenu(), Window(None)) << "a double click opens no menu";
}

// Restore and Maximize bring the main window back after every way of minimising it, from either
// state; Restore gives the normal window, smaller than the screen and whole on it, title bar
// included.
TEST_F(DesktopX11, RestoreAndMaximizeBringTheWindowBackAfterEveryMinimise)
{
    ASSERT_TRUE(waitFor([this] { return s.trayIcon() != None; }));
    const Window main = s.mainWindow();
    ASSERT_TRUE(waitFor([&] { return s.isMaximised(main); })) << "the main window starts maximised";
    const QRect screen(0, 0, kScreenW, kScreenH);
    // The window manager drops the maximised state before it gives the frame and then the window
    // their normal size back: a normal window counts as shown once neither is screen-wide.
    auto shownAs = [&](bool maximised) {
        return waitFor([&] {
            return s.isViewable(main) && s.wmState(main) == 1 && s.isMaximised(main) == maximised
                && (maximised
                    || (s.frameGeometry(main).width() < kScreenW * 9 / 10 && s.geometry(main).width() < kScreenW * 9 / 10));
        }, 5000);
    };
    auto checkNormalWindow = [&](const char* when) {
        const QRect frame = s.frameGeometry(main);
        EXPECT_TRUE(screen.contains(frame)) << when << ": the frame at " << frame.x() << "," << frame.y();
        EXPECT_GT(s.geometry(main).top(), frame.top()) << when << ": no title bar above the window";
        EXPECT_LT(frame.width(), kScreenW * 9 / 10) << when << ": restored to the size of the screen";
    };
    s.chooseFromTrayMenu(3, "r"); // Restore the start-up's maximised window
    ASSERT_TRUE(shownAs(false));
    checkNormalWindow("restored after start-up");
    const QRect normal = s.geometry(main);

    const auto trayMinimize = [&] { s.chooseFromTrayMenu(3, "n"); };
    const auto managerMinimize = [&] { s.xdotool({QStringLiteral("windowminimize"), QString::number(main)}); };
    const struct {
        const char* how;
        std::function<void()> minimise;
        const char* key;  // Restore or Maximize
        bool maximised;
    } steps[] = {
        {"tray Minimize, then Restore", trayMinimize, "r", false},
        {"tray Minimize, then Maximize", trayMinimize, "x", true},
        {"tray Minimize of the maximised window, then Restore", trayMinimize, "r", false},
        {"title-bar minimise, then Maximize", managerMinimize, "x", true},
        {"title-bar minimise of the maximised window, then Restore", managerMinimize, "r", false},
    };
    for (const auto& step : steps) {
        step.minimise();
        ASSERT_TRUE(waitFor([&] { return !s.isViewable(main); })) << step.how << ": still shown";
        // At once, as a user may: the program may still be taking in the minimise (the desktop
        // reports the lost focus a moment later), and the click must get its menu all the same.
        s.chooseFromTrayMenu(3, step.key);
        EXPECT_TRUE(shownAs(step.maximised)) << step.how;
        QThread::msleep(400); // and it stays
        EXPECT_TRUE(s.isViewable(main)) << step.how << ": hidden again";
        if (!step.maximised) {
            checkNormalWindow(step.how);
            EXPECT_EQ(s.geometry(main).size(), normal.size()) << step.how;
        }
    }
}

TEST_F(DesktopX11, FullScreenShowIsBlackAroundTheFittedPictureAndEscEndsIt)
{
    ASSERT_TRUE(waitFor([this] { return s.trayIcon() != None; }));
    s.chooseFromTrayMenu(1, "r"); // Run Full Screen Slide Show
    Window full = None;
    ASSERT_TRUE(waitFor([&] {
        full = None;
        s.walk(s.root(), [&](Window w) {
            if (full == None && s.resName(w) == programName() && s.isViewable(w) && s.geometry(w) == QRect(0, 0, kScreenW, kScreenH))
                full = w;
        });
        return full != None;
    })) << "no window covers the screen";
    // Topmost and full screen: it covers the tray host's panel too.
    Window frame = full;
    for (Window w = full; w != s.root() && w != None;) {
        Window r, parent, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(s.dpy, w, &r, &parent, &kids, &n);
        if (kids)
            XFree(kids);
        if (!s.netWmState(w).isEmpty())
            frame = w;
        w = parent;
    }
    const QStringList state = s.netWmState(frame);
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.join(' ').toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"))) << state.join(' ').toStdString();

    // 400 x 250 fits the 800 x 600 screen as it is, centred at (200, 175); black all around, the
    // tray host's panel included. The window manager may take a moment to stack it.
    const QRect picture(200, 175, 400, 250);
    auto wrongPixel = [&](const QImage& shot) -> QString {
        for (int y = 0; y < kScreenH; y += 5)
            for (int x = 0; x < kScreenW; x += 5) {
                const QRgb c = shot.pixel(x, y);
                if (picture.contains(x, y) ? !isRed(c) : !isBlack(c))
                    return QStringLiteral("%1,%2 is #%3").arg(x).arg(y).arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
            }
        return {};
    };
    QImage shot;
    waitFor([&] {
        shot = s.screenshot();
        return wrongPixel(shot).isEmpty();
    });
    EXPECT_EQ(wrongPixel(shot), QString());
    shot.save(s.home.filePath(QStringLiteral("fullscreen.png")));

    s.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitFor([&] { return !s.isViewable(full); })) << "Esc did not end the show";
    EXPECT_TRUE(s.isViewable(s.mainWindow()));
    EXPECT_EQ(s.program.state(), QProcess::Running);
}

TEST_F(DesktopX11NoTray, WithoutATrayHostTheProgramRunsAndMinimisingKeepsTheWindow)
{
    const Window main = s.mainWindow();
    EXPECT_EQ(s.trayOwner(), Window(None));
    s.xdotool({QStringLiteral("windowminimize"), QString::number(main)});
    // Iconic, not withdrawn: without an icon nothing else could bring it back.
    EXPECT_TRUE(waitFor([&] { return s.wmState(main) == 3; }));
    QThread::msleep(300);
    EXPECT_EQ(s.wmState(main), 3);
    EXPECT_EQ(s.program.state(), QProcess::Running);
}
