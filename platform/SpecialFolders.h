#pragma once
// The user's special folders for the directory dialog's quick-folder buttons. Favorites has no
// Linux counterpart; the Pictures folder stands in for it.
#include <QString>

namespace vv::platform {

QString desktopPath();
QString myDocumentsPath();
QString favoritesPath();

} // namespace vv::platform
