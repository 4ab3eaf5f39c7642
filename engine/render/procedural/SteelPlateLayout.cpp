// The steel plate's parameters, factory and layout in map cells.
#include "SteelPlateSurface.h"

#include "SurfaceSupport.h"
#include "params/BaseKeyFrame.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"

#include <algorithm>
#include <cmath>
#include <new>

// Declares the plate's settings, sizes a map from them and works out where bevels, rivets and
// inner shapes fall in whole cells. CreateSurf fixes pattern, bevel width and map size, then runs
// fGenerateMap, which sets fPlateLevel and fAmplitude and calls one of the two layout methods.
// GetShapeInfo serves patterns 0 and 2, which have bevels and rivets; GetShapeInfoNoBound serves
// the others. Both leave their results in member fields that the row drawing reads, so the layout
// must be complete before the first row.
ZKT_BEGIN_NAMESPACE

namespace {

// Half away from zero.
int Round(float v) {
    return TruncToInt(std::round(v));
}

int Ceil(float v) {
    return TruncToInt(std::ceil(v));
}

// The part of a rivet that shows between its neighbours: start, end and
// the plate cells between rivets.
void Slices(int r, float spacing, bool ceilGap, int32_t& start, int32_t& end, int32_t& gap) {
    if (float(r) > spacing) {
        // Overlapping rivets each show only a centred slice as wide as the rounded spacing. For r
        // 16 and spacing 11 that is cells 3 to 13, with end 14 exclusive; the odd cell goes to the
        // end side.
        const int half = r / 2, k = Round(spacing), hk = k / 2;
        start = half - hk;
        end = half + hk + (k % 2 != 0 ? 1 : 0);
        gap = 0;
    } else {
        gap = ceilGap ? Ceil(spacing - float(r)) : Round(spacing - float(r));
        start = 0;
        end = r;
    }
}

// Centres a shape area of span cells within inner (and at most whole).
void Centre(int inner, int whole, int32_t& span, int32_t& margin) {
    if (span > whole) {
        span = whole;
        margin = 0;
        return;
    }
    const int d = std::min(inner, whole) - span;
    // An odd remainder cannot be split evenly, so the span grows by one cell: inner 200 and span
    // 161 leave 39, giving span 162 and margins of 19.
    if (d % 2 != 0) {
        ++span;
        margin = (d - 1) / 2;
    } else {
        margin = d / 2;
    }
}

} // namespace

void SteelPlateSurface::InitParameterMap(ParamDescription& d, bool limited) {
    BumpMap::InitParameterMap(d, limited);
    // The pattern entry marks the whole group as registered, so a second call leaves the existing
    // descriptors alone.
    if (d.exists(int32_t(kPatternType)))
        return;
    d[int32_t(kPatternType)] = ParamDescriptor(0u, 0x12, false);
    d[int32_t(kPlateGap)] = ParamDescriptor(0.0f, 50.0f, 5.0f, 0, 0);
    d[int32_t(kPlateWidthRatio)] = ParamDescriptor(0.1f, 5.0f, 1.0f, 0, 0);
    d[int32_t(kRivetSize)] = ParamDescriptor(0.0f, 50.0f, 16.0f, 0x0E, 0);
    d[int32_t(kShapeSize)] =
        ParamDescriptor(0.0f, 1000.0f, 0.0f, limited ? 1000.0f : 200.0f, 32.0f, 0x0E, 0);
    d[int32_t(kRivetCountX)] = ParamDescriptor(2.0f, 20.0f, 8.0f, 0x0E, 0);
    d[int32_t(kRivetCountY)] = ParamDescriptor(2.0f, 20.0f, 8.0f, 0x0E, 0);
    d[int32_t(kShapeCountX)] = ParamDescriptor(2.0f, 20.0f, 6.0f, 0x0E, 0);
    d[int32_t(kShapeCountY)] = ParamDescriptor(2.0f, 20.0f, 6.0f, 0x0E, 0);
    d[int32_t(kRivetOffset)] = ParamDescriptor(-50.0f, 50.0f, 20.0f, 0, 0);
    d[int32_t(kShapeAreaScaleX)] = ParamDescriptor(0.0f, 100.0f, 80.0f, 0, 0);
    d[int32_t(kShapeAreaScaleY)] = ParamDescriptor(0.0f, 100.0f, 80.0f, 0, 0);
    d[int32_t(kRivetShape)] = ParamDescriptor(0u, 0x12, false);
    d[int32_t(kShape)] = ParamDescriptor(5u, 0x12, false);
}

