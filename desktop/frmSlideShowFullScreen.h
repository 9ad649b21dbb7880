#pragma once
// frmSlideShowFullScreen: the full-screen slide show's window. Black, borderless, above all other
// windows, covering the main window's screen; each step of the show draws the shown picture in
// it, fitted and centred. A click anywhere or Esc ends the show; closing it only ever ends the
// show.
#include <QImage>
#include <QRectF>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vv {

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
    static frmSlideShowFullScreen* instance();
    static bool isLoaded();
    static void unload();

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
    frmSlideShowFullScreen();
    void layOut();
};

// Draws the picture the main view's engine holds in the full-screen window, fitted (the main
// view's fit rule, without zoom) and centred on black; CurrentFile becomes the display list's
// selected entry.
void DrawFullScreenSlide();

// The picture to draw for a box: the held picture, or, when that is a reduced decode smaller than
// the fitted size, the file decoded again to cover the fitted size (edited pictures are always
// held at full size, so their edits stay).
QImage fullScreenPicture(QSize fitted);

} // namespace vv
