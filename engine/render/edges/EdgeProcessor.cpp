/*
 * Renders the edge effects by way of maps of edge strength. The base constructor reads the
 * settings of its type and allocates the maps that type needs, and the derived constructors add
 * their own parameters. Render premultiplies where asked, hands over to RenderAfterPremultiply,
 * then deflickers and applies the result with the source. RGB edges search, threshold and blur
 * three maps and write them as colour rows; edge lighting takes its highlight and shadow maps from
 * one search and lights the image with each in turn. RenderProcessMap stops at the map and returns
 * it.
 */
#include "EdgeProcessor.h"

#include "EdgeMapBlurs.h"

#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/BandedMaps.h"
#include "image/ChannelProcessMap.h"
#include "image/Deinterlacing.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "image/ProcessMap.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "platform/ProcessTimer.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/FindEdges.h"
#include "render/filters/PixMapApply.h"
#include "render/filters/SpreadBlur.h"
#include "render/lighting/LightMapParameters.h"
#include "render/lighting/SpotLight.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ZKT_BEGIN_NAMESPACE

namespace {

// The group sits in the upper 16 bits, so Param(0x65, 1) is 0x650001; an index of 0x10000 or more
// would run into the group.
constexpr uint32_t Param(uint32_t group, uint32_t index) {
    return (group << 16) | index;
}

// Keyframe parameters of the edge effects.
enum : uint32_t {
    kApplyMixParam = 228,
    // The two lights of the edge maps.
    kHighlightIntensityParam = 334,
    kHighlightColorParam = 335,
    kHighlightPostBlurParam = 336,
    kHighlightMixParam = 337,
    kHighlightFollowParam = 338,
    kShadowIntensityParam = 339,
    kShadowColorParam = 340,
    kShadowPostBlurParam = 341,
    kShadowMixParam = 342,
    kMapPreBlurParam = 343,
    kBalanceParam = 344,
    kShadowAmbientParam = 346,
    kLightElevationParam = 440,
    kEdgeFloorParam = 441,
    kPreBlurParam = 442,
    kLightDirectionParam = 443,
    // RGBEdges adds the channel number 0 to 2 to this id and to the threshold and post blur ids,
    // so 444 to 452 are three runs of three and have no room for another parameter.
    kIntensityParam = 444, // red, green, blue
    kThresholdParam = 447,
    kPostBlurParam = 450,
    kEdgeChannelParam = 2048,
    kHighlightModeParam = 2049,
    kShadowModeParam = 2050,
    kMapBlurQualityParam = 2051,
    kViewModeParam = 2053,
    kEnhanceParam = 2054,
    kInvertParam = 2055,
    kApplyModeParam = 2058,
    kPostBlurQualityParam = 2159,
    kAlphaFromEdgesParam = 2160
};
constexpr uint32_t kEmbossDirection = Param(0x65, 1);
constexpr uint32_t kEmbossIntensity = Param(0x65, 2);
constexpr uint32_t kEmbossPreBlur = Param(0x65, 3);
constexpr uint32_t kEmbossHighlight = Param(0x65, 4);
constexpr uint32_t kEmbossShadow = Param(0x65, 5);
constexpr uint32_t kEmbossBalance = Param(0x65, 6);
constexpr uint32_t kEmbossChannel = Param(0x65, 10);

constexpr float kEdgeScale = 128.0f;
constexpr float kGateThreshold = 30.0f;
constexpr float kPercentToWeight = 2.56f;
// The 8-bit amounts of the thresholds on the 16-bit channel scale.
#if ZKT_IS_16BIT
constexpr float kDepthScale = 32768.0f / 255.0f;
#else
constexpr float kDepthScale = 1.0f;
#endif
// The ceiling of the post blur of an RGB edge map. The maps hold the edges
// on the build's channel scale, so the 8-bit ceiling is carried over too:
// left at 0x8000, the 16-bit blur would clip every edge stronger than 255
// 8-bit steps and spread less light than the 8-bit one.
constexpr SInt32 kRGBPostBlurMaximum = SInt32(0x8000 * kDepthScale);

constexpr SInt32 kTimeSteps = 4;
constexpr SInt32 kTimePostBlurs = 2;

// Returns null unless the test parameter asks for this kind of timing. The caller keeps the timer
// in the scope of the step it measures.
std::unique_ptr<ProcessTimer> TimerFor(SInt32 kind, const char* name) {
    if (gLensFlareTestParms[kStepTimingParm] != kind)
        return nullptr;
    return std::make_unique<ProcessTimer>(name);
}

// Menu choices beyond a menu take its last item.
BlurQuality QualityChoice(uint32_t choice) {
    return BlurQuality(std::min<uint32_t>(choice, 6));
}
SignChoice SignOfChoice(uint32_t choice) {
    return SignChoice(std::min<uint32_t>(choice, kSignMagnitude));
}

// The caller owns the map. One made to be overwritten must have every value written, or be set to
// 0, before it is read.
ProcessMap* NewEdgeMap(const PixWorld& source, bool fieldRendering, Host* host, bool toOverwrite) {
    if (toOverwrite)
        return new ProcessMap(source.Height(), source.Width(), fieldRendering, true,
                              kProcessMapChannel, ProcessMap::ToOverwrite{});
    return new ProcessMap(source.Height(), source.Width(), fieldRendering, true, kProcessMapChannel,
                          host);
}

} // namespace

