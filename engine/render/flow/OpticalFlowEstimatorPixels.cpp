// The passes of a level: the sweeps, and one pixel's matching step on the
// fine levels (0 to 2) and on the coarse ones (3 and above).
#include "OpticalFlowEstimator.h"

#include "jobs/BandedRows.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Runs one pass over a level, moving each pixel's displacement by at most one bounded step.
// RunUnmaskedPass and RunMaskedPass choose the fine or coarse sweep by level; the sweep hands its
// rows to ReportedLevelRows, which reports them to the host and spreads them over bands where it
// can. For each pixel the step reads the kept flow, weighs its error, solves for a step with the
// inverse tensor, and stores the old or new velocity. The tensor maps, zero-motion errors and
// window weights must be ready before a pass, and a snapshot of the flow follows each completed
// one.
ZKT_BEGIN_NAMESPACE

namespace {

// With sign -1 this gives the window's inclusive top left corner, with sign 1 its exclusive bottom
// right one.
inline ShortPoint Corner(SInt16 row, SInt16 col, const ShortPoint& offset, int sign) {
    return ShortPoint(SInt16(row + sign * offset.v), SInt16(col + sign * offset.h));
}

// Fewer pixels than this in a pass's rows run on the calling thread.
constexpr int64_t kCallerLevelValues = 4096;

inline bool IsZero(const Vector2& d) {
    return d.x == 0.0f && d.y == 0.0f;
}

} // namespace

// Pass dispatch.

bool OpticalFlowEstimator::RunUnmaskedPass(ShortPoint topLeft, ShortPoint bottomRight) {
    // A missing pyramid gives null maps, and the sweeps then return at once without touching the
    // flow.
    Float32Map* u = flowXPyramid != nullptr ? flowXPyramid->GetLevel(level) : nullptr;
    Float32Map* v = flowYPyramid != nullptr ? flowYPyramid->GetLevel(level) : nullptr;
    if (level >= 3)
        return SweepCoarseLevelUnmasked(false, topLeft, bottomRight, u, v);
    return SweepFineLevelUnmasked(false, topLeft, bottomRight, u, v);
}

bool OpticalFlowEstimator::RunMaskedPass() {
    Float32Map* u = flowXPyramid != nullptr ? flowXPyramid->GetLevel(level) : nullptr;
    Float32Map* v = flowYPyramid != nullptr ? flowYPyramid->GetLevel(level) : nullptr;
    ProcessMap* levelMask = maskPyramid != nullptr ? maskPyramid->GetLevel(level) : nullptr;
    if (levelMask == nullptr)
        return RunUnmaskedPass(ShortPoint(processRect.top, processRect.left),
                               ShortPoint(processRect.bottom, processRect.right));
    // The blurred copy is made anew for each pass and must outlive the sweep, whose bands read it
    // until the last row is done.
    auto blurred =
        std::make_unique<ProcessMap>(levelMask->Height(), levelMask->Width(), kProcessMapLevels);
    levelMask->BlurFixedMap(blurred.get());
    if (level >= 3)
        return SweepCoarseLevel(false, blurred.get(), u, v);
    return SweepFineLevel(false, blurred.get(), u, v);
}

// Sweeps.

bool OpticalFlowEstimator::SweepFineLevelUnmasked(bool skip, ShortPoint topLeft,
                                                  ShortPoint bottomRight, Float32Map* u,
                                                  Float32Map* v) {
    if (u == nullptr || v == nullptr || skip)
        return skip;
    const SInt32 top = topLeft.v;
    if (ReportedLevelRows(
            bottomRight.v - top, [top](SInt32 n) { return top + n; },
            [&](SInt32 r, PixelState& s) {
                for (SInt32 c = topLeft.h; c < bottomRight.h; ++c)
                    EstimatePixelFine(SInt16(r), SInt16(c), u, v, s);
            }))
        return true;
    // Taken only once all rows are finished; a stopped pass returns before it.
    TakeFlowSnapshot();
    return false;
}

