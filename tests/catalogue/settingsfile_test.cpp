/*
 * Tests the settings file layer. writeSettings turns a SettingsData record into CR LF text, and
 * readSettings parses bytes on top of a design record, optionally filling a SettingsReadReport.
 * The tests cover the number parsing behind it (numberAtStart, toInt16, toInt32), the mapping to
 * and from PreferenceValues, and disk saving alone or with the picture list. The helpers in the
 * anonymous namespace build the expected records: changedSettings moves values off their design
 * values, and copyLine maps a file line number to its field so the truncation test can predict
 * each prefix. folderEntries lists a folder so tests can check that no temporary file is left
 * beside the targets.
 */
#include "AppState.h"
#include "FieldReader.h"
#include "FileSizeLimit.h"
#include "PreferenceValues.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vv;

namespace {

// Lets fixtures be written with bare LF and compared against the writer's CR LF output. Text that
// already holds CR LF would become CR CR LF, so fixtures must use LF only.
QByteArray crlf(const char* text)
{
    // replace works in place on the temporary and returns a reference to it, which is then
    // returned by value.
    return QByteArray(text).replace("\n", "\r\n");
}

// What a first run writes: every value at its design value.
const char* const kDesignFile = R"("[Vistrel-Viewer.Cfg]"
PrvStretch=0
IncludeFileType1=1
IncludeFileType2=1
IncludeFileType3=1
IncludeFileType4=1
IncludeFileType5=1
IncludeFileType6=1
IncludeFileType7=1
IncludeFileType8=1
IncludeFileType9=1
IncludeFileType10=1
IncludeFileType11=1
IncludeFileType12=1
IncludeFileType13=1
IncludeFileType14=1
IncludeFileType15=1
IncludeFileType16=1
IncludeFileType17=1
IncludeFileType18=1
IncludeFileType19=1
IncludeFileType20=1
IncludeFileType21=1
IncludeFileType22=1
IncludeFileType23=1
IncludeFileType24=1
IncludeFileType25=1
IncludeFileType26=1
IncludeFileType27=1
IncludeFileType28=1
IncludeFileType29=1
IncludeToolBarButton0=True
IncludeToolBarButton1=True
IncludeToolBarButton2=True
IncludeToolBarButton3=True
IncludeToolBarButton4=True
IncludeToolBarButton5=True
IncludeToolBarButton6=True
IncludeToolBarButton7=True
IncludeToolBarButton8=True
IncludeToolBarButton9=True
IncludeToolBarButton10=True
IncludeToolBarButton11=True
IncludeToolBarButton12=True
IncludeToolBarButton13=True
IncludeToolBarButton14=True
IncludeToolBarButton15=True
IncludeToolBarButton16=True
IncludeToolBarButton17=True
IncludeToolBarButton18=True
ViewMode=0
MenuAltBackground=0
ColorMNU=0
CountFileType=1
CountFileSize=1
CountFileColorDepth=1
SlideShowInterval=0
)";

// A run that changed something in every line.
SettingsData changedSettings()
{
    // Starts from design values. chkMenuAltBackground is left at 0 on purpose: with it at 1,
    // ColorMNU would not read back (see AlternateBackgroundKeepsTheColourUnread), and the
    // round-trip tests would fail.
    SettingsData d;
    d.chkStretch = 1;
    // File types are indexed 1..kFileTypeCount, and index 0 is not used. Every third type is
    // turned off, so type 3 is written as IncludeFileType3=0 and type 5 as IncludeFileType5=1,
    // which the damage cases below rely on.
    for (int i = 1; i <= kFileTypeCount; ++i)
        d.chkFileType[size_t(i)] = i % 3 == 0 ? 0 : 1;
    for (int i = 0; i < kToolbarButtonCount; ++i)
        d.List1[size_t(i)] = i % 2 == 0;
    d.ViewMode = 1;
    // 6 lies inside the 0..7 colour range and 27 inside the 0..30 interval range. Both read back
    // unchanged, and both differ from the design values used in the damage test.
    d.ColorMNU = 6;
    d.chkCountFileTypes = 0;
    d.chkCountFileSize = 0;
    d.chkCountFileColorDepth = 0;
    d.SlideShowInterval = 27;
    return d;
}

