/*
 * Displaces pixels in time through lookup tables indexed by map level. The constructor reads the
 * settings and builds the levels table; ComputeFrameRange then fixes the window of frames. Render
 * fits and blurs the map, has BuildFrameTables turn the window into frame numbers and weights, and
 * draws the rows in bands. A pixel's map level becomes a table index, is drawn back toward
 * fZeroIndex, the entry of the current frame, and picks one frame or two to mix. Map, choosers and
 * window must be set before Render, and the fetched frames too unless the map itself is viewed.
 */
#include "TimeDisplacementRenderer.h"

#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/OffsetPixMaps.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "params/KeyFrame.h"
#include "platform/Handles.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/PixMapApply.h"
#include "render/resampling/ResizePixMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace TimeDisplacementFilterNS {

namespace {

// -108 stands in when MemError has no code to give, so the exception does not carry 0, which would
// read as success.
[[noreturn]] void ThrowMemory() {
    const SInt32 code = MemError();
    throw LException(code != 0 ? code : -108);
}

bool SameSize(const PixWorld& a, const PixWorld& b) {
    return a.Width() == b.Width() && a.Height() == b.Height();
}

// Channels of a damaged 16-bit image may lie above full scale; levels stop
// at the table's end.
UInt16 Level(SInt32 channel) {
#if ZKT_IS_16BIT
    // Full scale lands exactly on the last entry: 32768 >> 3 = 4096. A damaged 40000 gives 5000
    // and is held at 4096.
    return UInt16(std::min(channel >> 3, kTopLevel));
#else
    return UInt16(channel);
#endif
}

// The weights add up to 256, so a grey keeps its value: 255 * 256 >> 8 = 255. The same sum serves
// 16-bit channels, where 32768 * 256 still fits a signed 32-bit integer.
SInt32 Luma8(const EnginePixel& p) {
    return (77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue)) >> 8;
}

} // namespace

// Full alpha is handled apart because the 8-bit shift would lose a step: 255 * 255 >> 8 is 254,
// not 255. In between, alpha 128 and weight 255 give 127.
UInt32 GetAlphaWeight(const EnginePixel& pixel, UInt32 weight) {
    const UInt32 alpha = pixel.alpha;
    if (alpha >= UInt32(kFullAlpha))
        return weight;
    if (alpha == 0)
        return 0;
    return (alpha * weight) >> kAlphaShift;
}

// weightSum must not be 0. With 16-bit pixels the products stay within 32768 * 32768 = 2^30,
// because the two weights share kFullWeight and alpha can but lower them.
UInt32 WeightedMean(UInt32 valueA, UInt32 weightA, UInt32 valueB, UInt32 weightB,
                    UInt32 weightSum) {
    return (valueA * weightA + valueB * weightB) / weightSum;
}

// The weights arrive already scaled by alpha, so a transparent frame adds no colour. When both are
// 0 the second branch runs and leaves b's colour with alpha 0, which keeps the division in
// WeightedMean away from a zero sum.
void MixFramePixels(const EnginePixel& a, const EnginePixel& b, EnginePixel& out, UInt32 weightA,
                    UInt32 weightB) {
    using Channel = decltype(out.alpha);
    // In 8 bits, red 200 at weight 191 and red 100 at weight 64 give (38200 + 6400) / 255 = 174,
    // with alpha 255.
    if (weightA != 0 && weightB != 0) {
        const UInt32 sum = weightA + weightB;
        out.alpha = Channel(std::min(UInt32(kFullAlpha), sum));
        out.red = Channel(WeightedMean(a.red, weightA, b.red, weightB, sum));
        out.green = Channel(WeightedMean(a.green, weightA, b.green, weightB, sum));
        out.blue = Channel(WeightedMean(a.blue, weightA, b.blue, weightB, sum));
    } else if (weightA == 0) {
        out = b;
        out.alpha = Channel(std::min(weightB, UInt32(kFullAlpha)));
    } else {
        out = a;
        out.alpha = Channel(std::min(weightA, UInt32(kFullAlpha)));
    }
}

