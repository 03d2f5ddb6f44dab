#include "frame/SpriteSheet.h"

#include "frame/CheckedBitmap.h"
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <alleggl.h>

int TextureSlot::load(const char* path)
{
    BITMAP* picture = loadCheckedBitmap(path);
    if (!picture) {
        showMessage("Error Loading Bitmap!");
        return 0;
    }
    GLuint made = allegro_gl_make_masked_texture(picture);
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = made;
    destroy_bitmap(picture);
    return 1;
}

SpriteSheet::~SpriteSheet()
{
    for (TextureSlot& slot : slots) {
        if (slot.texture != 0)
            glDeleteTextures(1, &slot.texture);
    }
}

int SpriteSheet::addImage(const char* path)
{
    if (count == capacity) {
        showMessage("No room for more sprites!");
        return -1;
    }
    if (!slots[count].load(path)) {
        // The second box shows the path as it stands, never as a format.
        showMessage(path);
        return -1;
    }
    return count++;
}

int SpriteSheet::loadCells32(const char* path) { return loadCells(path, 32); }
int SpriteSheet::loadCells64(const char* path) { return loadCells(path, 64); }

int SpriteSheet::loadCells(const char* path, int cellSize)
{
    BITMAP* picture = loadCheckedBitmap(path);
    BITMAP* cell = create_bitmap(cellSize, cellSize);
    if (cell)
        clear_to_color(cell, makecol(255, 0, 255));
    if (!picture || !cell) {
        showMessagef("Error Loading Bitmap: %s", path);
        if (picture)
            destroy_bitmap(picture);
        if (cell)
            destroy_bitmap(cell);
        return 0;
    }
    for (int y = 0; y < 256; y += cellSize) {
        for (int x = 0; x < 256; x += cellSize) {
            blit(picture, cell, x, y, 0, 0, cellSize, cellSize);
            TextureSlot& slot = slots[(y / cellSize) * 8 + x / cellSize];
            if (slot.texture != 0)
                glDeleteTextures(1, &slot.texture);
            slot.texture = allegro_gl_make_masked_texture(cell);
        }
    }
    destroy_bitmap(picture);
    destroy_bitmap(cell);
    return 1;
}

void SpriteSheet::drawSprite(float x, float y, int slot, int orientation, float w, float h, float angle,
                             int texEnvMode, float r, float g, float b, float a, int additive)
{
    glBindTexture(GL_TEXTURE_2D, slots[slot].texture);
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    if (texEnvMode == 0) {
        static const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, black);
    } else if (texEnvMode == 1) {
        static const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glColor4f(r, g, b, a);
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);

    float left = w * -0.5f;
    float right = w * 0.5f;
    float bottom = h * -0.5f;
    float top = h * 0.5f;
    // Mirroring swaps the texture's left and right edges.
    int u0 = orientation == 1 ? 0 : 1;
    int u1 = 1 - u0;
    glBegin(GL_QUADS);
    glTexCoord2i(u0, 0);
    glVertex2f(left, bottom);
    glTexCoord2i(u1, 0);
    glVertex2f(right, bottom);
    glTexCoord2i(u1, 1);
    glVertex2f(right, top);
    glTexCoord2i(u0, 1);
    glVertex2f(left, top);
    glEnd();
    glPopMatrix();
}
