#pragma once
// frmZoomView: the full-screen zoom viewer. A maximised, modal window that shows the main view's
// picture in its own engine instance (ZoomImage) at sixteen zoom steps, scrolls with the arrow keys
// and reads out the colour and position under the mouse.
#include "ZoomSteps.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;

namespace vv {

class AppState;
class FirstPartAhead;
class ImageEngine;
class PanelBar;
class checkjpg;

class frmZoomView : public QMainWindow {
    Q_OBJECT
public:
    // Made by the viewers' owner: the state gives the program folder and the shown entry, the
    // engine window the main view's picture facts.
    frmZoomView(AppState& state, checkjpg& engineWindow);

    // Hides the window and ends a modal wait; its owner then forgets it and deletes it (the next
    // use loads afresh).
    void unload();

    // ZoomImage takes the main view's picture: the whole picture with its edits, or, when its
    // file has gone or changed since it was loaded, the picture the view holds as it is. Either
    // way it stands for a picture of the stored size (zoom 1 shows that size). Where the file is
    // decoded again, the first view comes first and the rest follows (ImageEngine::takeWholePictureOf).
    // `ahead` may hold that first view decoded already.
    void takePictureOf(const ImageEngine& view, FirstPartAhead* ahead = nullptr);
    // How far past the picture's place on the screen the first part decoded reaches: scrolls
    // that short show at once.
    static constexpr int kFirstViewMargin = 120;
    // Shows the window modally; returns when it has been closed.
    void showModal();

    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void mnuZoomLevel_Click(int index);
    void tlbZoom_ButtonClick(int button);
    void mnuZoomToolbar_Click();
    void mnuViewFullScreen_Click();
    void mnuPictureCloseViewer_Click();
    void cmdZoomDown_Click();
    void ZoomImage_KeyDown(int keyCode, int shift);
    void ZoomImage_MouseMove(int button, int shift, double x, double y);
    // Fills panels 3, 4 and 5 for a file: the shown picture's size and depth, the file's length,
    // the zoom.
    void ShowImageNailInfo(const QString& path);

    // State of the window (reset when it is loaded again).
    QString ZoomFileName;
    bool FullScreen = false;
    static QString SavedCaption; // kept across loads, as long as the program runs

    // Controls.
    QWidget* client = nullptr;
    QToolBar* tlbZoom = nullptr;
    ImageEngine* ZoomImage = nullptr;
    QLabel* Picture1 = nullptr;         // the cover of the zoom-down animation
    QPushButton* cmdZoomDown = nullptr; // hidden, as designed
    PanelBar* StatusBar1 = nullptr;
    QMenu* mnuPicture = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuZoom = nullptr;
    QAction* mnuPictureCloseViewer = nullptr;
    QAction* mnuZoomToolbar = nullptr;
    QAction* mnuViewFullScreen = nullptr;
    QAction* mnuZoomLevel[zoomview::kZoomSteps + 1] = {}; // 1..16
    // Toolbar button 1..17 (1 is Exit; b shows zoom item b - 1).
    QToolButton* toolbarButton(int button) const;

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void buildMenus();
    void buildToolbar();
    void layoutControls();
    QAction* buttons_[zoomview::kZoomSteps + 2] = {}; // 1..17
    bool inResize_ = false;
    bool unloaded_ = false;
    AppState& state_;
    checkjpg& engineWindow_;
};

} // namespace vv
