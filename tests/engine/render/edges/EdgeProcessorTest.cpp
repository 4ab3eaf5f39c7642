// The edge renderers: the settings each filter type reads from the
// keyframe, the RGB edges' per-channel shaping, the views of the edge maps,
// and the lit render through a shadow and a highlight light.
#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixMapMix.h"
#include "image/ProcessMap.h"
#include "params/ParameterValue.h"
#include "render/edges/EdgeProcessor.h"
#include "render/edges/TradEmbossRenderer.h"
#include "render/filters/FindEdges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

using namespace zkt;
using namespace pixtest;

namespace {

constexpr uint32_t Id(uint32_t group, uint32_t index) {
    return (group << 16) | index;
}

constexpr int kRows = 24, kCols = 32;

// A diagonal ramp with a bright disc, opaque, colours apart.
PixWorld Picture() {
    PixWorld w(ShortRect(0, 0, kRows, kCols));
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
            const bool disc = std::hypot(y - 12.0, x - 16.0) < 7;
            const int r = disc ? kFull : (x * kFull) / kCols;
            const int g = disc ? kFull / 3 : (y * kFull) / kRows;
            const int b = ((x + y) % 5) * kFull / 5;
            Put(w, y, x, Pixel({kFull, r, g, b}));
        }
    return w;
}

// A colour parameter as the build reads it.
EnginePixel Color(const Pix32& p) {
    return ParameterValue(p).GetColor();
}

ShortRect Bounds() {
    return ShortRect(0, 0, kRows, kCols);
}

std::vector<SInt32> Values(const ProcessMap& m) {
    std::vector<SInt32> v;
    for (SInt32 y = 0; y < m.Height(); ++y)
        for (SInt32 x = 0; x < m.Width(); ++x)
            v.push_back(m.MapValue(y, x));
    return v;
}

std::vector<Argb> Pixels(const PixWorld& w) {
    std::vector<Argb> v;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            v.push_back(At(w, y, x));
    return v;
}

struct Fixture {
    TestHost host;
    StoredKeyFrame key;
    PixWorld source = Picture();
    Fixture() { host.fAspectX = 64; } // the source is at half resolution
};

// The protected amount conversion, seen from a test.
class RGBEdgesProbe : public RGBEdges {
public:
    using RGBEdges::RGBEdges;
    using RGBEdges::ScaledAmount;
};

} // namespace

