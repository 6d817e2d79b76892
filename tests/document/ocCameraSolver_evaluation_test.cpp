// The evaluation of a pair's points after a solve: the right image's offset from the mean
// displacement of the points, kept inside the left image, and each point's relative error.
#include "solver_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solvertest;

namespace
{
using S = ocCameraSolver;

TEST(PointEvaluation, OffsetIsTheRoundedMeanDisplacement)
{
    struct Case
    {
        std::vector<Vector2> left, right;
        int dx, dy;
    };
    const Case cases[] = {
        {{{300.5, 10}}, {{-20, 12.5}}, 320, -2},                 // halves go to the even neighbour
        {{{101.5, 0}}, {{0, -3.5}}, 102, 4},
        {{{10, 0}, {20, 4}}, {{-100, 1}, {-90, 2}}, 110, 0},     // mean of (110, -1) and (110, 2)
    };
    for (const Case& c : cases)
    {
        int dx = 0, dy = 0;
        ASSERT_TRUE(S::MarkerOffset(c.left.data(), c.right.data(), static_cast<int>(c.left.size()), &dx, &dy));
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
    }
    int dx = 7, dy = 8;
    EXPECT_FALSE(S::MarkerOffset(nullptr, nullptr, 0, &dx, &dy));
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 8);
}

TEST(PointEvaluation, OffsetStaysInsideTheLeftImage)
{
    struct Case
    {
        int dx, dy, limitedX, limitedY;
    };
    const Case cases[] = {{0, 0, 1, 0},         {-40, 5, 1, 5},       {600, 399, 599, 399}, {650, 400, 599, 399},
                          {300, -400, 300, -399}, {300, -399, 300, -399}, {599, -500, 599, -399}};
    for (const Case& c : cases)
    {
        int dx = c.dx, dy = c.dy;
        S::LimitOffset(600, 400, &dx, &dy);
        EXPECT_EQ(dx, c.limitedX) << c.dx << "," << c.dy;
        EXPECT_EQ(dy, c.limitedY) << c.dx << "," << c.dy;
    }
}

TEST(PointEvaluation, RelativeErrorsMeasureAgainstTheOtherPoints)
{
    // Four points agree on the displacement (100, 0); the fifth is 6 pixels off.
    std::vector<Vector2> left = {{0, 0}, {50, 40}, {-30, 60}, {20, -50}, {-40, -20}};
    std::vector<Vector2> right;
    for (const Vector2& p : left)
        right.push_back(Vector2(p.x - 100, p.y));
    right[4].y += 6;
    double errors[5];
    S::RelativeErrors(left.data(), right.data(), 5, 0.02, errors);

    double spread = 0;
    Vector2 m1, m2;
    for (int i = 0; i < 5; ++i)
    {
        m1 = Vector2(m1.x + left[i].x / 5, m1.y + left[i].y / 5);
        m2 = Vector2(m2.x + right[i].x / 5, m2.y + right[i].y / 5);
    }
    for (int i = 0; i < 5; ++i)
        spread += (std::hypot(left[i].x - m1.x, left[i].y - m1.y) + std::hypot(right[i].x - m2.x, right[i].y - m2.y)) / 5;
    // The odd point is 6 off the others' mean; each other point is 6 / 4 off theirs.
    EXPECT_NEAR(errors[4], 6 / (spread * 0.02), 1e-9);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(errors[i], 1.5 / (spread * 0.02), 1e-9) << i;

    // One point has nothing to disagree with; points on one spot have no scale.
    S::RelativeErrors(left.data(), right.data(), 1, 0.02, errors);
    EXPECT_EQ(errors[0], 0.0);
    const std::vector<Vector2> spot(3, Vector2(5, 5)), other(3, Vector2(-95, 5));
    S::RelativeErrors(spot.data(), other.data(), 3, 0.02, errors);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errors[i], -1.0) << i;
}

TEST(PointEvaluation, AppliedFocalLengthIsRoundedToHundredthsOfAMillimetre)
{
    PairScene scene;
    const double perMillimetre = scene.left->m_LongSide / scene.doc.m_FilmLongSide;
    EXPECT_DOUBLE_EQ(S::AppliedPixelFocalLength(scene.left.get(), 24.123), 24.12 * perMillimetre);
    EXPECT_DOUBLE_EQ(S::AppliedPixelFocalLength(scene.left.get(), 24.125), 24.12 * perMillimetre);
    EXPECT_DOUBLE_EQ(S::AppliedPixelFocalLength(scene.left.get(), 24.375), 24.38 * perMillimetre);
    EXPECT_DOUBLE_EQ(S::FilmFocalLength(scene.left.get(), S::PixelFocalLength(scene.left.get(), 31.7)), 31.7);
}
} // namespace
