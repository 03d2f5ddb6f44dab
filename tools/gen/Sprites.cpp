// Every sprite sheet of the game, drawn with cairo into 32x32 cells.
// Cairo's y grows downwards, so the top of a cell (small y) is "up" on screen.
#include "Sprites.h"

#include "Canvas.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(cairo_t*)>;

// One palette for the whole cast.
const Colour PLAYER_BLUE = {0.22f, 0.52f, 0.95f};
const Colour PLAYER_LIGHT = {0.75f, 0.9f, 1.0f};
const Colour COCKPIT = {0.15f, 0.95f, 1.0f};
const Colour STEEL = {0.62f, 0.65f, 0.7f};
const Colour DARK_STEEL = {0.3f, 0.32f, 0.36f};
const Colour FLAME_ORANGE = {1.0f, 0.55f, 0.1f};
const Colour FLAME_YELLOW = {1.0f, 0.9f, 0.35f};
const Colour WHITE = {1.0f, 1.0f, 1.0f};
const Colour GRUNT_RED = {0.88f, 0.2f, 0.14f};
const Colour VISOR = {1.0f, 0.85f, 0.2f};
const Colour BRAIN_VIOLET = {0.6f, 0.38f, 0.88f};
const Colour ZOMBIE_GREEN = {0.45f, 0.72f, 0.3f};
const Colour RAGS = {0.36f, 0.3f, 0.24f};
const Colour HAZARD_YELLOW = {0.96f, 0.78f, 0.12f};
const Colour PINKY_PINK = {1.0f, 0.47f, 0.78f};
const Colour TANK_OLIVE = {0.46f, 0.54f, 0.24f};
const Colour TREAD = {0.2f, 0.2f, 0.18f};
const Colour CONCRETE = {0.6f, 0.6f, 0.62f};
const Colour GUN_ORANGE = {0.9f, 0.52f, 0.14f};
const Colour COPTER_TEAL = {0.3f, 0.55f, 0.5f};
const Colour SKIN = {0.96f, 0.76f, 0.56f};
const Colour HAIR = {0.35f, 0.2f, 0.1f};
const Colour SHIRT = {0.95f, 0.95f, 0.88f};
const Colour TROUSERS = {0.15f, 0.5f, 0.6f};
const Colour WARNING_RED = {1.0f, 0.18f, 0.1f};

// Every cell gets a fresh 32x32 canvas, so no transform, clip or path carries over from one cell
// to the next.
Image drawMasked(const Draw& draw)
{
    Canvas canvas(32, 32);
    draw(canvas.cr());
    return canvas.masked();
}

// Takes the same kind of Draw as drawMasked but returns canvas.silhouette(). The sheet builders
// pass the same Draw to both, so a sprite and its shadow come from one drawing.
Image drawShadow(const Draw& draw)
{
    Canvas canvas(32, 32);
    draw(canvas.cr());
    return canvas.silhouette();
}

// A cell drawn rotated about its centre by degrees, clockwise on screen.
Draw turned(const Draw& draw, double degrees)
{
    // The Draw is captured by value, so the returned function stays valid after the caller's copy
    // is gone. Translating to (16, 16), rotating and translating back turns the drawing about the
    // cell centre. save and restore keep the rotation from leaking into later drawing.
    return [draw, degrees](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 16, 16);
        cairo_rotate(cr, degrees * M_PI / 180.0);
        cairo_translate(cr, -16, -16);
        draw(cr);
        cairo_restore(cr);
    };
}

// Radial brightness: 1 at the centre, a smooth fall to 0 at radius.
float softDisc(float x, float y, float cx, float cy, float radius)
{
    // d2 is the squared distance divided by the squared radius. At half the radius d2 = 0.25, t =
    // 0.75, and the result is 0.5625; at the centre it is 1.
    float d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius);
    if (d2 >= 1.0f)
        return 0.0f;
    float t = 1.0f - d2;
    return t * t;
}

// ---- Player craft -------------------------------------------------------

void shipHull(cairo_t* cr, bool firing)
{
    // Engine glow behind the hull.
    if (firing) {
        // Drawn before the hull so the wings and body cover all of it except the part below the
        // tail.
        ellipse(cr, 16, 28.5, 3.5, 2.0);
        fillFlat(cr, FLAME_YELLOW, 0.8);
    }
    const double wings[] = {16, 9, 28.5, 21, 28.5, 25, 19, 23.5, 13, 23.5, 3.5, 25, 3.5, 21};
    polygon(cr, wings, 7);
    fillShaded(cr, shade(PLAYER_BLUE, 0.8f), 4, 9, 28, 26);
    // Wing-tip cannons.
    for (double x : {5.0, 27.0}) {
        // When firing, the cannons move up 1.5 px and turn flame-coloured.
        cairo_rectangle(cr, x - 1.2, firing ? 14.5 : 16.0, 2.4, 7.5);
        fillFlat(cr, firing ? FLAME_YELLOW : STEEL, 0.8);
    }
    // Nose at y = 1.8, at the top of the cell, so the craft faces up.
    const double body[] = {16, 1.8, 19.5, 10, 20, 26, 18, 29, 14, 29, 12, 26, 12.5, 10};
    polygon(cr, body, 7);
    fillShaded(cr, PLAYER_BLUE, 12, 2, 20, 29);
    // White stripes along the wings.
    cairo_set_line_width(cr, 1.3);
    setColour(cr, PLAYER_LIGHT);
    cairo_move_to(cr, 12.5, 20);
    cairo_line_to(cr, 6, 23);
    cairo_move_to(cr, 19.5, 20);
    cairo_line_to(cr, 26, 23);
    cairo_stroke(cr);
    ellipse(cr, 16, 12, 2.3, 4.2);
    fillShaded(cr, COCKPIT, 14, 8, 18, 16, 0.8);
    if (firing) {
        // White spot at the nose tip, only in the firing frame.
        ellipse(cr, 16, 3.2, 1.6, 1.6);
        fillFlat(cr, WHITE, 0.0);
    }
}