TEST(EdgeProcessor, SettingsByFilterType) {
    static_assert(!std::is_copy_constructible<EdgeProcessor>::value, "maps owned once");
    static_assert(!std::is_copy_assignable<RGBEdges>::value, "maps owned once");
    static_assert(!std::is_copy_constructible<EdgeLighting>::value, "maps owned once");
    Fixture f;
    f.key.fValues = {{443, 30.0f}, {442, 4.0f},  {440, 50.0f},          {2159, 1u},
                     {2054, 2u},   {2055, 1u},   {441, 12.0f},          {2160, 1u},
                     {2058, 5u},   {228, 50.0f}, {Id(0x65, 1), 135.0f}, {Id(0x5E, 53), 7.0f}};
    struct Case {
        EdgeFilterType type;
        float direction, elevation, preBlur, gateLevel, edgeFloor, edgeScale, gateThreshold;
        SignChoice enhance;
        bool invert, alphaFromEdges, premultiply;
        bool maps[4];
    } cases[] = {{kEdgeFilterRGBEdges,
                  30,
                  0.5f,
                  2,
                  0,
                  12,
                  128,
                  30,
                  kSignMagnitude,
                  true,
                  true,
                  true,
                  {true, true, true, false}},
                 {kEdgeFilterCompositorMaps,
                  0,
                  1,
                  0,
                  15,
                  0,
                  128,
                  30,
                  kSignNegative,
                  false,
                  false,
                  false,
                  {true, false, false, false}},
                 {kEdgeFilterEmboss,
                  135,
                  0,
                  0,
                  0,
                  0,
                  128,
                  30,
                  kSignNegative,
                  false,
                  false,
                  false,
                  {true, true, false, false}},
                 {kEdgeFilterLightRayMaps,
                  0,
                  1,
                  0,
                  7,
                  0,
                  128,
                  30,
                  kSignNegative,
                  false,
                  false,
                  false,
                  {true, false, false, false}},
                 // An unknown type keeps only the common settings.
                 {EdgeFilterType(2),
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  kSignPositive,
                  false,
                  false,
                  false,
                  {false, false, false, false}}};
    for (const Case& c : cases) {
        EdgeProcessor p(&f.host, f.key, f.source, Bounds(), c.type);
        const FindEdgesDataBlock& d = p.GetFindEdgesDataBlock();
        SCOPED_TRACE(int(c.type));
        EXPECT_FLOAT_EQ(0.5f, p.GetResolutionScale());
        EXPECT_EQ(c.direction, d.direction);
        EXPECT_EQ(c.elevation, d.elevation);
        EXPECT_EQ(c.preBlur, d.preBlur);
        EXPECT_EQ(0, d.postBlur);
        EXPECT_EQ(0, d.edgeIntensity);
        EXPECT_EQ(Channels(Pix32(255, 0, 0, 0)), Channels(d.edgeColor));
        EXPECT_EQ(c.gateLevel, d.gateLevel);
        EXPECT_EQ(c.edgeFloor, d.edgeFloor);
        EXPECT_EQ(c.edgeScale, d.edgeScale);
        EXPECT_EQ(c.gateThreshold, d.gateThreshold);
        EXPECT_EQ(c.enhance, d.enhance);
        EXPECT_EQ(c.invert, d.invert);
        EXPECT_EQ(c.alphaFromEdges, d.alphaFromEdges);
        EXPECT_EQ(0, d.balance);
        EXPECT_EQ(kConvolutionAlpha, d.channel);
        EXPECT_EQ(0, p.GetInternalEdgeChannels());
        EXPECT_EQ(c.premultiply, p.GetNeedPremultiply());
        EXPECT_EQ(c.premultiply, p.GetApplyAfterEdges());
        EXPECT_EQ(ePixelApplyDifference, p.GetApplyMode());
        EXPECT_FLOAT_EQ(128.0f, p.GetApplyMix());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.maps[i], p.GetDoesChannel(i)) << i;
            ASSERT_EQ(c.maps[i], p.GetMapList()[i] != nullptr) << i;
            if (c.maps[i]) {
                EXPECT_EQ(kRows, p.GetMapList()[i]->Height());
                EXPECT_EQ(kCols, p.GetMapList()[i]->Width());
            }
        }
    }
}

TEST(EdgeProcessor, GaussianPostBlursDropBelowTheBestQuality) {
    struct Case {
        RenderQuality quality;
        uint32_t choice, expected;
    } cases[] = {{1, 3, 1}, {0, 2, 1}, {1, 4, 1}, {2, 3, 3}, {1, 1, 1},
                 {1, 0, 0}, {1, 5, 5}, {0, 6, 6}, {1, 40, 6}};
    for (const Case& c : cases) {
        Fixture f;
        f.host.fQuality = c.quality;
        f.key.fValues[2159] = c.choice;
        RGBEdges edges(&f.host, f.key, f.source, Bounds());
        EXPECT_EQ(BlurQuality(c.expected), edges.GetFindEdgesDataBlock().blurQuality)
            << c.quality << " " << c.choice;
    }
}

TEST(EdgeProcessor, ThePlainBaseReportsAnAbort) {
    Fixture f;
    EdgeProcessor p(&f.host, f.key, f.source, Bounds(), kEdgeFilterCompositorMaps);
    PixWorld dest(Bounds());
    FillWorld(dest, Pixel({kFull, 1, 2, 3}));
    EXPECT_TRUE(p.Render(f.source, dest, nullptr, nullptr));
    EXPECT_EQ(Argb({kFull, 1, 2, 3}), At(dest, 5, 5));
}