// Modes 1 and 3 take every pixel the blur has left nonzero, so the selection reaches a little
// beyond the mask's edge. Modes 2 and 4 take the pixels below the middle of the blurred range:
// with values from 0 to 1000, those under 500. Any other mode takes all pixels.
bool OpticalFlowEstimator::SelectedByMask(SInt32 m, SInt32 mid) const {
    switch (maskMode) {
    case 1:
    case 3:
        return m != 0;
    case 2:
    case 4:
        return m < mid;
    default:
        return true;
    }
}

namespace {

SInt32 MaskMid(const ProcessMap& m) {
    SInt32 lo = 0, hi = 0;
    m.MinMax(lo, hi);
    // The sum is formed unsigned and halved as a signed value, so a negative minimum works: -4 and
    // 10 give 3.
    return SInt32(UInt32(lo) + UInt32(hi)) >> 1;
}

} // namespace

bool OpticalFlowEstimator::SweepFineLevel(bool stop, ProcessMap* blurredMask, Float32Map* u,
                                          Float32Map* v) {
    if (u == nullptr || v == nullptr || stop)
        return stop;
    const SInt32 mid = blurredMask != nullptr ? MaskMid(*blurredMask) : 0;
    const SInt32 top = processRect.top;
    if (ReportedLevelRows(
            processRect.bottom - top, [top](SInt32 n) { return top + n; },
            [&](SInt32 r, PixelState& s) {
                // A pixel that is not selected is skipped and keeps the flow its maps already
                // hold, whereas the coarse sweep sets it to zero.
                for (SInt32 c = processRect.left; c < processRect.right; ++c)
                    if (blurredMask == nullptr || SelectedByMask(blurredMask->MapValue(r, c), mid))
                        EstimatePixelFine(SInt16(r), SInt16(c), u, v, s);
            }))
        return true;
    TakeFlowSnapshot();
    return false;
}

bool OpticalFlowEstimator::SweepCoarseLevel(bool stop, ProcessMap* blurredMask, Float32Map* u,
                                            Float32Map* v) {
    if (u == nullptr || v == nullptr || stop)
        return stop;
    return SweepCoarse(ShortPoint(processRect.top, processRect.left),
                       ShortPoint(processRect.bottom, processRect.right), blurredMask, u, v);
}

bool OpticalFlowEstimator::SweepCoarseLevelUnmasked(bool stop, ShortPoint topLeft,
                                                    ShortPoint bottomRight, Float32Map* u,
                                                    Float32Map* v) {
    if (u == nullptr || v == nullptr || stop)
        return stop;
    return SweepCoarse(topLeft, bottomRight, nullptr, u, v);
}

// Odd passes run backwards, from the last pixel of the rectangle.
bool OpticalFlowEstimator::SweepCoarse(ShortPoint topLeft, ShortPoint bottomRight,
                                       ProcessMap* blurredMask, Float32Map* u, Float32Map* v) {
    const SInt32 mid = blurredMask != nullptr ? MaskMid(*blurredMask) : 0;
    const bool backwards = (passCount & 1) != 0;
    const SInt32 top = topLeft.v, bottom = bottomRight.v;
    const SInt32 left = topLeft.h, right = bottomRight.h;
    // Rows and columns are both mirrored on a backward pass: for rows 4 to 9, bottom is 10 and n =
    // 0 gives row 9. Direction matters where no kept field is read, since each pixel then starts
    // from the velocity its predecessor left in the shared state.
    if (ReportedLevelRows(
            bottom - top, [=](SInt32 n) { return backwards ? bottom - 1 - n : top + n; },
            [&](SInt32 r, PixelState& s) {
                for (SInt32 k = 0; k < right - left; ++k) {
                    const SInt32 c = backwards ? right - 1 - k : left + k;
                    if (blurredMask == nullptr || SelectedByMask(blurredMask->MapValue(r, c), mid))
                        EstimatePixelCoarse(SInt16(r), SInt16(c), u, v, s);
                    else
                        ClearFlowAt(r, c, u, v);
                }
            }))
        return true;
    TakeFlowSnapshot();
    return false;
}

