// The colour effects' row passes in bands on a four-worker queue write the
// bytes of the run on one thread (a host without a queue), on frames taller
// than the band count whose height is no multiple of it.
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/Boost.h"
#include "image/ChannelProcessMap.h"
#include "image/HeightMap.h"
#include "image/ImageCompositing.h"
#include "image/PixWorld.h"
#include "image/RGBMix.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/LayeredComposite.h"
#include "render/compositing/PaintBlend.h"
#include "render/filters/MultiTone.h"
#include "render/filters/PaletteViews.h"
#include "render/filters/PixMapApply.h"
#include "render/filters/Posterize.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/stylize/EightColorPoster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;
using pixtest::kFull;

namespace {

// 75 rows shared among four workers leave 3 over, so an equal split of the rows cannot cover the
// frame.
constexpr SInt32 kW = 29, kH = 75;

// Every channel changes across the frame; alpha is 0, full or between.
void Pattern(const PixWorld& w, int seed) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            // The modulus is kFull + 1, so full scale itself can occur. At x 1, y 1 with seed 1
            // the four channels are 146, 200, 254 and, in 8 bits, 308 wrapped round to 52.
            auto v = [&](int c) {
                return EngineChannel((x * 37 + y * 91 + c * 53 + seed * 17 + x * y * (c + 1)) %
                                     (kFull + 1));
            };
            // Where both tests below hold, the first one wins and the pixel is transparent, not
            // opaque.
            EngineChannel a = v(0);
            if ((x + y + seed) % 7 == 0)
                a = 0;
            else if ((x * y + seed) % 5 == 0)
                a = EngineChannel(kFull);
            *w.PixelPtr(y, x) = EnginePixel(a, v(1), v(2), v(3));
        }
}

// A host without a queue (as ZKT_CPUS=1 runs) and one with four workers.
struct Hosts {
    // Declared ahead of the hosts because members are built in that order and destroyed in
    // reverse: the count is pinned before either host exists and let go after both are gone.
    ScopedProcessorCount pin{4};
    TestHost serial, banded;
    Hosts() { serial.fCanMP = false; }
};

// Compares each row from its own start for the pixels' width, so bytes between rows do not count.
// Widths are not checked and have to agree. A failed ASSERT leaves only this function, so the
// calling test goes on with its next case.
void ExpectSameRows(const PixWorld& serial, const PixWorld& banded, const std::string& what) {
    ASSERT_EQ(serial.Height(), banded.Height());
    for (SInt32 y = 0; y < serial.Height(); ++y)
        ASSERT_EQ(0, std::memcmp(serial.LineStart(y), banded.LineStart(y),
                                 size_t(serial.Width()) * sizeof(EnginePixel)))
            << what << ", row " << y;
}

// render(host, out) on a frame filled with a marker, once on each host.
void ExpectBandsEqualSerial(const std::string& what,
                            const std::function<void(Host*, const PixWorld&)>& render) {
    Hosts hosts;
    // Without this check a banded host that gave no queue would make both runs serial, and their
    // agreement would prove nothing.
    ASSERT_NE(nullptr, hosts.banded.GetBankQueue());
    ASSERT_EQ(nullptr, hosts.serial.GetBankQueue());
    PixWorld serial(kW, kH), banded(kW, kH);
    // Both outputs start with the same marker: effects that blend with the output's old content
    // read equal input, and a pixel left alone by both runs compares equal.
    Pattern(serial, 99);
    Pattern(banded, 99);
    // The callback runs twice, so it must not change anything it captures, or the second run would
    // start from other input than the first.
    render(&hosts.serial, serial);
    render(&hosts.banded, banded);
    ExpectSameRows(serial, banded, what);
}

struct Frames {
    PixWorld a{kW, kH}, b{kW, kH}, c{kW, kH};
    Frames() {
        Pattern(a, 1);
        Pattern(b, 2);
        Pattern(c, 3);
    }
};

