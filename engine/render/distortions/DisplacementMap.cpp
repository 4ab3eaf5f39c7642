/*
 * Builds a table of source positions from a map image and has a resampler draw the destination
 * through it. The constructor checks the inputs and prepares a lookup table for each channel;
 * Render then blurs the map if asked, fills the position table line by line and runs the
 * distortion over it. A line first becomes signed displacements in the channel buffers, where 4096
 * stands for the full amount, and then 24.8 points. The view mode bypasses the position table and
 * writes the levelled map straight to the destination.
 */
#include "DisplacementMap.h"

#include "foundation/FloatToInt.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/PixMapApply.h"
#include "render/resampling/DistortionProcess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
// The last table index is 4096, so a channel value of 32768 lands exactly on it.
constexpr SInt32 kValueShift = 3; // channel values into table indices
// Scales alpha times table entry so that 4096 means the full amount: 32768 * 2048 >> 14 is 4096.
constexpr SInt32 kAlphaShift = 14;
constexpr SInt32 kWhiteEntry = 4096;
constexpr SInt32 kMiddleEntry = 2048;
#else
constexpr SInt32 kValueShift = 0;
// 255 * 128 >> 3 is 4080, just short of the 4096 that stands for the full amount.
constexpr SInt32 kAlphaShift = 3;
constexpr SInt32 kWhiteEntry = 255;
constexpr SInt32 kMiddleEntry = 128;
#endif

// A remainder takes the sign of the dividend in C++, so a negative one is lifted by one size:
// Wrap(-1, 10) gives 9. The size must be above 0, which the constructor ensures for the map.
SInt32 Wrap(long v, long size) {
    v %= size;
    return SInt32(v < 0 ? v + size : v);
}

// Turns a displacement into a 24.8 offset: a scale of 2560 (10 pixels) and a value of -2048 give
// -1280, 5 pixels back. The clamp to half the 32-bit range leaves room for the caller to add a
// pixel position before narrowing.
SInt32 Offset24(int64_t scale, long value) {
    return SInt32(std::clamp<int64_t>((scale * value) >> 12, INT32_MIN / 2, INT32_MAX / 2));
}

} // namespace

