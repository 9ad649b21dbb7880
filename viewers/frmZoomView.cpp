#include "frmZoomView.h"

#include "EngineWindow.h"
#include "ImageEngine.h"
#include "AppState.h"
#include "PanelBar.h"
#include "badges.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace vv {

using namespace zoomview;

QString frmZoomView::SavedCaption;

void frmZoomView::unload()
{
    if (std::exchange(unloaded_, true))
        return;
    hide();
    emit unloaded(); // the owner deletes it later: a handler of the window may still be on the stack
}

frmZoomView::frmZoomView(AppState& state, checkjpg& engineWindow)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , state_(state)
    , engineWindow_(engineWindow)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - Full Screen Zoom Viewer"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9.75);
    setFont(arial);
    client = new QWidget(this);
    setCentralWidget(client);

    ZoomImage = new ImageEngine(client);
    QPalette black = ZoomImage->palette();
    black.setColor(QPalette::Window, Qt::black);
    ZoomImage->setPalette(black);
    connect(ZoomImage, &ImageEngine::KeyDown, this, &frmZoomView::ZoomImage_KeyDown);
    connect(ZoomImage, &ImageEngine::MouseMove, this, &frmZoomView::ZoomImage_MouseMove);

    Picture1 = new QLabel(client);
    Picture1->hide();
    cmdZoomDown = new QPushButton(QStringLiteral("Zoom Down"), client);
    cmdZoomDown->hide();
    connect(cmdZoomDown, &QPushButton::clicked, this, &frmZoomView::cmdZoomDown_Click);

    StatusBar1 = new PanelBar({90, 200, 100, 125, 90, 150}, client);
    StatusBar1->setPanelText(1, QStringLiteral("Current Image:"));
    StatusBar1->setPanelToolTip(1, QStringLiteral("Current Image:"));

    buildToolbar();
    buildMenus();
    resize(1024, 700); // until the first show maximises it
    layoutControls();
}

void frmZoomView::buildToolbar()
{
    tlbZoom = new QToolBar(client);
    tlbZoom->setMovable(false);
    tlbZoom->setFloatable(false);
    tlbZoom->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbZoom->setIconSize(QSize(24, 24));
    for (int b = 1; b <= kZoomSteps + 1; ++b) {
        const QString caption = b == 1 ? QStringLiteral("Exit") : buttonCaption(b - 1);
        QAction* a = tlbZoom->addAction(toolbarIcon(b == 1 ? QStringLiteral("Exit") : QStringLiteral("zoom")), caption);
        a->setToolTip(b == 1 ? QStringLiteral("Exit Zoom Viewer") : buttonToolTip(b - 1));
        connect(a, &QAction::triggered, this, [this, b] { tlbZoom_ButtonClick(b); });
        if (QWidget* w = tlbZoom->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus); // the arrow keys stay with the picture
        buttons_[b] = a;
    }
}

void frmZoomView::buildMenus()
{
    mnuPicture = menuBar()->addMenu(QStringLiteral("&Picture"));
    mnuPictureCloseViewer = mnuPicture->addAction(QStringLiteral("&Close Viewer"));
    mnuPictureCloseViewer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(mnuPictureCloseViewer, &QAction::triggered, this, &frmZoomView::mnuPictureCloseViewer_Click);

    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuZoomToolbar = mnuView->addAction(QStringLiteral("&Zoom Toolbar"));
    mnuZoomToolbar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuZoomToolbar->setCheckable(true);
    mnuZoomToolbar->setChecked(true);
    connect(mnuZoomToolbar, &QAction::triggered, this, &frmZoomView::mnuZoomToolbar_Click);
    mnuViewFullScreen = mnuView->addAction(QStringLiteral("&Full Screen"));
    mnuViewFullScreen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuViewFullScreen->setVisible(false); // hidden in the design; nothing shows it
    connect(mnuViewFullScreen, &QAction::triggered, this, &frmZoomView::mnuViewFullScreen_Click);

    mnuZoom = menuBar()->addMenu(QStringLiteral("&Zoom"));
    for (int i = 1; i <= kZoomSteps; ++i) {
        QAction* a = mnuZoom->addAction(stepCaption(i));
        if (const int key = stepShortcutKey(i))
            a->setShortcut(QKeySequence(key));
        a->setCheckable(true);
        a->setChecked(i == 4);
        // The handler owns the marks: a refused step leaves them as they were.
        connect(a, &QAction::triggered, this, [this, i, a](bool checked) {
            a->setChecked(!checked);
            mnuZoomLevel_Click(i);
        });
        mnuZoomLevel[i] = a;
    }
}

QToolButton* frmZoomView::toolbarButton(int button) const
{
    if (button < 1 || button > kZoomSteps + 1)
        return nullptr;
    return qobject_cast<QToolButton*>(tlbZoom->widgetForAction(buttons_[button]));
}

void frmZoomView::Form_Load()
{
    setWindowIcon(appIcon());
    if (!state_.AppPath.isEmpty())
        QDir::setCurrent(state_.AppPath);
}

void frmZoomView::takePictureOf(const ImageEngine& view, FirstPartAhead* ahead)
{
    // The viewer opens at 100 % on the top-left corner, maximised: the picture's place is the
    // screen's free area below the menus and the toolbar and above the status bar (a frame only
    // makes it smaller). That corner, with room for a few arrow-key steps, is decoded first, the
    // rest meanwhile.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize free = s ? s->availableGeometry().size() : QSize(1920, 1080);
    const int chrome = menuBar()->sizeHint().height() + (tlbZoom->isVisibleTo(this) ? tlbZoom->sizeHint().height() : 0)
                       + StatusBar1->sizeHint().height();
    const QSize firstView(free.width(), std::max(1, free.height() - chrome));
    ZoomImage->takeWholePictureOf(view, firstView + QSize(kFirstViewMargin, kFirstViewMargin), ahead);
}

