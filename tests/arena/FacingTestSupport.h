#pragma once

// Pictures that show which way a sprite faces. Every drawn cell of the
// stand-in art is the same arrow-like picture: its top right quarter white,
// its top left quarter red, its lower half grey. A turn moves the white
// quarter round the centre and a mirror swaps it with the red one, so the
// colours read back at the four quarters tell the angle and the mirror
// apart, and the centres of the coloured parts give the drawn axes to a
// fraction of a degree. The back buffer is read through a camera that zooms
// onto the sprite, and only the one slot under test keeps its picture: the
// others are masked for the draw, so shadows show on their own.

#include "ArenaTestSupport.h"

#include "frame/SpriteSheet.h"
#include "frame/Vec2.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace facing {

const uint32_t MAGENTA = 0xff00ff;
const uint32_t WHITE = 0xffffff;
const uint32_t RED = 0xff2020;
const uint32_t GREY = 0x606060;

// Cells 0 to 31 carry the picture, 32 to 63 are masked.
inline uint32_t arrowPixel(int x, int y)
{
    int cell = (y / 32) * 8 + x / 32;
    int cx = x % 32;
    int cy = y % 32;
    if (cell >= 32 || cx == 0 || cy == 0 || cx == 31 || cy == 31)
        return MAGENTA;
    if (cy >= 16)
        return GREY;
    return cx >= 16 ? WHITE : RED;
}

inline void writeArrowSheet(const std::string& path)
{
    writeBmp24(path, 256, 256, arrowPixel);
}

// While it lives, every slot of the sheet but `keep` draws the masked cell 63.
class ShowOnly {
public:
    ShowOnly(SpriteSheet& sheet, int keep) : sheet_(sheet)
    {
        for (int i = 0; i < SpriteSheet::SLOT_COUNT; ++i)
            saved_.push_back(sheet.slots[i].texture);
        unsigned int blank = sheet.slots[63].texture;
        for (int i = 0; i < SpriteSheet::SLOT_COUNT; ++i) {
            if (i != keep)
                sheet.slots[i].texture = blank;
        }
    }
    ~ShowOnly()
    {
        for (int i = 0; i < SpriteSheet::SLOT_COUNT; ++i)
            sheet_.slots[i].texture = saved_[i];
    }
    ShowOnly(const ShowOnly&) = delete;
    ShowOnly& operator=(const ShowOnly&) = delete;

private:
    SpriteSheet& sheet_;
    std::vector<unsigned int> saved_;
};

const int WIN_W = 640;
const int WIN_H = 480;

// A view centred on a world point and magnified by zoom on top of the game's
// own view (x scaled by 0.8).
struct Camera {
    Vec2 centre;
    float zoom;

    double pixelX(double wx) const { return (0.8 * zoom * (wx - centre.x) + 1.0) * 0.5 * WIN_W; }
    double pixelY(double wy) const { return (1.0 - zoom * (wy - centre.y)) * 0.5 * WIN_H; }
    double worldX(double px) const { return centre.x + (px / WIN_W * 2.0 - 1.0) / (0.8 * zoom); }
    double worldY(double py) const { return centre.y + (1.0 - py / WIN_H * 2.0) / zoom; }
    // World length of one pixel across and down.
    double pixelW() const { return 2.0 / (0.8 * zoom * WIN_W); }
    double pixelH() const { return 2.0 / (zoom * WIN_H); }

    void draw(const std::function<void()>& drawing) const
    {
        glPushMatrix();
        glScalef(zoom, zoom, 1.0f);
        glTranslatef(-centre.x, -centre.y, 0.0f);
        drawing();
        glPopMatrix();
    }
};

// One sprite as the picture should show it: which slot, where, how big, at
// which angle, mirrored or not, how opaque and with which tint.
struct Quad {
    std::string what;
    int slot;
    Vec2 centre;
    float w, h;
    float angle;
    bool mirrored;
    float alpha;
    float r = 1.0f, g = 1.0f, b = 1.0f;
};

