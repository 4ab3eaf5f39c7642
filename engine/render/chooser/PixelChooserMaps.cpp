// The chooser's blend map and everything that works on whole images: the
// mixes of effect output with the source, the masks and the alpha writers.
#include "PixelChooser.h"

#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMapRows.h"
#include "jobs/BankQueue.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "render/compositing/AlphaProcess.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

// Turns the chooser's per-pixel weights into blended images, masks and alpha. Line kernels fill a
// map with weights, which is then blurred, choked and weakened by the amount; fMapMade,
// fMapBuilding and fChooseAll record that state and steer the other methods. Mixing treats the
// destination as the effect's output and brings the source back where the weight is low, building
// the chooser's own map on first need. Uniform modes take shortcuts without a map. The list
// functions let the first active chooser write a mask or map and later ones multiply into it.
ZKT_BEGIN_NAMESPACE

namespace {

using CV = EngineChannel;
// Weights are fixed point with 1024 as one, which is why products below are shifted down by 10.
constexpr SInt32 kFull = PixelChooser::kFullyChosen;
// Serves both as the host's error status and as the code of the exception thrown when a map can't
// be had.
constexpr SInt16 kMemoryFailure = -108;

// Weight 0 gives s and 1024 gives e. The shift rounds a negative step downward: s = 10, e = 7, w =
// 512 gives -1536 >> 10 = -2, so 8. With w in 0..1024 the result stays between s and e and needs
// no clamp.
inline SInt32 Mix(SInt32 s, SInt32 e, SInt32 w) {
    return s + ((e - s) * w >> 10);
}
// For weights outside 0..1024, which push the result past s or e: s = 100, e = 50, w = 3072 gives
// 100 - 150 = -50, held to 0. The product is taken in 64 bits because such weights have no fixed
// bound.
inline SInt32 MixClamped(SInt32 s, SInt32 e, SInt32 w) {
    const int64_t v = s + ((int64_t(e) - s) * w >> 10);
    return SInt32(std::clamp<int64_t>(v, 0, kEngineChannelMax));
}

// e is the effect's pixel on entry and the mixed pixel on return; s is only read. Alpha is mixed
// like the colours.
inline void MixWeighted(const EnginePixel& s, EnginePixel& e, SInt32 w, bool clamp) {
    if (clamp) {
        e.alpha = CV(MixClamped(s.alpha, e.alpha, w));
        e.red = CV(MixClamped(s.red, e.red, w));
        e.green = CV(MixClamped(s.green, e.green, w));
        e.blue = CV(MixClamped(s.blue, e.blue, w));
    } else {
        e.alpha = CV(Mix(s.alpha, e.alpha, w));
        e.red = CV(Mix(s.red, e.red, w));
        e.green = CV(Mix(s.green, e.green, w));
        e.blue = CV(Mix(s.blue, e.blue, w));
    }
}

// Gives null instead of throwing when the map can't be made, so callers must test the result. The
// caller owns the map.
ChannelProcessMap* NewMap(SInt32 rows, SInt32 columns, bool fieldRendering) {
    try {
        return new ChannelProcessMap(rows, columns, fieldRendering, true);
    } catch (const std::bad_alloc&) {
    } catch (const LException&) {
    }
    return nullptr;
}

// Red, green and blue times the weight, alpha kept; a weight of 1024 or
// more (or below 0) leaves the pixel.
inline void MultiplyPixel(EnginePixel& p, SInt32 b) {
    if (b < 0 || b >= kFull)
        return;
    p.red = CV((SInt32(p.red) * b) >> 10);
    p.green = CV((SInt32(p.green) * b) >> 10);
    p.blue = CV((SInt32(p.blue) * b) >> 10);
}

} // namespace

// The effect pixel is copied first and out is written last, so out may be the same pixel as e or
// s. The mix is unclamped and expects w in 0..1024.
void MixPixel(EnginePixel* out, const EnginePixel* e, const EnginePixel* s, SInt32 w) {
    EnginePixel r = *e;
    MixWeighted(*s, r, w, false);
    *out = r;
}

