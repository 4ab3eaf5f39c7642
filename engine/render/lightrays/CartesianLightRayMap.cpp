/*
 * Spreads light outward from a centre point over a lattice with one more row and column than the
 * image has. Each point blends the light of its neighbours one step nearer the centre and then
 * moves toward the source's value there, so points have to be computed from the centre outward.
 * ComputeMap does the centre rows, then the centre columns, and then the four quadrants, which
 * read these but not each other and can run in parallel. In the plain case each light entry first
 * holds its own step and position in packed form until the light overwrites it.
 */
#include "CartesianLightRayMap.h"

#include "RayFixedPoint.h"

#include "foundation/LookupTables.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/LineGroup.h"
#include "jobs/WavefrontTiles.h"
#include "platform/ProcessTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

using namespace lightrays;

namespace {

constexpr long kPollRows = 32;
constexpr SInt32 kQuadrants = 4;

// The lattice line at or before and at or after a centre coordinate.
void CenterLines(float center, long size, long& a, long& b) {
    if (center <= 0) {
        a = b = 0;
    } else if (center >= float(size)) {
        a = b = size;
    } else {
        a = long(std::floor(center));
        b = float(a) == center ? a : a + 1;
    }
}

// The four quadrants as four bands of the engine's job road: whatever one
// throws reaches the caller after all four have ended. Without a queue they
// run one after the other here, in quadrant order.
class QuadrantBands : public LineGroup {
public:
    explicit QuadrantBands(Host* host) : LineGroup(host) {
        // The line count only serves to get four bands; the band number alone picks the task.
        LineGroupSetup(kQuadrants * kMinSequenceLines, kQuadrants, 0);
    }
    void Run(BankQueue* queue, CartesianLightMapTask* tasks) const {
        // The bands are not polled from here because ComputeQuadrant polls on its own.
        RunBands(queue, kNoAbortPolling,
                 [tasks](SInt32 band, SInt32, SInt32) { tasks[band].Process(); });
    }
};

#if defined(__SSE2__)
// TowardOffset and the clamped Fixed16 of four points of a row at once, the
// same IEEE operations lane by lane: dx and dxToward the column distances of
// the points and of their neighbours toward the centre.
void FourShares(const float* dx, const float* dxToward, float dy, float dyToward, UInt32* out) {
    const __m128 x = _mm_loadu_ps(dx), xt = _mm_loadu_ps(dxToward);
    const __m128 y = _mm_set1_ps(dy), yt = _mm_set1_ps(dyToward);
    const __m128 sign = _mm_set1_ps(-0.0f);
    // The ray from a point to the centre crosses the next row inward when dy > dx, otherwise the
    // next column. The share is how far that crossing lies from the straight neighbour: dx = 2, dy
    // = 4 and dyToward = 3 give |3 * 2 / 4 - 2| = 0.5. Both formulas are computed and the mask
    // keeps one.
    const __m128 steep = _mm_cmpgt_ps(y, x);
    const __m128 along = _mm_andnot_ps(sign, _mm_sub_ps(_mm_div_ps(_mm_mul_ps(yt, x), y), x));
    const __m128 across = _mm_andnot_ps(sign, _mm_sub_ps(_mm_div_ps(_mm_mul_ps(xt, y), x), y));
    const __m128 t = _mm_or_ps(_mm_and_ps(steep, along), _mm_andnot_ps(steep, across));
    // t is not negative: t * 65536 + 0.5 is at least 0.5, or no number
    // (Fixed16 gives 0), and the clamp to 0 .. 0x10000 is a minimum.
    auto fixed = [](__m128d v) {
        v = _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(65536.0)), _mm_set1_pd(0.5));
        const __m128d held = _mm_and_pd(_mm_min_pd(_mm_set1_pd(65536.0), v), _mm_cmpord_pd(v, v));
        return _mm_cvttpd_epi32(held);
    };
    // Two lanes at a time are widened to double, since a register holds only two, and the halves
    // are joined again in column order.
    const __m128i t16 =
        _mm_unpacklo_epi64(fixed(_mm_cvtps_pd(t)), fixed(_mm_cvtps_pd(_mm_movehl_ps(t, t))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), t16);
}
#endif

} // namespace

