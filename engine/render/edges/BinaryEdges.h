// Stroked outline maps: a channel map of an image is cut at a level,
// softened, cut again, its edges found with a 3 x 3 kernel and grown by a
// number of passes, and the edges stroked by repeated smoothing passes of a
// fixed, fractional or per-pixel width.
#pragma once

#include "ZktConfig.h"
#include "image/ConvolutionChannel.h"
#include "jobs/HostDependent.h"
#include "render/filters/Convolution.h"
#include "zktport/MacTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class PixWorld;
class ProcessMap;

// The channel value that takes the caller's map as the input.
constexpr ConvolutionChannel kBinaryEdgesMapInput = ConvolutionChannel(5);

struct BinaryEdgesDataBlock {
    SInt32 reserved0 = 0, reserved1 = 0; // not read
    float preBlur = 0;                   // radius of the softening
    ConvolutionChannel channel = kConvolutionAlpha;
    SInt32 edgeKernel = 0; // BoxConvolution type
    SInt32 edgeLevel = 0;  // 8-bit scale
    float shadowWidth = 0; // signed: growing passes and their direction
    float minWidth = 0;
    float maxWidth = 0;
    SInt32 strokeKernel = 0;            // BoxConvolution type
    float reserved2 = 0, reserved3 = 0; // not read
    float initStrokeLevel = 0;
    SInt32 strokeClip = 0;     // ceiling of the stroke values between passes
    SInt32 channelLevel = 0;   // 8-bit scale
    UInt32 extractChannel = 0; // flag
    BlurQuality preBlurQuality = eGaussianLow;
    float preBlurIterations = 0;
    float preBlurGamma = 0;
    float preBlurBlack = 0;      // 8-bit scale
    float preBlurWhite = 0;      // 8-bit scale
    UInt32 stopAfterPreBlur = 0; // flag
    SInt32 initStrokeFirst = 0;
    SInt32 initStrokeSecond = 0;
};

// The cartoon edges the light maps draw from: a stroke width of
// scale x thickness / 50 (and a thousandth), strokeLevel on the 0..100
// scale, over the given channel softened by preBlur; the first two words
// keep the extractor's own defaults.
BinaryEdgesDataBlock CartoonEdgesBlock(float preBlur, ConvolutionChannel channel, float scale,
                                       float thickness, float strokeLevel, float threshold,
                                       float preBlurIterations);

class BinaryEdges : public HostDependent {
public:
    // widthMap (borrowed, may be null): per-pixel stroke width on 0..1024,
    // or the input itself when the channel is kBinaryEdgesMapInput.
    BinaryEdges(Host* host, const BinaryEdgesDataBlock& settings, ProcessMap* widthMap);
    ~BinaryEdges() override;
    // The maps are owned once.
    BinaryEdges(const BinaryEdges&) = delete;
    BinaryEdges& operator=(const BinaryEdges&) = delete;

    // The whole pipeline, once per object. True when it stopped early: a
    // user abort, or a map input that is no channel map of the image's
    // size. Throws paramErr, with its reason, for a kernel type outside
    // 0..8, a stroke width below 0, or a width that is not a number or
    // beyond 4096 pixels.
    bool MakeEdgesAndStroke(const PixWorld& image);
    // Stroke levels, owned by this object.
    ChannelProcessMap* GetOutput() const { return fOutput; }
    void CleanUp();

    SInt32 GetMapCount() const { return fMapCount; }
    bool IsVariableWidth() const { return fVariableWidth; }
    SInt32 GetMinWhole() const { return fMinWhole; }
    SInt32 GetMaxWhole() const { return fMaxWhole; }

private:
    // out = the stroke passes of the width map's widths, mixed.
    bool MixStrokeMaps(ChannelProcessMap* out);

    SInt32 fMapCount = 4;
    ChannelProcessMap** fMaps = nullptr;
    ChannelProcessMap* fOutput = nullptr;
    BinaryEdgesDataBlock fData;
    ProcessMap* fWidthMap = nullptr;
    ChannelProcessMap** fStrokeMaps = nullptr;
    bool fVariableWidth = false;
    // Why the widths given are refused; empty when they are usable.
    std::string fWidthRefusal;
    float fSmallest = 0;
    float fLargest = 0;
    SInt32 fMinWhole = 0;
    SInt32 fMaxWhole = 1;
};

ZKT_END_NAMESPACE