EdgeProcessor::EdgeProcessor(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source,
                             ShortRect rect, EdgeFilterType type)
    : BaseRenderer(host, keyFrame), fBoundingRect(rect) {
    FindEdgesDataBlock& d = fFindEdgesData;
    d.edgeColor = Pix32(255, 0, 0, 0);
    d.edgeIntensity = 0;
    fApplyMode = PixelApplyMode(GetOption(kApplyModeParam));
    // Carries a percentage to a weight of 0 to 256: a mix of 50 becomes 128.
    fApplyMix = GetParam(kApplyMixParam) * kPercentToWeight;
    // Radii follow the resolution of the source: a source 960 wide with an aspect value of 1920
    // gives a scale of 0.5, so a radius of 10 becomes 5.
    const float aspect = host != nullptr ? GetAspectX() : 0.0f;
    // Without a frame width the source is taken at full resolution.
    fScale = aspect > 0.0f ? float(source.Width()) / aspect : 1.0f;

    const bool known = type == kEdgeFilterRGBEdges || type == kEdgeFilterCompositorMaps ||
                       type == kEdgeFilterEmboss || type == kEdgeFilterLightRayMaps;
    if (known) {
        d.edgeScale = kEdgeScale;
        d.enhance = kSignNegative;
        d.gateThreshold = kGateThreshold;
    }
    // The number of channels switched on here decides how many maps exist later: three for RGB
    // edges, two for emboss, one for the compositor and ray maps. A type outside these four gets
    // none, and code that reads the maps has to allow for null entries.
    switch (type) {
    case kEdgeFilterRGBEdges:
        d.direction = GetParam(kLightDirectionParam);
        d.preBlur = GetParam(kPreBlurParam);
        d.elevation = GetParam(kLightElevationParam) / 100.0f;
        d.blurQuality = QualityChoice(GetOption(kPostBlurQualityParam));
        d.enhance = SignOfChoice(GetOption(kEnhanceParam));
        d.invert = GetOption(kInvertParam) != 0;
        d.edgeFloor = GetParam(kEdgeFloorParam);
        d.alphaFromEdges = GetOption(kAlphaFromEdgesParam) != 0;
        fDoesChannel[0] = fDoesChannel[1] = fDoesChannel[2] = true;
        fNeedPremultiply = fApplyAfterEdges = true;
        // Gaussian post blurs stay cheap below the best render quality.
        if (host != nullptr && GetQuality() != 2 && d.blurQuality >= 2 && d.blurQuality <= 4)
            d.blurQuality = BlurQuality(1);
        break;
    case kEdgeFilterCompositorMaps:
        d.elevation = 1.0f;
        d.gateLevel = 15.0f;
        fDoesChannel[0] = true;
        break;
    case kEdgeFilterEmboss:
        d.direction = GetParam(kEmbossDirection);
        fDoesChannel[0] = fDoesChannel[1] = true;
        break;
    case kEdgeFilterLightRayMaps:
        d.elevation = 1.0f;
        // The ray maps gate their edges by the ray effects' "Reduce Grit".
        d.gateLevel = GetParam(lightmaps::kReduceGrit);
        fDoesChannel[0] = true;
        break;
    default:
        break;
    }
    // This scales what the switch has read. EdgeLighting sets its pre blur after this constructor
    // has run and applies its own scale there, so its radius is not scaled twice.
    d.preBlur *= fScale;
    d.postBlur *= fScale;
    const bool fields = host != nullptr && GetFieldRendering();
    // RGB edges' search writes every value of its maps, or zeroes them
    // first where it would not.
    const bool toOverwrite = type == kEdgeFilterRGBEdges;
    try {
        for (int i = 0; i < kMaxMaps; ++i)
            if (fDoesChannel[i])
                fMapList[i] = NewEdgeMap(source, fields, host, toOverwrite);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the maps made so
        // far are freed here.
        CleanUp();
        throw;
    }
}

