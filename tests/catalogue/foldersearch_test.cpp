// The folder search: the pattern, the walk over generated trees, and the whole command driven
// through the directory dialog's test runner.
#include "Dekora2.h"
#include "DirectoryDialog.h"
#include "FolderSearch.h"
#include "ListBox.h"
#include "SearchProgress.h"
#include "Transitional.h"
#include "StatusBar.h"
#include "platform/Dialogs.h"
#include "preferences/PreferenceValues.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace vv;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Removes a folder's content with plain system calls: names that are not UTF-8, and chains
// deeper than the path limit, which removal by path cannot reach.
void removeContent(int dirFd)
{
    DIR* d = ::fdopendir(::dup(dirFd));
    if (!d)
        return;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& n : names) {
        if (::unlinkat(dirFd, n.c_str(), 0) == 0)
            continue;
        const int sub = ::openat(dirFd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            ::fchmod(sub, 0755);
            removeContent(sub);
            ::close(sub);
        }
        ::unlinkat(dirFd, n.c_str(), AT_REMOVEDIR);
    }
}

// Files and folders made with plain system calls: quick, and able to make names Qt would not.
struct Tree {
    QTemporaryDir tmp;
    std::string root = QFile::encodeName(tmp.path()).toStdString();
    ~Tree()
    {
        const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            removeContent(fd);
            ::close(fd);
        }
    }

    std::string at(const std::string& rel) const { return root + "/" + rel; }
    void dir(const std::string& rel) const { ASSERT_EQ(::mkdir(at(rel).c_str(), 0755), 0) << rel; }
    void file(const std::string& rel) const
    {
        const int fd = ::open(at(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << rel;
        ::close(fd);
    }
    void link(const std::string& target, const std::string& rel) const
    {
        ASSERT_EQ(::symlink(target.c_str(), at(rel).c_str()), 0) << rel;
    }
    void fifo(const std::string& rel) const { ASSERT_EQ(::mkfifo(at(rel).c_str(), 0644), 0) << rel; }
    QString path(const std::string& rel = {}) const
    {
        return QFile::decodeName(QByteArray::fromStdString(rel.empty() ? root : at(rel)));
    }
};

std::set<QString> asSet(const QStringList& l)
{
    return {l.begin(), l.end()};
}

void enableOnly(std::initializer_list<const char*> types)
{
    PreferenceValues& p = transitional::state().preferences;
    for (int i = 1; i <= kFileTypeCount; ++i) {
        p.chkFileType[i] = 0;
        for (const char* t : types)
            if (PreferenceValues::fileTypeName(i) == QLatin1String(t))
                p.chkFileType[i] = 1;
    }
}

QStringList walkAll(const QString& folder, bool recursive = true, FolderWalk::Status* status = nullptr, FolderWalk* out = nullptr)
{
    FolderWalk walk{FilePatternMatcher(BuildFilePattern())};
    walk.setRecursive(recursive);
    const FolderWalk::Status s = walk.run(folder);
    if (status)
        *status = s;
    QStringList found = walk.takeBatch();
    if (out)
        *out = walk;
    return found;
}

struct SearchTest : ::testing::Test {
    QStringList messages;
    QList<QWidget*> messageParents; // the window each box stood over
    void SetUp() override
    {
        Dekora2::instance(); // the search fills its lists
        transitional::state().preferences.reset();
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
        transitional::state().preferences.reset();
    }
    QStringList selection() const
    {
        QStringList out;
        ListBox* l = Dekora2::instance()->LstLeft;
        for (int i = 0; i < l->count(); ++i)
            out << l->text(i);
        return out;
    }
    // Runs the command with the dialog answered: the folder opened, the box set, OK pressed.
    void search(const QString& folder, bool subfolders, std::function<void(SelectPictureDirectoryForm&)> extra = {})
    {
        SelectPictureDirectoryForm::setModalRunner([=](SelectPictureDirectoryForm& d) {
            ASSERT_TRUE(d.Dir1->setPath(folder));
            d.chkSearchSubs->setChecked(subfolders);
            if (extra)
                extra(d);
            d.cmdOK_Click();
        });
        RunPictureSearch();
    }
};

// The main test tree: every kind of entry the walk must take or leave.
struct TreeSearchTest : SearchTest {
    Tree t;
    void SetUp() override
    {
        SearchTest::SetUp();
        for (const char* d : {"a", "b", "b/c", "b/c/d", ".hiddendir", "other", "empty"})
            t.dir(d);
        for (const char* f : {"a/x.bmp", "a/y.GIF", "b/Z.jpg", "b/c/deep.tiff", "b/c/d/e.jpeg", "b/c/d/f.JPE", "top.png",
                              "notes.txt", ".hidden.jpg", ".hiddendir/in.jpg", "other/o.pcx", "q\"uote,comma|bar.jpg",
                              "sp ace.tif", "noext", "a/archive.jpg.txt"})
            t.file(f);
        t.file("bad\xff\xfe.jpg");      // not UTF-8: a list file could not keep it
        t.file("new\nline.jpg");        // a line break: neither
        t.fifo("fifo.jpg");
        t.link("a/x.bmp", "linked.bmp"); // a link to a file is a file
        t.link("nowhere.jpg", "dangling.jpg");
        t.link(".", "loop");             // loops back to the root
        t.link("..", "a/up");            // and to a parent
        t.link("/proc", "proc");         // a pseudo file system
        t.link(t.at("other"), "b/to-other"); // a second way into a folder
    }
    QStringList expectedAll() const
    {
        return {t.path("a/x.bmp"), t.path("a/y.GIF"), t.path("b/Z.jpg"), t.path("b/c/deep.tiff"), t.path("b/c/d/e.jpeg"),
                t.path("b/c/d/f.JPE"), t.path("top.png"), t.path("q\"uote,comma|bar.jpg"), t.path("sp ace.tif"),
                t.path("linked.bmp")};
    }
};

} // namespace

