/*
 * Checks a stack of paint layers laid over a source image, each a slab with a gap below it and a
 * thickness, blended by how far a height reaches into it. The height is either one value for the
 * whole image or one for each pixel passed to Render. A blend is set up in a fixed order: add the
 * layers, call RavararaInits, ask for the layers needed at the greatest height, hand over their
 * images, then render. Expected pixels are worked out by hand in 8-bit integer steps.
 */
#include "render/compositing/PaintBlend.h"

#include "PixelGrids.h"
#include "TestHost.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

// Cases are written in 8-bit values; the 16-bit build converts them.
EnginePixel Px(const Argb& c) {
#if ZKT_IS_16BIT
    return EnginePixel(Channel8To16(UInt8(c[0])), Channel8To16(UInt8(c[1])),
                       Channel8To16(UInt8(c[2])), Channel8To16(UInt8(c[3])));
#else
    return Pixel(c);
#endif
}
// Brings results back to 8 bits, so the tolerance in ExpectNear is one 8-bit step in the 16-bit
// build; the 8-bit build must match exactly.
Argb To8(const Argb& p) {
    Argb out = p;
    if (ZKT_IS_16BIT)
        for (int& c : out)
            c = Channel16To8(UInt16(c));
    return out;
}
void ExpectNear(const Argb& expect, const Argb& got, const char* what) {
    const Argb g = To8(got);
    const int tolerance = ZKT_IS_16BIT ? 1 : 0;
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(std::abs(expect[k] - g[k]), tolerance)
            << what << " channel " << k << ": " << g[k] << " for " << expect[k];
}

// The separation is the gap between the top of the layer below and the bottom of this one. Opacity
// and mix are percentages, unlike the 0 to 256 weights that the layer turns them into.
PaintBlendLayerDataBlock Layer(float separation, float thickness, PixelApplyMode mode,
                               float opacity = 100, float mix = 100) {
    PaintBlendLayerDataBlock b;
    b.fSeparation = separation;
    b.fThickness = thickness;
    b.fApplyMode = mode;
    b.fOpacity = opacity;
    b.fApplyMix = mix;
    return b;
}

// Writes row 0 only, from its left end; the image must be at least as wide as the list.
void FillRow(const PixWorld& w, const std::vector<Argb>& pixels) {
    for (size_t x = 0; x < pixels.size(); ++x)
        Put(w, 0, SInt32(x), Px(pixels[x]));
}

TEST(PaintBlend, SlabsAndTheLayersNeeded) {
    PixWorld source(1, 1), destination(1, 1);
    for (bool normalize : {false, true}) {
        PaintBlend blend(nullptr, source, destination, 0.0f, normalize, nullptr);
        EXPECT_TRUE(blend.AddPaintLayer(Layer(0, 10, ePixelApplyNormal)));
        EXPECT_TRUE(blend.AddPaintLayer(Layer(5, 10, ePixelApplyMultiply)));
        blend.RavararaInits();
        // Gaps and thicknesses add up to 0 + 10 + 5 + 10 = 25. This sum stays unscaled even when
        // the blend is normalised.
        EXPECT_EQ(25.0f, blend.GetTotalHeight());
        // Normalising stretches the stack to a height of 100, so the factor is 100 / 25 = 4 and
        // layer 1 runs from 60 to 100 instead of from 15 to 25.
        const float f = normalize ? 4.0f : 1.0f;
        EXPECT_EQ(f, blend.GetHeightFactor());
        EXPECT_EQ(0.0f, blend.GetBottom(0));
        EXPECT_EQ(15.0f * f, blend.GetBottom(1));
        EXPECT_EQ(10.0f * f, blend.GetTop(0));
        EXPECT_EQ(25.0f * f, blend.GetTop(1));
        EXPECT_EQ(10.0f * f, blend.GetThickness(1));
        // The entry after the last layer holds a huge bottom, so ordinary heights lie below it.
        EXPECT_EQ(1.0e20f, blend.GetBottom(2));
        if (!normalize) {
            // The answer is a count of layers, not an index. Height 10 is in the gap below layer
            // 1, which starts at 15, so one layer is enough; 20 reaches into layer 1 and needs
            // both, and a height below the stack needs none.
            EXPECT_EQ(1, blend.GetTopLayerNeeded(10.0f));
            EXPECT_EQ(2, blend.GetTopLayerNeeded(20.0f));
            EXPECT_EQ(0, blend.GetTopLayerNeeded(-1.0f));
            // Layer 0 is not tested; the last layer when no top lies above.
            EXPECT_EQ(0, blend.TopFullLayer(-5.0f));
            // At 24 layer 1 is entered but its top at 25 is not reached, so the last full layer is
            // still 0; at 25 it counts.
            EXPECT_EQ(0, blend.TopFullLayer(24.0f));
            EXPECT_EQ(1, blend.TopFullLayer(25.0f));
        }
        EXPECT_EQ(0, blend.GetBottomLayerNeeded(3.0f));
        // Only a Normal layer at full opacity above the first counts.
        EXPECT_FALSE(blend.GetOpaqueAbove());
    }
}

