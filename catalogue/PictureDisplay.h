#pragma once
// Showing display-list pictures in the main view: load, measure, zoom, fit, place, step.
#include <QMetaObject>
#include <QString>

#include <memory>

namespace vv {

class ImageEngine;
struct EngineState;
class AppState;
class CommandTable;
class ControlStates;
class Dekora2;
class Prefetcher;
class StatusBar;
class checkjpg;
struct ViewRequest;

// The main view's pictures, as the other parts use them: built by the catalogue's owner and
// handed to whoever acts on the shown picture.
class PictureDisplay {
public:
    PictureDisplay(AppState& state, Dekora2& main, checkjpg& engineWindow, StatusBar& statusBar,
                   ControlStates& controlStates, CommandTable& commands);
    ~PictureDisplay();
    PictureDisplay(const PictureDisplay&) = delete;
    PictureDisplay& operator=(const PictureDisplay&) = delete;

    // Stops the decode-ahead: the work not started is dropped, the running jobs are waited for.
    // The program's owner calls it before any window or engine goes.
    void stopDecodeAhead();

    // The engine instance whose picture the main view shows (and edits, saves, sets as wallpaper).
    ImageEngine* viewEngine();
    // Draws FileName in the pane: loaded = 0 loads the file first, any other value draws the
    // picture already in the view. Zoom is the factor (1 = 100 %).
    void DrawPicture(const QString& fileName, int loaded, float zoom);
    // Loads the file into the view at the checked zoom, from the file (no edits kept).
    void LoadPictureIntoView(const QString& fileName);
    void ShowCurrentPicture(const QString& fileName);
    void SelectDisplayEntry();
    void NextPicture();
    void PreviousPicture();
    // The factor of the checked zoom item.
    float GetZoomFactor();
    // Forgets the pictures prepared ahead for the view (the bench starts each pass cold).
    void clearViewCache();
    // The program wrote a picture file: every decode of it kept or under way for the view is
    // forgotten, and the view's engine learns of it (written: the state whose whole picture went
    // into the file, when that is what was written; see ImageEngine::fileWritten).
    void viewFileWritten(const QString& path, const EngineState* written);
    // Copies the view instance's picture into the main view.
    void RefreshPictureFromEngine();

private:
    // The load every display of a file goes through; keepEdits: the entry the view holds is
    // drawn again (a resize, the stretch option, a zoom step), so its flips, turns and
    // adjustments stay; showing an entry starts from its file.
    void LoadPictureIntoView(const QString& fileName, float zoom, bool keepEdits);
    void drawPicture(const QString& fileName, int loaded, float zoom, bool keepEdits);
    ViewRequest viewRequest(const QString& path, float zoom);
    void prefetchNeighbours(float zoom);
    void setDisplayListExtent();

    AppState& state_;
    Dekora2& main_;
    checkjpg& engineWindow_;
    StatusBar& statusBar_;
    ControlStates& controlStates_;
    std::unique_ptr<Prefetcher> prefetcher_;
    QMetaObject::Connection stopAtQuit_;
};

} // namespace vv
