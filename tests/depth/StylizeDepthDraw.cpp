// Compiled once per engine build; each copy defines its build's function.
#include "StylizeDepthDraw.h"

#include "image/PixWorld.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"
#include "render/stylize/ChromaKeyer.h"
#include "render/stylize/EightColorPoster.h"
#include "render/stylize/MisalignmentRenderer.h"
#include "render/stylize/RoughGlowRenderer.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

// The test host and keyframe of each build stay in its own copy.
namespace {
#include "StoredKeyFrame.h"
#include "TestHost.h"
} // namespace

namespace depthtest {

using namespace zkt;

namespace {

// Brings a channel of either build onto the one 16-bit scale. The 16-bit build's channels are on
// it already and pass through; the 8-bit build's must be converted, or the two results could not
// be compared.
int Widened(int v) {
#if ZKT_IS_16BIT
    return v;
#else
    return Channel8To16(UInt8(v));
#endif
}

// Pixels are appended row by row, so the one at column x of row y lands at index y * width + x,
// the same layout the input has. PixWorld::Pixel takes the row first.
Pixels Read(const PixWorld& world) {
    Pixels out;
    for (SInt32 y = 0; y < world.Height(); ++y)
        for (SInt32 x = 0; x < world.Width(); ++x) {
            const EnginePixel p = world.Pixel(y, x);
            out.push_back({Widened(p.alpha), Widened(p.red), Widened(p.green), Widened(p.blue)});
        }
    return out;
}

// Both poster cases share these colours and thresholds; soft changes only the modes and the
// softening.
EightColorPosterDataBlock PosterSettings(bool soft) {
    EightColorPosterDataBlock s;
    for (int i = 0; i < 8; ++i) {
        // Each channel stays within 0..255 for all eight entries, so the casts lose nothing: entry
        // 7 is red 231, green 47, blue 180.
        s.colors[i] = Pix32(255, UInt8(i * 33), UInt8(250 - i * 29), UInt8(40 + i * 20));
        // Entries 0, 3 and 6 get no mix; the others get 30, 60, 120, 150 and 210.
        s.mixLevels[i] = i % 3 == 0 ? 0 : 30 * i;
        // Soft settings cycle through modes 0, 1, 2; hard ones use mode 0 except for entry 6,
        // which gets 1.
        s.modes[i] = UInt8(soft ? i % 3 : (i == 6 ? 1 : 0));
    }
    s.redThreshold = 90;
    s.greenThreshold = 128;
    s.blueThreshold = 200;
    s.soften = soft ? 40 : 0;
    return s;
}

} // namespace

#if ZKT_IS_16BIT
// Needs at least width * height input pixels, which is not checked. The chosen case must fill the
// keyframe or settings before it constructs its renderer, which receives them there.
Pixels StylizeIn16Bits(Stylize which, const Pixels& input, int width, int height)
#else
Pixels StylizeIn8Bits(Stylize which, const Pixels& input, int width, int height)
#endif
{
    PixWorld src(width, height), dst(width, height), bg(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto& p = input[size_t(y * width + x)];
            src.Line(y)[x] = EnginePixel(Pix32(UInt8(p[0]), UInt8(p[1]), UInt8(p[2]), UInt8(p[3])));
            // Only the poster cases are given this background. Its gradient differs from the
            // source picture, and at 48 by 36 red reaches 235 and blue 105 without wrapping.
            bg.Line(y)[x] = EnginePixel(Pix32(255, UInt8(x * 5), 77, UInt8(y * 3)));
        }
    TestHost host;
    host.fAspectX = float(width);
    StoredKeyFrame key;
    switch (which) {
    case Stylize::kMisalignment: {
        const float values[] = {0.53f, 0.47f, 0.5f, 0.5f, 0.44f, 0.61f};
        // Paired with values by position, so id 2 gets 0.53 and id 9 gets 0.61; the ids are not
        // consecutive.
        const uint32_t ids[] = {2, 3, 5, 6, 8, 9};
        for (int i = 0; i < 6; ++i)
            key.fValues[MisalignmentRenderer::Param(ids[i])] = ParameterValue(values[i]);
        key.fValues[MisalignmentRenderer::Param(10)] = ParameterValue(30.0f);
        key.fValues[MisalignmentRenderer::Param(12)] = ParameterValue(-40.0f);
        MisalignmentRenderer r(&host, key, dst);
        r.Render(src, dst);
        break;
    }
    case Stylize::kChromaKey: {
        key.fValues[59] = ParameterValue(Pix32(255, 20, 60, 230));
        key.fValues[66] = ParameterValue(30.0f);
        key.fValues[65] = ParameterValue(60.0f);
        key.fValues[157] = ParameterValue(30.0f);
        key.fValues[158] = ParameterValue(60.0f);
        key.fValues[159] = ParameterValue(120.0f);
        key.fValues[24] = ParameterValue(0.1f);
        // The keyer is handed one world and works in place, so dst must hold the picture first.
        src.CopyTo(dst, nullptr);
        ChromaKeyer keyer(&host, key);
        keyer.Process(dst);
        break;
    }
    case Stylize::kPoster:
    case Stylize::kSoftPoster: {
        const EightColorPosterDataBlock s = PosterSettings(which == Stylize::kSoftPoster);
        EightColorPoster poster(&host, src, dst, bg, s, nullptr, 0);
        poster.Render();
        break;
    }
    case Stylize::kRoughGlow: {
        key.fValues[RoughGlowRenderer::kBlurAmount] = ParameterValue(4.0f);
        key.fValues[RoughGlowRenderer::kSpread] = ParameterValue(30.0f);
        key.fValues[RoughGlowRenderer::kOverdriveAmount] = ParameterValue(4.0f);
        // Modes and switches are stored as unsigned values, amounts as floats.
        key.fValues[RoughGlowRenderer::kOverdriveMode] = ParameterValue(1u);
        key.fValues[RoughGlowRenderer::kApplyMode] = ParameterValue(7u);
        key.fValues[RoughGlowRenderer::kApplyMix] = ParameterValue(100.0f);
        key.fValues[RoughGlowRenderer::kGlowScale] = ParameterValue(100.0f);
        key.fValues[RoughGlowRenderer::kGlowOpacityScale] = ParameterValue(80.0f);
        key.fValues[RoughGlowRenderer::kScaleOpacityFromLuma] = ParameterValue(1u);
        RoughGlowRenderer glow(&host, key, src, dst,
                               ShortRect(0, 0, SInt16(height), SInt16(width)));
        glow.Render();
        break;
    }
    }
    return Read(dst);
}

} // namespace depthtest