void MixLineByAmount(const EnginePixel* s, EnginePixel* e, long count, SInt32 w) {
    // Decided once for the line: within 0..1024 the cheaper mix can't leave the channel range.
    const bool clamp = w < 0 || w > kFull;
    for (long i = 0; i < count; ++i)
        MixWeighted(s[i], e[i], w, clamp);
}

// The effect's alpha in e is kept. The mix is unclamped, so w is expected in 0..1024.
void MixLineRGBByAmount(const EnginePixel* s, EnginePixel* e, long count, SInt32 w) {
    for (long i = 0; i < count; ++i) {
        e[i].red = CV(Mix(s[i].red, e[i].red, w));
        e[i].green = CV(Mix(s[i].green, e[i].green, w));
        e[i].blue = CV(Mix(s[i].blue, e[i].blue, w));
    }
}

// --- The map --------------------------------------------------------------

SInt32 PixelChooser::UniformWeight() const {
    // What a made map would hold everywhere: choose-all 1024, choose-none 0,
    // both weakened by the amount as a map is.
    ChannelProcessMap one(1, 1, false, true);
    // A one-cell map goes through the same Scale call as a full map, so the uniform weight is
    // rounded exactly as a map entry would be.
    one.Set(fMode == PcParms::kChooseNone ? 0 : kFull);
    one.Scale(fAmountPercent / 100.0f, true);
    return one.MapValue(0, 0);
}

// Without a host the failure shows only in fMapMade staying false, which the users of the map
// test.
void PixelChooser::ReportMemoryFailure() {
    if (fHost)
        fHost->SetErrorStatus(kMemoryFailure);
}

