#pragma once

// The game's one geometric value type: two single-precision floats in world
// units. Plain data with no virtual table, so arrays of objects stay plain.
class Vec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;

    Vec2& set(float nx, float ny);

    bool operator==(const Vec2& p) const;
    bool operator!=(const Vec2& p) const;
    Vec2 operator+(const Vec2& p) const;
    Vec2 operator-(const Vec2& p) const;
    Vec2 operator*(float s) const;
    Vec2 operator/(float s) const;
    Vec2& operator+=(const Vec2& p);
    Vec2& operator*=(float s);
    Vec2 operator-() const;

    float length() const;
    float distanceTo(const Vec2& p) const;
    // Direction from this point to p in degrees, in [0, 360); exact on the axes.
    float angleTo(const Vec2& p) const;
    // Unit vector toward p, exact on the axes; (0, 0) for the same point, and
    // likewise when no direction can be computed (p too close to tell, or
    // not finite).
    Vec2 unitDirTo(const Vec2& p) const;
    // (cos, sin) of an angle in degrees, folded into [0, 360] first; (0, 0)
    // for an angle that is not finite.
    static Vec2 dirFromAngle(float angle);
};
