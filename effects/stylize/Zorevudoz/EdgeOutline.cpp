/*
 * Strokes the edges of an image channel into a process map, then uses that map to light the source
 * or to shape its colour and alpha. The constructor turns the key frame's parameters into the
 * edge, light and blur settings, scaled to the size being rendered. Render then runs the stages in
 * order: edges, blur, light and alpha, flicker reduction, and the modes that compose straight from
 * the source. The edge, blur and light stages return true on an abort, which ends Render at once
 * with the destination as it then stands.
 */
#include "EdgeOutline.h"

#include "foundation/FloatToInt.h"
#include "image/ChannelProcessMap.h"
#include "image/Deinterlacing.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"
#include "render/filters/SpreadBlur.h"
#include "render/lighting/SpotLight.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {
// Positions in the "Post Blur Quality" menu, counted from zero: the five Gaussian grades are 0 to
// 4 and go to SpreadBlur as they are, while these two take the BlurMap path.
constexpr SInt32 kPyramid = 5;
constexpr SInt32 kPyramidSmoother = 6;
} // namespace

EdgeOutline::EdgeOutline(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source, ShortRect area,
                         unsigned char)
    : BaseRenderer(host, keyFrame), fArea(area) {
    // Distances follow the render's downsampling; a host without a
    // full-resolution width renders at full size.
    const float fullWidth = host ? host->GetAspectX() : 0.0f;
    // A 960 pixel source against a host width of 1920 gives 0.5, so a pre blur of 20 becomes 10.
    const float scale = fullWidth > 0.0f ? float(source.Width()) / fullWidth : 1.0f;

    fLight.color = GetParamColor(kOutlineColorID);
    fLight.ambient = GetParam(kOutlineAmbientID);
    const float intensity = GetParam(kOutlineIntensityID);
    fLight.lightIntensity = intensity;
    fLight.applyMode = PixelApplyMode(GetOption(kOutlineApplyModeID));
    // Percent to a scale where 256 is full: 100 gives 256.
    fLight.applyMix = GetParam(kOutlineApplyMixID) * 2.56f;
    fLight.ambientFollow = GetParam(kOutlineFollowID);

    fPostBlur = GetParam(kOutlinePostBlurID) * scale;
    fPostBlurQuality = SInt32(GetOption(kOutlineBlurQualityID));
    fAlphaMode = UInt8(GetOption(kOutlineAlphaID));

    BinaryEdgesDataBlock& e = fEdges;
    e.preBlur = GetParam(kOutlinePreBlurID) * scale;
    e.channel = ConvolutionChannel(GetOption(kOutlineEdgesFromID));
    e.edgeKernel = 0;
    e.edgeLevel = 90;
    // Rounded after scaling, with halves going away from zero: 5 at scale 0.5 is 2.5 and becomes
    // 3, and -5 becomes -3.
    e.shadowWidth = float(RoundHalfAwayToSInt32(GetParam(kOutlineDistanceID) * scale));
    // Half the slider's width, since 3 gives 1.501. The small addition keeps a slider at zero from
    // giving a width of exactly zero.
    e.minWidth = (GetParam(kOutlineMinWidthID) / 2.0f + 0.001f) * scale;
    e.maxWidth = (GetParam(kOutlineMaxWidthID) / 2.0f + 0.001f) * scale;
    e.strokeKernel = 4;
    e.reserved2 = 4.0f;
    e.reserved3 = 2.0f;
    // An intensity of 100 gives a stroke level of 1024 and a clip of 4096, so the clip stays at
    // four times the level. PostBlur hands the same clip to BlurMap.
    e.initStrokeLevel = intensity * 10.24f;
    e.strokeClip = TruncToSInt32(intensity * 40.96f);
    e.channelLevel = TruncToSInt32(GetParam(kOutlineThresholdID));
    e.extractChannel = 1;
    e.preBlurQuality = BlurQuality(kPyramid);
    e.preBlurIterations = 3.0f;
    e.preBlurGamma = 1.0f;
    e.preBlurBlack = 75.0f;
    e.preBlurWhite = 170.0f;
    e.stopAfterPreBlur = 0;
    e.initStrokeFirst = 0;
    e.initStrokeSecond = 3;
}

