// The program's state on its own (QtCore only): the lists' entries and selection, which
// changes announce themselves, and the commands by name.
#include "AppState.h"
#include "CommandTable.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vv;

namespace {

QList<int> ints(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

TEST(PictureListTest, SortedInsertsTakeTheSelectionOrder)
{
    PictureListModel list(PictureListModel::Order::Sorted);
    for (const char* p : {"/b/Z.jpg", "/a/y.GIF", "/A/x.bmp", "/a/x.bmp", "/a/x.bmp"})
        list.insertSorted(QString::fromLatin1(p));
    EXPECT_EQ(list.entries(), (QStringList{"/A/x.bmp", "/a/x.bmp", "/a/x.bmp", "/a/y.GIF", "/b/Z.jpg"}));
    EXPECT_EQ(list.rowCount(), 5);
    EXPECT_EQ(list.data(list.index(3)).toString(), QStringLiteral("/a/y.GIF"));
}

// Only a selection announces a change of the selected entry (the display list's selection rule
// hangs on it), and only when the row changes; changes of the entries carry the selection along
// quietly, the views following every move.
TEST(PictureListTest, TheSelectionFollowsItsEntryAndOnlyASelectionAnnouncesItself)
{
    PictureListModel list;
    QSignalSpy announced(&list, &PictureListModel::currentRowChanged);
    QSignalSpy moved(&list, &PictureListModel::currentRowMoved);
    QSignalSpy counts(&list, &PictureListModel::countChanged);
    list.append(QStringList{"a", "b", "c", "d"});
    list.setCurrentRow(2);
    list.setCurrentRow(2);
    EXPECT_EQ(ints(announced), QList<int>{2});

    const struct {
        const char* change;
        std::function<void()> act;
        int current;
        QStringList entries;
    } steps[] = {
        {"insert before", [&] { list.insert(0, QStringLiteral("z")); }, 3, {"z", "a", "b", "c", "d"}},
        {"append", [&] { list.append(QStringLiteral("e")); }, 3, {"z", "a", "b", "c", "d", "e"}},
        {"remove before", [&] { list.removeAt(1); }, 2, {"z", "b", "c", "d", "e"}},
        {"move it up", [&] { list.move(2, 1); }, 1, {"z", "c", "b", "d", "e"}},
        {"move another past it", [&] { list.move(0, 3); }, 0, {"c", "b", "d", "z", "e"}},
        {"move another before it", [&] { list.move(4, 0); }, 1, {"e", "c", "b", "d", "z"}},
        {"remove it", [&] { list.removeAt(1); }, -1, {"e", "b", "d", "z"}},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(list.currentRow(), s.current) << s.change;
        EXPECT_EQ(list.entries(), s.entries) << s.change;
        EXPECT_EQ(moved.last().at(0).toInt(), s.current) << s.change;
    }
    EXPECT_EQ(ints(announced), QList<int>{2});
    EXPECT_EQ(ints(counts), (QList<int>{4, 5, 6, 5, 4}));

    list.setCurrentRowQuietly(3);
    EXPECT_EQ(list.currentText(), QStringLiteral("z"));
    list.setCurrentRow(7); // outside: nothing selected
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(ints(announced), (QList<int>{2, -1}));
    list.setCurrentRow(1);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(ints(announced), (QList<int>{2, -1, 1}));
    EXPECT_EQ(ints(counts).last(), 0);
}

TEST(AppStateTest, ShownValuesAnnounceTheirChanges)
{
    AppState state;
    EXPECT_EQ(state.zoomStep(), 4);
    EXPECT_FLOAT_EQ(AppState::zoomFactorOf(state.zoomStep()), 1.0f);
    QSignalSpy zoom(&state, &AppState::zoomStepChanged);
    state.setZoomStep(11);
    state.setZoomStep(11);
    state.setZoomStep(0);  // no such step
    state.setZoomStep(12);
    EXPECT_EQ(ints(zoom), QList<int>{11});
    EXPECT_FLOAT_EQ(AppState::zoomFactorOf(11), 5.0f);
    EXPECT_FLOAT_EQ(AppState::zoomFactorOf(1), 0.25f);
    EXPECT_FLOAT_EQ(AppState::zoomFactorOf(9), 3.0f);

    QSignalSpy position(&state, &AppState::currentPictureChanged);
    state.setCurrentPicture(0);
    state.setCurrentPicture(3);
    state.clearCurrentPicture();
    EXPECT_EQ(ints(position), (QList<int>{0, 3, -1}));

    // The shows' switches are announced at every set: the menu leaves its design caption then.
    QSignalSpy plain(&state, &AppState::plainShowSet);
    state.setPlainShowOn(false);
    state.setPlainShowOn(true);
    EXPECT_EQ(plain.count(), 2);
    EXPECT_TRUE(state.plainShowOn());
    QSignalSpy order(&state, &AppState::forwardOrderChanged);
    state.setForwardOrder(true);
    state.setForwardOrder(false);
    EXPECT_EQ(order.count(), 1);
    EXPECT_EQ(state.slideShowTarget(), SlideShowTarget::ViewerOnly);
}

// A command runs its handler with the argument given; an unknown name runs nothing; a handler
// may take its own command away while it runs.
TEST(CommandTableTest, RunsByNameWithTheArgument)
{
    CommandTable table;
    QList<int> pages;
    int plain = 0;
    table.add(QStringLiteral("page"), [&](int page) { pages << page; });
    table.add(QStringLiteral("plain"), [&] { ++plain; });
    table.add(QStringLiteral("once"), [&] { table.remove(QStringLiteral("once")); ++plain; });

    EXPECT_TRUE(table.run(QStringLiteral("page"), 3));
    EXPECT_TRUE(table.run(QStringLiteral("page")));
    EXPECT_TRUE(table.run(QStringLiteral("plain"), 7));
    EXPECT_FALSE(table.run(QStringLiteral("Page"), 1)); // names compare exactly
    EXPECT_TRUE(table.run(QStringLiteral("once")));
    EXPECT_FALSE(table.run(QStringLiteral("once")));
    EXPECT_EQ(pages, (QList<int>{3, 0}));
    EXPECT_EQ(plain, 2);

    table.add(QStringLiteral("page"), [&](int page) { pages << -page; }); // replaces
    table.run(QStringLiteral("page"), 2);
    EXPECT_EQ(pages.last(), -2);
}

// What an object registers goes with it, and only that: a command someone else registered stays.
TEST(CommandTableTest, RegistrationsGoWithTheirOwner)
{
    CommandTable table;
    int runs = 0;
    table.add(QStringLiteral("other"), [&] { ++runs; });
    {
        CommandRegistrations mine(table);
        mine.add(QStringLiteral("page"), [&](int page) { runs += page; });
        mine.add(QStringLiteral("plain"), [&] { ++runs; });
        table.add(QStringLiteral("adopted"), [&] { ++runs; });
        mine.adopt({QStringLiteral("adopted")});
        EXPECT_TRUE(table.run(QStringLiteral("page"), 5));
        EXPECT_TRUE(table.run(QStringLiteral("plain")));
        EXPECT_TRUE(table.run(QStringLiteral("adopted")));
    }
    EXPECT_FALSE(table.contains(QStringLiteral("page")));
    EXPECT_FALSE(table.contains(QStringLiteral("plain")));
    EXPECT_FALSE(table.contains(QStringLiteral("adopted")));
    EXPECT_TRUE(table.run(QStringLiteral("other")));
    EXPECT_EQ(runs, 8);

    CommandRegistrations early(table);
    early.add(QStringLiteral("plain"), [&] { ++runs; });
    early.removeAll(); // an owner may take them out before its windows go
    EXPECT_FALSE(table.contains(QStringLiteral("plain")));
}
