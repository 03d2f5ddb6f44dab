#include "frame/Vec2.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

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

// The direction from one point to another in degrees with pi taken exactly
// and the arithmetic in long double: the float quotient's arc tangent plus
// the quadrant's offset, rounded to float once.
float angleRoundedOnce(Vec2 from, Vec2 to)
{
    float quotient = (to.y - from.y) / (to.x - from.x);
    long double degrees = std::atan(static_cast<long double>(quotient)) * 180.0L / 3.14159265358979323846264338L;
    if (to.x < from.x)
        degrees += 180.0L;
    else if (to.y < from.y)
        degrees += 360.0L;
    return static_cast<float>(degrees);
}

TEST(Vec2, AngleToRoundsItsDegreesToFloatOnce)
{
    // Points whose angle comes out one float step off when the arc tangent
    // and the first factor are rounded to float on the way.
    const AngleCase cases[] = {
        {v(0, 0), v(0.1f, 0.2f), 63.434948f},    {v(0, 0), v(0.1f, 0.6f), 80.5376816f},
        {v(0, 0), v(-0.1f, 0.4f), 104.036247f},  {v(0, 0), v(-0.1f, 0.9f), 96.3401947f},
        {v(0, 0), v(0.3f, -0.7f), 293.198578f},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(c.from.angleTo(c.to), c.degrees) << c.to.x << "," << c.to.y;

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-1.3f, 1.3f);
    int off = 0;
    for (int i = 0; i < 20000; ++i) {
        Vec2 from = v(coord(rng), coord(rng));
        Vec2 to = v(coord(rng), coord(rng));
        if (from.angleTo(to) != angleRoundedOnce(from, to) && ++off <= 5)
            ADD_FAILURE() << from.x << "," << from.y << " to " << to.x << "," << to.y << ": " << from.angleTo(to)
                          << " for " << angleRoundedOnce(from, to);
    }
    EXPECT_EQ(off, 0);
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
    EXPECT_EQ(Vec2::dirFromAngle(-270.0f), Vec2::dirFromAngle(90.0f));

    // A whole turn stays a whole turn: the sine of the double nearest 2 pi is
    // a tiny negative number and that of 0 is 0, so y tells 360 from 0.
    const Vec2 fullTurn = Vec2::dirFromAngle(360.0f);
    const Vec2 noTurn = Vec2::dirFromAngle(0.0f);
    ASSERT_LT(fullTurn.y, 0.0f);
    ASSERT_EQ(noTurn.y, 0.0f);
    for (float a : {720.0f, 1080.0f, 360.0f * 1000.0f})
        EXPECT_EQ(Vec2::dirFromAngle(a), fullTurn) << a;
    for (float a : {-360.0f, -720.0f, -0.0f})
        EXPECT_EQ(Vec2::dirFromAngle(a), noTurn) << a;

    struct Case {
        float angle, x, y;
    } const cases[] = {{0, 1, 0}, {90, 0, 1}, {-90, 0, -1}, {360, 1, 0}, {180, -1, 0}, {45, 0.70710678f, 0.70710678f}};
    for (const Case& c : cases) {
        Vec2 d = Vec2::dirFromAngle(c.angle);
        EXPECT_NEAR(d.x, c.x, 1e-6f) << c.angle;
        EXPECT_NEAR(d.y, c.y, 1e-6f) << c.angle;
    }
}

