/*
 * Sets up the controls of the linear wipe and translates its one pattern menu choice into settings
 * for up to four pattern blocks. The table is built at load and given to the base class, then the
 * constructor declares the entries. Render passes RenderFrame a factory that sets the edge angle
 * before constructing the renderer, and a flag asking for the pattern presets.
 * SetPresetPatternKeyframeValues overrides a virtual method and is not called from here; it reads
 * the pattern sliders and writes the blocks into the key frame.
 */
#include "LinearWipeFilter.h"

#include "jobs/LensFlareTestParms.h"
#include "params/ParamDescription.h"
#include "render/wipes/LinearWipeRenderer.h"
#include "shell/AEHost.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace LinearWipeFilterNS {

namespace {

using namespace wipeframe;
using namespace wipebase;

enum : UInt32 {
    kDirection = 0x71005F,
    kPatternOffset = 0x710072,
};

// Type codes of the entries.
enum : UInt8 { kSlider = 0, kAngleType = 1, kPopup = 18, kGroupStart = 23, kGroupEnd = 24 };

// The first pair is the full range and the second a narrower or equal span inside it; every
// default below lies within the second pair. Wipe Amount, for example, accepts -1000 to 1000 but
// has -300 to 500 as its inner span.
ParamDescriptor Slider(float min, float max, float smin, float smax, float def) {
    return ParamDescriptor(min, max, smin, smax, def, kSlider, 0);
}

const Entry kOwn[] = {
    {kWipeAmount, Slider(-1000, 1000, -300, 500, 0)},
    {0x71006C, Slider(-1000, 1000, -300, 300, 0)},
    {0x71005E, ParamDescriptor(0u, kPopup, true)},
    {kDirection,
     ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 90.0f, kAngleType, 0u, 0u, 0)},
    {0x71000F, ParamDescriptor(1u, kPopup, true)},
    {0x71000A, ParamDescriptor(0u, kPopup, true)},
    {0x710060, ParamDescriptor(0u, kGroupStart, false)},
    {0x710061, ParamDescriptor(0u, kGroupEnd, false)},
    {0x710064, ParamDescriptor(0u, kPopup, true)},
    {kStripeCount, Slider(1, 1000, 1, 100, 1)},
    {kSeparation, Slider(0, 1000, 0, 400, 100)},
    {0x710065, Slider(-2000, 2000, -300, 300, 100)},
    {0x710066, Slider(-1000, 1000, -100, 100, 20)},
    {0x710067, Slider(0, 10000, 0, 100, 50)},
    {0x710068, Slider(-10000, 10000, -20, 20, 0)},
    {0x710069, Slider(-1000, 1000, -100, 100, 20)},
    {0x71006A, Slider(0, 10000, 0, 100, 50)},
    {0x71006B, Slider(-10000, 10000, -20, 20, 0)},
    {kPatternOffset, Slider(-10000, 10000, -300, 300, 0)},
    {0x710073, Slider(-1000, 1000, -300, 300, 0)},
};

Rows MakeTable() {
    const Rows head = {ValueRow(0x710001, "Wipe Start", 2), ValueRow(kWipeAmount, "Wipe Amount", 1),
                       ValueRow(kDirection, "Direction", 2),
                       ValueRow(kRotationRate, "Rotation Rate", 2),
                       ValueRow(kSoftness, "Softness", 1)};
    // The order of the choices is a contract with the switch in SetPresetPatternKeyframeValues,
    // which works on their positions counted from 0: "Off" is 0, "Sine 1" is 6, "Opposing Smooth
    // Noise" is 13. Inserting or moving a choice means renumbering the cases.
    const Rows pattern = {
        PopupRow(kPattern, "Pattern",
                 "Off|Smooth Noise|Medium Noise|Rough Noise|Rougher Noise|Roughest Noise|Sine "
                 "1|Sine 2|Sine 3|Triangle|Wave|Quadratic|Cubic|Opposing Smooth Noise|Opposing "
                 "Medium Noise|Opposing Rough Noise|Opposing Mixed Noise|Opposing Waves|Sine "
                 "Variable Noise|3 Sines|3 Sines w Noise|3 Spectra|3 Spectra w Noise"),
        ValueRow(kBlockAmount, "Pattern Amount", 1),
        ValueRow(0x5E003F, "Pattern Settings", 2),
        ValueRow(kBlockDetail, "Pattern Detail", 1),
        ValueRow(kPatternOffset, "Pattern Offset", 1),
        ValueRow(kPatternVariation, "Pattern Variation", 1),
        ValueRow(kPatternMotion, "Pattern Motion", 1),
        ValueRow(0x5E0040, "", 2)};
    return Join({HeadRows(kLinear.displayName), head, OutputRows(), BorderRows(),
                 AdditionalBorderRows(), pattern, InfluenceRows(), TextureRows(), PostProcessRows(),
                 CompositeRows()});
}