TEST(EdgeLighting, TheTwoLightsFromTheKeyframe) {
    Fixture f;
    f.key.fValues = {{334, 40.0f},
                     {335, Pix32(255, 10, 20, 30)},
                     {336, 0.01f},
                     {337, 50.0f},
                     {338, 25.0f},
                     {339, 60.0f},
                     {340, Pix32(255, 40, 50, 60)},
                     {341, 0.02f},
                     {342, 80.0f},
                     {343, 0.1f},
                     {344, -3.0f},
                     {346, 70.0f},
                     {2048, 2u},
                     {2049, 21u},
                     {2050, 4u},
                     {2051, 5u},
                     {2053, 3u},
                     {2058, 0x104u},
                     {Id(0x65, 2), 90.0f},
                     {Id(0x65, 3), 6.0f},
                     {Id(0x65, 4), Pix32(255, 200, 0, 0)},
                     {Id(0x65, 5), Pix32(255, 0, 0, 200)},
                     {Id(0x65, 6), 10.0f},
                     {Id(0x65, 10), 1u}};
    for (EdgeFilterType type : {kEdgeFilterCompositorMaps, kEdgeFilterLightRayMaps}) {
        EdgeLighting e(&f.host, f.key, f.source, Bounds(), type);
        const LightApplyDataBlock& hi = e.GetLight(0);
        const LightApplyDataBlock& lo = e.GetLight(1);
        EXPECT_EQ(40.0f, hi.lightIntensity);
        EXPECT_EQ(Channels(Color(Pix32(255, 10, 20, 30))), Channels(hi.color));
        EXPECT_EQ(Channels(Color(Pix32(255, 40, 50, 60))), Channels(lo.color));
        EXPECT_EQ(ePixelApplyTransparency, hi.applyMode);
        EXPECT_EQ(256.0f, hi.applyMix); // a transparency light mixes fully
        EXPECT_EQ(100.0f, hi.ambient);
        EXPECT_EQ(25.0f, hi.ambientFollow);
        EXPECT_EQ(60.0f, lo.lightIntensity);
        EXPECT_EQ(ePixelApplyScreen, lo.applyMode);
        EXPECT_FLOAT_EQ(80.0f * 2.56f, lo.applyMix);
        EXPECT_EQ(70.0f, lo.ambient);
        EXPECT_EQ(0.0f, lo.ambientFollow);
        EXPECT_EQ(0, hi.alphaOutput + hi.viewEdgesOnly + lo.alphaOutput + lo.viewEdgesOnly);
        EXPECT_EQ(kLightGelNone, hi.gelMode);
        EXPECT_FLOAT_EQ(0.01f * kCols, e.GetPostBlur(0));
        EXPECT_FLOAT_EQ(0.02f * kCols, e.GetPostBlur(1));
        const FindEdgesDataBlock& d = e.GetFindEdgesDataBlock();
        EXPECT_EQ(kConvolutionRed, d.channel);
        EXPECT_EQ(-3.0f, d.balance);
        EXPECT_FLOAT_EQ(0.1f * kCols, d.preBlur);
        EXPECT_EQ(BlurQuality(5), d.blurQuality);
        EXPECT_EQ(3, e.GetViewMode());
        EXPECT_EQ(4, e.GetAlphaMode());
        // The third light keeps its first values.
        EXPECT_EQ(0.0f, e.GetLight(2).lightIntensity);
        EXPECT_EQ(Channels(EnginePixel()), Channels(e.GetLight(2).color));
    }
    EdgeLighting emboss(&f.host, f.key, f.source, Bounds(), kEdgeFilterEmboss);
    EXPECT_EQ(90.0f, emboss.GetLight(0).lightIntensity);
    EXPECT_EQ(90.0f, emboss.GetLight(1).lightIntensity);
    EXPECT_EQ(Channels(Color(Pix32(255, 200, 0, 0))), Channels(emboss.GetLight(0).color));
    EXPECT_EQ(Channels(Color(Pix32(255, 0, 0, 200))), Channels(emboss.GetLight(1).color));
    EXPECT_EQ(ePixelApplyNormal, emboss.GetLight(0).applyMode);
    EXPECT_EQ(0.0f, emboss.GetLight(0).applyMix);
    EXPECT_EQ(100.0f, emboss.GetLight(0).ambient);
    EXPECT_EQ(100.0f, emboss.GetLight(0).ambientFollow);
    EXPECT_EQ(0.0f, emboss.GetLight(1).ambient);
    EXPECT_EQ(0.0f, emboss.GetPostBlur(0) + emboss.GetPostBlur(1));
    EXPECT_EQ(kConvolutionLuminance, emboss.GetFindEdgesDataBlock().channel);
    EXPECT_FLOAT_EQ(-22.0f, emboss.GetFindEdgesDataBlock().balance);
    EXPECT_FLOAT_EQ(3.0f, emboss.GetFindEdgesDataBlock().preBlur); // 6 at half resolution
    EXPECT_EQ(0, emboss.GetViewMode());
    EXPECT_EQ(0, emboss.GetAlphaMode());
}

