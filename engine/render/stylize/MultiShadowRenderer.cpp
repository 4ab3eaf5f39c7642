/*
 * Casts the enabled shadows of one source into a destination and lays the source over them. One
 * channel map is made from the source and shared by the shadows. For each enabled one, a small
 * keyframe folds the master settings into its own, a drop shadow renders into a map, and that map
 * is filled with colour. The first shadow drawn is filled straight into the destination; later
 * ones go through a work image and are mixed onto what is there. An abort is polled between the
 * steps and ends the render early with true.
 */
#include "MultiShadowRenderer.h"

#include "DropShadowRenderer.h"
#include "foundation/FloatToInt.h"
#include "image/ImageCompositing.h"
#include "image/OffsetPixMaps.h"
#include "image/RGBMix.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/noise/NoiseProcessMap.h"

#include <algorithm>
#include <functional>
#include <map>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr uint32_t kFromChannel = 0x6B0002;
constexpr uint32_t kMasterDistance = 0x6B0003;
constexpr uint32_t kMasterIntensity = 0x6B0004;
constexpr uint32_t kMasterSoftness = 0x6B0005;
constexpr uint32_t kMasterAngle = 0x6B0006;
constexpr uint32_t kSourceApplyMode = 0x6B0007;
constexpr uint32_t kSourceApplyMix = 0x6B0008;
constexpr uint32_t kShadowOn = 0x6B000A;
constexpr uint32_t kShadowDistance = 0x6B000C;
constexpr uint32_t kShadowIntensity = 0x6B000D;
constexpr uint32_t kShadowSoftness = 0x6B000E;
constexpr uint32_t kShadowColor = 0x6B000F;
constexpr uint32_t kShadowAngle = 0x6B0012;
constexpr uint32_t kShadowApplyMode = 0x6B0013;
constexpr uint32_t kShadowApplyMix = 0x6B0014;
constexpr uint32_t kMasterGamma = 0x6B0017;
constexpr uint32_t kBlurQuality = 0x6B0018;
constexpr uint32_t kShadowGamma = 0x6B0019;
constexpr uint32_t kSourceOpacity = 0x6B001B;
constexpr uint32_t kCartoonThreshold = 0x6B001C;
constexpr uint32_t kEdgeThickness = 0x6B001D;
constexpr uint32_t kEdgePreBlur = 0x6B001F;
constexpr uint32_t kEdgePostBlur = 0x6B0020;
constexpr uint32_t kNoiseOn = 0x6B0023;
constexpr uint32_t kNoiseDensity = 0x6B0026;
constexpr uint32_t kNoiseBlur = 0x6B0027;
constexpr uint32_t kNoiseSeed = 0x6B002A;
constexpr uint32_t kNoiseAutoAnimate = 0x6B002B;
constexpr uint32_t kNoiseMasterIntensity = 0x6B0028;
constexpr uint32_t kShadowNoise = 0x6B0029;
// Distance between the ids of the same setting in neighbouring shadows. The kShadow ids above
// belong to shadow 0, so shadow 2 reads its softness at 0x6B000E + 2 * 0x1000 = 0x6B200E. Master,
// source, edge and general noise ids are read without it.
constexpr uint32_t kShadowStride = 0x1000;

// What a drop shadow reads: intensity, distance, angle and softness of one
// shadow; horizontal scale and layer opacity at their defaults of 100.
constexpr uint32_t kDropHorizontalScale = 1;
constexpr uint32_t kDropLayerOpacity = 3;
constexpr uint32_t kDropIntensity = 14;
constexpr uint32_t kDropDistance = 15;
constexpr uint32_t kDropAngle = 16;
constexpr uint32_t kDropSoftness = 23;

