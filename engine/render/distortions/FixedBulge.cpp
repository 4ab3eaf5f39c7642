/*
 * Magnifies or shrinks a round or elliptical area by moving the sampled source points along the
 * radius from a centre. FixedBulge converts the settings to pixels and builds a support object,
 * which works out the affected span of each row and, for a round bulge, a table of source radii.
 * BulgeProcess then runs the rows in bands, asks the support for each line's 24.8 source points
 * and samples the image there. The bands share the support, which they only read, while each has
 * its own resampler and line buffers.
 */
#include "FixedBulge.h"

#include "FixedPolar.h"
#include "foundation/FixedSqrt.h"
#include "foundation/FloatToInt.h"
#include "foundation/WaveTable.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "render/chooser/PixelChooser.h"
#include "render/resampling/DistortionFilterResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// Below this the profile's divisor is held at it (no division by 0).
constexpr float kShapeMargin = 0.01f;

SInt32 Clamp24(long double v) {
    return TruncToSInt32(v);
}

} // namespace

// The two entries beyond the size give the last whole radius a neighbour to interpolate towards. A
// negative size counts as 0.
BulgeRadiusTable::BulgeRadiusTable(SInt32 size)
    : fSize(std::max(size, 0)), fEntries(size_t(fSize) + 2, 0) {}

// Entry i is the 24.8 source radius for a point i pixels from the centre. With Rm 100, A 50 and K
// 10000, radius 50 gives 50 * (10000 - 2500) / 10000 = 37.5, stored as 9600. At Rm the formula
// yields the radius itself, so the edge joins the unmoved image without a step.
void BulgeRadiusTable::Fill(double Rm, double Fm, double A, double K) {
    const long double rm = Rm, fm = Fm, a = A, k = K;
    for (SInt32 i = 0; i < EntryCount(); ++i) {
        const long double r = i;
        if (!(r < rm)) {
            fEntries[size_t(i)] = i * 256;
            continue;
        }
        const long double u = rm - r;
        long double v = r * (k - a * u) / k;
        // Blends towards no movement across the outer fm pixels. With fm at 0 this is never
        // entered, because r is below rm here, so t never divides by 0.
        if (r > rm - fm) {
            const long double t = u / fm;
            v = (1 - t) * r + t * v;
        }
        // 8388608 * 256 is 2^31, the first value a 24.8 number cannot hold.
        if (std::fabs(v) >= 8388608.0L)
            fEntries[size_t(i)] = v > 0 ? INT32_MAX : INT32_MIN;
        else
            fEntries[size_t(i)] = SInt32(v * 256);
    }
    fFilled = true;
}

