/*
 * Tests the picture-list file format and its disk handling. FieldReader is checked on its own,
 * since it splits each line into quoted and unquoted fields. writeList and readList are checked as
 * a pair: what one writes the other must read back, often byte for byte. Further tests cover which
 * paths can be stored and how left-out entries move the current index, the entry limit, saving and
 * loading real files (including failed saves that must leave the old file), and the accept rules
 * of the load and save dialogs. The helpers turn LF text into CRLF, tag fields by their quoting,
 * list a folder and read a file whole.
 */
#include "FieldReader.h"
#include "ListFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vv;

namespace {

// Turns every LF into CRLF so expectations can be written with bare "\n". Text that already holds
// "\r\n" would become "\r\r\n", so only LF-only literals are passed here.
QByteArray crlf(const char* text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

// Decodes a literal's bytes as UTF-8, for paths such as the accented and CJK ones below.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Flattens FieldReader output to strings. A quoted field whose closing quote was found gets "Q:",
// a quoted field left open gets "U:", and an unquoted field stays bare, so an open quote compares
// as "U:never closed, here".
QStringList fieldsOf(const QByteArray& bytes)
{
    QStringList out;
    FieldReader reader(bytes);
    while (!reader.atEnd()) {
        const FieldReader::Field f = reader.next();
        out.append((f.quoted ? (f.closed ? QStringLiteral("Q:") : QStringLiteral("U:")) : QString()) + f.text);
    }
    return out;
}

// Lists hidden files too, but not "." and "..", sorted by name. Save tests use it to prove that no
// temporary file was left beside the list.
QStringList folderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives an empty array when the file cannot be opened, so a missing file compares as empty rather
// than stopping the test.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Paths a Linux folder can hold and a list must keep exactly.
const QStringList kTrickyPaths = {
    u8("/home/ann/Pictures/beach.jpg"),
    u8("/pics/a,b,c.jpg"),                    // commas
    u8("/pics/say \"cheese\".png"),           // quotes not followed by a comma
    u8("/pics/ends with quote\""),
    u8("/pics/quote\" then blank\" "),
    u8("/pics/a|b =| c.gif"),                 // bars, also the separator itself
    u8("  /leading and trailing blanks  "),
    u8("/pics/été/Ærø ünïcödé 写真.jpg"),
    u8("/pics/*** End of List ***"),         // the end marker inside a path
    u8("*** End of List ***"),
    u8("/pics/tab\there.bmp"),
    u8("C:\\old\\windows\\name.pcx"),         // "\" is a name character
    u8("/pics/\"quoted start.tif"),
    u8("/pics/=equals=.ras"),
    u8("\""),
};

} // namespace

TEST(FieldReader, SplitsFields)
{
    // CRLF, LF and a lone CR each end a line; "a\rb\r\n\r\nc" gives a, b, an empty field for the
    // blank line, then c. Leading blanks are dropped but trailing ones kept in unquoted fields,
    // and a trailing comma adds an empty field. A quote ends a quoted field only before a comma,
    // blanks or the line end, so in "\"ends\"\"" the last quote closes it. A blank-only line gives
    // one empty field, while empty input gives none.
    const std::pair<const char*, QStringList> cases[] = {
        {"abc\r\ndef\r\n", {"abc", "def"}},
        {"abc\ndef", {"abc", "def"}},
        {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
        {"   lead, trail  ,x", {"lead", "trail  ", "x"}},
        {"a,\r\nb", {"a", "", "b"}},
        {"\"quoted, with comma\"\r\n", {"Q:quoted, with comma"}},
        {"\"a\",\"b\" , c\r\n", {"Q:a", "Q:b", "c"}},
        {"\"say \"hi\" now\"", {"Q:say \"hi\" now"}},           // inner quotes are text
        {"\"ends\"\"", {"Q:ends\""}},
        {"\"trailing blanks\"   \r\nnext", {"Q:trailing blanks", "next"}},
        {"\"never closed, here\r\nnext", {"U:never closed, here", "next"}},
        {"\"\"", {"Q:"}},
        {"  \t ", {""}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(fieldsOf(QByteArray(text)), expected) << text;
    // Each line decodes on its own: UTF-8 where valid, Latin-1 otherwise.
    EXPECT_EQ(fieldsOf(QByteArray("caf\xC3\xA9\r\ncaf\xE9\r\n")), (QStringList{u8("café"), u8("café")}));
}

TEST(ListFile, WritesTheFormatByteForByte)
{
    // The current index is one-based (2 is /fotos/b.gif), while entry numbers in the file start at
    // 0.
    const PictureList list{{QStringLiteral("/pics/a.jpg"), QStringLiteral("/fotos/b.gif"), QStringLiteral("/x/c.png")}, 2};
    const ListWriteResult w = writeList(list);
    // Header, count line, current index line, then each entry quoted as "n =| path", then the end
    // marker; every line ends in CRLF.
    EXPECT_EQ(w.bytes, crlf("[File List]\n"
                            "No. Of Pictures=3\n"
                            "Current Index=2\n"
                            "\"0 =| /pics/a.jpg\"\n"
                            "\"1 =| /fotos/b.gif\"\n"
                            "\"2 =| /x/c.png\"\n"
                            "*** End of List ***\n"));
    EXPECT_EQ(w.count, 3);
    EXPECT_EQ(w.currentIndex, 2);
    EXPECT_TRUE(w.skipped.isEmpty());

    // NumPictures carries the value of the count line that was read.
    const ListReadResult r = readList(w.bytes);
    EXPECT_TRUE(r.headerFound);
    EXPECT_EQ(r.list, list);
    EXPECT_EQ(r.NumPictures, 3);

    // Non-ASCII names are written as UTF-8; no current picture writes 0.
    EXPECT_EQ(writeList(PictureList{{u8("/é.jpg")}, 0}).bytes,
              QByteArray("[File List]\r\nNo. Of Pictures=1\r\nCurrent Index=0\r\n\"0 =| /\xC3\xA9.jpg\"\r\n"
                         "*** End of List ***\r\n"));
}

TEST(ListFile, TrickyPathsRoundTrip)
{
    // Every tricky path must pass canStorePath, or the round trip below would drop it.
    for (const QString& path : kTrickyPaths)
        EXPECT_TRUE(canStorePath(path)) << path.toStdString();
    const PictureList list{kTrickyPaths, 5};
    const ListWriteResult w = writeList(list);
    ASSERT_TRUE(w.skipped.isEmpty());
    const ListReadResult r = readList(w.bytes);
    EXPECT_EQ(r.list.entries, list.entries);
    EXPECT_EQ(r.list.currentIndex, 5);
    EXPECT_EQ(r.skippedLines, 0);
    // Writing the read list again gives the same bytes, so blanks at either end, bars and the
    // end-marker text inside quotes all come back unchanged.
    EXPECT_EQ(writeList(r.list).bytes, w.bytes); // byte for byte

    // Each one alone as well, so one cannot hide another's fault.
    for (const QString& path : kTrickyPaths) {
        // Current index 1 points at the only entry.
        const PictureList one{{path}, 1};
        EXPECT_EQ(readList(writeList(one).bytes).list, one) << path.toStdString();
    }
}

TEST(ListFile, PathsThatCannotBeStoredAreLeftOut)
{
    // A path cannot be stored if it holds a line break, is empty, or has a quote followed by a
    // comma, with or without blanks between, because the reader would close the quoted field
    // there. A quote followed by other text, or a comma before the quote, is fine.
    const std::pair<const char*, bool> cases[] = {
        {"/a/line\nbreak.jpg", false}, {"/a/carriage\rreturn.jpg", false},
        {"/a/x\",y.jpg", false},       {"/a/x\"  ,y.jpg", false},
        {"", false},                   {"/a/x\" y,z.jpg", true},
        {"/a/x,\"y.jpg", true},        {"/a/plain.jpg", true},
    };
    for (auto [path, ok] : cases)
        EXPECT_EQ(canStorePath(u8(path)), ok) << path;
    // A lone high surrogate is not valid UTF-16, so the path is refused.
    EXPECT_FALSE(canStorePath(QString(QChar(0xD800)) + u8("broken")));

    const QString bad1 = u8("/p/new\nline.jpg"), bad2 = u8("/p/q\",r.jpg");
    const QString a = u8("/p/a.jpg"), b = u8("/p/b.jpg"), c = u8("/p/c.jpg");
    struct Case {
        PictureList list;
        int count;
        int current;
    };
    // For {bad1, bad2, a} with current 3: a was third, both entries before it are left out, so it
    // is written first with current 1.
    const Case cases2[] = {
        {{{a, bad1, b, c}, 4}, 3, 3},       // after a left-out entry: moves up by one
        {{{a, bad1, b, c}, 1}, 3, 1},       // before it: stays
        {{{a, b, bad1, c}, 3}, 3, 2},       // itself left out: the one before becomes current
        {{{bad1, a, b}, 1}, 2, 1},          // the first, left out: the new first
        {{{bad1, bad2, a}, 3}, 1, 1},
        {{{a, b}, 9}, 2, 9},                // a stale index is written as it is
        {{{a, bad1}, 0}, 1, 0},             // no current picture stays none
    };
    for (const Case& k : cases2) {
        const ListWriteResult w = writeList(k.list);
        EXPECT_EQ(w.count, k.count);
        EXPECT_EQ(w.currentIndex, k.current);
        // Each input entry is either written or listed as skipped; none drops out of the count.
        EXPECT_EQ(w.skipped.size() + w.count, k.list.entries.size());
        const ListReadResult r = readList(w.bytes);
        EXPECT_EQ(r.list.entries.size(), k.count);
        EXPECT_FALSE(r.list.entries.contains(bad1));
    }
    // Current 3 is b. Leaving out bad1 moves b to 2, and bad2 after it changes nothing.
    const ListWriteResult w = writeList({{a, bad1, b, bad2}, 3});
    EXPECT_EQ(w.skipped, (QStringList{bad1, bad2}));
    EXPECT_EQ(w.bytes, crlf("[File List]\nNo. Of Pictures=2\nCurrent Index=2\n"
                            "\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n*** End of List ***\n"));
    // The third argument is the over-limit count; with 1 it names the 32767 limit, as seen below.
    const QString message = skippedEntriesMessage(QStringLiteral("/x/my.LST"), w.skipped, 0);
    EXPECT_TRUE(message.contains(QStringLiteral("/x/my.LST")));
    EXPECT_TRUE(message.contains(QStringLiteral("/p/new line.jpg"))); // shown on one line
}

TEST(ListFile, ReadsHandMadeFiles)
{
    // numPicturesBefore is passed to readList as the previous load's count, and is used when no
    // count line can be read.
    struct Case {
        const char* name;
        QByteArray text;
        QStringList entries;
        int current;
        int numPicturesBefore = 0;
    };
    const QString a = QStringLiteral("/p/a.jpg"), b = QStringLiteral("/p/b.jpg"), c = QStringLiteral("/p/c.jpg");
    // An index outside the entries read falls back to 1: with count 5 and index 3 but only two
    // entries, the first is selected. The count line caps how many entries are taken, and the
    // header may sit amid other text on its line. Without an index line, the first entry line is
    // used up as the index, so only b and c remain.
    const Case cases[] = {
        {"LF only", "[File List]\nNo. Of Pictures=2\nCurrent Index=2\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n*** End of List ***\n",
         {a, b}, 2},
        {"count larger than the entries", crlf("[File List]\nNo. Of Pictures=10\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n*** End of List ***\n\"2 =| /p/c.jpg\"\n"),
         {a, b}, 1},
        {"no end line", crlf("[File List]\nNo. Of Pictures=10\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\""),
         {a, b}, 1},
        {"count smaller than the entries", crlf("[File List]\nNo. Of Pictures=1\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n\"2 =| /p/c.jpg\"\n"),
         {a}, 1},
        {"no header", crlf("[Files]\nNo. Of Pictures=1\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n"), {}, 0},
        {"header among other text", crlf("xx [File List] yy\nNo. Of Pictures=1\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n"), {a}, 1},
        {"current index 0 selects the first", crlf("[File List]\nNo. Of Pictures=2\nCurrent Index=0\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n"),
         {a, b}, 1},
        {"current index past the list selects the first", crlf("[File List]\nNo. Of Pictures=5\nCurrent Index=3\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n"),
         {a, b}, 1},
        {"negative current index", crlf("[File List]\nNo. Of Pictures=2\nCurrent Index=-4\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n"),
         {a, b}, 1},
        {"current index beyond 32 bits", crlf("[File List]\nNo. Of Pictures=2\nCurrent Index=99999999999\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n"),
         {a, b}, 1},
        {"no current index line", crlf("[File List]\nNo. Of Pictures=2\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n\"2 =| /p/c.jpg\"\n"),
         {b, c}, 1}, // the first entry stood where the index line belongs
        {"blank and unreadable lines are skipped", crlf("[File List]\nNo. Of Pictures=3\nCurrent Index=3\n\"0 =| /p/a.jpg\"\n\n   \n\"\"\n\"1 =| /p/b.jpg\n\"|\"\n\"1 =| /p/c.jpg\"\n*** End of List ***\n"),
         {a, c}, 1},
        {"blank lines do not use up the count", crlf("[File List]\nNo. Of Pictures=3\nCurrent Index=3\n\n\"0 =| /p/a.jpg\"\n\n\"1 =| /p/b.jpg\"\n\n\"2 =| /p/c.jpg\"\n*** End of List ***\n"),
         {a, b, c}, 3},
        {"only an unquoted line ends the list", crlf("[File List]\nNo. Of Pictures=3\nCurrent Index=1\n\"0 =| *** End of List ***\"\n\"1 =| /p/b.jpg\"\n   *** End of List ***   \n\"2 =| /p/c.jpg\"\n"),
         {QStringLiteral("*** End of List ***"), b}, 1},
        {"an entry without a bar loses its first character", crlf("[File List]\nNo. Of Pictures=1\nCurrent Index=1\n\"X/p/a.jpg\"\n"), {a}, 1},
        {"an unquoted entry line", crlf("[File List]\nNo. Of Pictures=1\nCurrent Index=1\n0 =| /p/a.jpg\n"), {a}, 1},
        {"an entry with blanks after its closing quote", crlf("[File List]\nNo. Of Pictures=1\nCurrent Index=1\n\"0 =| /p/a.jpg\"   \n"), {a}, 1},
        {"a count that is no number", crlf("[File List]\nNo. Of Pictures=many\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n"), {}, 0},
        {"a count beyond 32 bits", crlf("[File List]\nNo. Of Pictures=1e20\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n"), {a}, 1},
        {"no count line: the previous load's count", crlf("[File List]\nCount missing\nCurrent Index=2\n\"0 =| /p/a.jpg\"\n\"1 =| /p/b.jpg\"\n\"2 =| /p/c.jpg\"\n"),
         {a, b}, 2, 2},
        {"no count line and no previous load", crlf("[File List]\nCount missing\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n"), {}, 0},
        {"Latin-1 entry", QByteArray("[File List]\r\nNo. Of Pictures=1\r\nCurrent Index=1\r\n\"0 =| /p/\xE9t\xE9.jpg\"\r\n"),
         {u8("/p/été.jpg")}, 1},
        {"only a header", crlf("[File List]\n"), {}, 0},
        {"empty", QByteArray(), {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ListReadResult r = readList(k.text, k.numPicturesBefore);
        EXPECT_EQ(r.list.entries, k.entries);
        EXPECT_EQ(r.list.currentIndex, k.current);
        // None of these files reaches the entry limit, so no entry is counted as left out.
        EXPECT_EQ(r.leftOut, 0);
    }
    // The blank line and the unclosed quoted line are the two skipped lines here.
    EXPECT_EQ(readList(crlf("[File List]\nNo. Of Pictures=3\nCurrent Index=1\n\"0 =| /p/a.jpg\"\n\n\"1 =| x\n")).skippedLines, 2);
}

TEST(ListFile, TheEntryLimit)
{
    PictureList full;
    // The last entry is numbered 32766, as checked below, so the limit is 32767 entries.
    for (int i = 0; i < kMaxListEntries; ++i)
        full.entries.append(QStringLiteral("/pictures/folder %1/picture, %1.jpg").arg(i));
    // The one-based index of the last entry, to check that an index at the top of the range
    // survives.
    full.currentIndex = kMaxListEntries;

    const ListWriteResult w = writeList(full);
    EXPECT_EQ(w.count, kMaxListEntries);
    EXPECT_EQ(w.overLimit, 0);
    EXPECT_TRUE(w.bytes.contains("\r\n\"32766 =| /pictures/folder 32766/picture, 32766.jpg\"\r\n*** End of List ***\r\n"));
    const ListReadResult r = readList(w.bytes);
    EXPECT_EQ(r.list, full);
    EXPECT_EQ(r.leftOut, 0);

    // One more: the writer keeps the first 32767 and says so; a file holding more reads the
    // first 32767 and counts the rest, up to its count line or its end marker.
    PictureList more = full;
    more.entries.append(QStringLiteral("/pictures/one too many.jpg"));
    const ListWriteResult w2 = writeList(more);
    EXPECT_EQ(w2.count, kMaxListEntries);
    EXPECT_EQ(w2.overLimit, 1);
    // The extra entry is dropped before writing, so the bytes equal those of the full list.
    EXPECT_EQ(w2.bytes, w.bytes);
    EXPECT_TRUE(skippedEntriesMessage(QStringLiteral("/l.LST"), {}, 1).contains(QStringLiteral("32767")));

    // The count is raised to 40000 and one entry is added before the marker. The reader keeps
    // 32767 entries and counts 1 as left out.
    QByteArray big = w.bytes;
    big.replace("No. Of Pictures=32767", "No. Of Pictures=40000");
    big.replace("*** End of List ***\r\n", "\"32767 =| /pictures/one too many.jpg\"\r\n*** End of List ***\r\n");
    const ListReadResult r2 = readList(big);
    EXPECT_EQ(r2.list.entries.size(), kMaxListEntries);
    EXPECT_EQ(r2.list.entries, full.entries);
    EXPECT_EQ(r2.leftOut, 1);
    // Adds 32768 and 32769 with a blank line between, plus a line after the marker: 3 left out,
    // namely 32767, 32768 and 32769.
    big.replace("*** End of List ***\r\n", "\"32768 =| /b.jpg\"\r\n\r\n\"32769 =| /c.jpg\"\r\n*** End of List ***\r\n\"x =| /d.jpg\"\r\n");
    EXPECT_EQ(readList(big).leftOut, 3) << "blank lines and lines past the end marker are no entries";
    // A count of 32769 allows only two entries beyond the 32767 kept, so 2 are left out.
    big.replace("No. Of Pictures=40000", "No. Of Pictures=32769");
    EXPECT_EQ(readList(big).leftOut, 2) << "the count line bounds the entries";
    EXPECT_TRUE(entriesNotLoadedMessage(QStringLiteral("/l.LST"), 2).contains(QStringLiteral("the last 2 were not loaded")));
}

TEST(ListFile, SavesAndLoadsOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.path() + u'/';
    // The application path ends in a slash, and the standard list name is appended to it.
    EXPECT_EQ(standardListPath(app), app + QStringLiteral("Vistrel-Viewer.Lst"));

    // With no file, nothing is read and NumPictures keeps the previous count passed in (4).
    const ListLoadResult none = loadListFile(standardListPath(app), 4);
    EXPECT_FALSE(none.fileFound);
    EXPECT_TRUE(none.read.list.entries.isEmpty());
    EXPECT_EQ(none.read.NumPictures, 4);

    const PictureList list{kTrickyPaths, 2};
    const QString path = app + QStringLiteral("my list.LST");
    const ListSaveResult s = saveListFile(path, list);
    EXPECT_TRUE(s.saved) << s.error.toStdString();
    EXPECT_TRUE(s.messages().isEmpty());
    EXPECT_EQ(fileBytes(path), writeList(list).bytes);
    const ListLoadResult loaded = loadListFile(path);
    EXPECT_TRUE(loaded.fileFound);
    EXPECT_EQ(loaded.read.list, list);
    // Only the saved file is in the folder, so no temporary file stayed behind.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("my list.LST")});

    // A list of which nothing can be stored writes nothing, and says so.
    const ListSaveResult nothing = saveListFile(path, {{u8("/a\nb")}, 1});
    EXPECT_FALSE(nothing.saved);
    // Two messages come back, and the earlier file keeps its bytes.
    EXPECT_EQ(nothing.messages().size(), 2);
    EXPECT_EQ(fileBytes(path), writeList(list).bytes);
}

TEST(ListFile, FailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // No temporary name fits beside a 250-character name, so the save fails even for root.
    const QString path = dir.path() + u'/' + QString(246, u'l') + QStringLiteral(".LST");
    const QByteArray old = writeList({{QStringLiteral("/old.jpg")}, 1}).bytes;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // The save must fail with one message naming the path, leave the old bytes in place and leave
    // no second file.
    const ListSaveResult s = saveListFile(path, {{QStringLiteral("/new.jpg")}, 1});
    EXPECT_FALSE(s.saved);
    EXPECT_FALSE(s.error.isEmpty());
    ASSERT_EQ(s.messages().size(), 1);
    EXPECT_TRUE(s.messages().first().contains(path));
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(folderEntries(dir.path()).size(), 1);

    // A save into a folder that does not exist also fails with an error.
    const ListSaveResult missing = saveListFile(dir.path() + QStringLiteral("/nowhere/x.LST"), {{QStringLiteral("/a.jpg")}, 1});
    EXPECT_FALSE(missing.saved);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(ListFile, ReadOnlyFolder)
{
    // Root ignores permission bits, so the read-only folder would not stop the save.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = standardListPath(dir.path() + u'/');
    const PictureList old{{QStringLiteral("/old.jpg")}, 1};
    ASSERT_TRUE(saveListFile(path, old).saved);
    // With read and search rights only, no file can be created in the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const ListSaveResult s = saveListFile(path, {{QStringLiteral("/new.jpg")}, 1});
    // Write permission comes back straight after the save, before any check, so the temporary
    // folder can still be removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(s.saved);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_EQ(loadListFile(path).read.list, old);
    // Only the standard file remains, and it still loads as the old list.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{kStandardListFileName});
}

TEST(ListFile, DialogChecks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.path() + QStringLiteral("/a.LST");
    ASSERT_TRUE(saveListFile(existing, {{QStringLiteral("/a.jpg")}, 1}).saved);
    // Only true, an existing file and 1 are accepted; a false first argument, another number, an
    // empty path, a missing file or a folder are refused.
    EXPECT_TRUE(userListLoadAccepted(true, existing, 1));
    EXPECT_FALSE(userListLoadAccepted(false, existing, 1));
    EXPECT_FALSE(userListLoadAccepted(true, existing, 2));
    EXPECT_FALSE(userListLoadAccepted(true, QString(), 1));
    EXPECT_FALSE(userListLoadAccepted(true, dir.path() + QStringLiteral("/b.LST"), 1));
    EXPECT_FALSE(userListLoadAccepted(true, dir.path(), 1)); // a folder is no file
    // Accepted only when the first argument is true and neither number is 0.
    EXPECT_TRUE(userListSaveAccepted(true, 1, 3));
    EXPECT_FALSE(userListSaveAccepted(true, 1, 0));
    EXPECT_FALSE(userListSaveAccepted(false, 1, 3));
    EXPECT_FALSE(userListSaveAccepted(true, 0, 3));

    // The proposed name is the standard name less its last four characters.
    EXPECT_EQ(kSaveListDialogFileName, QStringLiteral("Vistrel-Viewer.LST").chopped(4));
    // The dialog filter starts with the name filter followed by a bar.
    EXPECT_TRUE(kListDialogFilter.startsWith(kListDialogNameFilter + u'|'));
}