TEST(EdgeLighting, RenderProcessMapReusesItsMap) {
    Fixture f;
    f.key.fValues = {{344, 0.0f}};
    EdgeLighting e(&f.host, f.key, f.source, Bounds(), kEdgeFilterCompositorMaps);
    ProcessMap* first = e.RenderProcessMap(f.source, 0, kConvolutionRed, 4, nullptr);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, e.GetMapList()[0]);
    const std::vector<SInt32> edges = Values(*first);
    const std::vector<SInt32> zeros(edges.size(), 0);
    EXPECT_NE(zeros, edges);

    // A flat image has no edges; the second call overwrites the first map.
    PixWorld flat(Bounds());
    FillWorld(flat, Pixel({kFull, kFull / 2, kFull / 2, kFull / 2}));
    EXPECT_EQ(first, e.RenderProcessMap(flat, 2, kConvolutionRed, 4, nullptr));
    EXPECT_EQ(zeros, Values(*first));

    // From a caller's map, which is pre-blurred in place.
    ChannelProcessMap map(kRows, kCols, false, true);
    map.MakeChannelMap(f.source, kMapChannelRedTimesAlpha);
    const std::vector<SInt32> before = Values(map);
    EXPECT_EQ(first, e.RenderProcessMap(f.source, 4, kConvolutionRed, 4, &map));
    EXPECT_NE(before, Values(map));
    EXPECT_NE(zeros, Values(*first));

    // A type that keeps no map has none to give.
    EdgeLighting none(&f.host, f.key, f.source, Bounds(), EdgeFilterType(2));
    EXPECT_EQ(nullptr, none.RenderProcessMap(f.source, 0, kConvolutionRed, 4, nullptr));
}

TEST(EdgeLighting, TheViewsShowTheMapsAndALitRenderNeedsTwoMaps) {
    Fixture f;
    f.key.fValues = {{334, 50.0f}, {2048, 1u}, {2058, 0x4u}};
    PixWorld dest(Bounds()), expected(Bounds());
    // View 1: the highlight map as an opaque grey image, the source unlit.
    f.key.fValues[2053] = 1u;
    {
        EdgeLighting e(&f.host, f.key, f.source, Bounds(), kEdgeFilterCompositorMaps);
        FillWorld(dest, Pixel({0, 1, 2, 3}));
        EXPECT_FALSE(e.RenderAfterPremultiply(f.source, dest, nullptr, nullptr));
        e.GetMapList()[0]->TranslateProcessMapTo(expected, SInt32(20 * 50.0f), false);
        EXPECT_EQ(Pixels(expected), Pixels(dest));
        EXPECT_NE(Pixels(f.source), Pixels(dest));
    }
    // One map cannot light: an error, the destination untouched.
    f.key.fValues[2053] = 0u;
    EdgeLighting e(&f.host, f.key, f.source, Bounds(), kEdgeFilterCompositorMaps);
    FillWorld(dest, Pixel({0, 1, 2, 3}));
    try {
        e.Render(f.source, dest, nullptr, nullptr);
        ADD_FAILURE() << "a lit render without a spot light";
    } catch (const LException& x) {
        EXPECT_EQ(kEdgeLightingUnavailable, x.GetErrorCode());
    }
    EXPECT_EQ(Argb({0, 1, 2, 3}), At(dest, 7, 9));
}

