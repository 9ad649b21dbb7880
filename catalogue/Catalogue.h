#pragma once
// The catalogue: the main window, the engine window and the modules that act on them (showing
// pictures, the two lists, the list files, the folder search, the clipboard, the control states,
// the status bar). The program's owner builds it after the state and the command table, and hands
// its parts to the other subsystems.
#include <memory>

namespace vv {

class AppState;
class CommandTable;
class Dekora2;
class checkjpg;
class PictureDisplay;

class Catalogue {
public:
    Catalogue(AppState& state, CommandTable& commands);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    AppState& state() { return state_; }
    CommandTable& commands() { return commands_; }
    Dekora2& mainWindow();
    checkjpg& engineWindow();
    PictureDisplay& display();

private:
    AppState& state_;
    CommandTable& commands_;
    std::unique_ptr<PictureDisplay> display_;
};

} // namespace vv
