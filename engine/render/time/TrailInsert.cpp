/*
 * Runs image operations on the source or on a trail copy. PrepareCopyInserts works out the three
 * inserts for one copy from the settings, and ApplyTrailInsert renders one insert by mapping its
 * amount and parameter to the arguments of a filter. ApplySourceInsertChain strings the source's
 * active inserts together, passing the image through temporaries so that one stage's output is the
 * next one's input. The amounts may have grown by recursion, so the cases clamp them where the
 * filter's range calls for it.
 */
#include "TrailInsert.h"

#include "foundation/LException.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"
#include "image/PixWorldBands.h"
#include "jobs/Host.h"
#include "platform/Handles.h"
#include "render/chooser/KeyFunctions.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/AlphaProcess.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/HSLFilters.h"
#include "render/filters/PixelFilter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

float Clamp(float x, float lo, float hi) {
    return std::min(std::max(x, lo), hi);
}

// The key level of an amount in percent, as the keys read it: 0..255.
float KeyLevel(long level) {
    // The cast to 16 bits comes before the clamp, so a level of 40000 wraps to -25536 and ends as
    // 0, not 255.
    return float(std::min<long>(std::max<long>(SInt16(level), 0), 255));
}

void MixTintBack(Host* host, unsigned char field, const PixWorld& s, const PixWorld& d,
                 float amount) {
    // Falls from 256 at amount 0 to 0 at amount 100; amount 75 gives 64. Amounts outside 0..100
    // act like the nearer end.
    const float t = Clamp(100.0f - amount, 0.0f, 100.0f) * 2.56f;
    PixelChooser chooser(field, PcParms(), s, host, 100.0f, nullptr);
    chooser.MixFinalPixMaps(s, d, t);
}

void Tinted(Host* host, unsigned char field, const PixWorld& s, const PixWorld& d, EnginePixel dark,
            EnginePixel light, float amount) {
    // The tint is rendered at full strength into d first, because MixTintBack reads that result
    // together with s.
    Tint(host, s, d, s, PcParms(), 0.0f, dark, light, 1.0f, ColorLoopMode(0), InputChannelChoice(0),
         OutputChannelChoice(0), field);
    MixTintBack(host, field, s, d, amount);
}

void RadialWipe(Host* host, unsigned char field, const PixWorld& s, const PixWorld& d, float amount,
                float softness) {
    const double halfW = s.Width() / 2.0, halfH = s.Height() / 2.0;
    PcParms parms;
    parms.mode = PcParms::kOval;
    parms.center.y = float(halfH);
    parms.center.x = float(halfW);
    parms.low = -999999.0f;
    // The oval shrinks from the half diagonal to nothing. A 400 x 300 image has a half diagonal of
    // 250, so amount 40 leaves 150, and amounts past 100 stay at 0.
    parms.high =
        float(std::max(0.0, (100.0 - amount) * std::sqrt(halfW * halfW + halfH * halfH) / 100.0));
    parms.softness = softness;
    parms.invert = false;
    PixelChooser chooser(field, parms, s, host, 100.0f, nullptr);
    PixelChooser* list[1] = {&chooser};
    MakeAlphaFromPixelChoosers(list, 1, s, d, AlphaApplyMode(6), 100.0f);
}

} // namespace

void TrailInsert::Accumulate(const TrailInsert& settings) {
    // The toggle works on this copy's status and leaves the settings alone, so an invert
    // alternates from trail to trail.
    if (effect == kInsertInvert)
        status = status != kInsertStatusOff ? kInsertStatusOff : kInsertStatusRecursive;
    else
        amount += settings.amount;
}

long PercentTo255(float percent) {
    return long(double(percent) * 2.555);
}

