#include "frmSlideShowFullScreen.h"

#include "Decode.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "PixelOps.h"
#include "Transitional.h"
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

namespace {
frmSlideShowFullScreen* g_window = nullptr;
}

// ---------------------------------------------------------------- picImage

FullScreenPicture::FullScreenPicture(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FullScreenPicture::setImgPicture(const QImage& picture)
{
    picture_ = picture;
    scaled_ = QImage();
    update();
}

void FullScreenPicture::setImgRect(const QRectF& rect)
{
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
    const int w = int(std::ceil(rect_.width())), h = int(std::ceil(rect_.height()));
    // Scaled once per frame with area averaging; repaints only copy it.
    if (scaled_.isNull())
        scaled_ = picture_.size() == QSize(w, h) ? picture_ : scaledTo(picture_, w, h);
    if (!scaled_.isNull())
        p.drawImage(rect_.topLeft(), scaled_);
}

// ---------------------------------------------------------------- the window

frmSlideShowFullScreen* frmSlideShowFullScreen::instance()
{
    if (!g_window)
        g_window = new frmSlideShowFullScreen();
    return g_window;
}

bool frmSlideShowFullScreen::isLoaded()
{
    return g_window != nullptr;
}

void frmSlideShowFullScreen::unload()
{
    if (!g_window)
        return;
    g_window->hide();
    g_window->deleteLater();
    g_window = nullptr;
}

frmSlideShowFullScreen::frmSlideShowFullScreen()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Topmost is a window hint that must be in place before the first show.
    setObjectName(QStringLiteral("frmSlideShowFullScreen"));
    setWindowTitle(QString());
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    picImage = new FullScreenPicture(this);
    picImage->setObjectName(QStringLiteral("picImage"));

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
    if (!stored.isEmpty()) {
        const QSize fitted = fitSize(stored.width(), stored.height(), picImage->width(), picImage->height());
        picImage->setImgRect(centredIn(fitted, picImage->width(), picImage->height()));
    }
}

void frmSlideShowFullScreen::showOnMainScreen()
{
    QScreen* screen = Dekora2::isLoaded() ? Dekora2::instance()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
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
    if (Dekora2::isLoaded() && transitional::state().fullScreenShowOn())
        SlideShow::instance()->mnuSlideShowFullScreen_Click();
    hide();
}

void frmSlideShowFullScreen::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmSlideShowFullScreen::closeEvent(QCloseEvent* e)
{
    e->ignore();
    cmdClose_Click();
}

void frmSlideShowFullScreen::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        cmdClose_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmSlideShowFullScreen::mouseReleaseEvent(QMouseEvent* e)
{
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

// ---------------------------------------------------------------- the frame

QImage fullScreenPicture(QSize fitted)
{
    ImageEngine* engine = viewEngine();
    const QImage& held = engine->heldPicture();
    if (held.isNull())
        return {};
    if (engine->isReduced() && !fitted.isEmpty() && (held.width() < fitted.width() || held.height() < fitted.height())) {
        // The view holds a pane-size decode; the screen wants more of the file (with its edits).
        const QImage edited = engine->editedPicture(fitted);
        if (!edited.isNull())
            return edited;
    }
    return held;
}

void DrawFullScreenSlide()
{
    frmSlideShowFullScreen* f = frmSlideShowFullScreen::instance();
    const QString path = Dekora2::instance()->LstRight->selectedText();
    const int bw = f->picImage->width();
    const int bh = f->picImage->height();
    f->picImage->setImgVisible(false);
    transitional::state().CurrentFile = path;
    const PictureInfo info = GetImageInfo();
    const int w = info.width, h = info.height;
    transitional::state().ColorDepth = info.colorDepth;
    const QSize fitted = (w > 0 && h > 0) ? fitSize(w, h, bw, bh) : QSize();
    f->picImage->storedSize = fitted.isEmpty() ? QSize() : QSize(w, h);
    f->picImage->setImgPicture(fitted.isEmpty() ? QImage() : fullScreenPicture(fitted));
    f->picImage->setImgRect(fitted.isEmpty() ? QRectF() : centredIn(fitted, bw, bh));
    f->lblFileName->setText(transitional::state().CurrentFile);
    f->picImage->setImgVisible(true);
}

} // namespace vv
