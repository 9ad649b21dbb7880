#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vv;

TEST(Paths, ProperCasePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/MY PICTURES/holiday.photo/beach.JPG", "/My Pictures/Holiday.Photo/Beach.Jpg"},
        {"a..b.c", "A..b.C"},                 // the letter after the second full stop stays small
        {"c:\\x\\y.", "C:\\X\\Y."},            // ends in a full stop
        {"", ""},
        {"beach.jpg - not available", "Beach.Jpg - Not Available"},
        {"Search Status: Searching", "Search Status: Searching"},
        {"/home/ÉLAN/été.png", "/Home/Élan/Été.Png"},
        // Letters whose whole-text case forms are longer than one character are cased one by one, so
        // nothing after them shifts: "ß" has no one-letter capital, "İ" lowers to "i".
        {"straße.jpg", "Straße.Jpg"},
        {"STRASSE ßig.jpg", "Strasse ßig.Jpg"},
        {"fußball größe.jpg", "Fußball Größe.Jpg"},
        {"İzmir İstanbul.jpg", "İzmir İstanbul.Jpg"},
        {"ﬁle ŉame.jpg", "ﬁle ŉame.Jpg"}, // ligature and ŉ: no one-letter capital, kept
        {"İZMİR.jpg", "İzmir.Jpg"},
        {"ᾀ ᾳ.ῳ", "ᾈ ᾼ.ῼ"},             // one-letter capitals of letters whose full ones are two
        {"ᾈ ᾼ", "ᾈ ᾼ"},
        // Letters outside the basic plane are one character each (two UTF-16 units).
        {"\U00010400\U00010400.jpg", "\U00010400\U00010428.Jpg"},
        {"x \U00010428.\U00010428\U00010428", "X \U00010400.\U00010400\U00010428"},
    };
    for (auto [in, out] : cases) {
        const QString got = ProperCasePath(QString::fromUtf8(in));
        EXPECT_EQ(got, QString::fromUtf8(out)) << in;
        EXPECT_EQ(got.size(), QString::fromUtf8(in).size()) << in;
    }

    // A long run of a letter whose lower case is longer must not read past the text's end.
    const QString dotted = QString(20, QChar(0x0130)) + QStringLiteral(".jpg");
    EXPECT_EQ(ProperCasePath(dotted), QString(QChar(0x0130)) + QString(19, QLatin1Char('i')) + QStringLiteral(".Jpg"));

    // A lone surrogate (not a character) is kept as it is, and the casing goes on after it.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral(" ab.cd");
    EXPECT_EQ(ProperCasePath(lone), QString(QChar(0xD800)) + QStringLiteral(" Ab.Cd"));
}

TEST(Paths, FileNameOnly)
{
    EXPECT_EQ(FileNameOnly(QStringLiteral("/pics/BEACH.JPG")), QStringLiteral("Beach.Jpg"));
    EXPECT_EQ(FileNameOnly(QStringLiteral("/pics/")), QString());
    EXPECT_EQ(FileNameOnly(QStringLiteral("sunset.gif")), QStringLiteral("Sunset.Gif"));
    EXPECT_EQ(FileNameOnly(QStringLiteral("/a\\b.jpg")), QStringLiteral("A\\B.Jpg")); // "\" is a name character here
}

TEST(Paths, SplitPath)
{
    QString drive = QStringLiteral("x"), folder = QStringLiteral("y"), name = QStringLiteral("z");
    SplitPath(QString(), drive, folder, name);
    EXPECT_EQ(drive, QStringLiteral("x"));
    EXPECT_EQ(folder, QStringLiteral("y"));
    EXPECT_EQ(name, QStringLiteral("z"));

    SplitPath(QStringLiteral("/Pics/a.jpg"), drive, folder, name);
    EXPECT_EQ(drive, QString());
    EXPECT_EQ(folder, QStringLiteral("/Pics/"));
    EXPECT_EQ(name, QStringLiteral("a.jpg"));

    SplitPath(QStringLiteral("/a.jpg"), drive, folder, name);
    EXPECT_EQ(folder, QStringLiteral("/"));
    EXPECT_EQ(name, QStringLiteral("a.jpg"));

    SplitPath(QStringLiteral("b.jpg"), drive, folder, name);
    EXPECT_EQ(folder, QString());
    EXPECT_EQ(name, QStringLiteral("b.jpg"));
}

TEST(Paths, ShortenPath)
{
    // 42 characters, limit 30: the tail from the first "/" at or after position 42 - 24 = 18.
    const QString p = QStringLiteral("/My Pictures/Holiday 2000/Beach/sunset.jpg");
    ASSERT_EQ(p.size(), 42);
    EXPECT_EQ(ShortenPath(p, 30), QStringLiteral("/.../Beach/sunset.jpg"));
    EXPECT_EQ(ShortenPath(QStringLiteral("/short.jpg"), 30), QStringLiteral("/short.jpg"));
    const QString noSlash = QStringLiteral("/") + QString(56, QLatin1Char('x'));
    EXPECT_EQ(ShortenPath(noSlash, 30), QStringLiteral("/..."));
}

TEST(Paths, FileExists)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.jpg"));
    const QString hidden = dir.filePath(QStringLiteral(".b.jpg"));
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    const QString link = dir.filePath(QStringLiteral("link.jpg"));
    const QString wild = dir.filePath(QStringLiteral("*.jpg"));
    QFile(file).open(QIODevice::WriteOnly);
    QFile(hidden).open(QIODevice::WriteOnly);
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(file, link));

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(link));
    EXPECT_FALSE(FileExists(hidden));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(fifo));
    EXPECT_FALSE(FileExists(wild));          // no wildcard expansion
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_FALSE(FileExists(QString()));
}