void crosshair(cairo_t* cr)
{
    const Colour reticle = {0.45f, 1.0f, 0.55f};
    // Both passes stroke the same geometry: a 3.6 px dark line, then a 1.6 px bright line over it,
    // leaving a 1 px dark border on each side.
    for (int pass = 0; pass < 2; ++pass) {
        // The dark pass underneath keeps the reticle readable on light ground.
        if (pass == 0) {
            setColour(cr, OUTLINE);
            cairo_set_line_width(cr, 3.6);
        } else {
            setColour(cr, reticle);
            cairo_set_line_width(cr, 1.6);
        }
        // Starts a new sub-path so the arc is not joined by a line from whatever point came
        // before.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 16, 16, 9.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            double a = i * M_PI / 2;
            // Four spokes at 0, 90, 180 and 270 degrees, from radius 5 to radius 14, ending at
            // most 2 px inside the cell edge.
            cairo_move_to(cr, 16 + std::cos(a) * 5.0, 16 + std::sin(a) * 5.0);
            cairo_line_to(cr, 16 + std::cos(a) * 14.0, 16 + std::sin(a) * 14.0);
        }
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 15, 15, 2, 2);
    fillFlat(cr, reticle, 0.8);
}

void muzzleFlame(cairo_t* cr)
{
    // Base on the bottom edge of the cell, tip at the top.
    auto flame = [cr](double halfWidth, double tip) {
        // All three flames share the base at y = 30.5. The tips are at y = 2, 8 and 16, drawn
        // largest first so each smaller flame sits on top of the last.
        cairo_move_to(cr, 16 - halfWidth, 30.5);
        cairo_curve_to(cr, 16 - halfWidth, 22, 16 - halfWidth * 0.35, 14, 16, tip);
        cairo_curve_to(cr, 16 + halfWidth * 0.35, 14, 16 + halfWidth, 22, 16 + halfWidth, 30.5);
        cairo_close_path(cr);
    };
    flame(7.5, 2.0);
    fillFlat(cr, FLAME_ORANGE, 1.0);
    flame(5.0, 8);
    fillFlat(cr, FLAME_YELLOW, 0.0);
    flame(2.5, 16);
    fillFlat(cr, WHITE, 0.0);
}

void drone(cairo_t* cr)
{
    const double fins[] = {16, 10, 27, 24, 23, 27, 16, 22, 9, 27, 5, 24};
    polygon(cr, fins, 6);
    fillShaded(cr, DARK_STEEL, 5, 10, 27, 27);
    cairo_move_to(cr, 16, 3);
    cairo_curve_to(cr, 23, 8, 23, 20, 16, 25);
    cairo_curve_to(cr, 9, 20, 9, 8, 16, 3);
    cairo_close_path(cr);
    fillShaded(cr, {0.85f, 0.88f, 0.95f}, 10, 4, 22, 24);
    ellipse(cr, 16, 11, 2.4, 2.8);
    fillFlat(cr, COCKPIT, 0.8);
}

// ---- Bullets ------------------------------------------------------------

void missile(cairo_t* cr)
{
    // Nose to the right.
    const double fins[] = {5, 9, 11, 14, 11, 18, 5, 23, 3, 23, 5, 16, 3, 9};
    // Fins are drawn first so the body covers their inner edge.
    polygon(cr, fins, 7);
    fillShaded(cr, WARNING_RED, 3, 9, 11, 23);
    cairo_move_to(cr, 5, 13.3);
    cairo_line_to(cr, 22, 13.3);
    cairo_curve_to(cr, 26, 13.3, 29, 15, 30, 16);
    cairo_curve_to(cr, 29, 17, 26, 18.7, 22, 18.7);
    cairo_line_to(cr, 5, 18.7);
    cairo_close_path(cr);
    fillShaded(cr, {0.92f, 0.92f, 0.9f}, 5, 13, 30, 19);
    cairo_rectangle(cr, 21, 13.6, 2.5, 4.8);
    fillFlat(cr, WARNING_RED, 0.0);
}

void shrapnel(cairo_t* cr)
{
    // Drawn at 12x15 pixels: a bold jagged shard filling the cell.
    const double shard[] = {13, 2, 24, 9, 27, 21, 19, 30, 9, 27, 5, 15};
    polygon(cr, shard, 6);
    fillShaded(cr, STEEL, 5, 2, 27, 30, 2.0);
    // This smaller shard is stroked rather than filled, leaving a hot orange rim inside the steel.
    const double hot[] = {13, 5, 22, 11, 24, 20, 18, 26, 11, 24, 8, 15};
    polygon(cr, hot, 6);
    cairo_set_line_width(cr, 2.2);
    setColour(cr, FLAME_ORANGE);
    cairo_stroke(cr);
}

