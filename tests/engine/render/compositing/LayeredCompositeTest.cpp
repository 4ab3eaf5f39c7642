/*
 * Checks how a layer image is composited over a background, from the settings alone up to whole
 * renders. Expected pixels are written in 8-bit values and scaled to the build's depth before they
 * are compared. The settings tests look at how modes are reduced, when a mix is needed and what a
 * keyframe fills in. The render tests start from the same small images and compare the destination
 * with known pixels, with a small integer model of Normal blending or with a second render.
 */
#include "render/compositing/LayeredComposite.h"

#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zkt;
using pixtest::Argb;

namespace {

// An 8-bit channel in the build's scale.
int Scaled(int c8) {
    return ZKT_IS_16BIT ? Channel8To16(UInt8(c8)) : c8;
}
EnginePixel Px(int a, int r, int g, int b) {
    return EnginePixel(pixtest::Channel(Scaled(a)), pixtest::Channel(Scaled(r)),
                       pixtest::Channel(Scaled(g)), pixtest::Channel(Scaled(b)));
}
// The 16-bit build agrees with the 8-bit numbers within two 8-bit steps:
// the 8-bit build truncates the coverage (255 * 64 >> 8 is 63, not 64) and
// then the mixed channel.
constexpr int kTolerance = ZKT_IS_16BIT ? 2 * (0x8000 / 255 + 1) : 0;

// The expected value is scaled up rather than the result scaled down, so the tolerance is in the
// build's own units: 2 * (128 + 1) = 258 steps at 16 bits, and an exact match at 8 bits.
void ExpectPixel(const Argb& expected8, const EnginePixel& p, const std::string& what) {
    const Argb got = pixtest::Channels(p);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(Scaled(expected8[k]), got[k], kTolerance) << what << " channel " << k;
}

// Settings that need no mix at opacity 0.
LayeredCompositeDataBlock NeutralBlock(float opacity) {
    LayeredCompositeDataBlock block;
    block.fLayerOpacity = opacity;
    block.fCompositeData.fRedInputWhite = 256.0f;
    return block;
}

// Background pixels: (alpha, red, green, blue) by column.
const Argb kBack[4] = {{255, 10, 200, 90}, {255, 250, 0, 128}, {0, 0, 0, 0}, {100, 60, 70, 80}};
// Paired by column with kBack: opaque on opaque, half alpha on opaque, opaque on empty, partial on
// partial. Together they reach the branches of PlainNormal except the one for an empty layer
// pixel.
const Argb kLayer[4] = {{255, 200, 40, 30}, {128, 100, 100, 100}, {255, 7, 8, 9}, {200, 1, 2, 3}};

struct Images {
    PixWorld back{4, 2}, layer{4, 2}, dest{4, 2};
    Images() {
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 4; ++x) {
                const Argb& b = kBack[x];
                const Argb& l = kLayer[x];
                pixtest::Put(back, y, x, Px(b[0], b[1], b[2], b[3]));
                pixtest::Put(layer, y, x, Px(l[0], l[1], l[2], l[3]));
                // No input pixel has this value, so a destination pixel that a render fails to
                // write shows up in the comparison.
                pixtest::Put(dest, y, x, Px(9, 9, 9, 9));
            }
    }
};

// Screen of two 8-bit values, 255 - (255 - x)(255 - y) / 255. Multiplying by 32897 and shifting by
// 23 divides by 255 without a division; the largest product, 65025 * 32897, still fits a signed
// 32-bit int. For 100 and 200: 155 * 55 = 8525, divided to 33, gives 222.
int Screen8(int x, int y) {
    return 255 - (((255 - x) * (255 - y) * 32897) >> 23);
}

// The plain line rule at one mode-0 pass, colours of 8 bits.
Argb PlainNormal(const Argb& b, const Argb& f, int opacity) {
    // Traced for column 3 at opacity 128: the alpha goes from 100 towards Screen8(100, 200) = 222
    // by half, giving 161. For red, w = 200 * 128 >> 8 = 100, m = 60 + (-5900 >> 8) = 36, and the
    // partial background alpha leaves 1 + (35 * 100 >> 8) = 14. The shifts of negative differences
    // round down, not towards zero.
    Argb o{};
    const int alphaMix = opacity;
    o[0] = b[0] + (((Screen8(b[0], f[0]) - b[0]) * alphaMix) >> 8);
    for (int k = 1; k < 4; ++k) {
        // Over an empty background the layer's colour is taken whole at every opacity; only the
        // alpha carries the coverage.
        if (b[0] == 0) {
            o[k] = f[k];
        } else if (f[0] == 0) {
            o[k] = b[k];
        } else {
            const int w = (f[0] * opacity) >> 8;
            // A weight of 255 means full coverage but the shift divides by 256, so blending 10
            // towards 200 would stop at 199. Taking the layer's value directly avoids that loss.
            const int m = w == 255 ? f[k] : b[k] + (((f[k] - b[k]) * w) >> 8);
            // The mixed colour counts only as far as the background is opaque; for the rest the
            // layer's own colour stands. An opaque background skips this step, which would again
            // lose one in the shift.
            o[k] = b[0] == 255 ? m : f[k] + (((m - f[k]) * b[0]) >> 8);
        }
    }
    return o;
}

} // namespace

