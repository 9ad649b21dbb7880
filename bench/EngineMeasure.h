#pragma once
// The static vv-bench measures with a measuring core that opens no module, so the two types only
// the engine's players measure (GEM, WMF) cannot be measured in it: such a file is marked while it
// is measured, and measured by vv-bench-engine, as a process of its own. Shared by info and stats.
#include "BenchRun.h"

#include <string>

namespace bench {

// Makes the core mark such files (in the static build; elsewhere the core measures them itself).
void markFilesForEngine();
// Whether the file this thread measured last was marked; clearMark() before each file.
void clearMark();
bool markedForEngine();
// The engine's line for one file: "vv-bench-engine info -- PATH", its text after the tab
// ("640x480 24bpp PNG").
Result engineLine(const std::string& path);

} // namespace bench