void homingOrb(cairo_t* cr)
{
    // Three hooked spikes so the spin shows.
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 16, 16);
        // Spikes are 120 degrees apart. The path is built in the rotated frame; restoring before
        // the fill does not move it, because cairo keeps path points as they were when added.
        cairo_rotate(cr, i * 2 * M_PI / 3);
        const double spike[] = {-4, -7, 4, -13, 7, -4};
        polygon(cr, spike, 3);
        cairo_restore(cr);
        fillFlat(cr, {0.55f, 0.3f, 0.95f}, 1.0);
    }
    ellipse(cr, 16, 16, 8.5, 8.5);
    fillShaded(cr, {0.95f, 0.45f, 1.0f}, 8, 8, 24, 24, 1.2);
    ellipse(cr, 16, 16, 3.5, 3.5);
    fillFlat(cr, WHITE, 0.0);
}

// ---- Creatures ----------------------------------------------------------

void grunt(cairo_t* cr, int phase)
{
    // A stocky robot trooper. Legs stride along the facing (up): phase 0 the
    // left foot forward, 2 the right, 1 both together.
    double stride = (phase - 1) * 6.0;
    // stride is -6, 0 and 6 for phases 0, 1 and 2. The two legs move in opposite directions: in
    // phase 0 the side -1 leg sits 6 px lower (y 18.5) and the side +1 leg 6 px higher (y 6.5).
    // Phase 2 mirrors this.
    for (int side = -1; side <= 1; side += 2) {
        double forward = side < 0 ? -stride : stride;
        cairo_rectangle(cr, 16 + side * 4.5 - 2.6, 12.5 + forward, 5.2, 9);
        fillShaded(cr, shade(GRUNT_RED, 0.5f), 10, 4, 22, 28);
    }
    // Arms holding blasters forward, swinging against the legs.
    for (int side = -1; side <= 1; side += 2) {
        // Each arm moves against the leg on its own side at 35 % of the stride, e.g. 2.1 px
        // against 6.
        double swing = side < 0 ? stride * 0.35 : -stride * 0.35;
        cairo_rectangle(cr, 16 + side * 9.5 - 2, 5 + swing, 4, 12);
        fillShaded(cr, DARK_STEEL, 6, 4, 26, 18);
        cairo_rectangle(cr, 16 + side * 9.5 - 1.2, 3.5 + swing, 2.4, 2.5);
        fillFlat(cr, VISOR, 0.7);
    }
    // Shoulders and a domed head with a visor looking forward.
    cairo_move_to(cr, 7, 18);
    cairo_curve_to(cr, 7, 12, 25, 12, 25, 18);
    cairo_curve_to(cr, 25, 22, 7, 22, 7, 18);
    cairo_close_path(cr);
    fillShaded(cr, GRUNT_RED, 7, 12, 25, 22);
    ellipse(cr, 16, 15, 4.6, 4.6);
    fillShaded(cr, shade(GRUNT_RED, 1.1f), 11, 10, 21, 20);
    cairo_rectangle(cr, 12.6, 11.2, 6.8, 2.3);
    fillFlat(cr, VISOR, 0.7);
}