// The images, settings and pin map are kept as pointers and must outlive this object; the chooser
// pointers are copied out of their array. Bad input and lack of memory are recorded in fStatus for
// Render to return.
DisplacementMap::DisplacementMap(Host* host, const PixWorld& source, const PixWorld& destination,
                                 const PixWorld& map, const DisplacementMapDataBlock& settings,
                                 bool fieldRendering, PixelChooser** choosers, long chooserCount,
                                 ProcessMap* pinMap)
    : HostDependent(host), fSource(&source), fDestination(&destination), fMapImage(&map),
      fSourceWidth(source.Width()), fSourceHeight(source.Height()), fMapWidth(map.Width()),
      fMapHeight(map.Height()), fHorizontalOffset((source.Width() - map.Width()) / 2),
      fVerticalOffset((source.Height() - map.Height()) / 2), fSettings(&settings),
      fFieldRendering(fieldRendering), fPinMap(pinMap), fPlacement(settings.placement) {
    // A map of the source's size has offsets of 0, and its requested placement is replaced before
    // the range check below sees it.
    if (fMapWidth == fSourceWidth && fMapHeight == fSourceHeight)
        fPlacement = kDisplaceFullFrame;
    const auto refuse = [&](OSErr status) {
        fValid = false;
        fStatus = status;
    };
    // The clamp keeps the scan inside the three-element array whatever the count; a count other
    // than 2 or 3 is refused below.
    const bool knownChannels =
        std::all_of(settings.channels, settings.channels + std::clamp(settings.channelCount, 0, 3),
                    [](DisplacementChannel c) { return c >= kDisplaceRed && c <= kDisplaceNone; });
    if (!source.Valid() || !destination.Valid() || !map.Valid() || fSourceWidth <= 0 ||
        fSourceHeight <= 0 || fMapWidth <= 0 || fMapHeight <= 0 ||
        destination.Width() != fSourceWidth || destination.Height() != fSourceHeight ||
        settings.channelCount < 2 || settings.channelCount > 3 || !knownChannels ||
        fPlacement < kDisplaceCentred || fPlacement > kDisplaceTiled) {
        refuse(paramErr);
        return;
    }
    try {
        // The tables share one block that must not be resized later, because fTables points into
        // it.
        fTableBlock.assign(size_t(kTableEntries) * 3, 0);
        for (SInt32 i = 0; i < settings.channelCount; ++i) {
            SInt32* table = fTables[i] = fTableBlock.data() + size_t(i) * kTableEntries;
            if (settings.levels == 1)
                MakeLevelsGammaLookup(settings.gammas[i], settings.blackLevels[i] / 255.0f,
                                      settings.whiteLevels[i] / 255.0f, table, kTableEntries, -1);
            else
                for (SInt32 k = 0; k < kTableEntries; ++k)
                    table[k] = k;
            // Outside view mode an entry becomes the neutral value minus the levelled one, so
            // values above neutral sample to the left or above. With 8-bit identity levels and a
            // neutral of 128, entry 255 becomes -127 and entry 0 becomes 128.
            if (!settings.view) {
                const SInt32 neutral = RoundHalfAwayToSInt32(
                    ZKT_IS_16BIT ? settings.neutralValues[i] * 4096.0L / 255.0L
                                 : settings.neutralValues[i]);
                for (SInt32 k = 0; k < kTableEntries; ++k)
                    table[k] = neutral - table[k];
            }
            // One more than the width, since a line may run from column 0 to column fSourceWidth
            // inclusive.
            fChannelBuffers[i].assign(size_t(fSourceWidth) + 1, 0);
        }
        // The extra row and column hold the points on the bottom and right edges of the last
        // pixels.
        fDistortionMap = std::make_unique<FixedDistortionMap>(
            fieldRendering && settings.fieldMode == 2, fSourceWidth + 1, fSourceHeight + 1, false,
            false, kFilterQualityNone, false, true);
    } catch (const std::bad_alloc&) {
        refuse(memFullErr);
        return;
    }
    if (!fDistortionMap->IsValid()) {
        refuse(memFullErr);
        return;
    }
    fChooserCount = choosers ? SInt32(std::clamp(chooserCount, 0L, 2L)) : 0;
    for (SInt32 i = 0; i < fChooserCount; ++i)
        fChoosers[i] = choosers[i];
    // Amounts become 24.8 pixels. The vertical one is halved for field rendering, where a field
    // has half the lines of its frame.
    fHorizontalScale = TruncToSInt32(settings.amounts[0] * 256.0L);
    fVerticalScale = fieldRendering ? TruncToSInt32(settings.amounts[1] / 2.0L * 256.0L)
                                    : TruncToSInt32(settings.amounts[1] * 256.0L);
}

DisplacementMap::~DisplacementMap() = default;

// Can be called again, since fMapImage is pointed back at the caller's map on the way out. The
// blurred copy lives only in this call.
OSErr DisplacementMap::Render() {
    if (!fValid)
        return fStatus;
    Host* host = GetHost();
    const DisplacementMapDataBlock& s = *fSettings;
    const PixWorld* original = fMapImage;
    std::unique_ptr<PixWorld> blurred;
    if (s.blur != 0.0f) {
        try {
            blurred = std::make_unique<PixWorld>(fMapWidth, fMapHeight);
        } catch (const std::bad_alloc&) {
            // A throw and an invalid image are then handled by the same test below.
            blurred.reset();
        }
        if (!blurred || !blurred->Valid()) {
            PostMemoryAlert();
            return memFullErr;
        }
        const long r = TruncToSInt32(s.blur * 128.0L);
        BlurSomePixels(host, *fMapImage, *blurred, *fMapImage, r, r, PcParms(), 0.0f,
                       host->GetFieldRendering(), eBlurAllChannels, eAlphaWeighted, false, false);
        if (s.blurMix != 0.0f)
            MixPixMapsThreshold(*fMapImage, *blurred, s.blurMix, 255.0f);
        fMapImage = blurred.get();
    }
    if (s.view) {
        MakeLeveledPixMap();
        fMapImage = original;
        return noErr;
    }
    const bool made = MakeDisplacementMap();
    // Only the finished points are needed from here on, so the blurred copy is freed before the
    // sampler and the distortion allocate their own memory.
    fMapImage = nullptr;
    blurred.reset();
    // An abort does not stop the rendering: the lines that were not made are marked unused, so the
    // pass below can still run over the whole map.
    OSErr status = made ? noErr : userCanceledErr;
    try {
        FilterUtil sampler(*fSource, fSourceHeight, fSourceWidth, fFieldRendering, s.quality);
        DistortionProcess process(host, *fDestination, *fSource, fDistortionMap.get(), &sampler,
                                  s.quality == kFilterQualityNone, s.pinMode, fChoosers,
                                  fChooserCount, s.edgePinWidth, fPinMap, s.alphaOnly != 0);
        process.Process();
        if (fDistortionMap->IsCanceled())
            status = userCanceledErr;
    } catch (const std::bad_alloc&) {
        PostMemoryAlert();
        status = memFullErr;
    }
    fMapImage = original;
    return status;
}

