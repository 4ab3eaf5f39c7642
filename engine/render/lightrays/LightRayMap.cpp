#include "LightRayMap.h"

#include "RayFixedPoint.h"

#include "foundation/FloatToInt.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "image/ProcessMapRows.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/StretchScales.h"
#include "render/edges/EdgeProcessor.h"
#include "render/lightrays/CarriedColors.h"
#include "platform/ProcessTimer.h"
#include "render/lighting/LightNoise.h"
#include "render/noise/NoiseProcessMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

ZKT_BEGIN_NAMESPACE

using namespace lightrays;

namespace {

// A centre the settings put at no number or at infinity (far pixel aspects
// and sizes) lies at the frame's origin or far outside it.
float FiniteCentre(float c) {
    if (std::isnan(c))
        return 0.0f;
    return std::clamp(c, -1.0e9f, 1.0e9f);
}

// Edge mode of the cartoon-edge sources, 0 for the others.
ConvolutionChannel EdgeMode(UInt8 from) {
    switch (from) {
    case 3:
        return ConvolutionChannel(1);
    case 12:
        return ConvolutionChannel(2);
    case 13:
        return ConvolutionChannel(3);
    case 14:
        return ConvolutionChannel(4);
    case 19:
        return ConvolutionChannel(5);
    default:
        return ConvolutionChannel(0);
    }
}

// Convolution channel of the edge-light sources.
ConvolutionChannel EdgeLightChannel(UInt8 from) {
    switch (from) {
    case 5:
        return ConvolutionChannel(1);
    case 15:
        return ConvolutionChannel(2);
    case 16:
        return ConvolutionChannel(3);
    case 17:
        return ConvolutionChannel(4);
    case 18:
        return ConvolutionChannel(5);
    default:
        return ConvolutionChannel(0);
    }
}

// A developer timer of one source-map step, only under its test switch.
std::unique_ptr<ProcessTimer> StepTimer(SInt32 kind, const char* name) {
    if (gLensFlareTestParms[kStepTimingParm] != kind)
        return nullptr;
    return std::make_unique<ProcessTimer>(name);
}

constexpr SInt32 kTimeSourceSteps = 3;
constexpr SInt32 kTimeEdgeLightBlur = 4;

} // namespace

