/*
 * Builds the main window's menus from a fixed table of rows, and keeps each item's own enabled
 * flag apart from the QAction state that flag drives. build walks the rows once. It creates menus,
 * separators and actions, records each one as a Node keyed by its name, and lists it under its
 * parent in children_. setEnabled stores the flag, then refresh pushes the combined state down the
 * subtree, using effectivelyEnabled to walk the parent chain up to the bar. Checked and visible
 * state is not kept in Node; those methods read and write the QAction directly.
 */
#include "MenuTable.h"
#include "CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vv {

namespace {
// Shorthands for the visible and enabled columns of the table, so each row fits on one line.
constexpr bool V = true, H = false;   // visible / hidden
constexpr bool E = true, D = false;   // enabled / disabled
}

// The table is built on the first call and kept from then on. Order matters: build looks each
// parent up by name when its children arrive, so every menu row must come before its items. Names
// are the hash keys, so each must be unique; a repeated name would replace the earlier node.
const std::vector<MenuRow>& menuRows()
{
    // parent, name, caption, Ctrl+key, isMenu, visible, enabled, checked, checkable
    static const std::vector<MenuRow> rows = {
        {"", "mnuFile", "&File", 0, true, V, E, false, false},
        {"mnuFile", "mnuFileDirectory", "Select Image(s) &Directory", Qt::Key_D, false, V, E, false, false},
        {"mnuFile", "mnuFileClear", "&Zap Display Image List", Qt::Key_Z, false, V, D, false, false},
        {"mnuFile", "mnufiledivider1", "-", 0, false, V, E, false, false},
        {"mnuFile", "mnuFileBatchConvertImages", "&Batch Convert Images", Qt::Key_B, false, H, E, false, false},
        {"mnuFile", "mnuFileSaveImageAs", "Save Image &As", Qt::Key_A, false, V, D, false, false},
        {"mnuFile", "mnuFileSaveThumbnail", "Save &Thumbnail of Current Image", Qt::Key_T, false, V, D, false, false},
        {"mnuFile", "mnuFileDivider3", "-", 0, false, V, E, false, false},
        {"mnuFile", "mnuFileSave", "&Save Standard Image List", Qt::Key_S, false, V, D, false, false},
        {"mnuFile", "mnuFileLoad", "&Load Standard Image List", Qt::Key_L, false, V, E, false, false},
        {"mnuFile", "mnuFileDivider4", "-", 0, false, V, E, false, false},
        {"mnuFile", "mnuFileSaveAs", "Save &User Image List As", Qt::Key_U, false, V, D, false, false},
        {"mnuFile", "mnuFileLoadAs", "L&oad User Image List ", Qt::Key_O, false, V, E, false, false},
        {"mnuFile", "sep4", "-", 0, false, V, E, false, false},
        {"mnuFile", "mnuFileExit", "E&xit Vistrel-Viewer", Qt::Key_X, false, V, E, false, false},

        {"", "mnuEdit", "&Edit", 0, true, V, E, false, false},
        {"mnuEdit", "mnuEditCopyPictureLink", "&Copy Image Name Link to ClipBoard", 0, false, V, E, false, false},
        {"mnuEdit", "mnuPictureCopy", "&Copy Image to ClipBoard", Qt::Key_C, false, V, D, false, false},
        {"mnuEdit", "mnuEditSepBar1", "-", 0, false, V, E, false, false},
        {"mnuEdit", "mnuEditRotateImage", "&Rotate Image", 0, true, V, D, false, false},
        {"mnuEditRotateImage", "mnuEditRotate90", "&90 degrees", 0, false, V, E, false, false},
        {"mnuEditRotateImage", "mnuEditRotate180", "&180 degrees", 0, false, V, E, false, false},
        {"mnuEditRotateImage", "mnuEditRotate270", "&270 degrees", 0, false, V, E, false, false},
        {"mnuEdit", "mnuEditFlipImage", "&Flip Image", 0, true, V, D, false, false},
        {"mnuEditFlipImage", "mnuEditFlipHorizontal", "Horizontally", 0, false, V, E, false, false},
        {"mnuEditFlipImage", "mnuEditFlipVertical", "Vertically", 0, false, V, E, false, false},
        {"mnuEdit", "mnuEditImageContrast", "Image &Contrast and Brightness", 0, false, V, D, false, false},
        {"mnuEdit", "mnuEditImageColorBalances", "Image Color &Balances", 0, false, V, D, false, false},

        {"", "mnuView", "&View", 0, true, V, E, false, false},
        {"mnuView", "mnuEditToolBar", "Show Toolbar", 0, false, V, E, true, true},
        {"mnuView", "mnuEditStatusBar", "Show Statusbar", 0, false, V, E, true, true},
        {"mnuView", "sep1(1)", "-", 0, false, V, E, false, false},
        {"mnuView", "mnuEditZoom", "&Zoom Level", 0, true, V, D, false, false},
        {"mnuEditZoom", "mnuEditZoomLevel(1)", "25 %", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(2)", "50 %", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(3)", "75 %", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(4)", "100 %", 0, false, V, E, true, true},
        {"mnuEditZoom", "mnuEditZoomLevel(5)", "125 %", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(6)", "150%", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(7)", "175 %", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(8)", "200 %", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(9)", "300 %", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(10)", "400 %", 0, false, V, E, false, true},
        {"mnuEditZoom", "mnuEditZoomLevel(11)", "500 %", 0, false, V, E, false, true},
        {"mnuView", "mnuPictureViewer", "Display &In Full Screen Viewer", Qt::Key_I, false, V, D, false, false},
        {"mnuView", "mnuPictureThumbNailViewer", "Display Thu&mbnail Viewer", Qt::Key_M, false, V, D, false, false},

        {"", "mnuPicture", "&Picture", 0, true, V, E, false, false},
        {"mnuPicture", "mnuPicturePrevious", "View Pre&vious Image", Qt::Key_V, false, V, D, false, false},
        {"mnuPicture", "mnuPictureNext", "View &Next Image", Qt::Key_N, false, V, D, false, false},
        {"mnuPicture", "sep3", "-", 0, false, V, E, false, false},
        {"mnuPicture", "mnuPictureAddOne", "Add &One Image To Display List", 0, false, V, D, false, false},
        {"mnuPicture", "mnuPictureAddAll", "Add &All Images To Display List", 0, false, V, D, false, false},
        {"mnuPicture", "mnuPictureRemoveOne", "&Remove One Image From Display List", 0, false, V, D, false, false},
        {"mnuPicture", "mnuPictureRemoveAll", "R&emove All Images From Display List", 0, false, V, D, false, false},
        {"mnuPicture", "mnuPictureDivider3", "-", 0, false, V, E, false, false},
        {"mnuPicture", "mnuPictureDesktopWallpaper", "Set To &Desktop Wallpaper", 0, true, V, D, false, false},
        {"mnuPictureDesktopWallpaper", "mnuPictureWallPaperCentered", "&Centered", Qt::Key_G, false, V, E, false, false},
        {"mnuPictureDesktopWallpaper", "mnuPictureWallPaperStretched", "&Stretched", Qt::Key_H, false, V, E, false, false},
        {"mnuPictureDesktopWallpaper", "mnuPictureWallPaperTiled", "&Tiled", Qt::Key_J, false, V, E, false, false},
        {"mnuPictureDesktopWallpaper", "mnuPictureWallPaperClear", "&Remove Wallpaper", Qt::Key_K, false, V, E, false, false},
        {"mnuPicture", "mnuFileProperties", "Image &Properties", Qt::Key_P, false, V, D, false, false},

        {"", "mnuSlideShow", "&Slide Show", 0, true, V, E, false, false},
        {"mnuSlideShow", "mnuSlideShowFullScreen", "&Start Full Screen Slide Show", 0, false, V, E, false, false},
        {"mnuSlideShow", "mnuSlideShowDivider1", "-", 0, false, V, E, false, false},
        {"mnuSlideShow", "mnuSlideShowRunSlideShow", "S&tart/Stop Slide Show", 0, false, V, E, false, false},
        {"mnuSlideShow", "mnuSlideShowViewerOnly", "&Main Viewer Only", 0, false, V, E, true, true},
        {"mnuSlideShow", "mnuSlideshowDesktopCentered", "     + Desktop &Centered", 0, false, V, E, false, true},
        {"mnuSlideShow", "mnuSlideshowDesktopStretched", "     + Desktop &Stretched", 0, false, V, E, false, true},
        {"mnuSlideShow", "mnuSlideShowDivider2", "-", 0, false, V, E, false, false},
        {"mnuSlideShow", "mnuSlideShowForwardOrder", "&Forward Order", 0, false, V, E, true, true},
        {"mnuSlideShow", "mnuSlideShowReverseOrder", "&Reverse Order", 0, false, V, E, false, true},
        {"mnuSlideShow", "mnuSlideShowDivider3", "-", 0, false, V, E, false, false},
        {"mnuSlideShow", "mnuSlideShowInterval", "&Interval", 0, false, V, E, false, false},

        {"", "mnuTools", "&Tools", 0, true, V, E, false, false},
        {"mnuTools", "mnuPictureImageSummary", "Graphic Image Information S&ummary", Qt::Key_F, false, V, D, false, false},
        {"mnuTools", "mnuToolsDivider1", "-", 0, false, V, E, false, false},
        {"mnuTools", "mnuOptionsAssociate", "&Associate File Types", 0, false, V, E, false, false},
        {"mnuTools", "mnuOptionsScreenSettings", "Background Settings / Report Info", 0, false, V, E, false, false},
        {"mnuTools", "mnuOptionsGraphicViewingImageQuality", "JPEG Display / Save Settings", 0, false, V, E, false, false},
        {"mnuTools", "mnuOptionsSavingJPEGFileFormat", "Toolbar / Thumbnail Settings", 0, false, V, E, false, false},
        {"mnuTools", "mnuOptionsFileTypes", "Select View &File Types", 0, false, V, E, false, false},
        {"mnuTools", "mnuOptionsToolbarSettings", "&Toolbar Icon Settings", 0, false, H, E, false, false},
        {"mnuTools", "mnuToolsDivider2", "-", 0, false, V, E, false, false},
        {"mnuTools", "mnuOptionsDisplayOptions", "&Windows Display Options", Qt::Key_W, false, V, E, false, false},

        {"", "mnuHelp", "&Help", 0, true, V, E, false, false},
        {"mnuHelp", "mnuHelpHelp", "Vistrel-View &Help", 0, false, V, E, false, false},
        {"mnuHelp", "mnuHelpDisplaySplashScreen", "&Redisplay Splash Screen", 0, false, V, E, false, false},
        {"mnuHelp", "mnuHelpTipOfTheDay", "&Tip of the Day", 0, false, V, E, false, false},
        {"mnuHelp", "mnuHelpAbout", "&About", 0, false, V, E, false, false},
        {"mnuHelp", "mnuHelpSep1", "-", 0, false, V, E, false, false},
        {"mnuHelp", "mnuHelpHomePage", "&Morvane-Software Website", 0, false, V, E, false, false},
        {"mnuHelp", "mnuHelpDownloadLatestVersion", "&Download Latest Version of Vistrel-View", 0, false, V, E, false, false},
        {"mnuHelp", "mnuHelpPictureLibrary", "Visit Morvane-Software Photo Library", 0, false, V, E, false, false},

        {"", "mnusg", "Show Image Engine", 0, false, H, E, false, false},
    };
    // The reference stays valid because the vector is a function-local static.
    return rows;
}

// Each row is finished, with its shortcut, check state, visibility and enabled state, before the
// next row is read. That way a child can rely on its parent's node already being in place.
void MenuTree::build(QMenuBar* bar, const CommandTable& commands)
{
    for (const MenuRow& row : menuRows()) {
        const QString name = QString::fromLatin1(row.name);
        const QString parent = QString::fromLatin1(row.parent);
        const QString caption = QString::fromLatin1(row.caption);
        Node node;
        node.parent = parent;
        node.enabled = row.enabled;
        // For a top-level row the parent is "" and parentMenu is null, so the row goes on the bar.
        // A parent that is a plain item has no menu and also gives null.
        QMenu* parentMenu = parent.isEmpty() ? nullptr : nodes_.value(parent).menu;
        if (row.isMenu) {
            node.menu = parentMenu ? parentMenu->addMenu(caption) : bar->addMenu(caption);
            node.menu->setObjectName(name);
            // The menu's own action is stored so that enabling or hiding the menu acts on its
            // title in the parent menu or on the bar.
            node.action = node.menu->menuAction();
        } else if (caption == QLatin1String("-")) {
            // Separators get a node too, so they can be looked up and hidden by name like any
            // other row.
            node.action = parentMenu->addSeparator();
        } else {
            // Example: the last row, mnusg, has parent "" and isMenu false. It therefore becomes
            // an action on the bar itself, hidden by its visible column.
            node.action = parentMenu ? parentMenu->addAction(caption) : bar->addAction(caption);
            if (row.shortcutKey)
                node.action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(row.shortcutKey)));
            // Checkable is set first because a non-checkable action ignores setChecked. In the
            // reverse order, rows such as the 100 % zoom level would lose their initial check.
            node.action->setCheckable(row.checkable);
            node.action->setChecked(row.checked);
            // The command is looked up by name at click time, so it may be registered after build.
            // commands is captured by reference and must outlive the actions. The action is the
            // context object, so the connection ends with it.
            QObject::connect(node.action, &QAction::triggered, node.action, [&commands, name] { commands.run(name); });
        }
        // Every action carries the row's name as its objectName, separators and menu titles
        // included.
        node.action->setObjectName(name);
        node.action->setVisible(row.visible);
        nodes_.insert(name, node);
        // children_ is what refresh walks; top-level rows sit under the key "".
        children_[parent].append(name);
        // Refreshing at once applies both the row's own flag and its parents' flags.
        // mnuEditRotate90 is enabled in the table, but its parent mnuEditRotateImage is not, so it
        // starts greyed. The new node has no children yet, so only it is touched.
        refresh(name);
    }
}

