#pragma once
// The main window's menu tree, built from one table. Each item keeps its own Enabled state; an
// item is usable only while it and every menu above it are enabled, so a greyed menu also
// silences its items' shortcuts.
#include <QHash>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace vv {

class CommandTable;

struct MenuRow {
    const char* parent;   // control name of the menu it belongs to; "" for the menu bar
    const char* name;     // control name, e.g. "mnuFileExit"; separators have their own names
    const char* caption;  // "-" for a separator
    int shortcutKey;      // Qt::Key_* used with Ctrl, 0 for none
    bool isMenu;          // a menu or submenu (has children)
    bool visible;
    bool enabled;
    bool checked;
    bool checkable;
};

// The whole tree in menu order.
const std::vector<MenuRow>& menuRows();

class MenuTree {
public:
    // Builds the tree into the bar. A click on an item runs the command of the item's name, so
    // whoever handles an item registers it in the table, before or after the build.
    void build(QMenuBar* bar, const CommandTable& commands);

    QAction* action(const QString& name) const;  // the item, or a menu's own action
    QMenu* menu(const QString& name) const;      // nullptr for plain items

    bool enabled(const QString& name) const;      // the item's own Enabled property
    void setEnabled(const QString& name, bool on);
    bool effectivelyEnabled(const QString& name) const;
    bool checked(const QString& name) const;
    void setChecked(const QString& name, bool on);
    bool visible(const QString& name) const;
    void setVisible(const QString& name, bool on);

private:
    struct Node {
        QAction* action = nullptr;
        QMenu* menu = nullptr;
        QString parent;
        bool enabled = true;
    };
    void refresh(const QString& name);
    QHash<QString, Node> nodes_;
    QHash<QString, QStringList> children_;
};

} // namespace vv
