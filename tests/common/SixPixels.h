#pragma once
// A 3 x 2 picture whose six pixels all differ, so any turn or mirror of it shows.
#include <QImage>

inline QImage sixPixels()
{
    QImage img(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img.setPixel(x, y, qRgb(40 + 60 * x, 30 + 100 * y, 10 * (x + 3 * y)));
    return img;
}
