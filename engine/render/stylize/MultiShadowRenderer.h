// Up to three soft, coloured shadows of one source, each cast by the
// source's alpha, luma, a colour channel or edges, blended onto one another
// in their own apply modes, with the source laid over them in its own.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/layers3d/DVE.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class NoiseProcessMap;
class ProcessMapCompositor;

class MultiShadowRenderer : public DVE {
public:
    enum { kShadowCount = 3 };

    // sourceOffset (null: (0, 0)) places the source in the destination;
    // extraImages (null, or three) are kept and not used.
    MultiShadowRenderer(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix,
                        const PixWorld& destination, const LongPoint* sourceOffset, float scale,
                        const PixWorld** extraImages);
    ~MultiShadowRenderer() override;
    // The owned maps have one owner.
    MultiShadowRenderer(const MultiShadowRenderer&) = delete;
    MultiShadowRenderer& operator=(const MultiShadowRenderer&) = delete;

    // The room (top, left, bottom, right) the destination needs around the
    // source so that no shadow is cut off: the largest of the shadows'.
    void ComputeAvoidClippingOffsets(LongRect& margins);
    // The shadows and the source composited into the destination; true when
    // the user aborted (the destination then holds what was written so far).
    // Throws LException when a work image cannot be had.
    bool Render(const PixWorld& source, SInt32 frame);

    bool GetNoiseOn() const { return fNoiseOn; }
    // The noise of the last render, null when the noise was off.
    const NoiseProcessMap* GetNoiseMap() const { return fNoiseMap.get(); }
    bool GetNoiseMade() const { return fNoiseMade; }
    const LongRect& GetSourceMargins() const { return fSourceMargins; }

private:
    bool HasShadow(int i);
    float SingleShadowIntensity(int i);
    // Shadow and master gamma, held to 0..5.
    float SingleShadowGamma(int i);
    bool Aborted();

    const PixWorld* fDestination;
    const PixWorld* fExtraImages[kShadowCount] = {nullptr, nullptr, nullptr};
    float fScale;
    LongPoint fSourceOffset;
    LongRect fSourceMargins;
    std::unique_ptr<ProcessMapCompositor> fChannelMap;
    std::unique_ptr<ProcessMapCompositor> fShadowMap;
    std::unique_ptr<NoiseProcessMap> fNoiseMap;
    bool fNoiseOn = false;
    bool fNoiseMade = false;
};

ZKT_END_NAMESPACE