// Fills either the chooser's own map (map null or fMap itself) or a caller's map with final
// weights. With extend, one column and one row are added that repeat the last ones, for readers
// that look at the right and lower neighbours. The uniform modes make no map, so fMapMade stays
// false for them.
void PixelChooser::MakePixelChooserMap(bool extend, ChannelProcessMap* map) {
    if (fMode == PcParms::kChooseAll || fMode == PcParms::kChooseNone)
        return;
    const bool own = map == nullptr || map == fMap.get();
    // The own map is made once. A later call with extend does not widen a map made without it.
    if (own && fMapMade)
        return;
    const SInt32 e = extend ? 1 : 0;
    // Only the area both maps share is written; the rest of a caller's larger map keeps its
    // values.
    if (!own && fMapMade) {
        // The blends are final already (blurred, choked, weakened): copy.
        const SInt32 rows = std::min(map->Height(), fMap->Height());
        const SInt32 columns = std::min(map->Width(), fMap->Width());
        for (SInt32 y = 0; y < rows; ++y)
            std::copy_n(fMap->MapLineStart(y), columns, map->MapLineStart(y));
        return;
    }
    // While this is set, OwnMapLine won't start a second build from inside this one, and
    // BlurPixelChooserMap accepts a map that isn't marked as made yet.
    fMapBuilding = true;
    if (own) {
        fMap.reset(NewMap(fHeight + e, fWidth + e, fFieldRendering != 0));
        if (!fMap) {
            // The flag must be dropped on failure too, or OwnMapLine would never try to build the
            // map again.
            fMapBuilding = false;
            ReportMemoryFailure();
            return;
        }
        map = fMap.get();
    }
    // A caller's map may be smaller than the chooser's frame.
    const SInt32 rows = std::min(fHeight, map->Height());
    const SInt32 columns = std::min(fWidth + e, map->Width());
    // True when the map's rows have room for a whole kernel line. With fWidth 100 and extend, a
    // line has 101 blends; a map 100 wide gives columns = 100, so lines go to a scratch buffer and
    // only the first 100 blends are copied.
    const bool direct = columns == fWidth + e;
    // The colour kernels read one source row each: their rows run in bands
    // on the host's queue, unless this runs inside a batch already.
    const bool colourRows = !fChooseByLoc && HasColourKernel() && rows > 0 && fWidth > 0;
    Host* bandsHost = colourRows && !BankQueue::IsRunningMPTasks() ? fHost : nullptr;
    // So do the place kernels that write every blend of a line from its
    // position alone.
    const bool placeRows = fChooseByLoc && HasPlaceKernel() && rows > 0 && fWidth > 0;
    // Bands include their last row. If the queue doesn't take the rows, control falls to the next
    // branch and in the end to the plain loop on this thread.
    if (QueuedBands(bandsHost, rows, [&](SInt32 first, SInt32 last) {
            // One buffer for each band, since bands may run at the same time.
            std::vector<SInt32> line(direct ? 0 : size_t(fWidth) + 1);
            for (SInt32 y = first; y <= last; ++y) {
                SInt32* row = map->MapLineStart(y);
                SInt32* out = direct ? row : line.data();
                MakeColourLineBlends(fSource->LineStart(y), out);
                // The extra column repeats the last blend. Both banded branches require fWidth >
                // 0, so index fWidth - 1 exists.
                if (extend)
                    out[fWidth] = out[fWidth - 1];
                if (!direct)
                    std::copy_n(out, columns, row);
            }
        })) {
        // The line blends end as the rows on this thread leave them.
        MakeLineBlends(fSource->LineStart(rows - 1));
    } else if (QueuedBands(placeRows && !BankQueue::IsRunningMPTasks() ? fHost : nullptr, rows,
                           [&](SInt32 first, SInt32 last) {
                               std::vector<SInt32> line(size_t(fWidth) + 1);
                               for (SInt32 y = first; y <= last; ++y) {
                                   SInt32* row = map->MapLineStart(y);
                                   SInt32* out = direct ? row : line.data();
                                   MakePlaceLine(y, out);
                                   if (extend)
                                       out[fWidth] = out[fWidth - 1];
                                   if (!direct)
                                       std::copy_n(out, columns, row);
                               }
                           })) {
        // The line blends end as the rows on this thread leave them.
        MakeLineBlends(long(rows - 1));
    } else {
        std::vector<SInt32> scratch(direct ? 0 : size_t(fWidth) + 1);
        for (SInt32 y = 0; y < rows; ++y) {
            SInt32* row = map->MapLineStart(y);
            SInt32* out = direct ? row : scratch.data();
            // Here MakeLineBlends is handed extend and adds the extra column itself, unlike the
            // banded branches.
            MakeLineBlends(y, out, extend);
            if (!direct)
                std::copy_n(out, columns, row);
        }
    }
    // Repeats the last made row once below it: with fHeight 100 and a map of 101 rows, row 100
    // becomes a copy of row 99.
    if (extend && rows < map->Height() && rows > 0)
        std::copy_n(map->MapLineStart(rows - 1), map->Width(), map->MapLineStart(rows));
    // Only the chooser's own map counts as made; after filling a caller's map, a later request for
    // the own map still builds it.
    if (own)
        fMapMade = true;
    // The order matters: blur and choke work on the blends at full strength, and the amount
    // weakens their result last.
    if (fBlur != 0.0f)
        BlurMap(map);
    if (fChoke != 0.0f)
        ChokePixelChooserMap(map);
    map->Scale(fAmountPercent / 100.0f, true);
    fMapBuilding = false;
    // From here the map decides. Mixes and masks skip or fill uniformly while fChooseAll is set,
    // and would ignore the map if it stayed so.
    fChooseAll = false;
}

void PixelChooser::MakeProcessMap(bool, ChannelProcessMap* map) {
    if (!map)
        return;
    if (fMode == PcParms::kChooseAll || fMode == PcParms::kChooseNone) {
        // In bands, unless this runs inside a batch already.
        FillMapRows(*map, UniformWeight(), BankQueue::IsRunningMPTasks() ? nullptr : fHost);
        return;
    }
    MakePixelChooserMap(false, map);
}

