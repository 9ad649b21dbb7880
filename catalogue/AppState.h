#pragma once
// The program's state, without any window: the display and selection lists, what the main view
// shows, the settings values, the slide-show settings, the program folder and the search's
// flags. The windows show it and change it through its members; where a window shows a value
// (the count, the position of the current picture, the zoom and slide-show marks), a signal
// tells it of every change.
#include "PictureListModel.h"
#include "PreferenceValues.h"

#include <QObject>
#include <QString>

namespace vv {

// Where a slide-show step puts the picture besides the main view.
enum class SlideShowTarget { ViewerOnly, DesktopCentered, DesktopStretched };

class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(QObject* parent = nullptr);

    // ---- the two lists
    PictureListModel displayList{PictureListModel::Order::AsInserted};
    PictureListModel selectionList{PictureListModel::Order::Sorted};

    // ---- the main view
    QString CurrentFile;   // the path of the picture drawn last
    int CurrentIndex = 0;  // 1-based position of the shown picture; 0 = none
    // What the main view's procedures measured last: after DrawPicture the shown (zoomed,
    // fitted) size, after a preview the previewed picture's stored size and depth.
    int ImageWidth = 0;
    int ImageHeight = 0;
    float ColorDepth = 0;
    int ViewMode = 0;      // 1 on every activation of the main window; kept in the settings file

    // The position the "Item In Use" label shows: set where the procedures set that label, which
    // is not always when CurrentIndex changes; -1 shows nothing.
    int currentPicture() const { return currentPicture_; }
    void setCurrentPicture(int position);
    void clearCurrentPicture() { setCurrentPicture(-1); }

    // The zoom step of the main view, 1 (25 %) to 11 (500 %); 4 is 100 %.
    int zoomStep() const { return zoomStep_; }
    void setZoomStep(int step);
    // The factor of a zoom step: step x 0.25 up to 8, then step - 6.
    static float zoomFactorOf(int step) { return step <= 8 ? float(step) * 0.25f : float(step - 6); }

    // ---- settings values
    PreferenceValues preferences;
    int ColorMNU = 0;      // the main window's background: 0 plain, 1..7 a gradient

    // ---- slide shows
    int SlideShowInterval = 0;          // seconds, 1..30; 0 means 15
    bool StopSlideShowRequest = false;  // the next toggle of the plain show stops it
    SlideShowTarget slideShowTarget() const { return target_; }
    void setSlideShowTarget(SlideShowTarget target);
    bool forwardOrder() const { return forward_; }
    void setForwardOrder(bool forward);
    // Whether the plain and the full-screen show are on (their menu items' marks). Each set is
    // announced, also of the same value: the menu item leaves its design caption at the first.
    bool plainShowOn() const { return plainShow_; }
    void setPlainShowOn(bool on);
    bool fullScreenShowOn() const { return fullScreenShow_; }
    void setFullScreenShowOn(bool on);

    // ---- the program
    QString AppPath;                    // the program folder, with a trailing "/"
    bool OpenedFromCommandLine = false;
    bool SavingSettings = false;
    bool exitRequested = false;         // the program has begun to end
    bool trayIconShown = false;         // a tray icon is up, so minimising may hide the main window

    // ---- the folder search
    bool SearchFlag = false;            // the walk goes on while it is true; Cancel clears it
    int DirectoriesSearched = 0;        // folders entered by the last search with subfolders
    QString FilePattern;                // the pattern BuildFilePattern built last
    QString ChosenDirectory;            // written by the directory dialog; empty = cancelled

signals:
    void currentPictureChanged(int position);
    void zoomStepChanged(int step);
    void slideShowTargetChanged(SlideShowTarget target);
    void forwardOrderChanged(bool forward);
    void plainShowSet(bool on);
    void fullScreenShowSet(bool on);

private:
    int currentPicture_ = -1;
    int zoomStep_ = 4;
    SlideShowTarget target_ = SlideShowTarget::ViewerOnly;
    bool forward_ = true;
    bool plainShow_ = false;
    bool fullScreenShow_ = false;
};

} // namespace vv