TEST(ColourBands, EightColorPoster) {
    Frames f;
    for (long soften : {0L, 30L})
        for (bool general : {false, true})
            for (bool hard : {false, true}) {
                // Made anew for each combination, so the modes set by a general run do not carry
                // over into the next plain one.
                EightColorPosterDataBlock s;
                for (int i = 0; i < 8; ++i) {
                    s.colors[i] = Pix32(255, UInt8(i * 30), UInt8(200 - i * 20), UInt8(10 + i));
                    // Gives the levels 0, 40, 80, 0, 160, 200, 0 and 280, so colours without any
                    // mix stand between mixed ones.
                    s.mixLevels[i] = i % 3 == 0 ? 0 : 40 * i;
                }
                if (general) {
                    // The two special modes fall on colours 2 and 5, whose mix levels are 80 and
                    // 200 and so not zero.
                    s.modes[2] = ePosterTransparent;
                    s.modes[5] = ePosterBackground;
                }
                s.redThreshold = 100;
                s.blueThreshold = 150;
                s.soften = soften;
                s.hardTransparency = hard;
                ExpectBandsEqualSerial("poster", [&](Host* host, const PixWorld& out) {
                    EightColorPoster(host, f.a, out, f.b, s, nullptr, 0).Render();
                });
            }
}

TEST(ColourBands, PosterizeLevels) {
    Frames f;
    PosterizeParms p;
    p.levels[0] = 3;
    p.levels[1] = 5;
    // Each channel gets its own number of levels and one further setting: scramble on the first,
    // bias on the second, softening on the third.
    p.levels[2] = 9;
    p.bias[1] = 30;
    p.soften[2] = 40;
    p.scramble[0] = 2;
    p.maximumScramble = 2;
    // With scrambling on, the runs can agree only if the shifts follow from the seed and the
    // pixel's place, not from the order in which threads reach the rows.
    p.seed = 7;
    ExpectBandsEqualSerial("posterize", [&](Host* host, const PixWorld& out) {
        PixelChooser chooser(0, PcParms(), f.a, nullptr, 100.0f, nullptr);
        // The count of 2 passed below takes in the null entry, so the list is handed over with an
        // empty slot after the one chooser.
        PixelChooser* list[2] = {&chooser, nullptr};
        Posterize(host, f.a, out, p, list, 2).DoPosterize();
    });
}

TEST(ColourBands, MultiToneWithLayers) {
    Frames f;
    const EnginePixel colours[kToneCount] = {
        EnginePixel(EngineChannel(kFull), 0, 0, 0), *f.a.PixelPtr(3, 4), *f.b.PixelPtr(9, 1),
        *f.c.PixelPtr(20, 7),
        EnginePixel(EngineChannel(kFull), EngineChannel(kFull), EngineChannel(kFull),
                    EngineChannel(kFull))};
    // Rising positions for the five tones, from 0 to full scale: in 8 bits 0, 51, 114.75, 178.5
    // and 255.
    const float levels[kToneCount] = {0.0f, kFull * 0.2f, kFull * 0.45f, kFull * 0.7f,
                                      float(kFull)};
    const UInt8 plain[kToneCount] = {eToneColour, eToneColour, eToneColour, eToneColour,
                                     eToneColour};
    // Tones 1 and 4 share the first layer and tone 3 has the second, so layers meet plain colours
    // as neighbours and each other as well.
    const UInt8 layered[kToneCount] = {eToneColour, eToneLayer1, eToneColour, eToneLayer2,
                                       eToneLayer1};
    for (const UInt8* kinds : {plain, layered})
        for (InputChannelChoice input : {eInputLuma, eInputInvertedBlue})
            ExpectBandsEqualSerial("multitone", [&](Host* host, const PixWorld& out) {
                MultiToneMix(host, f.a, out, f.a, PcParms(), colours, kinds, levels, f.b, f.c,
                             input, eOutputRGB, 0);
            });
}

TEST(ColourBands, GradientColourMap) {
    Frames f;
    // The map takes its height first, the reverse of PixWorld; swapped arguments would still
    // compile, and the fill below would then run past the map's rows.
    ChannelProcessMap map(kH, kW, false, true);
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x)
            map.SetMapValue(y, x, (x * 71 + y * 13) % (ChannelProcessMap::kMapFull + 1));
    for (InputChannelChoice input : {eInputLuma, eInputGreen, eInputPixelChooser})
        ExpectBandsEqualSerial("gradient", [&](Host* host, const PixWorld& out) {
            ParametricGradient g(eColorSpaceRGB, 0.1f, 0.9f, 0, 0, 0, 0, 0, 2, 0, eGradientLoopOff,
                                 0);
            // The colours go in before RenderColorMap is called, and the gradient is built inside
            // the callback, so neither run inherits colours from the other.
            g.AddColor(*f.a.PixelPtr(1, 1));
            g.AddColor(*f.b.PixelPtr(30, 5));
            g.AddColor(*f.c.PixelPtr(60, 20));
            g.RenderColorMap(f.a, out, input, host, &map);
        });
}