CartesianLightRayMap::CartesianLightRayMap(Host* host, BaseKeyFrame* keyFrame,
                                           const PixWorld& source, const PixWorld& destination,
                                           ChannelProcessMap* pixelChooserMap,
                                           const PixWorld* colorSource, NoiseProcessMap* noiseMap,
                                           const ShortRect* area, const LongPoint* offset)
    : LightRayMap(host, keyFrame, source, destination, pixelChooserMap, colorSource, noiseMap, area,
                  offset) {
    try {
        mScanMap = new ProcessMap(SInt32(mHeight + 1), SInt32(mWidth + 1),
                                  host->GetFieldRendering(), true, kProcessMapLevels);
        // The same map under a second name; only mScanMap is deleted.
        mLightMap = mScanMap;
        if (colorSource != nullptr && colorSource->GetImage() != nullptr) {
            mColorMap.Size(UInt32(mHeight + 1), UInt32(mWidth + 1));
            const SInt32 rows = colorSource->Height();
            // At least one slot is allocated, so a source without rows still gets a valid array.
            mColorSourceRows = new const EnginePixel*[size_t(std::max(rows, 1))];
            for (SInt32 r = 0; r < rows; ++r)
                mColorSourceRows[r] = colorSource->LineStart(r); // top row first
            mHasColorSource = rows > 0 && colorSource->Width() > 0;
        }
        mColumnDist2 = new float[size_t(mWidth + 1)];
        mColumnDist = new float[size_t(mWidth + 1)];
        mRowDist2 = new float[size_t(mHeight + 1)];
        mRowDist = new float[size_t(mHeight + 1)];
        const bool fields = host->GetFieldRendering();
        for (long x = 0; x <= mWidth; ++x) {
            mColumnDist[x] = std::fabs(float(x) - mCenterX);
            // The squared distance is stretched for the radius tests, while mColumnDist stays
            // unstretched for the ray's direction. With a stretch of 2, a column 10 away counts as
            // 25 instead of 100.
            mColumnDist2[x] = mColumnDist[x] * mColumnDist[x] / (mStretchX * mStretchX);
        }
        for (long y = 0; y <= mHeight; ++y) {
            mRowDist[y] = std::fabs(float(y) - mCenterY);
            // Neighbouring rows of a field lie two frame rows apart. The doubling has to come
            // before the square is taken.
            if (fields)
                mRowDist[y] *= 2.0f;
            mRowDist2[y] = mRowDist[y] * mRowDist[y] / (mStretchY * mStretchY);
        }
    } catch (...) {
        // When a constructor throws, its own destructor does not run, so the map is freed here.
        delete mScanMap;
        mScanMap = nullptr;
        mLightMap = nullptr;
        throw;
    }
}

CartesianLightRayMap::~CartesianLightRayMap() {
    delete mScanMap;
    // The base destructor still runs after this one and must not find a pointer to the deleted
    // map.
    mLightMap = nullptr;
}

// Returns true when the work was stopped, in which case the map is incomplete.
bool CartesianLightRayMap::ComputeMap() {
    Host* host = GetHost();
    mAborted = false;
    gIntToFloat.Initialize();
    MakeSourceMap();
    std::unique_ptr<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == 2)
        timer = std::make_unique<ProcessTimer>("ComputeMap Main code");
    if (host->ProgressReport(0, 0))
        return true;
    // Viewing the source needs only the source map made above; the light map is left as it is.
    if (GetOption(kColor) == kColorViewSource)
        return false;

    CenterLines(mCenterY, mDestination->Height(), mCenterRowA, mCenterRowB);
    CenterLines(mCenterX, mDestination->Width(), mCenterColL, mCenterColR);
    ComputeCenterRows();

    if (gLensFlareTestParms[0] != 0) {
        // Here whole rows are computed one after the other, outward from the centre. The centre
        // row moves along with each finished row and so marks how far the light has come.
        for (long row = mCenterRowA - 1; row >= 0; --row) {
            ComputeLine(row, mCenterRowA);
            mCenterRowA = row;
            if (row % kPollRows == 0 && Stops())
                break;
        }
        // The break only leaves the loop, so a stop has to be tested again before the lower half
        // starts.
        if (mAborted || host->ProgressReport(0, 0))
            return true;
        for (long row = mCenterRowB + 1; row <= mHeight; ++row) {
            ComputeLine(row, mCenterRowB);
            mCenterRowB = row;
            if (row % kPollRows == 0 && Stops())
                break;
        }
        if (mAborted || host->ProgressReport(0, 0))
            return true;
    } else {
        // Each quadrant's first column reads the centre column beside it, so these columns must be
        // complete before any quadrant starts.
        for (long row = mCenterRowA - 1; row >= 0; --row)
            ComputeCenterColumns(row, row + 1);
        for (long row = mCenterRowB + 1; row <= mHeight; ++row)
            ComputeCenterColumns(row, row - 1);
        // Packing waits until the centre rows and columns hold their light, because it shares the
        // map with them and skips them.
        mPackedPositions = PlainSteps();
        if (mPackedPositions)
            ComputePositions(host);
        if (BankQueue* queue = host->GetBankQueue())
            ComputeQuadrantTiles(host, queue);
        else {
            CartesianLightMapTask tasks[kQuadrants] = {{this, 0}, {this, 1}, {this, 2}, {this, 3}};
            QuadrantBands(host).Run(nullptr, tasks);
        }
    }
    mPackedPositions = false;
    timer.reset();
    // Asked before the return so that the report is made even after an abort; inside the || it
    // would be skipped.
    const bool stop = host->ProgressReport(0, 0);
    return mAborted || stop;
}

