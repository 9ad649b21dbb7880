#pragma once
// The program's commands by name: what one window starts in another (the options on a page, the
// statistics window) runs through here, so neither window needs the other. A command runs its
// handler exactly as a direct call would, with the argument given.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace vv {

class CommandTable {
public:
    using Handler = std::function<void(int)>;

    // Registers (or replaces) a command; the plain form ignores the argument.
    void add(const QString& name, Handler handler);
    void add(const QString& name, std::function<void()> handler);
    void remove(const QString& name);
    bool contains(const QString& name) const { return handlers_.contains(name); }
    // The handler registered under the name, or an empty one.
    Handler handler(const QString& name) const { return handlers_.value(name); }
    // Runs the command; false when no command has that name (nothing runs then).
    bool run(const QString& name, int argument = 0) const;

private:
    QHash<QString, Handler> handlers_;
};

// The commands one object registers, taken out of the table again when the object goes (or at
// removeAll()), so that nothing runs a handler of an object that is gone.
class CommandRegistrations {
public:
    explicit CommandRegistrations(CommandTable& table) : table_(table) {}
    ~CommandRegistrations() { removeAll(); }
    CommandRegistrations(const CommandRegistrations&) = delete;
    CommandRegistrations& operator=(const CommandRegistrations&) = delete;

    void add(const QString& name, CommandTable::Handler handler);
    void add(const QString& name, std::function<void()> handler);
    // Commands registered elsewhere on this object's behalf, to be taken out with its own.
    void adopt(const QStringList& names) { names_ << names; }
    void removeAll();

private:
    CommandTable& table_;
    QStringList names_;
};

// Names of the commands that other windows run.
namespace command {
// The options dialog on a page (the argument, 0 to 5).
inline const QString ShowPreferences = QStringLiteral("ShowPreferences");
// The statistics window over the display list.
inline const QString ShowStatisticsWindow = QStringLiteral("ShowStatisticsWindow");
// Stops the plain slide show (the display list was cleared).
inline const QString StopSlideShow = QStringLiteral("StopSlideShow");
// Start-up: the tray window is shown (its first showing adds the tray icon), and hidden after the
// splash (the icon stays).
inline const QString ShowTrayWindow = QStringLiteral("ShowTrayWindow");
inline const QString HideTrayWindow = QStringLiteral("HideTrayWindow");
// The program's single exit (ExitProgram): writes what must be written, unloads the windows, ends.
inline const QString Exit = QStringLiteral("Exit");
// Every path that ends the process, first of all: removes the tray icon.
inline const QString RemoveTrayIcon = QStringLiteral("RemoveTrayIcon");
// The wallpaper of the slide-show targets from the shown picture: the argument is the style, 0
// centred, 2 stretched (the values of the desktop's "WallpaperStyle").
inline const QString SetSlideShowWallpaper = QStringLiteral("SetSlideShowWallpaper");
// The start-up's splash, shown right after the single-instance check: modeless, its Close button
// hidden; it takes the focus once the main window is up, and ends after the minimum time (it stays
// loaded until its own timer unloads it; its Close button shows on later showings).
inline const QString ShowStartupSplash = QStringLiteral("ShowStartupSplash");
inline const QString FocusStartupSplash = QStringLiteral("FocusStartupSplash");
inline const QString EndStartupSplash = QStringLiteral("EndStartupSplash");
// The start-up's last window: tips of the day, modal; nothing shows when the user switched them off.
inline const QString ShowStartupTips = QStringLiteral("ShowStartupTips");
} // namespace command

} // namespace vv
