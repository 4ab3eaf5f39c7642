/*
 * Finds where a patch of a reference image, the target, lies inside a search area of the current
 * image, and moves the feature's estimated position by that displacement. Each step runs in a
 * fixed order: SetRegions stores the rectangles and offsets, MatchTrackerRegion cuts out both luma
 * sections and builds their summed tables, and TrackStep searches and updates the estimate. The
 * search goes from cheap to exact: box sums narrow the window and rank candidate displacements,
 * then ScoreOffset compares pixels and a shrinking grid refines the winner. The best score is
 * shared between these stages and is reset by TrackStep.
 */
#include "PointTracker.h"

#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// The best score before any comparison, large enough that the first real score replaces it.
constexpr float kUnmatched = 1e10f;
// Scores below it count as matched where the feature was.
constexpr float kMatchedScore = 20.0f;
// Below it the thresholds shrink around the previous position.
constexpr float kGoodInitialScore = 200.0f;
// Three full-scale luma steps: past it the weighted mean is not trusted.
constexpr float kWorstCellScore = 765.0f;

// Cuts toward zero, so -1.5 becomes -1; callers that need rounding down on negative values use
// std::floor first.
SInt32 Trunc(float v) {
    return SInt32(v);
}

} // namespace

// Both builds must deliver luma on the 0 to 255 scale, because the score thresholds in this code
// are fixed numbers on that scale. In the 16-bit build 32768 becomes 127.5, so the fraction is
// kept.
void ExtractTrackingLuma(Float32Map& map, const PixWorld& image) {
    map.ExtractLuma(image);
#if ZKT_IS_16BIT
    // The 16-bit luma runs to 65536; brought to the 8-bit scale, finer.
    constexpr float kToByteScale = 255.0f / 65536.0f;
    for (SInt32 r = 0; r < map.Height(); ++r) {
        float* row = map.MapLineStart(r);
        for (SInt32 c = 0; c < map.Width(); ++c)
            row[c] *= kToByteScale;
    }
#endif
}

// --- regions ---------------------------------------------------------------

void TrackerRegion::SetRect(ShortPoint topLeft, ShortPoint bottomRight) {
    // The order is top, left, bottom, right, with v before h, and ComputeRect indexes the array on
    // that basis.
    fRect[0] = float(topLeft.v);
    fRect[1] = float(topLeft.h);
    fRect[2] = float(bottomRight.v);
    fRect[3] = float(bottomRight.h);
}

// Derives the sizes and the padded rectangle from the stored one, so it has to run after SetRect
// and before Allocate. A rectangle from 10 to 30 gives an extent of 20, and its padded form from 8
// to 34 gives 26. Both regions get the same two-pixel lead at top and left, so it cancels out in
// the offset between their sections.
void TrackerRegion::ComputeRect() {
    std::copy(fRect, fRect + 4, fCopy);
    fExpanded[0] = fCopy[0] - 2.0f;
    fExpanded[1] = fCopy[1] - 2.0f;
    fExpanded[2] = fCopy[2] + 4.0f;
    fExpanded[3] = fCopy[3] + 4.0f;
    const auto extent = [](float from, float to) {
        // The half rounds to nearest once the cast cuts the fraction. The clamp turns a reversed
        // rectangle into size 0 and keeps the result within SInt16.
        return SInt16(std::clamp(to - from + 0.5f, 0.0f, 32000.0f));
    };
    fWidth = extent(fCopy[1], fCopy[3]);
    fHeight = extent(fCopy[0], fCopy[2]);
    fExpandedWidth = extent(fExpanded[1], fExpanded[3]);
    fExpandedHeight = extent(fExpanded[0], fExpanded[2]);
    fExpandedRect = ShortRect(SInt16(Trunc(fExpanded[0])), SInt16(Trunc(fExpanded[1])),
                              SInt16(Trunc(fExpanded[2])), SInt16(Trunc(fExpanded[3])));
}