// Once set, the flag stays set for the rest of the run, so a stop noticed in one quadrant also
// ends the others at their next poll.
bool CartesianLightRayMap::Stops() {
    if (GetHost()->ProgressReport(0, 0))
        mAborted = true;
    return mAborted;
}

bool CartesianLightRayMap::ComputeQuadrant(UInt8 quadrant) {
    // Quadrants 0 and 1 lie above the centre, 2 and 3 below; 0 and 2 are on the left. With the
    // centre on row 0 the upper ones start at -1 and do nothing.
    const bool above = quadrant < 2;
    const bool left = quadrant == 0 || quadrant == 2;
    const long first = above ? mCenterRowA - 1 : mCenterRowB + 1;
    const long step = above ? -1 : 1;
    for (long row = first; above ? row >= 0 : row <= mHeight; row += step) {
        const long toward = row - step;
        if (mPackedPositions) {
            if (left)
                ComputePlainSpan(row, toward, mCenterColL - 1, 0, -1);
            else
                ComputePlainSpan(row, toward, mCenterColR + 1, mWidth, 1);
        } else if (left) {
            for (long col = mCenterColL - 1; col >= 0; --col)
                PropagateFromCorner(row, toward, col, col + 1);
        } else {
            ComputeRightSpan(row, toward);
        }
        if (row % kPollRows == 0 && Stops())
            return true;
    }
    return false;
}

// Rows and columns are counted outward from the centre, starting at 0. A centre at 3.5 with height
// 10 leaves 3 rows above (2, 1, 0) and 6 below (5 to 10). A side without points gets a count of 0.
CartesianLightRayMap::QuadrantSpan CartesianLightRayMap::SpanOf(UInt8 quadrant) const {
    QuadrantSpan q;
    const bool above = quadrant < 2;
    const bool left = quadrant == 0 || quadrant == 2;
    q.first = above ? mCenterRowA - 1 : mCenterRowB + 1;
    q.step = above ? -1 : 1;
    q.rows = std::max(above ? mCenterRowA : mHeight - mCenterRowB, 0L);
    q.colFirst = left ? mCenterColL - 1 : mCenterColR + 1;
    q.colStep = left ? -1 : 1;
    q.columns = std::max(left ? mCenterColL : mWidth - mCenterColR, 0L);
    return q;
}

// All four bounds are inclusive and count outward. The points just inside the tile's near edges
// must already hold their final light.
bool CartesianLightRayMap::ComputeTile(UInt8 quadrant, long i0, long i1, long j0, long j1) {
    const QuadrantSpan q = SpanOf(quadrant);
    const long c0 = q.colFirst + j0 * q.colStep, c1 = q.colFirst + j1 * q.colStep;
    for (long i = i0; i <= i1; ++i) {
        const long row = q.first + i * q.step;
        const long toward = row - q.step;
        if (mPackedPositions) {
            ComputePlainSpan(row, toward, c0, c1, q.colStep);
        } else {
            // The end is tested for equality after the work because the columns may run either
            // way.
            for (long col = c0;; col += q.colStep) {
                PropagateFromCorner(row, toward, col, col - q.colStep);
                if (col == c1)
                    break;
            }
        }
        // The strips next to the centre poll as the whole quadrants did.
        if (j0 == 0 && row % kPollRows == 0 && Stops())
            return true;
    }
    return false;
}

void CartesianLightRayMap::ComputeQuadrantTiles(Host* host, BankQueue* queue) {
    // The tile's return value is dropped; a stop travels through mAborted, which the second
    // callback reads.
    WavefrontTiles::RunQuadrants(
        host, queue, [&](UInt8 quadrant) { return SpanOf(quadrant); },
        [&] { return mAborted.load(); },
        [&](const WavefrontTile& t) { ComputeTile(UInt8(t.region), t.i0, t.i1, t.j0, t.j1); });
}

