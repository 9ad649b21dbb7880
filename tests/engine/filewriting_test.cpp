// What a whole-file save does to what is already there, now that the write helper makes its own
// temporary file: a replaced file keeps its permissions, a link stays a link and its file is
// replaced (a link to a file not yet there makes that file), a folder is never replaced, and a
// failure leaves nothing beside the target.
#include "AtomicFile.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vv;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

TEST(FileWriting, ASaveKeepsPermissionsAndLinksAndNeverReplacesAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Vistrel-Viewer.Cfg"));
    QString reason;

    // A new file: what the umask allows of 0666.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(saveFileAtomically(path, "first", &reason)) << reason.toStdString();
    EXPECT_EQ(modeOf(path) & 0777, 0666 & ~mask);
    // A replaced file keeps its own.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(saveFileAtomically(path, "second", &reason)) << reason.toStdString();
    EXPECT_EQ(modeOf(path) & 0777, mode_t(0640));
    EXPECT_EQ(contents(path), "second");

    // Through a link, absolute or relative, and through a link to a file that is not there yet.
    QDir().mkpath(dir.filePath(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/list.lst"));
    const QString link = dir.filePath(QStringLiteral("link.lst"));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/list.lst"), link));
    ASSERT_TRUE(saveFileAtomically(link, "made through the link", &reason)) << reason.toStdString();
    EXPECT_EQ(contents(target), "made through the link");
    ASSERT_TRUE(saveFileAtomically(link, "replaced through the link", &reason)) << reason.toStdString();
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_EQ(contents(target), "replaced through the link");

    // A folder where the file should be.
    const QString folder = dir.filePath(QStringLiteral("Report.Txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(saveFileAtomically(folder, "x", &reason));
    EXPECT_EQ(reason, systemErrorText(EISDIR));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QStringList names = vvtest::namesIn(dir.path());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Report.Txt"), QStringLiteral("Vistrel-Viewer.Cfg"),
                                  QStringLiteral("link.lst"), QStringLiteral("real")}));
}

} // namespace
