// Settings changed in the options dialog survive File > Exit and a new start: the probe is the
// program's own start-up, run as a process in its own temporary folders, with a script in place of
// the user.
#include "UserFolders.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRuns {
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ProgramRuns()
    {
        for (const auto& [var, dir] : userFolders(root.path()))
            env.insert(var, dir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VISTREL_VIEW_SPLASH_MS"), QStringLiteral("0"));
    }
    QString programFolder() const
    {
        return env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Morvane-Software/Vistrel-View/");
    }
    // Runs the probe with a script to its end; returns what it reported (empty for none).
    QJsonObject start(const QString& script, const QString& picture = {})
    {
        QProcess p;
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("VV_OPTIONS_PROBE"), script);
        e.insert(QStringLiteral("VV_OPTIONS_PICTURE"), picture);
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(VV_OPTIONS_PROBE_PATH), {});
        EXPECT_TRUE(p.waitForStarted(10000));
        EXPECT_TRUE(p.waitForFinished(30000)) << script.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (line.startsWith("REPORT "))
                return QJsonDocument::fromJson(line.mid(7)).object();
        return {};
    }
    QStringList settingsLines() const
    {
        QFile f(programFolder() + QStringLiteral("Vistrel-Viewer.Cfg"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

QJsonArray strings(std::initializer_list<const char*> items)
{
    QJsonArray a;
    for (const char* s : items)
        a << QString::fromLatin1(s);
    return a;
}

} // namespace

TEST(OptionsRoundTrip, KeptSettingsComeBackAndTheOthersStartFromTheirDesignValues)
{
    ProgramRuns run;
    // A first run with the design values, as the next run will compare against.
    const QJsonObject first = run.start(QStringLiteral("report"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first[QStringLiteral("types")].toArray().size(), 29);
    EXPECT_EQ(first[QStringLiteral("quality")].toString(), QStringLiteral("100"));

    run.start(QStringLiteral("change"));
    const QStringList lines = run.settingsLines();
    ASSERT_EQ(lines.size(), 57);
    for (const char* expected : {"PrvStretch=1", "IncludeFileType1=1", "IncludeFileType2=0", "IncludeFileType8=1",
                                 "IncludeFileType13=1", "IncludeFileType21=1", "IncludeFileType29=0",
                                 "IncludeToolBarButton2=True", "IncludeToolBarButton3=False", "MenuAltBackground=0",
                                 "ColorMNU=3", "CountFileType=1", "CountFileSize=0", "CountFileColorDepth=1"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected;

    const QJsonObject again = run.start(QStringLiteral("report"));
    ASSERT_FALSE(again.isEmpty());
    // Kept: shown by the dialog and applied to the main window.
    EXPECT_EQ(again[QStringLiteral("types")].toArray(), strings({"ART", "GIF", "JPG", "PNG"}));
    EXPECT_EQ(again[QStringLiteral("unselectedRows")].toArray(), QJsonArray{3});
    EXPECT_EQ(again[QStringLiteral("hiddenButtons")].toArray(), QJsonArray{4});
    EXPECT_TRUE(again[QStringLiteral("stretch")].toBool());
    EXPECT_TRUE(again[QStringLiteral("countTypes")].toBool());
    EXPECT_FALSE(again[QStringLiteral("countSize")].toBool());
    EXPECT_TRUE(again[QStringLiteral("countDepth")].toBool());
    EXPECT_EQ(again[QStringLiteral("gradient")].toInt(), 3);
    EXPECT_EQ(again[QStringLiteral("ColorMNU")].toInt(), 3);
    // Not kept: back at their design values, in the dialog and in the engine.
    for (const char* key : {"quality", "smoothing"})
        EXPECT_EQ(again[QLatin1String(key)].toString(), QStringLiteral("100")) << key;
    EXPECT_EQ(again[QStringLiteral("thumbSize")].toInt(), 100);
    for (const char* key : {"optimize", "thumbStyle", "fancy", "twoPass"})
        EXPECT_FALSE(again[QLatin1String(key)].toBool()) << key;
    for (const char* key : {"ditherSaving", "dither", "jpgDither", "dct"})
        EXPECT_EQ(again[QLatin1String(key)].toInt(), 0) << key;
    // The engine keeps its own defaults until an option is clicked.
    for (const char* key : {"engineFancy", "engineDct", "engineDither"})
        EXPECT_EQ(again[QLatin1String(key)], first[QLatin1String(key)]) << key;
}

TEST(OptionsRoundTrip, AlternateBackgroundComesBackFromItsBitmap)
{
    ProgramRuns run;
    const QString picture = run.root.filePath(QStringLiteral("wall.png"));
    QImage img(90, 60, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    ASSERT_TRUE(img.save(picture));

    run.start(QStringLiteral("background"), picture);
    EXPECT_TRUE(run.settingsLines().contains(QStringLiteral("MenuAltBackground=1")));
    EXPECT_EQ(QImage(run.programFolder() + QStringLiteral("MenuVBgd.Bmp")).size(), QSize(90, 60));
    ASSERT_TRUE(QFile::remove(picture)); // the next start reads the stored bitmap only

    const QJsonObject shown = run.start(QStringLiteral("report"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[QStringLiteral("altBackground")].toBool());
    EXPECT_TRUE(shown[QStringLiteral("selectEnabled")].toBool());
    EXPECT_EQ(shown[QStringLiteral("altPictureWidth")].toInt(), 90);
    EXPECT_EQ(shown[QStringLiteral("altPictureHeight")].toInt(), 60);
}
