#pragma once

#include "Image.h"

#include <cairo.h>
#include <functional>
#include <string>

// An anti-aliased drawing surface (cairo, premultiplied ARGB) that turns into
// the game's masked 24-bit pictures.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Binary-masked picture: pixels at least half covered become opaque with
    // their colour composited over black (so soft edges darken instead of
    // turning pink); the rest become the mask colour. A margin of that many
    // pixels at the border is always masked.
    Image masked(int margin = 1) const;
    // The same coverage as masked(), every opaque pixel black.
    Image silhouette(int margin = 1) const;
    // Everything composited over black, no mask.
    Image opaque() const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;

    bool covered(int x, int y) const;
    Rgb overBlack(int x, int y) const;
};

// Fills a picture from a brightness function (0..1, grey), for cells drawn
// with additive blending: black wherever the function is zero.
Image greyField(int width, int height, const std::function<float(float x, float y)>& brightness);

// Colours as 0..1 floats, drawing helpers shared by all art.
struct Colour {
    float r, g, b;
};
Colour mix(Colour a, Colour b, float t);
Colour shade(Colour c, float factor);
void setColour(cairo_t* cr, Colour c, float alpha = 1.0f);
// Fills the current path with a light-to-dark gradient across the given box
// (light from the upper left) and strokes it with the dark outline.
void fillShaded(cairo_t* cr, Colour c, double x0, double y0, double x1, double y1, double outline = 1.0);
void fillFlat(cairo_t* cr, Colour c, double outline = 1.0);
void polygon(cairo_t* cr, const double* xy, int points);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);

extern const Colour OUTLINE;
