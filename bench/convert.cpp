// vv-bench-convert: the batch conversion without its windows, over the files given, so that it
// can be timed as a whole process against other converters on copies of the same files.
//   vv-bench convert bmp|jpg [--into DIR] [--threads N] FILE...
// Targets go beside their sources (an empty or absent DIR) or into DIR; prints one line with
// the counts and the time, one with the process's peak memory, and the conversion's own report
// of what was not converted.
#include "PeakMemory.h"
#include "BatchConvert.h"
#include "Decode.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QElapsedTimer wall;
    wall.start();
    // The batch instance's JPEG settings are the engine's defaults, which nothing changes.
    vv::ConvertSettings settings;
    QStringList files;
    int i = 1; // vv-bench hands over without its mode word
    if (i >= argc || (std::strcmp(argv[i], "bmp") != 0 && std::strcmp(argv[i], "jpg") != 0)) {
        std::fputs("usage: vv-bench convert bmp|jpg [--into DIR] [--threads N] FILE...\n", stderr);
        return 2;
    }
    settings.format = std::strcmp(argv[i++], "jpg") == 0 ? vv::PictureFormat::Jpeg : vv::PictureFormat::Bmp;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--into") == 0 && i + 1 < argc)
            settings.outputFolder = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            settings.threads = std::atoi(argv[++i]);
        else
            files << QString::fromLocal8Bit(argv[i]);
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    new QGuiApplication(qtArgc, argv); // never destroyed: its teardown is no part of a conversion
    vv::initialiseCodecs(argv[0]);

    int converted = 0;
    QString report;
    {
        vv::BatchConverter converter(files, settings);
        converter.run();
        converted = converter.convertedCount();
        report = converter.report();
    }
    std::printf("convert %s: %lld files, %d converted, %.1f ms\n", settings.format == vv::PictureFormat::Jpeg ? "jpg" : "bmp",
                static_cast<long long>(files.size()), converted, double(wall.nsecsElapsed()) / 1e6);
    std::printf("convert: peak memory (VmHWM) %ld MB\n", vv::bench::peakMegabytes());
    if (!report.isEmpty())
        std::fprintf(stderr, "%s\n", report.toLocal8Bit().constData());
    return converted == files.size() ? 0 : 1;
}