QAction* MenuTree::action(const QString& name) const
{
    // An unknown name yields a default Node, so the result is nullptr.
    return nodes_.value(name).action;
}

QMenu* MenuTree::menu(const QString& name) const
{
    return nodes_.value(name).menu;
}

bool MenuTree::enabled(const QString& name) const
{
    // Reports the stored flag only. An unknown name reads as enabled, which is the Node default.
    return nodes_.value(name).enabled;
}

bool MenuTree::effectivelyEnabled(const QString& name) const
{
    // Walks from the item up through its parents until it reaches the empty parent of a top-level
    // row. Example: mnuEditRotate90 leads to mnuEditRotateImage, which is disabled in the table,
    // so the walk returns false. An unknown name fails the contains check at once.
    for (QString n = name; !n.isEmpty(); n = nodes_.value(n).parent)
        if (!nodes_.contains(n) || !nodes_.value(n).enabled)
            return false;
    return true;
}

void MenuTree::setEnabled(const QString& name, bool on)
{
    auto it = nodes_.find(name);
    // An unknown name, or the value the node already has, does nothing and triggers no refresh.
    if (it == nodes_.end() || it->enabled == on)
        return;
    it->enabled = on;
    refresh(name);
}

void MenuTree::refresh(const QString& name)
{
    const Node node = nodes_.value(name);
    if (node.action)
        node.action->setEnabled(effectivelyEnabled(name));
    // Each child recomputes its state from the whole chain. Enabling a menu therefore restores
    // only the items whose own flag is set; an item disabled on its own stays grey.
    for (const QString& child : children_.value(name))
        refresh(child);
}

bool MenuTree::checked(const QString& name) const
{
    // Checked state lives on the QAction, not in Node; an unknown name reads as unchecked.
    QAction* a = action(name);
    return a && a->isChecked();
}

void MenuTree::setChecked(const QString& name, bool on)
{
    if (QAction* a = action(name))
        a->setChecked(on);
}

bool MenuTree::visible(const QString& name) const
{
    QAction* a = action(name);
    // Visibility is the QAction's own flag. Unlike enabled, nothing here passes it down to
    // children.
    return a && a->isVisible();
}

void MenuTree::setVisible(const QString& name, bool on)
{
    // Unknown names are ignored. Hiding a menu changes its title action only, and its items keep
    // their own flags.
    if (QAction* a = action(name))
        a->setVisible(on);
}

} // namespace vv