EdgeProcessor::~EdgeProcessor() {
    CleanUp();
}

void EdgeProcessor::CleanUp() {
    for (ProcessMap*& m : fMapList) {
        delete m;
        m = nullptr;
    }
}

// The base has nothing to render; returning true makes Render stop before the deflicker and the
// apply.
bool EdgeProcessor::RenderAfterPremultiply(const PixWorld&, const PixWorld&, const PixWorld*,
                                           ChannelProcessMap*) {
    return true;
}

bool EdgeProcessor::Render(const PixWorld& source, const PixWorld& destination,
                           const PixWorld* matte, ChannelProcessMap* map) {
    const ReduceFlickerType flicker =
        ReduceFlickerType(GetOption(lightmaps::kReduceFlicker) & 0xFF);
    // Field rendering turns the flicker reduction off, whatever the option says.
    const bool deflicker = !GetFieldRendering() && flicker != kReduceFlickerNone;
    // Deflicker works on the finished destination, so with it on, the final rows must be written
    // before RenderAfterPremultiply returns and cannot be left to the apply.
    fFinalRowsMayWait = fApplyAfterEdges && !deflicker;
    fApplySource = &source;
    // Drops rows kept from an earlier render, which would otherwise be handed to this one's apply.
    fFinalRows = nullptr;
    // Kept to the end: the rows left to the apply may read it.
    std::unique_ptr<PixWorld> premultiplied;
    if (fNeedPremultiply) {
        // The premultiply writes every pixel of a copy of the source's size.
        premultiplied = pixrows::HasEnginePixels(source)
                            ? MakeWorkImageToOverwrite(source.Box())
                            : MakeZeroedWorkImageLike(source, GetHost());
        PreMultiplyPixMap(source, *premultiplied, GetHost());
        // A caller's map is not passed on in this branch: the edges are searched in the
        // premultiplied copy.
        if (RenderAfterPremultiply(*premultiplied, destination, matte, nullptr))
            return true;
    } else if (RenderAfterPremultiply(source, destination, matte, map)) {
        return true;
    }
    if (deflicker)
        Deflicker(destination, flicker);
    if (fApplyAfterEdges) {
        // The mix is on 0..256; the apply takes the build's weight scale.
        PixMapApply apply(source, destination, fApplyMode,
                          BlendWeightFrom256(RoundHalfAwayToSInt32(fApplyMix)),
                          BlendWeightFrom256(256));
        // Any rows left waiting in fFinalRows are run by the apply in its own bands. A failed
        // apply is reported as a memory error, not as an abort.
        if (!apply.Apply(false, GetHost(), fFinalRows, {}))
            ThrowPixelMemoryError();
    }
    return false;
}

// With the edge scale of 128 this is 8 times the amount: a gate level of 15 becomes 120.
SInt32 EdgeProcessor::EightBitAmount(float amount) const {
    return TruncToSInt32(fFindEdgesData.edgeScale * amount / 16.0f);
}

// Truncates once, after the scale to the build's depth: an amount of 15 gives 120 in the 8-bit
// build and 120 * 32768 / 255 = 15420 in the 16-bit one. Truncating before the scale would lose up
// to a whole 8-bit step.
SInt32 EdgeProcessor::ScaledAmount(float amount) const {
    const float eightBit = fFindEdgesData.edgeScale * amount / 16.0f;
    return TruncToSInt32(eightBit * kDepthScale);
}