// Makes the table and the section one row and one column larger than the padded rectangle, so 26
// by 26 needs 27 by 27. Buffers of the right size are reused with their old content, which Prepare
// then overwrites. On failure it returns false, and the buffer that failed is left empty so that
// Prepare refuses to run.
bool TrackerRegion::Allocate() {
    const SInt32 rows = SInt32(fExpandedHeight) + 1;
    const SInt32 stride = SInt32(fExpandedWidth) + 1;
    if (fTable.empty() || fRows != rows || fStride != stride) {
        fTable.clear();
        fStride = fRows = 0;
        try {
            fTable.assign(size_t(rows) * size_t(stride), 0.0f);
        } catch (const std::bad_alloc&) {
            return false;
        }
        fStride = stride;
        fRows = rows;
    }
    if (!fSection || fSection->Height() != fRows || fSection->Width() != fStride) {
        fSection.reset(new (std::nothrow) Float32Map(fRows, fStride, 0, 0, false, false));
        if (!fSection || !fSection->Valid()) {
            fSection.reset();
            return false;
        }
    }
    return true;
}

// Fills the section from the source and turns it into a summed table, in which each entry holds
// the sum of all section pixels above and to the left, itself included. Any box sum then costs a
// few look-ups whatever the box size. It needs a successful Allocate first.
bool TrackerRegion::Prepare(Float32Map* source, bool blur) {
    // Cleared first so that a failure below cannot leave the region marked ready with the previous
    // frame's data.
    fReady = false;
    if (fTable.empty() || source == nullptr || !fSection || !fSection->Valid())
        return false;
    Float32Map& m = *fSection;
    // Whatever the source does not cover reads as 0.
    m.Set(0.0f);
    m.ExtractSection(source, fExpandedRect);
    if (blur) {
        Float32Map copy(m.Height(), m.Width(), 0, 0, false, false);
        if (!copy.Valid())
            return false;
        m.CopyTo(copy);
        copy.BlurFloatMap(&m);
    }
    const SInt32 rows = std::min<SInt32>(fExpandedHeight, m.Height());
    const SInt32 cols = std::min<SInt32>(fExpandedWidth, m.Width());
    float* t = fTable.data();
    for (SInt32 r = 0; r < rows; ++r) {
        const float* src = m.MapLineStart(r);
        float* row = t + std::ptrdiff_t(r) * fStride;
        const float* above = row - fStride;
        for (SInt32 c = 0; c < cols; ++c) {
            float v = src[c];
            if (c > 0)
                v += row[c - 1];
            if (r > 0) {
                // The sum above and the sum to the left both contain the block diagonally above,
                // so that block is taken off once. In a section of ones the second entry of the
                // second row is 1 + 2 + 2 - 1 = 4.
                v += above[c];
                if (c > 0)
                    v -= above[c - 1];
            }
            row[c] = v;
        }
    }
    fReady = true;
    return true;
}

float TrackerRegion::SectionValue(SInt32 row, SInt32 col) const {
    if (!fSection || row < 0 || col < 0 || row >= fSection->Height() || col >= fSection->Width())
        return 0.0f;
    return fSection->MapValue(row, col);
}

// Reads the section between pixels by bilinear weighting, with 0 for anything outside. In a
// section 27 rows high, y = 26.5 still passes the limit of 26.996, but row 27 does not exist and
// counts 0, so the result is half of row 26.
float TrackerRegion::Sample(float y, float x) const {
    if (!fSection)
        return 0.0f;
    const float maxRow = float(fSection->Height()) - 0.004f;
    const float maxCol = float(fSection->Width()) - 0.004f;
    // Written as negated comparisons so that a NaN coordinate also returns 0 and never reaches the
    // integer conversion.
    if (!(y >= 0.0f) || !(x >= 0.0f) || x > maxCol || y > maxRow)
        return 0.0f;
    const SInt32 iy = Trunc(y), ix = Trunc(x);
    const float fy = y - float(iy), fx = x - float(ix);
    if (fy < 0.005f && fx < 0.005f)
        return SectionValue(iy, ix);
    return (1.0f - fy) * (1.0f - fx) * SectionValue(iy, ix) +
           (1.0f - fy) * fx * SectionValue(iy, ix + 1) +
           fy * (1.0f - fx) * SectionValue(iy + 1, ix) + fy * fx * SectionValue(iy + 1, ix + 1);
}

