// The edge renderers: a base that fills the edge settings from an effect's
// keyframe by filter type, owns the edge maps and drives one render
// (premultiply, the subclass's edge work, flicker reduction, a final blend
// of the source), and two subclasses: RGB edges, per colour channel, and
// edge lighting, which splits one channel's edges into a highlight and a
// shadow map for two lights and makes edge maps for other renderers.
#pragma once

#include "LightDataBlocks.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/PixelApplyMode.h"
#include "render/BaseRenderer.h"
#include "render/filters/FindEdgesDataBlock.h"
#include "zktport/MacTypes.h"

#include <functional>
#include <memory>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class PixWorld;
class ProcessMap;

enum EdgeFilterType : UInt8 {
    kEdgeFilterRGBEdges = 1,
    kEdgeFilterCompositorMaps = 3, // the process-map compositor, light attenuation
    kEdgeFilterEmboss = 4,
    kEdgeFilterLightRayMaps = 5
};

// Which channels the edge search works on (as FindEdges takes it).
using EdgeChannels = SInt32;

// A lit render needs a highlight and a shadow map; a type that keeps only
// one fails with this status instead of faking a light.
constexpr SInt32 kEdgeLightingUnavailable = -4;

class EdgeProcessor : public BaseRenderer {
public:
    enum { kMaxMaps = 4 };

    EdgeProcessor(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source, ShortRect rect,
                  EdgeFilterType type);
    ~EdgeProcessor() override;
    // The edge maps are owned once.
    EdgeProcessor(const EdgeProcessor&) = delete;
    EdgeProcessor& operator=(const EdgeProcessor&) = delete;

    // True when the user aborted; the destination is then partly written.
    bool Render(const PixWorld& source, const PixWorld& destination, const PixWorld* matte,
                ChannelProcessMap* map);
    // The base has no edge work and reports an abort.
    virtual bool RenderAfterPremultiply(const PixWorld& source, const PixWorld& destination,
                                        const PixWorld* matte, ChannelProcessMap* map);
    void CleanUp();

    const FindEdgesDataBlock& GetFindEdgesDataBlock() const { return fFindEdgesData; }
    EdgeChannels GetInternalEdgeChannels() const { return fInternalEdgeChannels; }
    PixelApplyMode GetApplyMode() const { return fApplyMode; }
    float GetApplyMix() const { return fApplyMix; }
    bool GetNeedPremultiply() const { return fNeedPremultiply; }
    bool GetApplyAfterEdges() const { return fApplyAfterEdges; }
    ProcessMap* const* GetMapList() const { return fMapList; }
    bool GetDoesChannel(int index) const { return fDoesChannel[index]; }
    const ShortRect& GetBoundingRect() const { return fBoundingRect; }
    // Source width over the frame's full-resolution width.
    float GetResolutionScale() const { return fScale; }

protected:
    // A map blurred in place by the block's quality; the pyramid qualities
    // (5, 6) blur up to maximum. True when the user aborted.
    bool PostBlurMap(ProcessMap* map, float radius, const PixWorld& source,
                     const PixWorld& destination, SInt32 maximum);
    // PostBlurMap on each of count maps by its radius (none for 0), the
    // spread blurs' passes of all of them together.
    bool PostBlurMaps(ProcessMap* const* maps, const float* radii, int count,
                      const PixWorld& source, const PixWorld& destination, SInt32 maximum);
    // trunc(edgeScale x amount / 16), on the build's channel scale.
    SInt32 ScaledAmount(float amount) const;
    // The same amount on the 8-bit scale in both builds.
    SInt32 EightBitAmount(float amount) const;
    // The amount for edges found on the 8-bit scale (a caller's map holds
    // 0..1024 in both builds) or on the channel scale.
    SInt32 EdgeAmount(float amount, bool eightBitEdges) const {
        return eightBitEdges ? EightBitAmount(amount) : ScaledAmount(amount);
    }
    // The source blurred by the pre-blur into a work image (mask: maskImage).
    std::unique_ptr<PixWorld> PreBlurred(const PixWorld& image, const PixWorld& maskImage);

    // Set by Render before the edge work: where the final apply follows it
    // directly, the edge work may leave the rows of its last per-row pass
    // to that apply's bands in fFinalRows, to be run for every row of
    // fApplySource (the source the apply reads) before the apply reads it.
    bool fFinalRowsMayWait = false;
    const PixWorld* fApplySource = nullptr;
    std::function<void(SInt32)> fFinalRows;

    FindEdgesDataBlock fFindEdgesData;
    EdgeChannels fInternalEdgeChannels = 0;
    PixelApplyMode fApplyMode = ePixelApplyNormal;
    float fApplyMix = 0;
    bool fNeedPremultiply = false;
    ProcessMap* fMapList[kMaxMaps] = {};
    bool fDoesChannel[kMaxMaps] = {};
    ShortRect fBoundingRect;
    bool fApplyAfterEdges = false;
    float fScale = 1.0f;
};

class RGBEdges : public EdgeProcessor {
public:
    RGBEdges(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source, ShortRect rect);

    bool RenderAfterPremultiply(const PixWorld& source, const PixWorld& destination,
                                const PixWorld* matte, ChannelProcessMap* map) override;

    float GetIntensity(int channel) const { return fIntensity[channel]; }
    float GetThreshold(int channel) const { return fThreshold[channel]; }
    float GetPostBlur(int channel) const { return fPostBlur[channel]; }

private:
    float fIntensity[3] = {};
    float fThreshold[3] = {};
    float fPostBlur[3] = {};
};

class EdgeLighting : public EdgeProcessor {
public:
    EdgeLighting(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source, ShortRect rect,
                 EdgeFilterType type);

    // The views of the maps (view modes 1..3) render; lighting the image
    // takes both maps and throws kEdgeLightingUnavailable without them.
    bool RenderAfterPremultiply(const PixWorld& source, const PixWorld& destination,
                                const PixWorld* matte, ChannelProcessMap* map) override;
    // The edge map of the image, held in the first map (owned here, and
    // overwritten by the next call); null when this type keeps no map.
    ProcessMap* RenderProcessMap(const PixWorld& image, float preBlur, ConvolutionChannel channel,
                                 float scale, ChannelProcessMap* map);

    const LightApplyDataBlock& GetLight(int i) const { return fLights[i]; }
    float GetPostBlur(int i) const { return fPostBlur[i]; }
    SInt32 GetViewMode() const { return fViewMode; }
    UInt8 GetAlphaMode() const { return fAlphaMode; }

private:
    // Both lights through their maps; true when the user aborted.
    bool LightImage(const PixWorld& source, const PixWorld& destination);
    void ApplyAlphaMode(const PixWorld& destination) const;

    LightApplyDataBlock fLights[3];
    float fPostBlur[2] = {};
    SInt32 fViewMode = 0;
    UInt8 fAlphaMode = 0;
};

ZKT_END_NAMESPACE