bool OpticalFlowEstimator::ReportedLevelRows(
    SInt32 count, const std::function<SInt32(SInt32)>& rowAt,
    const std::function<void(SInt32 row, PixelState& s)>& line) {
    // Each pixel starts from the kept field and writes only its own flow:
    // rows in any order make the same field, each band with a state of its
    // own. Without the kept field, or a queue, the rows share this thread's.
    const bool queued = KeptFieldRead() && HostBands(host, 0, count, 1).Queued();
    // A queued band starts from a fresh state on its own stack, so no two bands share working
    // values. On the other road the values stay in own between rows and after the pass.
    auto rows = [&](SInt32 first, SInt32 last) {
        PixelState run;
        PixelState& s = queued ? run : own;
        for (SInt32 n = first; n <= last; ++n)
            line(rowAt(n), s);
    };
    // Passing no host keeps the rows in sequence on this thread, as the shared state requires,
    // with ReportRow still able to stop them.
    if (!queued)
        return StoppableBands(
            nullptr, count, [this](SInt32) { return ReportRow(); }, rows);
    return ReportedBands(count, rows);
}

bool OpticalFlowEstimator::LevelBands(SInt32 count,
                                      const std::function<void(SInt32, SInt32)>& run) const {
    BankQueue* queue = host != nullptr ? host->GetBankQueue() : nullptr;
    if (queue == nullptr)
        return false;
    // The coarsest levels' rows take less than waking the workers for them:
    // one band here.
    if (int64_t(count) * widthA < kCallerLevelValues) {
        // The rows have been run here, so the result is true, and a count of zero calls nothing.
        // At a width of 80, 50 rows make 4000 values and stay on this thread, while 52 rows make
        // 4160 and go on to the bands.
        if (count > 0)
            run(0, count - 1);
        return true;
    }
    // The calling thread works too, hence one more than the workers.
    const SInt32 threads = std::max<SInt32>(queue->GetWorkerCount(), 0) + 1;
    HostBands bands(host, 0, count, threads);
    if (!bands.Queued())
        return false;
    // About four runs per thread let a fast band take over rows from a slow one: 540 rows on 8
    // threads give runs of 16, unless kRunLines is lower. The lower bound of 1 covers levels with
    // fewer rows than that.
    LineRuns runs(0, count, std::clamp<SInt32>(count / (4 * threads), 1, LineGroup::kRunLines));
    bands.CallerRunsBands();
    // The band's own range is ignored; all bands draw from the shared runs until none is left. The
    // host is not polled here, because ReportedBands has settled any stop beforehand.
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32, SInt32) {
        SInt32 first = 0, last = -1;
        while (runs.Take(first, last))
            run(first, last);
    });
    return true;
}

bool OpticalFlowEstimator::ReportedBands(SInt32 count,
                                         const std::function<void(SInt32, SInt32)>& run) {
    if (!HostBands(host, 0, count, 1).Queued())
        return StoppableBands(
            nullptr, count, [this](SInt32) { return ReportRow(); }, run);
    // Every row's report first, as StoppableBands asks them.
    SInt32 rows = count;
    // Reports are made in order on the calling thread before any row runs. If the report for row
    // 40 of 100 asks to stop, rows 0 to 39 are still computed and the result is true.
    for (SInt32 row = 0; row < count; ++row)
        if (ReportRow()) {
            rows = row;
            break;
        }
    LevelBands(rows, run);
    return rows < count;
}

void OpticalFlowEstimator::LevelRows(SInt32 first, SInt32 end,
                                     const std::function<void(SInt32)>& line) const {
    // LevelBands counts rows from 0, so first is added back; when it returns false it has run
    // nothing and the plain loop does all the rows.
    if (!LevelBands(end - first, [&](SInt32 from, SInt32 to) {
            for (SInt32 n = from; n <= to; ++n)
                line(first + n);
        }))
        for (SInt32 r = first; r < end; ++r)
            line(r);
}

// The fine-level step.

void OpticalFlowEstimator::EstimatePixelFine(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v) {
    EstimatePixelFine(row, col, u, v, own);
}