// Prepares all that the line methods need, so that they can be const. A round bulge looks its
// radii up in a table; a stretched one has a radius that depends on the angle and is computed
// point by point.
FixedBulgeSupport::FixedBulgeSupport(Vector2 centre, float amount, float radius, float shape,
                                     float stretchAngle, float stretch, float extent,
                                     float edgeWidth, SInt32 height, SInt32 width,
                                     unsigned char fieldRendering, PinMode pinMode,
                                     FilterUtil& sampler, unsigned char bestQuality,
                                     ProcessMap* pinMap, PixelChooser** choosers,
                                     SInt32 chooserCount, float edgePinWidth, bool alphaOnly)
    : fAlphaOnly(alphaOnly), fAmount(amount), fShape(shape), fRadius(radius),
      fRadius24(Clamp24(radius * 256.0L)), fStretchAngle24(Clamp24(stretchAngle * 256.0L)),
      fStretchSquare(float(std::trunc(double(stretch) * stretch * 256.0) / 256.0)),
      fEdgeWidth(edgeWidth), fHeight(std::max(height, 0)), fWidth(std::max(width, 0)),
      fFieldRendering(fieldRendering), fPinMode(pinMode), fSampler(&sampler),
      fBestQuality(bestQuality), fPinMap(pinMap),
      fChooserCount(choosers ? std::clamp(chooserCount, 0, 2) : 0) {
    for (SInt32 i = 0; i < fChooserCount; ++i)
        fChoosers[i] = choosers[i];
    // The points read the arc tangent and sine tables.
    FillDistortionTables();
    // A stretch whose square is 0 would give the ellipse factor 0 / 0.
    fStretched = stretch != 1.0f && fStretchSquare > 0.0f;

    // Pixel centres below best quality, pixel corners at it.
    if (!bestQuality) {
        // A centre of 100 becomes 99.5, so column 99, whose middle is at 99.5, measures -0.5 from
        // it, just as its middle does from 100.
        centre.y -= 0.5f;
        centre.x -= 0.5f;
    }
    // A field's rows are two frame lines apart, so vertical distances are doubled to keep the
    // bulge round; FinishPoint halves the result again.
    const double fieldScale = fieldRendering ? 2.0 : 1.0;
    fCentre24.v = Clamp24(centre.y * 256.0L * fieldScale);
    fCentre24.h = Clamp24(centre.x * 256.0L);

    // For a negative amount the divisor is the radius times this difference, so shape is pushed
    // away from amount on the side it already lies: -49.995 against -50 becomes -49.99.
    if (amount < 0.0f && std::fabs(shape - amount) < kShapeMargin)
        shape = shape - amount >= 0.0f ? amount + kShapeMargin : amount - kShapeMargin;
    fShape = shape;
    float K = amount < 0.0f ? radius * (shape - amount) : radius * shape;
    // A shape of 0 with a non-negative amount made the divisor 0.
    if (!(std::fabs(K) >= kShapeMargin))
        K = K < 0.0f ? -kShapeMargin : kShapeMargin;
    fShapeDivisor = K;

    // One row more than the height, because the best quality also reads the points of the row
    // below the last. Rows start unused with an empty span, 0 to -1.
    const size_t rows = size_t(fHeight) + 1;
    fRowStarts.assign(rows, 0);
    fRowEnds.assign(rows, -1);
    fRowUsed.assign(rows, 0);
    fRowOffsets.assign(rows, 0);
    fRowSquares.assign(rows, 1);
    fEdgePin = std::make_unique<DistortionEdgePin>(pinMode, fHeight, fWidth, edgePinWidth);

    // The extent is the larger of stretch and 1 when it comes from FixedBulge, so this bound also
    // encloses the stretched ellipse.
    const double Rm = double(radius) * extent;
    if (!fStretched) {
        // Entries past the farthest corner are never read, so the frame,
        // not the radius, bounds the table.
        double far = 0;
        for (double y : {0.0, double(fHeight)})
            for (double x : {0.0, double(fWidth)})
                far = std::max(far, std::hypot((y - centre.y) * fieldScale, x - centre.x));
        // Takes the smaller of the bulge and the frame, so a huge radius does not ask for a huge
        // table; a radius that is not finite falls back on the frame alone.
        const double want = std::isfinite(Rm) ? Rm + 1.0 : far + 2.0;
        const double size = std::clamp(std::min(want, far + 2.0), 0.0, double(INT32_MAX - 2));
        try {
            fRadiusTable = std::make_unique<BulgeRadiusTable>(SInt32(size));
            fRadiusTable->Fill(Rm, double(edgeWidth) * extent, amount, K);
        } catch (const std::bad_alloc&) {
            // A missing table only clears fValid; FixedBulge checks it and returns memFullErr.
            fRadiusTable.reset();
            fValid = 0;
        }
    }

    for (SInt32 y = 0; y <= fHeight; ++y) {
        const double dy = (double(y) - centre.y) * fieldScale;
        // Written as a negated test so that a value that is not a number also leaves the row
        // unused.
        if (!(std::fabs(dy) < Rm))
            continue;
        const size_t i = size_t(y);
        fRowUsed[i] = 1;
        if (fFirstRow < 0)
            fFirstRow = y;
        fEndRow = y + 1;
        // Half the chord of the circle at this row. With Rm 100, extent 1 and dy 60 it is 80, and
        // around a centre of 200 the span becomes 119 to 280.
        const double h = double(extent) * std::sqrt(Rm * Rm - dy * dy);
        const double start = std::max(0.0, std::trunc(double(centre.x) - h - 0.5));
        const double end = std::min(double(fWidth), std::trunc(double(centre.x) + h + 0.5));
        fRowStarts[i] = SInt32(std::min(start, double(INT32_MAX)));
        fRowEnds[i] = SInt32(std::max(end, double(INT32_MIN)));
        // The circle can cross this row entirely outside the frame. Such a row is unused but still
        // counts in fFirstRow to fEndRow, which index the chooser maps.
        if (start >= fWidth || end <= 0)
            fRowUsed[i] = 0;
        fRowOffsets[i] = Clamp24(dy * 256.0L);
        // The square has 8 fractional bits, to match the column part added to it later. The extra
        // 1 keeps the sum above 0 even exactly at the centre, and the cap keeps the conversion
        // within 64 bits.
        fRowSquares[i] = int64_t(std::min<long double>(std::trunc(dy * dy * 256.0L), 4.0e18L)) + 1;
    }

    for (SInt32 i = 0; i < fChooserCount; ++i) {
        PixelChooser* chooser = fChoosers[i];
        // A chooser that selects everything needs no weights, so its map stays empty and is
        // skipped later.
        if (!chooser || chooser->GetChooseAll() || fFirstRow < 0)
            continue;
        fChooserStrides[i] = chooser->GetWidth() + 1;
        fChooserMaps[i].assign(size_t(fEndRow - fFirstRow) * size_t(fChooserStrides[i]), 0);
        chooser->MakeUnDistortionMap(fChooserMaps[i].data(), fFirstRow, fEndRow);
        fHasChooserMaps = true;
    }
}

