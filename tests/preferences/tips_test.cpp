// Tips of the day: the tips file read from a given file, the random choice, the missing and empty
// files, and the per-user switch "Show Tips at Startup".
#include "CommandTable.h"
#include "FieldReader.h"
#include "Info.h"
#include "TipsOfTheDay.h"
#include "frmTip.h"
#include "platform/AppPaths.h"
#include "platform/ModalRunner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace vv::info;

namespace {

// Truncates any earlier file of the same name; the bytes reach the disk when f is closed on
// return, before the caller reads the file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

// The tips file where the window looks first: the program folder.
void placeTipsFile(const QByteArray& bytes)
{
    // Writes into the program's real folder, shared by all tests; TipWindowTest's TearDown deletes
    // the file again.
    QFile f(vv::platform::programFolder() + kTipsFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct TipWindowTest : ::testing::Test {
    vv::CommandTable commands;
    vv::Info info{commands};
    // Removing the Options group leaves the startup switch unset at the start of every test.
    void SetUp() override { QSettings().remove(QStringLiteral("Options")); }
    bool tipLoaded() { return info.tipWindow().isLoaded(); }
    void TearDown() override
    {
        QFile::remove(vv::platform::programFolder() + kTipsFileName);
        vv::platform::ModalRunner<frmTip>::runner = nullptr;
    }
    // The switch is compared as text because the window stores it as "1" or "0".
    static QString stored() { return QSettings().value(QStringLiteral("Options/Show Tips at Startup")).toString(); }
};

} // namespace

// CR LF, a lone LF and a lone CR each end one tip, and a last line with no ending still counts;
// empty input gives no tips at all.
TEST(TipLines, EachLineEndingEndsOneTip)
{
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\n\r\ntwo\r\n", {"one", "", "two"}},   // a blank line is a tip
        {"\r\n", {""}},
        {"a\rb\r\n", {"a", "b"}},
        {"caf\xc3\xa9\r\ncaf\xe9\r\n", {QStringLiteral("café"), QStringLiteral("café")}}, // UTF-8, else Latin-1
    };
    for (const auto& c : cases)
        EXPECT_EQ(vv::FieldReader::decodeLines(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(TipsOfTheDay, ShowsARandomTipOfTheGivenFile)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("tips.txt"), "first\r\nsecond\r\n\r\nfourth\r\n");
    TipsOfTheDay tips;
    double r = 0.0;
    // The random source is replaced so the pick can be traced: the index is r times the four tips,
    // truncated, plus one, e.g. 0.25 gives 1 + 1 = 2 and 0.2499 gives 0 + 1 = 1.
    tips.random = [&r] { return r; };
    ASSERT_TRUE(tips.LoadTips(file));
    EXPECT_EQ(tips.TipList, (QStringList{"first", "second", "", "fourth"}));
    EXPECT_EQ(tips.TipIndex, 1);
    EXPECT_EQ(tips.tipText, QStringLiteral("first"));

    const struct {
        double r;
        int index;
        const char* text;
    } picks[] = {{0.999, 4, "fourth"}, {0.25, 2, "second"}, {0.5, 3, ""}, {0.2499, 1, "first"}};
    for (const auto& p : picks) {
        r = p.r;
        tips.ShowRandomTip();
        EXPECT_EQ(tips.TipIndex, p.index) << p.r;
        EXPECT_EQ(tips.tipText, QString::fromLatin1(p.text)) << p.r;
    }
}

TEST(TipsOfTheDay, AMissingOrUnnamedFileReadsNothing)
{
    QTemporaryDir dir;
    TipsOfTheDay tips;
    // An empty name, a missing file and a folder all fail, and the tip list stays empty.
    EXPECT_FALSE(tips.LoadTips(QString()));
    EXPECT_FALSE(tips.LoadTips(dir.filePath(QStringLiteral("TIPOFDAY.TXT"))));
    EXPECT_FALSE(tips.LoadTips(dir.path())); // a folder is no tips file
    EXPECT_TRUE(tips.TipList.isEmpty());
}

TEST_F(TipWindowTest, ShowsATipOfTheProgramFoldersFileAndTicksTheSwitch)
{
    placeTipsFile("only tip\r\n");
    frmTip* tip = info.loadTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->windowTitle(), QStringLiteral("Morvane-Software Vistrel-View - Tip of the Day"));
    EXPECT_EQ(tip->lblTipText->text(), QStringLiteral("only tip"));
    EXPECT_TRUE(tip->chkLoadTipsAtStartup->isChecked());
    // Ticking the box on load already writes the switch, before any user action.
    EXPECT_EQ(stored(), QStringLiteral("1")); // the tick stored it
    EXPECT_TRUE(tip->windowFlags() & Qt::WindowStaysOnTopHint);
    // Plain text, so a tip line is never read as markup.
    EXPECT_EQ(tip->lblTipText->textFormat(), Qt::PlainText);
}

TEST_F(TipWindowTest, WithoutTheFileTheExplanationStaysAfterNextTip)
{
    frmTip* tip = info.loadTipWindow();
    ASSERT_NE(tip, nullptr);
    const QString text = QStringLiteral("That the TIPOFDAY.TXT file was not found? \n\nCreate a text file named TIPOFDAY.TXT using NotePad "
                                        "with 1 tip per line. Then place it in the same directory as the application. ");
    EXPECT_EQ(tip->lblTipText->text(), text);
    // The window shows the explanation with LF line ends, while missingTipsText keeps it with CR
    // LF.
    EXPECT_EQ(missingTipsText(), QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    tip->cmdNextTip->click();
    EXPECT_EQ(tip->lblTipText->text(), text);
}

TEST_F(TipWindowTest, AnEmptyFileLeavesTheTipAreaBlank)
{
    // An empty file loads no tips, so Next Tip has none to choose and the area stays blank.
    placeTipsFile("");
    frmTip* tip = info.loadTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->lblTipText->text().isEmpty());
    tip->cmdNextTip->click();
    EXPECT_TRUE(tip->lblTipText->text().isEmpty());
}

TEST_F(TipWindowTest, TheSwitchDecidesTheStartupShowingAndTheHelpItemTurnsItOn)
{
    placeTipsFile("a tip\r\n");
    int modal = 0;
    // Replaces the modal run, so the test acts as the user inside it; OK closes and unloads the
    // window.
    vv::platform::ModalRunner<frmTip>::runner = [&modal](frmTip& tip) {
        ++modal;
        EXPECT_TRUE(tip.isModal());
        // The user clears the tick: "0" is stored at once.
        tip.chkLoadTipsAtStartup->click();
        EXPECT_EQ(stored(), QStringLiteral("0"));
        tip.cmdOK->click();
    };
    info.ShowTipsAtStartup();
    EXPECT_EQ(modal, 1);
    EXPECT_FALSE(tipLoaded());

    // The next start-up completes without the window and without a message.
    info.ShowTipsAtStartup();
    EXPECT_EQ(modal, 1);
    EXPECT_FALSE(tipLoaded());

    // Help > Tip of the Day: on again, shown modeless with the box ticked.
    info.mnuHelpTipOfTheDay_Click();
    ASSERT_TRUE(tipLoaded());
    frmTip* tip = info.loadTipWindow();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->isModal());
    EXPECT_TRUE(tip->chkLoadTipsAtStartup->isChecked());
    EXPECT_EQ(stored(), QStringLiteral("1"));
}

