// The input-box seam and the numeric reading of typed answers.
#include "platform/InputBox.h"

#include <gtest/gtest.h>

using namespace vv::platform;

TEST(InputBox, ReadsTheLeadingNumberAsTheOldToolkitDid)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"5", 5},
        {" 1 0 ", 10},          // blanks anywhere are ignored
        {"1\t2\n3", 123},       // so are tabs and line feeds
        {"12 seconds", 12},     // reading stops at the first character that is not part of it
        {"2.5", 2.5},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"-4", -4},
        {"+7", 7},
        {"- 4", -4},
        {"1e2", 100},
        {"1D2", 100},
        {"2E-1", 0.2},
        {"3e", 3},              // an exponent without digits is not part of the number
        {"&HA", 10},
        {"&h1f", 31},
        {"& H 1 0", 16},
        {"&HFFFF", -1},         // four hex digits make a signed 16-bit value
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},     // eight make a signed 32-bit value
        {"&O17", 15},
        {"&17", 15},
        {"&HG", 0},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {".", 0},
        {"x5", 0},
        {"٣", 0},               // only ASCII digits count
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

TEST(InputBox, HugeNumbersStayFiniteAndLarge)
{
    EXPECT_GT(leadingNumber(QStringLiteral("1e999")), 1e300);
    EXPECT_LT(leadingNumber(QStringLiteral("-1e999")), -1e300);
    EXPECT_DOUBLE_EQ(leadingNumber(QStringLiteral("1e-999")), 0);
    EXPECT_DOUBLE_EQ(leadingNumber(QStringLiteral("&H123456789")), double(0x123456789LL));
}

TEST(InputBox, RoundsHalvesToTheEvenNeighbour)
{
    const double cases[][2] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.51, 3}, {-0.4, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundHalfToEven(c[0]), c[1]) << c[0];
}

TEST(InputBox, TheSeamAnswersWithTheRequestItWasAsked)
{
    InputRequest seen;
    setInputHandler([&](const InputRequest& r) {
        seen = r;
        return QStringLiteral("answer");
    });
    EXPECT_EQ(inputBox(nullptr, QStringLiteral("Prompt:"), QString(), QStringLiteral("15")), QStringLiteral("answer"));
    EXPECT_EQ(seen.prompt, QStringLiteral("Prompt:"));
    EXPECT_EQ(seen.title, QStringLiteral("Vistrel-View"));   // the application title by default
    EXPECT_EQ(seen.defaultText, QStringLiteral("15"));
    inputBox(nullptr, QStringLiteral("p"), QStringLiteral("Slide Interval"));
    EXPECT_EQ(seen.title, QStringLiteral("Slide Interval"));
    setInputHandler(nullptr);
}