// --- candidates ------------------------------------------------------------

void CandidateList::Insert(float score, float v, float h) {
    // Keeps the list in ascending order of score, best first. An equal score goes behind the
    // entries already there, so the earlier candidate keeps its rank.
    SInt32 at = 0;
    while (at < count && !(entries[at].score > score))
        ++at;
    if (at >= kSize)
        return;
    // When the list is full the shift starts at the last slot, which drops the worst entry.
    const SInt32 last = std::min<SInt32>(count, kSize - 1);
    for (SInt32 k = last; k > at; --k)
        entries[k] = entries[k - 1];
    if (count < kSize)
        ++count;
    // The slot keeps its stability counter.
    entries[at].score = score;
    entries[at].v = v;
    entries[at].h = h;
}

// One pass from the back to the front, so a clearly better entry can climb to the top at once, but
// the rest need not end up fully sorted. A swap needs a gap of more than half a percent of the
// leader's score: against a leader at 100, 99 takes over and 99.8 does not.
void CandidateList::ReorderPass() {
    for (SInt32 k = count - 1; k >= 1; --k)
        if (entries[k - 1].score - entries[k].score > 0.005f * entries[0].score)
            std::swap(entries[k - 1], entries[k]);
}

// Shortens the list from its tail, which holds the weaker candidates, as the comparison gets
// finer. RefineCandidates passes ten times the leader's score, so the cut falls at twice that
// score: with a leader at 30, tail entries above 60 go, but six are kept.
void CandidateList::Trim(float limit, SInt32 depth) {
    if (depth == 10)
        return;
    if (depth > 10) {
        count = std::min<SInt32>(count, 5);
        return;
    }
    while (count > 6 && entries[count - 1].score > 0.2f * limit)
        --count;
}

// --- the tracker's matching ------------------------------------------------

void PointTracker::SetRegions(ShortPoint searchTopLeft, ShortPoint searchBottomRight,
                              ShortPoint targetTopLeft, ShortPoint targetBottomRight,
                              float previousV, float previousH, float referenceV,
                              float referenceH) {
    // TrackStep adds the displacement it finds to this estimate, so it must start from the
    // previous position on every step.
    fEstimate = {previousV, previousH};
    // How far the feature had already moved from the reference frame to the previous one. A
    // feature at 100 in the reference and 103.5 in the previous frame gives 3.5, and the search
    // starts from there.
    fFrameOffset = {previousV - referenceV, previousH - referenceH};
    fSearch.SetRect(searchTopLeft, searchBottomRight);
    fTarget.SetRect(targetTopLeft, targetBottomRight);
}

