#pragma once
// The help file: the first asset folder that holds it, empty when none does. The start-up shows
// the Help item when there is one, and the item opens that very file. Header only, so the
// catalogue links nothing of the information windows for it.
#include "platform/AppPaths.h"

#include <QString>

namespace vv::info {

inline QString helpFile()
{
    return platform::findAsset(QStringLiteral("Vistrel-View100.chm"));
}

} // namespace vv::info