// Multiplies the weights already in the map by this chooser's, so a pixel keeps weight only where
// both chose it: 512 times 512 >> 10 leaves 256. Choose-all leaves the map as it is.
void PixelChooser::ScaleProcessMap(bool, ChannelProcessMap* map) {
    if (!map || fMode == PcParms::kChooseAll)
        return;
    const SInt32 rows = std::min(fHeight, map->Height());
    const SInt32 columns = std::min(fWidth, map->Width());
    if (fMode == PcParms::kChooseNone) {
        const SInt32 w = UniformWeight();
        for (SInt32 y = 0; y < rows; ++y) {
            SInt32* row = map->MapLineStart(y);
            for (SInt32 x = 0; x < columns; ++x)
                row[x] = SInt32((int64_t(row[x]) * w) >> 10);
        }
        return;
    }
    // A weakened chooser needs its finished map. If that can't be made, the caller's map is left
    // unscaled.
    if (fAmountPercent != 100.0f) {
        MakePixelChooserMap(false, nullptr);
        if (fMapMade)
            fMap->ScaleProcessMap(map);
        return;
    }
    for (SInt32 y = 0; y < rows; ++y) {
        // The blends must be computed for this row before GetLineBlends is read, as its pointer
        // serves the current line.
        ComputeLineBlends(y);
        const SInt32* b = GetLineBlends();
        SInt32* row = map->MapLineStart(y);
        for (SInt32 x = 0; x < columns; ++x)
            row[x] = SInt32((int64_t(row[x]) * b[x]) >> 10);
    }
}

void PixelChooser::BlurMap(ChannelProcessMap* map) {
    if (fMode == PcParms::kChooseAll || fMode == PcParms::kChooseNone || !fHost || !map)
        return;
    const float aspectX = fHost->GetAspectX();
    // A zero aspect would divide by zero below.
    if (aspectX == 0.0f)
        return;
    // fBlur is a share of the frame's width in square pixels: 0.01 with a width of 1920 and an
    // aspect of 2 gives a radius of 9.6.
    const float radius = fBlur * (float(fHost->GetDestRect().Width()) / aspectX);
    map->BlurMap(radius, fHost, false, kFull);
}

void PixelChooser::BlurPixelChooserMap(ChannelProcessMap* map) {
    if (fMapMade || fMapBuilding)
        BlurMap(map);
}

// The radius is used as given, without the scaling by width and aspect. It works on the finished
// own map, so repeated calls add up.
void PixelChooser::BlurPixelChooserMap(float radius) {
    if (fMode == PcParms::kChooseAll || fMode == PcParms::kChooseNone || !fMapMade)
        return;
    fMap->BlurMap(radius, fHost, false, kFull);
}

void PixelChooser::ChokePixelChooserMap(ChannelProcessMap* map) {
    if (!fHost || !map)
        return;
    AlphaProcess choke(fHost, *fSource, map, fChoke, BlurQuality(fBlurQuality));
    // The map is handed to the process and is also its target, so it is choked in place.
    choke.RenderMapToMap(map);
}

// Builds the own map on first use. Null means there is no line to apply: a uniform mode, a failed
// allocation, a build in progress or a row outside the map. Callers then leave their data alone.
const SInt32* PixelChooser::OwnMapLine(long row) {
    if (!fMapMade && !fMapBuilding)
        MakePixelChooserMap(false, nullptr);
    if (!fMapMade || row < 0 || row >= fMap->Height())
        return nullptr;
    return fMap->MapLineStart(row);
}

template <class Value> void PixelChooser::ScaleValuesFromMap(Value* values, long row) {
    if (fMode == PcParms::kChooseNone) {
        std::fill_n(values, fWidth, Value(0));
        return;
    }
    if (fChooseAll)
        return;
    const SInt32* m = OwnMapLine(row);
    if (!m)
        return;
    // Signed values scale signed, unsigned ones unsigned, in 64 bits.
    using Wide = std::conditional_t<std::is_signed_v<Value>, int64_t, uint64_t>;
    // 64 bits are needed: 4000000000 at weight 512 passes through about 2 * 10^12 before it
    // becomes 2000000000. The map is at least fWidth wide, so m[x] exists for the whole line.
    for (SInt32 x = 0; x < fWidth; ++x)
        values[x] = Value((Wide(values[x]) * Wide(m[x])) >> 10);
}

