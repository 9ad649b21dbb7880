#pragma once
// Transitional accessors: the ways the program's parts reach shared objects until each is handed
// them by the object that owns them. Every accessor here goes; none is to be added.
#include "AppState.h"
#include "CommandTable.h"

namespace vv::transitional {

// The program's state.
// transitional: goes when every part is handed the state by its owner.
AppState& state();

// The program's commands by name.
// transitional: goes when the owner builds the table and hands it to the parts.
CommandTable& commands();

} // namespace vv::transitional