LightRayMap::LightRayMap(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                         const PixWorld& destination, ChannelProcessMap* pixelChooserMap,
                         const PixWorld* colorSource, NoiseProcessMap* noiseMap,
                         const ShortRect* area, const LongPoint* offset)
    : BaseRenderer(host, *keyFrame), mDestination(const_cast<PixWorld*>(&destination)),
      mSource(const_cast<PixWorld*>(&source)), mColorSource(colorSource),
      mPixelChooserMap(pixelChooserMap), mNoiseMap(noiseMap) {
    try {
        mHoldoutByDistance = GetOption(kHoldoutByDistance) != 0;
        const uint32_t limits = GetOption(kInfluenceLimits);
        mInfluenceRemap = limits == 1;
        mInfluenceScale = limits == 2;
        if (offset != nullptr) {
            mOffsetX = offset->h;
            mOffsetY = offset->v;
        }
        if (mPixelChooserMap != nullptr) {
            switch (GetOption(kPixelChooserTarget)) {
            case 0:
                mOutputMask = mPixelChooserMap;
                break;
            case 2:
                mLightSourceMask = mPixelChooserMap;
                break;
            case 3:
                mMaskPersistence = true;
                break;
            case 4:
                mMaskPersistence = mMaskInverted = true;
                break;
            default:
                break;
            }
        }
        if (mNoiseMap != nullptr) {
            const uint32_t affects = GetOption(kNoiseTarget);
            mNoiseOnSource = affects == 1;
            mNoiseOnPersistence = affects == 2;
            mNoiseOnOutput = affects == 3;
        }

        float W = source.GetImage() != nullptr ? float(source.Width()) : 0.0f;
        float H = source.GetImage() != nullptr ? float(source.Height()) : 0.0f;
        if (area != nullptr) {
            W = float(area->right - area->left);
            H = float(area->bottom - area->top);
        }
        mWidth = destination.GetImage() != nullptr ? destination.Width() : 0;
        mHeight = destination.GetImage() != nullptr ? destination.Height() : 0;
        const ShortRect destRect = host->GetDestRect();
        const long destW = destRect.right - destRect.left;
        mPersistencePower = destW > 0
                                ? (unsigned long)std::max(
                                      0, RoundHalfAwayToSInt32(host->GetAspectX() / float(destW)))
                                : 1;
        mRipple = UInt8(GetOption(kRipple));

        const float S = W / 100.0f * host->GetPixelAspect();
        mCenterX = FiniteCentre(W * GetParam(kLightSourceX) + float(mOffsetX));
        mCenterY = FiniteCentre(H * GetParam(kLightSourceY) + float(mOffsetY));

        mOutputThreshold = RoundHalfAwayToSInt32(double(GetParam(kLightThreshold)) * 20.48);
        mSourceThreshold = RoundHalfAwayToSInt32(double(GetParam(kSourceThreshold)) * 327.68);

        mConstantPercent = GetParam(kRayLength);
        mIntensity = GetParam(kIntensity) / 100.0f;
        mOutputGain = TruncToSInt32(mIntensity * 256.0f);
        mMinInfluence = GetParam(kMinimumInfluence) / 1000.0f;
        mMinInfluence2 =
            mMinInfluence + (1.0f - mMinInfluence) * GetParam(kSecondMinInfluence) / 1000.0f;
        mInfluenceMax = 1.0f - mMinInfluence;
        mInfluenceMin = 1.0f - mMinInfluence2;

        const float offsetRadius = S * GetParam(kOffsetRadius);
        float outside = S * GetParam(kOutsideRadius) + offsetRadius;
        mHoldoutRadius = S * GetParam(kHoldoutRadius);
        float end = S * GetParam(kOutsideBlend) + outside;
        end = std::max(end, 0.0f);
        outside = std::max(outside, 0.0f);

        mBiasAmount = GetParam(kExtendRays) / 100.0f;
        mDirectionalLimit = Fixed16(double(GetParam(kDirectionalLimit) / 100.0f));
        mDirectionalClamp = mDirectionalLimit < 0 || mDirectionalLimit > 65536;
        mHVBias = GetParam(kHVBias) / 100.0f;
        mDirectionalTuning = TruncToSInt32(GetParam(kDirectionalTuning) / 100.0f * 256.0f);

        mHoldoutRadius2 = mHoldoutRadius * mHoldoutRadius;
        mOutsideBlend = outside * outside;
        mOutsideRadius = end * end;
        mCurveScale = mConstantPercent * mConstantPercent;

        float r = S * GetParam(kInsideRadius) + offsetRadius;
        if (!(r > 0))
            r = 0;
        mInsideRadius = r * r;
        const float b = r - S * GetParam(kInsideBlend);
        mInsideBlend = b >= 0 ? b * b : -(b * b);
        if (GetOption(kRadialMatteOn) == 0) {
            mInsideBlend = 0;
            mOutsideBlend = 1.0e20f;
            mOutsideRadius = 1.0e20f;
            mInsideRadius = 0;
        }

        mLightFrom = UInt8(GetOption(kLightFrom));
        const uint32_t curve = GetOption(kAttenuation);
        mCurveType = UInt8(curve >= 7 && curve <= 9 ? 13 : curve >= 10 && curve <= 12 ? 14 : curve);
        mTableModulation = UInt8(GetOption(kTableModulation));
        if (mCurveType == 13 || mCurveType == 14)
            mTableModulation = 0;
        mTableGain = GetParam(kTableGain) / 100.0f;
        switch (mTableModulation) {
        case 3:
            mTableGain = 2, mTableMode = 1;
            break;
        case 4:
            mTableGain = 2, mTableMode = 2;
            break;
        case 5:
            mTableGain = 4, mTableMode = 1;
            break;
        case 6:
            mTableGain = 4, mTableMode = 2;
            break;
        case 7:
            mTableGain = 8, mTableMode = 1;
            break;
        case 8:
            mTableGain = 8, mTableMode = 2;
            break;
        default:
            mTableMode = 0;
            break;
        }
        mTableScale1 = GetParam(kTableScale) / 100.0f;
        mTableScale2 = mTableScale1 * mTableScale1;

        mBiasOn = UInt8(GetOption(kAttenuationBias));
        mDirectionalMode = UInt8(GetOption(kDirectionalMode));
        mSmoothDetails = S * GetParam(kSmoothDetails);
        mEdgeIntensity = GetParam(kThicknessIntensity);

        mUsesBinaryEdges = mLightFrom == 3 || mLightFrom == 4 || mLightFrom == 12 ||
                           mLightFrom == 13 || mLightFrom == 14 || mLightFrom == 19;
        mEdgesBlock = CartoonEdgesBlock(mSmoothDetails, EdgeMode(mLightFrom), S,
                                        GetParam(kThicknessIntensity), GetParam(kEdgeStrokeLevel),
                                        GetParam(kCartoonThreshold), 1.0f);

        mEdgeBloom = S * GetParam(kEdgeBloom);
        mUsesLightEdges =
            mLightFrom == 5 || mLightFrom == 6 || (mLightFrom >= 15 && mLightFrom <= 18);
        if (mUsesLightEdges)
            mLightEdges = new EdgeLighting(host, GetKeyFrame(), source, source.Box(),
                                           kEdgeFilterLightRayMaps);

        mProcNoiseAmount = GetParam(kTextureAmount) / 40.0f;
        mProcNoiseCenter = GetParam(kTextureBias) / 200.0f;
        const float r1 = host->GetPixelAspect() * W * GetParam(kTextureRadius) / 100.0f;
        const float r2 = r1 + host->GetPixelAspect() * W * GetParam(kTextureFalloff) / 100.0f;
        mProcNoiseFadeStart = r1 * r1;
        mProcNoiseEnd = r2 * r2;
        mProcNoiseFadeLength = mProcNoiseEnd - mProcNoiseFadeStart;

        mNoiseIntensity = GetParam(kNoiseStrength) / 100.0f;
        mNoiseScale = mNoiseIntensity / (GetOption(kSignedNoise) != 0 ? 2048.0f : 4096.0f);

        mCenterXFixed = TruncToSInt32(std::clamp(mCenterX * 256.0f, -2.0e9f, 2.0e9f));
        mCenterYFixed = TruncToSInt32(std::clamp(mCenterY * 256.0f, -2.0e9f, 2.0e9f));
        mDistNorm = W * W;
        ConvertStretch(GetParam(kAspect), mStretchX, mStretchY, host);
        mFieldRendering = host->GetFieldRendering();
        if (mFieldRendering)
            mStretchY *= 0.5f;
    } catch (...) {
        ReleaseAll();
        throw;
    }
}