TEST(ColourBands, BoostCurves) {
    Frames f;
    for (BoostMode mode : {eBoostModeExponential, eBoostModeEqualPowerPositve,
                           eBoostModeEqualPowerNegative, eBoostModeBias, eBoostModeOff})
        for (bool inPlace : {false, true}) {
            BoostDataBlock data;
            data.fBoostMode = mode;
            data.fExponent = 0.6f;
            data.fOffset = 30;
            data.fBiasMinWeight = 4;
            data.fBoostMix = 180;
            // The mix back is negative for the runs in place and positive for the others, so both
            // signs are covered for each of the five modes.
            data.fMixBack = inPlace ? -300 : 70;
            ExpectBandsEqualSerial("boost", [&](Host* host, const PixWorld& out) {
                // A run in place overwrites its source. Working on a copy keeps f.a as it was for
                // the second host and for the modes still to come.
                PixWorld first(kW, kH);
                f.a.CopyTo(first, nullptr);
                Boost boost(nullptr, data, nullptr, 0);
                // The constructor is given no host, so this call is what brings the queue in;
                // without it both runs would be serial.
                boost.SetBandsHost(host);
                if (inPlace) {
                    // Source and output are the same world here, so the result has to be copied to
                    // out, the only frame that gets compared.
                    EXPECT_FALSE(boost.Render(first, f.b, first));
                    first.CopyTo(out, nullptr);
                } else {
                    EXPECT_FALSE(boost.Render(first, f.b, out));
                }
            });
        }
}

TEST(ColourBands, LayerMixer) {
    Frames f;
    // Each case changes a few fields of a fresh block, so a failure names the one path that
    // differs between the hosts.
    struct Case {
        const char* name;
        std::function<void(CompositeDataBlock&)> set;
    } cases[] = {
        {"in front", [](CompositeDataBlock&) {}},
        {"blend mode",
         [](CompositeDataBlock& d) {
             d.fMixApplyMode = ePixelApplyMultiply;
             d.fApplyMix = 180;
         }},
        {"two modes",
         [](CompositeDataBlock& d) {
             d.fMixApplyMode = ePixelApplySoftLight;
             d.fMixToApplyMode = ePixelApplyScreen;
             d.fApplyMix = 100;
         }},
        {"boost mode",
         [](CompositeDataBlock& d) { d.fMixApplyMode = ePixelApplyBoostExponential1; }},
        {"tables",
         [](CompositeDataBlock& d) {
             d.fRedBrightness = 20;
             d.fGreenContrast = 30;
             d.fBlueBrightness = -15;
         }},
        {"vkf", [](CompositeDataBlock& d) { d.fIsVKFComposite = true; }},
        {"behind", [](CompositeDataBlock& d) { d.fLayerMixMode = eMixLayerBehind; }},
        {"mix back from alpha",
         [](CompositeDataBlock& d) {
             d.fMixBackType = eMixBackFromAlpha;
             d.fMixBackMin = -100;
             d.fMixBackMax = 200;
         }},
        {"fade", [](CompositeDataBlock& d) { d.fMixWithOriginal = 90; }},
        {"fade to bottom", [](CompositeDataBlock& d) { d.fMixWithOriginal = -120; }},
    };
    for (const Case& c : cases) {
        CompositeDataBlock d;
        d.fRedMix = 200;
        d.fGreenMix = 150;
        d.fBlueMix = 256;
        d.fAlphaMix = 128;
        c.set(d);
        ExpectBandsEqualSerial(c.name, [&](Host* host, const PixWorld& out) {
            RGBMix mix(f.a, f.a, f.b, out, d, 0, nullptr);
            // Set before Render, since the constructor takes no host and the two runs would
            // otherwise not differ at all.
            mix.SetHost(host);
            mix.Render(nullptr);
        });
    }
    // This block goes in through another constructor, by address, so it is declared outside the
    // callback and outlives both mixers.
    BoostDataBlock boost;
    boost.fBoostMode = eBoostModeBias;
    boost.fOffset = 40;
    boost.fMixBack = 60;
    ExpectBandsEqualSerial("boost block", [&](Host* host, const PixWorld& out) {
        RGBMix mix(f.a, f.b, out, &boost);
        mix.SetHost(host);
        mix.Render(nullptr);
    });
}

