#include "frmSystemTray.h"

#include "AppState.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "PictureDisplay.h"
#include "SlideShow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace vv {

int frmSystemTray::mainWindowState() const
{
    return main_ ? main_->mainWindowState() : 0;
}

void frmSystemTray::removeIcon()
{
    if (trayIcon) {
        trayIcon->hide();
        state_.trayIconShown = false;
        trayIcon->deleteLater();
        trayIcon = nullptr;
    }
}

bool frmSystemTray::iconShown() const
{
    return trayIcon && trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

frmSystemTray::frmSystemTray(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display,
                             SlideShow& show)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::X11BypassWindowManagerHint)
    , state_(state)
    , commands_(commands)
    , main_(&main)
    , display_(display)
    , show_(show)
{
    // A window of one twip, there only to own the icon and its menus.
    setObjectName(QStringLiteral("frmSystemTray"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(-10, -10, 1, 1);
    buildMenus();

    trayIcon = new QSystemTrayIcon(this);
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            leftMenuDue_ = true;
            leftClick_->start();
            break;
        case QSystemTrayIcon::DoubleClick:
            leftMenuDue_ = false;
            leftClick_->stop();
            Form_MouseMove(0x203);
            break;
        case QSystemTrayIcon::Context:
            Form_MouseMove(0x204);
            break;
        default:
            break;
        }
    });
    // The left menu would take the mouse before the second click of a double click reached the
    // icon, so it opens once a double click can no longer come.
    leftClick_ = new QTimer(this);
    leftClick_->setSingleShot(true);
    leftClick_->setInterval(QApplication::doubleClickInterval());
    // The timer runs on this program's clock, the clicks come with the desktop's: a program that
    // ran late may find the second click waiting behind the timer. The menu opens only once the
    // input already received is handled, and a double click among it takes its place.
    connect(leftClick_, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(this, [this] {
            if (std::exchange(leftMenuDue_, false))
                Form_MouseMove(0x201);
        }, Qt::QueuedConnection);
    });

    // Queued: the toolkit closes its pop-ups only after it has announced the new focus window.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &frmSystemTray::openPendingMenu, Qt::QueuedConnection);
    focusSettle_ = new QTimer(this);
    focusSettle_->setSingleShot(true);
    focusSettle_->setInterval(500);
    connect(focusSettle_, &QTimer::timeout, this, &frmSystemTray::openPendingMenu);
}

frmSystemTray::~frmSystemTray()
{
    // The icon goes with its window.
    state_.trayIconShown = false;
}

void frmSystemTray::buildMenus()
{
    mnuLPopup = new QMenu(QStringLiteral("Pop Up Menu Left"), this);
    mnuLPopup->setObjectName(QStringLiteral("mnuLPopup"));
    mnuLoadList = mnuLPopup->addAction(QStringLiteral("&Load List"));
    mnuSaveList = mnuLPopup->addAction(QStringLiteral("&Save List"));
    mnuLPopup->addSeparator()->setObjectName(QStringLiteral("mnuDiv2"));
    mnuFullScreenSlideShow = mnuLPopup->addAction(QStringLiteral("&Run Full Screen Slide Show"));
    mnuSlideShowInterval = mnuLPopup->addAction(QStringLiteral("Slide Show &Time Interval"));
    mnuLPopup->addSeparator()->setObjectName(QStringLiteral("mnuDiv3"));
    mnuPreviousImage = mnuLPopup->addAction(QStringLiteral("&Previous Image"));
    mnuNextImage = mnuLPopup->addAction(QStringLiteral("&Next Image"));

    mnuPopUpSys = new QMenu(QStringLiteral("Pop Up Menu Right"), this);
    mnuPopUpSys->setObjectName(QStringLiteral("mnuPopUpSys"));
    mnuRestore = mnuPopUpSys->addAction(QStringLiteral("&Restore"));
    mnuMaximize = mnuPopUpSys->addAction(QStringLiteral("Ma&ximize"));
    mnuMinimize = mnuPopUpSys->addAction(QStringLiteral("Mi&nimize"));
    mnuExit = mnuPopUpSys->addAction(QStringLiteral("&Exit"));
    mnuPopUpSys->addSeparator()->setObjectName(QStringLiteral("mnudiv1"));
    mnuAbout = mnuPopUpSys->addAction(QStringLiteral("&About"));

    const std::pair<QAction*, const char*> names[] = {
        {mnuLoadList, "mnuLoadList"}, {mnuSaveList, "mnuSaveList"}, {mnuFullScreenSlideShow, "mnuFullScreenSlideShow"},
        {mnuSlideShowInterval, "mnuSlideShowInterval"}, {mnuPreviousImage, "mnuPreviousImage"},
        {mnuNextImage, "mnuNextImage"}, {mnuRestore, "mnuRestore"}, {mnuMaximize, "mnuMaximize"},
        {mnuMinimize, "mnuMinimize"}, {mnuExit, "mnuExit"}, {mnuAbout, "mnuAbout"}};
    for (const auto& [action, name] : names)
        action->setObjectName(QString::fromLatin1(name));

    // Left menu. Load List, Save List and About run the main menu's commands, also while those
    // items are greyed (the tray offers Save List with an empty display list too).
    connect(mnuLoadList, &QAction::triggered, this, [this] { commands_.run(QStringLiteral("mnuFileLoad")); });
    connect(mnuSaveList, &QAction::triggered, this, [this] { commands_.run(QStringLiteral("mnuFileSave")); });
    connect(mnuFullScreenSlideShow, &QAction::triggered, this, [this] { show_.mnuSlideShowFullScreen_Click(); });
    connect(mnuSlideShowInterval, &QAction::triggered, this, [this] { show_.mnuSlideShowInterval_Click(); });
    connect(mnuPreviousImage, &QAction::triggered, this, [this] { display_.PreviousPicture(); });
    connect(mnuNextImage, &QAction::triggered, this, [this] { display_.NextPicture(); });

    // Right menu.
    connect(mnuRestore, &QAction::triggered, this, [this] {
        if (main_)
            main_->showInState(Qt::WindowNoState);
    });
    connect(mnuMaximize, &QAction::triggered, this, [this] {
        if (main_)
            main_->showInState(Qt::WindowMaximized);
    });
    connect(mnuMinimize, &QAction::triggered, this, [this] {
        if (main_)
            main_->minimise();
    });
    connect(mnuExit, &QAction::triggered, this, [this] { commands_.run(command::Exit); });
    connect(mnuAbout, &QAction::triggered, this, [this] { commands_.run(QStringLiteral("mnuHelpAbout")); });
}