TEST_F(TipWindowTest, AStoredSwitchThatIsNoNumberShowsTheWindowUnprepared)
{
    placeTipsFile("a tip\r\n");
    QSettings().setValue(QStringLiteral("Options/Show Tips at Startup"), QStringLiteral("yes"));
    // "yes" is no number, so the switch has no value; the window then opens with the box unticked
    // and no tip shown.
    EXPECT_FALSE(readShowTipsAtStartup().has_value());
    frmTip* tip = info.loadTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->chkLoadTipsAtStartup->isChecked());
    EXPECT_TRUE(tip->lblTipText->text().isEmpty());

    // Spaces around the number are allowed, a negative number is kept, and "2.5" gives 2.
    for (const auto& [text, value] : {std::pair{"0", 0}, {" 1 ", 1}, {"-1", -1}, {"2.5", 2}}) {
        QSettings().setValue(QStringLiteral("Options/Show Tips at Startup"), QString::fromLatin1(text));
        EXPECT_EQ(readShowTipsAtStartup(), value) << text;
    }
}

TEST_F(TipWindowTest, EnterAndEscCloseTheWindow)
{
    placeTipsFile("a tip\r\n");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        info.mnuHelpTipOfTheDay_Click();
        frmTip* tip = info.loadTipWindow();
        ASSERT_NE(tip, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(tip, &press);
        EXPECT_FALSE(tipLoaded()) << key;
        // Carries out the deferred delete so the closed window is gone before the next key's round
        // loads a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(ShippedTips, EveryLineIsATipAboutTheProgram)
{
    // VV_TIPS_FILE names the tips file that ships with the program.
    QFile f(QStringLiteral(VV_TIPS_FILE));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts mean no LF appears without a CR before it.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')); // CR LF line ends only
    const QStringList tips = vv::FieldReader::decodeLines(bytes);
    EXPECT_GE(tips.size(), 20);
    for (const QString& tip : tips)
        EXPECT_FALSE(tip.trimmed().isEmpty());
}