bool PointTracker::MatchTrackerRegion(Float32Map* current, SInt32, Float32Map* reference, SInt32,
                                      bool blur, bool) {
    // Stays false until everything below has succeeded. An empty region returns true with it still
    // false, and TrackStep then leaves the feature in place.
    fSetUp = false;
    fSearch.SetSource(current);
    fTarget.SetSource(reference);
    fSearch.ComputeRect();
    fTarget.ComputeRect();
    const SInt32 sTop = Trunc(fSearch.Top()), sLeft = Trunc(fSearch.Left());
    const SInt32 tTop = Trunc(fTarget.Top()), tLeft = Trunc(fTarget.Left());
    // The number of whole-pixel positions the target can take inside the search area, both ends
    // included: a target 20 high in an area 60 high has 41.
    fPlacementsDown =
        SInt16((Trunc(fSearch.Bottom()) - sTop) - (Trunc(fTarget.Bottom()) - tTop) + 1);
    fPlacementsAcross =
        SInt16((Trunc(fSearch.Right()) - sLeft) - (Trunc(fTarget.Right()) - tLeft) + 1);
    // Where the target's origin falls in the search section when the feature has not moved since
    // the previous frame. The zero offset is exact and serves ScoreOffset; the base offset is
    // whole and serves the box sums. With tops at 100 and 80 and a frame offset of -1.25 they are
    // 18.75 and 18.
    fZeroOffset = {float(tTop - sTop) + fFrameOffset.v, float(tLeft - sLeft) + fFrameOffset.h};
    fBaseOffset = {float(tTop - sTop) + std::floor(fFrameOffset.v),
                   float(tLeft - sLeft) + std::floor(fFrameOffset.h)};
    // The order matters, since Prepare fails on a region whose table has not been allocated.
    if (!fSearch.Allocate() || !fSearch.Prepare(current, blur) || !fTarget.Allocate() ||
        !fTarget.Prepare(reference, blur))
        return false;
    if (fSearch.Height() == 0 || fSearch.Width() == 0 || fTarget.Height() == 0 ||
        fTarget.Width() == 0)
        return true;
    const auto mean = [](const TrackerRegion& r) {
        const float sum = r.BoxSum(0, 0, r.Height() - 1, r.Width() - 1);
        return Trunc(sum / float(SInt32(r.Width()) * r.Height()) + 0.5f);
    };
    const SInt32 searchMean = mean(fSearch), targetMean = mean(fTarget);
    // If either mean rounds to 0 there is too little luma to compare. The initial score of 0 then
    // makes SearchBestMatch return no movement at once.
    if (searchMean != 0 && targetMean != 0) {
        fContrast = float(targetMean) + 1.0f;
        fInitialScore = ScoreOffset(0.0f, 0.0f);
    } else {
        fContrast = 1.0f;
        fInitialScore = 0.0f;
    }
    fSetUp = true;
    return true;
}

// Runs the search once and applies its result. The estimate accumulates, so a second call without
// SetRegions in between would add another displacement.
void PointTracker::TrackStep() {
    fBestScore = kUnmatched;
    TrackPair d{0.0f, 0.0f};
    if (fSetUp)
        d = SearchBestMatch();
    else
        fBestScore = 0.0f; // nothing to match: the feature stays where it was
    fEstimate.v += d.v;
    fEstimate.h += d.h;
    fLastDisplacement = d;
}

bool PointTracker::SetBestScore(float s) {
    // Only a strictly lower score wins, so ties keep the earlier position. A stored 0 would give
    // way to any score, which is why RefineSubPixel stops as soon as the best score is 0.
    if (s < fBestScore || fBestScore == 0.0f) {
        fBestScore = s;
        return true;
    }
    return false;
}

// The sample positions of one row (or column) of the target in the search
// section: y depends on the row only and x on the column only, so each is
// worked out once per score.
static void SampleTaps(std::vector<TrackerRegion::Tap>& taps, SInt32 count, float offset,
                       SInt32 size) {
    taps.resize(size_t(std::max<SInt32>(count, 0)));
    const float last = float(size) - 0.004f;
    // Counting starts at 1 because ScoreOffset leaves out the target's first row and column. With
    // size 27 and offset 18.75, k = 8 lands on 26.75, which is inside but has no next pixel, and k
    // = 9 lands outside.
    for (SInt32 k = 1; k <= count; ++k) {
        TrackerRegion::Tap& t = taps[size_t(k - 1)];
        const float at = float(k) + offset;
        t.inside = at >= 0.0f && at <= last;
        t.index = t.inside ? SInt32(at) : 0;
        t.fraction = t.inside ? at - float(t.index) : 0.0f;
        t.nextInside = t.index + 1 < size;
    }
}

