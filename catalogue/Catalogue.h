#pragma once
// The catalogue: the main window, the engine window and the modules that act on them (showing
// pictures, the two lists, the list files, the folder search, the clipboard, the control states,
// the status bar). The program's owner builds it after the state and the command table, and hands
// its parts to the other subsystems.
#include "platform/SingleInstance.h"

#include <memory>

class QObject;

namespace vv {

class AppState;
class CommandTable;
class Dekora2;
class checkjpg;
class PictureDisplay;
class PictureLists;
class CatalogueFiles;
class FolderSearch;
class Clipboard;
class ControlStates;
class StatusBar;
class Backgrounds;

class Catalogue {
public:
    Catalogue(AppState& state, CommandTable& commands);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    AppState& state() { return state_; }
    CommandTable& commands() { return commands_; }
    Dekora2& mainWindow() { return *main_; }
    checkjpg& engineWindow() { return *engineWindow_; }
    PictureDisplay& display() { return *display_; }
    PictureLists& lists() { return *lists_; }
    CatalogueFiles& files() { return *files_; }
    FolderSearch& search() { return *search_; }
    Clipboard& clipboard() { return *clipboard_; }
    ControlStates& controlStates() { return *controlStates_; }
    StatusBar& statusBar() { return *statusBar_; }
    Backgrounds& backgrounds() { return *backgrounds_; }

    // ---- the windows' lives
    // The exit's unload of a window hides it and marks it unloaded; the window itself stays until
    // the catalogue goes, so whoever was handed it keeps a valid reference.
    bool isMainWindowLoaded() const { return mainLoaded_; }
    void unloadMainWindow();
    bool isEngineWindowLoaded() const { return engineLoaded_; }
    void unloadEngineWindow();

    // ---- the ways out
    // The single exit path: writes the settings and the list, unloads the windows in their order
    // and ends the event loop. Runs once to its end.
    void ExitProgram();
    // Ends at once: removes the tray icon, writes nothing.
    void EndProcessNow();
    // The single-instance check: false when another instance runs. The lock is held while the
    // catalogue lives.
    bool CheckPrevInstance();

private:
    void makeWindows();
    void buildModules();
    void wireControls();
    void destroyModules();
    void destroyWindows();

    AppState& state_;
    CommandTable& commands_;
    platform::SingleInstance instanceLock_;
    // Built in this order, destroyed in the reverse: the main window before the engine window.
    std::unique_ptr<checkjpg> engineWindow_;
    std::unique_ptr<Dekora2> main_;
    bool engineLoaded_ = false;
    bool mainLoaded_ = false;
    bool exiting_ = false;
    // The modules, in the order they are built: each is handed the ones above it.
    std::unique_ptr<ControlStates> controlStates_;
    std::unique_ptr<StatusBar> statusBar_;
    std::unique_ptr<Backgrounds> backgrounds_;
    std::unique_ptr<PictureDisplay> display_;
    std::unique_ptr<PictureLists> lists_;
    std::unique_ptr<CatalogueFiles> files_;
    std::unique_ptr<FolderSearch> search_;
    std::unique_ptr<Clipboard> clipboard_;
    // The context of the main window's connections to the modules: they go with the catalogue.
    std::unique_ptr<QObject> wiring_;
};

} // namespace vv
