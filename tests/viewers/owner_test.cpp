// The viewers' owner objects: what they register and make goes with them.
#include "ViewersFixture.h"

#include "DecodeBudget.h"
#include "ImageEngine.h"

#include <QPointer>

using namespace vv;
using namespace vvtest;

namespace {

struct OwnerTest : ViewersTest {};

} // namespace

// An owner that goes takes its commands out of the table (a menu item then runs nothing rather
// than a handler of an object that is gone) and deletes the windows it made, hidden or shown.
TEST_F(OwnerTest, CommandsAndWindowsGoWithTheirOwner)
{
    const QString path = picture(QStringLiteral("q.png"), quadrants(40, 20), "PNG");
    show({path});
    QPointer<QWidget> dialog, properties, zoom;
    {
        Viewers other(state(), catalogue.commands(), *w, catalogue.engineWindow(), catalogue.display());
        BrowsingViewers browsingOther(state(), catalogue.commands(), *w, catalogue.engineWindow(), catalogue.display());
        dialog = other.colorBalance.get();
        properties = other.fileProperties.get();
        zoom = browsingOther.zoomView.get();
        click("mnuEditRotate90"); // the newest registration runs
        EXPECT_EQ(view()->edits().operations().size(), 1u);
    }
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(properties.isNull());
    EXPECT_TRUE(zoom.isNull());
    for (const char* name : {"mnuEditRotate90", "mnuFileSaveImageAs", "mnuFileProperties", "rotate", "color", "bright",
                             "mnuPictureViewer", "mnuPictureThumbNailViewer", "zoom"})
        EXPECT_FALSE(catalogue.commands().contains(QString::fromLatin1(name))) << name;
    click("mnuEditRotate90");
    EXPECT_EQ(view()->edits().operations().size(), 1u) << "nothing ran";
}

// The thumbnail viewer's page may still decode when its owner goes: the workers end before the
// window goes, and none is left holding the program's decoding budget.
TEST_F(OwnerTest, AnOwnerGoingDuringAPageFillLeavesNoWorker)
{
    QStringList paths;
    for (int i = 0; i < 24; ++i)
        paths << picture(QStringLiteral("big%1.png").arg(i), quadrants(1600, 1200), "PNG");
    QPointer<frmThumbNail> viewer;
    {
        BrowsingViewers owner(state(), catalogue.commands(), *w, catalogue.engineWindow(), catalogue.display());
        viewer = owner.thumbNail.get();
        viewer->setDisplayList(paths, 0, {});
        viewer->resize(900, 700);
        viewer->show();
        viewer->Form_Activate();
        ASSERT_TRUE(viewer->IsFilling());
    }
    EXPECT_TRUE(viewer.isNull());
    const DecodeBudget& budget = programDecodeBudget();
    EXPECT_EQ(budget.threadsInUse(), 0);
    EXPECT_EQ(budget.bytesInUse(), 0);
    EXPECT_EQ(budget.waiting(), 0);
    settle(); // nothing is delivered to the window that went
}