std::unique_ptr<PixWorld> EdgeProcessor::PreBlurred(const PixWorld& image,
                                                    const PixWorld& maskImage) {
    return PreBlurForEdges(GetHost(), image, maskImage, fFindEdgesData.preBlur,
                           GetFieldRendering());
}

bool EdgeProcessor::PostBlurMap(ProcessMap* map, float radius, const PixWorld& source,
                                const PixWorld& destination, SInt32 maximum) {
    const BlurQuality quality = fFindEdgesData.blurQuality;
    // Declared outside the if so that it lives until the blur below has returned.
    std::unique_ptr<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == kTimePostBlurs) {
        char name[32];
        std::snprintf(name, sizeof name, "Post Blur Q%d", int(quality) + 1);
        timer = std::make_unique<ProcessTimer>(name);
    }
    return PostBlurEdgeMap(GetHost(), map, radius, quality, source, destination, fBoundingRect,
                           maximum);
}

bool EdgeProcessor::PostBlurMaps(ProcessMap* const* maps, const float* radii, int count,
                                 const PixWorld& source, const PixWorld& destination,
                                 SInt32 maximum) {
    const BlurQuality quality = fFindEdgesData.blurQuality;
    // While post blurs are timed each map is blurred on its own, so that each gets its own timer;
    // otherwise the maps share their bands.
    if (gLensFlareTestParms[kStepTimingParm] == kTimePostBlurs) {
        for (int i = 0; i < count; ++i)
            if (radii[i] != 0 && PostBlurMap(maps[i], radii[i], source, destination, maximum))
                return true;
        return false;
    }
    return PostBlurEdgeMaps(GetHost(), maps, radii, count, quality, source, destination,
                            fBoundingRect, maximum);
}

RGBEdges::RGBEdges(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source, ShortRect rect)
    : EdgeProcessor(host, keyFrame, source, rect, kEdgeFilterRGBEdges) {
    // The post blur is a radius and follows the source's resolution through fScale, which the base
    // constructor has set; intensity and threshold do not depend on size.
    for (int c = 0; c < 3; ++c) {
        fIntensity[c] = GetParam(kIntensityParam + c);
        fThreshold[c] = GetParam(kThresholdParam + c);
        fPostBlur[c] = GetParam(kPostBlurParam + c) * fScale;
    }
}

bool RGBEdges::RenderAfterPremultiply(const PixWorld& source, const PixWorld& destination,
                                      const PixWorld*, ChannelProcessMap*) {
    FindEdgesDataBlock& d = fFindEdgesData;
    const SInt32 gate = ScaledAmount(d.gateLevel);
    const SInt32 scale = TruncToSInt32(d.edgeScale);
    // Where the edge search writes every row of the maps, each row is
    // scaled and thresholded in the band that wrote it.
    bool rowsThresholded = true;
    // The row callback may replace the later whole-map pass only if all three maps are as high as
    // the destination.
    for (int c = 0; c < 3; ++c)
        rowsThresholded = rowsThresholded && fMapList[c]->Height() == destination.Height();
    {
        std::unique_ptr<PixWorld> blurred;
        if (d.preBlur != 0)
            blurred = PreBlurred(source, source);
        FindEdges edges(GetHost(), blurred ? *blurred : source, destination, &d, fMapList,
                        fInternalEdgeChannels);
        // The maps were made to be overwritten.
        if (!edges.WritesEveryEdgeLineValue())
            for (int c = 0; c < 3; ++c)
                fMapList[c]->Set(0, GetHost());
        // Called for a row once the search has written it, and confined to that row of each map,
        // so bands do not touch each other's values. It stays empty when the heights differ, and
        // the whole maps are thresholded after the search instead.
        std::function<void(SInt32)> thresholdRow;
        if (rowsThresholded)
            thresholdRow = [&](SInt32 y) {
                for (int c = 0; c < 3; ++c)
                    ScaleAndThresholdRow(*fMapList[c], scale, ScaledAmount(fThreshold[c]),
                                         d.enhance, gate, y);
            };
        if (edges.RenderEdgeLines(thresholdRow))
            return true;
    }
    // A channel without intensity keeps its map unblurred.
    float radii[3];
    // Each map is scaled and thresholded exactly once, either row by row above or here; doing both
    // would scale the edges twice.
    for (int c = 0; c < 3; ++c) {
        if (!rowsThresholded)
            ScaleAndThreshold(*fMapList[c], scale, ScaledAmount(fThreshold[c]), d.enhance, gate,
                              GetHost());
        radii[c] = fIntensity[c] != 0 ? fPostBlur[c] : 0.0f;
    }
    if (PostBlurMaps(fMapList, radii, 3, source, destination, kRGBPostBlurMaximum))
        return true;
    std::function<void(SInt32)> rows;
    // Fills rows with a function that writes output rows and returns how many there are. The edge
    // floor goes from percent to 256 steps, so 50 becomes 128 on the 8-bit scale.
    const SInt32 count = RGBMapRows(
        *fMapList[0], *fMapList[1], *fMapList[2], source, destination, fIntensity, 32.0f, d.invert,
        TruncToSInt32(d.edgeFloor * 2.56f * kDepthScale), d.alphaFromEdges, d.gateThreshold, rows);
    // Rows that cover the apply's are written in its bands, just before it
    // reads them.
    if (fFinalRowsMayWait && fApplySource != nullptr && count > 0 &&
        count == fApplySource->Height()) {
        // Handing the rows over is possible only when their count equals the height of the apply's
        // source. With fewer, the apply would read rows not yet written; such rows are run right
        // away below.
        fFinalRows = std::move(rows);
        return false;
    }
    if (count > 0)
        BandedRows(GetHost(), count, 0, rows);
    return false;
}