void brain(cairo_t* cr, int frame)
{
    // Faces left: eyes at the front, the spinal stem trailing to the right.
    double pulse = 1.0 + 0.05 * frame;
    // The stem is drawn before the scale below, so it does not pulse.
    cairo_move_to(cr, 21, 14.5);
    cairo_curve_to(cr, 25, 11, 27, 20, 30, 17.5);
    cairo_line_to(cr, 30, 21);
    cairo_curve_to(cr, 26, 23.5, 25, 16, 21, 19.5);
    cairo_close_path(cr);
    fillShaded(cr, shade(BRAIN_VIOLET, 0.7f), 21, 12, 30, 23);
    cairo_save(cr);
    cairo_translate(cr, 14, 16);
    // Scaling about (14, 16) by 1.0, 1.05 or 1.10 for frames 0 to 2 grows the lobes about the
    // brain's centre.
    cairo_scale(cr, pulse, pulse);
    // Two halves, each a cluster of lobes.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // Each row is {x, distance from the fissure, radius}. The side sign mirrors the rows into
        // the two halves.
        const double lobes[5][3] = {{-6, 4.5, 4.5}, {-1, 5.5, 5.0}, {4.5, 5.0, 4.8}, {-3, 2.2, 3.8}, {2.5, 2.2, 4.0}};
        for (const auto& lobe : lobes) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, lobe[0], side * lobe[1], lobe[2], 0, 2 * M_PI);
        }
        // All arcs run in the same direction, so the winding rule fills the overlapping circles as
        // one shape without holes at the overlaps.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        fillShaded(cr, BRAIN_VIOLET, -11, -10, 11, 10, 0.0);
    }
    // Outline round the whole, the central fissure and the folds.
    setColour(cr, OUTLINE);
    cairo_set_line_width(cr, 1.0);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // Only partial arcs on the outer side of each lobe are stroked, tracing the rim without
        // lines through the overlaps.
        cairo_arc(cr, -6, side * 4.5, 4.5, side < 0 ? M_PI * 0.9 : M_PI * 0.5, side < 0 ? M_PI * 1.5 : M_PI * 1.1);
        cairo_stroke(cr);
        cairo_arc(cr, -1, side * 5.5, 5.0, side < 0 ? M_PI * 1.2 : M_PI * 0.3, side < 0 ? M_PI * 1.8 : M_PI * 0.8);
        cairo_stroke(cr);
        cairo_arc(cr, 4.5, side * 5.0, 4.8, side < 0 ? M_PI * 1.5 : M_PI * 0.0, side < 0 ? M_PI * 2.1 : M_PI * 0.5);
        cairo_stroke(cr);
    }
    Colour fold = shade(BRAIN_VIOLET, 0.5f);
    setColour(cr, fold);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, -10, 0);
    cairo_line_to(cr, 9.5, 0);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.9);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, -7, side * 3.5);
        cairo_curve_to(cr, -5, side * 7.5, -2, side * 2, 0, side * 6);
        cairo_move_to(cr, 2, side * 2.5);
        cairo_curve_to(cr, 4, side * 7, 6, side * 3, 8, side * 6);
        cairo_stroke(cr);
    }
    // Restored before the eyes so they are neither scaled nor offset.
    cairo_restore(cr);
    // Glowing eyes at the front, brighter as it pulses.
    Colour eye = mix({0.9f, 1.0f, 0.3f}, WHITE, frame * 0.35f);
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, 5.0 - frame * 0.5, 16 + side * 3.2, 1.8, 1.6);
        fillFlat(cr, eye, 0.7);
    }
}

void zombie(cairo_t* cr)
{
    // Faces left: arms reach forward (to the left).
    for (int side = -1; side <= 1; side += 2) {
        // Each arm is stroked twice on the same line: 4.6 px dark, then 2.8 px green, leaving a
        // 0.9 px border. The path is rebuilt because each stroke consumes it.
        cairo_move_to(cr, 17, 16 + side * 7.5);
        cairo_line_to(cr, 5, 16 + side * 5.0 + (side > 0 ? 1.5 : 0));
        setColour(cr, OUTLINE);
        cairo_set_line_width(cr, 4.6);
        cairo_stroke(cr);
        cairo_move_to(cr, 17, 16 + side * 7.5);
        cairo_line_to(cr, 5, 16 + side * 5.0 + (side > 0 ? 1.5 : 0));
        setColour(cr, ZOMBIE_GREEN);
        cairo_set_line_width(cr, 2.8);
        cairo_stroke(cr);
    }
    // Torn clothes on the shoulders.
    cairo_move_to(cr, 13, 7);
    cairo_line_to(cr, 22, 5.5);
    cairo_line_to(cr, 25, 10);
    cairo_line_to(cr, 23, 14);
    cairo_line_to(cr, 26, 18);
    cairo_line_to(cr, 23, 23);
    cairo_line_to(cr, 21, 26.5);
    cairo_line_to(cr, 13, 25);
    cairo_curve_to(cr, 10, 20, 10, 12, 13, 7);
    cairo_close_path(cr);
    // The rags go on before the head so the head overlaps them.
    fillShaded(cr, RAGS, 10, 5, 26, 27);
    ellipse(cr, 15, 16, 5.2, 5.0);
    fillShaded(cr, ZOMBIE_GREEN, 10, 11, 20, 21);
    // Red eyes looking forward.
    for (int side = -1; side <= 1; side += 2) {
        cairo_rectangle(cr, 10.5, 16 + side * 2 - 0.8, 1.8, 1.6);
        fillFlat(cr, WARNING_RED, 0.0);
    }
}

void mine(cairo_t* cr)
{
    // Four-fold symmetric: four long spikes and four short ones.
    for (int i = 0; i < 8; ++i) {
        // Spikes sit every 45 degrees, alternating 14.5 and 11 px long. Each is a triangle from
        // the tip to two base points w either side of the centre. For i = 0 that is (30.5, 16),
        // (16, 18.6) and (16, 13.4).
        double a = i * M_PI / 4;
        double length = (i % 2 == 0) ? 14.5 : 11.0;
        double w = 2.6;
        double c = std::cos(a);
        double s = std::sin(a);
        const double spike[] = {16 + c * length, 16 + s * length, 16 - s * w, 16 + c * w, 16 + s * w, 16 - c * w};
        polygon(cr, spike, 3);
        fillFlat(cr, STEEL, 1.0);
    }
    ellipse(cr, 16, 16, 9, 9);
    fillShaded(cr, DARK_STEEL, 7, 7, 25, 25, 1.2);
    ellipse(cr, 16, 16, 4, 4);
    fillFlat(cr, WARNING_RED, 1.0);
    ellipse(cr, 15, 15, 1.3, 1.3);
    fillFlat(cr, {1.0f, 0.75f, 0.6f}, 0.0);
}

