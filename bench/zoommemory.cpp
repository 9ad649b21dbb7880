// vv-zoom-memory: the peak memory of the zoom viewer showing one picture at one zoom, as the
// viewer shows it (its window on the offscreen platform), panned over the whole zoomed picture.
// Run it once per zoom: the peak (VmHWM) is the process's own.
//
//   vv-zoom-memory ZOOM FILE [--size W H]      ZOOM in per cent: 25, 100, 500, ...
#include "PeakMemory.h"
#include "AppState.h"
#include "Decode.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "ZoomSteps.h"
#include "frmZoomView.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vv::initialiseCodecs(argv[0]);
    if (argc < 3) {
        std::fputs("usage: vv-zoom-memory ZOOM FILE [--size W H]\n", stderr);
        return 2;
    }
    const int percent = std::atoi(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    int width = 1366, height = 768;
    if (argc >= 6 && std::strcmp(argv[3], "--size") == 0) {
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    int item = 0;
    for (int i = 1; i <= vv::zoomview::kZoomSteps; ++i)
        if (std::lround(vv::zoomview::stepFactor(i) * 100) == percent)
            item = i;
    if (item == 0) {
        std::fprintf(stderr, "vv-zoom-memory: %d %% is not one of the viewer's steps\n", percent);
        return 2;
    }

    QString error;
    const vv::Decoded decoded = vv::decodeFile(path, {}, &error);
    if (decoded.image.isNull()) {
        std::fprintf(stderr, "vv-zoom-memory: %s\n", qPrintable(error));
        return 1;
    }
    vv::clearDecodeCache();
    const long afterDecode = vv::bench::peakKilobytes();

    // The viewer alone, without the main window: the engine window gives the picture's facts.
    vv::AppState state;
    vv::checkjpg engines;
    vv::frmZoomView viewer(state, engines);
    viewer.Form_Load();
    vv::frmZoomView* v = &viewer;
    v->ZoomImage->setPicture(decoded.image);
    v->resize(width, height);
    v->show();
    v->Form_Activate();
    // A refused step says so on the terminal instead of in a message box.
    vv::platform::setMessageHandler([](const vv::platform::MessageRequest& r) {
        std::fprintf(stderr, "vv-zoom-memory: %s\n", qPrintable(r.text));
        return QMessageBox::Ok;
    });
    v->mnuZoomLevel_Click(item);
    if (std::lround(v->ZoomImage->Zoom() * 100) != percent)
        return 1;
    QApplication::processEvents();

    // A raster of 12 x 12 places over the whole scroll range, then 100 arrow-key steps each way.
    QElapsedTimer t;
    t.start();
    vv::ImageEngine* g = v->ZoomImage;
    int paints = 0;
    for (int row = 0; row <= 11; ++row) {
        for (int column = 0; column <= 11; ++column) {
            g->setScrollX(int(qint64(g->ScrollMaxX()) * column / 11));
            g->setScrollY(int(qint64(g->ScrollMaxY()) * row / 11));
            g->repaint();
            ++paints;
        }
    }
    g->setScrollX(0);
    g->setScrollY(0);
    for (int key : {39, 40}) {
        for (int i = 0; i < 100; ++i) {
            v->ZoomImage_KeyDown(key, 0);
            g->repaint();
            ++paints;
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("zoom %d %%: %dx%d shown in %dx%d, peak %.1f MB (after the decode %.1f MB), %d paints in %.0f ms "
                "(%.2f ms each)\n",
                percent, int(std::lround(decoded.image.width() * g->Zoom())),
                int(std::lround(decoded.image.height() * g->Zoom())), g->width(), g->height(),
                double(vv::bench::peakKilobytes()) / 1024.0, double(afterDecode) / 1024.0, paints, ms, ms / paints);
    return 0;
}
