#include "frame/Vec2.h"

#include <cmath>

Vec2& Vec2::set(float nx, float ny)
{
    x = nx;
    y = ny;
    return *this;
}

bool Vec2::operator==(const Vec2& p) const { return x == p.x && y == p.y; }
bool Vec2::operator!=(const Vec2& p) const { return !(*this == p); }

Vec2 Vec2::operator+(const Vec2& p) const { return Vec2().set(x + p.x, y + p.y); }
Vec2 Vec2::operator-(const Vec2& p) const { return Vec2().set(x - p.x, y - p.y); }
Vec2 Vec2::operator*(float s) const { return Vec2().set(x * s, y * s); }

Vec2 Vec2::operator/(float s) const
{
    // Division is multiplication by the reciprocal, so results match the
    // movement code bit for bit; a zero divisor is not special.
    float r = 1.0f / s;
    return Vec2().set(x * r, y * r);
}

Vec2& Vec2::operator+=(const Vec2& p)
{
    x += p.x;
    y += p.y;
    return *this;
}

Vec2& Vec2::operator*=(float s)
{
    x *= s;
    y *= s;
    return *this;
}

Vec2 Vec2::operator-() const { return Vec2().set(-x, -y); }

float Vec2::length() const { return std::sqrt(x * x + y * y); }

float Vec2::distanceTo(const Vec2& p) const
{
    float dx = x - p.x;
    float dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Arc tangent of the float quotient, in degrees. The arc tangent and both
// factors of the conversion run in double; each case of angleTo adds its
// offset in double too and rounds the sum to float once.
static double atanDegrees(float dy, float dx)
{
    float quotient = dy / dx;
    return std::atan(static_cast<double>(quotient)) * 180.0 * 0.31830988618379069;
}

float Vec2::angleTo(const Vec2& p) const
{
    float dx = p.x - x;
    float dy = p.y - y;
    if (p.x == x && p.y == y)
        return 0.0f;
    if (p.x < x && p.y != y)
        return static_cast<float>(atanDegrees(dy, dx) + 180.0);
    if (p.x > x && p.y < y)
        return static_cast<float>(atanDegrees(dy, dx) + 360.0);
    if (p.x == x)
        return p.y > y ? 90.0f : 270.0f;
    if (p.y == y)
        return p.x > x ? 0.0f : 180.0f;
    return static_cast<float>(atanDegrees(dy, dx));
}

Vec2 Vec2::unitDirTo(const Vec2& p) const
{
    if (p == *this)
        return Vec2();
    if (p.x == x)
        return Vec2().set(0.0f, p.y > y ? 1.0f : -1.0f);
    if (p.y == y)
        return Vec2().set(p.x > x ? 1.0f : -1.0f, 0.0f);
    Vec2 d = Vec2().set(p.x - x, p.y - y);
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    Vec2 u = d / len;
    // Points so close that the squared distance underflows give a length of
    // 0 (or one whose reciprocal overflows), and points that are not finite
    // give no length at all: no direction, as for the same point.
    if (!std::isfinite(u.x) || !std::isfinite(u.y))
        return Vec2();
    return u;
}

Vec2 Vec2::dirFromAngle(float angle)
{
    // An angle that is not finite points nowhere.
    if (!std::isfinite(angle))
        return Vec2();
    // Into [0, 360], where exactly 360 stays 360 and a positive whole turn
    // folds to 360, not 0. This is what subtracting or adding 360 one turn at
    // a time gives (each step is exact below 2^27), in one step for any angle.
    if (angle > 360.0f) {
        float rest = std::fmod(angle, 360.0f);
        angle = rest == 0.0f ? 360.0f : rest;
    } else if (angle < 0.0f) {
        float rest = std::fmod(angle, 360.0f);
        angle = rest == 0.0f ? 0.0f : rest + 360.0f;
    }
    double r = angle * 0.017453292519943295;
    return Vec2().set(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)));
}
