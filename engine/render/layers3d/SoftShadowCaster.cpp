/*
 * Measures how much of a distant area light a flat layer hides from one receiver pixel, by mapping
 * the pixel through a hard caster per light sample and reading the source's alpha over the
 * footprint. Setup has to run first: it prepares the casters, gives them one shared box and
 * records for each line the columns they can reach. PixelShadow tests those columns and the side
 * of the caster's plane, ShadowAmount then chooses between box, quad and grid integration, and
 * Weighted scales the result. IntegrateShadow writes a grid held by the object, so bands that run
 * at once go through IntegrateShadowMP.
 */
#include "SoftShadowCaster.h"

#include "MultiPlane.h"
#include "MultiPlaneLayer.h"
#include "ZSpaceLayer.h"
#include "foundation/ChannelMath.h"
#include "foundation/LException.h"
#include "foundation/PolygonHelpers.h"
#include "jobs/Host.h"
#include "render/resampling/BaseResample.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

SoftShadowCaster::SoftShadowCaster() : HostDependent(static_cast<Host*>(nullptr)) {}

SoftShadowCaster::~SoftShadowCaster() = default;

// Throws paramErr unless both layers are flat and main and casterPlane are given. The layers, the
// plane and main are kept as bare pointers, so they must outlive the queries. The resampler is
// taken from main here, so main needs its own in place first.
void SoftShadowCaster::Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                             const ShortRect& bounds, const ShadowLightSamples& samples,
                             PlaneOnPlaneShadowCaster* main, SInt32 weight,
                             const Plane* casterPlane, bool split) {
    auto* flatCaster = dynamic_cast<MultiPlaneLayer*>(caster);
    auto* flatReceiver = dynamic_cast<MultiPlaneLayer*>(receiver);
    if (flatCaster == nullptr || flatReceiver == nullptr || main == nullptr ||
        casterPlane == nullptr)
        ThrowOSErr(paramErr);
    SetHost(host);
    fMainCaster = main;
    fWeight = std::clamp<SInt32>(weight, 0, 256);
    fFullWeight = fWeight == 256;
    fCasterPlane = casterPlane;
    fCaster = caster;
    fReceiver = receiver;
    fBounds = bounds;
    flatReceiver->GetMatrix().GetCamera(fCamera);
    fLightCentre = samples.Centre();

    const Plane receiverPlane(&flatReceiver->GetMatrix());
    fCoplanar = receiverPlane.Identical(casterPlane);
    General3Point centre = fLightCentre;
    Vector3 camera = fCamera;
    // Read only by CoplanarHides, where it reverses which layer of a coplanar pair can shadow the
    // other.
    fLightBehind = casterPlane->BetweenPoints(centre, camera);

    // The scene's own doing-MP state, fixed before any band: with it the
    // bands may run at once, and each integration keeps its grid on the
    // stack.
    const MultiPlane* scene = receiver->fScene;
    fJobQueue = scene != nullptr && scene->GetDoingMP();
    fDraft = host != nullptr && host->GetQuality() == 1;
    fResampler = main->GetSampler();
    fSplit = split;
    fEdgeView = flatCaster->GetMatrix().IsEdgeView();

    fVertexCount = std::clamp<SInt32>(samples.VertexCount(), 0, ShadowLightSamples::kMaxVertices);
    fRows = std::max<SInt32>(samples.RowCount(), 0);
    fInteriorCount =
        std::clamp<SInt32>(samples.InteriorCount(), 0, ShadowLightSamples::kMaxInterior);
    fEdgeCount =
        std::clamp<SInt32>(samples.EdgeSampleCount(), 0, ShadowLightSamples::kMaxEdgeSamples);
    fPerEdge = std::max<SInt32>(samples.EdgeSamplesPerEdge(), 0);
    // The ring is the outer row of the integration grid. Without edge samples it is just the
    // vertices; with 8 vertices and one sample between each two it has 16 points.
    fRingCount = fEdgeCount > 0
                     ? std::clamp<SInt32>(samples.RingCount(), 1, ShadowLightSamples::kMaxRing)
                     : fVertexCount;
    // At least one vertex is a rule for the rest of the class: the common box starts from caster
    // 0, and DraftShadow divides by the count.
    if (fVertexCount == 0)
        ThrowOSErr(paramErr);
    // Interior rows of ring width; a row the samples do not fill is left out.
    fRows = std::min<SInt32>(fRows, fInteriorCount / std::max<SInt32>(fRingCount, 1));

    for (SInt32 k = 0; k < fVertexCount; ++k)
        fVertexCasters[k].Setup(host, caster, receiver, bounds, samples.Vertex(k), nullptr, true);
    fInteriorCasters.reset(
        new PlaneOnPlaneShadowCaster[size_t(std::max<SInt32>(fInteriorCount, 1))]);
    for (SInt32 i = 0; i < fInteriorCount; ++i)
        fInteriorCasters[size_t(i)].Setup(host, caster, receiver, bounds, samples.Interior(i),
                                          nullptr, true);

    // One box for every sample, widened a little for the footprints.
    LongRect longBounds = fVertexCasters[0].GetLongBounds();
    FloatRect floatBounds = fVertexCasters[0].GetFloatBounds();
    for (SInt32 k = 1; k < fVertexCount; ++k)
        UnionBounds(longBounds, floatBounds, fVertexCasters[k].GetLongBounds(),
                    fVertexCasters[k].GetFloatBounds());
    for (SInt32 i = 0; i < fInteriorCount; ++i)
        UnionBounds(longBounds, floatBounds, fInteriorCasters[size_t(i)].GetLongBounds(),
                    fInteriorCasters[size_t(i)].GetFloatBounds());
    // Each side moves out by 3.75 percent of the extent: a box 200 wide gains 7.5 on the left and
    // 7.5 on the right.
    const float dw = floatBounds.Width() * 0.0375f, dh = floatBounds.Height() * 0.0375f;
    floatBounds = FloatRect(floatBounds.left - dw, floatBounds.top - dh, floatBounds.right + dw,
                            floatBounds.bottom + dh);
    // Rounds up, 3.2 to 4 and -3.2 to -3. The clamp to a thousand million comes before the cast,
    // because converting a float outside the SInt32 range is undefined.
    const auto ceiling = [](float v) {
        const double t = std::trunc(double(v));
        return SInt32(std::clamp(v > 0 && t != v ? t + 1 : t, -1e9, 1e9));
    };
    const auto trunc = [](float v) { return SInt32(std::clamp(std::trunc(double(v)), -1e9, 1e9)); };
    longBounds.left = trunc(floatBounds.left);
    longBounds.top = trunc(floatBounds.top);
    longBounds.right = ceiling(floatBounds.right);
    longBounds.bottom = ceiling(floatBounds.bottom);
    for (SInt32 k = 0; k < fVertexCount; ++k)
        fVertexCasters[k].SetBounds(longBounds, floatBounds);
    for (SInt32 i = 0; i < fInteriorCount; ++i)
        fInteriorCasters[size_t(i)].SetBounds(longBounds, floatBounds);
    // Edge casters take the common box but do not help to form it, so they are set up after it is
    // final.
    for (SInt32 e = 0; e < fEdgeCount; ++e) {
        fEdgeCasters[e].Setup(host, caster, receiver, bounds, samples.EdgeSample(e), nullptr, true);
        fEdgeCasters[e].SetBounds(longBounds, floatBounds);
    }
    // Comes last because it asks the casters for their spans, which must already have the common
    // box and include the edge samples.
    BuildLineSpans();
}

