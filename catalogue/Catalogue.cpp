/*
 * Builds and tears down the catalogue: the constructor makes the engine window, then the main
 * window, then the modules, each handed references to what was built before it, then connects the
 * main window's list buttons and double-clicks to the lists module. Destruction runs the other
 * way: loaded flags cleared, the wiring and modules freed in reverse, then the windows. Unloading
 * a window only hides it or tells it so and clears its flag, leaving the object alive.
 */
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
    // The order matters: buildModules dereferences both windows, and wireControls needs lists_ to
    // exist.
    makeWindows();
    buildModules();
    wireControls();
}

Catalogue::~Catalogue()
{
    // Unloaded first: what asks while the windows go finds them unloaded.
    mainLoaded_ = engineLoaded_ = false;
    // The modules (the search's windows, the display's decode-ahead) go before the windows they use.
    destroyModules();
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
}

void Catalogue::destroyWindows()
{
    // The main window goes first, the reverse of the order makeWindows built them in.
    main_.reset();
    engineWindow_.reset();
}

void Catalogue::unloadMainWindow()
{
    if (!mainLoaded_)
        return;
    // The flag is cleared before unloading() runs, so a second call, even from within it, returns
    // at once.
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

// ---------------------------------------------------------------- the modules

void Catalogue::buildModules()
{
    Dekora2& main = mainWindow();
    checkjpg& engines = engineWindow();
    // ControlStates and the status bar come first because display, lists and search take them by
    // reference.
    controlStates_ = std::make_unique<ControlStates>(state_, main);
    statusBar_ = std::make_unique<StatusBar>(state_, main, engines);
    backgrounds_ = std::make_unique<Backgrounds>(state_, main);
    display_ = std::make_unique<PictureDisplay>(state_, main, engines, *statusBar_, *controlStates_, commands_);
    lists_ = std::make_unique<PictureLists>(state_, main, *display_, *statusBar_, *controlStates_, commands_);
    files_ = std::make_unique<CatalogueFiles>(state_, main, *lists_, *controlStates_, *backgrounds_, commands_);
    search_ = std::make_unique<FolderSearch>(state_, commands_, main, engines, *statusBar_, *controlStates_);
    clipboard_ = std::make_unique<Clipboard>(state_, main, *display_, commands_);
}

void Catalogue::destroyModules()
{
    // The wiring goes first so its connections are dropped before any module they call is freed.
    wiring_.reset();
    clipboard_.reset();
    search_.reset();
    files_.reset();
    lists_.reset();
    display_.reset();
    backgrounds_.reset();
    statusBar_.reset();
    controlStates_.reset();
}

// The main window's buttons and list clicks that run the lists' procedures.
void Catalogue::wireControls()
{
    Dekora2& w = mainWindow();
    // Every connection uses wiring_ as its context object, so resetting it disconnects them all
    // together; lists is captured as a raw pointer, which holds while lists_ lives.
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