TEST_F(SearchTest, PatternFollowsTheEnabledTypes)
{
    const QString all = BuildFilePattern();
    EXPECT_EQ(all.split(QLatin1Char(';')).size(), 30);
    EXPECT_TRUE(all.startsWith(QLatin1String("*.ART;*.BMP;*.CUR;")));
    EXPECT_TRUE(all.endsWith(QLatin1String(";*.WMF;*.WPG;*.jpe")));
    EXPECT_EQ(transitional::state().FilePattern, all);

    enableOnly({"GIF", "JPG"});
    EXPECT_EQ(BuildFilePattern(), QStringLiteral("*.GIF;*.JPG;*.jpe"));
    enableOnly({"BMP"});
    EXPECT_EQ(BuildFilePattern(), QStringLiteral("*.BMP"));
    enableOnly({});
    EXPECT_EQ(BuildFilePattern(), QString());
    EXPECT_EQ(transitional::state().FilePattern, QString());
}

TEST_F(SearchTest, MatcherIgnoresCaseAndKnowsTheLongForms)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.GIF;*.JPG;*.jpe", "a.jpg", true},   {"*.GIF;*.JPG;*.jpe", "A.JPG", true},
        {"*.GIF;*.JPG;*.jpe", "a.jpeg", true},  {"*.GIF;*.JPG;*.jpe", "a.JpEg", true},
        {"*.GIF;*.JPG;*.jpe", "a.jpe", true},   {"*.GIF;*.JPG;*.jpe", "a.b.gif", true},
        {"*.GIF;*.JPG;*.jpe", "a.tiff", false}, {"*.GIF;*.JPG;*.jpe", "a.gif.txt", false},
        {"*.GIF;*.JPG;*.jpe", "jpg", false},    {"*.GIF;*.JPG;*.jpe", "a.", false},
        {"*.GIF;*.JPG;*.jpe", "a.jp", false},   {"*.GIF;*.JPG;*.jpe", "a.jpgg", false},
        {"*.TIF", "a.tiff", true},              {"*.TIF", "a.TIFF", true},
        {"*.TIF", "a.tif", true},               {"*.BMP", "x.jpe", false},
        {"*.BMP", "x.bmp ", false},             {"", "x.bmp", false},
        {"*.bmp;junk;*;*.;*.b?p", "x.bmp", true}, {"*.bmp;junk;*;*.;*.b?p", "x.bap", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilePatternMatcher(QString::fromLatin1(c.pattern)).matches(std::string_view(c.name)), c.match)
            << c.pattern << " " << c.name;
}

