// The statistics core, which holds the scan's rules in plain C++, against the toolkit it stands in
// for: every case mapping, the comparisons without case, the decoding of names that are not UTF-8,
// the link encoding, the thousands and the program folder must be the toolkit's, or the static
// vv-bench and the statistics window would tell two stories.
#include "FileSizeLimit.h"
#include "Paths.h"
#include "PreferenceValues.h"
#include "ProgramFolder.h"
#include "ProperCase.h"
#include "ReportOutput.h"
#include "ReportText.h"
#include "ScanRules.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace vv::stats;

namespace {

QString fromCode(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

TEST(StatisticsCore, CaseTablesAreTheToolkitsForEveryCodePoint)
{
    int differing = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (tableUpper(c) != QChar::toUpper(c) || tableLower(c) != QChar::toLower(c)) {
            if (++differing <= 10)
                ADD_FAILURE() << std::hex << "U+" << unsigned(c) << ": " << unsigned(tableUpper(c)) << "/"
                              << unsigned(tableLower(c)) << " against " << unsigned(QChar::toUpper(c)) << "/"
                              << unsigned(QChar::toLower(c));
        }
    }
    EXPECT_EQ(differing, 0) << "make CaseTables.inc afresh (tools/make-case-tables.cpp)";
    // The few letters with a one-character mapping the toolkit's per-character one leaves alone.
    EXPECT_EQ(simpleLower(0x0130), char32_t(0x0069));
    EXPECT_EQ(simpleUpper(0x1F80), char32_t(0x1F88));
    EXPECT_EQ(simpleUpper(0x1FF3), char32_t(0x1FFC));
    EXPECT_EQ(simpleUpper(U'ß'), U'ß');
}

TEST(StatisticsCore, ProperCasingOfUtf8IsTheWindowsOne)
{
    for (const char* path : {"/MY PICTURES/holiday.photo/beach.JPG", "a..b.c", "/home/ÉLAN/été.png", "STRASSE ßig.jpg",
                             "İZMİR.jpg", "ᾀ ᾳ.ῳ", "x \U00010428.\U00010428\U00010428", "", "\xEF\xBF\xBD" "ab.cd"})
        EXPECT_EQ(QString::fromStdString(properCasePath(path)), vv::ProperCasePath(QString::fromUtf8(path))) << path;
}

TEST(StatisticsCore, TypeEndingsCompareWithoutCaseAsTheToolkitDoes)
{
    // The table is the options dialog's.
    for (int k = 1; k <= kScanFileTypes; ++k)
        EXPECT_EQ(QString::fromLatin1(scanFileTypeExtension(k)), vv::PreferenceValues::fileTypeExtension(k)) << k;

    // Every character the toolkit's comparison takes for an ASCII letter of some ending counts as
    // that letter here too, in each place the letter stands.
    int folded = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        const char32_t f = QChar::toCaseFolded(c);
        if (f >= 0x80 || !QChar::isLetter(f))
            continue;
        for (int k = 1; k <= kScanFileTypes; ++k) {
            const QString ending = QString::fromLatin1(scanFileTypeExtension(k));
            for (int at = 1; at < ending.size(); ++at) {
                if (ending[at].toLower() != QChar(f))
                    continue;
                QString name = QStringLiteral("/p/a") + ending;
                name.replace(2 + 2 + at, 1, fromCode(c));
                const int expected = name.endsWith(ending, Qt::CaseInsensitive) ? k : 0;
                EXPECT_EQ(fileTypeOf(std::string_view(name.toStdString())), expected) << name.toStdString();
                ++folded;
            }
        }
    }
    EXPECT_GT(folded, 0);
    // And characters that fold elsewhere are no letter of an ending.
    for (const char32_t c : {char32_t(0x0130), char32_t(0x0131), char32_t(0x00DF), char32_t(0x1E9E), char32_t(0xFF30)}) {
        const QString name = QStringLiteral("a.") + fromCode(c) + QStringLiteral("NG");
        EXPECT_EQ(fileTypeOf(std::string_view(name.toStdString())), name.endsWith(QStringLiteral(".PNG"), Qt::CaseInsensitive) ? 21 : 0);
    }
}

