// Short text messages drawn over an image.
#pragma once

#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

// How a message looks.
struct TextMessageStyle {
    enum : SInt16 { kBold = 0x01, kItalic = 0x02, kDropShadow = 0x10 };

    const unsigned char* faceName = nullptr; // length-prefixed; null: the default face
    SInt16 styleFlags = 0;
    float size = 0; // pixels per em; 0: 36
    UInt8 placement =
        0; // 0 centred; 1, 2 a quarter width left, right; 3, 4 a quarter height up, down
};

// Draws the text (lines split at CR and LF, each left-aligned, 1.5 sizes
// apart) as anti-aliased glyph outlines of the cached glyph source for the
// face and the style's bold and italic bits (DejaVu Sans without a face),
// with the bounds centred in the image and moved by the placement. The drop
// shadow is each glyph in black at the colour's alpha, a twentieth of the
// size lower, drawn just before the glyph. A font that cannot be read draws
// nothing.
void DrawTextMessage(const PixWorld* world, const EnginePixel* colour, SInt32 length,
                     const char* text, const TextMessageStyle* style);

ZKT_END_NAMESPACE