// One shadow's settings over the effect's keyframe, which answers the rest.
class ShadowKeyFrame : public BaseKeyFrame {
public:
    // Holds a reference to the effect's keyframe, which must therefore outlive this object.
    explicit ShadowKeyFrame(BaseKeyFrame& effect) : fEffect(effect) {
        fValues[kDropHorizontalScale] = 100.0f;
        fValues[kDropLayerOpacity] = 100.0f;
    }
    // An id found in the map wins even when its value is 0; an id that was not set here falls
    // through to the effect.
    ParameterValue GetParamValue(uint32_t id) override {
        const auto it = fValues.find(id);
        return it != fValues.end() ? ParameterValue(it->second) : fEffect.GetParamValue(id);
    }
    // Writes go to the local map as floats, so preparing one shadow leaves the effect's keyframe
    // and the other shadows unchanged.
    void SetParamValue(uint32_t id, ParameterValue v) override { fValues[id] = v.GetFloat(); }

private:
    BaseKeyFrame& fEffect;
    std::map<uint32_t, float> fValues;
};

// Intensity, distance and softness treat the master as a percentage: a distance of 80 under a
// master of 50 becomes 80 * 50 / 100 = 40. Angles add instead, 30 and 15 giving 45, and the sum is
// not wrapped here.
void MakeSingleShadowKeyFrame(BaseKeyFrame& effect, ShadowKeyFrame& kf, int i) {
    const uint32_t d = kShadowStride * uint32_t(i);
    kf.SetParam(kDropIntensity,
                effect.GetParam(kShadowIntensity + d) * effect.GetParam(kMasterIntensity) / 100.0f);
    kf.SetParam(kDropDistance,
                effect.GetParam(kShadowDistance + d) * effect.GetParam(kMasterDistance) / 100.0f);
    kf.SetParam(kDropAngle, effect.GetParam(kShadowAngle + d) + effect.GetParam(kMasterAngle));
    kf.SetParam(kDropSoftness,
                effect.GetParam(kShadowSoftness + d) * effect.GetParam(kMasterSoftness) / 100.0f);
}

SInt32 Nearest(long double v) {
    return RoundHalfAwayToSInt32(v);
}

// The settings of the blends of this renderer; the rest stays 0.
CompositeDataBlock BlendBlock(UInt32 redMix, PixelApplyMode mode, UInt32 applyMix) {
    CompositeDataBlock b;
    b.fRedMix = redMix;
    b.fGreenMix = b.fBlueMix = 0;
    b.fMixApplyMode = mode;
    b.fMixToApplyMode = PixelApplyMode(0);
    b.fApplyMix = applyMix;
    b.fMixWithOriginal = 0;
    b.fIsVKFComposite = true;
    b.fMixBackFrontOpacity = 256;
    b.fRedGamma = b.fGreenGamma = b.fBlueGamma = 1.0f;
    b.fRedInputWhite = b.fGreenInputWhite = b.fBlueInputWhite = 255.0f;
    b.fGamma = 1.0f;
    b.fAlphaMode = eCompositeAlpha;
    b.fMixBackMax = 256.0f;
    b.fLayerMixMode = eMixLayerInFront;
    b.fMixBackType = eMixBackConstant;
    return b;
}

// The edges are 16 bits wide, so sizes are held to 0..32767 before the cast: 40000 becomes 32767
// instead of wrapping to a negative number. Height comes before width in the rectangle.
ShortRect SizeBox(SInt32 width, SInt32 height) {
    return ShortRect(0, 0, SInt16(std::clamp<SInt32>(height, 0, 32767)),
                     SInt16(std::clamp<SInt32>(width, 0, 32767)));
}

} // namespace

// Keeps the destination's address, which Render and ComputeAvoidClippingOffsets both use, so the
// destination must outlive the renderer. The source offset is copied and need not.
MultiShadowRenderer::MultiShadowRenderer(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix,
                                         const PixWorld& destination, const LongPoint* sourceOffset,
                                         float scale, const PixWorld** extraImages)
    : DVE(host, keyFrame, matrix, destination, false), fDestination(&destination), fScale(scale),
      fSourceOffset(sourceOffset != nullptr ? *sourceOffset : LongPoint()) {
    if (extraImages != nullptr)
        std::copy(extraImages, extraImages + kShadowCount, fExtraImages);
}

// Defined here and not in the header, where the types behind the owned map pointers are only
// declared and could not be deleted.
MultiShadowRenderer::~MultiShadowRenderer() = default;

bool MultiShadowRenderer::HasShadow(int i) {
    return GetOption(kShadowOn + kShadowStride * uint32_t(i)) != 0;
}

