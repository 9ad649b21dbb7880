#pragma once
#include <QString>

namespace vv::platform {
// The per-user program folder (settings, lists, reports, wallpaper bitmap, background), created
// if missing, with a trailing "/".
QString programFolder();
// A read-only asset (tips, animation, help, ...): the program folder first, then beside the
// executable, then the installed data folders. Empty when none has it.
QString findAsset(const QString& name);
}