TEST(ColourBands, LayeredComposite) {
    Frames f;
    // The two amounts run the composite with nothing behind and with a behind amount of 100, the
    // rest of the block being equal.
    for (float behind : {0.0f, 100.0f}) {
        LayeredCompositeDataBlock block;
        block.fLayerOpacity = 200;
        block.fBehindAmount = behind;
        block.fCompositeData.fMixApplyMode = ePixelApplyScreen;
        block.fCompositeData.fRedBrightness = 10;
        block.fCompositeData.fMixWithOriginal = 50;
        ExpectBandsEqualSerial("layered", [&](Host* host, const PixWorld& out) {
            LayeredComposite composite(f.a, f.b, out, block, 0, nullptr);
            composite.SetHost(host);
            composite.Render(nullptr);
        });
    }
}

TEST(ColourBands, PaintBlendStacks) {
    Frames f;
    std::vector<float> heights(size_t(kW) * size_t(kH));
    // The pattern repeats every 23 values and a row has 29, so each row starts 6 further on than
    // the one above: heights taken from the wrong row would show.
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(i % 23);
    for (bool perPixel : {false, true}) {
        ExpectBandsEqualSerial("paint", [&](Host* host, const PixWorld& out) {
            PaintBlend blend(host, f.a, out, 12.0f, false, nullptr);
            PaintBlendLayerDataBlock one, two;
            one.fThickness = 8;
            one.fApplyMode = ePixelApplyNormal;
            one.fOpacity = 100;
            one.fApplyMix = 100;
            two.fSeparation = 2;
            two.fThickness = 6;
            two.fApplyMode = ePixelApplyMultiply;
            two.fOpacity = 70;
            two.fApplyMix = 80;
            // The steps keep this order: layers are added, the inits run, the needed layers are
            // asked for, pictures are attached by index, and only then is the stack rendered. The
            // two blocks live until Render has returned.
            blend.AddPaintLayer(one);
            blend.AddPaintLayer(two);
            blend.RavararaInits();
            const SInt32 top = blend.GetTopLayerNeeded(40.0f);
            blend.GetBottomLayerNeeded(0.0f);
            blend.SetPaintLayer(0, &f.b);
            // The second picture is attached only when the answer for the top layer lies above 1.
            if (top > 1)
                blend.SetPaintLayer(1, &f.c);
            EXPECT_FALSE(blend.Render(perPixel ? heights.data() : nullptr));
        });
    }
}

TEST(ColourBands, HeightMaps) {
    Frames f;
    HeightMapDataBlock luma, centred;
    luma.fAmount = 37.5f;
    centred.fChannel = eHeightFromAlpha;
    centred.fReference = eHeightGrayIsZero;
    centred.fAmount = -20.0f;
    std::vector<float> heights[2];
    Hosts hosts;
    int i = 0;
    for (Host* host : {static_cast<Host*>(&hosts.serial), static_cast<Host*>(&hosts.banded)}) {
        // Both buffers start at -1 throughout. MakeHeights has to come first, as AddHeights then
        // works on the heights it left there.
        heights[i].assign(size_t(kW) * size_t(kH), -1.0f);
        HeightMap(luma, f.a).MakeHeights(heights[i].data(), host);
        HeightMap(centred, f.b).AddHeights(heights[i].data(), host);
        ++i;
    }
    // Compares the bits of all 29 * 75 = 2175 floats, 4 bytes each, so even a difference in the
    // last place or in the sign of a zero fails.
    EXPECT_EQ(0, std::memcmp(heights[0].data(), heights[1].data(), heights[0].size() * 4));
}

TEST(ColourBands, ImageApplyAndThreshold) {
    Frames f;
    struct Case {
        PixelApplyMode mode;
        long opacity, mix;
        bool screenAlpha;
    } cases[] = {
        {ePixelApplyMultiply, kBlendWeightFull / 3, kBlendWeightFull, false},
        {ePixelApplyNormal, kBlendWeightFull, kBlendWeightFull / 2, true},
        {ePixelApplyScreen, kBlendWeightFull, kBlendWeightFull * 3 / 4, false},
        {ePixelApplyReverseSubtract, kBlendWeightFull / 2, kBlendWeightFull, false},
    };
    for (const Case& c : cases) {
        ExpectBandsEqualSerial("apply", [&](Host* host, const PixWorld& out) {
            PixMapApply apply(f.a, out, f.b, c.mode, c.opacity, c.mix);
            EXPECT_TRUE(apply.Apply(c.screenAlpha, host));
        });
        // The layer is the destination's own content (the texture frame's and
        // Motion Blur's apply).
        ExpectBandsEqualSerial("apply onto the destination", [&](Host* host, const PixWorld& out) {
            PixMapApply apply(f.a, out, c.mode, c.opacity, c.mix);
            EXPECT_TRUE(apply.Apply(c.screenAlpha, host));
        });
    }
    ExpectBandsEqualSerial("threshold", [&](Host* host, const PixWorld& out) {
        // In 8 bits the two limits are 25.5 and 85.
        MixPixMapsThreshold(f.a, out, kFull / 10.0f, kFull / 3.0f, host);
    });
}

