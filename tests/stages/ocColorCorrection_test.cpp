// Colour correction tables beyond the identity: levels, gamma, falling ramps, values that are not
// numbers, and the slice function that builds a channel in pieces.
#include "stages/ocColorCorrection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Checks the tables that ocColorCorrection::Compute() fills against the formula in Expected():
// zero below black, full scale above white, and between them a power of the normalised position,
// rounded by adding a half and truncating. The levels, falling-ramp and not-a-number tests set the
// level fields and then call Compute(), because the tables depend on both. The last test fills its
// own buffers through the free function Compute(&p) and compares them with the object's tables.
int Expected(double x, double black, double white, double gamma)
{
    if (x < black)
        return 0;
    if (x > white)
        return 65535;
    return static_cast<int>(std::pow((x - black) / (white - black), gamma) * 65535 + 0.5);
}
} // namespace

TEST(ColorTables, LevelsAndGammaFollowTheirFormula)
{
    struct Case
    {
        double blackLevel, whiteLevel, midrangeLevel;
    } cases[] = {{0.0, 0.0, 1.0}, {0.25, -0.25, 0.0}, {0.1, -0.3, -0.5}, {0.0, 0.5, 0.0}};
    for (const Case& c : cases)
    {
        ocColorCorrection cc;
        cc.m_BlackLevel = c.blackLevel;
        cc.m_WhiteLevel = c.whiteLevel;
        cc.m_MidrangeLevel = c.midrangeLevel;
        cc.Compute();
        // The white level is an offset from 1, and the midrange is an exponent of two. The case
        // {0.1, -0.3, -0.5} gives black 0.1, white 0.7 and gamma 1.414.
        const double black = c.blackLevel, white = 1.0 + c.whiteLevel, gamma = std::pow(2.0, -c.midrangeLevel);
        for (int i = 0; i < 65536; i += 2 * 997)
        {
            const int e = Expected(i / 65535.0, black, white, gamma);
            // Entries next to a threshold may fall on either side of it by rounding.
            ASSERT_NEAR(cc.m_Table16[1][i], e, std::fabs(i / 65535.0 - black) < 1e-4 ? 2 : 1) << i;
            ASSERT_EQ(cc.m_Table8[1][i], cc.m_Table16[1][i] >> 8);
        }
        EXPECT_EQ(cc.m_BlackThreshold[0], std::nearbyint(black * 65535));
    }
}

// Black is 0.75 and white 0.25. Entry 20000 (x = 0.305) gives (0.305 - 0.75) / -0.5 = 0.89 and
// entry 45000 gives 0.13, yet the ends outside the ramp keep 0 and 65535.
TEST(ColorTables, BlackAboveWhiteGivesAFallingRamp)
{
    ocColorCorrection cc;
    cc.m_BlackLevel = 0.75;
    cc.m_WhiteLevel = -0.75;
    cc.Compute();
    EXPECT_EQ(cc.m_Table16[0][1000], 0);
    EXPECT_EQ(cc.m_Table16[0][64000], 65535);
    EXPECT_GT(cc.m_Table16[0][20000], cc.m_Table16[0][30000]);
    EXPECT_GT(cc.m_Table16[0][30000], cc.m_Table16[0][45000]);
}

TEST(ColorTables, ValueThatIsNotANumberGivesZeroInTheRamp)
{
    ocColorCorrection cc;
    cc.m_MidrangeLevel = std::nan("");
    cc.Compute();
    EXPECT_EQ(cc.m_Table16[2][30000], 0);
    EXPECT_EQ(cc.m_Table8[2][30000], 0);
}

TEST(ColorTables, SlicesBuildTheSameChannelAsCompute)
{
    ocColorCorrection cc;
    cc.m_BlackLevel = 0.1;
    cc.m_WhiteLevel = -0.2;
    cc.m_MidrangeLevel = 0.7;
    cc.Compute();

    const double b = 0.1, r = 1.0 / (0.8 - b);
    std::vector<uint8_t> t8(65536);
    std::vector<uint16_t> t16(65536);
    ComputeParams p{};
    p.table8 = t8.data();
    p.table16 = t16.data();
    p.slope = r / 65535.0;
    p.offset = -b * r;
    p.gamma = std::pow(2.0, -0.7);
    p.rampStart = static_cast<int32_t>(std::nearbyint(-p.offset / p.slope));
    p.rampEnd = static_cast<int32_t>(std::nearbyint((1 - p.offset) / p.slope));
    p.lowFill = 0;
    p.highFill = 65535;
    // The end is exclusive, so four slices cover the 65536 entries. The ramp bounds stay those of
    // the whole channel: the ramp starts inside the first slice and ends at 52428, inside the
    // last.
    for (int start = 0; start < 65536; start += 16384)
    {
        p.start = start;
        p.end = start + 16384;
        EXPECT_EQ(Compute(&p), 0);
    }
    for (int i = 0; i < 65536; i += 2)
    {
        ASSERT_EQ(t16[i], cc.m_Table16[0][i]) << i;
        ASSERT_EQ(t8[i], cc.m_Table8[0][i]) << i;
    }
}