TEST(RGBEdges, EachChannelThresholdedAndOnlyIntenseChannelsBlurred) {
    Fixture f;
    f.key.fValues = {{443, 45.0f}, {444, 100.0f}, {445, 0.0f}, {446, 50.0f},
                     {447, 2.0f},  {448, 3.0f},   {449, 1.0f}, {450, 4.0f},
                     {451, 4.0f},  {452, 0.0f},   {2159, 1u},  {2054, 2u}};
    RGBEdgesProbe edges(&f.host, f.key, f.source, Bounds());
    EXPECT_EQ(2.0f, edges.GetPostBlur(0)); // 4 at half resolution
    PixWorld dest(Bounds());
    EXPECT_FALSE(edges.Render(f.source, dest, nullptr, nullptr));

    // The unblurred, thresholded edges of the premultiplied source.
    PixWorld premultiplied(Bounds());
    PreMultiplyPixMap(f.source, premultiplied);
    ProcessMap* refs[4] = {};
    std::unique_ptr<ProcessMap> owned[3];
    for (int c = 0; c < 3; ++c) {
        owned[c] = std::make_unique<ProcessMap>(kRows, kCols, false, true, kProcessMapChannel);
        refs[c] = owned[c].get();
    }
    FindEdgesDataBlock d = edges.GetFindEdgesDataBlock();
    ASSERT_FALSE(FindEdges(&f.host, premultiplied, dest, &d, refs, 0).RenderEdgeLines());
    const float thresholds[3] = {2, 3, 1};
    for (int c = 0; c < 3; ++c)
        refs[c]->ScaleAndThreshold(128, edges.ScaledAmount(thresholds[c]), kSignMagnitude,
                                   edges.ScaledAmount(0));
    // Red is blurred; green has no intensity, blue no post blur: as found.
    EXPECT_NE(Values(*refs[0]), Values(*edges.GetMapList()[0]));
    EXPECT_EQ(Values(*refs[1]), Values(*edges.GetMapList()[1]));
    EXPECT_EQ(Values(*refs[2]), Values(*edges.GetMapList()[2]));
    const std::vector<SInt32> green = Values(*refs[1]);
    EXPECT_NE(std::vector<SInt32>(green.size(), 0), green);
}

TEST(RGBEdges, ThresholdsOnTheChannelScale) {
    Fixture f;
    RGBEdgesProbe edges(&f.host, f.key, f.source, Bounds());
#if ZKT_IS_16BIT
    // trunc(8 a x 32768 / 255), the factor in single precision.
    EXPECT_EQ(SInt32(80.0f * 128.50197f), edges.ScaledAmount(10));
    EXPECT_EQ(10280, edges.ScaledAmount(10));
    EXPECT_EQ(-1927, edges.ScaledAmount(-1.875f));
#else
    EXPECT_EQ(80, edges.ScaledAmount(10));
    EXPECT_EQ(-15, edges.ScaledAmount(-1.875f));
    EXPECT_EQ(2, edges.ScaledAmount(0.3f));
#endif
}

TEST(RGBEdges, ReduceFlickerOnlyOnFrames) {
    auto render = [](bool fields, uint32_t flicker) {
        Fixture f;
        f.host.fFieldRendering = fields;
        f.key.fValues = {{444, 100.0f}, {445, 100.0f}, {446, 100.0f}, {Id(0x5E, 179), flicker}};
        RGBEdges edges(&f.host, f.key, f.source, Bounds());
        PixWorld dest(Bounds());
        EXPECT_FALSE(edges.Render(f.source, dest, nullptr, nullptr));
        return Pixels(dest);
    };
    EXPECT_EQ(render(true, 0), render(true, 1));
    EXPECT_NE(render(false, 0), render(false, 1));
}
TEST(EdgeLighting, ACallersMapGivesTheSameEdgesInBothBuilds) {
    // A caller's map holds 0..1024 in both builds. Two dots on a zero map:
    // quartered they are 10 and 100; the overhead kernel (elevation 1) gives
    // -6400 x c at a dot, so g = 25 c and the index (g x 100) >> 8 is 97 and
    // 976. The 8-bit gate (count 120, amount 30: t = 84) turns 97 into
    // trunc(120 x 13 / 36) = 43 and passes 976; the neighbours are negative
    // and become 0.
    Fixture f;
    f.key.fValues = {{344, 0.0f}};
    EdgeLighting e(&f.host, f.key, f.source, Bounds(), kEdgeFilterCompositorMaps);
    ChannelProcessMap map(kRows, kCols, false, true);
    map.Set(0);
    map.SetMapValue(8, 8, 40);
    map.SetMapValue(8, 20, 400);
    ProcessMap* edges = e.RenderProcessMap(f.source, 0, kConvolutionRed, 4, &map);
    ASSERT_NE(nullptr, edges);
    std::vector<SInt32> expected(kRows * kCols, 0);
    expected[8 * kCols + 8] = 43;
    expected[8 * kCols + 20] = 976;
    EXPECT_EQ(expected, Values(*edges));
}