// The mean squared luma difference between the target's inner pixels and the search section, with
// the target displaced by (dv, dh) from the zero offset. A uniform difference of 10 scores 100.
// The outer ring of the target is skipped, so a 20 by 20 target compares 18 by 18 pixels, and one
// under 3 pixels either way scores 0. The tap arrays are reused between calls, so one tracker
// cannot be scored on two threads at once.
float PointTracker::ScoreOffset(float dv, float dh) const {
    const SInt32 ht = SInt32(fTarget.Height()) - 1, wt = SInt32(fTarget.Width()) - 1;
    const SInt32 inner = (wt - 1) * (ht - 1);
    if (ht < 2 || wt < 2 || !fTarget.Section() || !fSearch.Section())
        return 0.0f;
    const Float32Map& target = *fTarget.Section();
    const Float32Map& search = *fSearch.Section();
    SampleTaps(fRowTaps, ht - 1, fZeroOffset.v + dv, search.Height());
    SampleTaps(fColumnTaps, wt - 1, fZeroOffset.h + dh, search.Width());
    float sum = 0.0f;
    for (SInt32 i = 1; i <= ht - 1; ++i) {
        const TrackerRegion::Tap& row = fRowTaps[size_t(i - 1)];
        const float* tRow = target.MapLineStart(i);
        const float* s0 = row.inside ? search.MapLineStart(row.index) : nullptr;
        const float* s1 =
            row.inside && row.nextInside ? search.MapLineStart(row.index + 1) : nullptr;
        const float fy = row.fraction;
        for (SInt32 j = 1; j <= wt - 1; ++j) {
            const TrackerRegion::Tap& col = fColumnTaps[size_t(j - 1)];
            // Stays 0 when the tap falls outside the section, so a displacement that leaves the
            // search area pays for the target's full brightness there.
            float s = 0.0f;
            if (s0 && col.inside) {
                const SInt32 ix = col.index;
                const float fx = col.fraction;
                if (fy < 0.005f && fx < 0.005f) {
                    s = s0[ix];
                } else {
                    // Taps past the section count 0.
                    const float a = s0[ix], b = col.nextInside ? s0[ix + 1] : 0.0f;
                    const float c = s1 ? s1[ix] : 0.0f;
                    const float d = s1 && col.nextInside ? s1[ix + 1] : 0.0f;
                    s = (1.0f - fy) * (1.0f - fx) * a + (1.0f - fy) * fx * b +
                        fy * (1.0f - fx) * c + fy * fx * d;
                }
            }
            const float t = tRow[j];
            sum += (s - t) * (s - t);
        }
    }
    return sum * (1.0f / float(inner));
}

TrackPair PointTracker::SearchBestMatch() {
    // The feature still matches at its previous position, so the whole search is skipped and small
    // noise does not move it.
    if (fInitialScore < kMatchedScore) {
        SetBestScore(fInitialScore);
        return {0.0f, 0.0f};
    }
    // The allowed difference in summed luma, about half of the target's total. A 20 by 20 target
    // with a mean of 100 gives 400 * 50.5 = 20200.
    fBudget = float(fTarget.Height()) * float(fTarget.Width()) * (fContrast * 0.5f);
    fHalfBudget = fBudget / 2.0f;

    SInt32 tlV, tlH, brV, brH;
    FindCandidateWindow(tlV, tlH, brV, brH);
    CandidateList list;
    CollectCandidates(list, tlV, tlH, brV, brH);
    // Taken before RefineCandidates reorders the list, so the coarse favourite can still compete
    // with the refined one. ScoreOffset judges both, and a tie goes to the refined one.
    const TrackPair c0{list.entries[0].v, list.entries[0].h};
    RefineCandidates(3, list);
    const TrackPair w = WeightedCandidate(list);

    const float s1 = ScoreOffset(c0.v, c0.h), s2 = ScoreOffset(w.v, w.h);
    TrackPair d = s2 > s1 ? c0 : w;
    const float score = s2 > s1 ? s1 : s2;
    // Movement smaller than the precision is dropped on each axis separately, which keeps a
    // resting feature from creeping.
    const float r = fState->precision;
    if (d.h * d.h < r * r)
        d.h = 0.0f;
    if (d.v * d.v < r * r)
        d.v = 0.0f;
    // A precision coarser than half a pixel needs no sub-pixel pass, so the score must be recorded
    // here; otherwise RefineSubPixel records it.
    if (r > 0.5f) {
        SetBestScore(score);
        return d;
    }
    return RefineSubPixel(0, d.v, d.h);
}