void frmSystemTray::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    Form_Activate();
}

void frmSystemTray::Form_Activate()
{
    if (!trayIcon)
        return;
    trayIcon->setIcon(main_ ? main_->windowIcon() : QApplication::windowIcon());
    trayIcon->setToolTip(tipText());
    // Without a tray host nothing shows; a host that starts later picks the icon up.
    trayIcon->show();
    state_.trayIconShown = true;
}

void frmSystemTray::updateLeftMenu()
{
    const bool any = state_.displayList.count() >= 1;
    for (QAction* a : {mnuFullScreenSlideShow, mnuSlideShowInterval, mnuPreviousImage, mnuNextImage})
        a->setEnabled(any);
    mnuLoadList->setEnabled(true);
    mnuSaveList->setEnabled(true);
}

void frmSystemTray::updateRightMenu()
{
    const int state = mainWindowState();
    mnuRestore->setEnabled(state != 0);
    mnuMaximize->setEnabled(state != 2);
    mnuMinimize->setEnabled(state != 1);
    mnuExit->setEnabled(true);
    mnuAbout->setEnabled(true);
}

void frmSystemTray::popUp(QMenu* menu)
{
    // The window that had the keyboard focus was just minimised or hidden to the tray: the
    // desktop reports the lost focus a moment later (X11: once no other window of ours takes it
    // within 100 ms), and the toolkit then closes every open pop-up menu. A click in between
    // would lose its menu, so the menu opens once that report is in.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus && QGuiApplication::applicationState() == Qt::ApplicationActive
        && (!focus->isVisible() || (focus->windowStates() & Qt::WindowMinimized))) {
        pendingMenu_ = menu;
        pendingAt_ = QCursor::pos();
        focusSettle_->start();
        return;
    }
    menu->popup(QCursor::pos());
}

void frmSystemTray::openPendingMenu()
{
    QMenu* menu = std::exchange(pendingMenu_, nullptr);
    focusSettle_->stop();
    if (menu)
        menu->popup(pendingAt_);
}

void frmSystemTray::Form_MouseMove(int message)
{
    if (!main_)
        return;
    switch (message) {
    case 0x201:
        updateLeftMenu();
        popUp(mnuLPopup);
        break;
    case 0x203: {
        Dekora2* w = main_.data();
        w->showInState(Qt::WindowMaximized);
        w->raise();
        w->activateWindow();
        break;
    }
    case 0x204:
        updateRightMenu();
        popUp(mnuPopUpSys);
        break;
    default:
        break;
    }
}

} // namespace vv
