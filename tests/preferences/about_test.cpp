// The about box: its caption and labels, its two links through the desktop's opener, Enter and Esc,
// and the three ways it is opened.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "Info.h"
#include "platform/ModalRunner.h"
#include "Site.h"
#include "frmAbout.h"
#include "platform/Launch.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

#include <optional>

using namespace vv;
using info::frmAbout;

namespace {

// Fixture for the about-box tests: it owns a command table and an Info built over it, and records
// each URL handed to the desktop opener instead of opening it.
struct AboutTest : ::testing::Test {
    CommandTable commands;
    // Held in an optional so that a test can destroy the Info and build it again after other
    // windows exist, as the modal test does.
    std::optional<Info> info{std::in_place, commands};
    QList<QUrl> opened;
    // get() makes the window on first use, while isLoaded() below only asks and makes nothing.
    frmAbout* aboutBox() { return info->aboutWindow().get(); }
    bool aboutLoaded() { return info->aboutWindow().isLoaded(); }
    void SetUp() override
    {
        // Clears the "Web" settings group so that a site address left by another test cannot
        // change the expected links; TearDown clears it again.
        QSettings().remove(QStringLiteral("Web"));
        platform::setOpenHandler([this](const QUrl& url) {
            opened << url;
            // Returning true reports the open as done, so no real browser or mail program starts.
            return true;
        });
    }
    void TearDown() override
    {
        // Both hooks are static, so they are reset here; otherwise they would outlive the fixture
        // and reach later tests.
        platform::setOpenHandler(nullptr);
        platform::ModalRunner<frmAbout>::runner = nullptr;
        QSettings().remove(QStringLiteral("Web"));
    }
    // Sends a press and a release at the widget's centre straight to it, so the label's click
    // handling runs without the window being shown.
    static void click(QWidget* w)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
};

} // namespace

TEST_F(AboutTest, NamesTheProgramAndItsMakersLinks)
{
    frmAbout* about = aboutBox();
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Vistrel-View"));
    EXPECT_EQ(about->lblTitle->text(), QStringLiteral("Vistrel-View"));
    EXPECT_EQ(about->lblVersion->text(), QStringLiteral("Version 1.0"));
    EXPECT_EQ(about->cmdSysInfo->text(), QStringLiteral("&System Info..."));
    EXPECT_EQ(about->HyperLinkLabel2->text(), QStringLiteral(" Visit Us at: https://www.morvane-software.com"));
    EXPECT_EQ(about->HyperLinkLabel1->text(), QStringLiteral("Contact Us at: support@morvane-software.com"));

    // The site link is clicked first, then the mail link; the expected list keeps that order, and
    // the second entry gains the mailto scheme.
    click(about->HyperLinkLabel2);
    click(about->HyperLinkLabel1);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.morvane-software.com")),
                                   QUrl(QStringLiteral("mailto:support@morvane-software.com"))}));
}

TEST_F(AboutTest, TheSiteIsOneSettingAndOnlyAWebAddress)
{
    // Each row pairs a stored setting with the address read back; file, script, user-and-password
    // and non-address settings all fall back to the default site.
    const struct {
        const char* setting;
        const char* site;
    } cases[] = {
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"https://mirror.example.org/maker", "https://mirror.example.org/maker"},
        {"file:///etc/passwd", "https://www.morvane-software.com"},
        {"javascript:alert(1)", "https://www.morvane-software.com"},
        {"http://user:pw@host.example/", "https://www.morvane-software.com"},
        {"not an address", "https://www.morvane-software.com"},
    };
    for (const auto& c : cases) {
        info::setSiteAddress(QString::fromLatin1(c.setting));
        EXPECT_EQ(info::siteAddress(), QString::fromLatin1(c.site)) << c.setting;
    }
    info::setSiteAddress(QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(info::homePageAddress(), QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(info::downloadPageAddress(), QStringLiteral("http://127.0.0.1:8080/vistrel-view/download.htm"));
    EXPECT_EQ(info::photoLibraryAddress(), QStringLiteral("http://127.0.0.1:8080/photo-site/index.htm"));
    EXPECT_EQ(info::siteHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(aboutBox()->HyperLinkLabel2->target(), QUrl(QStringLiteral("http://127.0.0.1:8080")));
}

TEST_F(AboutTest, EnterAndEscCloseIt)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // A fresh box is made each round, because the key press in the round before unloaded the
        // previous one.
        frmAbout* about = aboutBox();
        about->show();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(about, &press);
        EXPECT_FALSE(aboutLoaded()) << key;
        // Runs the deferred delete so the old window is gone before the next round makes a new
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AboutTest, HelpAboutTheToolbarKeyAndTheTrayOpenItModally)
{
    // The program's own main window over the test's state and command table; the information
    // windows are built again after it, in the program's order.
    AppState state;
    Catalogue catalogue(state, commands);
    Dekora2* main = &catalogue.mainWindow();
    // The old Info is destroyed before the new one is built over the same command table, so only
    // one of them exists when the commands run.
    info.reset();
    info.emplace(commands);
    int shown = 0;
    // Stands in for the modal loop: it counts each opening, checks that the box is modal and
    // presses OK, so each call returns at once.
    platform::ModalRunner<frmAbout>::runner = [&shown](frmAbout& about) {
        ++shown;
        EXPECT_TRUE(about.isModal());
        about.cmdOK->click();
    };
    main->menus.action(QStringLiteral("mnuHelpAbout"))->trigger();
    main->Toolbar1_ButtonClick(QStringLiteral("About"));
    ASSERT_TRUE(catalogue.commands().run(QStringLiteral("mnuHelpAbout"))); // the tray's About
    // Three routes give three openings; after OK the slot is empty again.
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(aboutLoaded());
}