FixedBulgeSupport::~FixedBulgeSupport() = default;

// Applied to moved points only. The vertical halving must come before the pinning, which works in
// the rows of the image itself.
void FixedBulgeSupport::FinishPoint(long row, long column, Fixed24Point* out) const {
    if (fFieldRendering)
        out->v >>= 1;
    if (fPinMode != kPinNone)
        fEdgePin->FixedPin(row, column, *out);
}

// Finds the source point for a round bulge: distance from the centre, source radius from the
// table, then a point at that radius in the same direction.
void FixedBulgeSupport::BulgeSource(long dy, unsigned long dySquared, long row, long column,
                                    Fixed24Point* out) const {
    const int64_t dx = int64_t(column) * 256 - fCentre24.h;
    // Dropping 4 bits leaves 4 fractional bits, whose square has the 8 that dySquared has. A dx of
    // 3 pixels is 768, becomes 48 and squares to 2304, which is 9 * 256.
    const int64_t dx16 = dx >> 4;
    const int64_t r = FixedSqrt64(uint64_t(dx16 * dx16) + uint64_t(dySquared));
    const BulgeRadiusTable* table = fRadiusTable.get();
    const int64_t k = r >> 8;
    // Beyond the table (or the radius) nothing moves.
    if (int64_t(fRadius24) - r <= 0 || !table || k + 1 >= table->EntryCount()) {
        // Already in the image's own rows, so this returns before FinishPoint, which would halve
        // the position in field rendering.
        out->v = SInt32(row * 256);
        out->h = SInt32(column * 256);
        return;
    }
    Fix24PolarVector vector;
    vector.radius = SInt32(r);
    vector.vertical = SInt32(dy);
    vector.horizontal = SInt32(dx);
    vector.SetDirection();
    const SInt32* T = table->Entries();
    // Interpolates between whole radii: at r 2688 (10.5 pixels), entries of 2000 and 2200 give
    // 2100.
    const int64_t g = T[k] + ((int64_t(T[k + 1] - int64_t(T[k])) * (r & 255)) >> 8);
    Fix24PolarToPoint(fCentre24, vector, out, SInt32(std::clamp<int64_t>(g, INT32_MIN, INT32_MAX)));
    FinishPoint(row, column, out);
}

// The same profile as the table's, but with radius and soft edge scaled to the ellipse in the
// direction of the point.
void FixedBulgeSupport::StretchedBulgeSource(long dy, unsigned long dySquared, long row,
                                             long column, Fixed24Point* out) const {
    const int64_t dx = int64_t(column) * 256 - fCentre24.h;
    const int64_t dx16 = dx >> 4;
    const int64_t r = FixedSqrt64(uint64_t(dx16 * dx16) + uint64_t(dySquared));
    const auto identity = [&] {
        out->v = SInt32(row * 256);
        out->h = SInt32(column * 256);
    };
    // The vector keeps its radius in 32 bits, so anything farther out is left in place.
    if (r > INT32_MAX) {
        identity();
        return;
    }
    Fix24PolarVector vector;
    vector.radius = SInt32(r);
    vector.vertical = SInt32(dy);
    vector.horizontal = SInt32(dx);
    vector.SetDirectionAndAngle();
    // Subtracting as unsigned lets the angle wrap around instead of overflowing a signed value.
    const SInt32 t = SInt32(UInt32(vector.angle) - UInt32(fStretchAngle24));
    const float s = float(Fix24WaveLookup(t, &gSineWaveTable)) / 65536.0f;
    const float c =
        float(Fix24WaveLookup(SInt32(UInt32(t) + UInt32(kFix24Degrees90)), &gSineWaveTable)) /
        65536.0f;
    const float k2 = fStretchSquare;
    // The ellipse's radius as a multiple of fRadius. For a stretch of 2 it is 2 along the stretch
    // angle (s = 0, c = 1) and 1 across it (s = 1, c = 0). The constructor takes this path only
    // when k2 is above 0, so the quotient is defined.
    const float e = std::sqrt(k2 / (k2 * s * s + c * c));
    const float rf = float(r) / 256.0f;
    const float Re = fRadius * e, Fe = fEdgeWidth * e;
    const float d = Re - rf;
    if (!(d > 0.0f)) {
        identity();
        return;
    }
    const float K = fShapeDivisor;
    float v = rf * (K - fAmount * d) / K;
    // With a soft edge of 0 this cannot hold, since d is above 0, and the division by Fe is not
    // reached.
    if (rf > Re - Fe) {
        const float t2 = d / Fe;
        v = (1.0f - t2) * rf + t2 * v;
    }
    Fix24PolarToPoint(fCentre24, vector, out, Clamp24(v * 256.0L));
    FinishPoint(row, column, out);
}