// Finds the bounding box of the placements whose total luma is close to the target's, at one box
// sum each. Each step visits four placements mirrored about the centre.
void PointTracker::FindCandidateWindow(SInt32& tlV, SInt32& tlH, SInt32& brV, SInt32& brH) const {
    const SInt32 th = fTarget.Height(), tw = fTarget.Width();
    const float sumT = fTarget.BoxSum(0, 0, th - 1, tw - 1);
    const SInt32 cV = (SInt32(fPlacementsDown) - 1) / 2, cH = (SInt32(fPlacementsAcross) - 1) / 2;
    float tolerance = fBudget;
    // With a good initial score the tolerance tightens: for 400 pixels, a score of 50 and a budget
    // of 20200 it is the smaller of 2020 and 20000, plus 10, so 2030.
    if (fInitialScore < kGoodInitialScore)
        tolerance = std::min(0.1f * fBudget, float(tw * th) * fInitialScore) + 10.0f;
    // Inverted start values, so the first hit sets all four sides. If nothing is close, the
    // extents in CollectCandidates come out negative and its loops do not run.
    tlV = tlH = 10000;
    brV = brH = -1;
    for (SInt32 i = 0; i < cV; ++i) {
        for (SInt32 j = 0; j < cH; ++j) {
            const SInt32 places[4][2] = {
                {cV + i, cH + j}, {cV - i, cH - j}, {cV - i, cH + j}, {cV + i, cH - j}};
            for (const auto& p : places) {
                const float sum = fSearch.BoxSum(p[0], p[1], p[0] + th - 1, p[1] + tw - 1);
                if (std::fabs(sum - sumT) < tolerance) {
                    tlV = std::min(tlV, p[0]);
                    tlH = std::min(tlH, p[1]);
                    brV = std::max(brV, p[0]);
                    brH = std::max(brH, p[1]);
                }
            }
        }
    }
}