void ApplyTrailInsert(Host* host, const PixWorld& s, const PixWorld& d, const TrailInsert& insert,
                      bool highAlphaQuality) {
    const float a = insert.amount, p = insert.parameter;
    const EnginePixel k = insert.color;
    const unsigned char field = host && host->GetFieldRendering() ? 1 : 0;
    const float width = float(s.Width()), height = float(s.Height());
    switch (insert.effect) {
    case kInsertBrightness:
    case kInsertContrast: {
        // The two cases share one filter and swap the roles of amount and parameter; Hue and
        // Saturation below do the same with HSL, where the hue angle is passed unclamped.
        const bool brightness = insert.effect == kInsertBrightness;
        BrightnessContrast(host, s, d, s, PcParms(), 0.0f, Clamp(brightness ? a : p, -100, 100),
                           Clamp(brightness ? p : a, -100, 100), OutputChannelChoice(0), field);
        break;
    }
    case kInsertHue:
        HSL(host, s, d, s, PcParms(), 0.0f, a, Clamp(p, -100, 100), 0.0f, field);
        break;
    case kInsertSaturation:
        HSL(host, s, d, s, PcParms(), 0.0f, p, Clamp(a, -100, 100), 0.0f, field);
        break;
    case kInsertBlackWhite:
        Tinted(host, field, s, d, EnginePixel::Black, EnginePixel::White, a);
        break;
    case kInsertBlackColor:
        Tinted(host, field, s, d, EnginePixel::Black, k, a);
        break;
    case kInsertColorWhite:
        Tinted(host, field, s, d, k, EnginePixel::White, a);
        break;
    case kInsertColorize:
        Tinted(host, field, s, d, k, k, a);
        break;
    case kInsertInvert:
        Invert(host, s, d, s, PcParms(), 0.0f, InvertChannelChoice(0), field);
        break;
    case kInsertBlur: {
        // The radius stays a float before the fixed-point scaling.
        const float r = float(std::max(0.0, double(width) * (double(a) * 0.001)));
        // The sign of the parameter picks the axis to reduce. At width 720 and amount 50 the
        // radius is 36; parameter 25 cuts h to 27, -25 cuts v to 27, and 100 or -100 removes that
        // axis.
        float h = r, v = r;
        if (p > 0)
            h = (100.0f - std::min(100.0f, p)) / 100.0f * r;
        if (p < 0)
            v = (std::max(-100.0f, p) + 100.0f) / 100.0f * r;
        BlurSomePixels(host, s, d, s, long(double(h) * 320.0), long(double(v) * 320.0), PcParms(),
                       0.0f, field, BlurChannels(0),
                       highAlphaQuality ? eAlphaOpaque : eAlphaWeighted, false, false);
        break;
    }
    case kInsertChoke:
        s.CopyTo(d, nullptr);
        SimpleChoke(host, s, d, a / 4.0f, BlurQuality(insert.blurQuality));
        break;
    case kInsertRadialWipe:
        RadialWipe(host, field, s, d, a, p);
        break;
    case kInsertKeyOutDark:
    case kInsertKeyOutLight: {
        const bool dark = insert.effect == kInsertKeyOutDark;
        // The light key counts from the top: amount 20 gives level 51 for dark and 255 - 51 = 204
        // for light.
        const float level = KeyLevel(dark ? PercentTo255(a) : 255 - PercentTo255(a));
        LinearLuma(host, s, d, level, 0.0f, p, dark ? eKeyOutDarker : eKeyOutBrighter,
                   InputChannelChoice(0), 0.0f, 0.0f, width, height, RegionOfInterest(0), true);
        break;
    }
    case kInsertKeyOutColor:
    case kInsertKeyInColor: {
        const bool in = insert.effect == kInsertKeyInColor;
        LinearColorKey(host, s, d, KeyLevel(PercentTo255(a)), 0.0f, 0.0f, 0.0f, p, k, 0.0f, 0.0f,
                       width, height, RegionOfInterest(0), true, AlphaOutputMode(in ? 1 : 0),
                       eMatchHSL);
        if (in) {
            // Inverting has to come before the multiply; the other way round, the product with the
            // source would be inverted as well.
            d.InvertAlpha();
            MultiplyAlpha(s, d, nullptr);
        }
        break;
    }
    // kInsertOff and unknown codes leave d unwritten, so it keeps what it held before.
    default:
        break;
    }
}

void PrepareCopyInserts(TrailInsert* copyInserts, const TrailInsert* settingsInserts,
                        long copyIndex) {
    for (int k = 0; k < 3; ++k) {
        const TrailInsert& settings = settingsInserts[k];
        TrailInsert& insert = copyInserts[k];
        // Starts from a fresh copy of the settings, so calls for different trails do not build on
        // each other. With firstTrail 1 and amount 10, trail 4 accumulates for j = 1, 2, 3 and
        // ends at 40; trail 1 keeps 10.
        insert = settings;
        if (copyIndex < settings.firstTrail || copyIndex > settings.lastTrail)
            insert.status = kInsertStatusOff;
        else if (insert.status == kInsertStatusRecursive)
            for (long j = settings.firstTrail; j < copyIndex; ++j)
                insert.Accumulate(settings);
    }
}

long CountSourceInserts(const TrailInsert* inserts) {
    long count = 0;
    // This test must stay the same as the one in ApplySourceInsertChain, which finds its last
    // stage by this count. The trail range plays no part in it.
    for (int k = 0; k < 3; ++k)
        if (inserts[k].includesSource && inserts[k].status != kInsertStatusOff)
            ++count;
    return count;
}

void ApplySourceInsertChain(Host* host, const PixWorld& source, const PixWorld& destination,
                            TrailInsert* inserts, bool highAlphaQuality,
                            const std::function<void(long, TrailInsert&)>& refresh) {
    const long count = CountSourceInserts(inserts);
    if (count == 0)
        return;
    // Each stage but the last writes a temporary the next one reads.
    std::vector<std::unique_ptr<PixWorld>> temporaries;
    // The temporaries are made before the first insert runs, so a failed allocation throws with
    // the destination still untouched.
    for (long i = 0; i + 1 < count; ++i) {
        temporaries.push_back(MakeClearedInBands(host, source.Box()));
        if (!temporaries.back()->Valid()) {
            // MemError may report 0 although the world is not valid; the fallback keeps the thrown
            // code from being 0.
            const OSErr err = MemError();
            ThrowOSErr(err ? err : -108);
        }
    }
    long stage = 0;
    for (long k = 0; k < 3; ++k) {
        TrailInsert& insert = inserts[k];
        if (!insert.includesSource || insert.status == kInsertStatusOff)
            continue;
        // With three active inserts the path is source, temporary 0, temporary 1, destination;
        // with one it goes straight from source to destination.
        const PixWorld& in = stage == 0 ? source : *temporaries[size_t(stage - 1)];
        const PixWorld& out = stage + 1 == count ? destination : *temporaries[size_t(stage)];
        // Called with the slot number, not the stage. The insert has already passed the test
        // above, so a status changed here no longer stops it.
        if (refresh)
            refresh(k, insert);
        ApplyTrailInsert(host, in, out, insert, highAlphaQuality);
        ++stage;
    }
}

ZKT_END_NAMESPACE
