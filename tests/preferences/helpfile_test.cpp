// The help file: the built CHM, read back with libchm's extract_chmLib, holds every page of our
// sources; the Help item opens the file it found, through the desktop's opener.
#include "CommandTable.h"
#include "Info.h"
#include "platform/AppPaths.h"
#include "platform/Launch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(HelpFile, TheBuiltFileHoldsEveryPageAndItsContents)
{
    const QString chm = QStringLiteral(VV_HELP_FILE);
    if (chm.isEmpty())
        GTEST_SKIP() << "chmcmd was not found at configuration: no help file was built";
    const QString extract = QStandardPaths::findExecutable(QStringLiteral("extract_chmLib"));
    if (extract.isEmpty())
        GTEST_SKIP() << "extract_chmLib (libchm-bin) is not installed";
    ASSERT_TRUE(QFile::exists(chm));

    QTemporaryDir out;
    QProcess p;
    p.start(extract, {chm, out.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QDir sources(QStringLiteral(VV_HELP_SOURCES));
    const QStringList pages = sources.entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    ASSERT_GE(pages.size(), 9);
    const QByteArray contents = readAll(out.filePath(QStringLiteral("contents.hhc")));
    ASSERT_FALSE(contents.isEmpty());
    for (const QString& page : pages) {
        // Each page is in the file as written, and the table of contents leads to it.
        EXPECT_EQ(readAll(out.filePath(page)), readAll(sources.filePath(page))) << page.toStdString();
        EXPECT_TRUE(contents.contains("\"" + page.toUtf8() + "\"")) << page.toStdString();
    }
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("help.css"))), readAll(sources.filePath(QStringLiteral("help.css"))));

    // Every link between the pages leads to a page of the file.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    for (const QString& page : pages) {
        auto it = link.globalMatch(QString::fromUtf8(readAll(sources.filePath(page))));
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(out.filePath(target))) << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST(HelpFile, TheHelpItemOpensTheFileItFound)
{
    vv::CommandTable commands;
    vv::Info info(commands);
    QList<QUrl> opened;
    vv::platform::setOpenHandler([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString file = vv::platform::programFolder() + QStringLiteral("Vistrel-View100.chm");
    QFile::remove(file);
    // Without the file (and none beside the test or installed), there is nothing to open.
    if (vv::platform::findAsset(QStringLiteral("Vistrel-View100.chm")).isEmpty()) {
        EXPECT_FALSE(info.mnuHelpHelp_Click());
        EXPECT_TRUE(opened.isEmpty());
    }
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ITSF");
    }
    EXPECT_TRUE(info.mnuHelpHelp_Click());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    QFile::remove(file);
    vv::platform::setOpenHandler(nullptr);
}