LightRayMap::~LightRayMap() {
    ReleaseAll();
}

void LightRayMap::ReleaseAll() {
    delete mChannelMap;
    mChannelMap = nullptr;
    delete mBinaryEdges;
    mBinaryEdges = nullptr;
    delete mLightEdges;
    mLightEdges = nullptr;
    mSourceMap = nullptr;
    delete[] mColorSourceRows;
    mColorSourceRows = nullptr;
    delete[] mColumnDist;
    delete[] mColumnDist2;
    delete[] mRowDist;
    delete[] mRowDist2;
    mColumnDist = mColumnDist2 = mRowDist = mRowDist2 = nullptr;
}

void LightRayMap::MakeSourceMap() {
    Host* host = GetHost();
    if (mUsesBinaryEdges) {
        mBinaryEdges = new BinaryEdges(host, mEdgesBlock, mPixelChooserMap);
        {
            auto t = StepTimer(kTimeSourceSteps, "MakeEdgesAndStroke");
            mBinaryEdges->MakeEdgesAndStroke(*mSource);
        }
        mSourceMap = mBinaryEdges->GetOutput();
        if (host->ProgressReport(0, 0) || mSourceMap == nullptr)
            return;
        if (mEdgeBloom != 0) {
            auto t = StepTimer(kTimeSourceSteps, "Post Blur");
            mSourceMap->BlurMap(mEdgeBloom, host, false, 2048);
        }
        mSourceMap->ShiftAndClip(7, 0xFFFF);
        if (mLightSourceMask != nullptr) {
            auto t = StepTimer(kTimeSourceSteps, "Scale");
            mLightSourceMask->ScaleProcessMap(mSourceMap);
        }
    } else if (mUsesLightEdges) {
        {
            auto t = StepTimer(kTimeSourceSteps, "mLightEdges->RenderProcessMap");
            mSourceMap = mLightEdges->RenderProcessMap(
                *mSource, mSmoothDetails * 0.25f, EdgeLightChannel(mLightFrom), mEdgeIntensity,
                mLightFrom == 18 ? mPixelChooserMap : nullptr);
        }
        if (host->ProgressReport(0, 0) || mSourceMap == nullptr)
            return;
        mSourceMap->ScaleAndClip(UInt32(std::max(0.0f, std::trunc(mEdgeIntensity))), 0xFFFF);
        if (mEdgeBloom != 0) {
            std::unique_ptr<ProcessTimer> t = StepTimer(kTimeSourceSteps, "Post Blur");
            if (gLensFlareTestParms[kStepTimingParm] == kTimeEdgeLightBlur) {
                const std::string name =
                    "Post Blur    " + std::to_string(std::abs(gLensFlareTestParms[2] % 10));
                t = std::make_unique<ProcessTimer>(name.c_str());
            }
            mSourceMap->BlurMap(float(double(mEdgeBloom * 0.25f) * double(1.35f)), host, false,
                                0xFFFF);
        }
        if (mLightSourceMask != nullptr) {
            auto t = StepTimer(kTimeSourceSteps, "Scale");
            mLightSourceMask->ScaleProcessMap(mSourceMap);
        }
    } else {
        mChannelMap = new ProcessMap(SInt32(mHeight), SInt32(mWidth), host->GetFieldRendering(),
                                     true, kProcessMapLevels);
        mChannelMap->SetContext(host);
        ZeroMapRows(*mChannelMap, host);
        if (mLightFrom == 11) {
            // Without a chooser there is no light to take: the map stays 0.
            if (mPixelChooserMap != nullptr)
                mChannelMap->CopyShiftLeftAndClip(mPixelChooserMap, 6, 0xFFFF);
        } else if (mLightFrom <= 10 && mSource->GetImage() != nullptr) {
            static constexpr ProcessMapChannel kChannels[11] = {
                kMapChannelLuminanceTimesAlpha,
                kMapChannelLuminance,
                kMapChannelAlpha,
                kMapChannelLuminanceTimesAlpha,
                kMapChannelLuminanceTimesAlpha,
                kMapChannelLuminanceTimesAlpha,
                kMapChannelLuminanceTimesAlpha,
                kMapChannelRedTimesAlpha,
                kMapChannelGreenTimesAlpha,
                kMapChannelBlueTimesAlpha,
                kMapChannelInvertedLuminanceTimesAlpha};
            mChannelMap->MakeChannelMap(*mSource, kChannels[mLightFrom], mLightSourceMask, nullptr,
                                        10);
        }
        mSourceMap = mChannelMap;
    }
    if (mSourceThreshold != 0 && mSourceMap != nullptr)
        mSourceMap->SubtractNonNegative(SInt32(mSourceThreshold));
}