// The row must lie within 0 to fHeight and be in use, because the stored offset and square are
// filled for such rows only.
void FixedBulgeSupport::PointOf(long row, long column, Fixed24Point* out) const {
    const size_t i = size_t(row);
    if (fStretched)
        StretchedBulgeSource(fRowOffsets[i], (unsigned long)(fRowSquares[i]), row, column, out);
    else
        BulgeSource(fRowOffsets[i], (unsigned long)(fRowSquares[i]), row, column, out);
}

// Widens a row's span to those of its neighbours, since resampling one row also reads the points
// of the next over the same columns. If row 10 covers 40 to 60 and row 11 covers 30 to 70, row 10
// is filled from 30 to 70.
void FixedBulgeSupport::RowSpan(long row, SInt32& start, SInt32& end) const {
    start = RowStart(row);
    end = RowEnd(row);
    const auto take = [&](long other) {
        if (other < 0 || other > fHeight || !RowUsed(other))
            return;
        start = std::min(start, RowStart(other));
        end = std::max(end, RowEnd(other));
    };
    take(row - 1);
    if (row < fHeight)
        take(row + 1);
    start = std::max(start, 0);
    end = std::min(end, fWidth);
}

// Writes only the columns of the span and leaves the rest of the buffer as it was. The order is
// bulge, then pins, then choosers, so a chooser's weight scales the movement that remains after
// pinning.
void FixedBulgeSupport::BulgeLineSource(long row, Fixed24Point* line) const {
    if (row < 0 || row > fHeight)
        return;
    if (!RowUsed(row)) {
        // A buffer that held the row above returns to no movement.
        if (row == 0)
            return;
        // This row can be the lower edge of a used row above, so it gets unmoved points across
        // that row's span.
        const SInt32 start = std::max(RowStart(row - 1), 0);
        const SInt32 end = std::min(RowEnd(row - 1), fWidth);
        for (SInt32 x = start; x <= end; ++x)
            line[x] = Fixed24Point{SInt32(row * 256), x * 256};
        return;
    }
    SInt32 start, end;
    RowSpan(row, start, end);
    for (SInt32 x = start; x <= end; ++x)
        PointOf(row, x, &line[x]);
    if (fPinMap && row < fPinMap->Height() && fPinMap->GetLineUsed(SInt32(row))) {
        // The pin map may be narrower than the line, whose last point can lie on the right edge;
        // points past the map are not pinned.
        const SInt32 last = std::min(end, fPinMap->Width() - 1);
        for (SInt32 x = start; x <= last; ++x)
            PinPoint(row, x, line[x], fPinMap->MapValue(SInt32(row), x));
    }
    if (!fHasChooserMaps)
        return;
    for (SInt32 i = 0; i < fChooserCount; ++i) {
        if (fChooserMaps[i].empty())
            continue;
        const SInt32 stride = fChooserStrides[i];
        // The weight rows start at fFirstRow, not at row 0.
        const SInt32* weights = fChooserMaps[i].data() + size_t(row - fFirstRow) * size_t(stride);
        const int64_t ownV = int64_t(row) * 256;
        for (SInt32 x = start; x <= end; ++x) {
            // Columns past the chooser's last one repeat its last weight.
            const int64_t w = weights[std::min(x, stride - 1)];
            if (w == PixelChooser::kFullyChosen)
                continue;
            const int64_t ownH = int64_t(x) * 256;
            // Scales the distance moved, not the position: a weight of 512 keeps half of the
            // movement and 0 puts the point back in its own place.
            line[x].v = SInt32(ownV + (((line[x].v - ownV) * w) >> 10));
            line[x].h = SInt32(ownH + (((line[x].h - ownH) * w) >> 10));
        }
    }
}