// Repeats the intensity formula of MakeSingleShadowKeyFrame. That one feeds the drop shadow, this
// one the opacity of the colour fill, so a change to either needs the other checked.
float MultiShadowRenderer::SingleShadowIntensity(int i) {
    return GetParam(kShadowIntensity + kShadowStride * uint32_t(i)) * GetParam(kMasterIntensity) /
           100.0f;
}

// A master gamma of 1 is neutral, since 1.5 + 1.0 - 1.0 stays 1.5. Low values of both can fall
// below zero, as 0.5 + 0.2 - 1.0 = -0.3 does, and are then held at 0.
float MultiShadowRenderer::SingleShadowGamma(int i) {
    const float g =
        GetParam(kShadowGamma + kShadowStride * uint32_t(i)) + GetParam(kMasterGamma) - 1.0f;
    return std::clamp(g, 0.0f, 5.0f);
}

// Without a host nothing can abort, and the render runs through.
bool MultiShadowRenderer::Aborted() {
    return GetHost() != nullptr && GetHost()->ProgressReport(0, 0);
}

// Takes the maximum side by side, so different shadows may decide different sides: top rooms of 10
// and 25 give 25, whatever their left rooms are. Shadows that are switched off ask for no room.
void MultiShadowRenderer::ComputeAvoidClippingOffsets(LongRect& margins) {
    margins = LongRect();
    for (int i = 0; i < kShadowCount; ++i) {
        if (!HasShadow(i))
            continue;
        ShadowKeyFrame kf(GetKeyFrame());
        MakeSingleShadowKeyFrame(GetKeyFrame(), kf, i);
        // The room of the pyramid blur, whatever quality renders.
        DropShadowRenderer shadow(GetHost(), kf, GetMatrix(), *fDestination, 256, nullptr, fScale,
                                  ePyramid, 1.0f);
        LongRect m;
        shadow.ComputeAvoidClippingOffsets(m, fScale);
        margins.top = std::max(margins.top, m.top);
        margins.left = std::max(margins.left, m.left);
        margins.bottom = std::max(margins.bottom, m.bottom);
        margins.right = std::max(margins.right, m.right);
    }
}

