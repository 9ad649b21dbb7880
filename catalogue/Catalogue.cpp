#include "Catalogue.h"

#include "Dekora2.h"
#include "EngineWindow.h"
#include "PictureDisplay.h"

namespace vv {

// transitional: the windows are still reached through their instances; the catalogue makes and
// owns them once every caller is handed them.
Catalogue::Catalogue(AppState& state, CommandTable& commands) : state_(state), commands_(commands) {}

Catalogue::~Catalogue() = default;

Dekora2& Catalogue::mainWindow()
{
    return *Dekora2::instance();
}

checkjpg& Catalogue::engineWindow()
{
    return *checkjpg::instance();
}

PictureDisplay& Catalogue::display()
{
    if (!display_)
        display_ = std::make_unique<PictureDisplay>(state_, mainWindow(), engineWindow());
    return *display_;
}

} // namespace vv