TEST(LayeredComposite, ModesAreNormalisedFirst) {
    // The rules behind the rows: Normal in first place is swapped with the other mode and the mix
    // becomes 256 less itself, so 64 turns into 192. A mix of 256, or two equal modes, ends with
    // the first mode in both places at 256. Only two different modes, neither of them Normal, with
    // a mix strictly between 0 and 256 count as two-mode.
    const struct {
        PixelApplyMode a, b;
        UInt32 mix;
        PixelApplyMode a2, b2;
        UInt32 mix2;
        bool twoMode;
    } cases[] = {
        {ePixelApplyNormal, ePixelApplyDifference, 64, ePixelApplyDifference, ePixelApplyNormal,
         192, false},
        {ePixelApplyMultiply, ePixelApplyMultiply, 100, ePixelApplyMultiply, ePixelApplyMultiply,
         256, false},
        {ePixelApplyNormal, ePixelApplyNormal, 100, ePixelApplyNormal, ePixelApplyNormal, 256,
         false},
        {ePixelApplyMultiply, ePixelApplyDifference, 100, ePixelApplyMultiply,
         ePixelApplyDifference, 100, true},
        {ePixelApplyMultiply, ePixelApplyDifference, 0, ePixelApplyMultiply, ePixelApplyDifference,
         0, false},
        {ePixelApplyMultiply, ePixelApplyDifference, 256, ePixelApplyMultiply, ePixelApplyMultiply,
         256, false},
        {ePixelApplyNormal, ePixelApplyDifference, 0, ePixelApplyDifference, ePixelApplyDifference,
         256, false},
    };
    for (const auto& c : cases) {
        LayeredCompositeDataBlock block;
        // The fraction is cut off, not rounded: the front opacity read back below is 200, not 201.
        block.fLayerOpacity = 200.7f;
        block.fCompositeData.fMixApplyMode = c.a;
        block.fCompositeData.fMixToApplyMode = c.b;
        block.fCompositeData.fApplyMix = c.mix;
        // No images and no render are needed here; the modes are already reduced when the
        // constructor returns.
        LayeredComposite composite(block);
        const CompositeDataBlock& d = composite.GetCompositeData();
        const std::string what =
            std::to_string(c.a) + "/" + std::to_string(c.b) + " at " + std::to_string(c.mix);
        EXPECT_EQ(c.a2, d.fMixApplyMode) << what;
        EXPECT_EQ(c.b2, d.fMixToApplyMode) << what;
        EXPECT_EQ(c.mix2, d.fApplyMix) << what;
        EXPECT_EQ(c.twoMode, composite.IsTwoMode()) << what;
        EXPECT_EQ(200u, d.fMixBackFrontOpacity);
        EXPECT_FALSE(composite.IsFade());
    }
    LayeredCompositeDataBlock faded;
    // A fade counts in either direction, so a small negative amount is enough.
    faded.fCompositeData.fMixWithOriginal = -3;
    EXPECT_TRUE(LayeredComposite(faded).IsFade());
}

