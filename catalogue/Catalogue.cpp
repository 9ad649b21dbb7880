#include "Catalogue.h"

#include "CatalogueFiles.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "PictureDisplay.h"
#include "Transitional.h"

namespace vv {

Catalogue::Catalogue(AppState& state, CommandTable& commands) : state_(state), commands_(commands)
{
    // transitional: the parts not yet handed the catalogue reach it through the forwarders.
    transitional::catalogueBuilt(this);
    makeWindows();
}

Catalogue::~Catalogue()
{
    // Gone for the forwarders first: what asks while the windows go finds them unloaded.
    transitional::catalogueGone(this);
    mainLoaded_ = engineLoaded_ = false;
    display_.reset();
    destroyWindows();
}

// ---------------------------------------------------------------- the windows' lives

void Catalogue::makeWindows()
{
    // The engine window first: the main view draws through its engines.
    engineWindow_ = std::make_unique<checkjpg>();
    engineLoaded_ = true;
    main_ = std::make_unique<Dekora2>(state_, commands_, *this);
    mainLoaded_ = true;
    engineWindow_->setWindowIcon(main_->windowIcon()); // the engine window takes the main window's icon
    // Commands of this subsystem whose code reaches the window through its forwarder.
    installCatalogueFiles();
}

void Catalogue::destroyWindows()
{
    main_.reset();
    engineWindow_.reset();
}

void Catalogue::unloadMainWindow()
{
    if (!mainLoaded_)
        return;
    mainLoaded_ = false;
    main_->unloading();
}

void Catalogue::unloadEngineWindow()
{
    if (!engineLoaded_)
        return;
    engineLoaded_ = false;
    engineWindow_->hide();
}

PictureDisplay& Catalogue::display()
{
    if (!display_)
        display_ = std::make_unique<PictureDisplay>(state_, mainWindow(), engineWindow());
    return *display_;
}

} // namespace vv