TEST(Vec2, UnitDirToOfPointsTooCloseToMeasureIsNoDirection)
{
    // The squared distance underflows to 0 (or to a length whose reciprocal
    // overflows): these give what the same point gives, never infinities.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec2 from, to;
    } const cases[] = {
        {v(0, 0), v(1e-23f, 1e-23f)},           {v(0, 0), v(-2e-23f, 1e-23f)},
        {v(1e-30f, -1e-30f), v(-1e-30f, 1e-30f)}, {v(0, 0), v(FLT_TRUE_MIN, -FLT_TRUE_MIN)},
        {v(0, 0), v(1e-40f, 3e-41f)},           {v(0, 0), v(inf, 1)},
        {v(0, 0), v(nan, 1)},                   {v(nan, nan), v(1, 1)},
    };
    for (const Case& c : cases) {
        Vec2 d = c.from.unitDirTo(c.to);
        EXPECT_EQ(d.x, 0.0f) << c.to.x << "," << c.to.y;
        EXPECT_EQ(d.y, 0.0f) << c.to.x << "," << c.to.y;
    }

    // Every distinct pair of finite points has a finite direction, and one
    // of unit length once the squares no longer underflow.
    for (int e = -149; e <= 0; ++e) {
        Vec2 to = v(std::ldexp(1.0f, e), std::ldexp(0.75f, e));
        Vec2 d = v(0, 0).unitDirTo(to);
        ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y)) << "2^" << e;
        if (e >= -60) {
            EXPECT_NEAR(d.x, 0.8f, 1e-6f) << "2^" << e;
            EXPECT_NEAR(d.y, 0.6f, 1e-6f) << "2^" << e;
        }
    }
}

// The fold the conversion is defined by, one turn at a time; each step is
// exact for the angles it is given here.
float foldOneTurnAtATime(float angle)
{
    while (angle > 360.0f)
        angle -= 360.0f;
    while (angle < 0.0f)
        angle += 360.0f;
    return angle;
}

TEST(Vec2, DirFromAngleFoldsAsOneTurnAtATimeWould)
{
    std::vector<float> angles = {
        0.0f, -0.0f, 360.0f, 720.0f, -360.0f, -720.0f, 359.99997f, 360.00003f, 719.99994f, 720.00006f,
        -359.99997f, -360.00003f, -1e-10f, -1e-30f, -FLT_TRUE_MIN, 1e-30f, 1e6f + 0.5f, -1e6f - 0.25f,
        1.0e7f + 1.0f, -3.0e7f - 2.0f,
    };
    for (int a = -1080; a <= 1440; ++a) {
        angles.push_back(static_cast<float>(a));
        angles.push_back(a + 0.5f);
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> any(-5000.0f, 5000.0f);
    for (int i = 0; i < 20000; ++i)
        angles.push_back(any(rng));

    for (float a : angles) {
        Vec2 expected = Vec2::dirFromAngle(foldOneTurnAtATime(a));
        Vec2 got = Vec2::dirFromAngle(a);
        ASSERT_EQ(got.x, expected.x) << a;
        ASSERT_EQ(got.y, expected.y) << a;
    }
}

// Runs work on a thread of its own and waits for it at most `seconds`: a
// hang fails the test instead of stalling the run.
bool endsWithin(double seconds, std::function<void()> work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([done, work] {
        work();
        done->set_value();
    }).detach();
    return ended.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

TEST(Vec2, DirFromAngleEndsForEveryAngleAndNonFiniteOnesPointNowhere)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> angles = {1e10f, -1e10f, 8589934592.0f, 3e20f, FLT_MAX, -FLT_MAX,
                                       inf,   -inf,   std::numeric_limits<float>::quiet_NaN()};
    auto results = std::make_shared<std::vector<Vec2>>();
    ASSERT_TRUE(endsWithin(10.0, [angles, results] {
        for (float a : angles)
            results->push_back(Vec2::dirFromAngle(a));
    })) << "dirFromAngle did not end";

    for (size_t i = 0; i < angles.size(); ++i) {
        const Vec2& d = (*results)[i];
        if (std::isfinite(angles[i])) {
            EXPECT_NEAR(d.length(), 1.0f, 1e-6f) << angles[i];
        } else {
            EXPECT_EQ(d.x, 0.0f) << angles[i];
            EXPECT_EQ(d.y, 0.0f) << angles[i];
        }
    }
    // A large angle lands where its remainder of whole turns does.
    EXPECT_EQ(Vec2::dirFromAngle(1e10f), Vec2::dirFromAngle(std::fmod(1e10f, 360.0f)));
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