// Reduces the casters' spans to one candidate and one full interval per line, stored relative to
// the left of fBounds. Rows start with start at the width and end at 0, which reads as empty. The
// extra row keeps the arrays from having no elements when the height is 0.
void SoftShadowCaster::BuildLineSpans() {
    const SInt32 height = std::max<SInt32>(fBounds.Height(), 0);
    const SInt32 width = std::max<SInt32>(fBounds.Width(), 0);
    const size_t rows = size_t(height) + 1;
    fLineUsed.reset(new UInt8[rows]());
    fCandidateStart.reset(new SInt32[rows]);
    fCandidateEnd.reset(new SInt32[rows]());
    fFullStart.reset(new SInt32[rows]);
    fFullEnd.reset(new SInt32[rows]());
    std::fill(fCandidateStart.get(), fCandidateStart.get() + rows, width);
    std::fill(fFullStart.get(), fFullStart.get() + rows, width);
    const auto visit = [&](const PlaneOnPlaneShadowCaster& c) {
        for (SInt32 y = 0; y < height; ++y) {
            const SInt32 line = y + fBounds.top;
            SInt32 s, e;
            if (!c.CandidateSpan(line, s, e))
                continue;
            s -= fBounds.left;
            e -= fBounds.left;
            SInt32 fs, fe;
            const bool full = c.FullSpan(line, fs, fe);
            fs -= fBounds.left;
            fe -= fBounds.left;
            const size_t i = size_t(y);
            if (fLineUsed[i] == 0) {
                fLineUsed[i] = 1;
                fCandidateStart[i] = s;
                fCandidateEnd[i] = e;
                if (full) {
                    fFullStart[i] = fs;
                    fFullEnd[i] = fe;
                }
                continue;
            }
            // Only the outer ends are kept: casters covering 10..20 and 30..40 leave 10..40, with
            // the gap included.
            fCandidateStart[i] = std::min(fCandidateStart[i], s);
            fCandidateEnd[i] = std::max(fCandidateEnd[i], e);
            if (full) {
                // An earlier caster may have marked the line used without having a full span; the
                // first real one then replaces the empty placeholder.
                if (fFullEnd[i] <= fFullStart[i]) {
                    fFullStart[i] = fs;
                    fFullEnd[i] = fe;
                } else {
                    fFullStart[i] = std::min(fFullStart[i], fs);
                    fFullEnd[i] = std::max(fFullEnd[i], fe);
                }
            }
        }
    };
    for (SInt32 k = 0; k < fVertexCount; ++k)
        visit(fVertexCasters[k]);
    for (SInt32 i = 0; i < fInteriorCount; ++i)
        visit(fInteriorCasters[size_t(i)]);
    for (SInt32 e = 0; e < fEdgeCount; ++e)
        visit(fEdgeCasters[e]);
}