EdgeLighting::EdgeLighting(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source,
                           ShortRect rect, EdgeFilterType type)
    : EdgeProcessor(host, keyFrame, source, rect, type) {
    // Every light starts opaque black with its other fields cleared.
    FindEdgesDataBlock& d = fFindEdgesData;
    // Light 0 goes with map 0 and light 1 with map 1 throughout this class.
    LightApplyDataBlock& highlight = fLights[0];
    LightApplyDataBlock& shadow = fLights[1];
    if (type == kEdgeFilterEmboss) {
        highlight.lightIntensity = shadow.lightIntensity = GetParam(kEmbossIntensity);
        highlight.color = GetParamColor(kEmbossHighlight);
        shadow.color = GetParamColor(kEmbossShadow);
        highlight.ambient = highlight.ambientFollow = 100.0f;
        d.channel = ConvolutionChannel(GetOption(kEmbossChannel));
        // The balance stays negative for parameters of 0 and up: 0 gives -20 and 100 gives -40.
        d.balance = -20.0f - 0.2f * GetParam(kEmbossBalance);
        d.preBlur = GetParam(kEmbossPreBlur) * fScale;
    } else if (type == kEdgeFilterCompositorMaps || type == kEdgeFilterLightRayMaps) {
        // The radii of these two types are fractions of the source width, not pixels: 0.01 on a
        // source 1920 wide is a blur of 19.2. They therefore take the width itself in place of
        // fScale.
        const float width = float(source.Width());
        highlight.lightIntensity = GetParam(kHighlightIntensityParam);
        highlight.color = GetParamColor(kHighlightColorParam);
        highlight.applyMode = PixelApplyMode(GetOption(kHighlightModeParam));
        highlight.applyMix = GetParam(kHighlightMixParam) * kPercentToWeight;
        highlight.ambient = 100.0f;
        highlight.ambientFollow = GetParam(kHighlightFollowParam);
        shadow.lightIntensity = GetParam(kShadowIntensityParam);
        shadow.color = GetParamColor(kShadowColorParam);
        shadow.applyMode = PixelApplyMode(GetOption(kShadowModeParam));
        shadow.applyMix = GetParam(kShadowMixParam) * kPercentToWeight;
        shadow.ambient = GetParam(kShadowAmbientParam);
        // Transparency and opacity modes take the full weight, whatever the mix parameter says.
        for (LightApplyDataBlock* light : {&highlight, &shadow})
            if (light->applyMode == ePixelApplyTransparency ||
                light->applyMode == ePixelApplyOpacity)
                light->applyMix = 256.0f;
        fPostBlur[0] = GetParam(kHighlightPostBlurParam) * width;
        fPostBlur[1] = GetParam(kShadowPostBlurParam) * width;
        d.channel = ConvolutionChannel(GetOption(kEdgeChannelParam));
        d.balance = GetParam(kBalanceParam);
        d.preBlur = GetParam(kMapPreBlurParam) * width;
        d.blurQuality = QualityChoice(GetOption(kMapBlurQualityParam));
        fViewMode = SInt32(GetOption(kViewModeParam));
        // This is the option the base has already read as its apply mode. The two readings do not
        // clash, because the base's final apply is switched on for RGB edges alone.
        fAlphaMode = UInt8(GetOption(kApplyModeParam) & 0xFF);
    }
}

