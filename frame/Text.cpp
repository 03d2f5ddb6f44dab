#include "frame/Text.h"

#include "frame/GlyphTable.h"
#include "frame/LinkedList.h"

#include <allegro.h>
#include <alleggl.h>

#include <cstdarg>
#include <cstdio>

// Texts are formatted once into a 512-byte buffer; a longer result is cut at
// 511 characters.
static void formatText(char (&buffer)[512], const char* format, va_list args)
{
    std::vsnprintf(buffer, sizeof buffer, format, args);
}

// allegro_gl_printf formats its format into a buffer and hands that buffer to
// allegro_gl_printf_ex, which formats it a second time. A finished text must
// come out of both unchanged, a percent sign in it included: so every '%' is
// doubled and the result passed through "%s" (the first pass copies it, the
// second turns each "%%" back into '%'). 1024 bytes hold any doubled text of
// 511 characters, which is also the size of AllegroGL's own buffers.
class PrintableText {
public:
    explicit PrintableText(const char* text)
    {
        size_t n = 0;
        for (const char* c = text; *c && n + 2 < sizeof escaped_; ++c) {
            if (*c == '%')
                escaped_[n++] = '%';
            escaped_[n++] = *c;
        }
        escaped_[n] = '\0';
    }

    void print(FONT* font, float x, float y, int colour) const
    {
        allegro_gl_printf(font, x, y, 0.0f, colour, "%s", escaped_);
    }

private:
    char escaped_[1024];
};

// The glyphs are alpha textures tinted by the text's colour; a sprite drawn
// before may have left the texture environment replacing.
static void setTextGlState()
{
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Draws the copies of a text in order: in one batch where the font's glyph
// table can, else by printing each copy.
static void printCopies(FONT* font, const char* text, const TextCopy* copies, int count)
{
    if (GlyphTable::draw(font, text, copies, count))
        return;
    PrintableText printable(text);
    for (int i = 0; i < count; ++i)
        printable.print(font, copies[i].x, copies[i].y, copies[i].colour);
}

// Four black copies around (x, y), then the text itself on top. Each offset
// position is worked out in double precision and rounded to float once.
static void printWithOutline(FONT* font, float x, float y, double offset, int colour, const char* text)
{
    int black = makecol(0, 0, 0);
    float left = static_cast<float>(x - offset);
    float right = static_cast<float>(x + offset);
    float below = static_cast<float>(y - offset);
    float above = static_cast<float>(y + offset);
    const TextCopy copies[5] = {
        {left, below, black}, {right, below, black}, {left, above, black}, {right, above, black}, {x, y, colour},
    };
    printCopies(font, text, copies, 5);
}

void printOutlined(FONT* font, float x, float y, int colour, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    formatText(text, format, args);
    va_end(args);
    setTextGlState();
    printWithOutline(font, x, y, 0.004, colour, text);
}

void printPlain(FONT* font, float x, float y, int colour, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    formatText(text, format, args);
    va_end(args);
    setTextGlState();
    const TextCopy copy = {x, y, colour};
    printCopies(font, text, &copy, 1);
}

void FloatingText::update(float dt)
{
    pos += vel * dt;
    life -= dt;
}

void FloatingText::draw()
{
    setTextGlState();
    printWithOutline(font, pos.x, pos.y, 0.001, colour, text);
}

void FloatingText::unlinkAndDelete()
{
    if (next)
        next->prev = prev;
    if (prev)
        prev->next = next;
    delete this;
}

FloatingTextList::FloatingTextList(FONT* font)
    : font(font)
{
}

FloatingTextList::~FloatingTextList()
{
    // Texts still rising when the game ends are freed with the list.
    FloatingText* text = head;
    while (text) {
        FloatingText* following = text->next;
        delete text;
        text = following;
    }
    head = nullptr;
    tail = nullptr;
    count = 0;
}

int FloatingTextList::add(Vec2 pos, Vec2 vel, int colour, const char* format, ...)
{
    FloatingText* text = new FloatingText();
    va_list args;
    va_start(args, format);
    formatText(text->text, format, args);
    va_end(args);
    text->font = font;
    text->pos = pos;
    text->vel = vel;
    text->colour = colour;

    appendToList(head, tail, count, text);
    return count;
}

void FloatingTextList::updateAll(float dt)
{
    FloatingText* text = head;
    while (text) {
        text->update(dt);
        if (text->life <= 0.0f)
            text = removeFromList(head, tail, count, text);
        else
            text = text->next;
    }
}

void FloatingTextList::drawAll()
{
    for (FloatingText* text = head; text; text = text->next)
        text->draw();
}