void PixelChooser::ScaleArrayFromMap(SInt32* values, long row) {
    ScaleValuesFromMap(values, row);
}

void PixelChooser::ScaleArrayFromMap(UInt32* values, long row) {
    ScaleValuesFromMap(values, row);
}

// Unlike OwnMapLine this does not build the map; MakePixelChooserMap must have run first, or the
// answer is null unless the chooser chooses everything.
SInt32* PixelChooser::GetMapLine(long row) {
    if (fMapMade && row >= 0 && row < fMap->Height())
        return fMap->MapLineStart(SInt32(row));
    // A choose-all chooser answers a fully chosen line for every row.
    if (fChooseAll && row >= 0 && row < fHeight)
        return fUniformLine.data();
    return nullptr;
}

SInt32 PixelChooser::GetMapValue(long row, long column) {
    const SInt32* line = GetMapLine(row);
    // An extended map has one column more than the frame, and that column may be read too.
    const long width = fMapMade ? fMap->Width() : fWidth;
    if (!line || column < 0 || column >= width)
        return 0;
    return line[column];
}

namespace {
// A half extent divided by the stretch, held to 32 bits.
int64_t Unstretched(int64_t v, float factor) {
    const float q = float(v) / factor;
    // q == q fails only for NaN, as from 0 / 0, and then the extent stays unstretched. A nonzero
    // extent over a zero factor is infinite and is held to the 32-bit limits.
    return q == q ? int64_t(std::clamp(double(q), -2147483648.0, 2147483647.0)) : v;
}
// An edge held to the frame, so that it fits the 16-bit rectangle.
SInt16 Edge(int64_t v, SInt32 limit) {
    // Clamped before narrowing, since a far edge would otherwise wrap. The limit itself must fit
    // 16 bits.
    return SInt16(std::clamp<int64_t>(v, 0, limit));
}
} // namespace

// Starts with the whole frame and narrows it only where pixels outside the shape get no weight.
// Compare kinds 1 and 2 give 0 above the high limit, so fHigh24 bounds the shape; at another
// amount pixels outside can carry weight, so the frame stays whole.
void PixelChooser::GetBoundingRectangle(ShortRect& rect) const {
    rect = ShortRect(0, 0, SInt16(fHeight), SInt16(fWidth));
    const bool shape = fMode == 11 || fMode == 12;
    const bool inside = fCompareKind == 1 || fCompareKind == 2;
    if (!shape || !inside || fAmountPercent != 100.0f)
        return;
    // Positions are in 24.8 form, kept in 64 bits so that centre plus or minus extent can't
    // overflow.
    int64_t h = fHigh24;
    if (fStretchesHorizontal)
        h = Unstretched(h, fStretchFactor);
    // With the centre at 25600 (100.0) and h = 2688 (10.5), left is 22912 / 256 = 89 and right is
    // 28288 / 256 + 1 = 111. The added one makes the right edge exclusive.
    rect.left = Edge((fCenterH24 - h) / 256, fWidth);
    rect.right = Edge((fCenterH24 + h) / 256 + 1, fWidth);
    int64_t v = fHigh24;
    // A field has half the frame's lines, so the shape covers half as many rows.
    if (fFieldRendering)
        v /= 2;
    if (fStretchesVertical)
        v = Unstretched(v, fStretchFactor);
    rect.top = Edge((fCenterV24 - v) / 256, fHeight);
    rect.bottom = Edge((fCenterV24 + v) / 256 + 1, fHeight);
}

// Averages each blend with its right and lower neighbours, so both inputs must hold fWidth + 1
// entries. Upper 1024, 0 over lower 1024, 0 gives 512. The last column has no right neighbour and
// averages only downward.
void PixelChooser::MixLineBlends(const SInt32* upper, const SInt32* lower, SInt32* out) const {
    for (SInt32 x = 0; x < fWidth; ++x)
        out[x] = (upper[x] + upper[x + 1] + lower[x] + lower[x + 1]) >> 2;
    out[fWidth] = (upper[fWidth] + lower[fWidth]) >> 1;
}

