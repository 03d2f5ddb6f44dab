/*
 * Reads the test window's back buffer into memory and counts how many pixels differ between two
 * such reads.
 */
#include "support/FrameCapture.h"

#include <allegro.h>
#include <alleggl.h>

std::vector<unsigned char> readWholeFrame()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> pixels(static_cast<size_t>(viewport[2]) * viewport[3] * 4);
    // Waits for queued drawing to finish so the read sees the whole frame.
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

int differentPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    // Frames of different sizes cannot be compared, so they give -1.
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        // Alpha is skipped; only red, green and blue count.
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            ++differing;
    }
    return differing;
}
