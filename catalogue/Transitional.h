#pragma once
// Transitional accessors: the ways the program's parts reach shared objects until each is handed
// them by the object that owns them. Every accessor here goes; none is to be added.
#include "AppState.h"

namespace vv::transitional {

// The program's state.
// transitional: goes when every part is handed the state by its owner.
AppState& state();

} // namespace vv::transitional
