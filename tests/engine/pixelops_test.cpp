#include "PixelOps.h"

#include "SixPixels.h"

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

namespace {


enum Op { H, V, CW, CCW };
const char* const kOpNames[] = {"flip left-right", "flip top-bottom", "turn clockwise", "turn anticlockwise"};

// The operation by its pixel mapping, written out on its own (not through the code under test).
QImage byMapping(const QImage& in, Op op)
{
    const int w = in.width(), h = in.height();
    const bool turn = op == CW || op == CCW;
    QImage out(turn ? h : w, turn ? w : h, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            switch (op) {
            case H: out.setPixel(x, y, in.pixel(w - 1 - x, y)); break;
            case V: out.setPixel(x, y, in.pixel(x, h - 1 - y)); break;
            case CW: out.setPixel(x, y, in.pixel(y, h - 1 - x)); break;
            case CCW: out.setPixel(x, y, in.pixel(w - 1 - y, x)); break;
            }
        }
    return out;
}

void record(EditList& edits, Op op)
{
    switch (op) {
    case H: edits.flipHorizontal(); break;
    case V: edits.flipVertical(); break;
    case CW: edits.turn(true); break;
    case CCW: edits.turn(false); break;
    }
}

void expectSamePixels(const QImage& got, const QImage& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(got.pixel(x, y) & 0xFFFFFF, want.pixel(x, y) & 0xFFFFFF) << what << " at " << x << "," << y;
}

} // namespace

// Every pair of flips and turns, replayed from the list, gives the two operations done in turn.
TEST(EditList, FlipsAndTurnsInEveryPairReplayPixelForPixel)
{
    const QImage source = sixPixels();
    for (Op first : {H, V, CW, CCW}) {
        for (Op second : {H, V, CW, CCW}) {
            EditList edits;
            record(edits, first);
            record(edits, second);
            const std::string what = std::string(kOpNames[first]) + ", then " + kOpNames[second];
            const QImage want = byMapping(byMapping(source, first), second);
            expectSamePixels(edits.apply(source), want, what);
            EXPECT_EQ(edits.editedSize(source.size()), want.size()) << what;
            EXPECT_EQ(edits.operations().size(), 2u) << what;
        }
    }
    EditList none;
    EXPECT_TRUE(none.isEmpty());
    expectSamePixels(none.apply(source), source, "no edit");
}

// Three operations fold into one symmetry too (two turns and a flip is the other flip).
TEST(EditList, LongerChainsFoldIntoOneSymmetry)
{
    const QImage source = sixPixels();
    EditList edits;
    for (Op op : {CW, CW, H, CCW, V, CW})
        record(edits, op);
    QImage want = source;
    for (Op op : {CW, CW, H, CCW, V, CW})
        want = byMapping(want, op);
    expectSamePixels(edits.apply(source), want, "six operations");
    EXPECT_FALSE(edits.swapsSides()); // four quarter turns
    edits.turn(false);
    EXPECT_TRUE(edits.swapsSides());
    expectSamePixels(edits.apply(source), byMapping(want, CCW), "seven operations");
}

// The adjustment formulas on known channel values (out = in + 2.55 v for brightness and balance;
// contrast scales the distance from 128), rounded half to even and clamped.
TEST(ColourTable, FormulasOnKnownValues)
{
    struct Case { const char* what; ColourTable table; int in; int red, green, blue; };
    const Case cases[] = {
        {"brightness 50", brightnessTable(50), 0, 128, 128, 128},        // 127.5
        {"brightness 50", brightnessTable(50), 100, 228, 228, 228},      // 227.5
        {"brightness 50", brightnessTable(50), 200, 255, 255, 255},
        {"brightness 10", brightnessTable(10), 0, 26, 26, 26},           // 25.5
        {"brightness -100", brightnessTable(-100), 255, 0, 0, 0},
        {"brightness 0", brightnessTable(0), 77, 77, 77, 77},
        {"contrast -50", contrastTable(-50), 0, 64, 64, 64},
        {"contrast -50", contrastTable(-50), 255, 192, 192, 192},        // 191.5
        {"contrast -100", contrastTable(-100), 30, 128, 128, 128},
        {"contrast 50", contrastTable(50), 100, 72, 72, 72},
        {"contrast 50", contrastTable(50), 200, 255, 255, 255},
        {"contrast 100", contrastTable(100), 129, 228, 228, 228},
        {"balance 30, -20, 0", colorBalanceTable(30, -20, 0), 100, 176, 49, 100}, // 176.5, 49
        {"balance -100, 100, 200", colorBalanceTable(-100, 100, 200), 128, 0, 255, 255}, // 200 counts as 100
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.red[size_t(c.in)], c.red) << c.what << " at " << c.in;
        EXPECT_EQ(c.table.green[size_t(c.in)], c.green) << c.what << " at " << c.in;
        EXPECT_EQ(c.table.blue[size_t(c.in)], c.blue) << c.what << " at " << c.in;
    }
    EXPECT_TRUE(brightnessTable(0).isIdentity());
    EXPECT_TRUE(contrastTable(0).isIdentity());
}

// Tables chain into one: adjusting twice, or once with the chained table, gives the same
// picture; alpha is kept; a colour edit and a turn replay in one list.
TEST(ColourTable, ChainedTablesAndListsGiveTheStepByStepPicture)
{
    QImage source(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgba(20 * x + 40 * y, 255 - 30 * x, 60 * y, 100 + 30 * x));
    const ColourTable b = brightnessTable(-30), c = contrastTable(40), g = colorBalanceTable(10, -50, 90);
    const QImage stepByStep = applyColourTable(applyColourTable(applyColourTable(source, b), c), g);
    EXPECT_EQ(applyColourTable(source, b.then(c).then(g)), stepByStep);
    EXPECT_EQ(qAlpha(stepByStep.pixel(3, 2)), 190);

    EditList edits;
    edits.adjust(b);
    edits.turn(true);
    edits.adjust(c);
    edits.flipVertical();
    edits.adjust(g);
    const QImage want = byMapping(byMapping(stepByStep.convertToFormat(QImage::Format_RGB32), CW), V);
    expectSamePixels(edits.apply(source), want, "colours and geometry");
    EXPECT_EQ(edits.operations().size(), 5u);
}