TEST(LayeredComposite, NeedsCompositeOnlyBeyondAPlainOne) {
    // Brightness and contrast are ignored while they stay close to zero: -0.009 passes as none,
    // -0.011 does not. The modes count by what the mix leaves of them: Normal then Screen at 256
    // is pure Normal, and so is Screen then Normal at 0, while Normal then Screen at 100 still
    // holds some Screen.
    const struct {
        float brightness, contrast;
        SInt32 fade;
        PixelApplyMode a, b;
        UInt32 mix;
        bool needs;
    } cases[] = {
        {0.005f, -0.009f, 0, ePixelApplyNormal, ePixelApplyNormal, 100, false},
        {0.02f, 0, 0, ePixelApplyNormal, ePixelApplyNormal, 256, true},
        {0, -0.011f, 0, ePixelApplyNormal, ePixelApplyNormal, 256, true},
        {0, 0, 1, ePixelApplyNormal, ePixelApplyNormal, 256, true},
        {0, 0, 0, ePixelApplyNormal, ePixelApplyScreen, 256, false},
        {0, 0, 0, ePixelApplyScreen, ePixelApplyNormal, 0, false},
        {0, 0, 0, ePixelApplyScreen, ePixelApplyNormal, 256, true},
        {0, 0, 0, ePixelApplyNormal, ePixelApplyScreen, 100, true},
    };
    for (const auto& c : cases) {
        LayeredCompositeDataBlock block;
        block.fCompositeData.fRedBrightness = c.brightness;
        block.fCompositeData.fRedContrast = c.contrast;
        block.fCompositeData.fMixWithOriginal = c.fade;
        block.fCompositeData.fMixApplyMode = c.a;
        block.fCompositeData.fMixToApplyMode = c.b;
        block.fCompositeData.fApplyMix = c.mix;
        EXPECT_EQ(c.needs, block.NeedsComposite())
            << c.brightness << " " << c.contrast << " " << c.fade << " " << c.a << "/" << c.b;
    }
}

TEST(LayeredComposite, SettingsFromALayersKeyframe) {
    StoredKeyFrame key;
    // Percentages become weights out of 256: 50 gives an opacity of 128, while 100 gives a mix of
    // 256 and -100 a fade of -256.
    key.SetParam(3, 50.0f);
    key.SetParam(703, 100.0f);
    // Too small to count as a brightness, so it has to arrive as exactly 0.
    key.SetParam(704, -0.005f);
    key.SetParam(705, 40.0f);
    key.SetParam(706, -100.0f);
    key.SetOption(2122, 5);   // Difference
    key.SetOption(2123, 200); // past the menu
    LayeredCompositeDataBlock block;
    // These values are set beforehand to tell the fields that the fill overwrites from those it
    // leaves alone: fFirstWord and fMixBackType survive, while the last word, behind amount, alpha
    // source and levels flag are reset.
    block.fFirstWord = 11;
    block.fLastWord = 12;
    block.fBehindAmount = 30;
    block.fAlphaSource = eUseTopAlpha;
    block.fCompositeData.fMixBackType = eMixBackFromAlpha;
    block.fCompositeData.fUsesLevelsGamma = true;
    FillLayeredCompositeDataBlock(&block, &key, false);
    const CompositeDataBlock& c = block.fCompositeData;
    EXPECT_EQ(128.0f, block.fLayerOpacity);
    EXPECT_EQ(0.0f, block.fBehindAmount);
    EXPECT_EQ(eCompositeAlpha, block.fAlphaSource);
    EXPECT_EQ(11, block.fFirstWord);
    EXPECT_EQ(0, block.fLastWord);
    EXPECT_EQ(128u, c.fRedMix);
    EXPECT_EQ(128u, c.fGreenMix);
    EXPECT_EQ(128u, c.fBlueMix);
    EXPECT_EQ(0.0f, c.fRedBrightness);
    EXPECT_EQ(40.0f, c.fGreenContrast);
    EXPECT_FALSE(c.fUsesLevelsGamma);
    EXPECT_EQ(ePixelApplyDifference, c.fMixApplyMode);
    EXPECT_EQ(ePixelApplyNormal, c.fMixToApplyMode);
    EXPECT_EQ(256u, c.fApplyMix);
    EXPECT_EQ(-256, c.fMixWithOriginal);
    EXPECT_TRUE(c.fIsVKFComposite);
    EXPECT_EQ(eMixBackFromAlpha, c.fMixBackType); // the caller's

    // With the last argument true the layer's opacity of 50 % is passed over, and both the opacity
    // and the channel mixes become full.
    FillLayeredCompositeDataBlock(&block, &key, true);
    EXPECT_EQ(256.0f, block.fLayerOpacity);
    EXPECT_EQ(256u, block.fCompositeData.fRedMix);
    FillLayeredCompositeDataBlock(nullptr, &key, true); // nothing to fill
}

TEST(LayeredComposite, NoMixCopiesTheBackground) {
    for (CompositeAlphaMode alpha : {eUseBottomAlpha, eCompositeAlpha, eUseTopAlpha}) {
        Images im;
        LayeredCompositeDataBlock block = NeutralBlock(0);
        block.fAlphaSource = alpha;
        LayeredComposite(im.back, im.layer, im.dest, block, 0, nullptr).Render(nullptr);
        for (SInt32 x = 0; x < 4; ++x) {
            Argb expected = kBack[x];
            // The alpha source is honoured even when no colour is mixed: the background's colours
            // stay but the alpha is the layer's. The other two sources both leave the background's
            // alpha at opacity 0.
            if (alpha == eUseTopAlpha)
                expected[0] = kLayer[x][0];
            ExpectPixel(expected, im.dest.Line(1)[x], "column " + std::to_string(x));
        }
    }
}