bool EdgeLighting::RenderAfterPremultiply(const PixWorld& source, const PixWorld& destination,
                                          const PixWorld* matte, ChannelProcessMap* map) {
    FindEdgesDataBlock& d = fFindEdgesData;
    if (fMapList[0] == nullptr)
        return false;
    // A caller's map is searched in place of the image and wins over the matte. Its pre blur works
    // in place, so the caller gets the map back changed.
    if (map != nullptr) {
        if (d.preBlur != 0)
            map->BlurMap(d.preBlur * 0.5f, GetHost(), false, 1024);
        FindEdges edges(GetHost(), source, destination, &d, fMapList[0]);
        if (edges.RenderProcessMap(map, true))
            return true;
    } else {
        // A matte supplies the edges when there is one, while the source still serves as the mask
        // of the pre blur.
        const PixWorld& edgeImage = matte != nullptr ? *matte : source;
        std::unique_ptr<PixWorld> blurred;
        if (d.preBlur != 0)
            blurred = PreBlurred(edgeImage, source);
        FindEdges edges(GetHost(), blurred ? *blurred : edgeImage, destination, &d, fMapList[0]);
        if (edges.RenderEdges())
            return true;
    }

    // Edges of a caller's map are on the 8-bit scale in both builds.
    const bool eightBit = map != nullptr;
    // With a second map, the thresholding is handed this array, and its values are the ceilings of
    // the two post blurs.
    SInt32 maxima[2] = {0, 0};
    // An intensity of 2 is passed on as an amount of 50. The light's strength is thus given to the
    // map here, ahead of the blur.
    ScaleAndThresholdWithShadow(*fMapList[0], EdgeAmount(d.balance, eightBit),
                                EdgeAmount(d.gateLevel, eightBit), fMapList[1],
                                TruncToSInt32(25.0f * fLights[0].lightIntensity),
                                TruncToSInt32(25.0f * fLights[1].lightIntensity), d.gateThreshold,
                                fMapList[1] != nullptr ? maxima : nullptr, eightBit, GetHost());
    // A map is blurred only if it exists, its light has an intensity and its radius is not 0,
    // which saves the work for a light that would add nothing.
    for (int i = 0; i < 2; ++i)
        if (fMapList[i] != nullptr && fLights[i].lightIntensity != 0 && fPostBlur[i] != 0 &&
            PostBlurMap(fMapList[i], fPostBlur[i], source, destination, maxima[i]))
            return true;

    // Views 1 to 3 draw the highlight map, the shadow map or both into the destination and return
    // before any lighting or alpha change. Views 2 and 3 leave the destination untouched when
    // there is no second map.
    switch (fViewMode) {
    case 1:
        fMapList[0]->TranslateProcessMapTo(destination,
                                           TruncToSInt32(20.0f * fLights[0].lightIntensity), false);
        return false;
    case 2:
        if (fMapList[1] != nullptr)
            fMapList[1]->TranslateProcessMapTo(
                destination, TruncToSInt32(20.0f * fLights[1].lightIntensity), false);
        return false;
    case 3:
        if (fMapList[1] != nullptr)
            ShowEdgeMaps(*fMapList[0], *fMapList[1], destination,
                         TruncToSInt32(20.0f * fLights[0].lightIntensity),
                         TruncToSInt32(20.0f * fLights[1].lightIntensity));
        return false;
    default:
        break;
    }
    if (LightImage(source, destination))
        return true;
    // Comes last because it works on the alpha of the image that the lighting has just written.
    ApplyAlphaMode(destination);
    return false;
}