bool MultiShadowRenderer::Render(const PixWorld& source, SInt32 frame) {
    const PixWorld& dest = *fDestination;
    // One percent of the source's width, corrected by the pixel aspect. Blur and edge sizes are
    // multiplied by it so that they grow with the image: a width of 1920 at aspect 1 gives 19.2.
    const float s = float(source.Width()) / 100.0f * GetPixelAspect();
    fNoiseOn = GetOption(kNoiseOn) != 0 && GetParam(kNoiseMasterIntensity) != 0.0f;
    if (fNoiseOn) {
        // Signed, map-blurred noise; filled by the first shadow that uses it.
        NoiseProcessMapDataBlock block;
        block.blurAmount = s * GetParam(kNoiseBlur) / 5.0f;
        block.blurType = 5;
        block.signedValues = true;
        SInt32 seed = Nearest((long double)GetParam(kNoiseSeed));
        // Moves the seed with the frame so that the noise changes over time: seed 10 at frame 5
        // becomes 15.
        if (GetOption(kNoiseAutoAnimate) != 0)
            seed += frame;
        block.seed = UInt32(seed);
        block.density = GetParam(kNoiseDensity) / 100.0f;
        fNoiseMap = std::make_unique<NoiseProcessMap>(GetHost(), block, dest);
    }

    // Every shadow after the first fills all of it, as the copy of the
    // source into it does: its memory need not be zeroed first.
    std::unique_ptr<PixWorld> work = MakeWorkImageToOverwrite(dest.Box());
    const PixWorld& a = *work;

    ChannelMapDataBlock channel;
    channel.channel = UInt8(GetOption(kFromChannel) & 0xFF);
    // The small constant keeps the width above zero when the thickness is 0. With s at 19.2 and a
    // thickness of 5 the width is 19.2 * 5 * 0.02 + 0.001 = 1.921.
    channel.strokeWidth = s * GetParam(kEdgeThickness) * 0.02f + 0.001f;
    channel.edgeSize = s * GetParam(kEdgePreBlur);
    channel.blur = s * GetParam(kEdgePostBlur);
    channel.strokeLevel = GetParam(kEdgeThickness);
    channel.threshold = GetParam(kCartoonThreshold);
    // Zeroed first only where the channel leaves values unwritten.
    if (ProcessMapCompositor::ChannelMapWritesEveryValue(source.Height(), source.Width(), source,
                                                         channel))
        fChannelMap = std::make_unique<ProcessMapCompositor>(source.Height(), source.Width(), false,
                                                             ProcessMap::ToOverwrite{});
    else
        fChannelMap = std::make_unique<ProcessMapCompositor>(source.Height(), source.Width(), false,
                                                             GetHost());
    fChannelMap->MakeChannelMap(GetHost(), source, channel, nullptr);
    if (Aborted())
        return true;

    // The space left around the source within the destination. A source 60 high placed at row 10
    // of a destination 100 high has 10 above and 30 below; a side goes negative where the source
    // reaches past the destination.
    fSourceMargins.top = fSourceOffset.v;
    fSourceMargins.left = fSourceOffset.h;
    fSourceMargins.bottom = dest.Height() - fSourceOffset.v - source.Height();
    fSourceMargins.right = dest.Width() - fSourceOffset.h - source.Width();
    const BlurQuality quality = BlurQuality(GetOption(kBlurQuality));
    const bool sameBox = source.Box() == dest.Box();
    bool firstDone = false;

    // Runs from the highest index down, so shadow 0 is laid on last and ends above the others,
    // just beneath the source.
    for (int i = kShadowCount - 1; i >= 0; --i) {
        if (!HasShadow(i))
            continue;
        const uint32_t d = kShadowStride * uint32_t(i);
        const PixWorld& target = firstDone ? a : dest;
        ShadowKeyFrame kf(GetKeyFrame());
        MakeSingleShadowKeyFrame(GetKeyFrame(), kf, i);
        // M: the room the shadow needs around the source; N places that
        // larger area in the destination.
        LongRect m, n;
        if (!sameBox) {
            // Measured with the pyramid blur, as ComputeAvoidClippingOffsets does, although the
            // shadow itself is rendered with the chosen quality.
            DropShadowRenderer room(GetHost(), kf, GetMatrix(), source, 256, nullptr, fScale,
                                    ePyramid, 1.0f);
            room.ComputeAvoidClippingOffsets(m, fScale);
            // With 50 rows above the source and 20 needed by the shadow, the map starts at row 30
            // of the destination. If the shadow needs 70, it starts at -20, above the
            // destination's top edge.
            n.top = fSourceMargins.top - m.top;
            n.left = fSourceMargins.left - m.left;
            n.bottom = fSourceMargins.bottom - m.bottom;
            n.right = fSourceMargins.right - m.right;
        }
        // The shadow renders into its map: its image gives only the size,
        // and its pixels are never read.
        std::unique_ptr<PixWorld> shadowImage = MakeWorkImageToOverwrite(
            SizeBox(source.Width() + m.left + m.right, source.Height() + m.top + m.bottom));
        // The shadow's render writes every value of its map, in bands.
        fShadowMap = std::make_unique<ProcessMapCompositor>(
            shadowImage->Height(), shadowImage->Width(), false, ProcessMap::ToOverwrite{});
        // Where the source sits inside the enlarged shadow image: in from the left and top by the
        // shadow's own room.
        const LongPoint at{m.left, m.top};
        DropShadowRenderer shadow(GetHost(), kf, GetMatrix(), *shadowImage, 256, &at, fScale,
                                  quality, 1.0f);
        if (Aborted())
            return true;
        shadow.Render(source, fShadowMap.get(), fChannelMap.get());
        if (Aborted())
            return true;

        const Pix32 colour = GetParamPix32(kShadowColor + d);
        // Turns percent into the 256 scale: 50 gives 128 and 100 gives 256. Negative results are
        // held at 0, while values above 256 pass on unchanged.
        const UInt32 opacity =
            UInt32(std::max<SInt32>(Nearest((long double)SingleShadowIntensity(i) * 2.56L), 0));
        // The noise is made late, so shadows drawn earlier with a noise of 0 are handed an
        // unfilled map, together with a noise amount of 0.
        if (fNoiseOn && !fNoiseMade && GetParam(kShadowNoise + d) != 0.0f) {
            fNoiseMap->MakeNoiseMap();
            fNoiseMade = true;
        }
        LongPoint placed{n.left, n.top};
        fShadowMap->SetContext(GetHost());
        // A menu separator leaves Behind.
        PixelApplyMode mode = ePixelApplyNormal;
        LightCompositeMode composite = kLightCompositeNone;
        if (firstDone)
            ProcessMapCompositor::SetMultiShadowCompositeMode(int(GetOption(kShadowApplyMode + d)),
                                                              mode, composite);
        // A shadow mixed onto those before it is filled in the mix's bands,
        // each row just before the mix reads it.
        const float noise = GetParam(kNoiseMasterIntensity) * GetParam(kShadowNoise + d);
        std::function<void(SInt32)> fillRows;
        if (firstDone && composite != kLightCompositeNone) {
            // Nothing is filled yet at this point: the returned function runs during blend.Render
            // below. The shadow map must stay alive until then, which is why it is released only
            // at the end of the loop body.
            fillRows = fShadowMap->FillColorRows(target, colour, opacity, placed,
                                                 SingleShadowGamma(i), fNoiseMap.get(), noise);
        } else {
            fShadowMap->FillColor(target, colour, opacity, placed, SingleShadowGamma(i),
                                  fNoiseMap.get(), noise);
            if (Aborted())
                return true;
        }
        if (firstDone) {
            if (composite == kLightCompositeNone) {
                // The shadow is combined with the destination in the work image, and the copy
                // brings the result back. Without it the destination would keep just the shadows
                // drawn before.
                CompositePixMaps(dest, a, nullptr, 256.0f, false, GetHost(), false);
                a.CopyTo(dest, nullptr, GetHost());
            } else {
                const UInt32 mix = UInt32(std::max<SInt32>(
                    Nearest((long double)GetParam(kShadowApplyMix + d) * 2.56L), 0));
                RGBMix blend(dest, dest, a, dest, BlendBlock(256, mode, mix), 0, nullptr);
                blend.SetHost(GetHost());
                blend.SetTopLayerRows(std::move(fillRows));
                blend.Render(nullptr);
            }
        }
        if (Aborted())
            return true;
        firstDone = true;
        fShadowMap.reset();
    }
    // With no shadow enabled nothing has written the destination yet, so it is cleared to
    // transparent before the source is composited with it.
    if (!firstDone)
        dest.Fill(EnginePixel(0, 0, 0, 0), GetHost());

    PixelApplyMode mode = ePixelApplyNormal;
    LightCompositeMode composite = kLightCompositeNone;
    ProcessMapCompositor::SetMultiShadowCompositeMode(int(GetOption(kSourceApplyMode)), mode,
                                                      composite);
    const UInt32 sourceOpacity =
        UInt32(std::max<SInt32>(Nearest((long double)GetParam(kSourceOpacity) * 2.56L), 0));
    if (Aborted())
        return true;
    // The source placed in the work image where the boxes differ; a mix
    // copies each row in its own bands, just before it reads it.
    const bool placed = !sameBox || composite == kLightCompositeNone;
    const PixWorld* object = placed ? &a : &source;
    if (composite == kLightCompositeNone) {
        CopyOffsetPixMap(source, a, fSourceOffset, GetHost());
        object->ScaleAlpha(GetParam(kSourceOpacity), GetHost());
        CompositePixMaps(dest, *object, nullptr, 256.0f, false, GetHost(), false);
        object->CopyTo(dest, nullptr, GetHost());
        return false;
    }
    const UInt32 mix =
        UInt32(std::max<SInt32>(Nearest((long double)GetParam(kSourceApplyMix) * 2.56L), 0));
    // Here the source's opacity travels in the blend settings instead of being scaled into its
    // alpha, so with equal boxes the source can be read directly, without a copy.
    RGBMix blend(dest, dest, *object, dest, BlendBlock(sourceOpacity, mode, mix), 0, nullptr);
    blend.SetHost(GetHost());
    if (placed)
        blend.SetTopLayerRows(CopyOffsetPixMapRows(source, a, fSourceOffset));
    if (Aborted())
        return true;
    blend.Render(nullptr);
    return false;
}

ZKT_END_NAMESPACE
