// The textured wipe: no geometry, the transition value of a pixel is the
// sum of its influence, white-noise and texture terms alone, cut at one
// depth that moves with the transition; the softness widens the cut into a
// ramp and the borders follow it.
#pragma once

#include "WipeRenderer.h"
#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class TexturedWipeRenderer : public WipeRenderer {
public:
    TexturedWipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground,
                         const PixWorld& destination, const PixWorld& influence,
                         ChannelProcessMap* texture, ChannelProcessMap* second,
                         const PixWorld* background, CompositeDataBlock* composite);
    ~TexturedWipeRenderer() override;

    void RenderLine(SInt32 row) override;

    float GetTextureDepth() const { return fTextureDepth; }
    float GetSoftness() const { return fSoftness; }
    // The output table's entry of a pixel; value receives its transition value.
    UInt32 ComputeOutput(SInt32 row, SInt32 column, const WipeLine& line, SInt32& value) const;

protected:
    void MakeDistanceTables() override;
    void ComputeTextureDepthFromPercentDone();

private:
    SInt32 Index(const WipeLine& line, UInt32 column, SInt32& value) const;

    float fTextureDepth = 0;
};

ZKT_END_NAMESPACE