TimeDisplacementRenderer::TimeDisplacementRenderer(Host* host, KeyFrame& keyFrame, bool doubleRate)
    : BaseRenderer(host, keyFrame), fDoubleRate(doubleRate) {
    fAmount = GetParam(kKeyAmount);
    // The doubling follows doubleRate alone; turning deinterlacing on ends the stepping by two
    // frames but keeps the doubled amount.
    if (fDoubleRate)
        fAmount *= 2.0f;
    fReferenceLevel = GetParam(kKeyReferenceLevel);
    fFrameBlending = GetOption(kKeyFrameBlending) != 0;
    fDeinterlace = GetOption(kKeyDeinterlace) != 0;
    fChannel = SInt32(GetOption(kKeyChannel));
    fEndBehavior = UInt8(GetOption(kKeyEndBehavior) & 0xff);
    fViewMap = GetOption(kKeyViewMap) != 0;
    const float gamma = GetParam(kKeyGamma);
    fMapBehavior = long(SInt32(GetOption(kKeyMapBehavior)));
    fPreBlur = GetParam(kKeyPreBlur);
    fBlurThreshold = GetParam(kKeyBlurThreshold);
    fBlackLevel = GetParam(kKeyBlackLevel);
    fWhiteLevel = GetParam(kKeyWhiteLevel);
    // The tables free themselves when a later step throws.
    fFrameTable = std::make_unique<SInt32[]>(kTableSize);
    fThisWeight = std::make_unique<SInt32[]>(kTableSize);
    fNextWeight = std::make_unique<SInt32[]>(kTableSize);
    fLevelsTable = std::make_unique<SInt32[]>(kTableSize);
    // Built once, since the levels do not change during the renderer's life. BuildFrameTables
    // reads the table to find times, ApplyLevelsToLine to show the map.
    MakeLevelsGammaLookup(gamma, fBlackLevel / 255.0f, fWhiteLevel / 255.0f, fLevelsTable.get(),
                          kTableSize, -1);
}

TimeDisplacementRenderer::~TimeDisplacementRenderer() = default;

// Choosers past the second are ignored. The pointers are kept without ownership and followed for
// each row, so they must be non-null and outlive Render.
void TimeDisplacementRenderer::SetPixelChoosers(PixelChooser* const* list, unsigned long count) {
    fChooserCount = std::min<unsigned long>(count, 2);
    for (unsigned long i = 0; i < fChooserCount; ++i)
        fChoosers[i] = list[i];
}

// Rounds to the nearest frame or, when stepping by fields, to the nearest frame of the current
// frame's parity, so that both ends of the window belong to the same field.
long TimeDisplacementRenderer::FrameForTime(float time, long currentFrame, long clipEnd) const {
    if (!IsFieldStepped())
        return std::lround(time);
    const long parity = currentFrame & 1;
    // For an odd current frame and time 6.3 this gives 2 * trunc(3.65) - 1 = 5; 6.3 is 1.3 past
    // it, so the next line moves on to 7.
    double n = 2.0 * std::trunc((double(parity) + double(time)) / 2.0) - double(parity);
    if (double(time) - n >= 1.0)
        n += 2.0;
    return std::clamp(long(n), 0L, std::max(clipEnd, 0L));
}