// Built when the library loads.
Rows gTable = MakeTable();

// The detail factor of the opposing presets' second block.
long double Spread(long double v) {
    // Both branches give 2 at v = 0, so the factor has no jump there. It rises faster than it
    // falls: v = 1 gives 7, v = -1 gives 0.2.
    return v >= 0 ? 2 + 5 * v : 2 + 1.8L * v;
}

} // namespace

Rows& LinearWipeFilter::Table() {
    return gTable;
}

LinearWipeFilter::LinearWipeFilter() : WipeEffect(kLinear, gTable) {
    InitParameterMap(GetParamInfo());
    // The qualifier is needed because this class's own InitParameterMap hides the base's overload.
    BaseWipeFilter::InitParameterMap(GetParamInfo(), kParameterMapFlags);
}

void LinearWipeFilter::InitParameterMap(ParamDescription& description) {
    DeclareEntries(description, kOwn);
}

SInt32 LinearWipeFilter::Render(PixWorld& source, PixWorld& destination) {
    Host* host = GetHost();
    KeyFrame* key = &GetKeyFrame();
    auto make = [&](const RendererInputs& in) -> std::unique_ptr<WipeRenderer> {
        SetEdgeAngle(kDirection);
        return std::make_unique<LinearWipeRenderer>(
            host, key, *in.foreground, *in.destination, *in.influence, in.texture, nullptr,
            in.background, in.composite, kLinearWipeLinear, 0);
    };
    return RenderFrame(source, destination, make, kWithPatternPresets);
}

