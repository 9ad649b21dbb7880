#pragma once
// Dekora2: the main window. Its client area is laid out by hand from the design's twips, so a
// hidden toolbar or status bar leaves its band empty.
#include <QImage>
#include <QMainWindow>
#include <QRectF>

#include "MenuTable.h"

class QAction;
class QLabel;
class QPushButton;

namespace vv {

class AppState;
class Catalogue;
class CommandTable;
class StatusBar1;
class Toolbar1;
class ListBox;

// The client area: draws the chosen gradient bands or the alternate background picture.
class ClientArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    int gradient = 0;           // 0 plain, 1..7
    QImage alternatePicture;    // shown from the top-left corner while set

protected:
    void paintEvent(QPaintEvent*) override;
};

// Picture1: the picture pane; it draws Image1, the shown picture, stretched to Image1's
// rectangle (which keeps half pixels when centred).
class PicturePane : public QWidget {
    Q_OBJECT
public:
    explicit PicturePane(QWidget* parent = nullptr);
    // `shown`, when given, is the picture already scaled to the size it will be shown at.
    void setImage1Picture(const QImage& picture, const QImage& shown = QImage());
    const QImage& image1Picture() const { return picture_; }
    void setImage1Rect(const QRectF& rect);
    QRectF image1Rect() const { return rect_; }
    void setImage1Visible(bool visible);
    bool image1Visible() const { return visible_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const QImage& shownPicture();
    QImage picture_;
    QImage scaled_;      // picture_ at the size it is shown, made once per change
    QRectF rect_;
    bool visible_ = true;
};

class Dekora2 : public QMainWindow {
    Q_OBJECT
public:
    // Made by the catalogue, which owns it; it shows the state and registers its commands.
    Dekora2(AppState& state, CommandTable& commands, Catalogue& owner);
    ~Dekora2() override;

    // Whether the window is loaded: the exit's unload marks it unloaded at once, while the object
    // lives on with its owner.
    bool isLoaded() const;

    // The exit's unload: the window hides, and closes from now on without a close request.
    void unloading();

    // Start-up: returns false when another instance runs (nothing was shown).
    bool Form_Load(const QString& commandLine);
    void Form_Activate();
    void Form_Resize();
    void mnuFileExit_Click();
    void mnuEditZoomLevel_Click(int index);
    void mnuEditToolBar_Click();
    void mnuEditStatusBar_Click();
    void Toolbar1_ButtonClick(const QString& key);
    void zoomStep(int delta);
    // Marks the zoom item of that step (1..11) alone.
    void showZoomStep(int step);
    void refreshFromEngine();
    // Stops a running slide show.
    void stopSlideShow();
    // Paints gradient 1..7, or clears the drawing (index 0 with clear).
    void setGradient(int index, bool clear);
    void setAlternateBackground(const QImage& picture);
    // Where minimising hides the window: only while a tray icon can bring it back.
    bool hideWhenMinimised() const;
    // Shows the window in that state (normal or maximised), also when minimising has hidden it.
    void showInState(Qt::WindowState state);
    // Minimises the window, or hides it where minimising hides it.
    void minimise();
    // The state as the tray menus read it: 0 normal, 1 minimised (or hidden), 2 maximised.
    int mainWindowState() const;

    // The tallest pane (twips) whose left column still ends above the title band, for a window of
    // that outer height.
    double paneHeightRoom(double outerHeightTwips) const;
    // Outer size of the window in twips: the client area plus fixed frame constants.
    int outerWidthTwips() const;
    int outerHeightTwips() const;

    // Controls (names as the rest of the program refers to them).
    ClientArea* client = nullptr;
    PicturePane* Picture1 = nullptr;
    vv::StatusBar1* StatusBar1 = nullptr;
    vv::Toolbar1* Toolbar1 = nullptr;   // at the top of the client area
    QLabel* lblSelectionList = nullptr;
    ListBox* LstLeft = nullptr;
    QPushButton* cmdRightOne = nullptr;
    QPushButton* cmdLeftOne = nullptr;
    QPushButton* cmdRightAll = nullptr;
    QPushButton* cmdLeftAll = nullptr;
    QLabel* lblCountLabel = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblItemUseLabel = nullptr;
    QLabel* CurrentPicture = nullptr;
    QLabel* lblDisplayList = nullptr;
    ListBox* LstRight = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QLabel* txtPrgTitle = nullptr;

    MenuTree menus;

    bool AlreadyActivated = false;
    QString commandLine() const { return commandLine_; }

    // Frame constants: a caption, a menu bar and borders around the client area.
    static constexpr int kFrameWidthPx = 8;
    static constexpr int kFrameHeightPx = 51;

protected:
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void buildControls();
    void buildMenus();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Form_QueryUnload(QCloseEvent* event);
    void LstRight_Click();

    AppState& state_;
    CommandTable& commands_;
    Catalogue& owner_;
    QString commandLine_;
    bool exiting_ = false;
    bool inResize_ = false;
    bool leftPreviewed_ = false; // the current click on the selection list has previewed already
};

} // namespace vv
