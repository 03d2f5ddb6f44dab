#include "frame/Vec2.h"

#include <cmath>
#include <gtest/gtest.h>

static Vec2 v(float x, float y) { return Vec2().set(x, y); }

struct AngleCase {
    Vec2 from, to;
    float degrees;
};

TEST(Vec2, AngleToIsExactOnTheAxesAndZeroForTheSamePoint)
{
    const AngleCase cases[] = {
        {v(0, 0), v(0, 0), 0.0f},     {v(2, 3), v(2, 3), 0.0f},       {v(0, 0), v(0, 5), 90.0f},
        {v(0, 0), v(0, -5), 270.0f},  {v(0, 0), v(-5, 0), 180.0f},    {v(0, 0), v(5, 0), 0.0f},
        {v(1, 1), v(1, 1.5f), 90.0f}, {v(1, 1), v(0.5f, 1), 180.0f},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(c.from.angleTo(c.to), c.degrees) << c.to.x << "," << c.to.y;
}

TEST(Vec2, AngleToCoversEachQuadrantInZeroTo360)
{
    const AngleCase cases[] = {
        {v(0, 0), v(1, 1), 45.0f},
        {v(0, 0), v(-1, 1), 135.0f},
        {v(0, 0), v(-1, -1), 225.0f},
        {v(0, 0), v(1, -1), 315.0f},
        {v(0, 0), v(1, std::sqrt(3.0f)), 60.0f},
        {v(1, 1), v(1 - std::sqrt(3.0f), 0), 210.0f},
    };
    for (const AngleCase& c : cases) {
        float a = c.from.angleTo(c.to);
        EXPECT_NEAR(a, c.degrees, 1e-4f) << c.to.x << "," << c.to.y;
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
}

TEST(Vec2, UnitDirToHasExactAxesAndNoDivisionForTheSamePoint)
{
    struct Case {
        Vec2 from, to, expected;
    } const cases[] = {
        {v(1, 1), v(1, 1), v(0, 0)},  {v(0, 0), v(0, 5), v(0, 1)},  {v(0, 0), v(0, -0.001f), v(0, -1)},
        {v(0, 0), v(-3, 0), v(-1, 0)}, {v(2, 7), v(9, 7), v(1, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.unitDirTo(c.to), c.expected) << c.to.x << "," << c.to.y;

    Vec2 d = v(0, 0).unitDirTo(v(3, 4));
    EXPECT_FLOAT_EQ(d.x, 0.6f);
    EXPECT_FLOAT_EQ(d.y, 0.8f);
    EXPECT_NEAR(v(-1, 2).unitDirTo(v(4, -7)).length(), 1.0f, 1e-6f);
}

TEST(Vec2, DirFromAngleFoldsIntoZeroTo360Inclusive)
{
    EXPECT_EQ(Vec2::dirFromAngle(450.0f), Vec2::dirFromAngle(90.0f));
    // 720 folds to 360, not to 0: the result is that of 360 exactly.
    EXPECT_EQ(Vec2::dirFromAngle(720.0f), Vec2::dirFromAngle(360.0f));
    EXPECT_EQ(Vec2::dirFromAngle(-270.0f), Vec2::dirFromAngle(90.0f));

    struct Case {
        float angle, x, y;
    } const cases[] = {{0, 1, 0}, {90, 0, 1}, {-90, 0, -1}, {360, 1, 0}, {180, -1, 0}, {45, 0.70710678f, 0.70710678f}};
    for (const Case& c : cases) {
        Vec2 d = Vec2::dirFromAngle(c.angle);
        EXPECT_NEAR(d.x, c.x, 1e-6f) << c.angle;
        EXPECT_NEAR(d.y, c.y, 1e-6f) << c.angle;
    }
}

TEST(Vec2, ArithmeticAndExactComparison)
{
    EXPECT_EQ(Vec2(), v(0, 0));
    EXPECT_TRUE(v(0.1f, 0.2f) == v(0.1f, 0.2f));
    EXPECT_TRUE(v(0.1f, 0.2f) != v(0.1f, 0.2000001f));
    EXPECT_EQ(v(1, 2) + v(3, -5), v(4, -3));
    EXPECT_EQ(v(1, 2) - v(3, -5), v(-2, 7));
    EXPECT_EQ(-v(1, -2), v(-1, 2));
    EXPECT_EQ(v(1, 2) * 0.5f, v(0.5f, 1));
    EXPECT_FLOAT_EQ(v(3, 4).length(), 5.0f);
    EXPECT_FLOAT_EQ(v(1, 1).distanceTo(v(4, 5)), 5.0f);

    // Division multiplies by the float reciprocal: 1/3 is rounded first.
    float third = 1.0f / 3.0f;
    EXPECT_EQ(v(1, 2) / 3.0f, v(1 * third, 2 * third));
    Vec2 inf = v(1, -1) / 0.0f;
    EXPECT_TRUE(std::isinf(inf.x) && inf.x > 0);
    EXPECT_TRUE(std::isinf(inf.y) && inf.y < 0);
}

TEST(Vec2, SetAndCompoundAssignmentsReturnTheChangedVector)
{
    Vec2 a;
    Vec2* same = &a.set(1, 2);
    EXPECT_EQ(same, &a);
    EXPECT_EQ((a += v(1, 1)), v(2, 3));
    EXPECT_EQ(&(a += v(0, 0)), &a);
    EXPECT_EQ((a *= 2.0f), v(4, 6));
    EXPECT_EQ(&(a *= 1.0f), &a);
    EXPECT_EQ(a, v(4, 6));
}