// Ranks whole-pixel displacements by comparing nine cells of the target with the same cells in the
// search area. Cell sizes round down, so a target 20 wide uses cells of 6 and ignores its last two
// columns.
void PointTracker::CollectCandidates(CandidateList& list, SInt32 tlV, SInt32 tlH, SInt32 brV,
                                     SInt32 brH) const {
    list.count = 0;
    const SInt32 cw = fTarget.Width() / 3, ch = fTarget.Height() / 3;
    if (cw == 0 || ch == 0)
        return;
    float cells[9];
    for (SInt32 r = 0; r < 3; ++r)
        for (SInt32 c = 0; c < 3; ++c)
            cells[3 * r + c] = fTarget.BoxSum(r * ch, c * cw, r * ch + ch - 1, c * cw + cw - 1);
    const float norm = 1.0f / float(9 * cw * ch);

    float threshold = fHalfBudget;
    if (fInitialScore < kGoodInitialScore) {
        threshold = std::min(0.1f * fBudget, float(cw * ch) * fInitialScore) + 10.0f;
        // The previous position enters with a score of 0 and a head start in stability. Scores
        // cannot be negative and ties go behind, so it still leads when the list is complete.
        list.Insert(0.0f, 0.0f, 0.0f);
        list.entries[0].stability += 1;
    }
    // The window only decides how far the search reaches; the displacements are counted from the
    // base offset, not from the window's centre.
    const SInt32 halfV = (brV - tlV) >> 1, halfH = (brH - tlH) >> 1;
    const auto difference = [&](SInt32 pv, SInt32 ph) {
        float sum = 0.0f;
        for (SInt32 r = 0; r < 3; ++r)
            for (SInt32 c = 0; c < 3; ++c) {
                const SInt32 v = pv + r * ch, h = ph + c * cw;
                sum += std::fabs(fSearch.BoxSum(v, h, v + ch - 1, h + cw - 1) - cells[3 * r + c]);
                // Stops as soon as the sum is over the threshold. The partial sum is enough,
                // because the callers reject anything not below the threshold.
                if (sum > threshold)
                    return sum;
            }
        return sum;
    };
    const SInt32 originV = Trunc(fBaseOffset.v), originH = Trunc(fBaseOffset.h);
    const float atOrigin = difference(originV, originH);
    if (atOrigin < threshold)
        list.Insert(atOrigin * norm, 0.0f, 0.0f);
    for (SInt32 k = 1; k < halfV; ++k) {
        for (SInt32 sV = -1; sV <= 1; sV += 2) {
            const float dv = float(sV * k);
            const SInt32 row = Trunc(dv + fBaseOffset.v);
            for (SInt32 m = 1; m < halfH; ++m) {
                for (SInt32 sH = -1; sH <= 1; sH += 2) {
                    const float dh = float(sH * m);
                    const SInt32 col = Trunc(dh + fBaseOffset.h);
                    const float sum = difference(row, col);
                    if (sum < threshold)
                        list.Insert(sum * norm, dv, dh);
                }
            }
        }
    }
}

// Rescores the candidates on ever smaller cells until one proves stable. For a target of 20 by 20,
// depth 3 gives cells of 2 pixels, depth 4 single pixels, and depth 5 ends the loop. A score here
// is the mean absolute difference per pixel.
void PointTracker::RefineCandidates(SInt32 depth, CandidateList& list) const {
    const SInt32 tw = fTarget.Width(), th = fTarget.Height();
    for (;; ++depth) {
        if (list.count <= 1 || depth >= 16)
            return;
        SInt32 cw = tw >> depth, ch = th >> depth;
        if (cw == 0 && ch == 0)
            return;
        cw = std::max<SInt32>(cw, 1);
        ch = std::max<SInt32>(ch, 1);
        const SInt32 nx = tw / cw, ny = th / ch;
        std::vector<float> grid(size_t(nx) * size_t(ny));
        for (SInt32 i = 0; i < ny; ++i)
            for (SInt32 j = 0; j < nx; ++j)
                grid[size_t(i) * nx + j] =
                    fTarget.BoxSum(i * ch, j * cw, i * ch + ch - 1, j * cw + cw - 1);
        const float area = float(ny * ch) * float(nx * cw);
        const SInt32 baseV = Trunc(fBaseOffset.v), baseH = Trunc(fBaseOffset.h);
        for (SInt32 e = 0; e < list.count; ++e) {
            CandidateList::Entry& entry = list.entries[e];
            float sum = 0.0f;
            for (SInt32 i = 0; i < ny; ++i) {
                const SInt32 v = Trunc(float(i * ch) + entry.v) + baseV;
                for (SInt32 j = 0; j < nx; ++j) {
                    const SInt32 h = Trunc(float(j * cw) + entry.h) + baseH;
                    sum += std::fabs(fSearch.BoxSum(v, h, v + ch - 1, h + cw - 1) -
                                     grid[size_t(i) * nx + j]);
                }
            }
            entry.score = sum / area;
        }
        list.ReorderPass();
        CandidateList::Entry& first = list.entries[0];
        CandidateList::Entry& second = list.entries[1];
        // Within half a percent the two leaders count as tied and both gain stability; the loop
        // ends when their counters add up to more than 3. A clear leader must exceed 2 on its own,
        // so the previous position, which starts at 1, needs two clear wins.
        if (first.score * 0.005f > second.score - first.score) {
            ++first.stability;
            ++second.stability;
            if (first.stability + second.stability > 3)
                return;
        } else {
            ++first.stability;
            if (first.stability > 2)
                return;
        }
        list.Trim(10.0f * first.score, depth);
        if (first.score < 0.005f * fContrast)
            return;
        // The leader already matches worse than no movement at all, so finer cells are not worth
        // their cost.
        if (depth > 3 && ScoreOffset(first.v, first.h) > fInitialScore)
            return;
    }
}

