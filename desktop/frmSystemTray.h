#pragma once
// frmSystemTray: the hidden window that owns the tray icon and its two pop-up menus. The left
// button's menu drives the picture list and the slide show, the right button's the main window;
// a double click brings the main window back, maximised. Without a tray host there is no icon,
// and the main window is then not hidden when it is minimised.
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace vv {

class AppState;
class CommandTable;
class Dekora2;
class PictureDisplay;
class SlideShow;

class frmSystemTray : public QWidget {
    Q_OBJECT
public:
    // Made by the desktop, which owns it; the menus act on the main window, the picture display
    // and the slide show, and run the other windows' commands by name.
    frmSystemTray(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display, SlideShow& show);
    ~frmSystemTray() override;

    // True while the icon is shown in a tray.
    bool iconShown() const;
    // The icon goes at once (the window itself is unloaded by its owner, later: a menu of ours
    // may be the caller).
    void removeIcon();

    // The tip the icon shows.
    static QString tipText() { return QStringLiteral("Morvane-Software Vistrel-View 2001"); }

    // Adds the icon (each activation adds it again; start-up activates the window once).
    void Form_Activate();
    // The icon's mouse messages, numbered as the old notification area sent them:
    // 0x201 left button down (left menu), 0x203 left double click (main window back, maximised),
    // 0x204 right button down (right menu); anything else does nothing.
    void Form_MouseMove(int message);
    // The menus' enabled states, as each pop-up sets them before it shows.
    void updateLeftMenu();
    void updateRightMenu();

    QSystemTrayIcon* trayIcon = nullptr;

    QMenu* mnuLPopup = nullptr;     // "Pop Up Menu Left"
    QAction* mnuLoadList = nullptr;
    QAction* mnuSaveList = nullptr;
    QAction* mnuFullScreenSlideShow = nullptr;
    QAction* mnuSlideShowInterval = nullptr;
    QAction* mnuPreviousImage = nullptr;
    QAction* mnuNextImage = nullptr;

    QMenu* mnuPopUpSys = nullptr;   // "Pop Up Menu Right"
    QAction* mnuRestore = nullptr;
    QAction* mnuMaximize = nullptr;
    QAction* mnuMinimize = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuAbout = nullptr;

protected:
    void showEvent(QShowEvent*) override;

private:
    void buildMenus();
    // The main window's state as the menus read it: 0 normal, 1 minimised, 2 maximised.
    int mainWindowState() const;
    AppState& state_;
    CommandTable& commands_;
    QPointer<Dekora2> main_; // the exit deletes the main window before the desktop goes
    PictureDisplay& display_;
    SlideShow& show_;
    void popUp(QMenu* menu);
    void openPendingMenu();
    QTimer* leftClick_ = nullptr;   // waits out a possible double click before the left menu
    bool leftMenuDue_ = false;      // a single click's left menu is still to open
    // A menu asked for while the desktop has yet to report that the window just minimised lost
    // the focus (see popUp), and the longest it waits for that report.
    QMenu* pendingMenu_ = nullptr;
    QPoint pendingAt_;
    QTimer* focusSettle_ = nullptr;
};

} // namespace vv