TEST(PaintBlend, ASixthLayerIsRefused) {
    PixWorld source(1, 1), destination(1, 1);
    PaintBlend blend(nullptr, source, destination, 0.0f, false, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(blend.AddPaintLayer(Layer(1, 1, ePixelApplyNormal)));
    // A refused layer leaves no trace: the count stays at five and the height at 5 * (1 + 1) = 10.
    EXPECT_FALSE(blend.AddPaintLayer(Layer(1, 1, ePixelApplyNormal)));
    EXPECT_EQ(5, blend.GetLayerCount());
    EXPECT_EQ(10.0f, blend.GetTotalHeight());
    blend.RavararaInits();
    // The huge closing bottom needs a place of its own even behind a full set of five layers, so
    // the storage for bottoms must hold six.
    EXPECT_EQ(1.0e20f, blend.GetBottom(5));
}

TEST(PaintBlend, NothingNeededCopiesTheSource) {
    PixWorld source(2, 1), destination(2, 1);
    FillRow(source, {{255, 1, 2, 3}, {40, 50, 60, 70}});
    // Filled with other values so that the copy is seen to happen, with no layers at all as well
    // as with layers the height does not reach.
    FillRow(destination, {{9, 9, 9, 9}, {9, 9, 9, 9}});
    for (int layers : {0, 2}) {
        PaintBlend blend(nullptr, source, destination, -1.0f, false, nullptr);
        for (int i = 0; i < layers; ++i)
            blend.AddPaintLayer(Layer(0, 10, ePixelApplyNormal));
        blend.RavararaInits();
        EXPECT_EQ(0, blend.GetTopLayerNeeded(-1.0f));
        // False means that the render ran to its end; a stopped render returns true.
        EXPECT_FALSE(blend.Render(nullptr));
        EXPECT_EQ(Channels(Px({255, 1, 2, 3})), At(destination, 0, 0));
        EXPECT_EQ(Channels(Px({40, 50, 60, 70})), At(destination, 0, 1));
    }
}

TEST(PaintBlendLayer, SettingsAsWeights) {
    PaintBlendLayer layer;
    PaintBlendLayerDataBlock block = Layer(0, 10, ePixelApplyScreen, 80, 50);
    block.fSecondApplyMode = ePixelApplyDarken;
    layer.Init(block);
    // The factor is slightly more than 2.56, so that 100 % truncates from 256.5 to the full weight
    // of 256.
    EXPECT_EQ(205, layer.GetOpacity()); // trunc(80 * 2.565)
    EXPECT_FALSE(layer.IsOpaqueNormal());
    // Half of the slab: trunc(80 * 0.5 * 2.565).
    layer.SetCompositeData(50.0f);
    const CompositeDataBlock& d = layer.GetCompositeData();
    EXPECT_EQ(102u, d.fRedMix);
    EXPECT_EQ(102u, d.fGreenMix);
    EXPECT_EQ(102u, d.fBlueMix);
    // The mix uses the same factor: 50 * 2.565 = 128.25, cut to 128. How far the slab is filled
    // changes the channel mixes but not this value.
    EXPECT_EQ(128u, d.fApplyMix);
    EXPECT_EQ(ePixelApplyScreen, d.fMixApplyMode);
    EXPECT_EQ(ePixelApplyDarken, d.fMixToApplyMode);
    EXPECT_TRUE(d.fIsVKFComposite);
    EXPECT_EQ(256u, d.fMixBackFrontOpacity);
    // A mix of 0 turns to the second mode.
    block.fApplyMix = 0;
    layer.Init(block);
    layer.SetCompositeData(100.0f);
    // The second mode moves into first place, so the blend no longer depends on the mode that has
    // no share.
    EXPECT_EQ(ePixelApplyDarken, layer.GetCompositeData().fMixApplyMode);
    EXPECT_EQ(205u, layer.GetCompositeData().fRedMix);

    PaintBlendLayer normal;
    normal.Init(Layer(0, 1, ePixelApplyNormal));
    EXPECT_EQ(256, normal.GetOpacity());
    EXPECT_TRUE(normal.IsOpaqueNormal());
    // Without an image the layer gives nothing.
    normal.SetPaintLayer(nullptr);
    // The opacity has to drop to 0 together with the image; a layer still reported as opaque
    // Normal would hide the layers beneath while painting nothing itself.
    EXPECT_EQ(0, normal.GetOpacity());
    EXPECT_FALSE(normal.IsOpaqueNormal());
    normal.InitMixer();
    EXPECT_EQ(nullptr, normal.GetMixer());
}

TEST(PaintBlendLayer, CompositePixelScalesTheAlpha) {
    PixWorld paint(1, 1);
    for (float opacity : {100.0f, 50.0f, 0.0f})
        for (long weight : {256L, 200L, 63L, 0L})
            for (int alpha : {255, 128, 0}) {
                Put(paint, 0, 0, Px({alpha, 200, 200, 200}));
                PaintBlendLayer layer;
                layer.Init(Layer(0, 10, ePixelApplyNormal, opacity));
                // The image has to be set before InitMixer, which makes no mixer for a layer
                // without one.
                layer.SetPaintLayer(&paint);
                layer.InitMixer();
                // Opaque black keeps the result's alpha at 255 and makes each colour show the
                // layer's coverage directly.
                EnginePixel pixel = Px({255, 0, 0, 0});
                layer.CompositePixel(&pixel, 0, 0, BlendWeightFrom256(weight));
                // The layer's alpha, then Normal over opaque black.
                const int op = int(opacity * 2.565f);
                // For opacity 50, weight 200 and alpha 128: op = 128, then 128 * 200 >> 8 = 100,
                // then 100 * 128 >> 8 = 50, and the colour becomes 200 * 50 >> 8 = 39. Each
                // product is cut before the next one, so the order of the steps matters to the
                // last digit.
                const int a =
                    op == 256 && weight >= 256 ? alpha : (((op * weight) >> 8) * alpha) >> 8;
                // Full coverage takes the paint's colour exactly; the shift would give 199 instead
                // of 200.
                const int colour = a == 255 ? 200 : (200 * a) >> 8;
                ExpectNear({255, colour, colour, colour}, Channels(pixel),
                           (std::to_string(opacity) + "% weight " + std::to_string(weight) +
                            " alpha " + std::to_string(alpha))
                               .c_str());
            }
}

TEST(PaintBlend, PerPixelSlabWeight) {
    // A point of height 12.5 over a slab from 10 to 20, Normal at 100 %.
    PixWorld source(2, 1), destination(2, 1), paint(2, 1);
    FillRow(source, {{255, 0, 0, 0}, {255, 0, 0, 0}});
    FillRow(paint, {{255, 200, 200, 200}, {255, 200, 200, 200}});
    PaintBlend blend(nullptr, source, destination, 0.0f, false, nullptr);
    blend.AddPaintLayer(Layer(10, 10, ePixelApplyNormal));
    blend.RavararaInits();
    // One height for each pixel: the first is a quarter of the way into the slab, (12.5 - 10) /
    // 10, and the second lies above its top at 20.
    const float heights[2] = {12.5f, 25.0f};
    // Asked with the greatest height in the array, so that the layers any pixel can reach are
    // covered.
    EXPECT_EQ(1, blend.GetTopLayerNeeded(25.0f));
    blend.SetPaintLayer(0, &paint);
    EXPECT_FALSE(blend.Render(heights));
#if ZKT_IS_16BIT
    // Weight trunc(0.25 * 32768) = 0x2000 scales the alpha to 0x2000;
    // 25700 * 0x2000 >> 15.
    EXPECT_EQ((Argb{0x8000, 6425, 6425, 6425}), At(destination, 0, 0));
#else
    // Weight trunc(0.25 * 255) = 63; alpha (256 * 63 >> 8) * 255 >> 8 = 62;
    // 200 * 62 >> 8.
    EXPECT_EQ((Argb{255, 48, 48, 48}), At(destination, 0, 0));
#endif
    // Above the slab the layer covers fully.
    EXPECT_EQ(Channels(Px({255, 200, 200, 200})), At(destination, 0, 1));
}

TEST(PaintBlend, OpaqueNormalLayerHidesWhatLiesBeneath) {
    // Normalised: layer 0 from 0 to 50 (Multiply), layer 1 from 50 to 100
    // (Normal, opaque at the first pixel only).
    PixWorld source(2, 1), destination(2, 1), paint0(2, 1), paint1(2, 1);
    FillRow(source, {{255, 100, 100, 100}, {255, 100, 100, 100}});
    FillRow(paint0, {{255, 128, 128, 128}, {255, 128, 128, 128}});
    FillRow(paint1, {{255, 10, 20, 30}, {128, 200, 0, 0}});
    // The height of 150 lies above the normalised top of 100, so both slabs count in full and only
    // the paint's alpha decides what shows.
    PaintBlend blend(nullptr, source, destination, 150.0f, true, nullptr);
    blend.AddPaintLayer(Layer(0, 10, ePixelApplyMultiply));
    blend.AddPaintLayer(Layer(0, 10, ePixelApplyNormal));
    blend.RavararaInits();
    // Layer 1 is Normal at 100 % and not the lowest, which is what this flag asks for; whether a
    // pixel really hides the rest still depends on the alpha of its paint.
    EXPECT_TRUE(blend.GetOpaqueAbove());
    EXPECT_EQ(2, blend.GetTopLayerNeeded(150.0f));
    // Layer 0 needs its image even though layer 1 can hide it, because the second pixel of layer 1
    // is translucent and lets it show.
    blend.SetPaintLayer(0, &paint0);
    blend.SetPaintLayer(1, &paint1);
    // A constant height with an opaque Normal layer takes the per-pixel path.
    EXPECT_FALSE(blend.Render(nullptr));
    ExpectNear({255, 10, 20, 30}, At(destination, 0, 0), "opaque");
    // Multiply: 100 * 128 >> 8 = 50; then 50 + ((200 - 50) * 128 >> 8) and
    // 50 + floor(-50 * 128 / 256).
    ExpectNear({255, 125, 25, 25}, At(destination, 0, 1), "translucent");
}

TEST(PaintBlend, ConstantHeightCompositesWholeLayers) {
    struct Case {
        const char* name;
        // The height for the whole image, passed to the constructor and used because Render gets
        // no height array.
        float viewer;
        std::vector<PaintBlendLayerDataBlock> layers;
        Argb expected;
    };
    PaintBlendLayerDataBlock secondMode = Layer(0, 10, ePixelApplyNormal, 100, 0);
    secondMode.fSecondApplyMode = ePixelApplyMultiply;
    const Case cases[] = {
        // Half of the slab: red mix trunc(50 * 2.565) = 128, coverage
        // 255 * 128 >> 8 = 127 over the opaque source: 100 + (100 * 127 >> 8)
        // and 100 + floor(-100 * 127 / 256).
        {"half a slab", 5.0f, {Layer(0, 10, ePixelApplyNormal)}, {255, 149, 50, 100}},
        // Multiply in full: 128 * 100 >> 8 = 50 into a work image; then 50 %
        // of the slab at 50 % opacity: trunc(25 * 2.565) = 64, coverage 63:
        // 50 + (150 * 63 >> 8), 50 + floor(-50 * 63 / 256), 50 + (50 * 63 >> 8).
        {"two layers",
         15.0f,
         {Layer(0, 10, ePixelApplyMultiply), Layer(0, 10, ePixelApplyNormal, 50)},
         {255, 86, 37, 62}},
        // A mix of 0 blends in the second mode alone.
        {"second mode", 20.0f, {secondMode}, {255, 50, 50, 50}},
    };
    for (const Case& c : cases) {
        PixWorld source(2, 1), destination(2, 1);
        FillWorld(source, Px({255, 100, 100, 100}));
        // Owns the paint images by pointer: the blends are given plain addresses, which must stay
        // good while the vector grows and until the second blend has rendered.
        std::vector<std::unique_ptr<PixWorld>> paints;
        PaintBlend blend(nullptr, source, destination, c.viewer, false, nullptr);
        for (const PaintBlendLayerDataBlock& l : c.layers)
            blend.AddPaintLayer(l);
        blend.RavararaInits();
        EXPECT_EQ(SInt32(c.layers.size()), blend.GetTopLayerNeeded(c.viewer)) << c.name;
        for (size_t i = 0; i < c.layers.size(); ++i) {
            paints.push_back(std::make_unique<PixWorld>(2, 1));
            // The lower of two layers and the layer with a second mode are blended with Multiply
            // and get a mid grey; the others get a colour that differs in each channel, so
            // mixed-up channels would show.
            const bool first = i == 0 && c.layers.size() > 1;
            FillWorld(*paints.back(),
                      Px(first || c.layers[i].fSecondApplyMode != 0 ? Argb{255, 128, 128, 128}
                                                                    : Argb{255, 200, 0, 100}));
            blend.SetPaintLayer(SInt32(i), paints.back().get());
        }
        EXPECT_FALSE(blend.Render(nullptr)) << c.name;
        ExpectNear(c.expected, At(destination, 0, 1), c.name);

        // Rendered in place over the source, the same.
        PaintBlend inPlace(nullptr, source, source, c.viewer, false, nullptr);
        // This blend overwrites the source, so it runs after the separate render has read it; it
        // reuses the same paint images.
        for (const PaintBlendLayerDataBlock& l : c.layers)
            inPlace.AddPaintLayer(l);
        inPlace.RavararaInits();
        // The answer was checked above and is dropped here, but the call keeps its place between
        // RavararaInits and the images.
        inPlace.GetTopLayerNeeded(c.viewer);
        for (size_t i = 0; i < c.layers.size(); ++i)
            inPlace.SetPaintLayer(SInt32(i), paints[i].get());
        EXPECT_FALSE(inPlace.Render(nullptr)) << c.name;
        // Compared exactly, at the build's own depth, since both renders go through the same
        // steps.
        EXPECT_EQ(At(destination, 0, 0), At(source, 0, 0)) << c.name;
    }
}

TEST(PaintBlend, LayersAboveTheNeededOnesAreNotReached) {
    PixWorld source(1, 1), destination(1, 1), paint(1, 1);
    FillRow(source, {{255, 0, 0, 0}});
    FillRow(paint, {{255, 200, 100, 50}});
    PaintBlend blend(nullptr, source, destination, 0.0f, false, nullptr);
    blend.AddPaintLayer(Layer(0, 10, ePixelApplyNormal));
    blend.AddPaintLayer(Layer(5, 10, ePixelApplyNormal));
    blend.RavararaInits();
    // The caller promised at most 10, then passes 30: layer 1 has no image
    // and no mixer and is left out.
    EXPECT_EQ(1, blend.GetTopLayerNeeded(10.0f));
    blend.SetPaintLayer(0, &paint);
    // Above both slabs, as layer 1 ends at 25. Layer 0 therefore covers in full, and its opaque
    // paint is the expected result unchanged.
    const float heights[1] = {30.0f};
    EXPECT_FALSE(blend.Render(heights));
    EXPECT_EQ(Channels(Px({255, 200, 100, 50})), At(destination, 0, 0));
}

TEST(PaintBlend, AbortAndBadSizes) {
    PixWorld source(2, 2), destination(2, 2), paint(2, 2), small(1, 1);
    FillWorld(source, Px({255, 0, 0, 0}));
    FillWorld(paint, Px({255, 200, 100, 50}));
    // One height for each pixel of the 2 by 2 image, all above the slab from 0 to 10, so the paint
    // counts in full.
    const float heights[4] = {20, 20, 20, 20};
    {
        // On one thread the rows are polled (banded rows on the queue are not).
        TestHost host;
        host.fCanMP = false;
        // The first poll lets the render go on and the second stops it, so Render returns true
        // after exactly two calls.
        host.fProgressAnswers = {false, true};
        PaintBlend blend(&host, source, destination, 0.0f, false, nullptr);
        blend.AddPaintLayer(Layer(0, 10, ePixelApplyNormal));
        blend.RavararaInits();
        blend.GetTopLayerNeeded(20.0f);
        blend.SetPaintLayer(0, &paint);
        EXPECT_TRUE(blend.Render(heights));
        EXPECT_EQ(2u, host.fProgressCalls.size());
    }
    {
        PaintBlend blend(nullptr, small, destination, 0.0f, false, nullptr);
        blend.AddPaintLayer(Layer(0, 10, ePixelApplyNormal));
        blend.RavararaInits();
        blend.GetTopLayerNeeded(20.0f);
        blend.SetPaintLayer(0, &paint);
        // The set-up above stays outside the try: a source that is too small is accepted until
        // Render checks it.
        try {
            blend.Render(heights);
            ADD_FAILURE() << "a source smaller than the destination was rendered";
        } catch (const LException& e) {
            EXPECT_EQ(paramErr, e.GetErrorCode());
        }
    }
    {
        // A paint image smaller than the destination paints where it has pixels.
        PixWorld smallPaint(1, 1);
        FillWorld(smallPaint, Px({255, 9, 9, 9}));
        PaintBlend blend(nullptr, source, destination, 0.0f, false, nullptr);
        blend.AddPaintLayer(Layer(0, 10, ePixelApplyNormal));
        blend.RavararaInits();
        blend.GetTopLayerNeeded(20.0f);
        blend.SetPaintLayer(0, &smallPaint);
        EXPECT_FALSE(blend.Render(heights));
        EXPECT_EQ(Channels(Px({255, 9, 9, 9})), At(destination, 0, 0));
        // Outside the small paint image the source shows through unchanged, and no error is
        // raised.
        EXPECT_EQ(Channels(Px({255, 0, 0, 0})), At(destination, 1, 1));
    }
}

} // namespace