// Refines one pixel on levels 0 to 2, starting from the kept flow. Whichever branch is taken, a
// velocity is stored, so a pixel without a usable step passes its starting value on.
void OpticalFlowEstimator::EstimatePixelFine(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v,
                                             PixelState& s) {
    const ShortPoint topLeft = Corner(row, col, windowBefore, -1);
    const ShortPoint bottomRight = Corner(row, col, windowAfter, 1);
    FetchPreviousFlow(row, col, prevFlowX, prevFlowY, s);
    const float zeroError = zeroMotionError->MapValue(SInt32(row), SInt32(col));
    float currentError = zeroError;
    // A zero velocity takes its error straight from the map, which saves a window sum and leaves
    // out meanDifference.
    if (!(s.velocity.u == 0.0f && s.velocity.v == 0.0f))
        DisplacedWindowError(topLeft, bottomRight, VelocityVector(s), currentError);
    const float errorBound = zeroError / contrastScale;
    const float a = invTensorA->MapValue(SInt32(row), SInt32(col));
    const float b = invTensorB->MapValue(SInt32(row), SInt32(col));
    const float c = invTensorC->MapValue(SInt32(row), SInt32(col));
    // The maps hold three values because the inverse is symmetric; b fills both off-diagonal
    // places.
    s.invTensor[0] = a;
    s.invTensor[1] = b;
    s.invTensor[2] = b;
    s.invTensor[3] = c;
    const bool singular = a == 0.0f && b == 0.0f && c == 0.0f;
    // A pixel that already matches well without motion is not refined: an error of 0.06 with a
    // contrast scale of 2 gives the bound 0.03. On level 2 its velocity is also set to zero, while
    // levels 1 and 0 keep what they were given.
    if (!(errorBound > 0.04f)) {
        if (level == 2)
            ResetPixelVelocity(s);
    } else if (!singular) {
        // ComputeStep adds to the step, so the previous pixel's step must be cleared first.
        s.step = Pair();
        s.stepLength2 = 0;
        if (RefineStepFine(row, col, currentError, errorBound, s) == 0)
            FetchPreviousFlow(row, col, prevFlowX, prevFlowY, s);
    }
    StoreFlowAt(row, col, u, v, s);
}

SInt16 OpticalFlowEstimator::RefineStepFine(SInt16 row, SInt16 col, float, float currentError,
                                            float errorBound, Float32Map*, Float32Map*) {
    return RefineStepFine(row, col, currentError, errorBound, own);
}

// Tries a single step from the current velocity and returns 1 if it was taken, 0 if the velocity
// stays. It expects the caller to have set the inverse tensor and cleared the step.
SInt16 OpticalFlowEstimator::RefineStepFine(SInt16 row, SInt16 col, float currentError,
                                            float errorBound, PixelState& s) {
    const ShortPoint topLeft = Corner(row, col, windowBefore, -1);
    const ShortPoint bottomRight = Corner(row, col, windowAfter, 1);
    const Vector2 start = VelocityVector(s);
    AccumulateMismatch(topLeft, bottomRight, start, s);
    Vector2 candidate;
    ComputeStep(start, candidate, &s.stepLength2, s);
    // A step shorter than about 0.032 pixel is not worth a window sum.
    if (double(s.stepLength2) < 0.001)
        return 0;
    float newError = 0;
    DisplacedWindowError(topLeft, bottomRight, candidate, newError);
    // The new error must be positive and below both limits: with a current error of 2 and a bound
    // of 1.5, 1.2 is taken but 1.7 is not. When the velocity limit has turned a moving candidate
    // back into the start, both errors are equal and it is refused.
    const bool accepted = newError > 0.0f && newError < currentError && newError < errorBound;
    const Vector2 chosen = accepted ? candidate : start;
    s.step.x = chosen.x - s.velocity.u;
    s.step.y = chosen.y - s.velocity.v;
    s.velocity.u = chosen.x;
    s.velocity.v = chosen.y;
    s.stepLength2 = s.step.x * s.step.x + s.step.y * s.step.y;
    return accepted ? 1 : 0;
}

void OpticalFlowEstimator::AccumulateMismatch(ShortPoint topLeft, ShortPoint bottomRight,
                                              const Vector2& d) {
    AccumulateMismatch(topLeft, bottomRight, d, own);
}

