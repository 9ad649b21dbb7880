/*
 * Provides the full-screen slide-show window and the widget that draws its picture. The slide show
 * gives FullScreenPicture a picture, its stored size and a target rectangle. The widget paints
 * black and draws the picture scaled once to that rectangle, keeping the scaled copy until the
 * picture or the rectangle changes. The frameless, topmost window covers the main window's screen,
 * and layOut fits the stored size again on every resize, show and activation. Escape, a close
 * request, a click and a double click all go through cmdClose_Click.
 */
#include "frmSlideShowFullScreen.h"

#include "AppState.h"
#include "Dekora2.h"
#include "PixelOps.h"
#include "SlideShow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace vv {

// ---------------------------------------------------------------- picImage

FullScreenPicture::FullScreenPicture(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent fills the whole widget black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FullScreenPicture::setImgPicture(const QImage& picture)
{
    picture_ = picture;
    // Dropping the cached copy makes the next paint scale the new picture.
    scaled_ = QImage();
    update();
}

void FullScreenPicture::setImgRect(const QRectF& rect)
{
    // An unchanged rectangle keeps the cache, so a layOut on activation at the same size does not
    // scale again.
    if (rect != rect_)
        scaled_ = QImage();
    rect_ = rect;
    update();
}

void FullScreenPicture::setImgVisible(bool visible)
{
    visible_ = visible;
    update();
}

void FullScreenPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!visible_ || picture_.isNull() || rect_.isEmpty())
        return;
    // Rounds up, so a rectangle 799.5 wide is drawn 800 pixels wide.
    const int w = int(std::ceil(rect_.width())), h = int(std::ceil(rect_.height()));
    // Scaled once per frame with area averaging; repaints only copy it.
    if (scaled_.isNull())
        scaled_ = picture_.size() == QSize(w, h) ? picture_ : scaledTo(picture_, w, h);
    if (!scaled_.isNull())
        p.drawImage(rect_.topLeft(), scaled_);
}

// ---------------------------------------------------------------- the window

frmSlideShowFullScreen::frmSlideShowFullScreen(AppState& state, Dekora2& main, SlideShow& show)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , state_(state)
    , main_(&main)
    , show_(show)
{
    // Topmost is a window hint that must be in place before the first show.
    setObjectName(QStringLiteral("frmSlideShowFullScreen"));
    setWindowTitle(QString());
    // Closing this window never ends the application, even if it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    // Strong focus lets the window receive Escape.
    setFocusPolicy(Qt::StrongFocus);

    picImage = new FullScreenPicture(this);
    picImage->setObjectName(QStringLiteral("picImage"));

    // The label and the button are children of the picture widget and start hidden.
    lblFileName = new QLabel(picImage);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileName->setTextFormat(Qt::PlainText);
    QFont arial(QStringLiteral("Arial"));
    arial.setStyleHint(QFont::SansSerif);
    arial.setPixelSize(13); // 9.75 points at 96 dots per inch
    lblFileName->setFont(arial);
    QPalette lp = lblFileName->palette();
    lp.setColor(QPalette::Window, Qt::black);
    lp.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    lblFileName->setPalette(lp);
    lblFileName->setAutoFillBackground(true);
    lblFileName->hide();

    cmdClose = new QPushButton(QStringLiteral("&Close"), picImage);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->hide();
    connect(cmdClose, &QPushButton::clicked, this, &frmSlideShowFullScreen::cmdClose_Click);
}

void frmSlideShowFullScreen::layOut()
{
    picImage->setGeometry(0, 0, width(), height());
    lblFileName->setGeometry(0, 0, width(), lblFileName->sizeHint().height());
    lblFileName->hide();
    // A window manager may size the window after a frame was drawn: the frame is fitted again.
    const QSize stored = picImage->storedSize;
    // The stored size is empty until a frame has been drawn; until then the rectangle is left
    // alone.
    if (!stored.isEmpty()) {
        const QSize fitted = fitSize(stored.width(), stored.height(), picImage->width(), picImage->height());
        picImage->setImgRect(centredIn(fitted, picImage->width(), picImage->height()));
    }
}

void frmSlideShowFullScreen::showOnMainScreen()
{
    // Uses the main window's screen, then the primary screen. With neither, the window goes full
    // screen wherever it already is.
    QScreen* screen = main_ ? main_->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The native window must exist before a screen can be set on it.
        if (!windowHandle())
            create();
        windowHandle()->setScreen(screen);
        setGeometry(screen->geometry());
    }
    layOut();
    showFullScreen();
    raise();
    activateWindow();
}

void frmSlideShowFullScreen::Form_Activate()
{
    raise(); // stays above the other windows by its hint; raised again on every activation
    layOut();
}

void frmSlideShowFullScreen::cmdClose_Click()
{
    // Only ever ends the show: the full-screen toggle would start it again were it not running.
    if (main_ && state_.fullScreenShowOn())
        show_.mnuSlideShowFullScreen_Click();
    // Hides the window even when the full-screen show was already off.
    hide();
}

void frmSlideShowFullScreen::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Runs only when this window gains activation, not when it loses it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmSlideShowFullScreen::closeEvent(QCloseEvent* e)
{
    // Ignoring the close keeps the window object alive; cmdClose_Click hides it instead.
    e->ignore();
    cmdClose_Click();
}

void frmSlideShowFullScreen::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        cmdClose_Click();
        return;
    }
    // Any key other than Escape goes to the base class handler.
    QWidget::keyPressEvent(e);
}

void frmSlideShowFullScreen::mouseReleaseEvent(QMouseEvent* e)
{
    // A release inside the window closes it; a press dragged outside before release does not.
    if (rect().contains(e->position().toPoint()))
        cmdClose_Click();
}

void frmSlideShowFullScreen::mouseDoubleClickEvent(QMouseEvent*)
{
    cmdClose_Click();
}

void frmSlideShowFullScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layOut();
}

void frmSlideShowFullScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    layOut();
}

} // namespace vv
