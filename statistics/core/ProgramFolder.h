#pragma once
// The per-user program folder without the toolkit: $XDG_DATA_HOME (or ~/.local/share), then
// "Morvane-Software/Vistrel-View/", made if missing, with a trailing "/". The same folder as
// platform::programFolder(), for a program that does not link the toolkit.
#include <string>

namespace vv::stats {

std::string programFolderPath();

} // namespace vv::stats