// Writes rows first to end - 1, each fWidth + 1 long, with row first at the start of out, so
// separate row ranges can have separate buffers. If a needed map can't be made, out is not
// written.
void PixelChooser::MakeUnDistortionMap(SInt32* out, long first, long end) {
    const size_t stride = size_t(fWidth) + 1;
    if (fNeedsProcessMap) {
        MakePixelChooserMap(true, nullptr);
        if (!fMapMade)
            return;
        // An own map made earlier without the extra column and row is read
        // with its edges repeated.
        std::vector<SInt32> upper(stride), lower(stride);
        // Copies a map row to the full stride, so MixLineBlends can read the extra column even
        // from a map made without it.
        const auto row = [&](long y, std::vector<SInt32>& line) {
            const SInt32 r = SInt32(std::min<long>(y, fMap->Height() - 1));
            const SInt32* m = fMap->MapLineStart(r);
            const SInt32 w = std::min<SInt32>(fMap->Width(), SInt32(stride));
            std::copy_n(m, w, line.begin());
            std::fill(line.begin() + w, line.end(), m[w - 1]);
        };
        for (long y = first; y < end; ++y) {
            // Both rows are held to the last frame row, so the bottom row is averaged with itself.
            row(std::min<long>(y, fHeight - 1), upper);
            row(std::min<long>(y + 1, fHeight - 1), lower);
            MixLineBlends(upper.data(), lower.data(), out + size_t(y - first) * stride);
        }
        return;
    }
    // Two line buffers roll down the image: the lower line of one row is the upper line of the
    // next, so its blends are computed once.
    std::vector<SInt32> a(stride), b(stride);
    SInt32* upper = a.data();
    SInt32* lower = b.data();
    if (first < end)
        MakeLineBlends(first, upper, true);
    for (long y = first; y < end; ++y) {
        // There is no source row below the last one, so the last line stands in for it.
        if (y + 1 < fHeight)
            MakeLineBlends(y + 1, lower, true);
        else
            std::copy_n(upper, stride, lower);
        MixLineBlends(upper, lower, out + size_t(y - first) * stride);
        std::swap(upper, lower);
    }
}

// --- Mixing ---------------------------------------------------------------

void PixelChooser::MixLineByMap(const EnginePixel* src, EnginePixel* dst, long line, long amount) {
    // Without a map line, dst keeps the effect unchanged.
    const SInt32* m = OwnMapLine(line);
    if (!m)
        return;
    if (fMap->Width() == fWidth) {
        fMap->MixLineNormalize(src, dst, SInt32(line), SInt32(amount));
        return;
    }
    // A map made extended holds one column more than the line.
    const SInt32 keep = SInt32(kFull - amount);
    const bool clamp = keep < 0 || keep > kFull;
    for (SInt32 x = 0; x < fWidth; ++x)
        MixWeighted(src[x], dst[x], SInt32((int64_t(m[x]) * keep) >> 10), clamp);
}

void PixelChooser::MixLine(const EnginePixel* src, EnginePixel* dst, long line) {
    if (!fChooseAll)
        MixLineByMap(src, dst, line, 0);
}

// amount is the share of source brought back on top of the chooser's weights: 0 leaves the
// chooser's mix, 1024 gives pure source. When everything is chosen and amount is 0, dst already
// holds the result.
void PixelChooser::MixLineNormalize(const EnginePixel* src, EnginePixel* dst, long line,
                                    long amount) {
    if (amount != 0 && fChooseAll)
        MixLineByAmount(src, dst, fWidth, SInt32(kFull - amount));
    else if (!fChooseAll)
        MixLineByMap(src, dst, line, amount);
}

namespace {
SInt32 CommonRows(SInt32 h, const PixWorld& a, const PixWorld& b) {
    return std::min({h, a.Height(), b.Height()});
}
// The line mixes run over fWidth pixels without testing the row's end, so narrower images must be
// turned away first.
bool CoversWidth(SInt32 w, const PixWorld& a, const PixWorld& b) {
    return a.Width() >= w && b.Width() >= w;
}
} // namespace