// Lines start unused and gain bounds from the placement, which the choosers then narrow. Only
// lines still in use after that are computed.
bool DisplacementMap::MakeDisplacementMap() {
    FixedDistortionMap& map = *fDistortionMap;
    for (SInt32 row = 0; row <= fSourceHeight; ++row)
        map.SetLineUnused(row);
    if (fPlacement == kDisplaceCentred) {
        // Clips the centred map to the source. A source 100 high with a map 60 high has an offset
        // of 20, so rows 20 to 79 get bounds; with a map taller than the source the offset is
        // negative and all the source rows do.
        const SInt32 top = std::max(fVerticalOffset, 0);
        const SInt32 bottom = std::min(fSourceHeight, fVerticalOffset + fMapHeight);
        const SInt32 left = std::max(fHorizontalOffset, 0);
        // This is one past the last map column; MakeDisplacementMapLine recognises that point and
        // extends the line to it.
        const SInt32 right = std::min(fSourceWidth, fHorizontalOffset + fMapWidth);
        for (SInt32 row = top; row < bottom; ++row)
            map.SetLineBounds(row, left, right);
    } else {
        for (SInt32 row = 0; row <= fSourceHeight; ++row)
            map.SetLineBounds(row, 0, fSourceWidth);
    }
    for (SInt32 i = 0; i < fChooserCount; ++i) {
        if (!fChoosers[i])
            continue;
        ShortRect r;
        fChoosers[i]->GetBoundingRectangle(r);
        for (SInt32 row = 0; row <= fSourceHeight; ++row) {
            // The row at r.bottom is kept, as it carries the lower edge of the last chosen row.
            if (row < r.top || row > r.bottom)
                map.SetLineUnused(row);
            else if (r.left > 0 || r.right < fSourceWidth)
                map.LimitLineBounds(row, r.left, r.right);
        }
    }
    Host* host = GetHost();
    for (SInt32 row = 0; row <= fSourceHeight; ++row) {
        if (!map.GetLineUsed(row))
            continue;
        // The host is asked only on each 64th row, before and after the line is made. An abort
        // before the line drops this row too; one after it keeps the row and drops those below.
        const bool poll = row % 64 == 0;
        if (poll && host->ProgressReport(0, 0)) {
            // Lines not made copy the source rather than read unset points.
            for (SInt32 rest = row; rest <= fSourceHeight; ++rest)
                map.SetLineUnused(rest);
            return false;
        }
        MakeDisplacementMapLine(row);
        if (poll && host->ProgressReport(0, 0)) {
            for (SInt32 rest = row + 1; rest <= fSourceHeight; ++rest)
                map.SetLineUnused(rest);
            return false;
        }
    }
    return true;
}

