#pragma once
// A display list of known files for the statistics tests: one file of each of the 29 types, the
// spellings that count as JPG and TIF, every colour class (2-bit and 32-bit pictures among the
// "Unknown"), every size class with files on its bounds, an empty, a broken and a missing file,
// and names with quotes, "<", "&", commas and letters outside ASCII. Each row says what the scan
// must make of its file.
#include "Fixtures.h"
#include "AppState.h"
#include "StatisticsScan.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace vvtest {

struct KnownFile {
    const char* name;
    const char* source;    // a fixture, "pad:N" (a 3 x 2 24-bit BMP padded to N bytes), "empty",
                           // "broken" (a PNG signature and noise), "text", or "missing"
    int type;              // 1..29, 0 for none
    const char* colours;   // class caption
    const char* depth;     // depth text
    const char* dims;      // dimension text
    const char* sizeClass; // class caption
};

// Sizes of the fixtures are whatever the files hold; the class says where they fall.
inline const std::vector<KnownFile>& knownFiles()
{
    static const std::vector<KnownFile> files = {
        {"mono.art", "art/mono.art", 1, "2", "1 bpp", "37 x 23", "<=100"},
        {"bits4.bmp", "bmp/bits4.bmp", 2, "16", "4 bpp", "37 x 23", "<=100"},
        {"pointer.cur", "cur/pointer.cur", 3, "2", "1 bpp", "32 x 32", "<=100"},
        {"grey.cut", "cut/grey.cut", 4, "256", "8 bpp", "37 x 23", "<=100"},
        {"v3_8.dib", "dib/v3_8.dib", 5, "256", "8 bpp", "37 x 23", "<=100"},
        {"arc.emf", "emf/arc.emf", 6, "16.7M", "24 bpp", "200 x 150", "<=100"},
        {"arc.gem", "gem/arc.gem", 7, "16.7M", "24 bpp", "1024 x 768", "<=100"},
        {"bits1.gif", "gif/bits1.gif", 8, "2", "1 bpp", "37 x 23", "<=100"},
        {"bands.hrz", "hrz/bands.hrz", 9, "16.7M", "24 bpp", "256 x 240", "<=200"},
        {"multi.ico", "ico/multi.ico", 10, "256", "8 bpp", "48 x 48", "<=100"},
        {"deep24.iff", "iff/deep24.iff", 11, "16.7M", "24 bpp", "18 x 6", "<=100"},
        {"grey8.img", "img/grey8.img", 12, "256", "8 bpp", "16 x 8", "<=100"},
        {"grey.jpg", "jpg/grey.jpg", 13, "256", "8 bpp", "40 x 30", "<=100"},
        {"planes4.lbm", "lbm/planes4.lbm", 14, "16", "4 bpp", "40 x 12", "<=100"},
        {"plain.mac", "mac/plain.mac", 15, "2", "1 bpp", "576 x 720", "<=100"},
        {"version1.msp", "msp/version1.msp", 16, "2", "1 bpp", "36 x 10", "<=100"},
        {"p4.pbm", "pnm/p4.pbm", 17, "2", "1 bpp", "37 x 23", "<=100"},
        {"col8.pcx", "pcx/col8.pcx", 18, "256", "8 bpp", "37 x 23", "<=100"},
        {"p5.pgm", "pnm/p5.pgm", 19, "256", "8 bpp", "37 x 23", "<=100"},
        {"cga.pic", "pic/cga.pic", 20, "Unknown", "2 bpp", "30 x 8", "<=100"},
        {"grey16.png", "png/grey16.png", 21, "64K", "16 bpp", "37 x 23", "<=100"},
        {"col.pnm", "pnm/col.pnm", 22, "16.7M", "24 bpp", "37 x 23", "<=100"},
        {"p6.ppm", "pnm/p6.ppm", 23, "16.7M", "24 bpp", "37 x 23", "<=100"},
        {"grad24.ras", "ras/grad24.ras", 24, "16.7M", "24 bpp", "37 x 23", "<=100"},
        {"col.rle", "rle/col.rle", 25, "16.7M", "24 bpp", "37 x 23", "<=100"},
        {"rgb16_topleft.tga", "tga/rgb16_topleft.tga", 26, "64K", "16 bpp", "37 x 23", "<=100"},
        {"grey8-packbits.tif", "tif/grey8-packbits.tif", 27, "256", "8 bpp", "37 x 23", "<=100"},
        {"placeable.wmf", "wmf/placeable.wmf", 28, "16.7M", "24 bpp", "370 x 230", "<=100"},
        {"wpg1_8.wpg", "wpg/wpg1_8.wpg", 29, "256", "8 bpp", "37 x 23", "<=100"},
        // The other spellings of JPG and TIF; the content decides the depth, the name the type.
        {"b.JPE", "jpg/orient1.jpg", 13, "16.7M", "24 bpp", "160 x 96", "<=100"},
        {"c.jpeg", "png/palette2.png", 13, "Unknown", "2 bpp", "37 x 23", "<=100"},
        {"d.TIFF", "png/rgba32.png", 27, "Unknown", "32 bpp", "37 x 23", "<=100"},
        {"deep.PNG", "png/rgb48.png", 21, "Unknown", "48 bpp", "37 x 23", "<=100"},
        // Names that need care in the reports.
        {"say \"cheese\".png", "png/palette1.png", 21, "2", "1 bpp", "37 x 23", "<=100"},
        {"a<b&c, d.bmp", "pad:100000", 2, "16.7M", "24 bpp", "3 x 2", "<=100"},
        {"\xc3\x9cn\xc3\xaf c\xc3\xb6" "d\xc3\xa9 \xc3\xb1.gif", "gif/bits8.gif", 8, "256", "8 bpp", "16 x 16", "<=100"},
        // The bounds of the size classes.
        {"s100001.bmp", "pad:100001", 2, "16.7M", "24 bpp", "3 x 2", "<=200"},
        {"s200000.bmp", "pad:200000", 2, "16.7M", "24 bpp", "3 x 2", "<=200"},
        {"s300000.bmp", "pad:300000", 2, "16.7M", "24 bpp", "3 x 2", "<=300"},
        {"s300001.bmp", "pad:300001", 2, "16.7M", "24 bpp", "3 x 2", "<=400"},
        {"s400000.bmp", "pad:400000", 2, "16.7M", "24 bpp", "3 x 2", "<=400"},
        {"s400001.bmp", "pad:400001", 2, "16.7M", "24 bpp", "3 x 2", ">400"},
        // Files without a readable header, and one that is not there.
        {"empty.bmp", "empty", 2, "Unknown", "", "", "0 Length"},
        {"broken.png", "broken", 21, "Unknown", "", "", "<=100"},
        {"missing.gif", "missing", 8, "Unknown", "", "", "0 Length"},
        {"notes.txt", "text", 0, "Unknown", "", "", "<=100"},
        {"PHOTO.jpgx", "png/palette4.png", 0, "16", "4 bpp", "32 x 12", "<=100"},
    };
    return files;
}