TEST(StatisticsCore, NamesThatAreNotUtf8DecodeAsTheToolkitDecodesThem)
{
    const QByteArray cases[] = {
        "plain", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80", // valid
        "\xFF", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF",   // bytes no character starts with, overlong forms
        "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80",   // a surrogate, past U+10FFFF
        "a\xC3", "a\xE2\x82", "a\xF0\x9F\x98",            // cut off at the end
        "\xE2\x28\xA1", "\x80\x80x", "\xC3\xC3\xA9",      // a sequence broken in the middle
        "\xEF\xBF\xBE", "\xEF\xB7\x90",                   // noncharacters
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(QByteArray::fromStdString(validUtf8(bytes.toStdString())), QString::fromUtf8(bytes).toUtf8())
            << bytes.toHex().constData();
    // And a mass of random names, biased to the bytes that make sequences.
    QRandomGenerator random(21);
    for (int n = 0; n < 20000; ++n) {
        QByteArray bytes(int(random.bounded(1, 12)), '\0');
        for (char& b : bytes)
            b = char(random.bounded(4) == 0 ? random.bounded(0x80) : random.bounded(0x80, 0x100));
        ASSERT_EQ(QByteArray::fromStdString(validUtf8(bytes.toStdString())), QString::fromUtf8(bytes).toUtf8())
            << bytes.toHex().constData();
    }
}

TEST(StatisticsCore, LinksAndThousandsAreTheToolkits)
{
    QByteArray everyByte;
    for (int b = 1; b < 0x80; ++b)
        everyByte += char(b);
    for (const QByteArray& path : {everyByte, QByteArray("/home/ÉLAN/été 1%.png"), QByteArray("/x/\U0001F600 #?.jpg")}) {
        const QString text = QString::fromUtf8(path);
        EXPECT_EQ(QByteArray::fromStdString(fileUrl(path.toStdString())),
                  "file://" + QUrl::toPercentEncoding(text, QByteArrayLiteral("/")));
    }

    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::French, QLocale::France), QLocale::c()}) {
        QLocale grouped = locale;
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);
        const std::string separator = grouped.groupSeparator().toStdString();
        for (const long long n : {1LL, 999LL, 1000LL, 65536LL, 1234567LL, 5000000000LL, 999999999999LL})
            EXPECT_EQ(QString::fromStdString(groupedText(n, separator)), grouped.toString(n)) << locale.name().toStdString();
        EXPECT_EQ(groupedText(0, separator), "");
    }
}

// Sets an environment variable for a test's time (unset with nullopt).
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<QByteArray> value)
        : name_(name)
        , old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(old_); }

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

TEST(StatisticsCore, TheProgramFolderIsThePlatformsOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The data folder given, and the one under the home folder (written with a slash too many).
    {
        ScopedVariable data("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        const std::string folder = programFolderPath();
        EXPECT_EQ(QString::fromStdString(folder), vv::platform::programFolder());
        EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
    }
    {
        ScopedVariable data("XDG_DATA_HOME", std::nullopt);
        ScopedVariable home("HOME", (dir.path() + QStringLiteral("//home/")).toUtf8());
        const std::string folder = programFolderPath();
        EXPECT_EQ(QString::fromStdString(folder), vv::platform::programFolder());
        EXPECT_EQ(QString::fromStdString(folder), dir.path() + QStringLiteral("/home/.local/share/Morvane-Software/Vistrel-View/"));
        EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
    }
}

} // namespace

namespace {

// The report writer: every entry in order with the HTML tail at the end, a report the disk cuts
// short ends with its last whole entry and fails once, and a writer dropped before its end leaves
// every entry handed over.
TEST(StatisticsCore, ReportsKeepEveryWholeEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto text = [](int i) { return std::to_string(i) + ",\"a record\"\r\n"; };
    const auto html = [](int i) { return "<TR>" + std::string(std::size_t(40 + i % 7), 'x') + std::to_string(i) + "</TR>\r\n"; };
    const int entries = 300;
    std::string wholeText, wholeHtml = htmlHeadText();
    for (int i = 0; i < entries; ++i)
        wholeText += text(i), wholeHtml += html(i);
    const auto contents = [](const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(missing)");
    };

    const std::string folder = dir.filePath(QStringLiteral("reports/")).toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    {
        ReportOutput out(folder);
        out.prepare();
        for (int i = 0; i < entries; ++i)
            out.add(text(i), html(i));
        out.finish();
        EXPECT_TRUE(out.failures().empty());
        EXPECT_EQ(contents(out.textPath()), wholeText);
        EXPECT_EQ(contents(out.htmlPath()), wholeHtml + htmlTailText());
    }
    {
        ReportOutput out(folder);
        out.prepare();
        for (int i = 0; i < 5; ++i)
            out.add(text(i), html(i));
    } // dropped: no tail, nothing lost
    EXPECT_EQ(contents(folder + kTextReportFile), wholeText.substr(0, wholeText.find(text(5))));
    EXPECT_EQ(contents(folder + kHtmlReportFile), wholeHtml.substr(0, wholeHtml.find(html(5))));

    // The disk fills: each file ends with its last whole entry, and fails once.
    const qint64 limit = 3000;
    const vvtest::LimitedRun run = vvtest::runWithFileSizeLimit(limit, [&](QString& said) {
        ReportOutput out(folder);
        out.prepare();
        for (int i = 0; i < entries; ++i)
            out.add(text(i), html(i));
        out.finish();
        for (const ReportOutput::Failure& f : out.failures())
            said += QString::fromStdString(f.path + "\t" + f.reason + "\n");
        return true;
    });
    ASSERT_TRUE(run.ranToEnd);
    QStringList lines = run.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    const QString reason = QLatin1Char('\t') + vvtest::fileTooLargeReason();
    EXPECT_EQ(lines, (QStringList{QString::fromStdString(folder + kHtmlReportFile) + reason,
                                  QString::fromStdString(folder + kTextReportFile) + reason}));
    const auto wholeEntries = [&](const std::string& whole, std::size_t head, const auto& entry) {
        std::size_t size = head;
        for (int i = 0; size + entry(i).size() <= std::size_t(limit); ++i)
            size += entry(i).size();
        return whole.substr(0, size);
    };
    EXPECT_EQ(contents(folder + kTextReportFile), wholeEntries(wholeText, 0, text));
    EXPECT_EQ(contents(folder + kHtmlReportFile), wholeEntries(wholeHtml, htmlHeadText().size(), html));
}

} // namespace