// Fills the points of one row from the map row m that lies over it. Line bounds are inclusive at
// both ends, so a line from c to d has d - c + 1 points.
void DisplacementMap::MakeDisplacementMapLine(long row) {
    FixedDistortionMap& map = *fDistortionMap;
    const bool tiled = fPlacement == kDisplaceTiled;
    if (fPlacement == kDisplaceFullFrame &&
        (fMapWidth != fSourceWidth || fMapHeight != fSourceHeight)) {
        MakeFramedLine(row);
        return;
    }
    long c = map.GetLineStart(row), d = map.GetLineEnd(row);
    const long m = row - fVerticalOffset;
    bool extend = false;
    if (!tiled) {
        if (m < 0 || m > fMapHeight) {
            map.SetLineUnused(row);
            return;
        }
        // The bottom edge has no map row of its own, so it repeats the points above, which must
        // already be made; rows are therefore processed from top to bottom.
        if (m == fMapHeight) {
            map.CopyLineAbove(row);
            return;
        }
        // The right edge has no map pixel either. With a map 100 wide at offset 0 and d of 100,
        // pixels 0 to 99 are read and point 100 is added by the extend flag.
        if (d - fHorizontalOffset == fMapWidth) {
            extend = true;
            --d;
            if (d < c) {
                map.SetLineUnused(row);
                return;
            }
        }
    }
    if (d < c)
        return;
    const long n = d - c + 1;
    for (SInt32 i = 0; i < fSettings->channelCount; ++i) {
        if (tiled)
            MakeTiledAdjustedDisplacements(row, c, fChannelBuffers[i].data(), n,
                                           fSettings->channels[i], fTables[i]);
        else
            MakeAdjustedDisplacements(fMapImage->LineStart(SInt32(m)) + (c - fHorizontalOffset),
                                      fChannelBuffers[i].data(), n, fSettings->channels[i],
                                      fTables[i]);
    }
    MakeDistortionLine(map.MapPoint(row, c), row, c, n, extend);
}

// Displacements start at 0 and only the part under the map is overwritten, so points outside it
// keep their own place.
void DisplacementMap::MakeFramedLine(long row) {
    FixedDistortionMap& map = *fDistortionMap;
    const long c = map.GetLineStart(row), d = map.GetLineEnd(row);
    if (d < c)
        return;
    const long m = row - fVerticalOffset;
    // The row just under the map repeats the last mapped row, provided that one was made;
    // otherwise it falls through to zero displacements.
    if (m == fMapHeight && row > 0 && map.GetLineUsed(row - 1)) {
        map.CopyLineAbove(row);
        return;
    }
    const long n = d - c + 1;
    for (SInt32 i = 0; i < fSettings->channelCount; ++i)
        std::fill_n(fChannelBuffers[i].begin(), n, 0L);
    if (m >= 0 && m < fMapHeight) {
        // Only the columns over the map read it; the rest stay neutral.
        const long first = std::max(c, long(fHorizontalOffset));
        // With a source 100 wide and a map 60 wide the offset is 20, so columns 20 to 79 read the
        // map. Chooser bounds may leave no overlap, which the loop condition catches.
        const long last = std::min(d, long(fHorizontalOffset) + fMapWidth - 1);
        for (SInt32 i = 0; i < fSettings->channelCount && first <= last; ++i)
            MakeAdjustedDisplacements(fMapImage->LineStart(SInt32(m)) + (first - fHorizontalOffset),
                                      fChannelBuffers[i].data() + (first - c), last - first + 1,
                                      fSettings->channels[i], fTables[i]);
    }
    MakeDistortionLine(map.MapPoint(row, c), row, c, n, false);
}

// Weights each table entry by the map pixel's alpha, so a fully transparent map pixel moves
// nothing. The constant channels go through the table too and still respond to levels and neutral
// value.
void DisplacementMap::MakeAdjustedDisplacements(const EnginePixel* pixels, long* out, long count,
                                                DisplacementChannel channel,
                                                const SInt32* table) const {
    for (long k = 0; k < count; ++k) {
        const EnginePixel& p = pixels[k];
        SInt32 v;
        switch (channel) {
        case kDisplaceRed:
            v = p.red >> kValueShift;
            break;
        case kDisplaceGreen:
            v = p.green >> kValueShift;
            break;
        case kDisplaceBlue:
            v = p.blue >> kValueShift;
            break;
        case kDisplaceLuminance:
            // The weights add up to 256, so equal red, green and blue come back unchanged.
            v = ((77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue)) >> 8) >>
                kValueShift;
            break;
        case kDisplaceFull:
            v = kWhiteEntry;
            break;
        case kDisplaceHalf:
            v = kMiddleEntry;
            break;
        default:
            // Entry 0 is not the same as no movement: with identity levels and an 8-bit neutral of
            // 128 it holds 128.
            v = 0;
            break;
        }
        v = std::clamp(v, 0, kTableEntries - 1);
        out[k] = long((int64_t(p.alpha) * table[v]) >> kAlphaShift);
    }
}

