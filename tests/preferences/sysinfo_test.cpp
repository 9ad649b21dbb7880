// GetKeyValue and StartSysInfo over a machine-wide store written by the test, with the program
// starter and the message box answered by the test.
#include "SystemInfo.h"
#include "platform/Dialogs.h"
#include "platform/Launch.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vv;
using namespace vv::info;
using platform::RegRoot;

namespace {

class SysInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        machineFile = dir.filePath(QStringLiteral("etc/registry.ini"));
        QDir().mkpath(dir.filePath(QStringLiteral("etc")));
        // Only this one file is read as the machine-wide store until a test hands over another
        // list; the folder is made first because writeStore opens the file without creating
        // folders.
        platform::RegistryKey::setMachineFilesForTests({machineFile});
        // Records each program the code asks to start instead of starting it, and requires that no
        // arguments are passed; the answer is startSucceeds, so a test can make the start fail.
        platform::setStartHandler([this](const QString& program, const QStringList& args) {
            started << program;
            EXPECT_TRUE(args.isEmpty());
            return startSucceeds;
        });
        // Records each message text and answers OK, and requires a plain box with only an OK
        // button, so every unavailable-tool case must use that form.
        platform::setMessageHandler([this](const platform::MessageRequest& r) {
            messages << r.text;
            EXPECT_EQ(r.icon, QMessageBox::NoIcon);
            EXPECT_EQ(r.buttons, QMessageBox::Ok);
            return QMessageBox::Ok;
        });
        // No system-information program on the PATH unless a test puts one there.
        savedPath = qgetenv("PATH");
        emptyBin = dir.filePath(QStringLiteral("emptybin"));
        QDir().mkpath(emptyBin);
        qputenv("PATH", emptyBin.toLocal8Bit());
    }
    void TearDown() override
    {
        // Each replacement made in SetUp is handed back here, PATH included, so later tests see
        // the program's own store, starter, message box and search path.
        platform::RegistryKey::setMachineFilesForTests({});
        platform::setStartHandler(nullptr);
        platform::setMessageHandler(nullptr);
        qputenv("PATH", savedPath);
    }

    // Truncates, so each call replaces the whole store; with no file named it writes the machine
    // file. The text uses the registry export form: a bracketed key line, then "name"=value lines.
    void writeStore(const QByteArray& text, const QString& file = QString())
    {
        QFile f(file.isEmpty() ? machineFile : file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A folder holding an executable file of the given name.
    QString toolFolder(const QString& name, const QString& folder = QStringLiteral("tools"))
    {
        // The file only has to exist with the owner's execute bit so a search of PATH accepts it;
        // it never runs, because the start handler answers in its place. The folder is returned,
        // not the file.
        const QString d = dir.filePath(folder);
        QDir().mkpath(d);
        QFile f(d + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return d;
    }

    QTemporaryDir dir;
    QString machineFile;
    QString emptyBin;
    QByteArray savedPath;
    QStringList started;
    QStringList messages;
    // Returned by the start handler; only AFailedStartShowsTheMessage sets it false.
    bool startSucceeds = true;
};

} // namespace

TEST_F(SysInfoTest, GetKeyValueReadsEachTypeByItsRule)
{
    // Both are hex(1) text with no final null byte: "Big" holds 1024 times "41," plus one more 41,
    // so 1025 bytes, one over the buffer; "Full" holds exactly 1024 bytes and fits.
    const QByteArray big = "\"Big\"=hex(1):" + QByteArray("41,").repeated(1024) + "41\n";
    const QByteArray full = "\"Full\"=hex(1):" + QByteArray("41,").repeated(1023) + "41\n";
    // dword:0000001a is 26 and dword:ffffffff is read unsigned as 4294967295; hex is binary and
    // hex(7) is a list of strings, neither of which GetKeyValue turns into text.
    writeStore("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n"
               "\"Text\"=\"/usr/bin/tool\"\n"
               "\"Unterminated\"=hex(1):2f,62,69,6e\n"
               "\"Empty\"=\"\"\n"
               "\"Number\"=dword:0000001a\n"
               "\"Top\"=dword:ffffffff\n"
               "\"Binary\"=hex:01,02,03\n"
               "\"Multi\"=hex(7):61,00,62,00,00\n"
               + big + full);
    const struct {
        const char* name;
        bool result;
        QString value;
    } cases[] = {
        {"Text", true, QStringLiteral("/usr/bin/tool")},   // the final null byte dropped
        {"text", true, QStringLiteral("/usr/bin/tool")},   // names compare without case
        {"Unterminated", true, QStringLiteral("/bin")},    // no null byte: all the data
        {"Empty", true, QString()},
        {"Number", true, QStringLiteral("26")},            // four bytes, least significant first
        {"Top", true, QStringLiteral("4294967295")},
        {"Binary", true, QStringLiteral("kept")},          // other types leave the variable as it was
        {"Multi", true, QStringLiteral("kept")},
        {"Missing", false, QString()},
        {"Big", false, QString()},                         // more than the 1024-byte buffer
        {"Full", true, QString(1024, QLatin1Char('A'))},
    };
    // Each case starts from "kept" so the test sees whether GetKeyValue wrote the variable: the
    // missing and too-big values empty it, while the other types leave it untouched.
    for (const auto& c : cases) {
        QString value = QStringLiteral("kept");
        EXPECT_EQ(GetKeyValue(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Test"), QString::fromLatin1(c.name), value), c.result)
            << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    // A key that does not exist fails and empties the variable, like a missing value.
    QString value = QStringLiteral("kept");
    EXPECT_FALSE(GetKeyValue(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Other"), QStringLiteral("Text"), value));
    EXPECT_TRUE(value.isEmpty());
}

TEST_F(SysInfoTest, TheMachineStoreIsReadOnlyAndNotTheUsers)
{
    platform::RegistryKey key;
    // The machine root refuses opening for setting or for all access; only query access opens it,
    // and even then a write of a value fails.
    EXPECT_FALSE(key.open(RegRoot::LocalMachine, kSysInfoPathKey, platform::KeySetValue));
    EXPECT_FALSE(key.open(RegRoot::LocalMachine, kSysInfoPathKey, platform::KeyAllAccess));
    ASSERT_TRUE(key.open(RegRoot::LocalMachine, kSysInfoPathKey, platform::KeyQueryValue));
    EXPECT_FALSE(key.setString(kSysInfoPathValue, QStringLiteral("/bin/sh")));

    // A value of the same name in the user's store is not the machine's.
    platform::RegistryKey::setFileForTests(dir.filePath(QStringLiteral("user.ini")));
    // The same key path and value name under the user's root, in a separate user file: only the
    // user's root sees it, so the two roots share no values.
    writeStore("[HKEY_CURRENT_USER\\SOFTWARE\\Shared Tools\\SystemInfo]\n\"PATH\"=\"/usr/bin/x\"\n",
               dir.filePath(QStringLiteral("user.ini")));
    QString value;
    EXPECT_FALSE(GetKeyValue(RegRoot::LocalMachine, kSysInfoPathKey, kSysInfoPathValue, value));
    EXPECT_TRUE(GetKeyValue(RegRoot::CurrentUser, kSysInfoPathKey, kSysInfoPathValue, value));
    platform::RegistryKey::setFileForTests({});

    // Of several system folders, the first that holds the value answers.
    const QString second = dir.filePath(QStringLiteral("second.ini"));
    writeStore("[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"A\"=\"second\"\n\"B\"=\"second\"\n", second);
    writeStore("[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"A\"=\"first\"\n");
    // The missing file is passed over; "A" is answered by the first file that has it, and "B",
    // which only the last file has, still answers, so the search goes value by value rather than
    // stopping at the first file holding the key.
    platform::RegistryKey::setMachineFilesForTests({dir.filePath(QStringLiteral("missing.ini")), machineFile, second});
    EXPECT_TRUE(GetKeyValue(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\T"), QStringLiteral("A"), value));
    EXPECT_EQ(value, QStringLiteral("first"));
    EXPECT_TRUE(GetKeyValue(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\T"), QStringLiteral("B"), value));
    EXPECT_EQ(value, QStringLiteral("second"));
}

TEST_F(SysInfoTest, StartSysInfoOverEachPlaceOfTheStore)
{
    const QString withTool = toolFolder(kSysInfoProgramName, QStringLiteral("with"));
    const QString withoutTool = dir.filePath(QStringLiteral("without"));
    QDir().mkpath(withoutTool);
    // The first key's PATH value is the program's full path, and the second key's SystemInfo value
    // is a folder in which the program's name is looked for.
    const QByteArray first = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared Tools\\SystemInfo]\n";
    const QByteArray second = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared Tools Location]\n";
    const struct {
        const char* what;
        QByteArray store;
        QString started;    // empty: the message instead
    } cases[] = {
        {"first value", first + "\"PATH\"=\"/opt/sys/info-tool\"\n" + second + "\"SystemInfo\"=\"" + withTool.toUtf8() + "\"\n",
         QStringLiteral("/opt/sys/info-tool")},
        {"second value, folder with the tool", second + "\"SystemInfo\"=\"" + withTool.toUtf8() + "\"\n",
         withTool + QStringLiteral("/hardinfo")},
        {"second value with a trailing slash", second + "\"SystemInfo\"=\"" + withTool.toUtf8() + "/\"\n",
         withTool + QStringLiteral("/hardinfo")},
        {"second value, folder without the tool", second + "\"SystemInfo\"=\"" + withoutTool.toUtf8() + "\"\n", QString()},
        {"neither value", "", QString()},
        {"first value of another type: the second is not tried",
         first + "\"PATH\"=hex:2f,62\n" + second + "\"SystemInfo\"=\"" + withTool.toUtf8() + "\"\n", QString()},
        {"second value of another type", second + "\"SystemInfo\"=hex:2f\n", QString()},
    };
    for (const auto& c : cases) {
        started.clear();
        messages.clear();
        writeStore(c.store);
        // Every failing case must show the unavailable message exactly once. In the first case the
        // program is started as given, without any check that it exists, although a valid second
        // value is also present. A trailing slash on the folder does not double the separator.
        EXPECT_EQ(StartSysInfo(nullptr), !c.started.isEmpty()) << c.what;
        if (c.started.isEmpty()) {
            EXPECT_TRUE(started.isEmpty()) << c.what;
            EXPECT_EQ(messages, QStringList{QStringLiteral("System Information Is Unavailable At This Time")}) << c.what;
        } else {
            EXPECT_EQ(started, QStringList{c.started}) << c.what;
            EXPECT_TRUE(messages.isEmpty()) << c.what;
        }
    }
}

TEST_F(SysInfoTest, AFailedStartShowsTheMessage)
{
    // A number in the first place is taken as the path; it does not start.
    writeStore("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared Tools\\SystemInfo]\n\"PATH\"=dword:0000001a\n");
    startSucceeds = false;
    EXPECT_FALSE(StartSysInfo(nullptr));
    EXPECT_EQ(started, QStringList{QStringLiteral("26")});
    EXPECT_EQ(messages, QStringList{kSysInfoUnavailable});
}

TEST_F(SysInfoTest, AnEmptyStoreAnswersWithTheDesktopsProgramOnThePath)
{
    // Both tools sit in the same folder, after the empty folder on PATH, so the one started shows
    // which name is tried first.
    const QString bin = toolFolder(QStringLiteral("hardinfo"), QStringLiteral("bin"));
    toolFolder(QStringLiteral("kinfocenter"), QStringLiteral("bin"));
    qputenv("PATH", (emptyBin + QLatin1Char(':') + bin).toLocal8Bit());
    writeStore("");
    EXPECT_TRUE(StartSysInfo(nullptr));
    EXPECT_EQ(started, QStringList{bin + QStringLiteral("/hardinfo")}); // hardinfo first
    // After the start, the machine store's first value answers with the path that was found on
    // PATH.
    QString value;
    EXPECT_TRUE(GetKeyValue(RegRoot::LocalMachine, kSysInfoPathKey, kSysInfoPathValue, value));
    EXPECT_EQ(value, bin + QStringLiteral("/hardinfo"));

    // A store that names a place for the tool is the store's answer alone.
    started.clear();
    // hardinfo is still on PATH, but the store's folder without the tool decides the outcome:
    // nothing is started.
    writeStore("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared Tools Location]\n\"SystemInfo\"=\"" + dir.filePath(QStringLiteral("none")).toUtf8() + "\"\n");
    EXPECT_FALSE(StartSysInfo(nullptr));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(messages, QStringList{kSysInfoUnavailable});
}

TEST_F(SysInfoTest, TypedValuesOfTheUsersStoreSurviveAWrite)
{
    // The typed forms are read in the user's store too, and a write of another value keeps them.
    const QString user = dir.filePath(QStringLiteral("user.ini"));
    writeStore("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"Count\"=dword:0000001a\n\"Raw\"=hex(7):61,00,00\n", user);
    platform::RegistryKey::setFileForTests(user);
    platform::RegistryKey key;
    // Unlike the machine store, the user's store opens with all access.
    ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), platform::KeyAllAccess));
    ASSERT_TRUE(key.setString(QStringLiteral("TileWallpaper"), QStringLiteral("0")));
    unsigned type = 0;
    QByteArray data;
    // The dword comes back as four bytes, least significant first, and the type-7 data exactly as
    // written, so writing TileWallpaper changed neither one.
    ASSERT_TRUE(key.queryValue(QStringLiteral("Count"), &type, &data));
    EXPECT_EQ(type, unsigned(platform::RegDword));
    EXPECT_EQ(data, QByteArray("\x1a\0\0\0", 4));
    ASSERT_TRUE(key.queryValue(QStringLiteral("Raw"), &type, &data));
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(data, QByteArray("a\0\0", 3));
    QString text;
    EXPECT_FALSE(key.queryString(QStringLiteral("Count"), &text)); // not text
    ASSERT_TRUE(key.queryString(QStringLiteral("TileWallpaper"), &text));
    EXPECT_EQ(text, QStringLiteral("0"));
    // A text value written over a typed one is text from then on.
    ASSERT_TRUE(key.setString(QStringLiteral("Count"), QStringLiteral("3")));
    ASSERT_TRUE(key.queryString(QStringLiteral("Count"), &text));
    EXPECT_EQ(text, QStringLiteral("3"));
    platform::RegistryKey::setFileForTests({});
}
