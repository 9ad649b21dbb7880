// The display list's selection rule: every change of its selected entry, whichever way it comes,
// shows that entry exactly once (one load into the view's engine), with its position; and each
// list operation shows as many entries as it selects. Each test runs in its own process.
#include "ProgramFixture.h"

#include "EngineWindow.h"
#include "ImageEngine.h"
#include "ListFile.h"
#include "PictureLists.h"
#include "SlideShow.h"
#include "StatusBar.h"
#include "frmSystemTray.h"
#include "frmThumbNail.h"
#include "platform/AppPaths.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

using namespace vv;

namespace {

struct SelectionTest : vvtest::ProgramTest {
    QStringList paths;

    void SetUp() override
    {
        ProgramTest::SetUp();
        paths = pictures(5);
        main()->show();
        settle(); // the first activation's layout draws nothing yet: the list is empty
    }
    quint64 loads() const { return display().viewEngine()->loadNumber(); }
    // The list of five, entry 3 selected and shown.
    void startFromThree()
    {
        lists().ClearDisplayList();
        listEntries(paths);
        main()->LstRight->setListIndex(2);
        settle();
    }
    void click(int row)
    {
        QListView* list = main()->LstRight;
        QWidget* viewport = list->viewport();
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        }
    }
    void key(int k)
    {
        main()->LstRight->setFocus();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(main()->LstRight, &press);
    }
    // The thumbnail viewer opened over the list (its page starts at the selected entry), its
    // second cell double-clicked once the page is filled: the viewer closes and that entry is
    // selected in the main window.
    void doubleClickThumbnail()
    {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!browsingViewers->thumbNail.isLoaded())
                return;
            frmThumbNail* v = browsingViewers->thumbNail.get();
            if (v->IsSetUp && !v->IsFilling() && v->cellCount() >= 2) {
                poll.stop();
                v->imgThumbNail_DblClick(2);
            }
        });
        poll.start(10);
        QTimer::singleShot(20000, [this] {
            if (browsingViewers->thumbNail.isLoaded())
                browsingViewers->thumbNail.get()->close();
        });
        main()->menus.action(QStringLiteral("mnuPictureThumbNailViewer"))->trigger();
    }
};

} // namespace

TEST_F(SelectionTest, EveryWayOfSelectingShowsTheEntryOnce)
{
    const QString listFile = standardListPath(platform::programFolder());
    PictureList stored;
    stored.entries = paths;
    stored.currentIndex = 4;
    ASSERT_TRUE(saveListFile(listFile, stored).messages().isEmpty());

    const struct {
        const char* way;
        std::function<void()> act;
        int shows;   // loads into the view's engine
        int row;     // selected afterwards
    } cases[] = {
        {"mouse click", [&] { click(4); }, 1, 4},
        {"arrow key", [&] { key(Qt::Key_Down); }, 1, 3},
        {"setting the list index", [&] { main()->LstRight->setListIndex(0); }, 1, 0},
        {"next picture", [&] { display().NextPicture(); }, 1, 3},
        {"previous picture", [&] { display().PreviousPicture(); }, 1, 1},
        {"the tray's next image", [&] { desktop->systemTray()->mnuNextImage->trigger(); }, 1, 3},
        {"a slide-show step", [&] { desktop->slideShow().tmrSlideShow_Timer(); }, 1, 3},
        {"loading the standard list", [&] { main()->menus.action(QStringLiteral("mnuFileLoad"))->trigger(); }, 1, 3},
        {"the thumbnail viewer's double click", [&] { doubleClickThumbnail(); }, 1, 3},
        {"moving the entry down", [&] { lists().MoveDisplayEntryDown(); }, 1, 3},
        {"moving the entry up", [&] { lists().MoveDisplayEntryUp(); }, 1, 1},
        {"removing the entry", [&] { lists().RemoveOneFromDisplayList(); }, 1, 1},
        {"opening the entry", [&] { lists().OpenDisplayListEntry(); }, 1, 2},
    };
    for (const auto& c : cases) {
        startFromThree();
        const quint64 before = loads();
        c.act();
        settle();
        EXPECT_EQ(loads() - before, quint64(c.shows)) << c.way;
        EXPECT_EQ(main()->LstRight->listIndex(), c.row) << c.way;
        EXPECT_EQ(state().CurrentIndex, c.row + 1) << c.way;
        EXPECT_EQ(main()->CurrentPicture->text(), QString::number(c.row + 1)) << c.way;
        EXPECT_EQ(state().CurrentFile, main()->LstRight->selectedText()) << c.way;
        EXPECT_EQ(main()->StatusBar1->panelText(2), QStringLiteral("P%1.Png").arg(paths.indexOf(state().CurrentFile) + 1)) << c.way;
    }
}

// Add One selects the new entry (shown) and then the first one (shown again); Add All selects
// the first one alone; selecting the entry already selected shows nothing.
TEST_F(SelectionTest, ListOperationsShowWhatTheySelect)
{
    startFromThree();
    lists().AddToSelectionList(picture(QStringLiteral("added.png")));
    main()->LstLeft->setListIndex(0);
    quint64 before = loads();
    lists().AddOneToDisplayList();
    EXPECT_EQ(loads() - before, 2u);
    EXPECT_EQ(main()->LstRight->listIndex(), 0);

    lists().AddToSelectionList(picture(QStringLiteral("more.png")));
    main()->LstRight->setListIndex(3);
    before = loads();
    lists().AddAllToDisplayList();
    EXPECT_EQ(loads() - before, 1u);
    EXPECT_EQ(main()->LstRight->listIndex(), 0);

    before = loads();
    main()->LstRight->setListIndex(0);
    EXPECT_EQ(loads() - before, 0u);
}