// Each condition rules out something ComputePlainSpan leaves out. A new modulation of the step or
// the direction has to be added here too, or the plain path would ignore it.
bool CartesianLightRayMap::PlainSteps() const {
    return !mHasColorSource && !mShowPersistence && !mShowFinalPersistence &&
           mProcNoiseMap == nullptr && !(mMaskPersistence && mPixelChooserMap != nullptr) &&
           !mNoiseOnPersistence && mBiasOn == 0 && mDirectionalMode == 0 && mHVBias == 0;
}

void CartesianLightRayMap::ComputePositions(Host* host) {
    const long columns = mWidth + 1;
    // The exponentials of the curve are most of a step: the rows go in bands.
    auto rows = [&](SInt32, SInt32 first, SInt32 last) {
        // Each band has its own buffers, so bands running at the same time do not overwrite each
        // other.
        std::vector<UInt16> halfSteps(size_t(columns), 0);
        std::vector<UInt32> shares(size_t(columns), 0);
        for (long row = first; row <= last; ++row) {
            // The centre rows are not quadrant points.
            if (row >= mCenterRowA && row <= mCenterRowB)
                continue;
            PositionHalfSteps(row, halfSteps.data());
            TowardShares(row, shares.data());
            SInt32* out = (*mLightMap)[int(row)];
            auto pack = [&](long col) {
                out[col] = SInt32(PackPosition(halfSteps[size_t(col)], shares[size_t(col)]));
            };
            for (long col = 0; col < mCenterColL; ++col)
                pack(col);
            for (long col = mCenterColR + 1; col <= mWidth; ++col)
                pack(col);
        }
    };
    // No row reads another here, so the bands may finish in any order. They are not stopped early,
    // and the quadrants find every entry packed.
    HostBands(host, 0, SInt32(mHeight + 1), LineGroup::kMaxSequences).Run(kNoAbortPolling, rows);
}

void CartesianLightRayMap::TowardShares(long row, UInt32* out) const {
    // The centre rows and columns are not quadrant points.
    const long towardRow = row < mCenterRowA ? row + 1 : row > mCenterRowB ? row - 1 : -1;
    // A centre row leaves the output untouched.
    if (towardRow < 0)
        return;
    auto share = [&](long col, long towardCol) {
        float t = 0;
        TowardOffset(row, col, towardRow, towardCol, t);
        out[col] = UInt32(std::clamp<long>(Fixed16(double(t)), 0, 0x10000));
    };
    long col = 0;
#if defined(__SSE2__)
    const float dy = mRowDist[row], dyToward = mRowDist[towardRow];
    // The neighbour toward the centre is one column to the right here, so the last read reaches at
    // most mCenterColL. With mCenterColL = 10, columns 0 to 7 go four at a time and 8 and 9
    // singly.
    for (; col + 4 <= mCenterColL; col += 4)
        FourShares(mColumnDist + col, mColumnDist + col + 1, dy, dyToward, out + col);
#endif
    for (; col < mCenterColL; ++col)
        share(col, col + 1);
    col = mCenterColR + 1;
#if defined(__SSE2__)
    for (; col + 3 <= mWidth; col += 4)
        FourShares(mColumnDist + col, mColumnDist + col - 1, dy, dyToward, out + col);
#endif
    for (; col <= mWidth; ++col)
        share(col, col - 1);
}