// Must run before BuildFrameTables, which works from the times, first frame, count and current
// index stored here. End behaviours 0 and 1 also rewrite fAmount, so a second call starts from the
// adjusted amount.
long TimeDisplacementRenderer::ComputeFrameRange(long currentFrame, long totalFrames) {
    fFrameCount = 0;
    if (fViewMap)
        return 0;
    // A current time past the clip's ends has no window.
    if (currentFrame < 0 || currentFrame >= totalFrames)
        return 0;
    const long clipEnd = totalFrames - 1;
    const float end = float(clipEnd);
    // The reference level is the map level that means "now": at frame 50, amount 20 and reference
    // 127.5 the window runs from 40 to 60. A negative amount gives 60 to 40 and is swapped; its
    // sign is kept for BuildFrameTables.
    float start = float(currentFrame) - fAmount * fReferenceLevel / 255.0f;
    float stop = start + fAmount;
    if (fAmount < 0)
        std::swap(start, stop);
    // End behaviour 0 cuts off what lies outside the clip: -5..15 becomes 0..15, and the map's
    // full range is then spread over the shorter window.
    if (fEndBehavior == 0) {
        if (start < 0) {
            stop = std::min(end, stop);
            start = 0;
        } else if (stop > end) {
            start = std::max(0.0f, start);
            stop = end;
        }
    } else if (fEndBehavior == 1) {
        // End behaviour 1 slides the window instead and keeps its length where the clip allows:
        // -5..15 becomes 0..20, and in a clip ending at 99, 90..110 becomes 79..99.
        if (start < 0) {
            stop = std::min(end, stop - start);
            start = 0;
        }
        if (stop > end) {
            start = std::max(0.0f, start - (stop - end));
            stop = end;
        }
    }
    // With other end behaviours the times may run past the clip. The frame numbers are still
    // limited below, and BuildFrameTables holds the outer levels at the first or last frame.
    if (fEndBehavior == 0 || fEndBehavior == 1)
        fAmount = fAmount < 0 ? start - stop : stop - start;
    fStartTime = start;
    fEndTime = stop;

    // Blending needs a frame on either side of each time, so the end is rounded up: 40.2..60.5
    // fetches 40..61.
    if (fFrameBlending) {
        fFirstFrame = long(std::trunc(start));
        fLastFrame = long(std::trunc(stop));
        if (stop > 0 && stop != std::trunc(stop))
            ++fLastFrame;
        if (IsFieldStepped()) {
            // Both ends move outward to the current frame's parity, or inward where the clip
            // stops: for an odd current frame 40 becomes 39, but 0 becomes 1.
            if (currentFrame & 1) {
                if ((fFirstFrame & 1) == 0)
                    fFirstFrame = fFirstFrame > 0 ? fFirstFrame - 1 : 1;
                if ((fLastFrame & 1) == 0)
                    ++fLastFrame;
            } else {
                if (fFirstFrame & 1)
                    --fFirstFrame;
                if (fLastFrame & 1)
                    fLastFrame = fLastFrame < totalFrames - 1 ? fLastFrame + 1 : fLastFrame - 1;
            }
        }
    } else {
        fFirstFrame = FrameForTime(start, currentFrame, clipEnd);
        fLastFrame = FrameForTime(stop, currentFrame, clipEnd);
    }
    fFirstFrame = std::max(fFirstFrame, 0L);
    fLastFrame = std::min(fLastFrame, totalFrames - 1);
    const long span = fLastFrame - fFirstFrame;
    fFrameCount = std::max(0L, IsFieldStepped() ? span / 2 + 1 : span + 1);
    // Counted in fetched frames: with current frame 51 and first frame 39, stepping by fields
    // gives 12 >> 1 = 6.
    fCurrentIndex = currentFrame - fFirstFrame;
    if (IsFieldStepped())
        fCurrentIndex >>= 1;
    return fFrameCount;
}

