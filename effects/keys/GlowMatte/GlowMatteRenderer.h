// The glow matte: a channel or edge map of the matte source (or the pixel
// chooser's selection), spread by a blur, shaped by threshold, overdrive
// and softness, and written into the destination's alpha.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/BaseRenderer.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/filters/SpreadBlur.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class PixWorld;

// The parameters the glow reads from the key frame.
enum : uint32_t {
    kGlowChannelID = 0x6C0001,
    kGlowCartoonThresholdID = 0x6C0002,
    kGlowThicknessID = 0x6C0003,
    kGlowEdgePreBlurID = 0x6C0005,
    kGlowEdgePostBlurID = 0x6C0006,
    kGlowBlurAmountID = 0x6C0009,
    kGlowSpreadID = 0x6C000A,
    kGlowThresholdID = 0x6C000B,
    kGlowOverdriveID = 0x6C000C,
    kGlowOverdriveApplyID = 0x6C000D,
    kGlowIntensityID = 0x6C000E,
    kGlowOverdriveOffsetID = 0x6C000F,
    kGlowSoftnessID = 0x6C0010,
    kGlowBlurQualityID = 0x6C0012,
    kGlowOutputID = 0x6C0019,
    kGlowOverdriveSoftenID = 0x6C001D,
    kGlowAlphaOffsetID = 0x6D0001,
    kGlowGammaID = 0x6D0002,
    kGlowChokeID = 0x6D0003
};

// The "Output" choices.
enum : UInt8 { kGlowOutputSource = 6 };

class ProcessMapGlow : public BaseRenderer {
public:
    // chooserMap, when given, replaces the channel map; it stays the caller's.
    ProcessMapGlow(Host* host, BaseKeyFrame& keyFrame, const PixWorld& matteSource,
                   const PixWorld& destination, const LongPoint* offset,
                   ProcessMapCompositor* chooserMap);
    ~ProcessMapGlow() override;
    ProcessMapGlow(const ProcessMapGlow&) = delete;
    ProcessMapGlow& operator=(const ProcessMapGlow&) = delete;

    // Fills the glow map; with sourceView the unspread map only.
    void MakeGlowMap(bool sourceView);

protected:
    bool Aborted() const;

    SpreadBlurDataBlock fGlowBlur;
    SpreadBlurDataBlock fSoftnessBlur;
    float fSoftness = 0.0f;
    float fIntensity = 100.0f;
    ProcessMapCompositor* fChooserMap = nullptr;
    std::unique_ptr<ProcessMapCompositor> fSourceMap;
    std::unique_ptr<ProcessMapCompositor> fGlowMap;
    float fOverdriveGain = 0.0f;
    float fOverdriveSoften = 0.0f;
    SInt32 fThreshold = 0;
    LongPoint fOffset;
    const PixWorld* fMatteSource;
    const PixWorld* fDestination;
};

class GlowMatteRenderer : public ProcessMapGlow {
public:
    GlowMatteRenderer(Host* host, BaseKeyFrame& keyFrame, const PixWorld& matteSource,
                      const PixWorld& destination, ProcessMapCompositor* chooserMap);
    ~GlowMatteRenderer() override;

    // The destination gets source's colour and the glow's alpha, or a view;
    // an abort leaves it as it was. The destination has source's size.
    void Render(const PixWorld& source);

private:
    UInt8 fOutput = 0;
    float fChoke = 0.0f;
};

ZKT_END_NAMESPACE