// Copies the setting of file line n (2..57) from one record to another; the other lines (the
// header, line 1) hold none.
void copyLine(int n, SettingsData& to, const SettingsData& from)
{
    if (n < 2 || n > 57)
        return;
    if (n == 2)
        to.chkStretch = from.chkStretch;
    else if (n <= 31)
        to.chkFileType[size_t(n - 2)] = from.chkFileType[size_t(n - 2)];
    else if (n <= 50)
        to.List1[size_t(n - 32)] = from.List1[size_t(n - 32)];
    else if (n == 51)
        to.ViewMode = from.ViewMode;
    else if (n == 52)
        to.chkMenuAltBackground = from.chkMenuAltBackground;
    else if (n == 53)
        to.ColorMNU = from.ColorMNU;
    else if (n == 54)
        to.chkCountFileTypes = from.chkCountFileTypes;
    else if (n == 55)
        to.chkCountFileSize = from.chkCountFileSize;
    else if (n == 56)
        to.chkCountFileColorDepth = from.chkCountFileColorDepth;
    else if (n == 57)
        to.SlideShowInterval = from.SlideShowInterval;
}

QStringList folderEntries(const QString& dir)
{
    // Hidden is included so a dot-named temporary would still show up, and dots are excluded so an
    // empty folder yields an empty list. Sorting by name keeps the comparison with a fixed
    // expected list stable.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A default record must produce exactly the fixture, including the quoted header and the ordering
// of the keys.
TEST(SettingsFile, FirstRunWritesTheDesignValuesByteForByte)
{
    const QByteArray bytes = writeSettings(SettingsData());
    EXPECT_EQ(bytes, crlf(kDesignFile));
    // Together with the LF count, this shows that each of the lines, including the last, ends in
    // CR LF.
    EXPECT_EQ(bytes.count("\r\n"), kSettingsLineCount);
    EXPECT_EQ(bytes.count('\n'), kSettingsLineCount); // no bare LF anywhere
    // The options record's design values make the same file.
    EXPECT_EQ(writeSettings(SettingsData::fromPreferences(PreferenceValues(), 0, 0, 0)), bytes);
}

TEST(SettingsFile, ExampleRunWritesItsLinesInPlace)
{
    SettingsData d;
    d.chkFileType[8] = 0;
    d.chkFileType[13] = 0;
    d.chkStretch = 1;
    d.List1[3] = false;
    d.ColorMNU = 3;
    d.SlideShowInterval = 10;
    d.ViewMode = 1;
    // Splitting on LF gives one piece more than there are lines: the empty tail after the final
    // LF. Each piece keeps its CR.
    const QList<QByteArray> lines = writeSettings(d).split('\n');
    ASSERT_EQ(lines.size(), kSettingsLineCount + 1);
    const std::pair<int, const char*> expected[] = {
        {1, "\"[Vistrel-Viewer.Cfg]\""}, {2, "PrvStretch=1"},
        {3, "IncludeFileType1=1"},       {10, "IncludeFileType8=0"},
        {15, "IncludeFileType13=0"},     {31, "IncludeFileType29=1"},
        {32, "IncludeToolBarButton0=True"}, {35, "IncludeToolBarButton3=False"},
        {50, "IncludeToolBarButton18=True"}, {51, "ViewMode=1"},
        {52, "MenuAltBackground=0"},     {53, "ColorMNU=3"},
        {54, "CountFileType=1"},         {55, "CountFileSize=1"},
        {56, "CountFileColorDepth=1"},   {57, "SlideShowInterval=10"},
    };
    // n is a 1-based file line, so the list index is n - 1, and the CR left by the split is
    // appended to the expected text.
    for (auto [n, text] : expected)
        EXPECT_EQ(lines.at(n - 1), QByteArray(text) + '\r') << "line " << n;
    EXPECT_TRUE(lines.last().isEmpty()); // the last line ends in CR LF too
}

TEST(SettingsFile, NumbersAreWrittenPlain)
{
    SettingsData d;
    // -32768 is the lowest 16-bit value. The writer prints it in decimal with its sign, not in hex
    // or padded form.
    d.ViewMode = -32768;
    d.ColorMNU = 12; // outside 0..7: kept as it is
    const QByteArray bytes = writeSettings(d);
    EXPECT_TRUE(bytes.contains("\r\nViewMode=-32768\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nColorMNU=12\r\n"));
}

TEST(SettingsFile, RoundTrips)
{
    // Negative values exercise the sign on the way out and on the way back in. -32768 is the lower
    // 16-bit bound.
    SettingsData negative = changedSettings();
    negative.ViewMode = -7;
    negative.ColorMNU = -32768;
    // The upper bounds of each range (32767, colour 7, interval 30) with every check box and
    // button off, the opposite of the design values.
    SettingsData edges;
    edges.ViewMode = 32767;
    edges.ColorMNU = 7;
    edges.SlideShowInterval = 30;
    edges.List1.fill(false);
    edges.chkFileType.fill(0);
    for (const SettingsData& d : {SettingsData(), changedSettings(), negative, edges}) {
        const QByteArray bytes = writeSettings(d);
        SettingsReadReport report;
        // Reading over a default record means every non-default field must come from the file, and
        // the report shows that no line was refused.
        EXPECT_EQ(readSettings(bytes, SettingsData(), &report), d) << bytes.constData();
        EXPECT_TRUE(report.refusedLines.isEmpty());
        EXPECT_TRUE(report.colorMnuApplied);
        EXPECT_TRUE(report.menuAltBackgroundRead);
    }
}

TEST(SettingsFile, AlternateBackgroundKeepsTheColourUnread)
{
    // Line 52 comes before line 53: with the alternate background on, the colour choice ignores
    // the stored colour, so it stays at its start value and the next save writes that.
    SettingsData d = changedSettings();
    d.chkMenuAltBackground = 1;
    SettingsReadReport report;
    const SettingsData read = readSettings(writeSettings(d), SettingsData(), &report);
    EXPECT_EQ(read.chkMenuAltBackground, 1);
    // 0 is the design value passed in as the second argument, not the 6 written in the file.
    EXPECT_EQ(read.ColorMNU, 0);
    EXPECT_FALSE(report.colorMnuApplied);

    // In the other order the colour is taken first.
    const SettingsData reversed =
        readSettings(crlf("ColorMNU=4\nMenuAltBackground=1\n"), SettingsData(), &report);
    EXPECT_EQ(reversed.ColorMNU, 4);
    EXPECT_EQ(reversed.chkMenuAltBackground, 1);
    EXPECT_TRUE(report.colorMnuApplied);
}

TEST(SettingsFile, ReadsHandWrittenFiles)
{
    // Each case: file text, then a check on what was read.
    struct Case {
        const char* name;
        QByteArray text;
        // Each check runs on the record read over a default design, so any setting absent from the
        // text shows its default.
        std::function<void(const SettingsData&)> check;
    };
    const Case cases[] = {
        {"LF only, no header, blanks before keys", "  PrvStretch=1\n\tViewMode=3\nColorMNU=5",
         [](const SettingsData& d) {
             EXPECT_EQ(d.chkStretch, 1);
             EXPECT_EQ(d.ViewMode, 3);
             EXPECT_EQ(d.ColorMNU, 5);
         }},
        {"another header, old Mac line ends", "[Settings]\rCountFileSize=0\rSlideShowInterval=12\r",
         [](const SettingsData& d) {
             EXPECT_EQ(d.chkCountFileSize, 0);
             EXPECT_EQ(d.SlideShowInterval, 12);
         }},
        {"type 1 apart from types 10 to 19, 2 from 20 to 29",
         crlf("IncludeFileType1=0\nIncludeFileType19=1\nIncludeFileType2=1\nIncludeFileType29=0\n"),
         [](const SettingsData& d) {
             // IncludeFileType1 is a prefix of IncludeFileType19, so these checks show that a key
             // must match whole: each of the four lines sets only its own type.
             EXPECT_EQ(d.chkFileType[1], 0);
             EXPECT_EQ(d.chkFileType[19], 1);
             EXPECT_EQ(d.chkFileType[2], 1);
             EXPECT_EQ(d.chkFileType[29], 0);
             // Type 10 is absent from the text and keeps its design value of 1.
             EXPECT_EQ(d.chkFileType[10], 1);
         }},
        {"toolbar: only exactly True shows a button",
         crlf("IncludeToolBarButton3=true\nIncludeToolBarButton1=True \nIncludeToolBarButton11=False\n"
              "IncludeToolBarButton4=True\n"),
         [](const SettingsData& d) {
             // Only the exact text True shows a button. Lower-case true and True with a trailing
             // blank both hide it, and button 0, absent from the file, keeps its design value of
             // True.
             EXPECT_FALSE(d.List1[3]);
             EXPECT_FALSE(d.List1[1]);
             EXPECT_FALSE(d.List1[11]);
             EXPECT_TRUE(d.List1[4]);
             EXPECT_TRUE(d.List1[0]);
         }},
        {"stretch takes its last character only", crlf("PrvStretch=10\n"),
         [](const SettingsData& d) { EXPECT_EQ(d.chkStretch, 0); }},
        {"stretch: a trailing blank reads as 0", crlf("PrvStretch=1 \n"),
         [](const SettingsData& d) { EXPECT_EQ(d.chkStretch, 0); }},
        {"stretch: last character 1", crlf("xxPrvStretch=0001\n"),
         [](const SettingsData& d) { EXPECT_EQ(d.chkStretch, 1); }},
        {"later lines win", crlf("ViewMode=4\nColorMNU=2\nViewMode=9\n"),
         [](const SettingsData& d) { EXPECT_EQ(d.ViewMode, 9); }},
        {"no digit after the equals sign reads as 0", crlf("ViewMode=\nCountFileSize=abc\nColorMNU\n"),
         [](const SettingsData& d) {
             EXPECT_EQ(d.ViewMode, 0);
             EXPECT_EQ(d.chkCountFileSize, 0);
             EXPECT_EQ(d.ColorMNU, 0);
         }},
        {"numbers as the old value reading took them",
         crlf("ViewMode= 1 2x\nColorMNU=2.5\nSlideShowInterval=&H1E\nCountFileType=1e0\n"),
         [](const SettingsData& d) {
             EXPECT_EQ(d.ViewMode, 12);           // blanks inside are skipped
             EXPECT_EQ(d.ColorMNU, 2);            // halves go to even
             EXPECT_EQ(d.SlideShowInterval, 30);  // hex
             // The exponent form is accepted: 1e0 is 1, which is inside the check box range.
             EXPECT_EQ(d.chkCountFileTypes, 1);
         }},
        {"several settings on one line, quoted fields",
         crlf("PrvStretch=1,IncludeFileType4=0, \"CountFileColorDepth=0\"\n"),
         [](const SettingsData& d) {
             // A comma separates settings on one line, and a field wrapped in double quotes is
             // read without its quotes.
             EXPECT_EQ(d.chkStretch, 1);
             EXPECT_EQ(d.chkFileType[4], 0);
             EXPECT_EQ(d.chkCountFileColorDepth, 0);
         }},
        {"keys compare with case", crlf("viewmode=5\nCOLORMNU=5\nincludefiletype3=0\n"),
         [](const SettingsData& d) {
             // Keys are compared with case, so none of these lines match, and all three settings
             // keep their design values.
             EXPECT_EQ(d.ViewMode, 0);
             EXPECT_EQ(d.ColorMNU, 0);
             EXPECT_EQ(d.chkFileType[3], 1);
         }},
        {"a blank before the equals sign matches no type", crlf("IncludeFileType3 =0\n"),
         [](const SettingsData& d) { EXPECT_EQ(d.chkFileType[3], 1); }},
        {"Latin-1 and UTF-8 lines side by side", QByteArray("Caf\xE9=1\r\nViewMode=2\r\nR\xC3\xA9sum\xC3\xA9\r\nColorMNU=1\r\n"),
         [](const SettingsData& d) {
             // Lines that are neither ASCII nor the same encoding as each other do not stop the
             // key lines after them from being read.
             EXPECT_EQ(d.ViewMode, 2);
             EXPECT_EQ(d.ColorMNU, 1);
         }},
        {"UTF-8 byte order mark", QByteArray("\xEF\xBB\xBFPrvStretch=1\r\n"),
         [](const SettingsData& d) { EXPECT_EQ(d.chkStretch, 1); }},
    };
    // SCOPED_TRACE labels any failure with the case name. No report is asked for here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(readSettings(c.text, SettingsData()));
    }
}