long LightRayMap::NoiseAt(long row, long col) const {
    if (mNoiseMap == nullptr || !mNoiseMap->IsValid() || mNoiseMap->Height() <= 0 ||
        mNoiseMap->Width() <= 0)
        return 0;
    // Clamped at both ends: positions from a far centre lie above or left of
    // the map too.
    return mNoiseMap->MapValue(SInt32(std::clamp<long>(row, 0, mNoiseMap->Height() - 1)),
                               SInt32(std::clamp<long>(col, 0, mNoiseMap->Width() - 1)));
}

void LightRayMap::GainedCornerLights(const ProcessMap& corners, long row, long col, SInt32 count,
                                     long gain, UInt32* out) {
    const SInt32* top = corners[int(row)] + col;
    const SInt32* bottom = corners[int(row + 1)] + col;
    const uint64_t g = uint64_t(std::max<long>(gain, 0));
    for (SInt32 i = 0; i < count; ++i) {
        UInt32 s = UInt32(top[i]) + UInt32(top[i + 1]) + UInt32(bottom[i]) + UInt32(bottom[i + 1]);
        if (s != 0)
            s += 256;
        // Saturating rather than wrapping: a huge gain must not turn light dark.
        out[i] = UInt32(std::min<uint64_t>(uint64_t(s) * g, 0xFFFFFFFFu));
    }
}