bool EdgeLighting::LightImage(const PixWorld& source, const PixWorld& destination) {
    // The shadow light reads the second map, which only emboss keeps.
    if (fMapList[0] == nullptr || fMapList[1] == nullptr)
        throw LException(kEdgeLightingUnavailable);
    // The lights are chained: the shadow goes from the source into this work image, and the
    // highlight reads it and writes the destination. The image must therefore live until the
    // highlight has rendered.
    std::unique_ptr<PixWorld> shadowed = MakeZeroedWorkImageLike(source, GetHost());
    {
        SpotLight shadow(GetHost(), source, *shadowed, fLights[1], fMapList[1]);
        if (shadow.RenderFromProcessMap())
            return true;
    }
    SpotLight highlight(GetHost(), *shadowed, destination, fLights[0], fMapList[0]);
    return highlight.RenderFromProcessMap();
}

// Reads the first map without a check, which holds because LightImage has thrown by then if either
// map is absent. A mode outside 1 to 4 leaves the alpha as the lights made it.
void EdgeLighting::ApplyAlphaMode(const PixWorld& destination) const {
    switch (fAlphaMode) {
    case 1:
        fMapList[0]->AddToAlpha(destination);
        break;
    case 2:
        fMapList[0]->SetAlpha(destination);
        break;
    case 3:
        // Setting comes before adding: the other way round, the highlight map would replace what
        // the shadow map had added.
        fMapList[0]->SetAlpha(destination);
        if (fMapList[1] != nullptr)
            fMapList[1]->AddToAlpha(destination);
        break;
    case 4:
        destination.SetAlpha(kEngineChannelMax);
        break;
    default:
        break;
    }
}

// Runs the search and the threshold alone, with no post blur and no lighting. The returned map
// still belongs to this object, so the caller must not delete it or use it after the object is
// gone; a further call writes into the same map. The channel passed in stays in the settings
// afterwards.
ProcessMap* EdgeLighting::RenderProcessMap(const PixWorld& image, float preBlur,
                                           ConvolutionChannel channel, float scale,
                                           ChannelProcessMap* map) {
    FindEdgesDataBlock& d = fFindEdgesData;
    ProcessMap* edgeMap = fMapList[0];
    if (edgeMap == nullptr)
        return nullptr;
    d.channel = channel;
    // The maps' value-by-value passes run in bands on the host's workers.
    edgeMap->SetContext(GetHost());
    // An abort of the edge search is not reported from here.
    if (map != nullptr) {
        // Blurs the caller's own map in place, at half the given radius: a pre blur of 8 is run as
        // 4.
        if (preBlur != 0)
            map->BlurMap(preBlur * 0.5f, GetHost(), false, 1024);
        auto t = TimerFor(kTimeSteps, "Find Edges");
        FindEdges(GetHost(), image, image, &d, edgeMap).RenderProcessMap(map, true);
    } else {
        // Without a caller's map, the chosen channel of the image is put into a temporary map of
        // the same size, which lasts until the search below has read it.
        ProcessMap channelMap(image.Height(), image.Width(), GetFieldRendering(), true,
                              kProcessMapChannel, GetHost());
        channelMap.SetContext(GetHost());
        channelMap.MakeChannelMap(image, ConvertConvolutionChannel(channel), false, 0, nullptr);
        if (preBlur != 0) {
            // Ends with this block, so the pre blur and the search are timed apart.
            auto t = TimerFor(kTimeSteps, "Pre Blur");
            channelMap.BlurMap(preBlur * 0.5f, GetHost(), false, 0x8000);
        }
        auto t = TimerFor(kTimeSteps, "Find Edges");
        FindEdges(GetHost(), image, image, &d, edgeMap).RenderProcessMap(&channelMap, false);
    }
    // A caller's map holds 0..1024 in both builds, so its edges are on the
    // 8-bit scale: they take the 8-bit amounts and no 16-bit output shift.
    const bool eightBit = map != nullptr;
    auto t = TimerFor(kTimeSteps, "ScaleAndThresholdWithShadow");
    // No shadow map is asked for, so its amount is 0 and no ceilings are collected. A scale of 4
    // gives the edges an amount of 100.
    ScaleAndThresholdWithShadow(
        *edgeMap, EdgeAmount(d.balance, eightBit), EdgeAmount(d.gateLevel, eightBit), nullptr,
        TruncToSInt32(25.0f * scale), 0, d.gateThreshold, nullptr, eightBit, GetHost());
    return edgeMap;
}

ZKT_END_NAMESPACE
