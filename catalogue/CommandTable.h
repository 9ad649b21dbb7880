#pragma once
// The program's commands by name: what one window starts in another (the options on a page, the
// statistics window) runs through here, so neither window needs the other. A command runs its
// handler exactly as a direct call would, with the argument given.
#include <QHash>
#include <QString>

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
    // Runs the command; false when no command has that name (nothing runs then).
    bool run(const QString& name, int argument = 0) const;

private:
    QHash<QString, Handler> handlers_;
};

// Names of the commands that other windows run.
namespace command {
// The options dialog on a page (the argument, 0 to 5).
inline const QString ShowPreferences = QStringLiteral("ShowPreferences");
// The statistics window over the display list.
inline const QString ShowStatisticsWindow = QStringLiteral("ShowStatisticsWindow");
} // namespace command

} // namespace vv
