/*
 * Wraps a cairo ARGB32 image surface and its context for the art generator, then reads the pixels
 * back into Image pictures. Drawing goes through cr() and the shared helpers below; masked,
 * silhouette and opaque then convert the finished surface. The first two keep only pixels at least
 * half covered, and all three read premultiplied colour, which equals the colour over black.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

const Colour OUTLINE = {0.07f, 0.06f, 0.09f};

// surface_ is declared before cr_, so it exists by the time cairo_create needs it.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_))
{
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

// The context holds the surface, so it is destroyed first.
Canvas::~Canvas()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// The flush puts pending drawing into memory before the read; rows are addressed by stride, which
// may exceed width * 4, and each pixel is a native 32-bit word with alpha in the top byte.
static uint32_t pixelOf(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
}

// Alpha of 128 or more, that is at least half covered.
bool Canvas::covered(int x, int y) const { return (pixelOf(surface_, x, y) >> 24) >= 128; }

Rgb Canvas::overBlack(int x, int y) const
{
    // Premultiplied colour is already the colour over black.
    uint32_t p = pixelOf(surface_, x, y);
    // Premultiplied red at alpha 128 reads as about (128, 0, 0), the colour over black.
    return Rgb{static_cast<uint8_t>((p >> 16) & 0xFF), static_cast<uint8_t>((p >> 8) & 0xFF),
               static_cast<uint8_t>(p & 0xFF)};
}

Image Canvas::masked(int margin) const
{
    Image out(width_, height_);
    // Loops skip margin pixels on every side, so with margin 1 the outer ring is never copied.
    for (int y = margin; y < height_ - margin; ++y)
        for (int x = margin; x < width_ - margin; ++x)
            if (covered(x, y))
                out.at(x, y) = overBlack(x, y);
    out.keepOutOfMaskBox();
    return out;
}

Image Canvas::silhouette(int margin) const
{
    Image out(width_, height_);
    for (int y = margin; y < height_ - margin; ++y)
        for (int x = margin; x < width_ - margin; ++x)
            if (covered(x, y))
                out.at(x, y) = Rgb{0, 0, 0};
    return out;
}

Image Canvas::opaque() const
{
    Image out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            out.at(x, y) = overBlack(x, y);
    out.keepOutOfMaskBox(true);
    return out;
}

// Samples at pixel centres and clamps to 0..1 before rounding: 0.5 gives 127.5, which lround makes
// 128.
Image greyField(int width, int height, const std::function<float(float, float)>& brightness)
{
    Image out(width, height, Rgb{0, 0, 0});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float v = brightness(x + 0.5f, y + 0.5f);
            v = std::min(1.0f, std::max(0.0f, v));
            uint8_t g = static_cast<uint8_t>(std::lround(v * 255.0f));
            out.at(x, y) = Rgb{g, g, g};
        }
    }
    return out;
}

Colour mix(Colour a, Colour b, float t)
{
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Factors up to 1 scale each channel down (0.6 keeps 60%); above 1 blend toward white by factor -
// 1, so 1.35 moves 35% of the way.
Colour shade(Colour c, float factor)
{
    if (factor <= 1.0f)
        return Colour{c.r * factor, c.g * factor, c.b * factor};
    return mix(c, Colour{1, 1, 1}, factor - 1.0f);
}

void setColour(cairo_t* cr, Colour c, float alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Stops sit at 0 (light), 0.45 (base) and 1 (dark); the fill keeps the path for the outline, and
// an outline of 0 clears it so the next shape starts empty.
void fillShaded(cairo_t* cr, Colour c, double x0, double y0, double x1, double y1, double outline)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(x0, y0, x1, y1);
    Colour light = shade(c, 1.35f);
    Colour dark = shade(c, 0.6f);
    cairo_pattern_add_color_stop_rgb(gradient, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(gradient, 0.45, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1.0, dark.r, dark.g, dark.b);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    if (outline > 0.0) {
        setColour(cr, OUTLINE);
        cairo_set_line_width(cr, outline);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
}

void fillFlat(cairo_t* cr, Colour c, double outline)
{
    setColour(cr, c);
    cairo_fill_preserve(cr);
    if (outline > 0.0) {
        setColour(cr, OUTLINE);
        cairo_set_line_width(cr, outline);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
}

// Reads 2 * points doubles and closes the shape back to the first point.
void polygon(cairo_t* cr, const double* xy, int points)
{
    cairo_move_to(cr, xy[0], xy[1]);
    for (int i = 1; i < points; ++i)
        cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(cr);
}

// The path is built under the scaled transform, but restore puts the old transform back before any
// stroke, so later line widths are not stretched by rx and ry.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}