TEST(LayeredComposite, BehindAmountPutsTheFadedLayerUnderTheBackground) {
    // Without a mix: the background over the layer at the behind amount.
    // Column 0 and 1 are opaque backgrounds, column 2 shows the layer.
    const struct {
        float behind;
        int alpha2; // the layer's alpha where the background is empty
    } cases[] = {{256, 255}, {128, (128 * 255) >> 8}};
    for (const auto& c : cases) {
        Images im;
        LayeredCompositeDataBlock block = NeutralBlock(0);
        block.fBehindAmount = c.behind;
        LayeredComposite(im.back, im.layer, im.dest, block, 0, nullptr).Render(nullptr);
        ExpectPixel(kBack[0], im.dest.Line(0)[0], "opaque background");
        ExpectPixel(kBack[1], im.dest.Line(0)[1], "opaque background");
        Argb shown = kLayer[2];
        // Only the alpha is scaled by the behind amount, 128 * 255 >> 8 = 127; the colour of the
        // layer stays as it is where the background is empty.
        shown[0] = c.alpha2;
        ExpectPixel(shown, im.dest.Line(0)[2], "layer behind, " + std::to_string(c.behind));
    }

    // With a mix the faded copy is the mixer's background: the layer at
    // full opacity over its own half-alpha copy gives the layer, opaque.
    Images im;
    // An empty background leaves nothing but the faded copy below the layer. Both have the same
    // colours, so mixing cannot change them, and an opaque layer brings the alpha back to 255.
    pixtest::FillWorld(im.back, Px(0, 0, 0, 0));
    LayeredCompositeDataBlock block;
    block.fBehindAmount = 128;
    LayeredComposite(im.back, im.layer, im.dest, block, 0, nullptr).Render(nullptr);
    ExpectPixel({255, 200, 40, 30}, im.dest.Line(0)[0], "mixed over the copy");
    ExpectPixel({255, 7, 8, 9}, im.dest.Line(0)[2], "mixed over the copy");
}

TEST(LayeredComposite, LayerOpacityDrivesTheMixer) {
    for (float opacity : {256.0f, 128.0f, 64.9f}) {
        for (CompositeAlphaMode alpha : {eUseBottomAlpha, eCompositeAlpha, eUseTopAlpha}) {
            Images im;
            LayeredCompositeDataBlock block;
            block.fLayerOpacity = opacity;
            block.fAlphaSource = alpha;
            LayeredComposite(im.back, im.layer, im.dest, block, 0, nullptr).Render(nullptr);
            for (SInt32 x = 0; x < 4; ++x) {
                // The opacity is truncated, so 64.9 has to render exactly as 64 does.
                Argb expected = PlainNormal(kBack[x], kLayer[x], int(opacity));
                // Choosing one input's alpha replaces the result's alpha alone; the colours are
                // expected to be the same for all three sources.
                if (alpha == eUseBottomAlpha)
                    expected[0] = kBack[x][0];
                if (alpha == eUseTopAlpha)
                    expected[0] = kLayer[x][0];
                ExpectPixel(expected, im.dest.Line(0)[x],
                            "opacity " + std::to_string(opacity) + " alpha " +
                                std::to_string(alpha) + " column " + std::to_string(x));
            }
        }
    }
}