// Ring order is a vertex followed by the samples of its edge. With one sample per edge the step is
// 2, so j = 4 is vertex 2 and j = 5 is edge sample 2 * 1 + 1 - 1 = 2. Where no such edge sample
// exists the edge's vertex stands in, limited to the last one.
const PlaneOnPlaneShadowCaster& SoftShadowCaster::RingCaster(SInt32 j) const {
    if (fEdgeCount == 0)
        return fVertexCasters[j];
    const SInt32 step = fPerEdge + 1;
    const SInt32 k = j / step, e = j % step;
    if (e == 0 || k * fPerEdge + e - 1 >= fEdgeCount)
        return fVertexCasters[std::min(k, fVertexCount - 1)];
    return fEdgeCasters[k * fPerEdge + e - 1];
}

// Answers in receiver columns, end exclusive. Before Setup, outside the bounds or on a line no
// caster reaches it gives false with both ends 0.
bool SoftShadowCaster::CandidateSpan(SInt32 line, SInt32& start, SInt32& end) const {
    const SInt32 y = line - fBounds.top;
    start = end = 0;
    if (!fLineUsed || y < 0 || y >= fBounds.Height() || fLineUsed[size_t(y)] == 0)
        return false;
    start = fCandidateStart[size_t(y)] + fBounds.left;
    end = fCandidateEnd[size_t(y)] + fBounds.left;
    return start < end;
}