// All inputs are read before anything is written, because block 1 of each setting has the same ID
// as the slider itself: writing block 1's offset, for instance, overwrites Pattern Offset.
void LinearWipeFilter::SetPresetPatternKeyframeValues() {
    const UInt8 P = UInt8(GetOption(kPattern));
    const long double V = GetParam(kPatternVariation);
    const long double D = GetParam(kBlockDetail);
    const long double O = GetParamFloat(kPatternOffset);
    const float A = KeyValue(kBlockAmount);
    const long double M = KeyValue(kPatternPhase);
    // The first factor enters only choice 6 and the second only choice 18, each as 1 plus the
    // value, so zero leaves those formulas unchanged.
    const long double T0 = gLensFlareTuningParms[0].load();
    const long double T1 = gLensFlareTuningParms[1].load();
    const long double v = V * 0.01L;

    // Block k from 1; values rounded to single precision as they are written.
    auto id = [](UInt32 first, UInt32 k) { return first + (k - 1) * kStride; };
    auto kind = [&](UInt32 k, UInt32 code) { SetOption(id(kBlockShape, k), code); };
    auto amount = [&](UInt32 k, long double x) { SetParam(id(kBlockAmount, k), float(x)); };
    auto detail = [&](UInt32 k, long double x) { SetParam(id(kBlockDetail, k), float(x)); };
    auto phase = [&](UInt32 k, long double x) { SetParam(id(kBlockPhase, k), float(x)); };
    auto offset = [&](UInt32 k, long double x) { SetParam(id(kPatternOffset, k), float(x)); };
    auto count = [&](UInt32 n) { SetOption(kPatternCount, n); };

    // Blocks 2 and 3 take over block 1's amount, which no preset changes. Block 4's amount is set
    // by the presets that use that block.
    SetParam(id(kBlockAmount, 2), A);
    SetParam(id(kBlockAmount, 3), A);
    SetOption(kCustomFourier, 0);

    // The sines with a noise in block 4.
    auto sineWithNoise = [&](UInt32 first, long double amount4, long double detail4) {
        // The sine sits in block 1 and the noise in block 4, hence a count of 4. Both get the
        // offset O + M, so the noise travels along with the sine.
        count(4);
        kind(1, first);
        kind(4, 2);
        offset(1, O + M);
        amount(4, amount4);
        detail(4, detail4);
        offset(4, O + M);
        SetOption(kLastVariance, 0);
    };
    switch (P) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        // For these five the menu position is itself the shape code. Motion goes into the phase,
        // and a variation of 50 is stored as 5.
        count(1);
        kind(1, P);
        phase(1, M);
        SetParam(kBlockVariation, float(V * 0.1L));
        break;
    case 6:
        // Choices 6 to 8 share the sine and differ in the noise's detail: 0.3 of the slider, the
        // slider itself, or a fixed 100. A variation of 25 gives the noise an amount of 100 when
        // the tuning factor is zero.
        sineWithNoise(12, V * 4 * (1 + T0), D * 0.3L);
        break;
    case 7:
        sineWithNoise(12, V * 4, D);
        break;
    case 8:
        sineWithNoise(12, V * 4, 100);
        break;
    case 9:
        sineWithNoise(13, V * 0.5L, D);
        break;
    case 10:
    case 11:
    case 12: {
        static constexpr UInt32 kKinds[3] = {100, 10, 11};
        count(1);
        kind(1, kKinds[P - 10]);
        offset(1, O + M);
        if (P == 10)
            SetParam(kBlockVariation, float(V));
        break;
    }
    case 13:
    case 14:
    case 15:
    case 16: {
        // Indexed by P - 13; the last pair mixes two different noises. The second block runs
        // backwards at half speed, so M = 20 gives phases 20 and -10. Its detail is spread by the
        // variation: D = 50 with V = 20 gives 50 * 3 = 150.
        static constexpr UInt32 kKinds[4][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 3}};
        count(2);
        kind(1, kKinds[P - 13][0]);
        kind(2, kKinds[P - 13][1]);
        phase(1, M);
        phase(2, -0.5L * M);
        detail(2, D * Spread(v));
        break;
    }
    case 17:
        count(2);
        kind(1, 12);
        kind(2, 12);
        // The waves move in opposite directions around the common offset, one twice as fast: O =
        // 10 and M = 5 give 20 and 5.
        offset(1, O + 2 * M);
        offset(2, O - M);
        detail(1, D);
        detail(2, D * Spread(v));
        break;
    case 18:
        // Here variation drives the noise's detail while its amount stays at 100. V = 50 and D =
        // 40 give 60 with a zero tuning factor; V = -100 gives 0.
        sineWithNoise(12, 100, std::fabs(V + 100) * (T1 + 1) * 0.01L * D);
        break;
    case 19:
    case 20:
    case 21:
    case 22: {
        const bool noise = P == 20 || P == 22;
        count(noise ? 4 : 3);
        kind(1, noise ? 14 : 12);
        kind(2, noise ? 20 : 12);
        kind(3, noise ? 25 : 12);
        offset(1, O + 2 * M);
        offset(2, O - M);
        offset(3, 0);
        // Detail grows by the same factor from block to block: V = 50 and D = 40 give 60 for block
        // 2 and 90 for block 3.
        const long double g = V * 0.01L + 1;
        detail(2, D * g);
        detail(3, g * (D * g));
        if (noise) {
            kind(4, 2);
            // The noise vanishes at zero variation, reaches 6 at V = 50, and is held at 7 from a
            // little above V = 58, whichever the sign.
            amount(4, std::min(12 * std::fabs(V * 0.01L), 7.0L));
            detail(4, 2 * D + 25);
            offset(4, 0);
            SetOption(kLastVariance, 0);
        }
        break;
    }
    default: // "Off", and past the menu
        // A count of zero is enough to turn the pattern off; the amounts copied above stay in the
        // key frame.
        count(0);
        break;
    }
}

} // namespace LinearWipeFilterNS

ZKT_END_NAMESPACE