TEST(LayeredComposite, DestinationThatIsAnInputGivesTheSameResult) {
    // Two modes, a fade either way, the behind copy and the alpha sources
    // all read the inputs again after the destination is written.
    const std::function<void(LayeredCompositeDataBlock&)> settings[] = {
        [](LayeredCompositeDataBlock& b) {
            b.fCompositeData.fMixApplyMode = ePixelApplyMultiply;
            b.fCompositeData.fMixToApplyMode = ePixelApplyDifference;
            b.fCompositeData.fApplyMix = 100;
        },
        [](LayeredCompositeDataBlock& b) {
            b.fCompositeData.fMixApplyMode = ePixelApplyScreen;
            b.fCompositeData.fMixWithOriginal = 128;
        },
        [](LayeredCompositeDataBlock& b) { b.fCompositeData.fMixWithOriginal = -100; },
        [](LayeredCompositeDataBlock& b) {
            // With the opacity at 0 nothing is mixed, so this case renders the behind copy alone;
            // it overrides the 200 set for the other cases.
            b.fBehindAmount = 200;
            b.fLayerOpacity = 0;
            b.fCompositeData.fRedInputWhite = 256.0f;
        },
        [](LayeredCompositeDataBlock& b) { b.fAlphaSource = eUseBottomAlpha; },
        [](LayeredCompositeDataBlock& b) { b.fAlphaSource = eUseTopAlpha; },
    };
    int index = 0;
    for (const auto& set : settings) {
        for (bool intoBackground : {true, false}) {
            LayeredCompositeDataBlock block;
            block.fLayerOpacity = 200;
            set(block);
            Images reference;
            LayeredComposite(reference.back, reference.layer, reference.dest, block, 0, nullptr)
                .Render(nullptr);
            // Fresh images for the second render, because it overwrites one of its own inputs.
            Images im;
            const PixWorld& target = intoBackground ? im.back : im.layer;
            LayeredComposite(im.back, im.layer, target, block, 0, nullptr).Render(nullptr);
            // Compared without a tolerance: both results come from the same code at the same
            // depth, so sharing an image may not change a single step.
            for (SInt32 x = 0; x < 4; ++x)
                EXPECT_EQ(pixtest::Channels(reference.dest.Line(1)[x]),
                          pixtest::Channels(target.Line(1)[x]))
                    << "settings " << index << (intoBackground ? " into background" : " into layer")
                    << " column " << x;
        }
        ++index;
    }
}

TEST(LayeredComposite, RenderTwiceAndPixelByPixel) {
    Images im;
    LayeredCompositeDataBlock block;
    block.fLayerOpacity = 128;
    block.fCompositeData.fMixApplyMode = ePixelApplyNormal;
    LayeredComposite composite(im.back, im.layer, im.dest, block, 0, nullptr);
    // Holds recognisable values because the call below has to leave it alone: the form with images
    // gets its mixer in Render, and CompositePixel does nothing before that.
    EnginePixel out = Px(1, 2, 3, 4);
    composite.CompositePixel(out, im.layer.Pixel(0, 0), im.back.Pixel(0, 0));
    ExpectPixel({1, 2, 3, 4}, out, "no mixer before the render");
    composite.Render(nullptr);
    composite.Render(nullptr); // the first mixer is let go
    for (SInt32 x = 0; x < 4; ++x)
        ExpectPixel(PlainNormal(kBack[x], kLayer[x], 128), im.dest.Line(0)[x], "twice");

    // The settings-only form mixes with the normalised modes: Normal then
    // Darken at 64 is Darken alone at 192.
    LayeredCompositeDataBlock twoModes;
    twoModes.fCompositeData.fMixApplyMode = ePixelApplyNormal;
    twoModes.fCompositeData.fMixToApplyMode = ePixelApplyDarken;
    twoModes.fCompositeData.fApplyMix = 64;
    // Copied before the modes are changed, so the two settings differ only in the three fields
    // that the reduction rewrites; 256 - 64 gives the 192.
    CompositeDataBlock darken = twoModes.fCompositeData;
    darken.fMixApplyMode = ePixelApplyDarken;
    darken.fMixToApplyMode = ePixelApplyNormal;
    darken.fApplyMix = 192;
    // Unlike the form with images, this one can composite pixels at once, without a render.
    const LayeredComposite perPixel(twoModes);
    const RGBMix direct(darken);
    for (SInt32 x = 0; x < 4; ++x) {
        EnginePixel a{}, b{};
        perPixel.CompositePixel(a, im.layer.Pixel(0, x), im.back.Pixel(0, x));
        direct.CompositePixel(b, im.layer.Pixel(0, x), im.back.Pixel(0, x));
        EXPECT_EQ(pixtest::Channels(b), pixtest::Channels(a)) << x;
    }
}

TEST(LayeredComposite, BadImagesAreRefused) {
    Images im;
    PixWorld small(3, 2), empty;
    LayeredCompositeDataBlock block;
    // Construction and render are both inside the try, so the test holds whichever of them refuses
    // the image.
    try {
        LayeredComposite(small, im.layer, im.dest, block, 0, nullptr).Render(nullptr);
        ADD_FAILURE() << "a background smaller than the destination was taken";
    } catch (const LException& e) {
        EXPECT_EQ(paramErr, e.GetErrorCode());
    }
    // The image handed to Render has to cover the destination as well; this one is a column short.
    EXPECT_THROW(LayeredComposite(im.back, im.layer, im.dest, block, 0, nullptr).Render(&small),
                 LException);
    // An empty destination has nothing to composite.
    LayeredComposite(im.back, im.layer, empty, block, 0, nullptr).Render(nullptr);
    ExpectPixel(kBack[0], im.back.Line(0)[0], "untouched");
}