// Averages the leader with its close neighbours, which can give a displacement between whole
// pixels. A near-perfect leader or a list under four entries is returned as it is, and a very poor
// leader yields no movement.
TrackPair PointTracker::WeightedCandidate(const CandidateList& list) const {
    const CandidateList::Entry& best = list.entries[0];
    if (best.score <= 1.0f || list.count < 4)
        return {best.v, best.h};
    if (best.score > kWorstCellScore)
        return {0.0f, 0.0f};
    const SInt32 n = std::min<SInt32>(list.count, 10);
    const auto near = [&best](const CandidateList::Entry& e) {
        // Only entries less than two pixels away take part, so a separate peak elsewhere cannot
        // pull the mean: (1, 1) counts and (2, 0) does not.
        const float dv = e.v - best.v, dh = e.h - best.h;
        return dv * dv + dh * dh < 4.0f;
    };
    // exp(s0 - si) scaled by the largest so that no weight overflows.
    float top = 0.0f;
    for (SInt32 i = 0; i < n; ++i)
        if (near(list.entries[i]))
            top = std::max(top, best.score - list.entries[i].score);
    double sw = 0.0, sv = 0.0, sh = 0.0;
    for (SInt32 i = 0; i < n; ++i) {
        const CandidateList::Entry& e = list.entries[i];
        if (!near(e))
            continue;
        // The leader need not have the lowest score after ReorderPass, hence the shift by top. The
        // largest weight is exactly 1, so the divisor is never 0. Scores of 30 and 31 at v = 4 and
        // 5 weigh 1 and 0.37 and average to about 4.27.
        const double w = std::exp(double(best.score - e.score) - double(top));
        sw += w;
        sv += w * e.v;
        sh += w * e.h;
    }
    return {float(sv / sw), float(sh / sw)};
}

// Tries a square grid of displacements around the current one, moves to the best and halves the
// step. Level 0 covers 3 pixels each way in whole steps, and level 1 goes from +1 to -1.5 in half
// steps.
TrackPair PointTracker::RefineSubPixel(SInt32 level, float v, float h) {
    for (;; ++level) {
        const float step = 1.0f / float(1 << std::min<SInt32>(level, 30));
        // Ends when the step falls below the precision, with some slack: at 0.25 the step of 0.25
        // still runs and 0.125 does not. It also ends when the displaced target would reach the
        // bottom or right edge of the search area.
        if (step < 0.92f * fState->precision || fBestScore == 0.0f || level > 5 ||
            float(fTarget.Height()) + v + fZeroOffset.v >= float(fSearch.Height()) ||
            float(fTarget.Width()) + h + fZeroOffset.h >= float(fSearch.Width()))
            return {v, h};
        float bestS = fBestScore;
        const SInt32 n = std::max<SInt32>(7 - level, 4), half = (n - 1) / 2;
        float keptV = v, keptH = h;
        for (SInt32 a = 0; a < n; ++a) {
            for (SInt32 b = 0; b < n; ++b) {
                const float cv = v + float(half - a) * step, chh = h + float(half - b) * step;
                const float s = ScoreOffset(cv, chh);
                if (s < bestS) {
                    bestS = s;
                    keptV = cv;
                    keptH = chh;
                }
            }
        }
        // The best score carries over between levels, so a finer grid that finds nothing better
        // leaves the position unchanged.
        if (SetBestScore(bestS)) {
            v = keptV;
            h = keptH;
        }
    }
}

ZKT_END_NAMESPACE