#if !ZKT_IS_16BIT
TEST(EdgeLighting, TheEightBitChannelGivesEdgesOfWholeLevels) {
    // The channel itself, levels 10 and 100 at two dots, takes the same road
    // as a caller's map of 40 and 400: no widening to the 16-bit scale, the
    // 8-bit gate, no shift after it, so 43 and 976.
    Fixture f;
    f.key.fValues = {{344, 0.0f}};
    PixWorld dots(Bounds());
    FillWorld(dots, Pixel({kFull, 0, 0, 0}));
    Put(dots, 8, 8, Pixel({kFull, 10, 0, 0}));
    Put(dots, 8, 20, Pixel({kFull, 100, 0, 0}));
    EdgeLighting e(&f.host, f.key, dots, Bounds(), kEdgeFilterCompositorMaps);
    ProcessMap* edges = e.RenderProcessMap(dots, 0, kConvolutionRed, 4, nullptr);
    ASSERT_NE(nullptr, edges);
    std::vector<SInt32> expected(kRows * kCols, 0);
    expected[8 * kCols + 8] = 43;
    expected[8 * kCols + 20] = 976;
    EXPECT_EQ(expected, Values(*edges));
}
#endif

namespace {

constexpr UInt32 kFullLevel = ZKT_IS_16BIT ? 0x8000 : 256;
constexpr int kLevelShift = ZKT_IS_16BIT ? 15 : 8;

// The emboss keyframe: both lights at 90, a red highlight and a blue
// shadow, edges of the luminance.
void EmbossKeys(StoredKeyFrame& key) {
    key.fValues = {{Id(0x65, 1), 30.0f},
                   {Id(0x65, 2), 90.0f},
                   {Id(0x65, 4), Pix32(255, 200, 0, 0)},
                   {Id(0x65, 5), Pix32(255, 0, 0, 200)},
                   {Id(0x65, 6), 10.0f},
                   {Id(0x65, 10), 1u}};
}

// The lit image from the two maps: the shadow light (no ambient) over the
// source, then the highlight light (ambient 100 % falling by the level)
// over that, both Normal.
std::vector<Argb> LitFromMaps(const PixWorld& source, const ProcessMap& highlight,
                              const ProcessMap& shadow, const EnginePixel& hi,
                              const EnginePixel& lo) {
    auto level = [](const ProcessMap& m, SInt32 y, SInt32 x) {
        if (!m.GetLineUsed(y) || x < m.GetLineStart(y) || x >= m.GetLineEnd(y))
            return int64_t(0);
        return int64_t(std::min(UInt32(m.MapValue(y, x)), kFullLevel));
    };
    std::vector<Argb> v;
    for (SInt32 y = 0; y < source.Height(); ++y)
        for (SInt32 x = 0; x < source.Width(); ++x) {
            const Argb s = At(source, y, x);
            const int64_t w1 = level(shadow, y, x), w0 = level(highlight, y, x);
            const int64_t a = 256 - (ZKT_IS_16BIT ? w0 >> 7 : w0);
            const int shadowC[3] = {lo.red, lo.green, lo.blue};
            const int hiC[3] = {hi.red, hi.green, hi.blue};
            Argb out = {s[0], 0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                const int64_t t = (shadowC[c] * w1) >> kLevelShift;
                const int64_t d = a < 256 ? (t * a) >> 8 : t;
                out[size_t(c + 1)] = int(d + (((hiC[c] - d) * w0) >> kLevelShift));
            }
            v.push_back(out);
        }
    return v;
}

} // namespace

