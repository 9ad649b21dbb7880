// Files compared as files: every name of one file is found, and a name of another file never is.
// (The FUSE FAT case, where each case of a name has an inode number of its own, is checked on a
// mounted FAT image by the batch conversion tests.)
#include "platform/FileSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vv::platform;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

void hardLink(const QString& from, const QString& to)
{
    ASSERT_EQ(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0) << to.toStdString();
}

} // namespace

TEST(FileSet, EveryNameOfOneFileAndNoOtherFile)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir(root).mkpath(QStringLiteral("real"));
    writeFile(root + QStringLiteral("/real/a.png"), "a");
    writeFile(root + QStringLiteral("/real/b.png"), "b");
    writeFile(root + QStringLiteral("/real/Case.JPG"), "upper");
    writeFile(root + QStringLiteral("/real/Case.jpg"), "lower: a file of its own here");
    hardLink(root + QStringLiteral("/real/a.png"), root + QStringLiteral("/real/linked.bmp"));
    hardLink(root + QStringLiteral("/real/a.png"), root + QStringLiteral("/real/A.PNG"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real/a.png"), root + QStringLiteral("/symlink.png")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/folderlink")));

    FileSet set;
    const int a = set.insert(root + QStringLiteral("/real/a.png"));
    const int upper = set.insert(root + QStringLiteral("/real/Case.JPG"));
    const int missing = set.insert(root + QStringLiteral("/real/missing.png"));
    ASSERT_EQ(set.size(), 3);

    const struct {
        const char* name; // under the temporary folder
        int expected;
    } cases[] = {
        {"/real/a.png", a},
        {"/real/./sub/../a.png", a},
        {"/real/linked.bmp", a},     // a hard link
        {"/real/A.PNG", a},          // a hard link in another case, as a kernel FAT mount answers
        {"/symlink.png", a},
        {"/folderlink/a.png", a},
        {"/real/Case.JPG", upper},
        {"/real/missing.png", missing}, // not there: by its path text
        {"/folderlink/missing.png", missing},
        {"/real/b.png", -1},
        {"/real/Case.jpg", -1},         // another case, but a file of its own in its folder
        {"/real/case.jpg", -1},         // another case that is not there
        {"/real/other-missing.png", -1},
        {"/real", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set.indexOf(root + QString::fromUtf8(c.name)), c.expected) << c.name;

    // Adding another name of a member adds nothing.
    EXPECT_EQ(set.insert(root + QStringLiteral("/real/linked.bmp")), a);
    EXPECT_EQ(set.insert(root + QStringLiteral("/real/b.png")), 3);
    EXPECT_EQ(set.size(), 4);
    EXPECT_EQ(set.name(a), root + QStringLiteral("/real/a.png"));
}