void DisplacementMap::MakeTiledAdjustedDisplacements(long row, long column, long* out, long count,
                                                     DisplacementChannel channel,
                                                     const SInt32* table) const {
    // The tiling is anchored on the centred map, so the tile in the middle sits where the centred
    // placement would put it.
    const SInt32 m = Wrap(row - fVerticalOffset, fMapHeight);
    SInt32 x = Wrap(column - fHorizontalOffset, fMapWidth);
    const EnginePixel* line = fMapImage->LineStart(m);
    while (count > 0) {
        // Cuts the line at tile edges: 30 points starting at column 90 of a map 100 wide are read
        // as a run of 10 and then one of 20 from column 0.
        const long run = std::min<long>(count, fMapWidth - x);
        MakeAdjustedDisplacements(line + x, out, run, channel, table);
        out += run;
        count -= run;
        x = 0;
    }
}

// Each point is its own position plus the scaled displacement. At column 10 with an amount of 20
// pixels, a displacement of -2048 gives 2560 - 2560, so the point samples column 0.
void DisplacementMap::MakeDistortionLine(Fixed24Point* points, long row, long column, long count,
                                         bool extend) {
    const long* across = fChannelBuffers[0].data();
    const long* down = fChannelBuffers[1].data();
    const int64_t v0 = int64_t(row) * 256;
    for (long k = 0; k < count; ++k) {
        points[k].v = SInt32(v0 + Offset24(fVerticalScale, down[k]));
        points[k].h = SInt32(int64_t(column + k) * 256 + Offset24(fHorizontalScale, across[k]));
    }
    // Writes one point past count with the last pixel's displacement. The caller has already taken
    // that column off the count, so the point lies within the line's bounds.
    if (extend && count > 0) {
        points[count].v = SInt32(v0 + Offset24(fVerticalScale, down[count - 1]));
        points[count].h =
            SInt32(int64_t(column + count) * 256 + Offset24(fHorizontalScale, across[count - 1]));
    }
}

// Shows the map centred on the destination with black around it, passed through the first
// channel's table. In view mode that table holds plain levels, not distances from neutral.
void DisplacementMap::MakeLeveledPixMap() {
    const DisplacementMapDataBlock& s = *fSettings;
    const PixWorld& dst = *fDestination;
    const PixWorld& map = *fMapImage;
    if (s.blackLevels[0] == 0.0f && s.whiteLevels[0] == 255.0f && dst.Box() == map.Box()) {
        map.CopyTo(dst, nullptr);
        return;
    }
    const SInt32 width = fSourceWidth;
    for (SInt32 y = 0; y < fSourceHeight; ++y) {
        EnginePixel* out = dst.LineStart(y);
        const SInt32 m = y - fVerticalOffset;
        if (m < 0 || m >= fMapHeight) {
            std::fill_n(out, width, EnginePixel::Black);
            continue;
        }
        const EnginePixel* in = map.LineStart(m);
        // For a width of 100 and a map 61 wide, the left band is 19 and the right band takes the
        // remaining 20.
        if (fMapWidth < width) {
            const SInt32 left = fHorizontalOffset;
            std::fill_n(out, left, EnginePixel::Black);
            LookUpRGBLine(out + left, in, fMapWidth);
            std::fill_n(out + left + fMapWidth, width - left - fMapWidth, EnginePixel::Black);
        } else {
            // The offset is 0 or negative here, so subtracting it skips the map's left overhang: a
            // map 140 wide over a source of 100 starts at column 20.
            LookUpRGBLine(out, in - fHorizontalOffset, width);
        }
    }
}

// One table serves red, green and blue alike, while alpha is copied as it is.
void DisplacementMap::LookUpRGBLine(EnginePixel* out, const EnginePixel* in, long count) const {
    const SInt32* t = fTables[0];
    const auto level = [t](EngineChannel c) {
        const SInt32 v = std::clamp<SInt32>(c >> kValueShift, 0, kTableEntries - 1);
#if ZKT_IS_16BIT
        // Limits the entry to the table range before scaling back, so 4096 returns to 32768.
        return EngineChannel(std::clamp(t[v], 0, 4096) << 3);
#else
        return EngineChannel(t[v] & 0xFF);
#endif
    };
    for (long k = 0; k < count; ++k) {
        out[k] = in[k];
        out[k].red = level(in[k].red);
        out[k].green = level(in[k].green);
        out[k].blue = level(in[k].blue);
    }
}

ZKT_END_NAMESPACE
