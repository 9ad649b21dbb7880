#include "Catalogue.h"

#include "Backgrounds.h"
#include "CatalogueFiles.h"
#include "Clipboard.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "FolderSearch.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "PictureLists.h"
#include "StatusBar.h"

#include <QPushButton>

namespace vv {

Catalogue::Catalogue(AppState& state, CommandTable& commands) : state_(state), commands_(commands)
{
    buildModules();
    wireControls();
}

// The search's windows and the display's workers go before the windows they use.
Catalogue::~Catalogue() = default;

// transitional: the windows are still reached through their instances; the catalogue makes and
// owns them once every caller is handed them.
Dekora2& Catalogue::mainWindow()
{
    return *Dekora2::instance();
}

checkjpg& Catalogue::engineWindow()
{
    return *checkjpg::instance();
}

void Catalogue::buildModules()
{
    Dekora2& main = mainWindow();
    checkjpg& engines = engineWindow();
    controlStates_ = std::make_unique<ControlStates>(state_, main);
    statusBar_ = std::make_unique<StatusBar>(state_, main, engines);
    backgrounds_ = std::make_unique<Backgrounds>(state_, main);
    display_ = std::make_unique<PictureDisplay>(state_, main, engines, *statusBar_, *controlStates_, commands_);
    lists_ = std::make_unique<PictureLists>(state_, main, *display_, *statusBar_, *controlStates_, commands_);
    files_ = std::make_unique<CatalogueFiles>(state_, main, *lists_, *controlStates_, *backgrounds_, commands_);
    search_ = std::make_unique<FolderSearch>(state_, commands_, main, engines, *statusBar_, *controlStates_);
    clipboard_ = std::make_unique<Clipboard>(state_, main, *display_, commands_);
}

// The main window's buttons and list clicks that run the lists' procedures.
void Catalogue::wireControls()
{
    Dekora2& w = mainWindow();
    wiring_ = std::make_unique<QObject>();
    QObject* context = wiring_.get();
    PictureLists* lists = lists_.get();
    QObject::connect(w.LstRight, &QAbstractItemView::doubleClicked, context, [lists] { lists->OpenDisplayListEntry(); });
    QObject::connect(w.LstLeft, &QAbstractItemView::doubleClicked, context, [lists] { lists->AddOneToDisplayList(); });
    QObject::connect(w.cmdRightOne, &QPushButton::clicked, context, [lists] { lists->AddOneToDisplayList(); });
    QObject::connect(w.cmdRightAll, &QPushButton::clicked, context, [lists] { lists->AddAllToDisplayList(); });
    QObject::connect(w.cmdLeftOne, &QPushButton::clicked, context, [lists] { lists->RemoveOneFromDisplayList(); });
    QObject::connect(w.cmdLeftAll, &QPushButton::clicked, context, [lists] { lists->ClearDisplayList(); });
    QObject::connect(w.cmdUp, &QPushButton::clicked, context, [lists] { lists->MoveDisplayEntryUp(); });
    QObject::connect(w.cmdDown, &QPushButton::clicked, context, [lists] { lists->MoveDisplayEntryDown(); });
}

} // namespace vv