TEST(EdgeLighting, EmbossLightsTheSourceThroughBothMaps) {
    Fixture f;
    EmbossKeys(f.key);
    EdgeLighting e(&f.host, f.key, f.source, Bounds(), kEdgeFilterEmboss);
    PixWorld dest(Bounds());
    FillWorld(dest, Pixel({0, 1, 2, 3}));
    EXPECT_FALSE(e.RenderAfterPremultiply(f.source, dest, nullptr, nullptr));
    const ProcessMap& highlight = *e.GetMapList()[0];
    const ProcessMap& shadow = *e.GetMapList()[1];
    EXPECT_EQ(LitFromMaps(f.source, highlight, shadow, e.GetLight(0).color, e.GetLight(1).color),
              Pixels(dest));
    // Both lights reach some pixels: the maps are not empty.
    int lit0 = 0, lit1 = 0;
    for (SInt32 v : Values(highlight))
        lit0 += v > 0;
    for (SInt32 v : Values(shadow))
        lit1 += v > 0;
    EXPECT_GT(lit0, 0);
    EXPECT_GT(lit1, 0);

    // An abort while the shadow light renders ends the render.
    f.host.fProgressAnswers = {true};
    EXPECT_TRUE(e.RenderAfterPremultiply(f.source, dest, nullptr, nullptr));
}

TEST(TradEmbossRenderer, BlendsTheSourceOverTheLitImage) {
    static_assert(!std::is_copy_constructible<TradEmbossRenderer>::value, "lighting owned once");
    Fixture f;
    EmbossKeys(f.key);
    // The lit image alone.
    PixWorld lit(Bounds());
    {
        EdgeLighting e(&f.host, f.key, f.source, Bounds(), kEdgeFilterEmboss);
        ASSERT_FALSE(e.Render(f.source, lit, nullptr, nullptr));
    }
    // Lighten at 100 %: the larger of the lit image and the source per
    // channel; at 0 %: the lit image.
    std::vector<Argb> lighter = Pixels(lit);
    const std::vector<Argb> source = Pixels(f.source);
    for (size_t i = 0; i < lighter.size(); ++i)
        for (size_t c = 1; c < 4; ++c)
            lighter[i][c] = std::max(lighter[i][c], source[i][c]);
    ASSERT_NE(lighter, Pixels(lit));
    f.key.fValues[Id(0x65, 7)] = UInt32(ePixelApplyLighten);
    for (float mix : {100.0f, 0.0f}) {
        f.key.fValues[Id(0x65, 8)] = mix;
        TradEmbossRenderer r(&f.host, f.key, f.source, Bounds(), nullptr);
        PixWorld dest(Bounds());
        r.Render(f.source, dest);
        EXPECT_EQ(mix == 0 ? Pixels(lit) : lighter, Pixels(dest)) << mix;
    }
    // An abort seen after the lighting skips the blend.
    f.key.fValues[Id(0x65, 8)] = 100.0f;
    TradEmbossRenderer r(&f.host, f.key, f.source, Bounds(), nullptr);
    PixWorld dest(Bounds());
    f.host.fProgressCalls.clear();
    f.host.fProgressAnswers.assign(1000, false);
    r.Render(f.source, dest);
    const size_t calls = f.host.fProgressCalls.size();
    f.host.fProgressAnswers.assign(calls - 1, false);
    f.host.fProgressAnswers.push_back(true);
    r.Render(f.source, dest);
    EXPECT_EQ(Pixels(lit), Pixels(dest));
}

TEST(TradEmbossRenderer, EdgesFromAGivenMap) {
    Fixture f;
    EmbossKeys(f.key);
    f.key.fValues[Id(0x65, 8)] = 0.0f;
    f.key.fValues[Id(0x65, 6)] = -100.0f; // balance 0: no edge is gated away
    PixWorld flat(Bounds());
    FillWorld(flat, Pixel({kFull, kFull / 2, kFull / 2, kFull / 2}));
    auto distinct = [](const std::vector<Argb>& v) {
        std::vector<Argb> s = v;
        std::sort(s.begin(), s.end());
        return std::unique(s.begin(), s.end()) - s.begin();
    };
    // A flat image has no edges: one colour everywhere.
    PixWorld plain(Bounds());
    TradEmbossRenderer(&f.host, f.key, flat, Bounds(), nullptr).Render(flat, plain);
    EXPECT_EQ(1, distinct(Pixels(plain)));
    // The picture's map gives the flat image the picture's edges.
    ChannelProcessMap map(kRows, kCols, false, true);
    map.MakeChannelMap(f.source, kMapChannelRedTimesAlpha);
    PixWorld embossed(Bounds());
    TradEmbossRenderer(&f.host, f.key, flat, Bounds(), &map).Render(flat, embossed);
    EXPECT_GT(distinct(Pixels(embossed)), 2);
}