void TimeDisplacementRenderer::BuildFrameTables() {
    // From here on times are positions in the array of fetched frames, so a field-stepped window
    // is halved.
    float a = fStartTime - float(fFirstFrame);
    float b = fEndTime - float(fFirstFrame);
    if (IsFieldStepped()) {
        a /= 2.0f;
        b /= 2.0f;
    }
    // A lone frame has no neighbour to blend with.
    if (fFrameCount < 2)
        fFrameBlending = false;
    // Staying just under count - 1 keeps the truncated frame at count - 2 or lower, so that
    // RenderRow can read the frame after it. With 21 frames the limit is 19.9999, which is frame
    // 19 and nearly all of frame 20.
    const float lastBlend = float(fFrameCount) - 1.0001f;
    const SInt32 lastFrame = SInt32(std::max(0L, fFrameCount - 1));
    float nearest = std::numeric_limits<float>::infinity();
    fZeroIndex = 0;
    for (SInt32 i = 0; i < kTableSize; ++i) {
        SInt32 v = fLevelsTable[i];
        // ComputeFrameRange turned a negative window round to run forward; inverting the level
        // puts its direction back.
        if (fAmount <= 0)
            v = kInvertFrom - v;
        float t = float(v) * (b - a) / float(kLevelDivisor) + a;
        // The level whose time comes nearest the current frame becomes fZeroIndex. On a tie the
        // lower level stays, as the comparison is strict.
        const float distance = std::fabs(t - float(fCurrentIndex));
        if (distance < nearest) {
            nearest = distance;
            fZeroIndex = i;
        }
        t = std::max(t, 0.0f);
        if (fFrameBlending) {
            const float clipped = std::min(t, lastBlend);
            fFrameTable[i] = SInt32(std::trunc(clipped));
            // At 10.25 in 8 bits the frame is 10, the next weight trunc(0.25 * 255) = 63 and this
            // weight 192. Taking the rest by subtraction keeps the sum at kFullWeight.
            fNextWeight[i] =
                SInt32(std::trunc((clipped - float(fFrameTable[i])) * float(kFullWeight)));
            fThisWeight[i] = kFullWeight - fNextWeight[i];
        } else {
            fFrameTable[i] = std::min(SInt32(std::lround(t)), lastFrame);
        }
    }
    // The nearest level rarely hits the current frame exactly. Forcing the entry makes transparent
    // map pixels show that frame unblended.
    fFrameTable[fZeroIndex] = std::min(SInt32(fCurrentIndex), lastFrame);
    fThisWeight[fZeroIndex] = kFullWeight;
    fNextWeight[fZeroIndex] = 0;
}

// The result indexes the tables directly, so each choice has to stay within 0..kTopLevel.
UInt16 TimeDisplacementRenderer::GetMapValue(const EnginePixel& p) const {
    switch (fChannel) {
    case 0:
        return Level(p.red);
    case 1:
        return Level(p.green);
    case 2:
        return Level(p.blue);
    case 3:
        return Level(Luma8(p));
    case 4:
        return UInt16(kTopLevel);
    case 5:
        return UInt16(kGrayLevel);
    case 6:
        return 0;
    case 7:
        return Level(p.alpha);
    default:
        // A choice past the menu: the current frame.
        return UInt16(fZeroIndex);
    }
}

// Map alpha scales the distance from fZeroIndex: zero index 128, level 200 and alpha 128 give 128
// + (72 * 128 >> 8) = 164. When alpha is itself the map channel it is not applied a second time.
long TimeDisplacementRenderer::GetTableIndex(const EnginePixel& p) const {
    const long v = GetMapValue(p);
    if (fChannel == 7)
        return v;
    const long alpha = p.alpha;
    if (alpha >= kFullAlpha)
        return v;
    if (alpha == 0)
        return fZeroIndex;
    return fZeroIndex + (((v - fZeroIndex) * alpha) >> kAlphaShift);
}

// The choosers act one after the other on a scale where 1024 leaves the index alone and 0 restores
// the current frame. Index 164 with zero index 128 and weight 512 becomes 128 + 18 = 146.
long TimeDisplacementRenderer::ApplyChooserWeights(long index, SInt32* const* chooserLines) const {
    for (unsigned long k = 0; k < fChooserCount; ++k) {
        const SInt32 c = *chooserLines[k];
        if (c >= 1024)
            continue;
        if (c <= 0)
            index = fZeroIndex;
        else
            index = fZeroIndex + (((index - fZeroIndex) * c) >> 10);
    }
    return index;
}

