#pragma once
// frmSlideShowFullScreen: the full-screen slide show's window. Black, borderless, above all other
// windows, covering the main window's screen; each step of the show draws the shown picture in
// it, fitted and centred. A click anywhere or Esc ends the show; closing it only ever ends the
// show.
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vv {

class AppState;
class Dekora2;
class SlideShow;

// picImage: the black box that covers the window; it draws imgImage, the picture stretched over
// imgImage's rectangle (which keeps half pixels when centred).
class FullScreenPicture : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenPicture(QWidget* parent = nullptr);
    void setImgPicture(const QImage& picture);
    const QImage& imgPicture() const { return picture_; }
    void setImgRect(const QRectF& rect);
    QRectF imgRect() const { return rect_; }
    void setImgVisible(bool visible);
    bool imgVisible() const { return visible_; }
    // The picture's own size, from which imgImage's rectangle is fitted to this box.
    QSize storedSize;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    QImage scaled_;   // picture_ at its shown size, made once per frame
    QRectF rect_;
    bool visible_ = false;
};

class frmSlideShowFullScreen : public QWidget {
    Q_OBJECT
public:
    // Made by the desktop, which owns it with the show whose toggle ends it.
    frmSlideShowFullScreen(AppState& state, Dekora2& main, SlideShow& show);

    // Shows the window over the whole screen of the main window, raised and active.
    void showOnMainScreen();
    // Every activation: topmost again, and the box laid over the whole window.
    void Form_Activate();
    // Ends the full-screen show (only ever ends it), then hides the window.
    void cmdClose_Click();

    FullScreenPicture* picImage = nullptr;
    QLabel* lblFileName = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void changeEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void layOut();
    AppState& state_;
    QPointer<Dekora2> main_; // the exit deletes the main window before the desktop goes
    SlideShow& show_;
};

} // namespace vv
