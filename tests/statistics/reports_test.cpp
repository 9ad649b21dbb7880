// The report files: their exact bytes, how names that need care are written, what a scan leaves
// on disk at each stage, and what a write that fails leaves.
#include "FileSizeLimit.h"
#include "Paths.h"
#include "ReportFiles.h"
#include "StatisticsFixture.h"
#include "StatisticsJob.h"

#include <QRegularExpression>
#include <QUrl>

#include <csignal>

using namespace vv::stats;

namespace {

using StatisticsTest = vvtest::StatisticsTest;

EntryRecord record(int index, const QString& path, const char* depth, const char* dims, const char* size)
{
    EntryRecord r;
    r.index = index;
    r.path = path;
    vv::SplitPath(path, r.drive, r.folder, r.fileName);
    r.depthText = QString::fromUtf8(depth);
    r.dimensionText = QString::fromUtf8(dims);
    r.sizeText = QString::fromUtf8(size);
    return r;
}

TEST(ReportBytes, HeadAndTailKeepTheirLines)
{
    EXPECT_EQ(htmlHead(),
              QByteArray("<HTML>\r\n<HEAD>\r\n<TITLE>\r\nVistrel-View Image File Report\r\n</TITLE>\r\n"
                         "<base target=\"_blank\">\r\n</HEAD>\r\n<BODY Align=\"Center\"bgcolor=navy>\r\n"
                         "<DIV ALIGN=Center>\r\n<FONT FACE=ARIAL COLOR=Yellow>\r\n"
                         "<H1>Vistrel-Viewer Image File Report</H1>\r\n</FONT>\r\n<P>\r\n<TABLE border=5>\r\n"
                         "<TR bgcolor=red>\r\n<TH>Item No.</TH><TH colspan=2>File Name</TH>\r\n</TR>\r\n"
                         "<TR bgcolor=orange>\r\n<TH>Colors Depth</TH><TH>Dimensions</TH><TH>File Size</TH>\r\n"
                         "</TR>\r\n"));
    EXPECT_EQ(htmlTail(), QByteArray("</TABLE>\r\n</DIV>\r\n</HTML>\r\n"));
}

TEST(ReportBytes, RecordsAndBlocksOfPlainAndAwkwardNames)
{
    const struct {
        EntryRecord r;
        QByteArray text;
        QByteArray link;   // line 3 of the block
        QByteArray cells;  // line 6 of the block
    } cases[] = {
        {record(0, QStringLiteral("/Pictures/beach.jpg"), "24 bpp", "640 x 480", "123,456"),
         "0,\"\",\"/Pictures/\",\"beach.jpg\",\"24 bpp\",\"640 x 480\",\"123,456\"\r\n",
         "<TD align=center>0</TD><TD colspan=2><a href=\"file:///Pictures/beach.jpg\">/Pictures/Beach.Jpg</A></TD>\r\n",
         "<TD>24 bpp</TD><TD>640 x 480</TD><TD>123,456</TD>\r\n"},
        // The link names the real file; the text shown is proper-cased.
        {record(1, QStringLiteral("/home/u/My Pics/SUMMER.JPG"), "8 bpp", "1 x 1", "12"),
         "1,\"\",\"/home/u/My Pics/\",\"SUMMER.JPG\",\"8 bpp\",\"1 x 1\",\"12\"\r\n",
         "<TD align=center>1</TD><TD colspan=2><a href=\"file:///home/u/My%20Pics/SUMMER.JPG\">/Home/U/My Pics/Summer.Jpg</A></TD>\r\n",
         "<TD>8 bpp</TD><TD>1 x 1</TD><TD>12</TD>\r\n"},
        // Quotes doubled in the text report; markup escaped in the HTML text, percent-encoded in the link.
        {record(2, QStringLiteral("/p/Pics, \"Mixed\" & <Co>/say \"cheese\".png"), "", "", ""),
         "2,\"\",\"/p/Pics, \"\"Mixed\"\" & <Co>/\",\"say \"\"cheese\"\".png\",\"\",\"\",\"\"\r\n",
         "<TD align=center>2</TD><TD colspan=2><a href=\"file:///p/Pics%2C%20%22Mixed%22%20%26%20%3CCo%3E/"
         "say%20%22cheese%22.png\">/P/Pics, &quot;mixed&quot; &amp; &lt;co&gt;/Say &quot;cheese&quot;.Png</A></TD>\r\n",
         "<TD></TD><TD></TD><TD></TD>\r\n"},
        // Letters outside ASCII: UTF-8 in the text report, character references in the HTML report.
        {record(3, QString::fromUtf8("/p/\xc3\x9cn\xc3\xaf c\xc3\xb6" "d\xc3\xa9 \xc3\xb1.gif"), "8 bpp", "16 x 16", "1,095"),
         "3,\"\",\"/p/\",\"\xc3\x9cn\xc3\xaf c\xc3\xb6" "d\xc3\xa9 \xc3\xb1.gif\",\"8 bpp\",\"16 x 16\",\"1,095\"\r\n",
         "<TD align=center>3</TD><TD colspan=2><a href=\"file:///p/%C3%9Cn%C3%AF%20c%C3%B6d%C3%A9%20%C3%B1.gif\">"
         "/P/&#220;n&#239; C&#246;d&#233; &#209;.Gif</A></TD>\r\n",
         "<TD>8 bpp</TD><TD>16 x 16</TD><TD>1,095</TD>\r\n"},
        // A "<" in a depth or size text cannot break the table either; a tab stays in its name.
        {record(4, QStringLiteral("/p/a\tb.png"), "<1 bpp", "", "&"),
         "4,\"\",\"/p/\",\"a\tb.png\",\"<1 bpp\",\"\",\"&\"\r\n",
         "<TD align=center>4</TD><TD colspan=2><a href=\"file:///p/a%09b.png\">/P/A\tb.Png</A></TD>\r\n",
         "<TD>&lt;1 bpp</TD><TD></TD><TD>&amp;</TD>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r.path.toStdString());
        EXPECT_EQ(textRecord(c.r), c.text);
        const QByteArray block = htmlBlock(c.r);
        EXPECT_EQ(block, "<B>\r\n<TR bgcolor=gold>\r\n" + c.link + "</TR>\r\n<TR bgcolor=orange align=center>\r\n"
                             + c.cells + "</TR>\r\n</B>\r\n");
    }
}

// The href of every block, as the browser reads it.
QStringList linkedFiles(const QByteArray& html)
{
    QStringList files;
    static const QRegularExpression href(QStringLiteral("<a href=\"([^\"]*)\">"));
    for (auto it = href.globalMatch(QString::fromLatin1(html)); it.hasNext();) {
        QString url = it.next().captured(1);
        url.replace(QLatin1String("&amp;"), QLatin1String("&"));
        files << QUrl(url).toLocalFile();
    }
    return files;
}

TEST_F(StatisticsTest, AScanWritesBothReportsAndTheLinksOpenTheRealFiles)
{
    const QString folder = dir.filePath(QStringLiteral("Pics, \"Mixed\" & <Co>"));
    const QStringList paths = vvtest::makeKnownFiles(folder);
    StatisticsJob::Setup setup;
    setup.entries = paths;
    setup.reportFolder = appFolder;
    StatisticsJob job(std::move(setup));
    job.runToEnd();
    EXPECT_TRUE(job.writer().failures().isEmpty());

    const QByteArray text = appFile(QStringLiteral("Report.Txt"));
    const QByteArray html = appFile(QStringLiteral("Report.Html"));
    EXPECT_TRUE(html.startsWith(htmlHead()));
    EXPECT_TRUE(html.endsWith(htmlTail()));

    // The awkward names, byte for byte.
    const QByteArray folderText = folder.toUtf8().replace('"', "\"\"") + '/';
    EXPECT_TRUE(text.contains("33,\"\",\"" + folderText + "\",\"say \"\"cheese\"\".png\",\"1 bpp\",\"37 x 23\",\"177\"\r\n"));
    EXPECT_TRUE(text.contains("34,\"\",\"" + folderText + "\",\"a<b&c, d.bmp\",\"24 bpp\",\"3 x 2\",\"100,000\"\r\n"));
    EXPECT_TRUE(text.contains("42,\"\",\"" + folderText + "\",\"empty.bmp\",\"\",\"\",\"\"\r\n"));
    EXPECT_TRUE(text.contains("44,\"\",\"" + folderText + "\",\"missing.gif\",\"\",\"\",\"\"\r\n"));
    EXPECT_TRUE(html.contains(".Png</A></TD>\r\n</TR>\r\n<TR bgcolor=orange align=center>\r\n"
                              "<TD>1 bpp</TD><TD>37 x 23</TD><TD>177</TD>\r\n"));
    EXPECT_FALSE(html.contains("<Co>")) << "markup from a name reached the page";
    EXPECT_FALSE(html.contains("\"Mixed\"")) << "a quote from a name reached the page";

    // Every link opens its entry's own file (the missing one included: it names the path listed).
    EXPECT_EQ(linkedFiles(html), paths);
    for (const QString& p : linkedFiles(html))
        EXPECT_TRUE(QFileInfo(p).isFile() || p.endsWith(QLatin1String("missing.gif"))) << qPrintable(p);
}

TEST_F(StatisticsTest, ReportFilesOfAnEmptyListAThreeEntryListAndASecondScan)
{
    const QStringList three{dir.filePath(QStringLiteral("a.png")), dir.filePath(QStringLiteral("b.png")),
                            dir.filePath(QStringLiteral("c.png"))};
    const auto scan = [&](const QStringList& entries, ScanOptions options) {
        StatisticsJob::Setup setup;
        setup.entries = entries;
        setup.options = options;
        setup.reportFolder = appFolder;
        StatisticsJob job(std::move(setup));
        job.runToEnd();
    };

    scan({}, {});
    EXPECT_TRUE(QFileInfo::exists(appFolder + QStringLiteral("Report.Txt")));
    EXPECT_EQ(appFile(QStringLiteral("Report.Txt")), QByteArray());
    EXPECT_EQ(appFile(QStringLiteral("Report.Html")), htmlHead() + htmlTail());

    // Nothing measured and sizes off: three empty texts at the end of each record.
    scan(three, {true, false, true});
    const QList<QByteArray> lines = appFile(QStringLiteral("Report.Txt")).split('\n');
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].startsWith(QByteArray::number(i) + ',') && lines[i].endsWith(",\"\",\"\",\"\"\r"));
    EXPECT_EQ(appFile(QStringLiteral("Report.Html")).count("\r\n"), 47);
    EXPECT_TRUE(appFile(QStringLiteral("Report.Html")).contains("<TD></TD><TD></TD><TD></TD>\r\n"));

