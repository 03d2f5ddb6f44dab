/*
 * Answers whether the current GL matrices allow batching and keeps the modelview in m for pieces
 * worked out from it. read checks the flag, the matrix mode, an identity projection and a
 * modelview without mixing terms. After a successful read, a caller copies m[12..15] as a column.
 * It moves that column with translate and turns each corner into a window position with place.
 * insideWindow then decides whether the position may join a shared draw.
 */
#include "frame/GlTransform.h"

#include <allegro.h>
#include <alleggl.h>

#include <cmath>

namespace {
bool s_batching = true;
}

void GlTransform::setBatching(bool on)
{
    s_batching = on;
}

bool GlTransform::read()
{
    if (!s_batching)
        return false;
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    if (matrixMode != GL_MODELVIEW)
        return false;
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // i % 5 == 0 picks the diagonal entries 0, 5, 10 and 15 of the column-major 4x4, so this
    // accepts only the exact identity.
    for (int i = 0; i < 16; ++i)
        if (projection[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (float value : m)
        if (!std::isfinite(value))
            return false;
    // Nothing of x reaches y, z or w, and nothing of y reaches x, z or w.
    return m[1] == 0.0f && m[2] == 0.0f && m[3] == 0.0f && m[4] == 0.0f && m[6] == 0.0f && m[7] == 0.0f;
}

void GlTransform::translate(float* column, float x, float y) const
{
    // A zero z keeps the m[8..11] terms in each sum, so every row adds up in the GL's own order.
    const float z = 0.0f;
    column[0] = m[0] * x + m[4] * y + m[8] * z + column[0];
    column[1] = m[1] * x + m[5] * y + m[9] * z + column[1];
    column[2] = m[2] * x + m[6] * y + m[10] * z + column[2];
    column[3] = m[3] * x + m[7] * y + m[11] * z + column[3];
}

void GlTransform::place(const float* column, float x, float y, float* out) const
{
    // Only the scales m[0] and m[5] count here, because read rejected any matrix whose x or y
    // reaches another axis.
    out[0] = x * m[0] + column[0];
    out[1] = y * m[5] + column[1];
    out[2] = column[2];
    out[3] = column[3];
}

bool GlTransform::insideWindow(const float* position)
{
    return std::fabs(position[0]) <= 1.0f && std::fabs(position[1]) <= 1.0f && std::fabs(position[2]) <= 1.0f &&
           position[3] == 1.0f;
}