// The composites the mixers and the texture frame now hand the host write
// what the composite without one wrote.
TEST(ColourBands, CompositesOnTheQueueEqualThePlainComposite) {
    Frames f;
    for (float opacity : {256.0f, 200.0f, 64.0f}) {
        Hosts hosts;
        PixWorld plain(kW, kH), banded(kW, kH);
        // The composite is laid onto what the destination already holds, so both copies have to
        // begin with the same frame.
        f.b.CopyTo(plain, nullptr);
        f.b.CopyTo(banded, nullptr);
        CompositePixMaps(f.a, plain, nullptr, opacity, false);
        CompositePixMaps(f.a, banded, nullptr, opacity, false, &hosts.banded, false);
        ExpectSameRows(plain, banded, "composite at " + std::to_string(opacity));
    }
}

TEST(ColourBands, ChooserColourMaps) {
    Frames f;
    for (long mode : {long(PcParms::kLuma), long(PcParms::kSaturation), long(PcParms::kHue),
                      long(PcParms::kRGBDiff), long(PcParms::kHSLDiff)})
        for (bool extend : {false, true})
            for (bool own : {true, false}) {
                PcParms p;
                p.mode = mode;
                p.low = 20.0f;
                p.high = 160.0f;
                p.softness = 15.0f;
                p.color = Pix32(255, 200, 60, 90);
                p.stretchIsAmount = true;
                p.blurQuality = 5;
                Hosts hosts;
                std::vector<SInt32> rows[2];
                int i = 0;
                for (Host* host :
                     {static_cast<Host*>(&hosts.serial), static_cast<Host*>(&hosts.banded)}) {
                    // The host goes in through the constructor, so a chooser is built for each
                    // one, and its map and line hold the work of that host alone.
                    PixelChooser chooser(0, p, f.a, host, 100.0f, nullptr);
                    // A caller's map narrower than the frame takes each row
                    // through the line.
                    ChannelProcessMap narrow(kH, kW - 3, false, true);
                    chooser.MakePixelChooserMap(extend, own ? nullptr : &narrow);
                    // Without a caller's map the chooser makes one itself, which is fetched here
                    // while the chooser is still alive.
                    const ChannelProcessMap* map = own ? chooser.GetMap() : &narrow;
                    ASSERT_NE(nullptr, map);
                    // Rows are gathered one by one at the map's own width, which keeps any space
                    // between them out of the comparison; maps of different size fail by length.
                    for (SInt32 y = 0; y < map->Height(); ++y)
                        rows[i].insert(rows[i].end(), map->MapLineStart(y),
                                       map->MapLineStart(y) + map->Width());
                    // The line of blends is compared as well, so the banded run must leave in it
                    // the same values as the serial one.
                    const SInt32* line = chooser.GetLineBlends();
                    rows[i].insert(rows[i].end(), line, line + kW);
                    ++i;
                }
                EXPECT_EQ(rows[0], rows[1]) << "mode " << mode << " extend " << extend;
            }
}

#if !ZKT_IS_16BIT
TEST(ColourBands, PaletteViews) {
    PaletteSettings s;
    for (int i = 0; i < kPaletteColours; ++i)
        s.colours[i] = Pix32(255, UInt8(i * 10), UInt8(250 - i * 7), UInt8(i * i % 256));
    s.hue = 200;
    s.tweaks[0] = 30;
    s.tweaks[1] = -20;
    s.tweaks[2] = 10;
    for (SInt32 view : {SInt32(ePaletteColorPicker), SInt32(ePaletteSwatches),
                        SInt32(ePaletteTweakSwatches), SInt32(ePaletteVaryHueSat),
                        SInt32(ePaletteVaryRedBlue), SInt32(ePaletteVaryColor1 + 3)}) {
        // The callback sees s by reference, so the view is set before the two runs and stays the
        // same for both.
        s.view = view;
        // The view is asked for at 33 by 75 while the world is 29 wide, so the size given and the
        // size of the output differ.
        ExpectBandsEqualSerial(
            "palette view " + std::to_string(view),
            [&](Host* host, const PixWorld& out) { DrawPaletteView(s, kW + 4, kH, out, host); });
    }
}
#endif

} // namespace