void TimeDisplacementRenderer::ApplyLevelsToLine(EnginePixel* dest, const EnginePixel* source,
                                                 long count) const {
    using Channel = decltype(dest->red);
    auto level = [this](SInt32 c) {
#if ZKT_IS_16BIT
        // The table holds levels of 0..4096; shifting back by 3 returns them to the channel scale,
        // 4096 to 32768.
        return Channel(UInt16(fLevelsTable[Level(c)]) << 3);
#else
        return Channel(fLevelsTable[c]);
#endif
    };
    for (long x = 0; x < count; ++x) {
        // The pixel is copied before anything is written, so dest and source may be the same line.
        const EnginePixel s = source[x];
        dest[x].alpha = s.alpha;
        dest[x].red = level(s.red);
        dest[x].green = level(s.green);
        dest[x].blue = level(s.blue);
    }
}

void TimeDisplacementRenderer::DrawMapView() {
    const SInt32 height = std::min(fDestWorld->Height(), fMapWorld->Height());
    const SInt32 width = std::min(fDestWorld->Width(), fMapWorld->Width());
    BandedRows(GetHost(), height, 0, [&](SInt32 y) {
        ApplyLevelsToLine(fDestWorld->LineStart(y), fMapWorld->LineStart(y), width);
    });
}

// Returns true solely for a stop during the row pass; an absent map, an invalid frame and a
// finished map view all return false.
bool TimeDisplacementRenderer::Render(PixWorld& dest) {
    if (!fMapWorld || !dest.Valid())
        return false;
    // The map shares the output's centre: cropped when larger, with a
    // transparent border when smaller.
    if (!SameSize(*fMapWorld, dest)) {
        fFittedMap = std::make_unique<PixWorld>(dest.Box());
        if (!fFittedMap->Valid())
            ThrowMemory();
        // A 640-wide map in a 720-wide output starts at column 40; an 800-wide one starts at -40
        // and loses both sides.
        const LongPoint offset{(dest.Width() - fMapWorld->Width()) / 2,
                               (dest.Height() - fMapWorld->Height()) / 2};
        CopyOffsetPixMap(*fMapWorld, *fFittedMap, offset);
        fMapWorld = fFittedMap.get();
    }
    fDestWorld = &dest;

    PixWorld blurred;
    if (fPreBlur != 0) {
        blurred.Size(fMapWorld->Box());
        if (!blurred.Valid()) {
            PostMemoryAlert();
            return false;
        }
        const long size = long(fPreBlur * 128.0f);
        BlurSomePixels(GetHost(), *fMapWorld, blurred, *fMapWorld, size, size, PcParms(), 0.0f,
                       GetFieldRendering(), eBlurAllChannels, eAlphaWeighted, false, false);
        if (fBlurThreshold != 0) {
            // The engine's threshold works on the build's channel scale.
            constexpr float kScale = float(kFullAlpha) / 255.0f;
            MixPixMapsThreshold(*fMapWorld, blurred, fBlurThreshold * kScale, 255.0f * kScale,
                                GetHost());
        }
        fMapWorld = &blurred;
    }

    // The view needs neither the tables nor the frames, so it leaves before either is touched.
    if (fViewMap) {
        DrawMapView();
        return false;
    }
    BuildFrameTables();
    if (fFrameCount <= 0 || !fFrameWorlds)
        return false;

    // Every frame is read at every output column: one of another size is
    // resampled to the output's first.
    std::vector<const PixWorld*> frames(static_cast<size_t>(fFrameCount));
    // All frames are checked before the first row is drawn. Resampled ones are owned by
    // fResizedFrames, whose growth moves the owners but not the images behind the stored pointers.
    for (long i = 0; i < fFrameCount; ++i) {
        const PixWorld* frame = fFrameWorlds[i];
        if (!frame || !frame->Valid())
            return false;
        if (!SameSize(*frame, dest)) {
            auto resized = std::make_unique<PixWorld>(dest.Box());
            if (!resized->Valid())
                ThrowMemory();
            ResizePixMap(GetHost(), *frame, *resized, false, true);
            frame = resized.get();
            fResizedFrames.push_back(std::move(resized));
        }
        frames[size_t(i)] = frame;
    }

    const SInt32 height = dest.Height();
    const SInt32 width = dest.Width();
    Host* host = GetHost();
    // Each row reads the frames and the map at its own row only.
    auto band = [&](SInt32 first, SInt32 last) {
        // The scratch belongs to one call of band, because RenderRow overwrites the line pointers
        // and steps the chooser pointers forward.
        std::vector<const EnginePixel*> lines(static_cast<size_t>(fFrameCount));
        SInt32* chooserLines[2] = {nullptr, nullptr};
        for (SInt32 y = first; y <= last; ++y)
            RenderRow(dest, frames, lines, chooserLines, y, width);
    };
    return StoppableBands(
        host, height,
        [host](SInt32 y) { return y % 64 == 0 && host && host->ProgressReport(0, 0); }, band);
}