TEST_F(SearchTest, ListableNames)
{
    EXPECT_TRUE(isListableName("photo.jpg"));
    EXPECT_TRUE(isListableName("caf\xc3\xa9 \"1\",|.jpg"));
    EXPECT_TRUE(isListableName("\xf0\x9f\x93\xb7.png"));
    EXPECT_FALSE(isListableName(".hidden.jpg"));
    EXPECT_FALSE(isListableName(""));
    EXPECT_FALSE(isListableName("a\nb.jpg"));
    EXPECT_FALSE(isListableName("a\rb.jpg"));
    EXPECT_FALSE(isListableName("\xff.jpg"));
    EXPECT_FALSE(isListableName("\xc3.jpg"));          // cut sequence
    EXPECT_FALSE(isListableName("\xc0\xaf.jpg"));      // overlong "/"
    EXPECT_FALSE(isListableName("\xed\xa0\x80.jpg"));  // a surrogate
    EXPECT_FALSE(isListableName("\xf4\x90\x80\x80.jpg")); // past U+10FFFF
}

TEST_F(SearchTest, SelectionListOrder)
{
    QStringList l = {"/b/Z.jpg", "/a/y.GIF", "/A/x.bmp", "/a/X.jpg", "/a/x.jpg"};
    sortSelectionList(l);
    EXPECT_EQ(l, QStringList({"/A/x.bmp", "/a/X.jpg", "/a/x.jpg", "/a/y.GIF", "/b/Z.jpg"}));
    EXPECT_EQ(searchStatusText(3, 12), QStringLiteral(" Directories Searched: 3 ---  Files Found:12"));
}

TEST_F(TreeSearchTest, WalkTakesEnabledTypesAndSkipsWhatAListCannotHold)
{
    FolderWalk::Status status;
    FolderWalk walk{FilePatternMatcher()};
    QStringList found = walkAll(t.path(), true, &status, &walk);
    EXPECT_EQ(status, FolderWalk::Status::Finished);
    EXPECT_EQ(asSet(found), asSet(expectedAll() + QStringList{t.path("other/o.pcx")}));
    // Each folder once: root, a, b, b/c, b/c/d, other, empty; not the hidden one, not /proc.
    EXPECT_EQ(walk.foldersEntered(), 7);
    EXPECT_EQ(found.size(), int(asSet(found).size())) << "an entry was found twice";

    enableOnly({"JPG"});
    found = walkAll(t.path());
    EXPECT_EQ(asSet(found), asSet({t.path("b/Z.jpg"), t.path("b/c/d/e.jpeg"), t.path("b/c/d/f.JPE"),
                                   t.path("q\"uote,comma|bar.jpg")}));
    enableOnly({"TIF", "PCX"});
    found = walkAll(t.path());
    EXPECT_EQ(asSet(found), asSet({t.path("b/c/deep.tiff"), t.path("sp ace.tif"), t.path("other/o.pcx")}));

    // One folder alone.
    transitional::state().preferences.reset();
    found = walkAll(t.path(), false);
    EXPECT_EQ(asSet(found), asSet({t.path("top.png"), t.path("q\"uote,comma|bar.jpg"), t.path("sp ace.tif"),
                                   t.path("linked.bmp")}));
    EXPECT_EQ(walkAll(t.path("notes.txt"), true, &status), QStringList());
    EXPECT_EQ(status, FolderWalk::Status::NotAFolder);
}

TEST_F(TreeSearchTest, LinkedFolderIsEnteredOnceAnyWay)
{
    // "other" is reached both directly and through b/to-other: its file is taken once.
    const QStringList found = walkAll(t.path());
    EXPECT_EQ(found.filter(QStringLiteral("o.pcx")).size(), 1);
    // Started inside the link, the walk goes through it.
    const QStringList viaLink = walkAll(t.path("b/to-other"));
    EXPECT_EQ(viaLink, QStringList{t.path("b/to-other/o.pcx")});
}

TEST_F(TreeSearchTest, UnreadableFolderIsSkippedAlone)
{
    t.dir("p");
    t.dir("p/sib");
    t.file("p/ok1.jpg");
    t.file("p/sib/s.jpg");
    t.dir("p/locked");
    t.file("p/locked/in.jpg");
    ASSERT_EQ(::chmod(t.at("p/locked").c_str(), 0), 0);
    DIR* probe = ::opendir(t.at("p/locked").c_str());
    if (probe) {
        ::closedir(probe);
        ::chmod(t.at("p/locked").c_str(), 0755);
        GTEST_SKIP() << "running with the right to read any folder (root): chmod cannot lock one";
    }
    FolderWalk walk{FilePatternMatcher()};
    const QStringList found = walkAll(t.path("p"), true, nullptr, &walk);
    ::chmod(t.at("p/locked").c_str(), 0755);
    EXPECT_EQ(asSet(found), asSet({t.path("p/ok1.jpg"), t.path("p/sib/s.jpg")}));
    EXPECT_EQ(walk.foldersSkipped(), 1);
}

