// Frame blending along time: the frames of one layer around a source time,
// each with an integer weight, blended into one image. Every pixel of the
// result is the alpha-weighted mean colour of the frames at that pixel; its
// alpha is the frames' alpha averaged over the whole kernel, so a frame
// that was never added counts as transparent.
//
// Two windows: the centred one (a Gaussian around a fractional source time,
// widened with the playback speed) and the stepped one of the Temporal Blur
// effect (a reach in frames, a separation between frames, an offset, a
// direction, a Gaussian or flat shape, falloff and spread). A per-pixel bias
// (by a channel's level or its distance from mid-grey) and a threshold
// toward a reference image refine either.
//
// Calling order: construct; AllocateSums with the output's box; for k from
// 0 to GetFrameCount() - 1 fetch frame FrameForIndex(k) and AddFrame it,
// stopping when it answers true (the user's cancel); Finish unless
// cancelled.
//
// The plain sums are 32 bits wide (half the memory each frame's pass reads
// and writes): no kernel the window can hold makes them wrap, each entry
// being added once. The bias sums are 64 bits wide.
#pragma once

#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "jobs/HostDependent.h"
#include "render/filters/Convolution.h"

#include <cstdint>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

struct TemporalBlurSettings {
    float amount = 0.0f;            // reach in frames
    bool lockToWholeFrames = false; // reach truncated to whole separation steps
    SInt32 separation = 1;          // frames between two gathered frames
    SInt32 offset = 0;              // from the current frame to the window's centre
    UInt8 direction = 0;            // 0 both ways, 1 later frames, 2 earlier frames
    UInt8 shape = 0;                // 0 Gaussian, else flat
    float spread = 0.0f;            // percent: where the Gaussian's peak lies
    float falloff = 20.0f;          // percent: how far the window reaches past the amount
    float threshold = 0.0f;         // 8-bit channel steps; 0 off
    UInt8 biasType = 0;             // 0 off, 1 channel, 2 contrast
    UInt8 biasChannel = 0;          // 0 luma, 1 alpha, 2 red, 3 green, 4 blue
    float biasAmount = 0.0f;        // percent; negative reverses the shape
};

class TemporalBlur : public HostDependent, protected Convolution {
public:
    // Entries of the bias table: one per 10-bit level (16 bits) or per value.
#if ZKT_IS_16BIT
    static constexpr SInt32 kBiasEntries = 1025;
#else
    static constexpr SInt32 kBiasEntries = 256;
#endif
    // The widest window: the kernel's room.
    static constexpr SInt32 kMaxFrames = ConvolutionKernel::kMaxTaps;

    // The centred window around centerTime (in frames): sigma is the
    // minimum (at least 0.05) below 100 % speed, minimum x |speed| / 100
    // above, capped so the window stays within kMaxFrames.
    TemporalBlur(Host* host, float minimumSigma, float centerTime, float speedPercent);
    // The stepped window of the Temporal Blur effect at currentFrame of a
    // layer of totalFrames; doubleRate doubles separation, offset and reach.
    TemporalBlur(Host* host, const TemporalBlurSettings& settings, SInt32 currentFrame,
                 SInt32 totalFrames, bool doubleRate);
    ~TemporalBlur() override;
    TemporalBlur(const TemporalBlur&) = delete;
    TemporalBlur& operator=(const TemporalBlur&) = delete;

    // The stepped window: false when there is nothing to blend (a window of
    // the centre frame alone, or no frame at all); the caller then shows
    // the source. The centred window is always active.
    bool IsActive() const {
        return fActive;
    }

    // A caller of the centred window may set the bias, the threshold and a
    // stepped numbering before AllocateSums.
    TemporalBlurSettings& Settings() {
        return fSettings;
    }
    const TemporalBlurSettings& Settings() const {
        return fSettings;
    }
    // The bias counts for types 1 and 2 only; any other type blends plainly.
    void SetBiasOn(bool on);
    bool BiasOn() const {
        return fBiasOn;
    }
    void SetSteppedWindow(SInt32 baseFrame, SInt32 earlierFrames, SInt32 separation);

    void AllocateSums(ShortRect bounds);
    SInt32 GetFrameCount() const {
        return fFrameCount;
    }
    SInt32 FrameForIndex(SInt32 k) const;
    // Adds frame with the weight of kernel entry k (resampled to the sums'
    // box when its own differs); true when the user cancelled.
    bool AddFrame(const PixWorld& frame, SInt32 k);
    // Writes the blend into dest, then pulls it toward reference by the
    // threshold; true when the user cancelled (dest partly written).
    bool Finish(const PixWorld& reference, PixWorld& dest);

    // The kernel's weights, frame by frame from entry 0, and their sum.
    std::vector<SInt32> Weights() const;
    SInt32 KernelSum() const {
        return fKernel.sum;
    }
    UInt32 Factor() const {
        return fFactor;
    }
    SInt32 RemainderTerm() const {
        return fRounding;
    }
    float Sigma() const {
        return fSigma;
    }
    const UInt32* BiasTable() const {
        return fBiasTable;
    }
    void BuildBiasTable(SInt32 weight);

private:
    struct WideSum {
        UInt32 alpha, red, green, blue;
    };
    struct BiasSum {
        UInt64 red, green, blue, alpha, weightTotal, coverage;
    };

    void BuildKernel();
    void ComputeWeights();
    void PrepareNormalisation();
    SInt32 Weight(SInt32 k) const;
    void ResolvePixel(const WideSum& sum, EnginePixel& out) const;
    static void ResolveBias(const BiasSum& sum, EnginePixel& out);

    ShortRect fBounds;
    bool fCenteredWindow = true;
    bool fIndexFromBase = false;
    SInt32 fFirstFrame = 0;
    TemporalBlurSettings fSettings;
    float fCenterTime = 0.0f;
    ConvolutionKernel fKernel;
    // Filled with zeros in bands by AllocateSums (one of them, by the bias).
    // Frame-sized: whole pages, kept by the system for the next render.
    struct PagesFree {
        void operator()(void* sums) const;
    };
    std::unique_ptr<WideSum[], PagesFree> fPlainSums;
    std::unique_ptr<BiasSum[], PagesFree> fBiasSums;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    float fSigma = 0.0f;
    float fPeakWeight = 100.0f;
    // The stepped window.
    SInt32 fBaseFrame = 0; // the centre frame
    SInt32 fEarlierFrames = 0;
    SInt32 fLaterFrames = 0;
    SInt32 fCurrentFrame = 0;
    SInt32 fTotalFrames = 0;
    float fReach = 0.0f;
    bool fActive = true;
    SInt32 fFrameCount = 0;
    SInt64 fWeightAdded = 0; // the weights added into the plain sums so far
    UInt32 fBiasTable[kBiasEntries] = {};
    bool fBiasOn = false;
};

ZKT_END_NAMESPACE