void LightRayMap::ApplyNoiseToLightIntensity(long row, long col, UInt32& value) const {
    if (!mNoiseOnOutput)
        return;
    const long n = NoiseAt(row, col);
    if (n == 0)
        return;
    value = UInt32(NoiseModulatedLight(float(n) * mNoiseScale, value));
}

void LightRayMap::FinishLightValues(long row, long col, SInt32 count, UInt32* values,
                                    int matteShift) const {
    if (mNoiseOnOutput)
        for (SInt32 i = 0; i < count; ++i)
            ApplyNoiseToLightIntensity(row, col + i, values[i]);
    const ChannelProcessMap* mask = mOutputMask;
    if (mask != nullptr && (mask->Height() <= 0 || mask->Width() <= 0))
        mask = nullptr;
    // A matte smaller than the image repeats its last row and column.
    const bool inside = mask != nullptr && row < mask->Height() && col + count <= mask->Width();
    const SInt32* matte = inside ? (*mask)[int(row)] + col : nullptr;
    const int64_t threshold = mOutputThreshold;
    for (SInt32 i = 0; i < count; ++i) {
        UInt32 s = values[i] >> matteShift;
        if (mask != nullptr) {
            const SInt32 raw =
                inside ? matte[i]
                       : mask->MapValue(SInt32(std::min<long>(row, mask->Height() - 1)),
                                        SInt32(std::min<long>(col + i, mask->Width() - 1)));
            const SInt32 m = std::clamp<SInt32>(raw, 0, 1024);
            if (m == 0)
                s = 0;
            else if (m != 1024)
                s = UInt32((uint64_t(s) * UInt32(m)) >> 10);
        }
        const int64_t v = int64_t(s) - threshold;
        values[i] = v <= 0 ? 0 : UInt32(std::min<int64_t>(v, 0xFFFFFFFF));
    }
}

