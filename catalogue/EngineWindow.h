#pragma once
// checkjpg: the hidden window that owns the shared engine instances.
//   Picture1: the shown picture and its edits, zoom, saves, wallpaper, full screen (the view);
//   Probe:    directory preview, statistics scan, properties window, so they never disturb the view;
//   Batch:    batch conversion and the thumbnail cells.
#include "ImageEngine.h"

#include <QLabel>
#include <QWidget>

namespace vv {

class checkjpg : public QWidget {
    Q_OBJECT
public:
    // Made by the catalogue, which owns it.
    checkjpg();

    ImageEngine* Picture1 = nullptr;
    ImageEngine* Probe = nullptr;
    ImageEngine* Batch = nullptr;
    QLabel* Label1[3] = {};
    QImage imgEmpty; // the picture of an empty thumbnail cell

private:
    void Picture1_Change();
};

// Width, height and stored depth of what an engine instance holds.
struct PictureInfo {
    int width = 0;
    int height = 0;
    float colorDepth = 0;
};
PictureInfo GetImageInfo(ImageEngine* from);

} // namespace vv