// Sums weight times gradient times frame difference, with the sign turned so that the step points
// along the motion. On a ramp of slope 1 that has moved right by one pixel, B minus A is -1 and
// the x sum comes out positive.
void OpticalFlowEstimator::AccumulateMismatch(ShortPoint topLeft, ShortPoint bottomRight,
                                              const Vector2& d, PixelState& s) {
    s.mismatch = Pair();
    const bool still = IsZero(d);
    for (SInt32 j = 0, i = topLeft.v; i < bottomRight.v; ++j, ++i) {
        const float y = float(i) + d.y;
        // Pixels displaced out of range add nothing here, although DisplacedWindowError charges
        // for them. Without displacement the rows are read directly, with no interpolation.
        if (!still && !(y >= 1.0f && y < float(maxY)))
            continue;
        const float* a = levelA->MapLineStart(i);
        const float* b = levelB->MapLineStart(i);
        const float* gx = dxA->MapLineStart(i);
        const float* gy = dyA->MapLineStart(i);
        const float* w = windowWeights + j * windowWidth;
        for (SInt32 k = 0, l = topLeft.h; l < bottomRight.h; ++k, ++l) {
            float it;
            if (still) {
                it = b[l] - a[l];
            } else {
                const float x = float(l) + d.x;
                if (!(x >= 1.0f && x < float(maxX)))
                    continue;
                it = levelB->MapValue(y, x) - a[l];
            }
            s.mismatch.x -= gx[l] * (w[k] * it);
            s.mismatch.y -= gy[l] * (w[k] * it);
        }
    }
}

void OpticalFlowEstimator::ComputeStep(const Vector2& from, Vector2& to, float* length2) {
    ComputeStep(from, to, length2, own);
}

void OpticalFlowEstimator::ComputeStep(const Vector2& from, Vector2& to, float* length2,
                                       PixelState& s) {
    Pair& step = s.step;
    // The inverse tensor times the mismatch is the least-squares step for the window, added to
    // whatever the step already holds.
    step.x += s.invTensor[0] * s.mismatch.x + s.invTensor[1] * s.mismatch.y;
    step.y += s.invTensor[2] * s.mismatch.x + s.invTensor[3] * s.mismatch.y;
    float l2 = step.x * step.x + step.y * step.y;
    // An overlong step keeps its direction and is cut to the limit: (0.6, 0.8) becomes (0.3, 0.4)
    // at a limit of 0.5. The test uses stepLimitSquared and the scaling stepLimit, so the two
    // fields must agree.
    if (l2 > stepLimitSquared) {
        const float length = std::sqrt(l2);
        step.x = step.x / length * stepLimit;
        step.y = step.y / length * stepLimit;
        l2 = stepLimitSquared;
        // From rest an overlong step is dropped, not shortened; the length of 0 then makes the
        // refine steps return before they try a candidate.
        if (IsZero(from)) {
            step = Pair();
            l2 = 0;
        }
    }
    if (length2 != nullptr)
        *length2 = l2;
    to.y = from.y + step.y;
    to.x = from.x + step.x;
    // A velocity beyond the limit is given up whole: (0.4, 0) plus (0.3, 0) at a limit of 0.5
    // returns to (0.4, 0). The length already written still describes the step, not this outcome.
    if (to.y * to.y + to.x * to.x > velocityLimitSquared)
        to = from;
}

void OpticalFlowEstimator::StoreFlowAt(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v) {
    StoreFlowAt(row, col, u, v, own);
}

void OpticalFlowEstimator::StoreFlowAt(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v,
                                       const PixelState& s) {
    if (u == nullptr || v == nullptr)
        return;
    u->SetMapValue(row, col, s.velocity.u);
    v->SetMapValue(row, col, s.velocity.v);
}

void OpticalFlowEstimator::ResetPixelVelocity() {
    ResetPixelVelocity(own);
}

void OpticalFlowEstimator::ResetPixelVelocity(PixelState& s) {
    s.velocity = Velocity();
    s.step = Pair();
    s.stepLength2 = 0;
}

SInt16 OpticalFlowEstimator::ResetCoarseVelocity() {
    return ResetCoarseVelocity(own);
}

