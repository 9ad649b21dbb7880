// The statistics scan without its window: how a path, a depth and a size are classed, and what a
// scan of a display list of known files counts and records under each switch.
#include "StatisticsFixture.h"
#include "StatisticsJob.h"

#include <QFile>
#include <QFileInfo>

#include <tuple>

using namespace vv::stats;
using vvtest::knownFiles;

namespace {

using StatisticsTest = vvtest::StatisticsTest;

// Only the text after the last dot counts, in any letter case: "a.tif.bak" and "a.jpgx" get no
// type, and "ajpeg" gets none because there is no dot. Spaces at either end are dropped before the
// match, but a trailing tab is not, so "a.gif\t" gets none. A name that is only a suffix, such as
// "/p/.png", still gets its type. An empty path gets 0.
TEST(StatisticsClasses, FileTypeComesFromTheEndOfTheName)
{
    // Each case pairs a path with the type number it must give, where 0 means that no type
    // matched.
    const struct {
        const char* path;
        int type;
    } cases[] = {
        {"/p/a.art", 1},       {"/p/a.WPG", 29},     {"/p/a.Jpg", 13},    {"/p/a.jpe", 13},
        {"/p/A.JPEG", 13},     {"/p/a.tiff", 27},    {"/p/a.tif", 27},    {"/p/a.gif  ", 8},
        {"  /p/a.pcx", 18},    {"/p/a.jpgx", 0},     {"/p/a.tif.bak", 0}, {"/p/README", 0},
        {"", 0},               {"/p/.png", 21},      {"/p/a.gif\t", 0},   {"/p/ajpeg", 0},
    };
    // The path goes into each failure message, so a failing case names its own input.
    for (const auto& c : cases)
        EXPECT_EQ(fileTypeOf(QString::fromLatin1(c.path)), c.type) << c.path;
}

TEST(StatisticsClasses, ColourAndSizeClassesAndTheirBounds)
{
    // Only the depths 1, 4, 8, 16 and 24 have their own class. Every other depth falls into
    // ColoursUnknown, including 0, 32 and the depths between the known ones.
    const std::pair<int, ColourClass> depths[] = {
        {1, Colours2}, {4, Colours16}, {8, Colours256}, {16, Colours64K}, {24, Colours167M},
        {0, ColoursUnknown}, {2, ColoursUnknown}, {6, ColoursUnknown}, {15, ColoursUnknown},
        {32, ColoursUnknown}, {48, ColoursUnknown}, {64, ColoursUnknown},
    };
    for (const auto& [depth, cls] : depths)
        EXPECT_EQ(colourClassOf(depth), cls) << depth;

    // Each upper bound belongs to the lower class: 100000 is Size100 and 100001 is Size200. Zero
    // bytes has a class of its own, and 5000000000 shows that sizes past 32 bits still land in
    // SizeAbove400.
    const std::pair<qint64, SizeClass> sizes[] = {
        {0, SizeZero},          {1, Size100},           {100000, Size100},      {100001, Size200},
        {200000, Size200},      {200001, Size300},      {300000, Size300},      {300001, Size400},
        {400000, Size400},      {400001, SizeAbove400}, {5000000000LL, SizeAbove400},
    };
    for (const auto& [bytes, cls] : sizes)
        EXPECT_EQ(sizeClassOf(bytes), cls) << bytes;
}

TEST(StatisticsClasses, NumberForms)
{
    // groupedText follows the default locale, so the test fixes it first; the German case below
    // shows that the separator comes from that locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // blankForm puts one space before the number, so 0 becomes " 0"; groupedText instead gives an
    // empty text for 0.
    EXPECT_EQ(blankForm(0), QStringLiteral(" 0"));
    EXPECT_EQ(blankForm(32767), QStringLiteral(" 32767"));
    EXPECT_EQ(groupedText(0), QString());
    EXPECT_EQ(groupedText(999), QStringLiteral("999"));
    EXPECT_EQ(groupedText(1234567), QStringLiteral("1,234,567"));
    // Totals of large folders pass 32 bits.
    EXPECT_EQ(groupedText(5000000000LL), QStringLiteral("5,000,000,000"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(groupedText(1234567), QStringLiteral("1.234.567"));
}

TEST(StatisticsClasses, RecordTextsFollowWhatWasMeasured)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    vv::ImageInfo info;
    info.width = 640;
    info.height = 480;
    info.bitsPerPixel = 24;
    // A path with no drive part gives an empty drive. The folder keeps its trailing slash, and the
    // size is grouped in the default locale (123456 becomes "123,456").
    const EntryRecord r = makeEntryRecord(0, QStringLiteral("/Pictures/beach.jpg"), info, 123456);
    EXPECT_EQ(r.drive, QString());
    EXPECT_EQ(r.folder, QStringLiteral("/Pictures/"));
    EXPECT_EQ(r.fileName, QStringLiteral("beach.jpg"));
    EXPECT_EQ(r.depthText, QStringLiteral("24 bpp"));
    EXPECT_EQ(r.dimensionText, QStringLiteral("640 x 480"));
    EXPECT_EQ(r.sizeText, QStringLiteral("123,456"));

    // Nothing measured, no size, and a name without a folder.
    const EntryRecord bare = makeEntryRecord(7, QStringLiteral("loose.png"), vv::ImageInfo(), 0);
    // The index given to makeEntryRecord is carried through unchanged.
    EXPECT_EQ(bare.index, 7);
    EXPECT_EQ(bare.folder, QString());
    EXPECT_EQ(bare.fileName, QStringLiteral("loose.png"));
    // A default ImageInfo leaves the depth and dimension texts empty. A size of 0 gives an empty
    // size text, not "0".
    EXPECT_TRUE(bare.depthText.isEmpty() && bare.dimensionText.isEmpty() && bare.sizeText.isEmpty());
}

// ---------------------------------------------------------------- a scan of known files

struct SwitchCase {
    // The case name is used both for printing and for the instance name.
    const char* name;
    // The options are set in the order types, sizes, depths, as the instance names below show.
    ScanOptions options;
    // With 0 the scan runs without readers ahead (AllOn); 4 gives AllOnReadAhead its readers.
    int threads;
};

// Without PrintTo, gtest would print a failing parameter as raw bytes; this prints its name
// instead.
void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture supplies dir, appFolder and appFile; the parameter chooses the switches and the
// thread count.
class KnownListScan : public vvtest::StatisticsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(KnownListScan, CountsRowsAndReportLines)
{
    const SwitchCase& param = GetParam();
    // The folder name holds a comma, quotes, an ampersand and angle brackets, which are marked in
    // CSV-like text and in HTML. The line counts below show that these characters add no lines,
    // and row[2] shows that the grid keeps the name unchanged.
    const QString folder = dir.filePath(QStringLiteral("Pics, \"Mixed\" & <Co>"));
    const QStringList paths = vvtest::makeKnownFiles(folder);

    ReportGrid grid;
    StatisticsJob::Setup setup;
    setup.entries = paths;
    setup.options = param.options;
    setup.reportFolder = appFolder;
    setup.threads = param.threads;
    // The job asks for its grid through this callback, so the test can read the local grid
    // afterwards.
    setup.grid = [&grid] { return &grid; };
    // A fixed 6 units per character keeps the column widths free of any font.
    setup.textWidth = [](const QString& t) { return int(t.size()) * 6; };
    StatisticsJob job(std::move(setup));
    // runToEnd runs the whole job before returning, so the counts, the grid and both report files
    // are complete on the next line.
    job.runToEnd();

    // expectedCounts works the counts out apart from the scan, for the same paths and switches.
    EXPECT_EQ(job.scan().counts(), vvtest::expectedCounts(paths, param.options));
    const ScanCounts& c = job.scan().counts();
    // Every file lands in some colour class, with the unknown class included, so the colour total
    // equals the entry count whenever depths are counted. The same holds for sizes, where the zero
    // class is included.
    EXPECT_EQ(c.colourTotal(), param.options.countDepths ? paths.size() : 0);
    EXPECT_EQ(c.sizeTotal(), param.options.countSizes ? paths.size() : 0);

    // Each entry gets a row whatever the switches; the switches only empty the columns they
    // govern.
    ASSERT_EQ(grid.rows(), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        // The rows are matched to knownFiles() by position, which relies on makeKnownFiles
        // returning the paths in that same order.
        const vvtest::KnownFile& f = knownFiles()[std::size_t(i)];
        const ReportGrid::Row& row = grid.row(i);
        SCOPED_TRACE(f.name);
        EXPECT_EQ(row[0], QString());
        EXPECT_EQ(row[1], QString());
        EXPECT_EQ(row[2], folder + QLatin1Char('/'));
        EXPECT_EQ(row[3], QString::fromUtf8(f.name));
        EXPECT_EQ(row[4], param.options.countDepths ? QString::fromLatin1(f.depth) : QString());
        EXPECT_EQ(row[5], param.options.countDepths ? QString::fromLatin1(f.dims) : QString());
        const qint64 size = QFileInfo(paths[i]).size();
        // The size column is filled only when sizes are counted and the file is not empty, and it
        // is grouped in the current locale.
        EXPECT_EQ(row[6], param.options.countSizes && size ? QLocale().toString(size) : QString());
    }

    // One record line per entry, numbered from 0; the HTML report's head, a block each, its tail.
    const QList<QByteArray> text = appFile(QStringLiteral("Report.Txt")).split('\n');
    // Each line ends in CRLF, so splitting on '\n' leaves one piece per entry plus an empty last
    // piece.
    ASSERT_EQ(text.size(), paths.size() + 1);
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(text[i].startsWith(QByteArray::number(i) + ",\"\",\"") && text[i].endsWith('\r')) << text[i].constData();
    // The HTML report has 20 head lines, 8 lines per entry and 3 tail lines; for the 47 known
    // files that makes 20 + 376 + 3 = 399.
    EXPECT_EQ(appFile(QStringLiteral("Report.Html")).count("\r\n"), 20 + 8 * paths.size() + 3);
}

// The name lambda turns each case name into the instance suffix, such as
// Switches/KnownListScan.AllOff/5.
INSTANTIATE_TEST_SUITE_P(Switches, KnownListScan,
    ::testing::Values(SwitchCase{"AllOn", {true, true, true}, 0},
                      SwitchCase{"AllOnReadAhead", {true, true, true}, 4},
                      SwitchCase{"TypesOff", {false, true, true}, 4},
                      SwitchCase{"SizesOff", {true, false, true}, 4},
                      SwitchCase{"DepthsOff", {true, true, false}, 4},
                      SwitchCase{"AllOff", {false, false, false}, 4}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The paths do not exist, and the measure counts every call it gets; with all three switches off
// the scan must not call it at all.
TEST_F(StatisticsTest, AllSwitchesOffNeverTouchesTheFiles)
{
    int measured = 0;
    StatisticsScan scan({QStringLiteral("/nowhere/a.png"), QStringLiteral("/nowhere/b.png")}, {false, false, false},
                        [&](const QString&) { ++measured; return vv::ImageInfo(); }, 0);
    // next() is called until atEnd(), which steps through both entries.
    while (!scan.atEnd())
        scan.next();
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(scan.counts(), ScanCounts());
}

// Clearing the caller's list after construction must not change what the scan hands out.
TEST_F(StatisticsTest, TheScanWorksOnItsOwnCopyOfTheList)
{
    QStringList list{dir.filePath(QStringLiteral("a.png")), dir.filePath(QStringLiteral("b.gif"))};
    StatisticsScan scan(list, {true, false, false}, headerMeasure(), 0);
    list.clear(); // the display list changes while the scan runs
    ASSERT_EQ(scan.count(), 2);
    EXPECT_EQ(scan.next().fileName, QStringLiteral("a.png"));
    EXPECT_EQ(scan.next().fileName, QStringLiteral("b.gif"));
    EXPECT_TRUE(scan.atEnd());
}

TEST_F(StatisticsTest, TheScansOwnMeasuringAnswersAsTheHeaderMeasureEntryByEntry)
{
    // The scan's own session (folders kept open, a file named again measured once, its size from
    // the same look-up) against the plain header measure and a look-up per size: every record, the
    // counts and the report pieces alike, with and without readers ahead. The list names files
    // twice, a hidden file (its size not counted), a missing one, a folder, an empty file and a
    // link.
    const QString folder = dir.filePath(QStringLiteral("pics"));
    QStringList list = vvtest::makeKnownFiles(folder);
    const QString hidden = folder + QStringLiteral("/.hidden.png");
    const QString empty = folder + QStringLiteral("/empty.gif");
    const QString link = folder + QStringLiteral("/link.png");
    ASSERT_TRUE(QFile::copy(list.first(), hidden));
    QFile(empty).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(list.first(), link));
    list << list << hidden << empty << link << folder << folder + QStringLiteral("/missing.png") << QString();

    // Each run collects every record, the text and HTML pieces of each entry in that order, and
    // the final counts. This lets two measuring ways be compared piece by piece.
    const auto scanned = [&](MeasureFunction measure, int threads) {
        StatisticsScan scan(list, ScanOptions{}, std::move(measure), threads, true);
        QList<EntryRecord> records;
        QList<QByteArray> pieces;
        while (!scan.atEnd()) {
            ReportPieces p;
            records << scan.next(&p);
            pieces << p.text << p.html;
        }
        return std::tuple(records, pieces, scan.counts());
    };
    // The baseline measures with headerMeasure and no readers ahead.
    const auto plain = scanned(headerMeasure(), 0);
    // Even the folder, the missing file and the empty string each get a record.
    EXPECT_EQ(std::get<0>(plain).size(), list.size());
    for (const int threads : {0, 1, 4}) {
        // An empty MeasureFunction leaves the scan to use its own measuring, which is run here
        // with 0, 1 and 4 readers.
        const auto own = scanned({}, threads);
        EXPECT_EQ(std::get<0>(own), std::get<0>(plain)) << threads;
        EXPECT_EQ(std::get<1>(own), std::get<1>(plain)) << threads;
        EXPECT_EQ(std::get<2>(own), std::get<2>(plain)) << threads;
    }
    // The hidden file was measured, its size not counted.
    const EntryRecord& h = std::get<0>(plain)[list.indexOf(hidden)];
    EXPECT_FALSE(h.depthText.isEmpty());
    EXPECT_TRUE(h.sizeText.isEmpty());
}

TEST(StatisticsProgress, FirstEntryZeroLastHundredAndASingleEntryHundred)
{
    // The value is read once before the first entry and then once after each next().
    const auto progressAfterEach = [](int n) {
        QStringList entries;
        for (int i = 0; i < n; ++i)
            entries << QStringLiteral("/nowhere/%1.png").arg(i);
        StatisticsScan scan(entries, {true, false, false}, headerMeasure(), 0);
        std::vector<int> values{scan.progressValue()};
        while (!scan.atEnd()) {
            scan.next();
            values.push_back(scan.progressValue());
        }
        return values;
    };
    // An empty list gives only the starting -1.
    EXPECT_EQ(progressAfterEach(0), (std::vector<int>{-1}));
    // With one entry the single step jumps straight to 100.
    EXPECT_EQ(progressAfterEach(1), (std::vector<int>{-1, 100}));
    // With four entries the values fit (k - 1) * 100 / 3 after the k-th entry, in whole numbers:
    // 0, 33, 66 and then 100.
    EXPECT_EQ(progressAfterEach(4), (std::vector<int>{-1, 0, 33, 66, 100}));
}

TEST_F(StatisticsTest, StoppingTheReadersMidListIsClean)
{
    // A scan closed early drops its readers while they still work.
    const QStringList paths = vvtest::makeKnownFiles(dir.filePath(QStringLiteral("pics")));
    QStringList many;
    // 40 copies of the known list keep the 4 readers busy well past the 10 entries taken.
    for (int i = 0; i < 40; ++i)
        many << paths;
    auto scan = std::make_unique<StatisticsScan>(many, ScanOptions{}, headerMeasure(), 4);
    for (int i = 0; i < 10; ++i)
        scan->next();
    // Only the entries handed out by next() are counted, not those the readers have already
    // fetched ahead.
    EXPECT_EQ(scan->counts().colourTotal(), 10);
    // Destroying the scan while its readers still work must return without hanging or crashing.
    scan.reset();
}

} // namespace
