#pragma once

// The GL's modelview matrix where it only scales and moves each axis on its
// own and the projection is the identity (as the game's matrices are), with
// the GL's own arithmetic for moving it and for where it puts a point. A
// batch drawn under the identity at the points worked out here lands where
// the GL would put each piece drawn on its own under its own moved matrix,
// to the last bit.
class GlTransform {
public:
    // Reads the GL's matrices; false where they are not of that kind (or the
    // current matrix is not the modelview), and while batching is off.
    bool read();

    // Turns batching off (every piece is drawn on its own, under its own
    // matrix) or back on. For measuring and comparing against that way.
    static void setBatching(bool on);

    // The last column after glTranslatef(x, y, 0) from the given one, each
    // row's sum from left to right in single precision, as the GL works it.
    void translate(float* column, float x, float y) const;

    // Where a point (x, y, 0, 1) goes under the matrix with the given last
    // column: x times the x scale, rounded, plus the column's x, rounded (y
    // the same); z and w are the column's.
    void place(const float* column, float x, float y, float* out) const;

    // True for a placed point within the window (and the depth range). A
    // piece that reaches past the window is clipped, and the GL clips a draw
    // that holds such a piece differently from one that holds none: only
    // pieces wholly within the window may share a draw.
    static bool insideWindow(const float* position);

    float m[16] = {};
};