EdgeOutline::~EdgeOutline() = default;

// Without a host there is nobody to ask, so the answer is no abort.
bool EdgeOutline::Aborted() const {
    return GetHost() != nullptr && GetHost()->ProgressReport(0, 0);
}

bool EdgeOutline::PostBlur(ChannelProcessMap& strokes, const PixWorld& source,
                           const PixWorld& destination) {
    const float r = fPostBlur;
    if (fPostBlurQuality == kPyramid) {
        strokes.BlurMap(r * 1.35f, GetHost(), false, fEdges.strokeClip);
        return Aborted();
    }
    if (fPostBlurQuality == kPyramidSmoother) {
        // Spreads of repeated blurs add as squares, so two passes of 0.95r come to about 1.34r,
        // close to the single pass of 1.35r above. The choice changes the smoothness far more than
        // the size.
        for (int pass = 0; pass < 2; ++pass) {
            strokes.BlurMap(r * 0.95f, GetHost(), false, fEdges.strokeClip);
            if (Aborted())
                return true;
        }
        return false;
    }
    SpreadBlur blur(GetHost(), source, destination, r, r, fArea, BlurQuality(fPostBlurQuality),
                    0.0f, eWeightedSumOrdinary, BlurPixelChooserOption(0), nullptr, nullptr,
                    nullptr, eAlphaWeighted);
    return blur.RenderProcessMap(&strokes, 16);
}

bool EdgeOutline::Render(const PixWorld& source, const PixWorld& destination,
                         const PixWorld* edgeImage, ChannelProcessMap* chooserMap) {
    BinaryEdges edges(GetHost(), fEdges, chooserMap);
    if (edges.MakeEdgesAndStroke(edgeImage ? *edgeImage : source))
        return true;
    ChannelProcessMap& strokes = *edges.GetOutput();
    // A zero intensity or a zero radius skips the blur; PostBlur is called last in the test
    // because it does the work.
    if (fLight.lightIntensity != 0.0f && fPostBlur != 0.0f &&
        PostBlur(strokes, source, destination))
        return true;

    // Modes 0 to 3 show the lit picture and differ only in the alpha step after it; Source Alpha
    // adds no such step. The higher modes skip the light and are built in the switch below.
    if (fAlphaMode <= kOutlineMultiplyAlpha) {
        SpotLight light(GetHost(), source, destination, fLight, &strokes);
        if (light.RenderFromProcessMap())
            return true;
        if (fAlphaMode == kOutlineEdgesOnly)
            strokes.SetAlpha(destination, fArea, nullptr);
        else if (fAlphaMode == kOutlineScreenAlpha)
            strokes.ApplyToAlpha(destination, kAlphaApplyScreen, fArea);
        else if (fAlphaMode == kOutlineMultiplyAlpha)
            strokes.ApplyToAlpha(destination, kAlphaApplyMultiply, fArea);
    }
    if (!(GetHost() && GetHost()->GetFieldRendering()))
        Deflicker(destination, ReduceFlickerType(GetOption(kOutlineFlickerID)));

    switch (fAlphaMode) {
    case kOutlineCompositeUnder:
        strokes.CompositeColorBehind(source, destination, fLight.color, fArea);
        break;
    case kOutlineMask:
        // The copy comes first because the strokes are then applied to the alpha already in the
        // destination.
        source.CopyTo(destination, nullptr);
        strokes.ApplyToAlpha(destination, kAlphaApplyMultiply, fArea);
        break;
    case kOutlineStencil:
        source.CopyTo(destination, nullptr);
        strokes.ApplyToAlpha(destination, kAlphaApplyScreen, fArea);
        break;
    default:
        break;
    }
    return false;
}

ZKT_END_NAMESPACE