inline Rgb scaled(uint32_t c, const Quad& q)
{
    return Rgb{static_cast<int>(std::lround((c >> 16) * q.r * q.alpha)),
               static_cast<int>(std::lround(((c >> 8) & 0xff) * q.g * q.alpha)),
               static_cast<int>(std::lround((c & 0xff) * q.b * q.alpha))};
}

inline std::string show(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// How far a drawn axis may lie from the expected one, in degrees.
const double AXIS_TOLERANCE = 2.0;

// Draws on black through a camera on the quad's centre, with only the
// quad's slot showing, and checks the picture: the colour of each quarter
// (angle and mirror), the centre of the drawn area (place), its width and
// height, and the directions of its axes.
inline void expectShows(SpriteSheet& sheet, const std::function<void()>& drawing, const Quad& q)
{
    SCOPED_TRACE(q.what);
    const float extent = std::max(q.w, q.h);
    Camera cam{q.centre, std::clamp(0.5f / extent, 1.0f, 8.0f)};
    {
        ShowOnly only(sheet, q.slot);
        clearBackBuffer(0, 0, 0);
        cam.draw(drawing);
    }
    BackBuffer grab;

    // The quarters, turned about the centre by the angle.
    const double rad = q.angle * M_PI / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    struct {
        const char* name;
        double lx, ly;
        uint32_t colour;
    } quarters[] = {
        {"top right", 0.25, 0.25, q.mirrored ? RED : WHITE},
        {"top left", -0.25, 0.25, q.mirrored ? WHITE : RED},
        {"bottom left", -0.25, -0.25, GREY},
        {"bottom right", 0.25, -0.25, GREY},
    };
    const int tolerance = static_cast<int>(4 + 20 * q.alpha);
    for (const auto& quarter : quarters) {
        double lx = quarter.lx * q.w, ly = quarter.ly * q.h;
        double wx = q.centre.x + lx * c - ly * s;
        double wy = q.centre.y + lx * s + ly * c;
        Rgb got = grab.at(static_cast<int>(cam.pixelX(wx)), static_cast<int>(cam.pixelY(wy)));
        Rgb want = scaled(quarter.colour, q);
        EXPECT_TRUE(std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                    std::abs(got.b - want.b) <= tolerance)
            << quarter.name << " quarter is " << show(got) << ", expected " << show(want);
    }

    // The drawn area near the centre: lit beyond 40% of the dimmest quarter.
    Rgb dim = scaled(GREY, q);
    const int threshold = std::max(2, static_cast<int>(0.4 * std::max({dim.r, dim.g, dim.b})));
    const double reach = 0.75 * extent;
    int x0 = static_cast<int>(cam.pixelX(q.centre.x - reach)), x1 = static_cast<int>(cam.pixelX(q.centre.x + reach));
    int y0 = static_cast<int>(cam.pixelY(q.centre.y + reach)), y1 = static_cast<int>(cam.pixelY(q.centre.y - reach));
    // A drawn pixel also counts towards the part whose colour it shows: the
    // white, the red or the grey. Blends along the edges count for none.
    const Rgb partColour[3] = {scaled(WHITE, q), scaled(RED, q), dim};
    int partTolerance[3];
    for (int k = 0; k < 3; ++k)
        partTolerance[k] = std::max(3, std::max({partColour[k].r, partColour[k].g, partColour[k].b}) / 10);
    double partX[3] = {0.0, 0.0, 0.0}, partY[3] = {0.0, 0.0, 0.0};
    int partCount[3] = {0, 0, 0};
    std::vector<std::pair<double, double>> points;
    for (int py = std::max(0, y0); py <= std::min(WIN_H - 1, y1); ++py) {
        for (int px = std::max(0, x0); px <= std::min(WIN_W - 1, x1); ++px) {
            Rgb p = grab.at(px, py);
            if (std::max({p.r, p.g, p.b}) <= threshold)
                continue;
            points.emplace_back(cam.worldX(px + 0.5), cam.worldY(py + 0.5));
            int part = -1, nearest = 0;
            for (int k = 0; k < 3; ++k) {
                Rgb d = partColour[k];
                int distance = std::max({std::abs(p.r - d.r), std::abs(p.g - d.g), std::abs(p.b - d.b)});
                if (distance <= partTolerance[k] && (part < 0 || distance < nearest)) {
                    nearest = distance;
                    part = k;
                }
            }
            if (part >= 0) {
                partX[part] += points.back().first;
                partY[part] += points.back().second;
                ++partCount[part];
            }
        }
    }
    ASSERT_FALSE(points.empty()) << "nothing drawn near " << q.centre.x << ", " << q.centre.y;
    double cx = 0.0, cy = 0.0;
    for (const auto& p : points) {
        cx += p.first;
        cy += p.second;
    }
    cx /= points.size();
    cy /= points.size();
    EXPECT_NEAR(cx, q.centre.x, 1.2 * cam.pixelW()) << "centre x";
    EXPECT_NEAR(cy, q.centre.y, 1.2 * cam.pixelH()) << "centre y";

    // Width and height along the turned axes: a filled rectangle of side L
    // spreads with a variance of L * L / 12 along it. The picture lies
    // inside a one-texel masked margin.
    double varW = 0.0, varH = 0.0;
    for (const auto& p : points) {
        double dx = p.first - cx, dy = p.second - cy;
        double along = dx * c + dy * s;
        double across = -dx * s + dy * c;
        varW += along * along;
        varH += across * across;
    }
    const double inner = 30.0 / 32.0;
    EXPECT_NEAR(std::sqrt(12.0 * varW / points.size()) / (inner * q.w), 1.0, 0.04) << "drawn width";
    EXPECT_NEAR(std::sqrt(12.0 * varH / points.size()) / (inner * q.h), 1.0, 0.04) << "drawn height";

    // The drawn axes: the picture's up runs from the centre of the grey half
    // to the centre of the white and red half, its right from the centre of
    // the red quarter to that of the white one (the other way when
    // mirrored). A turn of a few degrees shows here, where the quarters
    // above would need one of 45.
    for (int k = 0; k < 3; ++k)
        ASSERT_GT(partCount[k], 0) << "no " << show(partColour[k]) << " part drawn";
    auto partAt = [&](int k) { return std::make_pair(partX[k] / partCount[k], partY[k] / partCount[k]); };
    const auto white = partAt(0), red = partAt(1), grey = partAt(2);
    const double top[2] = {(partX[0] + partX[1]) / (partCount[0] + partCount[1]),
                           (partY[0] + partY[1]) / (partCount[0] + partCount[1])};
    const double up = std::atan2(top[1] - grey.second, top[0] - grey.first) * 180.0 / M_PI;
    const double right = std::atan2(white.second - red.second, white.first - red.first) * 180.0 / M_PI;
    EXPECT_NEAR(arenatest::angleDiff(up, q.angle + 90.0), 0.0, AXIS_TOLERANCE)
        << "drawn up axis at " << up << " degrees";
    EXPECT_NEAR(arenatest::angleDiff(right, q.angle + (q.mirrored ? 180.0 : 0.0)), 0.0, AXIS_TOLERANCE)
        << "drawn right axis at " << right << " degrees";
}

inline Vec2 at(float x, float y)
{
    return Vec2().set(x, y);
}

// The point at distance d from p in direction deg.
inline Vec2 toward(Vec2 p, float deg, float d)
{
    double rad = deg * M_PI / 180.0;
    return at(p.x + static_cast<float>(d * std::cos(rad)), p.y + static_cast<float>(d * std::sin(rad)));
}

} // namespace facing