// Clears the velocity only in the first pass of a coarse level and says so with -1; in later
// passes it changes nothing and returns 0. RefineStepCoarse hands this value on as its own result.
SInt16 OpticalFlowEstimator::ResetCoarseVelocity(PixelState& s) {
    if (level > 2 && passCount == 0) {
        ResetPixelVelocity(s);
        return -1;
    }
    return 0;
}

// The coarse-level step.

void OpticalFlowEstimator::EstimatePixelCoarse(SInt16 row, SInt16 col, Float32Map* u,
                                               Float32Map* v) {
    EstimatePixelCoarse(row, col, u, v, own);
}

// Works like the fine step, but with a count per pixel that retires it from refinement. Once the
// count reaches 3, later passes only copy the kept velocity to the flow.
void OpticalFlowEstimator::EstimatePixelCoarse(SInt16 row, SInt16 col, Float32Map* u, Float32Map* v,
                                               PixelState& s) {
    const float e0 = zeroMotionError->MapValue(SInt32(row), SInt32(col));
    const ShortPoint topLeft = Corner(row, col, windowBefore, -1);
    const ShortPoint bottomRight = Corner(row, col, windowAfter, 1);
    FetchPreviousFlow(row, col, prevFlowX, prevFlowY, s);
    float e = e0;
    if (!(s.velocity.u == 0.0f && s.velocity.v == 0.0f))
        DisplacedWindowError(topLeft, bottomRight, VelocityVector(s), e);
    // The added 0.1 keeps the bound above zero where the frames already agree: an error of 0 and a
    // contrast scale of 2 give 0.05, still enough to try a step.
    const float bound = (e0 + 0.1f) / ContrastScale();
    const float a = invTensorA->MapValue(SInt32(row), SInt32(col));
    const float b = invTensorB->MapValue(SInt32(row), SInt32(col));
    const float c = invTensorC->MapValue(SInt32(row), SInt32(col));
    s.invTensor[0] = a;
    s.invTensor[1] = b;
    s.invTensor[2] = b;
    s.invTensor[3] = c;
    const bool usable = !(a == 0.0f && b == 0.0f && c == 0.0f);
    // Each pixel has its own count, indexed by the width of the level, so bands on different rows
    // never write the same one.
    SInt32& passes = pixelPasses[SInt32(row) * widthA + col];
    if (passes < 3) {
        // In the second pass of level 3 a velocity that still matches badly is dropped and the
        // pixel starts again from rest. If it cannot be refined either, the 2 added here and at
        // least 1 from the branches below retire it at once.
        if (bound < e && e > 0.125f && level == 3 && passCount == 1) {
            ResetPixelVelocity(s);
            e = e0;
            if (!usable || !(bound > 0.04f))
                passes += 2;
        }
        if (usable && bound > 0.04f) {
            s.step = Pair();
            s.stepLength2 = 0;
            const SInt16 r = RefineStepCoarse(row, col, e, bound, s);
            // An accepted step costs nothing, a first-pass reset 1 and a refused or tiny step 2,
            // so a second refusal takes the count to 4 and ends the refinement.
            passes += r == -1 ? 1 : r == 0 ? 2 : 0;
        } else if (bound < e && e > 0.125f) {
            // The match is bad but no step can be solved; the pixel gets up to three such passes,
            // and the reset acts only in the first.
            ResetCoarseVelocity(s);
            passes += 1;
        } else {
            // The error is tolerable and there is no step to try, so the pixel is retired
            // immediately.
            passes += 3;
        }
    }
    StoreFlowAt(row, col, u, v, s);
}

SInt16 OpticalFlowEstimator::RefineStepCoarse(SInt16 row, SInt16 col, float currentError,
                                              float errorBound) {
    return RefineStepCoarse(row, col, currentError, errorBound, own);
}

