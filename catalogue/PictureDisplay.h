#pragma once
// Showing display-list pictures in the main view: load, measure, zoom, fit, place, step.
#include <QString>

namespace vv {

class ImageEngine;
struct EngineState;

// The engine instance whose picture the main view shows (and edits, saves, sets as wallpaper).
ImageEngine* viewEngine();

// Draws FileName in the pane: loaded = 0 loads the file first, any other value draws the picture
// already in the view. Zoom is the factor (1 = 100 %).
void DrawPicture(const QString& fileName, int loaded, float zoom);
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
// forgotten, and the view's engine learns of it (written: the state whose whole picture went into
// the file, when that is what was written; see ImageEngine::fileWritten).
void viewFileWritten(const QString& path, const EngineState* written);
// Stops the view's decode-ahead: the work not started is dropped, the running jobs are waited
// for. The program's owner calls it before any window or engine goes.
void stopViewDecodeAhead();
// Factor of zoom item 1..11: index x 0.25 up to 8, then index - 6.
float zoomFactorOf(int index);

class AppState;
class Dekora2;
class checkjpg;

// The main view's pictures, as the other parts use them: built by the catalogue's owner and
// handed to whoever acts on the shown picture.
class PictureDisplay {
public:
    PictureDisplay(AppState& state, Dekora2& main, checkjpg& engineWindow);

    // The engine instance whose picture the main view shows (and edits, saves, sets as wallpaper).
    ImageEngine* viewEngine();
    void DrawPicture(const QString& fileName, int loaded, float zoom);
    void LoadPictureIntoView(const QString& fileName);
    void ShowCurrentPicture(const QString& fileName);
    void SelectDisplayEntry();
    void NextPicture();
    void PreviousPicture();
    float GetZoomFactor();
    void clearViewCache();
    void viewFileWritten(const QString& path, const EngineState* written);
    // Copies the view instance's picture into the main view.
    void RefreshPictureFromEngine();

private:
    AppState& state_;
    Dekora2& main_;
    checkjpg& engineWindow_;
};

} // namespace vv