BulgeProcess::BulgeProcess(Host* host, const PixWorld& destination, const PixWorld& source,
                           FixedBulgeSupport* support, FilterUtil* sampler, float radius,
                           float radiusSquared, float stretch, float centreVertical,
                           float centreHorizontal, unsigned char bestQuality, unsigned char,
                           bool alphaOnly)
    : FilterProcess(host, destination, source), fSupport(support), fSampler(sampler),
      fCentreVertical(centreVertical), fCentreHorizontal(centreHorizontal), fRadius(radius),
      fRadiusSquared(radiusSquared), fStretch(stretch), fBestQuality(bestQuality),
      fAlphaOnly(alphaOnly) {}

// Rows outside the bulge are copied; in the others only the span is resampled and the sides are
// copied. The result is left in fStatus.
void BulgeProcess::Process() {
    fStatus = noErr;
    if (!fValid || !fSupport)
        return;
    const PixWorld& src = *fSrcPixWorld;
    const PixWorld& dst = *fDestPixWorld;
    const SInt32 width = std::min({src.Width(), dst.Width(), fSupport->Width()});
    const SInt32 height = std::min({src.Height(), dst.Height(), fSupport->Height()});
    const SInt32 bands = GetNumSequences();
    const size_t points = size_t(fSupport->Width()) + 1;
    std::vector<std::unique_ptr<DistortionFilterResample>> resamplers;
    std::vector<Fixed24Point> lines;
    try {
        // Resamplers and buffers are allocated before any band starts, so a failure here leaves
        // the destination untouched.
        for (SInt32 i = 0; i < bands; ++i)
            resamplers.push_back(std::make_unique<DistortionFilterResample>(
                GetHost(), src, &dst, nullptr, fAlphaOnly, false));
        lines.assign(size_t(bands) * 2 * points, Fixed24Point{});
    } catch (const std::bad_alloc&) {
        PostMemoryAlert();
        fStatus = memFullErr;
        return;
    }
    const FixedBulgeSupport& support = *fSupport;
    const bool best = fBestQuality != 0;
    const SInt32 sampleHeight = std::min(height, fSampler ? fSampler->Height() : height);
    const SInt32 sampleWidth = std::min(width, fSampler ? fSampler->Width() : width);
    const auto nearest = [&](const Fixed24Point& p, EnginePixel* out) {
        // Adding 128 rounds a 24.8 position to the nearest pixel: 640 (2.5) becomes 768 / 256 = 3.
        const int64_t r = (int64_t(p.v) + 128) / 256, c = (int64_t(p.h) + 128) / 256;
        if (r < 0 || r >= sampleHeight || c < 0 || c >= sampleWidth)
            return false;
        *out = src.LineStart(SInt32(r))[c];
        return true;
    };
    const BandsOutcome outcome =
        RunBands(BandQueue(), 64, [&](SInt32 band, SInt32 first, SInt32 last) {
            DistortionFilterResample& resampler = *resamplers[size_t(band)];
            // Each band owns two lines of the shared block, so the bands never write to the same
            // points.
            Fixed24Point* a = lines.data() + size_t(band) * 2 * points;
            Fixed24Point* b = a + points;
            // Says whether a already holds the points of row y, carried over from the row before.
            bool haveA = false;
            for (SInt32 y = first; y <= last && y < height; ++y) {
                EnginePixel* out = dst.LineStart(y);
                const EnginePixel* in = src.LineStart(y);
                if (!support.RowUsed(y)) {
                    std::memcpy(out, in, size_t(width) * sizeof(EnginePixel));
                    // The buffers no longer follow on from the previous row, so the next used row
                    // must compute its own upper line.
                    haveA = false;
                    continue;
                }
                if (best) {
                    if (!haveA)
                        support.BulgeLineSource(y, a);
                    // At the last row this asks for row y + 1 equal to the height, which is why
                    // the support keeps one row extra.
                    support.BulgeLineSource(y + 1, b);
                    haveA = true;
                } else {
                    support.BulgeLineSource(y, a);
                }
                // Both ends are limited to the width and e is never below s, so the left copy, the
                // span and the right copy together cover the row exactly once.
                const SInt32 s = std::min(support.RowStart(y), width);
                const SInt32 e = std::max(std::min(support.RowEnd(y), width), s);
                std::memcpy(out, in, size_t(s) * sizeof(EnginePixel));
                if (best) {
                    if (s < e)
                        resampler.ResampleLine(unsigned(y), unsigned(s), unsigned(e), a, b);
                } else if (!fAlphaOnly) {
                    for (SInt32 x = s; x < e; ++x)
                        if (!nearest(a[x], &out[x]))
                            out[x] = EnginePixel::Transparent;
                } else {
                    // Keeps the colour of the pixel in place and takes only alpha from the moved
                    // point, or 0 where that point falls outside the source.
                    for (SInt32 x = s; x < e; ++x) {
                        EnginePixel p;
                        const EngineChannel alpha = nearest(a[x], &p) ? p.alpha : 0;
                        out[x] = in[x];
                        out[x].alpha = alpha;
                    }
                }
                std::memcpy(out + e, in + e, size_t(width - e) * sizeof(EnginePixel));
                // The lower edge of this row is the upper edge of the next, so the best quality
                // computes one new line per row instead of two.
                std::swap(a, b);
            }
        });
    if (outcome.aborted)
        fStatus = userCanceledErr;
}