SInt16 OpticalFlowEstimator::RefineStepCoarse(SInt16 row, SInt16 col, float currentError,
                                              float errorBound, PixelState& s) {
    const ShortPoint topLeft = Corner(row, col, windowBefore, -1);
    const ShortPoint bottomRight = Corner(row, col, windowAfter, 1);
    const Vector2 start = VelocityVector(s);
    Vector2 candidate;
    AccumulateMismatchCoarse(topLeft, bottomRight, start, s);
    ComputeStep(start, candidate, &s.stepLength2, s);
    if (double(s.stepLength2) < 0.001)
        return 0;
    float newError = 0;
    DisplacedWindowError(topLeft, bottomRight, candidate, newError);
    // The gain must exceed a share of the new error, not merely be positive: with a ratio of 0.25
    // and a new error of 1, the current error has to be above 1.25. This keeps small fluctuations
    // from moving the velocity.
    const bool accepted =
        (currentError - newError > brightnessRatio * newError) && (errorBound > newError);
    // Two zero errors give nothing to choose by, so this returns before the velocity is updated
    // and lets the pass number decide between a reset and no change.
    if (currentError == 0.0f && newError == 0.0f)
        return ResetCoarseVelocity(s);
    const Vector2 taken = accepted ? candidate : start;
    s.step.x = taken.x - s.velocity.u;
    s.step.y = taken.y - s.velocity.v;
    s.velocity.u = taken.x;
    s.velocity.v = taken.y;
    s.stepLength2 = s.step.y * s.step.y + s.step.x * s.step.x;
    return accepted ? 1 : 0;
}

void OpticalFlowEstimator::AccumulateMismatchCoarse(ShortPoint topLeft, ShortPoint bottomRight,
                                                    const Vector2& d) {
    AccumulateMismatchCoarse(topLeft, bottomRight, d, own);
}

// Forms the same sums as the fine version, but fades them at the frame's edge and ignores small
// brightness differences at rest. The halving acts on what has been summed so far, so the result
// depends on the order of the loops.
void OpticalFlowEstimator::AccumulateMismatchCoarse(ShortPoint topLeft, ShortPoint bottomRight,
                                                    const Vector2& d, PixelState& s) {
    float mx = 0, my = 0;
    const bool odd = (passCount & 1) != 0;
    // Odd passes take the gradients of frame B and even ones those of frame A, although the
    // inverse tensor is built from A in both cases.
    const Float32Map* gxMap = odd ? dxB : dxA;
    const Float32Map* gyMap = odd ? dyB : dyA;
    const bool still = IsZero(d);
    for (SInt32 i = 0, r = topLeft.v; r < bottomRight.v; ++i, ++r) {
        const float y = float(r) + d.y;
        // Each row out of range halves the sums instead of just being skipped, so three such rows
        // at the window's end leave an eighth and the step shrinks near the border.
        if (!still && !(y >= 1.0f && y < float(maxY))) {
            mx *= 0.5f;
            my *= 0.5f;
            continue;
        }
        const float* a = levelA->MapLineStart(r);
        const float* bRow = levelB->MapLineStart(r);
        const float* gx = gxMap->MapLineStart(r);
        const float* gy = gyMap->MapLineStart(r);
        const float* w = windowWeights + i * windowWidth;
        for (SInt32 j = 0, c = topLeft.h; c < bottomRight.h; ++j, ++c) {
            float diff;
            if (still) {
                const float bv = bRow[c], av = a[c];
                diff = bv - av;
                // The tolerance grows with the mean brightness up to 128 and falls again above it.
                // With a ratio of 0.1, a mean of 100 allows 10 and a mean of 200 allows 5.6, so a
                // difference of 8 is ignored in the first case and counted in the second.
                const float m = (av + bv) * 0.5f;
                const float limit =
                    m <= 128.0f ? brightnessRatio * m : brightnessRatio * (256.0f - m);
                if (std::fabs(diff) < limit)
                    diff = 0.0f;
            } else {
                const float x = float(c) + d.x;
                // Columns out of range halve the sums one by one, in the same way as rows.
                if (!(x >= 1.0f && x < float(maxX))) {
                    mx *= 0.5f;
                    my *= 0.5f;
                    continue;
                }
                diff = levelB->MapValue(y, x) - a[c];
            }
            const float t = w[j] * diff;
            mx -= gx[c] * t;
            my -= gy[c] * t;
        }
    }
    s.mismatch.x = mx;
    s.mismatch.y = my;
}

ZKT_END_NAMESPACE
