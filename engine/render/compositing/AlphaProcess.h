// Reshaping of an image's alpha on channel maps (0..1024): blur, levels
// and gamma (a choke when the levels close around a pivot), combination
// with the stage's input, iterations and a final blur. CompositeChoker
// combines two chokes of one matte; SimpleChoke is a one-call choke.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/ProcessMapTypes.h"
#include "jobs/HostDependent.h"
#include "render/BaseRenderer.h"
#include "render/filters/Convolution.h"

ZKT_BEGIN_NAMESPACE

class AlphaMap;
class BaseKeyFrame;
class ChannelProcessMap;
class PixWorld;

// What the keyframe constructor reads: 0 alpha levels with apply mode,
// 1 two-stage matte choke, 5 alpha-map softening; 2..4 only the quality.
enum AlphaProcessFilterType : UInt8 {
    eAlphaProcessLevels = 0,
    eAlphaProcessMatteChoke = 1,
    eAlphaProcessAlphaMap = 5
};

// Always false: no choice turns the alpha-map mode into an apply flag.
bool AlphaProcessChoiceToFlag(unsigned char choice);

struct ChokeSettings {
    float radius;
    float choke;
    float softness;
};
// One signed amount: positive chokes, negative spreads.
ChokeSettings ComputeChokeSettings(float x);

class AlphaProcess : public HostDependent {
public:
    // Explicit stage-0 levels; for RenderProcessMap.
    AlphaProcess(Host* host, const PixWorld& source, const PixWorld& destination, float blur,
                 BlurQuality quality, SInt32 iterations, float black, float white, float gamma);
    // A simple choke of the given amount.
    AlphaProcess(Host* host, const PixWorld& source, const PixWorld& destination, ShortRect& rect,
                 float amount, BlurQuality quality, float postBlur);
    // From the keyframe; type 1 with several iterations widens rect to the
    // source's bounds.
    AlphaProcess(Host* host, BaseKeyFrame& keyframe, const PixWorld& source,
                 const PixWorld& destination, ShortRect& rect, AlphaProcessFilterType type);
    // A choke of a map over the image.
    AlphaProcess(Host* host, const PixWorld& image, ChannelProcessMap* map, float amount,
                 BlurQuality quality);
    ~AlphaProcess() override;
    // The owned map is freed once.
    AlphaProcess(const AlphaProcess&) = delete;
    AlphaProcess& operator=(const AlphaProcess&) = delete;

    // True when the user aborted; the destination is then unchanged.
    bool Render();
    void RenderSingleChoke();
    bool RenderChokeMap(ChannelProcessMap* output);
    bool RenderProcessMap(ChannelProcessMap* map);
    bool RenderMapToMap(ChannelProcessMap* output);
    // input may be output.
    void RenderPostBlur(ChannelProcessMap* input, ChannelProcessMap* output);
    void RenderToAlphaMap(AlphaMap* output);
    void RenderBlurToAlphaMap(AlphaMap* output);
    void RenderChokeToAlphaMap(AlphaMap* output);

    // Read-only views of the settings.
    AlphaApplyMode GetApplyMode(int stage) const { return fApplyMode[stage]; }
    SInt32 GetApplyMix(int stage) const { return fApplyMix[stage]; }
    SInt32 GetIterations() const { return fIterations; }
    float GetBlack(int stage) const { return fBlack[stage]; }
    float GetWhite(int stage) const { return fWhite[stage]; }
    float GetGamma(int stage) const { return fGamma[stage]; }
    float GetStageBlur(int stage) const { return fStageBlur[stage]; }
    const ShortRect& GetStageRect(int stage) const { return fStageRect[stage]; }
    const ShortRect& GetInputRect() const { return fInputRect; }
    BlurQuality GetBlurQuality() const { return fBlurQuality; }
    bool GetTwoStage() const { return fTwoStage; }
    bool GetAborted() const { return fAborted; }
    float GetKernelShape() const { return fKernelShape; }
    float GetHorizontalBlur() const { return fHorizontalBlur; }
    float GetVerticalBlur() const { return fVerticalBlur; }
    float GetPostBlur() const { return fPostBlur; }
    UInt8 GetAlphaMapMode() const { return fAlphaMapMode; }
    bool GetLevelsOnLastIteration() const { return fLevelsOnLastIteration; }

private:
    void Init(const PixWorld& source, const PixWorld& destination, BlurQuality quality);
    void SetChoke(float amount);
    void RenderIteration(ChannelProcessMap* input, ChannelProcessMap* output);
    void RenderProcessPass(ChannelProcessMap* input, ChannelProcessMap* output, SInt32 stage);
    void Blur(ChannelProcessMap* input, ChannelProcessMap* output, float h, float v,
              const ShortRect& rect);
    void ComputeLevelsGammaSettings(SInt32 stage, float choke, float softness);

    AlphaApplyMode fApplyMode[2] = {AlphaApplyMode(0), AlphaApplyMode(0)};
    SInt32 fApplyMix[2] = {0, 0};
    const PixWorld* fSource = nullptr;
    const PixWorld* fDestination = nullptr;
    SInt32 fIterations = 0;
    float fBlack[2] = {0.0f, 0.0f};
    float fWhite[2] = {255.0f, 255.0f};
    float fGamma[2] = {1.0f, 1.0f};
    float fStageBlur[2] = {0.0f, 0.0f};
    ShortRect fStageRect[2];
    ShortRect fInputRect;
    BlurQuality fBlurQuality = eGaussianLow;
    bool fTwoStage = false;
    bool fAborted = false;
    float fKernelShape = 200.0f;
    float fHorizontalBlur = 0.0f;
    float fVerticalBlur = 0.0f;
    float fCurveValue = 0.0f;
    SInt32 fCurveCentre = 127;
    bool fLevelsOnLastIteration = false;
    float fPostBlur = 0.0f;
    UInt8 fAlphaMapMode = 0;
    ChannelProcessMap* fMap = nullptr;
    ChannelProcessMap* fOwnedMap = nullptr;
};

// Two chokes of one matte and their combination by the Output menu:
// 0 Choke 1, 1 Mix, 2 Difference, 3 Subtract Difference, 4 Choke 2.
class CompositeChoker : public BaseRenderer {
public:
    CompositeChoker(Host* host, BaseKeyFrame& keyframe, const PixWorld& source,
                    const PixWorld& destination, ShortRect& rect);
    ~CompositeChoker() override;
    // The chokers are owned once.
    CompositeChoker(const CompositeChoker&) = delete;
    CompositeChoker& operator=(const CompositeChoker&) = delete;

    bool Render();
    void CleanUp();

    bool IsActive(int i) const { return fActive[i]; }
    const AlphaProcess* GetChoker(int i) const { return fChokers[i]; }
    float GetPostBlur() const { return fPostBlur; }
    UInt8 GetOutput() const { return fOutput; }

private:
    AlphaProcess* fChokers[2] = {nullptr, nullptr};
    bool fActive[2] = {false, false};
    float fChoke[2] = {0.0f, 0.0f};
    UInt8 fOutput = 0;
    BlurQuality fBlurQuality = eGaussianLow;
    const PixWorld* fSource = nullptr;
    const PixWorld* fDestination = nullptr;
    ShortRect fRect;
    float fPostBlur = 0.0f;
};

// The destination's alpha becomes the source's alpha choked by amount;
// its colour is not touched.
void SimpleChoke(Host* host, const PixWorld& source, const PixWorld& destination, float amount,
                 BlurQuality quality);

ZKT_END_NAMESPACE
