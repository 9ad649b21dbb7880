#pragma once
#include <QString>

namespace vv::platform {

// Starts the desktop's own display-settings program, detached and without a shell: the one of
// the desktop named first in XDG_CURRENT_DESKTOP, else a generic screen-layout tool found on PATH.
// True when one started; *which then holds its command line. False when none is installed (or
// none would start); *which is then empty.
bool startDisplaySettings(QString* which = nullptr);

} // namespace vv::platform