// Returns paramErr for invalid images or differing sizes, memFullErr when an allocation fails, and
// otherwise the status of the process, which is userCanceledErr after an abort.
OSErr FixedBulge(Host* host, const PixWorld& source, const PixWorld& destination, float amount,
                 float shape, float radius, float stretchAngle, float stretch, float edgeSoftness,
                 PinMode pinMode, float centreX, float centreY, FilterQuality,
                 unsigned char fieldRendering, RenderQuality renderQuality, ProcessMap* pinMap,
                 float edgePinWidth, PixelChooser** choosers, long chooserCount,
                 bool radiusInPixels, bool alphaOnly) {
    if (!source.Valid() || !destination.Valid() || source.Width() != destination.Width() ||
        source.Height() != destination.Height())
        return paramErr;
    // At 0.1 the square, cut to steps of 1/256, is still 2/256, so the ellipse formula keeps a
    // usable value.
    stretch = std::max(stretch, 0.1f);
    const float extent = std::max(stretch, 1.0f);
    FillDistortionTables();
    const SInt32 H = source.Height(), W = source.Width();
    const bool best = renderQuality == 2;
    const FilterQuality quality = best ? kFilterQualityNone : kFilterQualityNearest;
    const Vector2 centre(float(W) * centreX, float(H) * centreY);

    // Converts a setting to pixels while keeping its sign: at a width of 100, 0.125 gives 100 and
    // -0.5 gives -200.
    const auto signedRoot = [&](float v) {
        const float root = float(W) * std::sqrt(std::fabs(8.0f * v));
        return v < 0.0f ? -root : root;
    };
    const float bulgeAmount = signedRoot(amount);
    float bulgeShape = signedRoot(shape);
    if (!radiusInPixels)
        radius = float(W) * radius;
    const float edgeWidth = radius / 100.0f * edgeSoftness;
    // Raises the divisor along with the amount. An amount and shape of 50 each make the shape 100,
    // so the centre is scaled by 1 - 50 / 100 = 0.5; without this the factor there would be 0.
    if (bulgeAmount > 0.0f)
        bulgeShape += bulgeAmount;
    if (std::fabs(bulgeShape) < 0.01f)
        bulgeShape = 0.01f;

    try {
        // The support and the process hold on to the sampler, so it is declared first and
        // destroyed last.
        FilterUtil sampler(source, H, W, fieldRendering, quality);
        FixedBulgeSupport support(centre, bulgeAmount, radius, bulgeShape, stretchAngle, stretch,
                                  extent, edgeWidth, H, W, fieldRendering, pinMode, sampler, best,
                                  pinMap, choosers, SInt32(std::clamp(chooserCount, 0L, 2L)),
                                  edgePinWidth, alphaOnly);
        if (!support.Valid())
            return memFullErr;
        BulgeProcess process(host, destination, source, &support, &sampler, radius, radius * radius,
                             stretch, centre.y, centre.x, best, 0, alphaOnly);
        process.Process();
        return process.Status();
    } catch (const std::bad_alloc&) {
        if (host)
            host->PostMemoryAlert();
        return memFullErr;
    }
}

ZKT_END_NAMESPACE
