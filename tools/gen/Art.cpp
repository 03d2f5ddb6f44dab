// The sprite sheets and the four whole pictures of Art/.
#include "Art.h"

#include "Canvas.h"
#include "Rng.h"
#include "Sprites.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>

namespace {

// Lettered on all three whole pictures.
const char* const GAME_NAME = "DRAXELON";

// Lettering through cairo with one fixed font file and no hinting, so the
// pictures do not depend on the system's font configuration.
class Lettering {
public:
    // The steps short-circuit: if the library fails the face is never opened, and if either fails
    // cairoFace_ stays null and ok() reports false.
    explicit Lettering(const std::string& fontPath)
    {
        if (FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, fontPath.c_str(), 0, &face_) == 0)
            cairoFace_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
    }
    // Released in reverse order of creation, the cairo face first because it wraps the FreeType
    // face; the null checks skip whatever the constructor never made.
    ~Lettering()
    {
        if (cairoFace_)
            cairo_font_face_destroy(cairoFace_);
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    // Only the last step is checked, since it can exist only when the two before it succeeded.
    bool ok() const { return cairoFace_ != nullptr; }

    // Every drawing call runs this first, so each text gets its own size; cairo copies the
    // options, which lets the object be destroyed right after.
    void use(cairo_t* cr, double size) const
    {
        cairo_set_font_face(cr, cairoFace_);
        cairo_set_font_size(cr, size);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }

    // Text centred on x with its baseline at y: dark outline, glow, gradient fill.
    void headline(cairo_t* cr, const char* text, double cx, double baseline, double size, Colour top,
                  Colour bottom) const
    {
        use(cr, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        // Centred on the advance, not the ink box: an advance of 400 at cx 620 starts the text at
        // 420.
        double x = cx - extents.x_advance / 2;
        cairo_new_path(cr);
        cairo_move_to(cr, x, baseline);
        // The outline path is kept through both stroke_preserve calls and consumed by the fill, so
        // glow, outline and fill all share one shape.
        cairo_text_path(cr, text);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The wide translucent stroke (0.16 of the size) is drawn first, then the dark one (0.07)
        // over it, and the fill covers the inner half of both; at size 112 the glow reaches about
        // 9 px outside the letters and the outline about 4 px.
        setColour(cr, top, 0.25f);
        cairo_set_line_width(cr, size * 0.16);
        cairo_stroke_preserve(cr);
        setColour(cr, OUTLINE);
        cairo_set_line_width(cr, size * 0.07);
        cairo_stroke_preserve(cr);
        // The gradient runs from 0.75 of the size above the baseline down to the baseline; at size
        // 112 on baseline 190 it spans y 106 to 190, and cairo pads the end colours beyond that.
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, baseline - size * 0.75, 0, baseline);
        cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    }

    // A single colour with no outline or glow, centred the same way as headline.
    void plain(cairo_t* cr, const char* text, double cx, double baseline, double size, Colour colour) const
    {
        use(cr, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        cairo_move_to(cr, cx - extents.x_advance / 2, baseline);
        setColour(cr, colour);
        cairo_show_text(cr, text);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    cairo_font_face_t* cairoFace_ = nullptr;
};

// Deep space with a faint arena grid and fixed stars.
void spaceBackdrop(cairo_t* cr, int w, int h, Colour top, Colour bottom, uint32_t seed)
{
    // Vertical gradient from top to bottom colour over the whole surface before anything else is
    // drawn.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // Perspective floor grid in the lower part.
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 0.3, 0.7, 1.0, 0.22);
    // The horizon sits at 58% of the height, 445.44 px on a 768-px picture.
    double horizon = h * 0.58;
    // 25 rays fan out from the horizon: at i = 12 on a 1024-px width one starts at x 757.76 and
    // ends at 2478, far off the right edge, so the outer rays leave through the sides.
    for (int i = -12; i <= 12; ++i) {
        cairo_move_to(cr, w / 2.0 + i * w * 0.02, horizon);
        cairo_line_to(cr, w / 2.0 + i * w * 0.16, h);
    }
    for (int i = 0; i < 9; ++i) {
        // Spacing grows with t squared, so lines bunch near the horizon; the last, t = 1, lies on
        // the bottom edge.
        double t = (i + 1) / 9.0;
        double y = horizon + (h - horizon) * t * t;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    // One stroke draws all 34 grid lines together.
    cairo_stroke(cr);
    Rng rng(seed);
    // One star per 2500 pixels: 314 on 1024x768 and 122 on 640x480.
    for (int i = 0; i < w * h / 2500; ++i) {
        double x = rng.unit() * w;
        // Stars stay above the horizon so the floor grid remains clear.
        double y = rng.unit() * horizon;
        double r = 0.6 + rng.unit() * 1.2;
        double b = 0.5 + rng.unit() * 0.5;
        // Blue is lifted by 0.1 and capped at 1 for a slight cold tint.
        cairo_set_source_rgba(cr, b, b, std::min(1.0, b + 0.1), 0.9);
        // A new sub-path stops the arc from joining the previous star's path with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A large version of the player's ship for the title pictures.
void heroShip(cairo_t* cr, double cx, double cy, double scale, double degrees)
{
    // save/restore keeps the transform local; the final -16, -16 centres the ship's 32x32 design
    // box on (cx, cy), so at scale 7 the ship spans about 224 px.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, degrees * M_PI / 180);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -16, -16);
    // Exhaust flame.
    cairo_pattern_t* flame = cairo_pattern_create_linear(0, 28, 0, 44);
    cairo_pattern_add_color_stop_rgba(flame, 0, 1, 0.95, 0.6, 1);
    cairo_pattern_add_color_stop_rgba(flame, 1, 1, 0.4, 0.05, 0);
    // The flame reaches y 44, past the 32-unit box, fading from opaque yellow to fully transparent
    // orange at its tip.
    cairo_move_to(cr, 13.5, 28);
    cairo_line_to(cr, 16, 44);
    cairo_line_to(cr, 18.5, 28);
    cairo_close_path(cr);
    cairo_set_source(cr, flame);
    cairo_fill(cr);
    cairo_pattern_destroy(flame);
    const Colour blue = {0.22f, 0.52f, 0.95f};
    // Seven x, y pairs; the wings are filled before the body so the body covers their middle.
    const double wings[] = {16, 9, 28.5, 21, 28.5, 25, 19, 23.5, 13, 23.5, 3.5, 25, 3.5, 21};
    polygon(cr, wings, 7);
    fillShaded(cr, shade(blue, 0.8f), 4, 9, 28, 26, 0.4);
    const double body[] = {16, 1.8, 19.5, 10, 20, 26, 18, 29, 14, 29, 12, 26, 12.5, 10};
    polygon(cr, body, 7);
    fillShaded(cr, blue, 12, 2, 20, 29, 0.4);
    ellipse(cr, 16, 12, 2.3, 4.2);
    fillShaded(cr, {0.15f, 0.95f, 1.0f}, 14, 8, 18, 16, 0.3);
    cairo_restore(cr);
}

// Bolts of light from the hero ship, for motion.
void bolt(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    // The same segment is stroked twice, a wide faint glow and then a thin bright core over it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 0.5, 0.6, 1.0, 0.35);
    cairo_set_line_width(cr, 12);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0.9, 0.95, 1.0, 1.0);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// 1024x768 with star seed 3; the title and subtitle are centred at x 620, to the right of the menu
// panel.
Image titlePicture(const Lettering& font)
{
    const int w = 1024;
    const int h = 768;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    spaceBackdrop(cr, w, h, {0.02f, 0.02f, 0.08f}, {0.12f, 0.04f, 0.2f}, 3);
    heroShip(cr, 830, 520, 7.0, 20);
    bolt(cr, 860, 420, 930, 230);
    bolt(cr, 800, 410, 850, 280);
    font.headline(cr, GAME_NAME, 620, 190, 112, {1.0f, 0.92f, 0.45f}, {1.0f, 0.42f, 0.08f});
    font.plain(cr, "TOP-DOWN ARENA SHOOTER", 620, 245, 26, {0.7f, 0.85f, 1.0f});
    // The light, plain panel behind the black menu text.
    const double x0 = 28;
    const double y0 = 350;
    const double x1 = 630;
    const double y1 = 735;
    const double r = 22;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.86, 0.89, 0.93);
    // The path is preserved so the blue border is stroked along the same outline as the fill.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.3, 0.7, 1.0);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // opaque(), so this picture keeps no mask colour.
    return canvas.opaque();
}

// 640x480 with star seed 5, the ship upright at scale 4 and one bolt straight above it.
Image splashPicture(const Lettering& font)
{
    const int w = 640;
    const int h = 480;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    spaceBackdrop(cr, w, h, {0.02f, 0.02f, 0.1f}, {0.05f, 0.12f, 0.22f}, 5);
    heroShip(cr, 320, 330, 4.0, 0);
    bolt(cr, 320, 240, 320, 200);
    font.headline(cr, GAME_NAME, 320, 150, 96, {1.0f, 0.92f, 0.45f}, {1.0f, 0.42f, 0.08f});
    font.plain(cr, "press SPACE to start", 320, 440, 26, {1.0f, 1.0f, 1.0f});
    return canvas.opaque();
}

Image gameOverPicture(const Lettering& font)
{
    const int w = 1024;
    const int h = 768;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    spaceBackdrop(cr, w, h, {0.08f, 0.0f, 0.02f}, {0.25f, 0.03f, 0.05f}, 7);
    // Wreck of the ship: the hull tilted, with a burning glow.
    cairo_pattern_t* fire = cairo_pattern_create_radial(512, 560, 0, 512, 560, 160);
    cairo_pattern_add_color_stop_rgba(fire, 0, 1, 0.7, 0.2, 0.8);
    cairo_pattern_add_color_stop_rgba(fire, 1, 1, 0.2, 0.0, 0.0);
    cairo_set_source(cr, fire);
    cairo_paint(cr);
    cairo_pattern_destroy(fire);
    // Rotated 145 degrees, so the wreck points down and to the left.
    heroShip(cr, 512, 560, 4.5, 145);
    font.headline(cr, "GAME OVER", 512, 380, 120, {1.0f, 0.85f, 0.8f}, {0.9f, 0.15f, 0.1f});
    font.headline(cr, GAME_NAME, 512, 130, 64, {1.0f, 0.92f, 0.45f}, {1.0f, 0.42f, 0.08f});
    font.plain(cr, "press SPACE", 512, 720, 30, {1.0f, 1.0f, 1.0f});
    return canvas.opaque();
}

// Joins folder and name with '/' and reports the full path on failure.
bool save(const Image& image, const std::string& dir, const char* name)
{
    std::string path = dir + "/" + name;
    if (!image.writeBmp(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// A font that cannot be opened stops everything before any file is written.
bool writeArt(const std::string& artDir, const std::string& titleFontPath)
{
    Lettering font(titleFontPath);
    if (!font.ok()) {
        std::fprintf(stderr, "cannot open font %s\n", titleFontPath.c_str());
        return false;
    }
    // &= does not short-circuit, so every file is still attempted after a failure and the result
    // is false if any one failed.
    bool ok = true;
    ok &= save(playerSheet().image(), artDir, "Player Mk3.bmp");
    ok &= save(playerBulletSheet().image(), artDir, "pBullets.bmp");
    ok &= save(particleSheet().image(), artDir, "Particles.bmp");
    ok &= save(enemyBulletSheet().image(), artDir, "eBullets.bmp");
    ok &= save(miniCopterSheet().image(), artDir, "MiniCopter.bmp");
    ok &= save(gruntSheet().image(), artDir, "Grunt.bmp");
    ok &= save(brainSheet().image(), artDir, "Brain.bmp");
    ok &= save(zombieSheet().image(), artDir, "Zombie.bmp");
    ok &= save(mineSheet().image(), artDir, "Mine.bmp");
    ok &= save(mineDropperSheet().image(), artDir, "MineDropper.bmp");
    ok &= save(pinkySheet().image(), artDir, "Pinky.bmp");
    ok &= save(tankSheet().image(), artDir, "Tank.bmp");
    ok &= save(turretSheet().image(), artDir, "Turret.bmp");
    ok &= save(pickupSheet().image(), artDir, "Pickups.bmp");
    ok &= save(floorSheet().image(), artDir, "Set1.bmp");
    ok &= save(titlePicture(font), artDir, "Title.bmp");
    ok &= save(splashPicture(font), artDir, "Splash640.bmp");
    ok &= save(gameOverPicture(font), artDir, "GameOver.bmp");
    // A plain 32x32 black picture with no drawing.
    ok &= save(Image(32, 32, Rgb{0, 0, 0}), artDir, "Black.bmp");
    return ok;
}
