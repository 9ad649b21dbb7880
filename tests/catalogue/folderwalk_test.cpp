// The folder walk over generated trees, the file pattern's matcher and the names a list can hold:
// plain classes with no window, linked alone.
#include "FolderWalk.h"
#include "SearchTree.h"

#include <gtest/gtest.h>

using namespace vv;

namespace {

// Every file type's wildcard, as the search builds it with all of them enabled.
const QString kAllTypes = QStringLiteral("*.ART;*.BMP;*.CUR;*.CUT;*.DIB;*.EMF;*.GEM;*.GIF;*.HRZ;*.ICO;*.IFF;*.IMG;*.JPG;"
                                         "*.LBM;*.MAC;*.MSP;*.PBM;*.PCX;*.PGM;*.PIC;*.PNG;*.PNM;*.PPM;*.RAS;*.RLE;*.TGA;"
                                         "*.TIF;*.WMF;*.WPG;*.jpe");

// Runs one walk over a folder with the given pattern and returns what takeBatch holds after run.
// The status and the finished walk, for reading its counters, go out through the optional
// pointers.
QStringList walkAll(const QString& folder, bool recursive = true, FolderWalk::Status* status = nullptr, FolderWalk* out = nullptr,
                    const QString& pattern = kAllTypes)
{
    // The braces matter: with parentheses, FolderWalk walk(FilePatternMatcher(pattern)) would
    // declare a function instead of a variable.
    FolderWalk walk{FilePatternMatcher(pattern)};
    walk.setRecursive(recursive);
    const FolderWalk::Status s = walk.run(folder);
    if (status)
        *status = s;
    QStringList found = walk.takeBatch();
    if (out)
        *out = walk;
    return found;
}

struct FolderWalkTest : ::testing::Test {
    Tree t;
    void SetUp() override { fillSearchTree(t); }
    QStringList expectedAll() const { return searchTreeTakes(t); }
};

} // namespace

TEST(FilePattern, MatcherIgnoresCaseAndKnowsTheLongForms)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Matching ignores case. "*.jpe" also takes .jpeg, "*.JPG" takes .jpeg and "*.TIF" takes
    // .tiff. A trailing space defeats a match, and an empty pattern matches nothing. Parts that
    // are not a plain "*.ext", such as junk, "*", "*." and "*.b?p", match nothing rather than
    // everything.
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