TEST(RGBEdges, TheApplyMixActsAlikeInBothBuilds) {
    // A flat source has no edges: the layer is black with the source's
    // alpha. Screened onto the source that layer gives the source, so the
    // mix runs from the black layer (0) through half the source (50) to the
    // source (100). Normal's blend is the layer itself, and the apply keeps
    // the full mix: the mix cannot show there.
    const Argb flat = {kFull, kFull * 4 / 5, kFull / 2, kFull / 5};
    const Argb black = {kFull, 0, 0, 0};
    const auto half = [](const Argb& c) { return Argb({c[0], c[1] / 2, c[2] / 2, c[3] / 2}); };
    struct Case {
        uint32_t mode;
        float mix;
        Argb expected;
    } cases[] = {{4, 0, black}, {4, 50, half(flat)}, {4, 100, flat},
                 {0, 0, black}, {0, 50, black},      {0, 100, black}};
    for (const Case& c : cases) {
        Fixture f;
        FillWorld(f.source, Pixel(flat));
        f.key.fValues = {{443, 45.0f}, {444, 100.0f}, {445, 0.0f},    {446, 50.0f}, {447, 2.0f},
                         {448, 3.0f},  {449, 1.0f},   {2058, c.mode}, {228, c.mix}};
        RGBEdges edges(&f.host, f.key, f.source, Bounds());
        PixWorld dest(Bounds());
        ASSERT_FALSE(edges.Render(f.source, dest, nullptr, nullptr));
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " mix " << c.mix);
        for (const auto& [y, x] : {std::pair{0, 0}, std::pair{11, 17}, std::pair{23, 31}}) {
            const Argb got = At(dest, y, x);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(c.expected[i], got[i], 1) << y << "," << x << " channel " << i;
        }
    }
}

TEST(EdgeLighting, EmbossFromACallersMapFindsTheSameEdgesInBothBuilds) {
    // One dot of 400 on a zero map, quartered to 100. The 0-degree compass
    // kernel gives -1600 x 100 at the dot, -800 x 100 on its right column and
    // +800 x 100 on the other neighbours; >> 8 these are -625, -313 and 312.
    // The default balance -20 is an offset of trunc(128 x -20 / 16) = -160,
    // so g = -785, -473, 152 and -160 on the zero background. Non-positive g
    // lights the highlight map with (-g x 100) >> 8 (intensity 4), positive g
    // the shadow map with (g x 100) >> 8; the gate level 0 passes all.
    Fixture f;
    f.key.fValues = {
        {Id(0x65, 1), 0.0f}, {Id(0x65, 2), 4.0f}, {Id(0x65, 3), 0.0f}, {Id(0x65, 6), 0.0f}};
    EdgeLighting e(&f.host, f.key, f.source, Bounds(), kEdgeFilterEmboss);
    ChannelProcessMap map(kRows, kCols, false, true);
    map.Set(0);
    map.SetMapValue(8, 8, 400);
    PixWorld dest(Bounds());
    ASSERT_FALSE(e.Render(f.source, dest, nullptr, &map));

    std::vector<SInt32> highlight(kRows * kCols, 62), shadow(kRows * kCols, 0);
    const auto at = [](int y, int x) { return size_t(y * kCols + x); };
    highlight[at(8, 8)] = 306;
    for (int y = 7; y <= 9; ++y) {
        highlight[at(y, 9)] = 184;
        highlight[at(y, 7)] = 0;
        shadow[at(y, 7)] = 59;
    }
    for (int y : {7, 9}) {
        highlight[at(y, 8)] = 0;
        shadow[at(y, 8)] = 59;
    }
    EXPECT_EQ(highlight, Values(*e.GetMapList()[0]));
    EXPECT_EQ(shadow, Values(*e.GetMapList()[1]));
}