void mineDropper(cairo_t* cr)
{
    // A wide bomber with its nose to the left and the mine bay at the back.
    const double wings[] = {8, 16, 18, 3, 25, 3, 22, 16, 25, 29, 18, 29};
    polygon(cr, wings, 6);
    fillShaded(cr, shade(HAZARD_YELLOW, 0.75f), 8, 3, 25, 29);
    const double hull[] = {2.5, 16, 8, 10, 27, 10, 30, 13, 30, 19, 27, 22, 8, 22};
    polygon(cr, hull, 7);
    fillShaded(cr, HAZARD_YELLOW, 2, 10, 30, 22);
    // Hazard stripes over the hull.
    cairo_save(cr);
    polygon(cr, hull, 7);
    // The clip keeps the stripes inside the hull outline; restore then removes the clip.
    cairo_clip(cr);
    setColour(cr, OUTLINE);
    cairo_set_line_width(cr, 2.0);
    // Stripes start at x = 13, 18, 23 and 28, each slanting 4 px left from top to bottom.
    for (double x = 13; x < 30; x += 5) {
        cairo_move_to(cr, x, 10);
        cairo_line_to(cr, x - 4, 22);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    ellipse(cr, 8.5, 16, 3.2, 2.8);
    fillShaded(cr, COCKPIT, 6, 13, 11, 19, 0.9);
    ellipse(cr, 25.5, 16, 2.6, 2.6);
    fillFlat(cr, WARNING_RED, 1.0);
}

void pinky(cairo_t* cr)
{
    // Round hovering body, twin guns pointing left.
    for (int side = -1; side <= 1; side += 2) {
        // Guns are drawn before the body so it covers their rear ends.
        cairo_rectangle(cr, 2, 16 + side * 7 - 1.6, 12, 3.2);
        fillShaded(cr, DARK_STEEL, 2, 8, 14, 24, 1.0);
    }
    for (int side = -1; side <= 1; side += 2) {
        const double fin[] = {18, 16.0 + side * 6, 29, 16.0 + side * 12, 27, 16.0 + side * 4};
        polygon(cr, fin, 3);
        fillFlat(cr, shade(PINKY_PINK, 0.7f), 1.0);
    }
    ellipse(cr, 17, 16, 10, 9.5);
    fillShaded(cr, PINKY_PINK, 7, 7, 27, 26);
    ellipse(cr, 13, 16, 4.2, 4.2);
    fillFlat(cr, WHITE, 1.0);
    ellipse(cr, 11.8, 16, 2.0, 2.2);
    fillFlat(cr, OUTLINE, 0.0);
}

void tankHull(cairo_t* cr)
{
    // Tracks along the top and bottom, sloped front on the left.
    for (double y : {3.5, 23.0}) {
        cairo_rectangle(cr, 2.5, y, 27, 5.5);
        fillFlat(cr, TREAD, 1.0);
        setColour(cr, shade(TREAD, 2.0f));
        cairo_set_line_width(cr, 0.9);
        for (double x = 5; x < 29; x += 3) {
            cairo_move_to(cr, x, y + 0.8);
            cairo_line_to(cr, x, y + 4.7);
        }
        cairo_stroke(cr);
    }
    const double hull[] = {3.5, 11, 7, 8, 28, 8, 28, 24, 7, 24, 3.5, 21};
    polygon(cr, hull, 6);
    fillShaded(cr, TANK_OLIVE, 3, 8, 28, 24);
    // A darker panel at the back of the hull.
    cairo_rectangle(cr, 24, 11, 3, 10);
    fillFlat(cr, shade(TANK_OLIVE, 0.6f), 0.8);
}

void tankTurret(cairo_t* cr)
{
    // Ring at the centre, barrel to the right.
    cairo_rectangle(cr, 16, 14.3, 14, 3.4);
    fillShaded(cr, DARK_STEEL, 16, 14, 30, 18, 1.0);
    cairo_rectangle(cr, 26.5, 13.5, 3.5, 5);
    fillFlat(cr, DARK_STEEL, 1.0);
    ellipse(cr, 16, 16, 7.5, 7);
    fillShaded(cr, shade(TANK_OLIVE, 1.15f), 9, 9, 23, 23, 1.1);
    ellipse(cr, 14, 16, 2.2, 2.2);
    fillFlat(cr, shade(TANK_OLIVE, 0.6f), 0.8);
}

void turretBase(cairo_t* cr)
{
    double octagon[16];
    for (int i = 0; i < 8; ++i) {
        // The half-step offset puts vertices at 22.5 degrees plus multiples of 45, so flat edges
        // face up, down, left and right. Radius 14.5 keeps the shape between 1.5 and 30.5.
        double a = (i + 0.5) * M_PI / 4;
        octagon[2 * i] = 16 + std::cos(a) * 14.5;
        octagon[2 * i + 1] = 16 + std::sin(a) * 14.5;
    }
    polygon(cr, octagon, 8);
    fillShaded(cr, CONCRETE, 2, 2, 30, 30, 1.2);
    for (int i = 0; i < 4; ++i) {
        // Four bolts at 45, 135, 225 and 315 degrees, 10 px from the centre.
        double a = i * M_PI / 2 + M_PI / 4;
        cairo_rectangle(cr, 16 + std::cos(a) * 10 - 1.2, 16 + std::sin(a) * 10 - 1.2, 2.4, 2.4);
        fillFlat(cr, DARK_STEEL, 0.0);
    }
    // Hazard ring around the mount.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 16, 16, 8.5, 0, 2 * M_PI);
    setColour(cr, HAZARD_YELLOW);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void turretGun(cairo_t* cr, bool withBarrel)
{
    // Only the shadow cell leaves the twin barrels out.
    if (withBarrel) {
        for (int side = -1; side <= 1; side += 2) {
            cairo_rectangle(cr, 1.5, 16 + side * 2.6 - 1.5, 15, 3.0);
            fillShaded(cr, DARK_STEEL, 1, 12, 16, 20, 1.0);
        }
    }
    ellipse(cr, 16, 16, 7, 7);
    fillShaded(cr, GUN_ORANGE, 9, 9, 23, 23, 1.1);
    ellipse(cr, 16, 16, 2.5, 2.5);
    fillFlat(cr, DARK_STEEL, 0.8);
}

void miniCopter(cairo_t* cr, int frame)
{
    // Drawn heading up; the caller turns it. The rotor turns 45 degrees a frame.
    const double tail[] = {15, 20, 17, 20, 16.8, 29, 15.2, 29};
    polygon(cr, tail, 4);
    fillFlat(cr, shade(COPTER_TEAL, 0.7f), 0.9);
    cairo_rectangle(cr, 12, 27, 8, 2.2);
    fillFlat(cr, shade(COPTER_TEAL, 0.7f), 0.9);
    ellipse(cr, 16, 14, 6, 9);
    fillShaded(cr, COPTER_TEAL, 10, 5, 22, 23);
    ellipse(cr, 16, 9.5, 3.5, 3.2);
    fillShaded(cr, COCKPIT, 13, 6, 19, 13, 0.8);
    // The rotor is a single line through its centre, so turning it 180 degrees gives the same
    // picture; with 45 degrees a frame, four frames cover a whole cycle.
    double a = frame * M_PI / 4;
    // Same two-pass stroke as the crosshair: 3.2 px dark under 1.6 px grey.
    for (int pass = 0; pass < 2; ++pass) {
        setColour(cr, pass == 0 ? OUTLINE : Colour{0.55f, 0.58f, 0.6f});
        cairo_set_line_width(cr, pass == 0 ? 3.2 : 1.6);
        cairo_move_to(cr, 16 - std::cos(a) * 13, 15 - std::sin(a) * 13);
        cairo_line_to(cr, 16 + std::cos(a) * 13, 15 + std::sin(a) * 13);
        cairo_stroke(cr);
    }
    ellipse(cr, 16, 15, 1.8, 1.8);
    fillFlat(cr, DARK_STEEL, 0.8);
}

void survivor(cairo_t* cr, int pose)
{
    // A person seen from above walking left, kept inside the middle 60 %.
    double stride = (pose - 1) * 3.5;
    for (int side = -1; side <= 1; side += 2) {
        double forward = side < 0 ? stride : -stride;
        ellipse(cr, 16 - forward, 16 + side * 2.6, 3.2, 1.8);
        fillFlat(cr, TROUSERS, 0.9);
    }
    // Arms swing against the legs.
    for (int side = -1; side <= 1; side += 2) {
        // Arms swing at 70 % of the stride, against the foot on the same side.
        double forward = side < 0 ? -stride * 0.7 : stride * 0.7;
        ellipse(cr, 16.5 - forward, 16 + side * 7.3, 2.6, 1.6);
        fillFlat(cr, SKIN, 0.9);
    }
    // Shirt and head are drawn over the limbs, with the face spot at the left edge of the head.
    ellipse(cr, 17, 16, 3.8, 7);
    fillShaded(cr, SHIRT, 13, 9, 21, 23);
    ellipse(cr, 15.5, 16, 3.0, 3.0);
    fillShaded(cr, HAIR, 13, 13, 19, 19);
    ellipse(cr, 13.2, 16, 1.3, 1.6);
    fillFlat(cr, SKIN, 0.0);
}

void bubble(cairo_t* cr, int kind)
{
    // Body in the upper right, tail to the lower left.
    cairo_move_to(cr, 3.5, 28.5);
    cairo_line_to(cr, 9, 17);
    cairo_line_to(cr, 14, 21);
    cairo_close_path(cr);
    fillFlat(cr, WHITE, 1.2);
    ellipse(cr, 18, 13, 11.5, 10);
    fillFlat(cr, WHITE, 1.2);
    // Cover the seam between tail and body.
    cairo_move_to(cr, 8.5, 19);
    cairo_line_to(cr, 11, 16);
    cairo_line_to(cr, 14, 20);
    cairo_close_path(cr);
    fillFlat(cr, WHITE, 0.0);
    // Kind 0 is a tall bar with a square dot below it; kind 1 is a hook made of an arc and a line,
    // with a dot; any other kind is a closed heart-shaped curve.
    if (kind == 0) {
        cairo_rectangle(cr, 16.3, 5.5, 3.4, 10);
        fillFlat(cr, WARNING_RED, 0.0);
        cairo_rectangle(cr, 16.3, 17.2, 3.4, 3.2);
        fillFlat(cr, WARNING_RED, 0.0);
    } else if (kind == 1) {
        setColour(cr, {0.15f, 0.35f, 0.9f});
        cairo_set_line_width(cr, 3.0);
        // Butt caps keep the hook's ends square; the cap is set back to round once the hook is
        // stroked.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_arc(cr, 18, 9.5, 3.8, M_PI * 1.05, M_PI * 2.35);
        cairo_line_to(cr, 18, 14.5);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_rectangle(cr, 16.4, 17, 3.2, 3.2);
        fillFlat(cr, {0.15f, 0.35f, 0.9f}, 0.0);
    } else {
        cairo_move_to(cr, 18, 20);
        cairo_curve_to(cr, 10, 14, 11, 6.5, 15, 6.5);
        cairo_curve_to(cr, 16.8, 6.5, 18, 8, 18, 9.5);
        cairo_curve_to(cr, 18, 8, 19.2, 6.5, 21, 6.5);
        cairo_curve_to(cr, 25, 6.5, 26, 14, 18, 20);
        cairo_close_path(cr);
        fillFlat(cr, {0.95f, 0.15f, 0.3f}, 0.0);
    }
}

}  // namespace

Sheet playerSheet()
{
    Sheet sheet;
    Draw ship = [](cairo_t* cr) { shipHull(cr, false); };
    Draw droneDraw = [](cairo_t* cr) { drone(cr); };
    // Cells: 0 ship, 1 crosshair, 2 ship shadow, 3 muzzle flame, 4 firing ship, 5 drone, 6 drone
    // shadow, 7 soft disc.
    sheet.put(0, drawMasked(ship));
    sheet.put(1, drawMasked(crosshair));
    sheet.put(2, drawShadow(ship));
    sheet.put(3, drawMasked(muzzleFlame));
    sheet.put(4, drawMasked([](cairo_t* cr) { shipHull(cr, true); }));
    sheet.put(5, drawMasked(droneDraw));
    sheet.put(6, drawShadow(droneDraw));
    sheet.put(7, greyField(32, 32, [](float x, float y) { return softDisc(x, y, 16, 16, 15); }));
    return sheet;
}

Sheet playerBulletSheet()
{
    Sheet sheet;
    // Energy bolt: a bright core stretched along +x.
    sheet.put(0, greyField(32, 32, [](float x, float y) {
                  float dx = (x - 16) / 14.5f;
                  float dy = (y - 16) / 6.5f;
                  float d2 = dx * dx + dy * dy;
                  if (d2 >= 1.0f)
                      return 0.0f;
                  float t = 1.0f - d2;
                  return std::min(1.0f, t * t * 1.3f);
              }));
    sheet.put(1, drawMasked(missile));
    return sheet;
}

Sheet particleSheet()
{
    Sheet sheet;
    sheet.put(0, greyField(32, 32, [](float x, float y) { return softDisc(x, y, 16, 16, 14); }));
    return sheet;
}

Sheet enemyBulletSheet()
{
    Sheet sheet;
    sheet.put(0, drawMasked(shrapnel));
    // With the 1.25 gain the disc saturates where its value reaches 0.8, within about a third of
    // the radius (near 4.9 px of 15).
    sheet.put(1, greyField(32, 32, [](float x, float y) {
                  float v = softDisc(x, y, 16, 16, 15);
                  return std::min(1.0f, v * 1.25f);
              }));
    sheet.put(2, drawMasked(homingOrb));
    return sheet;
}

Sheet miniCopterSheet()
{
    Sheet sheet;
    // Screen headings as clockwise turns of the upward drawing.
    const double turns[5] = {0, 180, 90, 135, 45};
    for (int direction = 0; direction < 5; ++direction) {
        for (int frame = 0; frame < 4; ++frame) {
            Draw copter = [frame](cairo_t* cr) { miniCopter(cr, frame); };
            // Direction d, frame f lands in cell d * 4 + f, so cells 0 to 19 are copter frames and
            // cell 20 is the shadow.
            sheet.put(direction * 4 + frame, drawMasked(turned(copter, turns[direction])));
        }
    }
    // One plain disc serves as the shadow for every heading and rotor frame.
    sheet.put(20, drawShadow([](cairo_t* cr) {
                  ellipse(cr, 16, 16, 9, 9);
                  cairo_fill(cr);
              }));
    return sheet;
}

Sheet gruntSheet()
{
    Sheet sheet;
    for (int phase = 0; phase < 3; ++phase) {
        Draw body = [phase](cairo_t* cr) { grunt(cr, phase); };
        // Frames in cells 0 to 2, with the matching shadow three cells later.
        sheet.put(phase, drawMasked(body));
        sheet.put(phase + 3, drawShadow(body));
    }
    return sheet;
}

Sheet brainSheet()
{
    Sheet sheet;
    for (int frame = 0; frame < 3; ++frame) {
        Draw body = [frame](cairo_t* cr) { brain(cr, frame); };
        sheet.put(frame, drawMasked(body));
        sheet.put(frame + 3, drawShadow(body));
    }
    return sheet;
}

Sheet zombieSheet()
{
    Sheet sheet;
    sheet.put(0, drawMasked(zombie));
    sheet.put(1, drawShadow(zombie));
    return sheet;
}

Sheet mineSheet()
{
    Sheet sheet;
    sheet.put(0, drawMasked(mine));
    sheet.put(1, drawShadow(mine));
    return sheet;
}

Sheet mineDropperSheet()
{
    Sheet sheet;
    sheet.put(0, drawMasked(mineDropper));
    sheet.put(1, drawShadow(mineDropper));
    return sheet;
}

Sheet pinkySheet()
{
    Sheet sheet;
    sheet.put(0, drawMasked(pinky));
    sheet.put(1, drawShadow(pinky));
    return sheet;
}

Sheet tankSheet()
{
    Sheet sheet;
    sheet.put(0, drawMasked(tankHull));
    sheet.put(1, drawMasked(tankTurret));
    sheet.put(2, drawShadow(tankHull));
    sheet.put(3, drawShadow(tankTurret));
    return sheet;
}

Sheet turretSheet()
{
    Sheet sheet;
    sheet.put(0, drawMasked(turretBase));
    sheet.put(1, drawMasked([](cairo_t* cr) { turretGun(cr, true); }));
    sheet.put(2, drawShadow(turretBase));
    // The gun's shadow never turns, so it is the round housing alone.
    sheet.put(3, drawShadow([](cairo_t* cr) { turretGun(cr, false); }));
    return sheet;
}

Sheet pickupSheet()
{
    Sheet sheet;
    for (int pose = 0; pose < 3; ++pose) {
        Draw body = [pose](cairo_t* cr) { survivor(cr, pose); };
        sheet.put(pose, drawMasked(body));
        sheet.put(pose + 3, drawShadow(body));
    }
    // A six-rayed star so its spin shows.
    sheet.put(6, greyField(32, 32, [](float x, float y) {
                  float dx = x - 16;
                  float dy = y - 16;
                  float r = std::sqrt(dx * dx + dy * dy);
                  // cos(6 angle) has six peaks around the circle. reach therefore swings between 6
                  // px between rays and 14.5 px along them, and brightness falls linearly from the
                  // centre to reach.
                  float rays = 0.5f + 0.5f * std::cos(6.0f * std::atan2(dy, dx));
                  float reach = 6.0f + 8.5f * rays * rays;
                  float v = r < reach ? 1.0f - r / reach : 0.0f;
                  return std::min(1.0f, v * 1.4f);
              }));
    for (int kind = 0; kind < 3; ++kind)
        sheet.put(7 + kind, drawMasked([kind](cairo_t* cr) { bubble(cr, kind); }));
    return sheet;
}

Sheet floorSheet()
{
    // One 64x64 tile: dark steel plates, four to a tile, seams on the tile
    // edges and halfway, with a faint wrapped noise so the plates are not flat.
    Sheet sheet(64);
    Image tile(64, 64);
    // A 4x4 grid of random values, one every 16 px. Neighbour indices wrap with % lattice, so the
    // left edge blends into the right and the top into the bottom, and the tile repeats without a
    // seam.
    const int lattice = 4;
    float noise[lattice][lattice];
    Rng rng(17);
    for (auto& row : noise)
        for (float& v : row)
            v = rng.signedUnit();
    // Smoothstep eases the blend between grid points so no creases show at the 16 px lines.
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // fx lies in [0, 4). For x = 24, fx = 1.5, ix = 1 and tx = smooth(0.5) = 0.5, halfway
            // between columns 1 and 2.
            float fx = x * lattice / 64.0f;
            float fy = y * lattice / 64.0f;
            int ix = static_cast<int>(fx);
            int iy = static_cast<int>(fy);
            float tx = smooth(fx - ix);
            float ty = smooth(fy - iy);
            float a = noise[iy][ix] + (noise[iy][(ix + 1) % lattice] - noise[iy][ix]) * tx;
            float b = noise[(iy + 1) % lattice][ix] +
                      (noise[(iy + 1) % lattice][(ix + 1) % lattice] - noise[(iy + 1) % lattice][ix]) * tx;
            float n = a + (b - a) * ty;
            // Base grey 62, varied by up to 6 levels by the noise.
            float level = 62.0f + n * 6.0f;
            // Position inside a 32 px plate. The first match wins: row or column 0 is a dark seam
            // (-18), 1 a highlight (+9), 31 a shadow (-7), so corner pixels take the seam value.
            int px = x % 32;
            int py = y % 32;
            if (px == 0 || py == 0)
                level -= 18.0f;
            else if (px == 1 || py == 1)
                level += 9.0f;
            else if (px == 31 || py == 31)
                level -= 7.0f;
            // Square bolts near each plate corner.
            bool bolt = (px == 4 || px == 5 || px == 26 || px == 27) && (py == 4 || py == 5 || py == 26 || py == 27);
            if (bolt)
                level += ((px == 4 || px == 26) && (py == 4 || py == 26)) ? 14.0f : -10.0f;
            auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v)))); };
            // Channel gains tint the steel blue. For level 62 this gives (57, 62, 69); channel
            // clamps each value to 0 to 255 before rounding.
            tile.at(x, y) = Rgb{channel(level * 0.92f), channel(level * 1.0f), channel(level * 1.12f)};
        }
    }
    sheet.put(0, tile);
    return sheet;
}