TEST(FilePattern, ListableNames)
{
    // Any well-formed UTF-8 name is listable, including quotes, commas, bars and four-byte
    // characters. Names that are empty, start with a dot, hold CR or LF, or are malformed UTF-8
    // are refused.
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

TEST(FilePattern, SelectionListOrder)
{
    // The order compares without case first, so /A/x.bmp precedes /a/X.jpg because .bmp < .jpg.
    // Names equal apart from case fall back to byte order, which puts X (0x58) before x (0x78).
    QStringList l = {"/b/Z.jpg", "/a/y.GIF", "/A/x.bmp", "/a/X.jpg", "/a/x.jpg"};
    sortSelectionList(l);
    EXPECT_EQ(l, QStringList({"/A/x.bmp", "/a/X.jpg", "/a/x.jpg", "/a/y.GIF", "/b/Z.jpg"}));
}

TEST_F(FolderWalkTest, WalkTakesEnabledTypesAndSkipsWhatAListCannotHold)
{
    FolderWalk::Status status;
    // This walk only receives the finished walk from walkAll; its own empty matcher is never used.
    FolderWalk walk{FilePatternMatcher()};
    QStringList found = walkAll(t.path(), true, &status, &walk);
    EXPECT_EQ(status, FolderWalk::Status::Finished);
    // Results are compared as sets because this test does not check walk order; duplicates are
    // caught separately.
    EXPECT_EQ(asSet(found), asSet(expectedAll() + QStringList{t.path("other/o.pcx")}));
    // Each folder once: root, a, b, b/c, b/c/d, other, empty; not the hidden one, not /proc.
    EXPECT_EQ(walk.foldersEntered(), 7);
    EXPECT_EQ(found.size(), int(asSet(found).size())) << "an entry was found twice";

    // A narrower pattern still takes e.jpeg and f.JPE through the long forms, and the quoted,
    // comma and bar name.
    found = walkAll(t.path(), true, nullptr, nullptr, QStringLiteral("*.JPG;*.jpe"));
    EXPECT_EQ(asSet(found), asSet({t.path("b/Z.jpg"), t.path("b/c/d/e.jpeg"), t.path("b/c/d/f.JPE"),
                                   t.path("q\"uote,comma|bar.jpg")}));
    found = walkAll(t.path(), true, nullptr, nullptr, QStringLiteral("*.PCX;*.TIF"));
    EXPECT_EQ(asSet(found), asSet({t.path("b/c/deep.tiff"), t.path("sp ace.tif"), t.path("other/o.pcx")}));

    // One folder alone.
    found = walkAll(t.path(), false);
    EXPECT_EQ(asSet(found), asSet({t.path("top.png"), t.path("q\"uote,comma|bar.jpg"), t.path("sp ace.tif"),
                                   t.path("linked.bmp")}));
    // A file given as the start gives NotAFolder and an empty result.
    EXPECT_EQ(walkAll(t.path("notes.txt"), true, &status), QStringList());
    EXPECT_EQ(status, FolderWalk::Status::NotAFolder);
}

TEST_F(FolderWalkTest, LinkedFolderIsEnteredOnceAnyWay)
{
    // "other" is reached both directly and through b/to-other: its file is taken once.
    const QStringList found = walkAll(t.path());
    EXPECT_EQ(found.filter(QStringLiteral("o.pcx")).size(), 1);
    // Started inside the link, the walk goes through it.
    const QStringList viaLink = walkAll(t.path("b/to-other"));
    // Started at the link, the entries keep the link's path rather than the folder it leads to.
    EXPECT_EQ(viaLink, QStringList{t.path("b/to-other/o.pcx")});
}

TEST_F(FolderWalkTest, UnreadableFolderIsSkippedAlone)
{
    t.dir("p");
    t.dir("p/sib");
    t.file("p/ok1.jpg");
    t.file("p/sib/s.jpg");
    t.dir("p/locked");
    t.file("p/locked/in.jpg");
    // Mode 0 locks the folder only for a user without the right to read any folder. The opendir
    // probe detects that right, restores the mode and skips. The mode is also restored after the
    // walk so the temporary folder can be removed.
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
    // The sibling folder and the files beside the locked one are still taken; only the locked
    // folder counts as skipped.
    EXPECT_EQ(walk.foldersSkipped(), 1);
}

TEST_F(FolderWalkTest, FolderThatCannotBeOpenedIsSkippedAloneEvenForRoot)
{
    // A folder whose full path passes the system's path limit cannot be opened by path, not even
    // by root: it stands for any folder the walk cannot open.
    t.dir("p");
    t.file("p/ok1.jpg");
    t.dir("p/sib");
    t.file("p/sib/s.jpg");
    t.dir("p/z");
    // Twenty-four nested levels of 200-character names add 24 x 201 = 4824 bytes below p/z, past
    // the 4096-byte path limit common on Linux.
    const std::string part(200, 'z');
    int fd = ::open(t.at("p/z").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int depth = 0;
    for (; depth < 24; ++depth) {
        // Each level is made and opened relative to its parent's descriptor with a short name, and
        // the parent is closed, so only one descriptor is open at a time.
        ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    // lost.jpg sits at the bottom, beyond what the walk can open, so it must not be found.
    const int f = ::openat(fd, "lost.jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(f, 0);
    ::close(f);
    ::close(fd);

    FolderWalk walk{FilePatternMatcher()};
    const QStringList found = walkAll(t.path("p"), true, nullptr, &walk);
    EXPECT_EQ(asSet(found), asSet({t.path("p/ok1.jpg"), t.path("p/sib/s.jpg")}));
    EXPECT_EQ(walk.foldersSkipped(), 1);
}

TEST_F(FolderWalkTest, CancelAtAnyYieldStopsTheWalk)
{
    // Yield after every bit of work, and refuse to go on at the k-th yield.
    int total = 0;
    {
        FolderWalk walk{FilePatternMatcher(kAllTypes)};
        // A zero slice makes the walk yield after every bit of work. This first run only counts
        // the yields, which must number at least one per folder.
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
        FolderWalk walk{FilePatternMatcher(kAllTypes)};
        walk.setSliceMs(0);
        // Each run drains the batch at every yield and refuses at the k-th. The run must return
        // Cancelled after exactly k handler calls.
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
        // Refusing later never finds fewer entries, and every entry found belongs to the full
        // expected set.
        EXPECT_GE(seen.size(), before) << k;
        before = int(seen.size());
        for (const QString& s : seen)
            EXPECT_TRUE(all.contains(s)) << s.toStdString();
    }
}
