// The catalogue wires the main window to its modules: each button and each command by name runs
// the lists' procedure once, also for a main window made anew (its catalogue is built anew, and
// the previous one's wiring is gone with it).
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "PictureLists.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>

using namespace vv;

namespace {
struct CatalogueWiring : ::testing::Test {
    // The state and the command table outlive the first catalogue: the second is built over them,
    // so whatever the first left behind would show.
    AppState state;
    CommandTable commands;
    std::optional<Catalogue> catalogue;
};
} // namespace

TEST_F(CatalogueWiring, ButtonsAndCommandsRunTheListProceduresOnce)
{
    platform::setMessageHandler([](const platform::MessageRequest&) { return QMessageBox::Ok; });
    for (const bool madeAnew : {false, true}) {
        if (madeAnew) {
            catalogue->unloadMainWindow();
            catalogue.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        Catalogue& c = catalogue.emplace(state, commands);
        Dekora2& w = c.mainWindow();
        c.lists().ClearDisplayList();
        state.selectionList.clear();
        for (const char* p : {"/none/c.png", "/none/a.png", "/none/b.png"})
            ASSERT_TRUE(c.lists().AddToSelectionList(QString::fromLatin1(p)));
        c.controlStates().UpdateControlStates(); // the buttons take the lists' states

        w.LstLeft->setListIndex(0);
        w.cmdRightOne->click();
        EXPECT_EQ(state.displayList.entries(), QStringList{QStringLiteral("/none/a.png")}) << madeAnew;
        EXPECT_EQ(state.selectionList.count(), 2) << madeAnew;

        w.LstLeft->setListIndex(0);
        ASSERT_TRUE(c.commands().run(QStringLiteral("mnuPictureAddOne")));
        EXPECT_EQ(state.displayList.count(), 2) << madeAnew;
        EXPECT_EQ(state.selectionList.count(), 1) << madeAnew;

        w.LstRight->setListIndex(1);
        w.cmdLeftOne->click();
        EXPECT_EQ(state.displayList.count(), 1) << madeAnew;

        w.cmdLeftAll->click();
        EXPECT_EQ(state.displayList.count(), 0) << madeAnew;

        ASSERT_TRUE(c.commands().run(QStringLiteral("mnuPictureAddAll")));
        EXPECT_EQ(state.displayList.entries(), QStringList{QStringLiteral("/none/c.png")}) << madeAnew;
        EXPECT_EQ(state.selectionList.count(), 0) << madeAnew;
    }
    platform::setMessageHandler(nullptr);
}
