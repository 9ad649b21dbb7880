/*
 * Starts a display-settings program as a detached process. It builds a candidate list from the
 * current desktop names in order, each name adding its own programs, then appends two generic
 * screen-layout tools. The first candidate that is found on PATH and that starts wins.
 */
#include "DisplaySettings.h"

#include "Wallpaper.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace vv::platform {

namespace {

// A program name, looked up on PATH, with at most one argument.
struct Candidate {
    const char* program;
    const char* argument;  // nullptr: none
};

// Each desktop's own program first; the generic tools serve every other session.
QList<Candidate> candidatesFor(const QString& desktop)
{
    // Names are compared exactly against these lowercase forms; unknown names add nothing.
    if (desktop == QLatin1String("gnome") || desktop == QLatin1String("gnome-classic")
        || desktop == QLatin1String("gnome-flashback"))
        return {{"gnome-control-center", "display"}};
    if (desktop == QLatin1String("unity"))
        return {{"unity-control-center", "display"}, {"gnome-control-center", "display"}};
    if (desktop == QLatin1String("budgie"))
        return {{"budgie-control-center", "display"}, {"gnome-control-center", "display"}};
    if (desktop == QLatin1String("x-cinnamon") || desktop == QLatin1String("cinnamon"))
        return {{"cinnamon-settings", "display"}};
    if (desktop == QLatin1String("mate"))
        return {{"mate-display-properties", nullptr}};
    if (desktop == QLatin1String("kde"))
        return {{"kcmshell6", "kcm_kscreen"}, {"kcmshell5", "kcm_kscreen"}};
    if (desktop == QLatin1String("xfce"))
        return {{"xfce4-display-settings", nullptr}};
    if (desktop == QLatin1String("lxqt"))
        return {{"lxqt-config-monitor", nullptr}};
    return {};
}

} // namespace

bool startDisplaySettings(QString* which)
{
    QList<Candidate> candidates;
    // Desktops keep their listed order, so programs of the first-named desktop are tried before
    // those of later ones.
    for (const QString& desktop : currentDesktopNames())
        candidates += candidatesFor(desktop);
    candidates += {{"arandr", nullptr}, {"lxrandr", nullptr}};

    for (const Candidate& c : candidates) {
        const QString program = QString::fromLatin1(c.program);
        const QString exe = QStandardPaths::findExecutable(program);
        if (exe.isEmpty())
            continue;
        QStringList args;
        if (c.argument)
            args << QString::fromLatin1(c.argument);
        // A program that is found but fails to start does not end the search; the next candidate
        // is tried.
        if (!QProcess::startDetached(exe, args))
            continue;
        if (which)
            *which = (QStringList{program} + args).join(QLatin1Char(' '));
        return true;
    }
    if (which)
        which->clear();
    return false;
}

} // namespace vv::platform