void SteelPlateSurface::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance) {
    StreamParams(keyFrame, key, instance, {kResolution, kBumpHeight, kBumpDetail, kPatternType});
}

SteelPlateSurface* SteelPlateSurface::CreateSurf(BaseKeyFrame* keyFrame, Host* host) {
    if (keyFrame == nullptr)
        return nullptr;
    BaseKeyFrame& k = *keyFrame;
    const int res = TruncToInt(k.GetParamValue(kResolution).GetFloat());
    const UInt8 pattern = UInt8(k.GetParamValue(kPatternType).GetUInt32() & 0xFF);
    const float scale = float(res) / 256.0f;
    int g = 0;
    float rho = 1, rhoInv = 1;
    // Only these two patterns have a bevel. For the others g stays 0 and both factors stay 1,
    // which makes the map res by res.
    if (pattern == 0 || pattern == 2) {
        g = TruncToInt(scale * AtLeast(k.GetParamValue(kPlateGap).GetFloat(), 0.0f));
        // The square root splits the ratio over both sides and so keeps the area near res squared:
        // ratio 4 at 256 gives 512 by 128, before the bevels are added.
        rho = std::sqrt(AtLeast(k.GetParamValue(kPlateWidthRatio).GetFloat(), 0.1f));
        rhoInv = 1.0f / rho;
    }
    const int w = TruncToInt(float(2 * g) + float(res) * rho);
    const int h = TruncToInt(float(2 * g) + float(res) * rhoInv);
    auto* s = new (std::nothrow) SteelPlateSurface(w, h, false);
    if (s == nullptr)
        return nullptr;
    s->fType = SurfaceSteelPlate;
    s->fPattern = pattern;
    s->fPlateGap = g;
    s->fScaleX = 400.0f / k.GetParamValue(kScaleX).GetFloat();
    s->fScaleY = 400.0f / k.GetParamValue(kScaleY).GetFloat();
    s->fStainScaleX = s->fScaleX * 100.0f / k.GetParamValue(kStainScaleX).GetFloat();
    s->fStainScaleY = s->fScaleY * 100.0f / k.GetParamValue(kStainScaleY).GetFloat();
    s->fHost = host;
    s->fKeyFrame = keyFrame;
    s->fSymmetric = false;
    s->fPeriodY = s->fPeriodX = 4;
    s->ClearTables();
    // Must come after the assignments above, since it picks the layout by fPattern and
    // GetShapeInfo reads fPlateGap.
    s->fGenerateMap();
    return s;
}