void PixelChooser::MixPixMaps(const PixWorld& src, const PixWorld& dst) {
    if (!src.Valid() || !dst.Valid() || fChooseAll)
        return;
    if (fMode == PcParms::kChooseNone) {
        src.CopyTo(dst, nullptr);
        return;
    }
    if (!CoversWidth(fWidth, src, dst))
        return;
    const SInt32 rows = CommonRows(fHeight, src, dst);
    // The first line that needs the map builds it; later lines reuse it.
    for (SInt32 y = 0; y < rows; ++y)
        MixLine(src.LineStart(y), dst.LineStart(y), y);
}

void PixelChooser::MixPixMapsNormalize(const PixWorld& src, const PixWorld& dst, long amount) {
    if (!src.Valid() || !dst.Valid())
        return;
    if (fChooseAll && amount == 0)
        return;
    // Both cases end as pure source, so a copy replaces the mix and no map is built.
    if (fMode == PcParms::kChooseNone || amount == kFull) {
        src.CopyTo(dst, nullptr);
        return;
    }
    if (!CoversWidth(fWidth, src, dst))
        return;
    const SInt32 rows = CommonRows(fHeight, src, dst);
    for (SInt32 y = 0; y < rows; ++y)
        MixLineNormalize(src.LineStart(y), dst.LineStart(y), y, amount);
}

void PixelChooser::MixPixMaps(const PixWorld& src, const PixWorld& dst, float amount) {
    // A float amount of 256 stands for the full 1024 and 128.0 becomes 512; fractions beyond a
    // quarter are cut off.
    MixPixMapsNormalize(src, dst, long(amount * 4.0f));
}

// The final mixes ignore the chooser's weights and fade the whole frame toward the source by
// amount alone.
void PixelChooser::MixFinalPixMapsNormalize(const PixWorld& src, const PixWorld& dst, long amount) {
    if (amount == 0 || !src.Valid() || !dst.Valid() || !CoversWidth(fWidth, src, dst))
        return;
    const SInt32 rows = CommonRows(fHeight, src, dst);
    for (SInt32 y = 0; y < rows; ++y)
        MixLineByAmount(src.LineStart(y), dst.LineStart(y), fWidth, SInt32(kFull - amount));
}

// As the final mix above, but dst keeps its own alpha.
void PixelChooser::MixFinalRGBPixMapsNormalize(const PixWorld& src, const PixWorld& dst,
                                               long amount) {
    if (amount == 0 || !src.Valid() || !dst.Valid() || !CoversWidth(fWidth, src, dst))
        return;
    const SInt32 rows = CommonRows(fHeight, src, dst);
    for (SInt32 y = 0; y < rows; ++y)
        MixLineRGBByAmount(src.LineStart(y), dst.LineStart(y), fWidth, SInt32(kFull - amount));
}

void PixelChooser::MixFinalPixMaps(const PixWorld& src, const PixWorld& dst, float amount) {
    MixFinalPixMapsNormalize(src, dst, long(amount * 4.0f));
}

void PixelChooser::MixFinalRGBPixMaps(const PixWorld& src, const PixWorld& dst, float amount) {
    MixFinalRGBPixMapsNormalize(src, dst, long(amount * 4.0f));
}

// --- Masks and alpha --------------------------------------------------------

namespace {
// Grey of a weight on the map scale, as TranslateTo writes it.
EnginePixel GreyOf(SInt32 w) {
    ChannelProcessMap one(1, 1, false, true);
    const CV g = CV(one.MapToChannel(w));
    return EnginePixel(CV(kEngineChannelMax), g, g, g);
}
} // namespace

// Replaces what the image held: white where fully chosen, darker with less weight. If the map
// can't be made, the image is left as it was.
void PixelChooser::MakeOutputMask(const PixWorld& image) {
    if (fChooseAll) {
        image.Fill(image.Box(), EnginePixel::White);
        return;
    }
    if (fMode == PcParms::kChooseNone) {
        // Amount 100 gives black; another amount the grey of its weight.
        image.Fill(image.Box(), GreyOf(UniformWeight()));
        return;
    }
    MakePixelChooserMap(false, nullptr);
    if (fMapMade)
        fMap->TranslateTo(image);
}

