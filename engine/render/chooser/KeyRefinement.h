// What the key effects do to the matte once the key has run: post blur,
// gamma, alpha offset and choke, in that order and each skipped at its
// neutral value, then the output mode.
#pragma once

#include "KeyFunctions.h"
#include "foundation/Geometry2D.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

struct KeyRefinement {
    // Percent; the alpha blur radius is blurWidth x postBlur / 5120 pixels.
    float postBlur = 0;
    SInt32 blurWidth = 0;
    float gamma = 1;
    // On the 0..255 scale in both builds, rounded half away from zero.
    float alphaOffset = 0;
    float choke = 0;
    // Where the choke works, whatever region the key had.
    ShortRect chokeArea;
    // Keep Color changes nothing here: the key ran in its keep mode.
    AlphaOutputMode output = eOutputComposite;
    EnginePixel gel;
};

// The key's corner rectangle, each corner truncated toward zero to 16 bits.
ShortRect KeyCornerRect(float x1, float y1, float x2, float y2);

// The offset added to every alpha: the slider on the build's scale,
// rounded half away from zero; 0 for a value that is not a number.
SInt32 KeyAlphaOffset(float alphaOffset);

// Refines matte in place. Answers 517 when the host reports an abort after
// the key or after the post blur (the later steps are then not applied),
// else 0.
SInt32 RefineKey(Host* host, const PixWorld& matte, const KeyRefinement& refinement);

ZKT_END_NAMESPACE
