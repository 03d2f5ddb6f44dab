#pragma once

#include "frame/Vec2.h"

struct FONT;

// printf-style text in world units through an AllegroGL textured font. The
// outlined form draws four black copies 0.004 around the text first.
void printOutlined(FONT* font, float x, float y, int colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void printPlain(FONT* font, float x, float y, int colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// A score text that rises from where it was earned and vanishes after 10 time units.
class FloatingText {
public:
    FloatingText* next = nullptr;
    FloatingText* prev = nullptr;
    char text[512] = {};
    Vec2 pos;
    Vec2 vel;
    FONT* font = nullptr;
    int colour = 0;
    float life = 10.0f;

    void update(float dt);
    void draw();
    void unlinkAndDelete();
};

class FloatingTextList {
public:
    FloatingText* head = nullptr;
    FloatingText* tail = nullptr;
    int count = 0;
    FONT* font = nullptr;

    explicit FloatingTextList(FONT* font);
    ~FloatingTextList();
    FloatingTextList(const FloatingTextList&) = delete;
    FloatingTextList& operator=(const FloatingTextList&) = delete;

    // Appends a formatted text; returns the new count.
    int add(Vec2 pos, Vec2 vel, int colour, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void updateAll(float dt);
    void drawAll();
};
