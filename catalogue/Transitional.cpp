#include "Transitional.h"

#include "Catalogue.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "Startup.h"

#include <QCoreApplication>

namespace vv {
namespace {
Catalogue* g_live = nullptr;
bool g_gone = false; // a catalogue lived and went: nothing is made anew after it
} // namespace
} // namespace vv

namespace vv::transitional {

namespace {

AppState& ownState()
{
    // Kept to the end of the process: the windows that show its lists are not destroyed before
    // the process ends, and a list destroyed under its view would have the view lay itself out
    // again during the exit.
    static AppState* const instance = new AppState;
    return *instance;
}

CommandTable& ownCommands()
{
    static CommandTable* const table = new CommandTable;
    return *table;
}
} // namespace

AppState& state()
{
    return g_live ? g_live->state() : ownState();
}

CommandTable& commands()
{
    return g_live ? g_live->commands() : ownCommands();
}

Catalogue* liveCatalogue()
{
    if (!g_live && !g_gone)
        new Catalogue(ownState(), ownCommands()); // kept to the end of the process; registers itself
    return g_live;
}

void catalogueBuilt(Catalogue* built)
{
    g_live = built;
    g_gone = false;
}

void catalogueGone(Catalogue* gone)
{
    if (g_live == gone) {
        g_live = nullptr;
        g_gone = true;
    }
}

} // namespace vv::transitional

namespace vv {

// transitional: the forwarders of the parts not yet handed the catalogue's objects.

bool Dekora2::isLoaded()
{
    // Asking makes nothing.
    return g_live && g_live->isMainWindowLoaded();
}

bool checkjpg::isLoaded()
{
    return g_live && g_live->isEngineWindowLoaded();
}

void ExitProgram()
{
    if (Catalogue* c = transitional::liveCatalogue())
        c->ExitProgram();
}

void EndProcessNow()
{
    if (Catalogue* c = transitional::liveCatalogue())
        c->EndProcessNow();
}

void installTerminationHandlers()
{
    static TerminationSignals* const routed = new TerminationSignals([] {
        if (g_live && g_live->isMainWindowLoaded())
            g_live->mainWindow().close();
        else
            QCoreApplication::exit(0);
    });
    (void) routed;
}

bool exitRequested()
{
    return transitional::state().exitRequested;
}

} // namespace vv