void TimeDisplacementRenderer::RenderRow(const PixWorld& dest,
                                         const std::vector<const PixWorld*>& frames,
                                         std::vector<const EnginePixel*>& lines,
                                         SInt32* chooserLines[2], SInt32 y, SInt32 width) const {
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = frames[i]->LineStart(y);
    EnginePixel* out = dest.LineStart(y);
    const EnginePixel* map = fMapWorld->LineStart(y);
    for (unsigned long k = 0; k < fChooserCount; ++k)
        chooserLines[k] = fChoosers[k]->GetMapLine(y);
    // The chooser pointers advance once per pixel, so columns must be visited from left to right
    // without a gap; the two loops below rely on this.
    auto pixel = [&](SInt32 x, auto column) {
        long k = GetTableIndex(map[column(x, *fMapWorld)]);
        if (fChooserCount != 0) {
            k = ApplyChooserWeights(k, chooserLines);
            for (unsigned long c = 0; c < fChooserCount; ++c)
                ++chooserLines[c];
        }
        const SInt32 f = fFrameTable[k];
        const EnginePixel& a = lines[size_t(f)][column(x, *frames[size_t(f)])];
        // The second frame is not touched when its weight is 0. That matters for the forced entry
        // at fZeroIndex, which may name the last fetched frame.
        if (!fFrameBlending || fNextWeight[k] == 0) {
            out[x] = a;
            return;
        }
        const EnginePixel& b = lines[size_t(f) + 1][column(x, *frames[size_t(f) + 1])];
        MixFramePixels(a, b, out[x], GetAlphaWeight(a, UInt32(fThisWeight[k])),
                       GetAlphaWeight(b, UInt32(fNextWeight[k])));
    };
    // The engine's own images (the fitted or blurred map, resampled frames)
    // stop a column short of the widest output: past an image's end its last
    // column is read.
    SInt32 held = std::min(width, fMapWorld->Width());
    for (const PixWorld* frame : frames)
        held = std::min(held, frame->Width());
    for (SInt32 x = 0; x < held; ++x)
        pixel(x, [](SInt32 column, const PixWorld&) { return column; });
    // Resumes where the first loop stopped. With an output 720 wide and an image 719 wide, column
    // 719 reads the image's column 718.
    for (SInt32 x = std::max(held, 0); x < width; ++x)
        pixel(x, [](SInt32 column, const PixWorld& image) {
            return std::min(column, image.Width() - 1);
        });
}

} // namespace TimeDisplacementFilterNS

ZKT_END_NAMESPACE