unsigned long LightRayMap::SourceIntensity(long row, long col) const {
    const ProcessMap* map = mSourceMap;
    if (map == nullptr || map->Height() <= 0 || map->Width() <= 0)
        return 0;
    const long h = map->Height(), w = map->Width();
    // Clamped before the step back, so that a far position cannot wrap.
    const SInt32 r0 = SInt32(std::clamp(row, 1L, h) - 1), r1 = SInt32(std::clamp(row, 0L, h - 1));
    const SInt32 c0 = SInt32(std::clamp(col, 1L, w) - 1), c1 = SInt32(std::clamp(col, 0L, w - 1));
    const int64_t sum = int64_t(map->MapValue(r0, c0)) + map->MapValue(r0, c1) +
                        map->MapValue(r1, c0) + map->MapValue(r1, c1);
    const long n = mNoiseOnSource ? NoiseAt(row, col) : 0;
    if (n == 0)
        return (unsigned long)(sum >> 3);
    const float f = float(n) * mNoiseScale;
    if (f <= 0) {
        const float g = std::min(-f, 1.0f);
        const int64_t t = TruncToSInt64(double(sum) * double(g + 1.0f));
        return t < 0x40008 ? (unsigned long)(t >> 3) : 0x8000ul;
    }
    const float g = std::min(f, 1.0f);
    return (unsigned long)(TruncToSInt64(double(1.0f - g) * double(sum)) >> 3);
}

long LightRayMap::StoreWindowed(long row, long col, float d2, long light) {
    int64_t L = light;
    if (d2 > mOutsideBlend) {
        if (d2 > mOutsideRadius)
            L = 0;
        else
            L = (L * Fixed16(double((mOutsideRadius - d2) / (mOutsideRadius - mOutsideBlend)))) >>
                16;
    }
    if (d2 < mInsideRadius && L != 0) {
        long f = 0;
        if (mInsideBlend != mInsideRadius)
            f = std::max(0L, Fixed16(double((d2 - mInsideBlend) / (mInsideRadius - mInsideBlend))));
        L = (L * f) >> 16;
    }
    mLightMap->SetMapValue(SInt32(row), SInt32(col), SInt32(L));
    return long(L);
}

void LightRayMap::SampleColorSource(Pix64& out, long row, long col) const {
    const long h = mColorSource->Height(), w = mColorSource->Width();
    const long r0 = std::clamp(row - 1, 0L, h - 1), r1 = std::clamp(row, 0L, h - 1);
    const long c0 = std::clamp(col - 1, 0L, w - 1), c1 = std::clamp(col, 0L, w - 1);
    Mix4PixelsEvenly(out, mColorSourceRows[r0][c0], mColorSourceRows[r0][c1],
                     mColorSourceRows[r1][c0], mColorSourceRows[r1][c1]);
}

void LightRayMap::ApplyBias(long prev, long source, float& a, float amount) const {
    const float d = float(source) / 32768.0f - float(prev) / 32768.0f;
    switch (mBiasOn) {
    case 1:
        if ((amount > 0 && d > 0) || (amount < 0 && d < 0))
            a = a * std::clamp(1.0f - d * amount, 0.0f, 1.0f);
        break;
    case 2:
        a = std::clamp((1.0f - d * amount) * a, 0.0f, 1.0f);
        break;
    case 3: {
        const float e = float(std::labs(source - 0x4000)) / 32768.0f -
                        float(std::labs(prev - 0x4000)) / 32768.0f;
        a = std::clamp((1.0f - e * amount) * a, 0.0f, 1.0f);
        break;
    }
    default:
        break;
    }
}

void LightRayMap::SetAttenuationTable(float* table, long n) {
    mAttenuationTable = table;
    mTableCount = n;
    mTableCount2 = n * n;
    mTableLast = n - 1;
}

void LightRayMap::SetViewMode(UInt8 mode) {
    mShowPersistence = mode == 1 || mode == 3;
    mShowFinalPersistence = mode == 2 || mode == 4;
}

void LightRayMap::GetRowOffset(long row, float& dy, float& dy2) const {
    dy = float(row) - mCenterY;
    dy2 = dy * dy;
    if (mFieldRendering) {
        dy *= 2.0f;
        dy2 *= 4.0f;
    }
}

void LightRayMap::GetRowOffsetFixed(long row, long& dy, long& dy2) const {
    dy = row * 256 - mCenterYFixed;
    const long q = dy >> 4;
    dy2 = q * q;
    if (mFieldRendering) {
        dy *= 2;
        dy2 *= 4;
    }
}

ZKT_END_NAMESPACE