bool SoftShadowCaster::FullSpan(SInt32 line, SInt32& start, SInt32& end) const {
    const SInt32 y = line - fBounds.top;
    start = end = 0;
    if (!fLineUsed || y < 0 || y >= fBounds.Height() || fLineUsed[size_t(y)] == 0)
        return false;
    start = fFullStart[size_t(y)] + fBounds.left;
    end = fFullEnd[size_t(y)] + fBounds.left;
    return start < end;
}

// Weight 256 stands for one, so weight 128 turns 200 into 100. The shift rounds down.
UInt32 SoftShadowCaster::Weighted(UInt32 amount) const {
    if (amount == 0 || fFullWeight)
        return amount;
    return (amount * UInt32(fWeight)) >> 8;
}

// In a shared plane depth cannot tell which layer shadows the other, so the layer index decides.
// With caster index 2 and receiver index 5 the shadow is dropped when fLightBehind is set and kept
// when it is not.
bool SoftShadowCaster::CoplanarHides() const {
    if (!fCoplanar)
        return false;
    return fLightBehind ? fReceiver->fLayerIndex > fCaster->fLayerIndex
                        : fCaster->fLayerIndex > fReceiver->fLayerIndex;
}

// partly is the class worked out in ShadowAmount: 0 for a box inside the crop, 1 for one across
// its border. Callers handle 2, wholly outside, themselves.
UInt32 SoftShadowCaster::BoxAlpha(const Fixed24Bounds& b, UInt8 partly) const {
    ResampleBox box;
    box.left = b.left;
    box.right = b.right;
    box.top = b.top;
    box.bottom = b.bottom;
    box.width = b.Width();
    box.height = b.Height();
    box.partlyInside = partly;
    return std::min<UInt32>(EngineChannelToByte(UInt32(fResampler->MixOneBoxAlpha(&box))), 255);
}

// Returns the mean before weighting; ShadowAmount applies the weight. Four vertices giving 255,
// 255, 0 and 0 make 127.
UInt32 SoftShadowCaster::DraftShadow(SInt32 line, SInt32 column) const {
    if (CoplanarHides())
        return 0;
    UInt32 sum = 0;
    for (SInt32 k = 0; k < fVertexCount; ++k)
        sum += const_cast<PlaneOnPlaneShadowCaster&>(fVertexCasters[k])
                   .PixelShadow(line, column, nullptr);
    return sum / UInt32(fVertexCount);
}

