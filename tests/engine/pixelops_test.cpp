#include "PixelOps.h"

#include <gtest/gtest.h>

using namespace vv;

// Fit rule in a 400 x 300 pane: picture size -> shown size and place.
TEST(FitRule, TableOfCases)
{
    struct Case { long long w, h; int fw, fh; double left, top; };
    const Case cases[] = {
        {300, 200, 300, 200, 50, 50},
        {800, 600, 400, 300, 0, 0},
        {1000, 300, 400, 120, 0, 90},
        {400, 500, 240, 300, 80, 0},
        {500, 400, 375, 300, 12.5, 0},
        {900, 700, 386, 300, 7, 0},   // fits both ways (the smaller ratio)
        {600, 400, 400, 267, 0, 16.5}, // 300 x 200 at 200 %
        {400, 300, 400, 300, 0, 0},
        {100000, 1, 400, 1, 0, 149.5}, // a thin line keeps at least one pixel
    };
    for (const Case& c : cases) {
        const QSize s = fitSize(c.w, c.h, 400, 300);
        EXPECT_EQ(s, QSize(c.fw, c.fh)) << c.w << "x" << c.h;
        const QRectF r = centredIn(s, 400, 300);
        EXPECT_DOUBLE_EQ(r.left(), c.left) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(r.top(), c.top) << c.w << "x" << c.h;
    }
}

TEST(RoundHalfEven, TiesGoToEven)
{
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(266.66), 267);
}