TEST_F(TreeSearchTest, FolderThatCannotBeOpenedIsSkippedAloneEvenForRoot)
{
    // A folder whose full path passes the system's path limit cannot be opened by path, not even
    // by root: it stands for any folder the walk cannot open.
    t.dir("p");
    t.file("p/ok1.jpg");
    t.dir("p/sib");
    t.file("p/sib/s.jpg");
    t.dir("p/z");
    const std::string part(200, 'z');
    int fd = ::open(t.at("p/z").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int depth = 0;
    for (; depth < 24; ++depth) {
        ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int f = ::openat(fd, "lost.jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(f, 0);
    ::close(f);
    ::close(fd);

    FolderWalk walk{FilePatternMatcher()};
    const QStringList found = walkAll(t.path("p"), true, nullptr, &walk);
    EXPECT_EQ(asSet(found), asSet({t.path("p/ok1.jpg"), t.path("p/sib/s.jpg")}));
    EXPECT_EQ(walk.foldersSkipped(), 1);
}

TEST_F(TreeSearchTest, CancelAtAnyYieldStopsTheWalk)
{
    // Yield after every bit of work, and refuse to go on at the k-th yield.
    int total = 0;
    {
        FolderWalk walk{FilePatternMatcher(BuildFilePattern())};
        walk.setSliceMs(0);
        walk.setYieldHandler([&](FolderWalk&) { return ++total, true; });
        EXPECT_EQ(walk.run(t.path()), FolderWalk::Status::Finished);
    }
    ASSERT_GE(total, 7);
    const QStringList all = expectedAll() + QStringList{t.path("other/o.pcx")};
    int before = 0;
    for (int k = 1; k <= total; ++k) {
        int calls = 0;
        QStringList seen;
        FolderWalk walk{FilePatternMatcher(BuildFilePattern())};
        walk.setSliceMs(0);
        walk.setYieldHandler([&](FolderWalk& w) {
            seen += w.takeBatch();
            return ++calls < k;
        });
        EXPECT_EQ(walk.run(t.path()), FolderWalk::Status::Cancelled) << k;
        EXPECT_EQ(calls, k) << "the walk went on after a refusal";
        seen += walk.takeBatch(); // what was found before the refusal stays found
        if (k == 1) {
            EXPECT_TRUE(seen.isEmpty()) << "the first yield comes before any work";
        }
        EXPECT_GE(seen.size(), before) << k;
        before = int(seen.size());
        for (const QString& s : seen)
            EXPECT_TRUE(all.contains(s)) << s.toStdString();
    }
}

TEST_F(TreeSearchTest, SearchWithSubfoldersFillsTheSelectionListInOrder)
{
    Dekora2* w = Dekora2::instance();
    w->LstRight->list()->clear();
    w->LstRight->list()->append(QStringLiteral("/x/kept.jpg"));
    w->LstLeft->list()->append(QStringLiteral("stale entry"));
    transitional::state().OpenedFromCommandLine = true;
    search(t.path(), true);
    QStringList expected = expectedAll() + QStringList{t.path("other/o.pcx")};
    sortSelectionList(expected);
    EXPECT_EQ(selection(), expected);
    EXPECT_EQ(transitional::state().DirectoriesSearched, 7);
    EXPECT_FALSE(transitional::state().OpenedFromCommandLine);
    EXPECT_EQ(w->LstRight->count(), 1);
    EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Current Image:"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(frmlocatefiles::instance()->isVisible());
    EXPECT_EQ(SelectPictureDirectoryForm::instance()->File1->path(), t.path());
    EXPECT_TRUE(transitional::state().SearchFlag) << "stays set after a search that ran to its end";
    EXPECT_FALSE(isPictureSearchRunning());
}

TEST_F(TreeSearchTest, SingleFolderSearchTakesTheFolderAlone)
{
    search(t.path("b/c/d"), false);
    EXPECT_EQ(selection(), QStringList({t.path("b/c/d/e.jpeg"), t.path("b/c/d/f.JPE")}));
    search(t.path("empty"), false);
    EXPECT_EQ(selection(), QStringList());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TreeSearchTest, NoTypesMeansAMessageAndNothingFound)
{
    enableOnly({});
    for (bool subs : {true, false}) {
        messages.clear();
        search(t.path(), subs);
        EXPECT_EQ(messages, QStringList{QStringLiteral(
                                "No file types have been selected. Please select the desired file types and try again.")});
        EXPECT_EQ(selection(), QStringList());
        // Over the progress window, which is kept on top, never behind it.
        EXPECT_EQ(messageParents.value(messages.size() - 1), frmlocatefiles::instance()) << subs;
    }
}

TEST_F(TreeSearchTest, HighlightedFolderIsOpenedInsteadOfSearched)
{
    search(t.path(), true, [](SelectPictureDirectoryForm& d) { d.Dir1->highlight(0); });
    EXPECT_EQ(selection(), QStringList());
    EXPECT_EQ(SelectPictureDirectoryForm::instance()->Dir1->path(), t.path("a"));
}

TEST_F(TreeSearchTest, CancelledDialogLeavesTheSelectionListEmpty)
{
    Dekora2* w = Dekora2::instance();
    w->LstLeft->list()->append(QStringLiteral("stale entry"));
    w->LstRight->list()->clear();
    w->LstRight->list()->append(QStringLiteral("/x/kept.jpg"));
    transitional::state().OpenedFromCommandLine = true;
    SelectPictureDirectoryForm::setModalRunner([](SelectPictureDirectoryForm& d) { d.cmdCancel_Click(); });
    RunPictureSearch();
    EXPECT_EQ(transitional::state().ChosenDirectory, QString());
    EXPECT_EQ(selection(), QStringList());
    EXPECT_EQ(w->LstRight->count(), 1);
    EXPECT_TRUE(transitional::state().OpenedFromCommandLine);
    EXPECT_EQ(w->StatusBar1->panelText(1), QStringLiteral("Current Image:"));
    transitional::state().OpenedFromCommandLine = false;
}

TEST_F(TreeSearchTest, ProgressCancelAndSecondStartDuringTheWalk)
{
    int dialogs = 0;
    QStringList statusTexts;
    SelectPictureDirectoryForm::setModalRunner([&](SelectPictureDirectoryForm& d) {
        ++dialogs;
        ASSERT_TRUE(d.Dir1->setPath(t.path()));
        d.chkSearchSubs->setChecked(true);
        d.cmdOK_Click();
        // Runs at the walk's first yield: a second start, then Cancel in the progress window.
        QTimer::singleShot(0, [&] {
            statusTexts << Dekora2::instance()->StatusBar1->panelText(2);
            RunPictureSearch();
            EXPECT_TRUE(frmlocatefiles::instance()->isVisible());
            frmlocatefiles::instance()->CancelButton->click();
        });
    });
    RunPictureSearch();
    EXPECT_EQ(dialogs, 1) << "the second start must be ignored";
    EXPECT_FALSE(transitional::state().SearchFlag);
    EXPECT_EQ(statusTexts, QStringList{QStringLiteral(" Directories Searched: 1 ---  Files Found:0")});
    EXPECT_LT(selection().size(), expectedAll().size());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(frmlocatefiles::instance()->isVisible());
}

TEST_F(SearchTest, FullListIsReportedOnceWithExactlyTheLimit)
{
    QTemporaryDir tmp;
    const std::string root = QFile::encodeName(tmp.path()).toStdString();
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char name[32];
    for (int i = 0; i < 33000; ++i) {
        std::snprintf(name, sizeof name, "p%05d.jpg", i);
        const int f = ::openat(fd, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(f, 0);
        ::close(f);
    }
    ::close(fd);
    for (bool subs : {false, true}) {
        messages.clear();
        search(tmp.path(), subs);
        EXPECT_EQ(messages, QStringList{QStringLiteral("You've filled the listbox. Search being abandoned...")}) << subs;
        EXPECT_EQ(messageParents.value(messages.size() - 1), frmlocatefiles::instance()) << "over the progress window";
        const QStringList l = selection();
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
        QTimer::singleShot(0, [] { Dekora2::unload(); }); // the exit, reached from a yield
    });
    RunPictureSearch();
    EXPECT_FALSE(Dekora2::isLoaded());
    EXPECT_FALSE(isPictureSearchRunning());
    EXPECT_FALSE(frmlocatefiles::instance()->isVisible());
}
