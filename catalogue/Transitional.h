#pragma once
// Transitional accessors: the ways the program's parts reach shared objects until each is handed
// them by the object that owns them. Every accessor here goes; none is to be added.
//
// While a catalogue lives (the program's owner builds one), they answer with its objects: its
// state, its command table, its main window and engine window. A process without an owner (the
// tests of a single window) gets objects made on first use, kept to the end of the process.
// The forwarders Dekora2::isLoaded() (Dekora2.h), checkjpg::isLoaded() (EngineWindow.h),
// ExitProgram(), EndProcessNow() (Dekora2.h) and exitRequested() (Startup.h) are defined in
// Transitional.cpp and go with these.
#include "AppState.h"
#include "CommandTable.h"

namespace vv {
class Catalogue;
}

namespace vv::transitional {

// The program's state.
// transitional: goes when every part is handed the state by its owner.
AppState& state();

// The program's commands by name.
// transitional: goes when the owner builds the table and hands it to the parts.
CommandTable& commands();

// The catalogue the forwarders answer with: the one that lives, or one made on first use over
// state() and commands() where nobody built one; null once the one that lived has gone.
// transitional: goes with the forwarders.
Catalogue* liveCatalogue();

// A catalogue tells of its life.
// transitional: goes with the forwarders.
void catalogueBuilt(Catalogue* built);
void catalogueGone(Catalogue* gone);

} // namespace vv::transitional