    // A second scan leaves nothing of the first.
    scan({three[2]}, {});
    EXPECT_EQ(appFile(QStringLiteral("Report.Txt")).count("\r\n"), 1);
    EXPECT_TRUE(appFile(QStringLiteral("Report.Txt")).startsWith("0,\"\",\"" + dir.path().toUtf8() + "/\",\"c.png\""));
    EXPECT_EQ(appFile(QStringLiteral("Report.Html")).count("\r\n"), 31);
}

TEST_F(StatisticsTest, WhatIsOnDiskWhileAScanRunsAndAfterItStops)
{
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << dir.filePath(QStringLiteral("p%1.png").arg(i));
    StatisticsJob::Setup setup;
    setup.entries = ten;
    setup.reportFolder = appFolder;
    StatisticsJob job(std::move(setup));

    // An earlier report is replaced as the scan starts.
    QFile old(appFolder + QStringLiteral("Report.Txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an old report\r\n");
    old.close();
    job.start();
    EXPECT_EQ(appFile(QStringLiteral("Report.Txt")), QByteArray());
    EXPECT_EQ(appFile(QStringLiteral("Report.Html")), htmlHead());

    for (int i = 0; i < 5; ++i)
        job.step();
    // A report opened mid-scan shows the entries done, without the tail.
    EXPECT_EQ(appFile(QStringLiteral("Report.Txt")).count("\r\n"), 5);
    EXPECT_EQ(appFile(QStringLiteral("Report.Html")).count("\r\n"), 20 + 5 * 8);

    // Stopped after five of ten: five records, and the HTML report closed by its tail.
    job.finish();
    EXPECT_EQ(appFile(QStringLiteral("Report.Txt")).count("\r\n"), 5);
    const QByteArray html = appFile(QStringLiteral("Report.Html"));
    EXPECT_EQ(html.count("\r\n"), 20 + 5 * 8 + 3);
    EXPECT_TRUE(html.endsWith("</B>\r\n" + htmlTail()));
}

TEST_F(StatisticsTest, AReportThatCannotBeWrittenLeavesTheOtherAndTheCounts)
{
    // A folder where the text report should be: that file alone fails.
    ASSERT_TRUE(QDir().mkpath(appFolder + QStringLiteral("Report.Txt")));
    const QString picture = fixturePath(QStringLiteral("png/palette1.png"));
    StatisticsJob::Setup setup;
    setup.entries = {picture};
    setup.reportFolder = appFolder;
    StatisticsJob job(std::move(setup));
    job.runToEnd();

    ASSERT_EQ(job.writer().failures().size(), 1); // once, though the file was tried at start and end
    EXPECT_EQ(job.writer().failures()[0].path, appFolder + QStringLiteral("Report.Txt"));
    EXPECT_FALSE(job.writer().failures()[0].reason.isEmpty());
    EXPECT_TRUE(QFileInfo(appFolder + QStringLiteral("Report.Txt")).isDir());
    EXPECT_EQ(appFile(QStringLiteral("Report.Html")).count("\r\n"), 31);
    EXPECT_EQ(job.scan().counts().colours[Colours2], 1);

    // A program folder that cannot hold files at all: both fail, nothing is left behind.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StatisticsJob::Setup nowhere;
    nowhere.entries = {picture};
    nowhere.reportFolder = blocker.fileName() + QLatin1Char('/');
    StatisticsJob failed(std::move(nowhere));
    failed.runToEnd();
    EXPECT_EQ(failed.writer().failures().size(), 2);
    EXPECT_EQ(failed.scan().counts().colourTotal(), 1);
}

// The first n entries' part of a whole report: n text records, the HTML head and n blocks.
struct ReportPrefix {
    QByteArray text;
    QByteArray html;
};
ReportPrefix prefixOf(const QByteArray& wholeText, const QByteArray& wholeHtml, int n)
{
    ReportPrefix p;
    const QList<QByteArray> records = wholeText.split('\n');
    for (int i = 0; i < n; ++i)
        p.text += records[i] + '\n';
    const QList<QByteArray> lines = wholeHtml.split('\n');
    for (int i = 0; i < 20 + 8 * n; ++i)
        p.html += lines[i] + '\n';
    return p;
}

// A scan that ends halfway, killed or with its job dropped, leaves on disk every entry it had
// done: the records in both files, the HTML report without its tail.
TEST_F(StatisticsTest, AScanThatEndsHalfwayLeavesEveryEntryDone)
{
    const QStringList paths = vvtest::makeKnownFiles(dir.filePath(QStringLiteral("pictures")));
    const auto setupFor = [&](const QString& folder) {
        StatisticsJob::Setup setup;
        setup.entries = paths;
        setup.reportFolder = folder;
        return setup;
    };
    const QString wholeFolder = dir.filePath(QStringLiteral("whole")) + QLatin1Char('/');
    QDir().mkpath(wholeFolder);
    StatisticsJob(setupFor(wholeFolder)).runToEnd();
    const QByteArray wholeText = fixtures::readFileBytes(wholeFolder + kTextReportName);
    const QByteArray wholeHtml = fixtures::readFileBytes(wholeFolder + kHtmlReportName);
    ASSERT_EQ(wholeText.count('\n'), paths.size());

    for (const int done : {1, 17}) {
        SCOPED_TRACE(done);
        const vvtest::LimitedRun killed = vvtest::runWithFileSizeLimit(-1, [&](QString&) {
            StatisticsJob job(setupFor(appFolder));
            job.start();
            for (int i = 0; i < done; ++i)
                job.step();
            std::raise(SIGKILL);
            return true;
        });
        EXPECT_FALSE(killed.ranToEnd);
        const ReportPrefix expected = prefixOf(wholeText, wholeHtml, done);
        EXPECT_EQ(appFile(kTextReportName), expected.text);
        EXPECT_EQ(appFile(kHtmlReportName), expected.html);

        {
            StatisticsJob job(setupFor(appFolder));
            job.start();
            for (int i = 0; i < done; ++i)
                job.step();
        }
        EXPECT_EQ(appFile(kTextReportName), expected.text);
        EXPECT_EQ(appFile(kHtmlReportName), expected.html);
        EXPECT_EQ(vvtest::namesIn(appFolder), (QStringList{kHtmlReportName, kTextReportName}));
    }
}

// The disk fills during a scan: each file is cut back to its last whole entry (the HTML report
// then lacks its tail), each is reported once with the system's reason, and the counts go on.
TEST_F(StatisticsTest, AShortAppendIsCutBackToTheLastWholeEntryAndReportedOnce)
{
    const QStringList paths = vvtest::makeKnownFiles(dir.filePath(QStringLiteral("pictures")));
    StatisticsJob::Setup setup;
    setup.entries = paths;
    const QString wholeFolder = dir.filePath(QStringLiteral("whole")) + QLatin1Char('/');
    QDir().mkpath(wholeFolder);
    setup.reportFolder = wholeFolder;
    StatisticsJob(setup).runToEnd();
    const QByteArray wholeText = fixtures::readFileBytes(wholeFolder + kTextReportName);
    const QByteArray wholeHtml = fixtures::readFileBytes(wholeFolder + kHtmlReportName);

    const qint64 limit = 1300;
    const auto entriesWithin = [&](const QByteArray& whole, int headLines, int linesPerEntry) {
        const QList<QByteArray> lines = whole.split('\n');
        qint64 size = 0;
        for (int i = 0; i < headLines; ++i)
            size += lines[i].size() + 1;
        int n = 0;
        for (;; ++n) {
            qint64 entry = 0;
            for (int i = 0; i < linesPerEntry; ++i)
                entry += lines[headLines + n * linesPerEntry + i].size() + 1;
            if (size + entry > limit)
                return n;
            size += entry;
        }
    };
    const int textEntries = entriesWithin(wholeText, 0, 1);
    const int htmlEntries = entriesWithin(wholeHtml, 20, 8);
    ASSERT_GT(htmlEntries, 0);
    ASSERT_LT(textEntries, paths.size());

    setup.reportFolder = appFolder;
    const vvtest::LimitedRun run = vvtest::runWithFileSizeLimit(limit, [&](QString& text) {
        StatisticsJob job(setup);
        job.runToEnd();
        text = QString::number(job.scan().counts().colourTotal());
        for (const ReportWriter::Failure& f : job.writer().failures())
            text += QLatin1Char('\n') + f.path + QLatin1Char('\t') + f.reason;
        return true;
    });
    ASSERT_TRUE(run.ranToEnd);
    QStringList lines = run.text.split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), QString::number(paths.size()));
    lines.sort(); // in the order the files failed
    const QString reason = QLatin1Char('\t') + vvtest::fileTooLargeReason();
    EXPECT_EQ(lines, (QStringList{appFolder + kHtmlReportName + reason, appFolder + kTextReportName + reason}));
    EXPECT_EQ(appFile(kTextReportName), prefixOf(wholeText, wholeHtml, textEntries).text);
    EXPECT_EQ(appFile(kHtmlReportName), prefixOf(wholeText, wholeHtml, htmlEntries).html);
    EXPECT_EQ(vvtest::namesIn(appFolder), (QStringList{kHtmlReportName, kTextReportName}));
}

} // namespace
