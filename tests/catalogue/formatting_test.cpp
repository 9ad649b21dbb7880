// The texts of sizes and colours.
#include "Formatting.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <utility>

using namespace vv;

TEST(Formatting, ColoursAndSizes)
{
    // Depth 0 reads "Unknown", and 16 and 24 have named forms. Every other depth gives 2 to that
    // power in plain digits, even for 64, whose value does not fit in 64 bits.
    const std::pair<int, const char*> colours[] = {{0, "Unknown"}, {1, "2"}, {4, "16"}, {8, "256"},
                                                   {16, "65,536 (16-bit)"}, {24, "16.7 Million (24-bit)"},
                                                   {32, "4294967296"}, {48, "281474976710656"}, {64, "18446744073709551616"}};
    for (const auto& [depth, text] : colours)
        EXPECT_EQ(colorsText(depth), QString::fromLatin1(text)) << depth;
    EXPECT_EQ(fileSizeText(0), QString());
    QLocale grouped;
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    EXPECT_EQ(fileSizeText(1234567), grouped.toString(qint64(1234567)));
    // 5000000000 in digit groups is 13 characters, as in 5,000,000,000.
    EXPECT_EQ(fileSizeText(5000000000LL).size(), 13);
}