inline int colourIndex(const QString& caption)
{
    return int(QStringList{"2", "16", "256", "64K", "16.7M", "Unknown"}.indexOf(caption));
}

inline int sizeIndex(const QString& caption)
{
    return int(QStringList{"0 Length", "<=100", "<=200", "<=300", "<=400", ">400"}.indexOf(caption));
}

// Makes the files of knownFiles() in a folder and gives their paths in table order.
inline QStringList makeKnownFiles(const QString& folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (const KnownFile& f : knownFiles()) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(f.name);
        paths << path;
        const QByteArray source = f.source;
        QByteArray bytes;
        if (source == "missing")
            continue;
        if (source.startsWith("pad:")) {
            QImage img(3, 2, QImage::Format_RGB32);
            img.fill(Qt::darkCyan);
            EXPECT_TRUE(img.save(path, "BMP"));
            bytes = fixtures::readFileBytes(path);
            bytes.append(source.mid(4).toInt() - bytes.size(), '\0');
        } else if (source == "broken") {
            bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("not a header at all");
        } else if (source == "text") {
            bytes = "a list of things to do\n";
        } else if (source != "empty") {
            bytes = fixtures::readFixture(QString::fromLatin1(source));
            EXPECT_FALSE(bytes.isEmpty()) << source.constData();
        }
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    return paths;
}

// What a scan under the given switches must count for knownFiles().
inline vv::stats::ScanCounts expectedCounts(const QStringList& paths, const vv::stats::ScanOptions& o)
{
    vv::stats::ScanCounts c;
    for (std::size_t i = 0; i < knownFiles().size(); ++i) {
        const KnownFile& f = knownFiles()[i];
        if (o.countTypes && f.type)
            ++c.types[std::size_t(f.type)];
        if (o.countDepths)
            ++c.colours[std::size_t(colourIndex(QString::fromLatin1(f.colours)))];
        if (o.countSizes) {
            ++c.sizes[std::size_t(sizeIndex(QString::fromLatin1(f.sizeClass)))];
            c.totalSize += QFileInfo(paths[int(i)]).size(); // a missing file adds 0
        }
    }
    return c;
}

// Every test gets its own program folder and a locale with "," between thousands.
struct StatisticsTest : ::testing::Test {
    QTemporaryDir dir;
    QString appFolder;
    vv::AppState state; // the program's state as the statistics windows read it

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        appFolder = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
        QDir().mkpath(appFolder);
        state.AppPath = appFolder;
    }
    QByteArray appFile(const QString& name) const { return fixtures::readFileBytes(appFolder + name); }
};

} // namespace vvtest
