// The offset, optionally sub-pixel, copy of an image's alpha that every
// drop shadow starts from: drawn into an image in the shadow colour and
// blurred, or into a process map that a compositor colours and composites.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"
#include "render/filters/Convolution.h"
#include "render/filters/NudgePixWorld.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class PixWorld;
class ProcessMap;
class ProcessMapCompositor;

class SimpleShadow : public HostDependent {
public:
    // Offsets in pixels (positive: down, right); opacity in percent; a blur
    // radius at or below 0 (or not a number) blurs nothing. Exact
    // mode places the shadow by the offsets (plus the source offset) alone;
    // shift mode by the whole pixel offsets plus the offsets.
    SimpleShadow(Host* host, const PixWorld& source, const PixWorld& shadowImage, Pix32 colour,
                 float verticalOffset, float horizontalOffset, SInt32 horizontalPixelOffset,
                 SInt32 verticalPixelOffset, float opacity, float blurRadius, bool exact,
                 const LongPoint* sourceOffset, BlurQuality quality, float gamma);
    ~SimpleShadow() override;
    // The own compositor has one owner.
    SimpleShadow(const SimpleShadow&) = delete;
    SimpleShadow& operator=(const SimpleShadow&) = delete;

    // The shadow image filled with the colour, the shifted source alpha as
    // its alpha (outside the source: 0), then blurred.
    void Render();
    // A map of the shadow image's size on 0..1024, blurred by the quality.
    // A density map, when given, replaces the source's alpha and must have
    // the source's size (paramErr otherwise).
    void RenderToMap(const PixWorld& source, ChannelProcessMap* map, const ProcessMap* densityMap);
    // The map path into an own compositor, then the coloured shadow with the
    // source laid over it into the shadow image.
    void RenderComposite(const PixWorld& source, UInt32 sourceOpacity);

    SInt32 GetAlphaScale() const { return fAlphaScale; }
    SInt32 GetBlurValue() const { return fBlurValue; }
    bool GetSubPixel() const { return fSubPixel; }
    const ByteInterpMatrix& GetWeights() const { return fWeights; }
    SInt32 GetHorizontalPixelOffset() const { return fHorizontalPixelOffset; }
    SInt32 GetVerticalPixelOffset() const { return fVerticalPixelOffset; }
    SInt16 GetHorizontalShift() const { return fHorizontalShift; }
    SInt16 GetVerticalShift() const { return fVerticalShift; }
    // The rows [first, last) and columns [first, last) that can receive alpha.
    ShortRect GetReach() const;

private:
    float fVerticalOffset, fHorizontalOffset;
    SInt32 fHorizontalPixelOffset, fVerticalPixelOffset;
    Pix32 fColour;
    const PixWorld* fSource;
    const PixWorld* fShadowImage;
    ByteInterpMatrix fWeights;
    SInt32 fAlphaScale;
    SInt16 fVerticalShift = 0, fHorizontalShift = 0;
    SInt32 fBlurValue;
    float fBlurRadius;
    bool fSubPixel = false;
    std::unique_ptr<ProcessMapCompositor> fOwnCompositor;
    SInt32 fFirstRow, fLastRow, fFirstColumn, fLastColumn;
    bool fExact;
    LongPoint fSourceOffset;
    BlurQuality fQuality;
    float fGamma;
};

ZKT_END_NAMESPACE
