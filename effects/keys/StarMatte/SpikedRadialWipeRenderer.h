// The Star Matte's frame: the ray burst paints only its angular focus into
// a white image, which is then corrected, shaped by a radial matte, offset,
// choked and combined with the source's alpha by the apply mode.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "jobs/HostDependent.h"
#include "render/rays/RayBurstRenderer.h"

ZKT_BEGIN_NAMESPACE

// The burst's selector of a destination choice of "Off|Thickness|Angle|
// Focus Intensity|Focus"; a choice beyond the list n gives n + 10.
UInt8 DestinationToSelector(long choice);

// The screen of two 8-bit values.
UInt8 ScreenByte(unsigned long a, unsigned long b);

class SpikedRadialWipeRenderer : public RayBurstRenderer {
public:
    SpikedRadialWipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                             const PixWorld& destination);
    ~SpikedRadialWipeRenderer() override = default;

    void SetupVariances() override;
    // True when the user asked to stop. Throws LException when the matte's
    // image cannot be had.
    bool Render();
};

// Fades an image's alpha outside a ring and raises it to full inside an
// inner disc, by squared distances from a centre, stretched by an aspect.
class SuperimposeRadialWipe : public HostDependent {
public:
    // The squared radii in pixels: innerStart is signed (negative when the
    // inside blend reaches past the centre). centre is (vertical,
    // horizontal).
    SuperimposeRadialWipe(Host* host, const PixWorld& image, float innerStart, float innerEnd,
                          float outerEnd, float outerStart, float stretch, Vector2 centre);
    ~SuperimposeRadialWipe() override = default;
    SuperimposeRadialWipe(const SuperimposeRadialWipe&) = delete;
    SuperimposeRadialWipe& operator=(const SuperimposeRadialWipe&) = delete;

    void Render();

private:
    const PixWorld& fImage;
    float fInnerEnd;
    float fInnerStart;
    float fOuterStart;
    float fOuterEnd;
    float fStretch;
    Vector2 fCentre;
    // One entry per column edge and per row edge, held in the engine's
    // memory.
    struct Table {
        float* values = nullptr;
        ~Table();
    };
    Table fColumns;
    Table fRows;
};

ZKT_END_NAMESPACE