TEST(SettingsFile, OutOfRangeValuesLeaveOnlyTheirSetting)
{
    // The design values are made unusual, so a refused line shows as "unchanged".
    SettingsData design;
    // These values differ both from SettingsData's defaults and from changedSettings (ViewMode 1,
    // ColorMNU 6, interval 27), so a refused line shows as the design value.
    design.ViewMode = 7;
    design.ColorMNU = 5;
    design.SlideShowInterval = 20;

    // One bad line at a time, inside an otherwise complete file of changed values: the bad
    // line's setting keeps its design value and every other line still reads.
    const SettingsData good = changedSettings();
    const QByteArray file = writeSettings(good);
    struct Case {
        const char* key;    // the line to replace
        const char* bad;    // its damaged form
        std::function<void(SettingsData&)> expect; // from `good`, what changes
    };
    // Example: ViewMode=40000 exceeds 32767, so the line is refused and ViewMode becomes design's
    // 7 instead of good's 1. A check box value of 2 or -1 lies outside 0..1 and is also refused.
    const Case cases[] = {
        {"PrvStretch=1", "PrvStretch=7", [&](SettingsData& d) { d.chkStretch = design.chkStretch; }},
        {"IncludeFileType5=1", "IncludeFileType5=2", [&](SettingsData& d) { d.chkFileType[5] = 1; }},
        {"IncludeFileType6=0", "IncludeFileType6=-1", [&](SettingsData& d) { d.chkFileType[6] = 1; }},
        {"IncludeFileType7=1", "IncludeFileType7=99999999999999999999", [&](SettingsData& d) { d.chkFileType[7] = 1; }},
        {"ViewMode=1", "ViewMode=40000", [&](SettingsData& d) { d.ViewMode = 7; }},
        {"ViewMode=1", "ViewMode=-32769", [&](SettingsData& d) { d.ViewMode = 7; }},
        {"ViewMode=1", "ViewMode=32767.5", [&](SettingsData& d) { d.ViewMode = 7; }}, // rounds to 32768
        {"ViewMode=1", "ViewMode=1e400", [&](SettingsData& d) { d.ViewMode = 7; }},
        {"ColorMNU=6", "ColorMNU=65536", [&](SettingsData& d) { d.ColorMNU = 5; }},
        {"MenuAltBackground=0", "MenuAltBackground=3", [&](SettingsData&) {}}, // design is 0 already
        {"CountFileType=0", "CountFileType=2", [&](SettingsData& d) { d.chkCountFileTypes = 1; }},
        {"CountFileSize=0", "CountFileSize=-0.6", [&](SettingsData& d) { d.chkCountFileSize = 1; }},
        {"CountFileColorDepth=0", "CountFileColorDepth=&HFFFF", [&](SettingsData& d) { d.chkCountFileColorDepth = 1; }},
        // The interval outside 0..30 reads as 0, also beyond 16 bits.
        {"SlideShowInterval=27", "SlideShowInterval=31", [&](SettingsData& d) { d.SlideShowInterval = 0; }},
        {"SlideShowInterval=27", "SlideShowInterval=-1", [&](SettingsData& d) { d.SlideShowInterval = 0; }},
        {"SlideShowInterval=27", "SlideShowInterval=700000", [&](SettingsData& d) { d.SlideShowInterval = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        QByteArray damaged = file;
        // CR LF on both sides anchors the whole line, so a key cannot match part of a longer line.
        const QByteArray key = QByteArray("\r\n") + c.key + "\r\n";
        // Fails loudly if the writer's format drifts and a key from the table is no longer in the
        // file.
        ASSERT_TRUE(damaged.contains(key));
        damaged.replace(key, QByteArray("\r\n") + c.bad + "\r\n");
        SettingsData expected = good;
        // The lambda turns a copy of good into the expected record by resetting only the damaged
        // setting.
        c.expect(expected);
        SettingsReadReport report;
        EXPECT_EQ(readSettings(damaged, design, &report), expected);
        // An out-of-range interval is not reported as a refused line, so only the other keys check
        // the report.
        if (!QByteArray(c.key).startsWith("SlideShow")) {
            // Exactly one refused line is reported, in the damaged text as it was written.
            EXPECT_EQ(report.refusedLines, QStringList{QString::fromLatin1(c.bad)});
        }
    }
}

TEST(SettingsFile, DamagedFilesReadWhatTheyHold)
{
    const SettingsData design;
    // An empty file, one made only of separators and a stray quote, and binary junk all leave
    // every setting at its design value.
    EXPECT_EQ(readSettings(QByteArray(), design), design);
    EXPECT_EQ(readSettings(QByteArray("\r\n\r\n,,,\"\r\n"), design), design);
    // The length 13 is given explicitly because the literal contains NUL bytes, which would
    // otherwise end it early.
    EXPECT_EQ(readSettings(QByteArray("\0\0\0\xFF\xFE garbage", 13), design), design);

    // Missing keys: each leaves only its own setting at the design value.
    const SettingsData good = changedSettings();
    const QByteArray full = writeSettings(good);
    QByteArray withoutSome = full;
    // The missing settings keep their design values: type 3 goes back to 1, and ViewMode to 0.
    withoutSome.replace("IncludeFileType3=0\r\n", "").replace("ViewMode=1\r\n", "");
    SettingsData expected = good;
    expected.chkFileType[3] = 1;
    expected.ViewMode = 0;
    EXPECT_EQ(readSettings(withoutSome, design), expected);

    // A file cut anywhere: every complete line reads as written, every missing line keeps its
    // design value; only the line that was cut may read otherwise.
    for (qsizetype cut = 0; cut <= full.size(); ++cut) {
        const QByteArray prefix = full.left(cut);
        // A line counts as complete once its LF is present. A cut between CR and LF still leaves
        // that line incomplete.
        const int completeLines = int(prefix.count('\n'));
        SettingsData read = readSettings(prefix, design);
        SettingsData expected = design;
        for (int line = 2; line <= completeLines; ++line)
            copyLine(line, expected, good);
        if (completeLines < kSettingsLineCount)
            copyLine(completeLines + 1, expected, read); // the cut line: whatever it gave
        EXPECT_EQ(read, expected) << "cut at " << cut;
    }
}

TEST(SettingsFile, NumberReading)
{
    // std::nullopt marks a value toInt16 refuses. Worked cases: 2.5 and -2.5 round halves to even
    // (2 and -2), 1D1 uses D as an exponent (10), &HFFFF is 16-bit hex that wraps to -1, &H8000
    // wraps to -32768, and &O17 is octal 15.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"", 0},           {"abc", 0},       {"12", 12},        {"  -3", -3},
        {"+4", 4},         {"1 2 3", 123},   {"7x9", 7},        {"1.5", 2},
        {"2.5", 2},        {"-2.5", -2},     {".5", 0},         {"0.51", 1},
        {"1e2", 100},      {"1E+2x", 100},   {"1D1", 10},       {"3e", 3},
        {"&H10", 16},      {"&hff", 255},    {"&HFFFF", -1},    {"&H8000", -32768},
        {"&O17", 15},      {"&H", 0},        {"--1", 0},        {"1,5", 1},
        {"32767", 32767},  {"-32768", -32768}, {"32768", std::nullopt}, {"1e300", std::nullopt},
        {"1e999", std::nullopt}, {"&H10000", std::nullopt},
    };
    // numberAtStart yields an optional value, and toInt16 narrows it to 16 bits or gives nothing.
    for (auto [text, expected] : cases)
        EXPECT_EQ(toInt16(numberAtStart(QString::fromLatin1(text))), expected) << text;
    EXPECT_EQ(toInt32(numberAtStart(u"2147483647")), 2147483647);
    EXPECT_EQ(toInt32(numberAtStart(u"2147483648")), std::nullopt);
    // At 32 bits the same wrap applies: eight F digits give -1.
    EXPECT_EQ(toInt32(numberAtStart(u"&HFFFFFFFF")), -1);
    // Hex wider than 32 bits is refused by numberAtStart itself, before any narrowing.
    EXPECT_EQ(numberAtStart(u"&H100000000"), std::nullopt);
}

TEST(SettingsFile, ThePreferenceRecordRoundTrips)
{
    PreferenceValues prefs;
    const SettingsData d = changedSettings();
    SettingsData withAlt = d;
    withAlt.chkMenuAltBackground = 1;
    // applyTo copies the record into the preferences. cmdMenuSelectEnabled follows the alternate
    // background flag: on here, off after d is applied below.
    withAlt.applyTo(prefs);
    EXPECT_TRUE(prefs.cmdMenuSelectEnabled);
    EXPECT_EQ(prefs.chkFileType[3], 0);
    EXPECT_EQ(prefs.chkFileType[0], 0); // index 0 is not a check box
    // ViewMode, ColorMNU and the interval are passed in separately, and the rebuilt record must
    // equal the one that was applied.
    EXPECT_EQ(SettingsData::fromPreferences(prefs, d.ViewMode, d.ColorMNU, d.SlideShowInterval), withAlt);
    d.applyTo(prefs);
    EXPECT_FALSE(prefs.cmdMenuSelectEnabled);
}

TEST(SettingsFile, LoadsAndSavesOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder path ends in a slash, and settingsFilePath appends the file name directly to it.
    const QString app = dir.path() + u'/';
    const QString path = settingsFilePath(app);
    EXPECT_EQ(path, app + QStringLiteral("Vistrel-Viewer.Cfg"));

    SettingsData design;
    design.ViewMode = 3;
    // With no file on disk, fileFound is false and the design values are returned unchanged.
    SettingsLoadResult none = loadSettingsFile(path, design);
    EXPECT_FALSE(none.fileFound);
    EXPECT_EQ(none.values, design);

    QString reason;
    ASSERT_TRUE(saveSettingsFile(path, changedSettings(), &reason)) << reason.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes on disk are exactly what writeSettings produces.
    EXPECT_EQ(f.readAll(), writeSettings(changedSettings()));
    f.close();
    const SettingsLoadResult loaded = loadSettingsFile(path, design);
    EXPECT_TRUE(loaded.fileFound);
    EXPECT_EQ(loaded.values, changedSettings());
    EXPECT_EQ(folderEntries(dir.path()), QStringList{kSettingsFileName}); // no temporary left

    // A folder in place of the file, or a hidden name, counts as no file.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // A folder with the settings file's name stands where the file would be.
    QDir(dir.path() + QStringLiteral("/sub")).mkdir(kSettingsFileName);
    EXPECT_FALSE(loadSettingsFile(settingsFilePath(dir.path() + QStringLiteral("/sub/")), design).fileFound);
}

TEST(SettingsFile, FailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name so long that no temporary name fits beside it: the save fails before the target
    // is touched, whoever runs the test.
    const QString path = dir.path() + u'/' + QString(250, u'c');
    {
        // The old contents are the marker that must survive the failed save.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    QString reason;
    EXPECT_FALSE(saveSettingsFile(path, SettingsData(), &reason));
    EXPECT_FALSE(reason.isEmpty());
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old contents"));
    // Only the old file is left: no temporary remains.
    EXPECT_EQ(folderEntries(dir.path()).size(), 1);

    // No folder to write into.
    EXPECT_FALSE(saveSettingsFile(dir.path() + QStringLiteral("/missing/x.Cfg"), SettingsData(), &reason));
    // A missing parent folder also fails, with a reason given.
    EXPECT_FALSE(reason.isEmpty());
}

TEST(SettingsFile, ReadOnlyFolder)
{
    // Root ignores permission bits, so the save below would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = settingsFilePath(dir.path() + u'/');
    ASSERT_TRUE(saveSettingsFile(path, SettingsData()));
    // Only the folder loses its write bit. The file's own permissions are untouched, yet the save
    // must still fail.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QString reason;
    EXPECT_FALSE(saveSettingsFile(path, changedSettings(), &reason));
    EXPECT_FALSE(reason.isEmpty());
    // Write permission is restored so QTemporaryDir can delete its contents at the end of the
    // test.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The earlier file, holding design values, is still whole and readable.
    EXPECT_EQ(loadSettingsFile(path, SettingsData()).values, SettingsData());
    EXPECT_EQ(folderEntries(dir.path()), QStringList{kSettingsFileName});
}

TEST(SettingsFile, SaveSettingsAndList)
{
    AppState state;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.path() + u'/';
    // A list of entries and a current index of 2.
    const PictureList list{{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.gif")}, 2};
    const PictureList other{{QStringLiteral("/q/z.png")}, 1};

    // A normal save writes both files.
    auto r = saveSettingsAndListFiles(state, app, changedSettings(), false, list);
    // SavingSettings is back to false once the call returns, whatever the outcome.
    EXPECT_FALSE(state.SavingSettings);
    EXPECT_TRUE(r.settingsSaved);
    EXPECT_TRUE(r.listAttempted);
    EXPECT_TRUE(r.list.saved);
    EXPECT_TRUE(r.messages().isEmpty());
    EXPECT_EQ(loadListFile(standardListPath(app)).read.list, list);

    // After a start with a file argument, or with an empty display list, only the settings file
    // is written and the standard list stays as it was.
    for (auto [fromCommandLine, shown] : {std::pair{true, other}, std::pair{false, PictureList{}}}) {
        r = saveSettingsAndListFiles(state, app, SettingsData(), fromCommandLine, shown);
        EXPECT_FALSE(state.SavingSettings);
        EXPECT_TRUE(r.settingsSaved);
        EXPECT_FALSE(r.listAttempted);
        EXPECT_EQ(loadListFile(standardListPath(app)).read.list, list);
        // Loading with changedSettings as the design still gives SettingsData(), which proves the
        // file on disk was rewritten rather than simply missing.
        EXPECT_EQ(loadSettingsFile(settingsFilePath(app), changedSettings()).values, SettingsData());
    }

    // A folder that is not there: both writes fail, both are reported, and the flag is cleared.
    r = saveSettingsAndListFiles(state, app + QStringLiteral("gone/"), SettingsData(), false, list);
    EXPECT_FALSE(state.SavingSettings);
    EXPECT_FALSE(r.settingsSaved);
    EXPECT_FALSE(r.list.saved);
    const QStringList messages = r.messages();
    // One message per failed file: settings first, then the list.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("gone/Vistrel-Viewer.Cfg")));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("gone/Vistrel-Viewer.Lst")));
}

// The disk fills while File > Exit writes both files: each old file stays whole, no temporary
// file is left, and each message names its file and the system's reason. (A write that fits in
// the toolkit's buffer used to fail only at the rename, unchecked, leaving a cut file.)
TEST(SettingsFile, AFullDiskAtExitKeepsBothFilesAndSaysWhy)
{
    AppState state;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.path() + u'/';
    const PictureList old{{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.gif")}, 2};
    // Both files are written first, so the test can check that a failed save leaves their old
    // bytes in place.
    ASSERT_TRUE(saveSettingsAndListFiles(state, app, changedSettings(), false, old).messages().isEmpty());
    // A file that cannot be opened reads as a marker, so a deleted file would never match its old
    // contents.
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    const QByteArray oldSettings = bytesOf(settingsFilePath(app));
    const QByteArray oldList = bytesOf(standardListPath(app));

    // Forty long entries make the new list larger than each of the size limits tried below.
    PictureList longer;
    for (int i = 0; i < 40; ++i)
        longer.entries << QStringLiteral("/home/someone/Pictures/holiday/photo %1.jpg").arg(i);
    longer.currentIndex = 7;
    for (const qint64 limit : {0, 100, 1000}) {
        SCOPED_TRACE(limit);
        // The lambda returns true if either file saved, so run.ok must be false. Its messages come
        // back in run.text.
        const vvtest::LimitedRun run = vvtest::runWithFileSizeLimit(limit, [&](QString& text) {
            const SaveSettingsAndListResult r = saveSettingsAndListFiles(state, app, SettingsData(), false, longer);
            text = r.messages().join(QStringLiteral("\n--\n"));
            return r.settingsSaved || r.list.saved;
        });
        // The run must finish, so the checks below see what the lambda reported.
        ASSERT_TRUE(run.ranToEnd);
        EXPECT_FALSE(run.ok);
        const QStringList messages = run.text.split(QStringLiteral("\n--\n"));
        ASSERT_EQ(messages.size(), 2) << run.text.toStdString();
        EXPECT_TRUE(messages[0].contains(settingsFilePath(app))) << messages[0].toStdString();
        EXPECT_TRUE(messages[1].contains(standardListPath(app))) << messages[1].toStdString();
        for (const QString& m : messages)
            EXPECT_TRUE(m.endsWith(vvtest::fileTooLargeReason())) << m.toStdString();
        EXPECT_EQ(bytesOf(settingsFilePath(app)), oldSettings);
        EXPECT_EQ(bytesOf(standardListPath(app)), oldList);
        // Only the two target files remain after each attempt: no temporary file is left behind.
        EXPECT_EQ(folderEntries(dir.path()), (QStringList{kSettingsFileName, kStandardListFileName}));
    }
}