void PixelChooser::MulitplyOutputMask(const PixWorld& image) {
    if (!image.Valid())
        return;
    const SInt32 rows = std::min(fHeight, image.Height());
    const SInt32 columns = std::min(fWidth, image.Width());
    const bool uniform = fChooseAll || fMode == PcParms::kChooseNone;
    if (uniform) {
        if (fAmountPercent == 100.0f) {
            image.Fill(image.Box(), fChooseAll ? EnginePixel::White : EnginePixel::Black);
            return;
        }
        // At another amount the weight is partial, so the mask is dimmed rather than filled.
        const SInt32 w = UniformWeight();
        for (SInt32 y = 0; y < rows; ++y) {
            EnginePixel* p = image.LineStart(y);
            for (SInt32 x = 0; x < columns; ++x)
                MultiplyPixel(p[x], w);
        }
        return;
    }
    // At amount 100 the blends come line by line and no map is built; otherwise the weakening has
    // to come from the finished map.
    const bool fromLines = fAmountPercent == 100.0f;
    if (!fromLines)
        MakePixelChooserMap(false, nullptr);
    for (SInt32 y = 0; y < rows; ++y) {
        const SInt32* b;
        if (fromLines) {
            ComputeLineBlends(y);
            b = GetLineBlends();
        } else {
            b = GetMapLine(y);
        }
        // A missing map ends the pass and leaves the remaining rows as they were.
        if (!b)
            return;
        EnginePixel* p = image.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x)
            MultiplyPixel(p[x], b[x]);
    }
}

// Choosers that choose everything don't affect the mask and are skipped, as are null entries. The
// first of the rest writes the mask and the others multiply into it. With none left, or a null
// list, the mask is white.
void MakeMaskFromPixelChoosers(PixelChooser** list, long count, const PixWorld& mask) {
    bool wrote = false;
    for (long i = 0; list && i < count; ++i) {
        PixelChooser* c = list[i];
        if (!c || c->GetChooseAll())
            continue;
        if (wrote) {
            c->MulitplyOutputMask(mask);
        } else {
            c->MakeOutputMask(mask);
            wrote = true;
        }
    }
    if (!wrote)
        mask.Fill(mask.Box(), EnginePixel::White);
}

void MakeAlphaFromPixelChoosers(PixelChooser** list, long count, const PixWorld& src,
                                const PixWorld& dst, AlphaApplyMode mode, float) {
    // Colours and starting alpha come from the source; the steps below change only dst's alpha.
    src.CopyTo(dst, nullptr);
    ChannelProcessMap* shared = NewMap(dst.Height(), dst.Width(), false);
    if (!shared)
        throw LException(kMemoryFailure);
    bool contributed = false;
    for (long i = 0; list && i < count; ++i) {
        PixelChooser* c = list[i];
        if (!c || c->GetChooseAll())
            continue;
        // The first contributor must write the map, as its cells hold no weights to multiply yet.
        if (!contributed)
            c->MakeProcessMap(false, shared);
        else
            c->ScaleProcessMap(false, shared);
        contributed = true;
    }
    if (!contributed) {
        // With no chooser taking part, modes 0 and 7 make dst opaque and 15 makes it transparent;
        // other modes keep the copied alpha.
        if (mode == AlphaApplyMode(0) || mode == AlphaApplyMode(7))
            dst.SetAlpha(CV(kEngineChannelMax));
        else if (mode == AlphaApplyMode(15))
            dst.SetAlpha(CV(0));
    } else if (mode == AlphaApplyMode(0)) {
        // Mode 0 replaces the alpha with the map's weights; other modes combine the map with the
        // alpha already in dst.
        shared->SetAlpha(dst);
    } else {
        shared->ApplyToAlpha(dst, mode, dst.Box());
    }
    delete shared;
}

ZKT_END_NAMESPACE
