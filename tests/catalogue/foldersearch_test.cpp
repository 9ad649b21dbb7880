// The folder search: the pattern from the enabled types, and the whole command over generated
// trees, driven through the directory dialog's test runner. The walk's own tests are in
// folderwalk_test.cpp.
#include "Dekora2.h"
#include "DirectoryDialog.h"
#include "FolderSearch.h"
#include "ListBox.h"
#include "SearchProgress.h"
#include "SearchTree.h"
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "StatusBar.h"
#include "platform/Dialogs.h"
#include "preferences/PreferenceValues.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vv;

namespace {

// Clears every file-type box, indexed from 1 to kFileTypeCount, and sets only those whose
// fileTypeName equals one of the given names. A name that matches no type is passed over silently,
// and an empty list leaves every type off.
void enableOnly(AppState& state, std::initializer_list<const char*> types)
{
    PreferenceValues& p = state.preferences;
    for (int i = 1; i <= kFileTypeCount; ++i) {
        p.chkFileType[i] = 0;
        for (const char* t : types)
            if (PreferenceValues::fileTypeName(i) == QLatin1String(t))
                p.chkFileType[i] = 1;
    }
}

struct SearchTest : ::testing::Test {
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands}; // the search fills its main window's lists
    // The search of the catalogue over the main window.
    FolderSearch& search() { return catalogue.search(); }
    QStringList messages;
    QList<QWidget*> messageParents; // the window each box stood over
    void SetUp() override
    {
        // Each message box is answered Ok at once and its text and parent window are recorded, so
        // no box blocks a test. TearDown removes this handler and the modal runner so that neither
        // hook outlives its test.
        platform::setMessageHandler([this](const platform::MessageRequest& r) {
            messages << r.text;
            messageParents << r.parent;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        platform::setMessageHandler(nullptr);
        SelectPictureDirectoryForm::setModalRunner(nullptr);
    }
    // Reads LstLeft, the list the search fills, in its shown order.
    QStringList selection()
    {
        QStringList out;
        ListBox* l = catalogue.mainWindow().LstLeft;
        for (int i = 0; i < l->count(); ++i)
            out << l->text(i);
        return out;
    }
    // Runs the command with the dialog answered: the folder opened, the box set, OK pressed.
    void searchIn(const QString& folder, bool subfolders, std::function<void(SelectPictureDirectoryForm&)> extra = {})
    {
        // The runner captures by value because it stays installed after searchIn returns, until
        // TearDown or the next call. An ASSERT inside it returns only from the lambda.
        SelectPictureDirectoryForm::setModalRunner([=](SelectPictureDirectoryForm& d) {
            ASSERT_TRUE(d.Dir1->setPath(folder));
            d.chkSearchSubs->setChecked(subfolders);
            if (extra)
                extra(d);
            d.cmdOK_Click();
        });
        search().RunPictureSearch();
    }
};

// The main test tree: every kind of entry the walk must take or leave.
struct TreeSearchTest : SearchTest {
    Tree t;
    void SetUp() override
    {
        SearchTest::SetUp();
        fillSearchTree(t);
    }
    // searchTreeTakes gives the files the walk should take. Tests that search the whole tree add
    // other/o.pcx themselves.
    QStringList expectedAll() const { return searchTreeTakes(t); }
};

} // namespace

TEST_F(SearchTest, PatternFollowsTheEnabledTypes)
{
    const QString all = search().BuildFilePattern();
    // With every type enabled the pattern has 30 parts: upper-case wildcards in alphabetical order
    // with "*.jpe" last. BuildFilePattern also stores the result in state.FilePattern.
    EXPECT_EQ(all.split(QLatin1Char(';')).size(), 30);
    EXPECT_TRUE(all.startsWith(QLatin1String("*.ART;*.BMP;*.CUR;")));
    EXPECT_TRUE(all.endsWith(QLatin1String(";*.WMF;*.WPG;*.jpe")));
    EXPECT_EQ(state.FilePattern, all);

    enableOnly(state, {"GIF", "JPG"});
    // "*.jpe" is added only when JPG is enabled: GIF with JPG gives three parts, BMP alone gives
    // one, and no types give an empty pattern.
    EXPECT_EQ(search().BuildFilePattern(), QStringLiteral("*.GIF;*.JPG;*.jpe"));
    enableOnly(state, {"BMP"});
    EXPECT_EQ(search().BuildFilePattern(), QStringLiteral("*.BMP"));
    enableOnly(state, {});
    EXPECT_EQ(search().BuildFilePattern(), QString());
    EXPECT_EQ(state.FilePattern, QString());
}

TEST_F(SearchTest, ProgressText)
{
    // The exact spacing is checked: two spaces after "---" and none after "Found:".
    EXPECT_EQ(searchStatusText(3, 12), QStringLiteral(" Directories Searched: 3 ---  Files Found:12"));
}

TEST_F(TreeSearchTest, SearchWithSubfoldersFillsTheSelectionListInOrder)
{
    Dekora2* w = &catalogue.mainWindow();
    // The right list's single entry and the command-line flag are set up to show that a finished
    // search clears the flag but leaves that list alone. The stale left entry must be gone.
    w->LstRight->list()->clear();
    w->LstRight->list()->append(QStringLiteral("/x/kept.jpg"));
    w->LstLeft->list()->append(QStringLiteral("stale entry"));
    state.OpenedFromCommandLine = true;
    searchIn(t.path(), true);
    QStringList expected = expectedAll() + QStringList{t.path("other/o.pcx")};
    sortSelectionList(expected);
    EXPECT_EQ(selection(), expected);
    // Seven folders are entered: the root, a, b, b/c, b/c/d, other and empty.
    EXPECT_EQ(state.DirectoriesSearched, 7);
    EXPECT_FALSE(state.OpenedFromCommandLine);
    EXPECT_EQ(w->LstRight->count(), 1);
    EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Current Image:"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(search().progressWindow()->isVisible());
    EXPECT_EQ(search().directoryDialog()->File1->path(), t.path());
    EXPECT_TRUE(state.SearchFlag) << "stays set after a search that ran to its end";
    EXPECT_FALSE(search().isPictureSearchRunning());
}

TEST_F(TreeSearchTest, SingleFolderSearchTakesTheFolderAlone)
{
    // A search of b/c/d without subfolders takes only its two JPEG-type files, in sorted order.
    // The empty folder gives an empty list with no message.
    searchIn(t.path("b/c/d"), false);
    EXPECT_EQ(selection(), QStringList({t.path("b/c/d/e.jpeg"), t.path("b/c/d/f.JPE")}));
    searchIn(t.path("empty"), false);
    EXPECT_EQ(selection(), QStringList());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TreeSearchTest, NoTypesMeansAMessageAndNothingFound)
{
    enableOnly(state, {});
    // With and without subfolders alike, an empty type set gives exactly one message and no
    // entries.
    for (bool subs : {true, false}) {
        messages.clear();
        searchIn(t.path(), subs);
        EXPECT_EQ(messages, QStringList{QStringLiteral(
                                "No file types have been selected. Please select the desired file types and try again.")});
        EXPECT_EQ(selection(), QStringList());
        // Over the progress window, which is kept on top, never behind it.
        EXPECT_EQ(messageParents.value(messages.size() - 1), search().progressWindow()) << subs;
    }
}

TEST_F(TreeSearchTest, HighlightedFolderIsOpenedInsteadOfSearched)
{
    // Highlighting entry 0 of Dir1 before OK makes OK open that folder, "a", instead of starting a
    // search, so nothing is listed.
    searchIn(t.path(), true, [](SelectPictureDirectoryForm& d) { d.Dir1->highlight(0); });
    EXPECT_EQ(selection(), QStringList());
    EXPECT_EQ(search().directoryDialog()->Dir1->path(), t.path("a"));
}

TEST_F(TreeSearchTest, CancelledDialogLeavesTheSelectionListEmpty)
{
    Dekora2* w = &catalogue.mainWindow();
    w->LstLeft->list()->append(QStringLiteral("stale entry"));
    w->LstRight->list()->clear();
    w->LstRight->list()->append(QStringLiteral("/x/kept.jpg"));
    state.OpenedFromCommandLine = true;
    // Cancel leaves ChosenDirectory empty and still clears the left list, while the right list and
    // the command-line flag stay as they were.
    SelectPictureDirectoryForm::setModalRunner([](SelectPictureDirectoryForm& d) { d.cmdCancel_Click(); });
    search().RunPictureSearch();
    EXPECT_EQ(state.ChosenDirectory, QString());
    EXPECT_EQ(selection(), QStringList());
    EXPECT_EQ(w->LstRight->count(), 1);
    EXPECT_TRUE(state.OpenedFromCommandLine);
    EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Current Image:"));
}

TEST_F(TreeSearchTest, ProgressCancelAndSecondStartDuringTheWalk)
{
    int dialogs = 0;
    QStringList statusTexts;
    // The timer set inside the runner fires only once the walk yields to the event loop, which
    // puts the second start and the Cancel in the middle of the walk.
    SelectPictureDirectoryForm::setModalRunner([&](SelectPictureDirectoryForm& d) {
        ++dialogs;
        ASSERT_TRUE(d.Dir1->setPath(t.path()));
        d.chkSearchSubs->setChecked(true);
        d.cmdOK_Click();
        // Runs at the walk's first yield: a second start, then Cancel in the progress window.
        QTimer::singleShot(0, [&] {
            statusTexts << catalogue.mainWindow().StatusBar1->panelText(2);
            search().RunPictureSearch();
            EXPECT_TRUE(search().progressWindow()->isVisible());
            search().progressWindow()->CancelButton->click();
        });
    });
    search().RunPictureSearch();
    // The second RunPictureSearch during the walk returns without opening the dialog. Cancel
    // clears SearchFlag, and the text captured at the first yield shows one folder searched and no
    // files found.
    EXPECT_EQ(dialogs, 1) << "the second start must be ignored";
    EXPECT_FALSE(state.SearchFlag);
    EXPECT_EQ(statusTexts, QStringList{QStringLiteral(" Directories Searched: 1 ---  Files Found:0")});
    EXPECT_LT(selection().size(), expectedAll().size());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(search().progressWindow()->isVisible());
}

TEST_F(SearchTest, FullListIsReportedOnceWithExactlyTheLimit)
{
    QTemporaryDir tmp;
    const std::string root = QFile::encodeName(tmp.path()).toStdString();
    // The files are made with openat on the folder's descriptor, which keeps 33000 creations
    // quick. O_DIRECTORY makes the open fail if the path is not a folder.
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char name[32];
    // 33000 files are more than the 32767 entries the list takes, as the size check below shows,
    // so the search must stop partway.
    for (int i = 0; i < 33000; ++i) {
        std::snprintf(name, sizeof name, "p%05d.jpg", i);
        const int f = ::openat(fd, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(f, 0);
        ::close(f);
    }
    ::close(fd);
    for (bool subs : {false, true}) {
        messages.clear();
        searchIn(tmp.path(), subs);
        EXPECT_EQ(messages, QStringList{QStringLiteral("You've filled the listbox. Search being abandoned...")}) << subs;
        EXPECT_EQ(messageParents.value(messages.size() - 1), search().progressWindow()) << "over the progress window";
        const QStringList l = selection();
        // In both modes the list stops at exactly 32767 entries, one message is shown, and the
        // entries kept are already in selection order.
        EXPECT_EQ(l.size(), 32767) << subs;
        QStringList sorted = l;
        sortSelectionList(sorted);
        EXPECT_EQ(l, sorted);
    }
}

TEST_F(TreeSearchTest, ExitDuringTheWalkEndsItWithoutRebuildingTheWindow)
{
    SelectPictureDirectoryForm::setModalRunner([&](SelectPictureDirectoryForm& d) {
        ASSERT_TRUE(d.Dir1->setPath(t.path()));
        d.chkSearchSubs->setChecked(true);
        d.cmdOK_Click();
        QTimer::singleShot(0, [this] { catalogue.unloadMainWindow(); }); // the exit, reached from a yield
    });
    FolderSearch& running = search(); // the search of the window the exit unloads
    running.RunPictureSearch();
    // After the exit the main window stays unloaded, the search reports that it is not running,
    // and its progress window is hidden.
    EXPECT_FALSE(catalogue.mainWindow().isLoaded());
    EXPECT_FALSE(running.isPictureSearchRunning());
    EXPECT_FALSE(running.progressWindow()->isVisible());
}