void SteelPlateSurface::GetShapeInfo() {
    const int w = fWidth, h = fHeight, g = fPlateGap;
    // At least two rivets per side, because the spacing below divides by the count minus one.
    fRivetCountX = TruncToInt(AtLeast(Param(kRivetCountX), 2));
    fRivetCountY = TruncToInt(AtLeast(Param(kRivetCountY), 2));
    const float scale = Param(kResolution) / 256.0f;
    const int r = fRivetSize = TruncToInt(scale * AtLeast(Param(kRivetSize), 0));
    fShapeSize = TruncToInt(scale * AtLeast(Param(kShapeSize), 0));
    fInnerWidth = w - 2 * g;
    fInnerHeight = h - 2 * g;
    fRivetOffset = TruncToInt(scale * Param(kRivetOffset));
    // The offset runs from the bevel's inner edge to the rivet's centre, so this is the plain
    // plate left before the rivet: offset 20 and size 16 leave 12 cells. It turns negative when
    // the rivet reaches over the bevel.
    fRivetMargin = fRivetOffset - r / 2;

    // Distance between the centres of the first and last rivet: 256 inner cells with offset 20
    // give 216, and 8 rivets are then about 30.9 apart.
    fRivetSpanX = float(fInnerWidth - 2 * fRivetOffset);
    fRivetSpanY = float(fInnerHeight - 2 * fRivetOffset);
    fRivetSpacingX = fRivetSpanX / float(fRivetCountX - 1);
    fRivetSpacingY = fRivetSpanY / float(fRivetCountY - 1);
    // Rows hold cells 0 to w, so the right bevel is the last g of them; with g 0 this lies just
    // past the row.
    fRightBevelStart = w - g + 1;
    Slices(r, fRivetSpacingX, false, fSliceStartX, fSliceEndX, fRivetGapX);
    Slices(r, fRivetSpacingY, true, fSliceStartY, fSliceEndY, fRivetGapY);

    if (fRivetMargin >= 1) {
        fRivetClip = 0;
        fRivetStart = fRivetMargin + g;
        fTopRivetEnd = fSliceEndY + fRivetStart;
        fFirstRivetEnd = fSliceEndX + fRivetStart;
    } else {
        // The rivets are cut at the bevel.
        fRivetClip = -fRivetMargin;
        fRivetStart = g;
        // When the visible slice ends before the cut does, nothing of it remains: the band is
        // empty and the clip shrinks to the slice end. Both axes share one clip, so the test for X
        // below sees the value this one may have lowered.
        if (fSliceEndY < fRivetClip) {
            fTopRivetEnd = g;
            fRivetClip = fSliceEndY;
        } else {
            fTopRivetEnd = fSliceEndY - fRivetClip + g;
        }
        if (fSliceEndX < fRivetClip) {
            fFirstRivetEnd = g;
            fRivetClip = fSliceEndX;
        } else {
            fFirstRivetEnd = fSliceEndX - fRivetClip + g;
        }
    }

    fRivetShape = UInt8(ParamWord(kRivetShape) & 0xFF);
    fAreaShape = UInt8(ParamWord(kShape) & 0xFF);
    // Scales in place, so it relies on fGenerateMap having reset fPlateLevel just before; a second
    // call without that would apply the amplitude twice.
    fPlateLevel *= fAmplitude;
    // Height gained per bevel cell, so that the bevel climbs to plate level over g cells; zero
    // without a bevel avoids the division.
    fSlope = g == 0 ? 0.0f : fPlateLevel / float(g);
    // Squared half axes in the ratio four to one: size 16 gives about 192 and 12.
    const float t = float(r) * 0.5f * 1.732f;
    fAxisA2 = t * t;
    fAxisB2 = (t * 0.25f) * (t * 0.25f);
    fReliefScale = fAxisB2;
    if (fPattern == 0) {
        // The percentages in double: 80 % of 200 cells is 160, not less.
        fShapeAreaScaleX = float(double(Param(kShapeAreaScaleX)) * 0.01);
        fShapeAreaScaleY = float(double(Param(kShapeAreaScaleY)) * 0.01);
    } else {
        fShapeAreaScaleX = fShapeAreaScaleY = 1;
    }
    // Free width between the facing edges of the first and last rivet columns, 216 - 16 = 200 in
    // the example above.
    const int innerX = TruncToInt(fRivetSpanX - float(r));
    const int innerY = TruncToInt(fRivetSpanY - float(r));
    fBottomRivetEnd = fRivetMargin > 0 ? h - g - fRivetMargin : h - g + 1;
    // The bottom row starts at tile row fSliceStartY and loses fRivetClip rows at its lower side,
    // so its height is what remains of r.
    fBottomRivetStart = fBottomRivetEnd - (r - fRivetClip - fSliceStartY);

    const float areaX = float(innerX) * fShapeAreaScaleX;
    const float areaY = float(innerY) * fShapeAreaScaleY;
    fShapeAreaWidth = Round(areaX);
    fShapeAreaHeight = Round(areaY);
    Centre(innerX, fInnerWidth, fShapeAreaWidth, fShapeMarginX);
    Centre(innerY, fInnerHeight, fShapeAreaHeight, fShapeMarginY);

    fShapeCountX = TruncToInt(AtLeast(Param(kShapeCountX), 2));
    fShapeCountY = TruncToInt(AtLeast(Param(kShapeCountY), 2));
    // Shapes that do not fit at the asked count: as many as fit, spread
    // over the area. A single one (or none) is centred with no gap.
    const float size = float(fShapeSize);
    auto fit = [&](float area, int32_t& count, int32_t& gap, int32_t& span, int32_t& margin) {
        // Gap left when the asked count is spread from edge to edge; negative means the shapes
        // would overlap. Size 0 passes for any area that is not negative, before the division by
        // size below.
        const float spread = (area - size) / float(count - 1) - size;
        if (spread >= 0) {
            gap = Round(spread);
            return;
        }
        // Area 160, size 50 and count 6 would need a gap of -28, so the count becomes 110 / 50 +
        // 1, cut to 3, with gaps of 5.
        count = TruncToInt((area - size) / size + 1);
        if (count >= 2) {
            gap = Round((area - size) / float(count - 1) - size);
            return;
        }
        count = 1;
        gap = 0;
        if (span > fShapeSize) {
            // Adds to the margin Centre has set, so Centre must run first: span 160, margin 20 and
            // size 100 become span 100, margin 50.
            margin += (span - fShapeSize) / 2;
            span = fShapeSize;
        }
    };
    fit(areaY, fShapeCountY, fShapeGapY, fShapeAreaHeight, fShapeMarginY);
    fit(areaX, fShapeCountX, fShapeGapX, fShapeAreaWidth, fShapeMarginX);
}