// Makes no span or plane-side test; PixelShadow adds those. The size of the vertices' footprint in
// the source picks the method, and each path passes through Weighted once.
UInt32 SoftShadowCaster::ShadowAmount(SInt32 line, SInt32 column) const {
    if (fDraft)
        return Weighted(DraftShadow(line, column));
    if (CoplanarHides())
        return 0;
    Fixed24Point mapped[ShadowLightSamples::kMaxVertices];
    // A vertex that cannot be mapped leaves no complete footprint to box. The integration can
    // still work, since it skips just the cells that touch an unmapped point.
    for (SInt32 k = 0; k < fVertexCount; ++k)
        if (!fVertexCasters[k].MapPixelToCaster(line, column, mapped[k]))
            return Weighted(fJobQueue ? IntegrateShadowMP(line, column, nullptr)
                                      : IntegrateShadow(line, column, nullptr));
    Fixed24Bounds b(mapped, fVertexCount);
    const SInt32 cl = fResampler->GetFix24CropLeft(), cr = fResampler->GetFix24CropRight();
    const SInt32 ct = fResampler->GetFix24CropTop(), cb = fResampler->GetFix24CropBottom();
    // Right and bottom are exclusive crop edges: 0 is wholly inside, 2 wholly outside, 1 anything
    // between.
    const auto classify = [&](const Fixed24Bounds& x) -> UInt8 {
        if (x.right < cr && cl <= x.left && x.bottom < cb && ct <= x.top)
            return 0;
        if (x.right < cl || cr <= x.left || x.bottom < ct || cb <= x.top)
            return 2;
        return 1;
    };
    UInt8 inside = classify(b);
    const UInt32 w = b.Width(), h = b.Height();
    const UInt32 longer = std::max(w, h), shorter = std::min(w, h);
    UInt32 amount;
    if (shorter >= kThinLimit && longer >= kBlendStart) {
        const UInt32 i = fJobQueue ? IntegrateShadowMP(line, column, mapped)
                                   : IntegrateShadow(line, column, mapped);
        if (longer <= kBlendEnd) {
            // t runs from 0 at 5 source pixels to 256 at 90, so neither end of the blend shows a
            // jump. A longer side of 12160 gives t = 10880 * 256 / 21760 = 128; box 200 and
            // integration 100 then give 150.
            const SInt32 t = SInt32((longer - kBlendStart) * 256 / kBlendRange);
            const SInt32 box = inside == 2 ? 0 : SInt32(BoxAlpha(b, inside));
            // The integration may lie below the box: the blend is signed.
            const SInt32 blended = ((SInt32(i) - box) * t >> 8) + box;
            amount = UInt32(std::clamp<SInt32>(blended, 0, 255));
            if (amount > 254)
                amount = 255;
        } else {
            amount = i;
        }
        return Weighted(amount);
    }
    // A footprint at most 4 source pixels thin may be smaller than the area the receiver pixel
    // itself covers. If that cell's bounds contain the box, the cell's quad is measured instead;
    // otherwise the box grows to take in both.
    if (h <= kThinLimit || w <= kThinLimit) {
        Fixed24Point corners[4];
        if (fMainCaster->MapCellCorners(line, column, corners)) {
            const Fixed24Bounds q(corners, 4);
            if (q.left <= b.left && b.right <= q.right && q.top <= b.top && b.bottom <= q.bottom)
                return Weighted(
                    std::min<UInt32>(EngineChannelToByte(UInt32(fResampler->MixQuadAlpha(
                                         corners[0], corners[1], corners[2], corners[3]))),
                                     255));
            b.left = std::min(b.left, q.left);
            b.right = std::max(b.right, q.right);
            b.top = std::min(b.top, q.top);
            b.bottom = std::max(b.bottom, q.bottom);
            // Growing may have pushed an inside box over the crop border.
            if (inside == 0)
                inside = classify(b);
        }
    }
    if (inside == 2)
        return 0;
    return Weighted(BoxAlpha(b, inside));
}

// Lays the mapped samples out as rows of m + 1 points: the ring, the interior rows, then the
// centre. The first point of each row is repeated at its end so that the last cell closes the
// circle. The result is the plain mean of the cells' alpha, before weighting.
UInt32 SoftShadowCaster::Integrate(SInt32 line, SInt32 column, const Fixed24Point* mapped,
                                   Grid& grid) const {
    const SInt32 m = fRingCount, stride = m + 1;
    Fixed24Point centre;
    const bool centreMapped = fMainCaster->MapPixelToCaster(line, column, centre);
    for (SInt32 j = 0; j < m; ++j) {
        const bool vertex = fEdgeCount == 0 || j % (fPerEdge + 1) == 0;
        // The caller has already mapped the vertices, so only the edge samples need mapping here.
        if (mapped != nullptr && vertex) {
            grid.points[j] = mapped[fEdgeCount == 0 ? j : j / (fPerEdge + 1)];
            grid.flags[j] = 1;
        } else {
            grid.flags[j] = RingCaster(j).MapPixelToCaster(line, column, grid.points[j]) ? 1 : 0;
        }
    }
    grid.points[m] = grid.points[0];
    grid.flags[m] = grid.flags[0];
    // Setup limits fRows so that this index stays within the interior casters: 20 interior samples
    // on a ring of 8 give 2 rows.
    for (SInt32 r = 1; r <= fRows; ++r) {
        Fixed24Point* p = grid.points + r * stride;
        UInt8* f = grid.flags + r * stride;
        for (SInt32 k = 0; k < m; ++k)
            f[k] = fInteriorCasters[size_t((r - 1) * m + k)].MapPixelToCaster(line, column, p[k])
                       ? 1
                       : 0;
        p[m] = p[0];
        f[m] = f[0];
    }
    // The centre fills a whole row, so the innermost cells are quads with two equal corners, in
    // effect triangles.
    Fixed24Point* last = grid.points + (fRows + 1) * stride;
    UInt8* lastFlags = grid.flags + (fRows + 1) * stride;
    for (SInt32 k = 0; k <= m; ++k) {
        last[k] = centre;
        lastFlags[k] = centreMapped ? 1 : 0;
    }
    UInt32 sum = 0;
    for (SInt32 r = 0; r <= fRows; ++r)
        for (SInt32 k = 0; k < m; ++k) {
            // With m = 8 the stride is 9, and cell r = 1, k = 3 has corners 12, 13, 21 and 22. One
            // unmapped corner makes the cell add nothing.
            const SInt32 a = r * stride + k, c = a + stride;
            if (grid.flags[a] && grid.flags[a + 1] && grid.flags[c] && grid.flags[c + 1])
                sum += std::min<UInt32>(
                    EngineChannelToByte(UInt32(fResampler->MixQuadAlpha(
                        grid.points[a], grid.points[a + 1], grid.points[c], grid.points[c + 1]))),
                    255);
        }
    // Skipped cells still count in the divisor, so they act as unshadowed light.
    return sum / UInt32(m * (fRows + 1));
}