void frmZoomView::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    // Maximised; a window manager may ignore the state, so the size is the screen's as well.
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    Form_Activate();
    QEventLoop loop;
    connect(this, &frmZoomView::unloaded, &loop, &QEventLoop::quit);
    loop.exec();
}

void frmZoomView::Form_Activate()
{
    setWindowIcon(appIcon());
    layoutControls();
    ZoomImage->setZoom(1.0);
    ZoomImage->setFocus();
    ZoomFileName = state_.CurrentFile;
    ShowImageNailInfo(ZoomFileName);
}

void frmZoomView::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void frmZoomView::Form_Resize()
{
    if (inResize_)
        return;
    inResize_ = true;
    // The window stays maximised: never restored, never minimised.
    if (isVisible() && !(windowState() & Qt::WindowMaximized))
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    layoutControls();
    inResize_ = false;
}

void frmZoomView::layoutControls()
{
    const int w = client->width(), h = client->height();
    const int barHeight = tlbZoom->sizeHint().height();
    const int statusHeight = StatusBar1->sizeHint().height();
    tlbZoom->setGeometry(0, 0, w, barHeight);
    StatusBar1->setGeometry(0, h - statusHeight, w, statusHeight);
    const int top = tlbZoom->isHidden() ? 0 : barHeight;
    ZoomImage->setGeometry(0, top, w, std::max(0, h - statusHeight - top));
}

void frmZoomView::mnuZoomLevel_Click(int index)
{
    if (index < 1 || index > kZoomSteps)
        return;
    const double remembered = ZoomImage->Zoom();
    if (!ZoomImage->setZoom(stepFactor(index))) {
        platform::messageBox(this, {tooLargeMessage(remembered, index), QMessageBox::NoIcon, QMessageBox::Ok});
        ZoomImage->setZoom(remembered);
        return;
    }
    for (int i = 1; i <= kZoomSteps; ++i)
        mnuZoomLevel[i]->setChecked(i == index);
    ShowImageNailInfo(ZoomFileName);
}

void frmZoomView::tlbZoom_ButtonClick(int button)
{
    if (button == 1) {
        unload();
        return;
    }
    mnuZoomLevel_Click(button - 1);
}

void frmZoomView::mnuZoomToolbar_Click()
{
    tlbZoom->setHidden(!tlbZoom->isHidden());
    mnuZoomToolbar->setChecked(!tlbZoom->isHidden());
    Form_Resize();
}

void frmZoomView::mnuViewFullScreen_Click()
{
    FullScreen = !FullScreen;
    if (FullScreen) {
        SavedCaption = windowTitle();
        setWindowTitle(QString());
    } else {
        setWindowTitle(SavedCaption);
    }
    for (QMenu* m : {mnuPicture, mnuView, mnuZoom})
        m->menuAction()->setVisible(!FullScreen);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmZoomView::mnuPictureCloseViewer_Click()
{
    unload();
}

void frmZoomView::cmdZoomDown_Click()
{
    // The cover shows the last frame while the control draws the next one.
    Picture1->setGeometry(ZoomImage->geometry());
    Picture1->setPixmap(ZoomImage->grab());
    Picture1->show();
    Picture1->raise();
    // The counter runs in single precision, so from 10 it stops near 1.0099, as designed.
    for (float counter = float(ZoomImage->Zoom()); counter >= 1.0f; counter -= 0.01f) {
        ZoomImage->setZoom(counter);
        Picture1->setPixmap(ZoomImage->grab());
        StatusBar1->setPanelText(5, zoomPanel(ZoomImage->Zoom()));
        Picture1->repaint();
        StatusBar1->repaint();
    }
    Picture1->hide();
}

void frmZoomView::ZoomImage_KeyDown(int keyCode, int)
{
    const ScrollPosition to = scrolledByKey(keyCode, {ZoomImage->ScrollX(), ZoomImage->ScrollY()}, ZoomImage->ScrollMaxX(),
                                            ZoomImage->ScrollMaxY());
    if (to.x != ZoomImage->ScrollX())
        ZoomImage->setScrollX(to.x);
    if (to.y != ZoomImage->ScrollY())
        ZoomImage->setScrollY(to.y);
}

void frmZoomView::ZoomImage_MouseMove(int, int, double x, double y)
{
    // One pixel query and two scroll reads: nothing is loaded or drawn here.
    StatusBar1->setPanelText(2, colourPanel(ZoomImage->Point(x, y)));
    StatusBar1->setPanelText(6, locationPanel(ZoomImage->ScrollX(), ZoomImage->ScrollY(), x, y));
}

void frmZoomView::ShowImageNailInfo(const QString& path)
{
    // The facts of the picture shown, which is the main view's.
    const PictureInfo info = GetImageInfo(engineWindow_.Picture1);
    StatusBar1->setPanelText(3, sizePanel(info.width, info.height, int(info.colorDepth)));
    // A name that is no readable file has no length: the panel then shows none.
    const QFileInfo file(path);
    StatusBar1->setPanelText(4, fileSizePanel(!path.isEmpty() && file.isFile() ? file.size() : 0));
    StatusBar1->setPanelText(5, zoomPanel(ZoomImage->Zoom()));
}

void frmZoomView::closeEvent(QCloseEvent* e)
{
    // The window has no close box; a close from the window manager (a key, the session)
    // closes the viewer like its own command.
    e->accept();
    unload();
}

} // namespace vv
