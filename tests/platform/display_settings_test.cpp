/*
 * Checks how startDisplaySettings picks a display-settings program from XDG_CURRENT_DESKTOP and
 * from what is installed. Each case puts only stub programs on PATH, calls the function, then
 * compares the name it reports with the call the stub logged. The cases show that a desktop's own
 * tool is chosen over a generic one, and that a desktop with none of its tools installed, or no
 * desktop at all, starts nothing.
 */
#include "Stubs.h"
#include "platform/DisplaySettings.h"

#include <gtest/gtest.h>

using namespace vv::platform;

TEST(DisplaySettings, StartsTheDesktopsOwnProgramElseAGenericOne)
{
    // Saved here and restored at the end so that the cases' values do not reach later tests.
    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    const struct {
        const char* desktop;
        QStringList installed;
        QString started;  // empty: none
    } cases[] = {
        {"GNOME", {"gnome-control-center", "arandr"}, "gnome-control-center display"},
        {"ubuntu:GNOME", {"gnome-control-center"}, "gnome-control-center display"},
        {"Budgie:GNOME", {"gnome-control-center"}, "gnome-control-center display"},
        {"X-Cinnamon", {"cinnamon-settings", "gnome-control-center"}, "cinnamon-settings display"},
        {"MATE", {"mate-display-properties"}, "mate-display-properties"},
        {"KDE", {"kcmshell5", "kcmshell6"}, "kcmshell6 kcm_kscreen"},
        {"KDE", {"kcmshell5"}, "kcmshell5 kcm_kscreen"},
        {"XFCE", {"xfce4-display-settings"}, "xfce4-display-settings"},
        {"GNOME", {"arandr", "lxrandr"}, "arandr"},
        {"LXDE", {"lxrandr", "gnome-control-center"}, "lxrandr"},
        {"", {"xfce4-display-settings"}, ""},
        {"KDE", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " -> " + c.started.toStdString());
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        // A fresh set of stubs for each case, so the log starts empty; its destructor puts PATH
        // back.
        ProgramStubs stubs;
        stubs.hideSystemPrograms();
        for (const QString& p : c.installed)
            stubs.add(p);
        // Seeded with text that no case expects, so the empty expected name proves the function
        // sets the name even when it starts nothing.
        QString which = QStringLiteral("stale");
        const bool started = startDisplaySettings(&which);
        EXPECT_EQ(started, !c.started.isEmpty());
        EXPECT_EQ(which, c.started);
        if (started) {
            // The program is started detached, so the log is polled until it holds one call. The
            // expected text is split on spaces, e.g. "kcmshell6 kcm_kscreen" becomes {kcmshell6,
            // kcm_kscreen}.
            const QList<QStringList> calls = stubs.waitForCalls(1);
            EXPECT_EQ(calls, QList<QStringList>{c.started.split(QLatin1Char(' '))});
        }
    }
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
}