void SteelPlateSurface::GetShapeInfoNoBound() {
    const int w = fWidth, h = fHeight;
    fAreaShape = UInt8(ParamWord(kShape) & 0xFF);
    if (fAreaShape == Diamond || fAreaShape == Crosshatch) {
        // These two repeat edge to edge, eight tiles across the width, so ShapeOnly1 needs neither
        // counts nor gaps.
        fShapeSize = w / 8;
    } else {
        fShapeSize = TruncToInt(AtLeast(Param(kShapeSize), 0));
        fShapeCountX = TruncToInt(AtLeast(Param(kShapeCountX), 2));
        fShapeCountY = TruncToInt(AtLeast(Param(kShapeCountY), 2));
        // A shape wider than the cell: as many as fit, and at least one
        // per row and column, so that every tile index stays in the tile.
        auto fit = [&](int cells, int32_t& count, int32_t& gap) {
            float cell = float(cells) / float(count);
            if (float(fShapeSize) > cell) {
                count = std::max(1, cells / std::max(1, fShapeSize));
                cell = float(cells) / float(count);
            }
            // The gap comes before the shape in each cell. Width 256, size 100 and count 6 give 2
            // cells of 128 with gap 28. Size 300 gives one cell and gap -44, so drawing begins 44
            // cells into the tile and the period stays 256.
            gap = TruncToInt(cell - float(fShapeSize));
        };
        fit(w, fShapeCountX, fShapeGapX);
        fit(h, fShapeCountY, fShapeGapY);
    }
    // Has to happen before Rows is constructed, because Rows copies the plate level then.
    fPlateLevel *= fAmplitude;
}

ZKT_END_NAMESPACE