// PropagateFromCorner without colours or modulated steps, the step and the
// position unpacked from the point's entry: the same arithmetic, a row at a
// time.
void CartesianLightRayMap::ComputePlainSpan(long row, long towardRow, long first, long last,
                                            long step) {
    // The loop below does its work before testing for the end, so an empty span has to leave here.
    // With the left centre column at 0, first is -1 and last is 0.
    if (step > 0 ? first > last : first < last)
        return;
    SInt32* line = (*mLightMap)[int(row)];
    const SInt32* toward = (*mLightMap)[int(towardRow)];
    const float dy = mRowDist[row], dy2 = mRowDist2[row];
    const long tuning = mDirectionalTuning;
    // The source's two rows at this row, clamped as SourceIntensity does.
    const ProcessMap* source = mSourceMap;
    const bool plainSource =
        !mNoiseOnSource && source != nullptr && source->Height() > 0 && source->Width() > 0;
    const SInt32 *s0 = nullptr, *s1 = nullptr;
    long sw = 0;
    if (plainSource) {
        const long h = source->Height();
        sw = source->Width();
        // A lattice row lies between two source rows: with 10 rows, row 5 reads 4 and 5, row 0
        // reads 0 twice and row 10 reads 9 twice.
        s0 = (*source)[int(std::clamp(row, 1L, h) - 1)];
        s1 = (*source)[int(std::clamp(row, 0L, h - 1))];
    }
    // The light of the point before, as stored: kept here, not read back.
    int64_t H = line[first - step];
    for (long col = first;; col += step) {
        const long towardCol = col - step;
        const float d2 = dy2 + mColumnDist2[col];
        if (d2 > mOutsideRadius || d2 == 0) {
            // The zero also replaces the packed position, which the next points would otherwise
            // read as light.
            line[col] = 0;
            H = 0;
        } else {
            long S;
            if (plainSource) {
                const long c0 = std::clamp(col, 1L, sw) - 1, c1 = std::clamp(col, 0L, sw - 1);
                // The sum of four shifted by 3 is half their mean.
                S = long((int64_t(s0[c0]) + s0[c1] + s1[c0] + s1[c1]) >> 3);
            } else {
                S = long(SourceIntensity(row, col));
            }
            // InterpolatePrevious in its plain directional mode.
            // The packed position is read before the light takes its place.
            const UInt32 packed = UInt32(line[col]);
            // The entry is share * 32769 + half step, with the half step in 0..32768: share 32768
            // and half step 1000 are stored as 1073775592. A share of 0x10000 goes past the signed
            // range, so the entry is read as unsigned.
            const UInt32 t16 = packed / 32769u;
            const UInt32 halfStep = packed - t16 * 32769u;
            const bool steep = dy > mColumnDist[col];
            const int64_t V = toward[col], D = toward[towardCol];
            // M is the straight neighbour on the ray's main axis, above or below when steep and
            // beside otherwise; N is the other straight one and D the diagonal.
            const int64_t M = steep ? V : H;
            const int64_t N = steep ? H : V;
            uint64_t wM, wN, wD;
            DirectionalWeights(int64_t(t16), tuning, wM, wN, wD);
            // Negative light counts as 0, which keeps the unsigned sum from wrapping.
            const long prev = long(int64_t((wM * uint64_t(std::max<int64_t>(M, 0)) +
                                            wN * uint64_t(std::max<int64_t>(N, 0)) +
                                            wD * uint64_t(std::max<int64_t>(D, 0))) >>
                                           16));
            // A half step of 32768 lands on the source value itself; 8192 takes 1000 a quarter of
            // the way to 2000, giving 1250.
            const long L = long(int64_t(prev) + ((int64_t(S - prev) * int64_t(halfStep)) >> 15));
            if (d2 > mOutsideBlend || d2 < mInsideRadius) {
                // The next column must continue from the value actually stored, not from L.
                H = SInt32(StoreWindowed(row, col, d2, L));
            } else {
                H = SInt32(L);
                line[col] = SInt32(L);
            }
        }
        if (col == last)
            break;
    }
}

void CartesianLightRayMap::ComputeCenterColumns(long row, long towardRow) {
    PropagateFromRow(row, towardRow, mCenterColL, mCenterColR);
    // When the centre falls on a lattice column both names mean the same one, and a second pass
    // would only repeat it.
    if (mCenterColR != mCenterColL)
        PropagateFromRow(row, towardRow, mCenterColR, mCenterColL);
}

void CartesianLightRayMap::ComputeLeftSpan(long row, long towardRow) {
    for (long col = mCenterColL - 1; col >= 0; --col)
        PropagateFromCorner(row, towardRow, col, col + 1);
}

void CartesianLightRayMap::ComputeRightSpan(long row, long towardRow) {
    for (long col = mCenterColR + 1; col <= mWidth; ++col)
        PropagateFromCorner(row, towardRow, col, col - 1);
}

void CartesianLightRayMap::ComputeLine(long row, long towardRow) {
    // Both sides start from the centre columns, so these come first.
    ComputeCenterColumns(row, towardRow);
    for (long col = mCenterColL - 1; col >= 0; --col)
        PropagateFromCorner(row, towardRow, col, col + 1, true);
    for (long col = mCenterColR + 1; col <= mWidth; ++col)
        PropagateFromCorner(row, towardRow, col, col - 1, true);
}

ZKT_END_NAMESPACE