UInt32 SoftShadowCaster::IntegrateShadow(SInt32 line, SInt32 column,
                                         const Fixed24Point* mapped) const {
    return Integrate(line, column, mapped, fGrid);
}

UInt32 SoftShadowCaster::IntegrateShadowMP(SInt32 line, SInt32 column,
                                           const Fixed24Point* mapped) const {
    // Needs no clearing: Integrate writes each flag of the rows it uses before it sums.
    Grid grid;
    return Integrate(line, column, mapped, grid);
}

// Full-span columns skip the plane-side test, except for a split light, which is always tested
// further on. Other columns must lie in the candidate span first.
UInt32 SoftShadowCaster::PixelShadow(SInt32 line, SInt32 column) const {
    SInt32 fullStart, fullEnd, start, end;
    const bool full = FullSpan(line, fullStart, fullEnd);
    if (full && !fSplit && column >= fullStart && column < fullEnd)
        return ShadowAmount(line, column);
    if (!CandidateSpan(line, start, end) || column < start || column >= end)
        return 0;
    if (fEdgeView) {
        // The plane crosses the pixel: the share on the shadow's side.
        const UInt32 a = ShadowAmount(line, column);
        float top, bottom;
        fMainCaster->EdgeCrossings(line, top, bottom);
        // With amount 200 and f = 0.25, a pixel left of the full span, or on a line without one,
        // gets 150; another gets 50.
        const float f = PixelEdgeCoverage(top, bottom, float(column));
        const bool leftOfFull = full ? column < fullStart : true;
        return UInt32(std::clamp((leftOfFull ? 1.0f - f : f) * float(a), 0.0f, 255.0f));
    }
    Vector3 p;
    // Tests the pixel's centre, hence the halves: only a point with the caster's plane between it
    // and the light's centre can be shadowed.
    fReceiver->MapToWorld(p, float(line) + 0.5f, float(column) + 0.5f);
    General3Point centre = fLightCentre;
    if (!fCasterPlane->BetweenPoints(centre, p))
        return 0;
    return ShadowAmount(line, column);
}

void SoftShadowCaster::LineShadow(SInt32 line, SInt32 column, SInt32, UInt8* gated,
                                  UInt8* ungated) const {
    SInt32 start, end;
    UInt8 g = 0, u = 0;
    // ShadowAmount does not look at the spans, so this test is what keeps the ungated value 0
    // outside them.
    if (CandidateSpan(line, start, end) && column >= start && column < end) {
        g = UInt8(PixelShadow(line, column));
        u = UInt8(ShadowAmount(line, column));
    }
    if (gated != nullptr)
        *gated = g;
    if (ungated != nullptr)
        *ungated = u;
}

ZKT_END_NAMESPACE
