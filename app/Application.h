#pragma once
// The program's owner: builds the state, the command table, the catalogue (engine window, main
// window and their modules) and then the other subsystems, in that order; runs the start-up; and
// at the end destroys in the reverse order, every worker stopped before any window or engine goes.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Startup.h"

#include <QString>

#include <memory>

namespace vv {

class Dekora2;
class Desktop;
class Options;
class Info;
class Statistics;
class BrowsingViewers;
class Viewers;

class Application {
public:
    // Needs the toolkit's application object, made before it and destroyed after it.
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The start-up (the main window's load, which shows the tray window before the main window)
    // and the event loop; returns the process's exit code. Ends at once when another instance
    // runs or when the program was closed while it started.
    int run(const QString& commandLine);

    AppState& state() { return state_; }
    CommandTable& commands() { return commands_; }
    Catalogue& catalogue() { return catalogue_; }
    Dekora2& mainWindow() { return catalogue_.mainWindow(); }
    Desktop& desktop() { return *desktop_; }
    Options& options() { return *options_; }
    Info& info() { return *info_; }
    Statistics& statistics() { return *statistics_; }
    BrowsingViewers& browsingViewers() { return *browsingViewers_; }
    Viewers& viewers() { return *viewers_; }

private:
    void buildSubsystems();
    void stopWorkers();
    void destroySubsystems();

    // Built in this order, destroyed in the reverse.
    AppState state_;
    CommandTable commands_;
    Catalogue catalogue_;
    // The subsystems, built after the catalogue in this order, each handed what it acts on.
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<Options> options_;
    std::unique_ptr<Info> info_;
    std::unique_ptr<Statistics> statistics_;
    std::unique_ptr<BrowsingViewers> browsingViewers_;
    std::unique_ptr<Viewers> viewers_;
    // A session end or a kill reaches the main window's close request like any other way of
    // closing; gone first, so that a late signal ends the process the ordinary way.
    std::unique_ptr<TerminationSignals> signals_;
};

} // namespace vv
