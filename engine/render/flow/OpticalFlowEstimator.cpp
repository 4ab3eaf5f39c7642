// Construction, settings, window and the coarse-to-fine driver with its
// level protocol.
#include "OpticalFlowEstimator.h"

#include "FlowFixed.h"
#include "foundation/LException.h"
#include "jobs/Host.h"
#include "zktport/VirtualMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

// Odd and at least 1, so the weight loops stay inside their table.
SInt16 OddWindow(SInt16 size) {
    // Setting the lowest bit rounds an even size up: 4 becomes 5, while 5 stays 5.
    return size < 1 ? SInt16(1) : SInt16(size | 1);
}

SInt16 PadFor(SInt16 windowWidth, SInt16 windowHeight) {
    // A quarter of the two odd sides' sum, rounded down: a 7 x 7 window gives 14 / 4 = 3.
    return SInt16((SInt32(OddWindow(windowWidth)) + OddWindow(windowHeight)) / 4);
}

template <class T> void Forget(T*& p) {
    delete p;
    p = nullptr;
}

// The frames' sizes checked before any pyramid is made.
Float32Map* CheckedFrame(Float32Map* frameA, Float32Map* frameB, SInt16 windowWidth,
                         SInt16 windowHeight) {
    // Runs while the base class's arguments are evaluated, so a null or oversized frame throws
    // before the MotionEstimator constructor reads its width or builds a pyramid.
    if (frameA == nullptr || frameB == nullptr)
        ThrowOSErr(paramErr);
    if (!OpticalFlowEstimator::EstimateFits(frameA->Height(), frameA->Width(), windowWidth,
                                            windowHeight) ||
        !OpticalFlowEstimator::EstimateFits(frameB->Height(), frameB->Width(), windowWidth,
                                            windowHeight))
        ThrowOSErr(memFullErr);
    return frameA;
}

// A level map zeroed, or (toOverwrite) one whose every value the level
// writes before it reads any.
// Levels' working maps from this size share one block of kept pages: a
// fresh block of their own each would fault its pages in on every frame.
constexpr size_t kSharedLevelBytes = size_t(1) << 20;
// Each map in the shared block starts on a cache line.
constexpr size_t kLevelMapAlign = 16;

size_t AlignedValues(const Float32Map& like) {
    // Rounds the value count up to a multiple of 16 floats, which is 64 bytes: a 10 x 10 map takes
    // 112 values, not 100.
    const size_t n = size_t(like.Height()) * size_t(like.Width());
    return (n + kLevelMapAlign - 1) / kLevelMapAlign * kLevelMapAlign;
}

Float32Map* NewLevelMapIn(Host* host, const Float32Map& like, float*& next) {
    auto* m = new Float32Map(host, like.Height(), like.Width(), next);
    if (!m->IsValid()) {
        delete m;
        ThrowOSErr(memFullErr);
    }
    // Moves the caller's cursor past this map. Nothing here checks the end of the block, so its
    // size must already cover every map placed in it.
    next += AlignedValues(like);
    return m;
}

Float32Map* NewLevelMap(Host* host, const Float32Map& like, bool toOverwrite = false) {
    auto* m = toOverwrite
                  ? new Float32Map(host, like.Height(), like.Width(), Float32Map::ToOverwrite())
                  : new Float32Map(host, like.Height(), like.Width(), 0, 0, false, false);
    if (!m->IsValid()) {
        delete m;
        ThrowOSErr(memFullErr);
    }
    return m;
}

} // namespace

// Half of size serves as the standard deviation: at that distance from the centre the weight is
// exp(-0.5), about 0.61. The result is not normalised; FillWindowWeights does that.
float GaussianWeight(float dy, float dx, float size) {
    const float half = size / 2.0f;
    const float exponent = -(dx * dx + dy * dy) / (2.0f * half * half);
    return float(std::exp(exponent));
}

// Adds up the level sizes in 64 bits without allocating anything. A 480 x 640 frame with a 7 x 7
// window has pad 3 and 6 levels: 480 x 640, then 246 x 326, then 126 x 166 and so on. Negative
// sides count as 0, and at least two levels are counted.
SInt64 OpticalFlowEstimator::EstimateBytes(SInt32 height, SInt32 width, SInt16 windowWidth,
                                           SInt16 windowHeight) {
    const SInt16 pad = PadFor(windowWidth, windowHeight);
    const SInt16 levels = std::max<SInt16>(
        PyramidLevelCount(float(std::max(width, 0)), float(std::max(height, 0)), float(pad)), 2);
    SInt64 pyramidValues = 0;
    SInt64 h = std::max(height, 0), w = std::max(width, 0);
    for (SInt16 i = 0; i < levels; ++i) {
        if (i > 0) {
            // Level 0 carries no added border, so level 1 is half of it plus the pad on both
            // sides. Later levels take the border off before halving and put it back: (246 - 6) /
            // 2 + 6 = 126.
            h = (i == 1 ? h / 2 : (h - 2 * pad) / 2) + 2 * pad;
            w = (w - (i == 1 ? 0 : 2 * pad)) / 2 + 2 * pad;
        }
        pyramidValues += h * w;
    }
    const SInt64 pixels = SInt64(std::max(height, 0)) * std::max(width, 0);
    // Two image, two flow and one mask pyramid; one level's eleven working
    // maps (derivatives, snapshots, tensors, error, counters) and the
    // engine's temporary copy of a map.
    return 4 * (5 * pyramidValues + 12 * pixels);
}

bool OpticalFlowEstimator::EstimateFits(SInt32 height, SInt32 width, SInt16 windowWidth,
                                        SInt16 windowHeight) {
    // Tested first because the estimator keeps widths and heights in 16 bits; a longer side would
    // not survive the narrowing, however small the total.
    if (height < 0 || width < 0 || height > 32767 || width > 32767)
        return false;
    return EstimateBytes(height, width, windowWidth, windowHeight) <= kEstimateByteLimit;
}

OpticalFlowEstimator::OpticalFlowEstimator(Host* h, Float32Map* a, Float32Map* b, SInt16 ww,
                                           SInt16 wh, ProcessMap* m, UInt8 mode)
    : MotionEstimator(h, CheckedFrame(a, b, ww, wh), b, m, mode, PadFor(ww, wh)) {
    windowWidth = OddWindow(ww);
    windowHeight = OddWindow(wh);
    windowArea = SInt16(windowWidth * windowHeight);
    halfWidth = SInt16(windowWidth / 2);
    halfHeight = SInt16(windowHeight / 2);
    windowBefore = ShortPoint(halfHeight, halfWidth);
    // The reach before and after the centre, row first. For a side of 7 these are 3 and 4, so the
    // second is an exclusive end.
    windowAfter =
        ShortPoint(SInt16(halfHeight + (windowHeight & 1)), SInt16(halfWidth + (windowWidth & 1)));
    progressTotal = frameA->Height();

    // Measures the change in brightness against the distance of the common mean from the nearer
    // end of the scale. Means of 100 and 110 give 10 / 106, about 0.09, which counts as unchanged;
    // 100 and 120 give 20 / 111, about 0.18, which counts as changed. Means below 10 or above 246
    // are taken as changed outright.
    const float m2 = (meanA + meanB) * 0.5f;
    if (m2 < 10.0f || m2 > 246.0f)
        brightnessRatio = 1.0f;
    else if (m2 <= 128.0f)
        brightnessRatio = meanDifference / (m2 + 1.0f);
    else
        brightnessRatio = meanDifference / (256.0f - m2 + 1.0f);
    // A mean that is not a number (an empty frame) counts as changed.
    if (std::isnan(m2))
        brightnessRatio = 1.0f;
    brightnessChanged = brightnessRatio > 0.1f;

    if (pyramidA != nullptr && pyramidB != nullptr && frameA != nullptr && frameB != nullptr) {
        try {
            // The flow levels take the image levels' border, so one (row,
            // column) addresses both whatever the window.
            const SInt16 pad = pyramidA->Pad();
            flowXPyramid =
                new Pyramid<Float32Map>(host, pyramidA->LevelCount(), heightA, widthA, pad);
            flowYPyramid =
                new Pyramid<Float32Map>(host, pyramidA->LevelCount(), heightA, widthA, pad);
            velocity = Velocity();
            // Makes the weight table, which the settings above have not allocated yet.
            SetWindow(windowWidth, windowHeight);
        } catch (...) {
            // This class's destructor will not run after a throw here, so its own pyramids and
            // weights go now. The base is already complete, and its destructor releases the image
            // pyramids.
            Forget(flowXPyramid);
            Forget(flowYPyramid);
            delete[] windowWeights;
            windowWeights = nullptr;
            throw;
        }
    }
}

OpticalFlowEstimator::~OpticalFlowEstimator() {
    ReleaseLevelBuffers();
    Forget(flowXPyramid);
    Forget(flowYPyramid);
    delete[] windowWeights;
    windowWeights = nullptr;
}

void OpticalFlowEstimator::SetContrastScale(float s) {
    // A scale of 1/16384 or less, zero and negative values included, is replaced by about 16384
    // (0x3fffffff in 16.16). The test also sends a value that is not a number there.
    contrastScale = s > 1.0f / 16384.0f ? s : FixedToFloat(0x3fffffff);
}

Float32Map* OpticalFlowEstimator::GetFlowX() const {
    return flowXPyramid != nullptr ? flowXPyramid->GetLevel(0) : nullptr;
}

Float32Map* OpticalFlowEstimator::GetFlowY() const {
    return flowYPyramid != nullptr ? flowYPyramid->GetLevel(0) : nullptr;
}

void OpticalFlowEstimator::FillWindowWeights() {
    if (windowWeights == nullptr)
        return;
    // For a 7 x 7 window size is 5.25, a standard deviation of 2.625 pixels. The longer side sets
    // it, so the weights stay round in an oblong window.
    const float size = 0.75f * float(std::max(windowWidth, windowHeight));
    float sum = 0;
    const SInt16 hh = SInt16(windowHeight / 2), hw = SInt16(windowWidth / 2);
    for (SInt16 dy = SInt16(-hh); dy <= hh; ++dy)
        for (SInt16 dx = SInt16(-hw); dx <= hw; ++dx) {
            const float w = GaussianWeight(dy, dx, size);
            // Row by row, with the centre at (hh, hw). Odd sides make 2 * hh + 1 equal
            // windowHeight, so the loops fill the table exactly.
            windowWeights[(dy + hh) * windowWidth + (dx + hw)] = w;
            sum += w;
        }
    // Scales the weights to a sum of 1, so that window sums do not grow with the window's area.
    for (SInt32 i = 0; i < SInt32(windowWidth) * windowHeight; ++i)
        windowWeights[i] /= sum;
}

void OpticalFlowEstimator::SetWindow(SInt16 width, SInt16 height) {
    // The noise term is kept proportional to the window's area, so the old area must be read
    // before it is replaced. A term of 49 for 7 x 7 is 1 per pixel and becomes 25 for 5 x 5.
    const float perPixel = windowArea != 0 ? noiseTerm / float(windowArea) : 0.0f;
    windowWidth = OddWindow(width);
    windowHeight = OddWindow(height);
    windowArea = SInt16(windowWidth * windowHeight);
    halfWidth = SInt16(windowWidth / 2);
    halfHeight = SInt16(windowHeight / 2);
    windowBefore = ShortPoint(halfHeight, halfWidth);
    windowAfter =
        ShortPoint(SInt16(halfHeight + (windowHeight & 1)), SInt16(halfWidth + (windowWidth & 1)));
    SetNoiseTerm(float(windowArea) * perPixel);
    delete[] windowWeights;
    // Cleared before the allocation: if new throws, the later clean-up deletes null and not the
    // old table a second time.
    windowWeights = nullptr;
    windowWeights = new float[size_t(windowArea)];
    FillWindowWeights();
}

// Points flowX and flowY at the current level's maps in the flow pyramids and copies their values
// into the snapshots. AllocateLevelBuffers must have run first; without the snapshot maps nothing
// is copied.
void OpticalFlowEstimator::TakeFlowSnapshot() {
    flowX = flowXPyramid != nullptr ? flowXPyramid->GetLevel(level) : nullptr;
    flowY = flowYPyramid != nullptr ? flowYPyramid->GetLevel(level) : nullptr;
    if (flowX != nullptr && prevFlowX != nullptr)
        flowX->CopyTo(*prevFlowX);
    if (flowY != nullptr && prevFlowY != nullptr)
        flowY->CopyTo(*prevFlowY);
}

// Sets the limits, window, rectangle, derivatives and tensors for the level that Estimate has put
// in level, levelA and levelB. It writes into the working maps, so they must be allocated
// beforehand.
bool OpticalFlowEstimator::PrepareLevel() {
    widthA = SInt16(levelA->Width());
    heightA = SInt16(levelA->Height());
    maxX = SInt16(widthA - 1);
    maxY = SInt16(heightA - 1);
    widthB = SInt16(levelB->Width());
    heightB = SInt16(levelB->Height());

    if (pixelPasses != nullptr)
        std::memset(pixelPasses, 0, size_t(widthA) * size_t(heightA) * sizeof(SInt32));
    passCount = 0;
    stopFlag = false;

    // 1 at the coarsest level, growing by one with each finer level.
    const SInt16 levelsFromTop = SInt16(levelCount - level);
    if (levelsFromTop > 1) {
        // stepLimit is stored divided by the previous level's pass limit, so this restores the
        // whole step; passLimit must not change in between. The velocity limit doubles because a
        // displacement spans twice the pixels one level finer. With 5 levels and a step of 6, the
        // coarsest has velocity limit 6 and 3 passes of 2; the next has limit 12 and again 3
        // passes of 2.
        stepLimit = stepLimit * float(passLimit);
        velocityLimit = velocityLimit * 2.0f;
    } else {
        velocityLimit = stepLimit;
    }
    velocityLimitSquared = velocityLimit * velocityLimit;
    passLimit = SInt16(std::max(std::min<SInt32>(level, 3), 1));
    stepLimit = stepLimit / float(passLimit);
    stepLimitSquared = stepLimit * stepLimit;

    const SInt32 k = levelsFromTop;
    // The factor on the noise term is k * 4^k - k: 3, 30 and 189 for k of 1, 2 and 3. Stopping at
    // 4^15 keeps the power within 32 bits, and the product is formed unsigned so that wrapping is
    // defined.
    SInt32 power = 1;
    for (SInt32 i = 0; i < k && i < 15; ++i)
        power *= 4;
    minDeterminant = noiseTerm * float(SInt32(UInt32(k) * UInt32(power) - UInt32(k)));

    // The two finest levels shrink the window, each starting from the size the last one left: 7
    // becomes 5 at level 1 and 3 at level 0. This must come before the rectangle and the tensors,
    // which depend on the half sizes.
    if (level <= 1)
        SetWindow(SInt16(std::max(windowWidth / 2 + 1, 3)),
                  SInt16(std::max(windowHeight / 2 + 1, 3)));

    // With 100 rows and a window height of 5, top is 2 and bottom is 98, lowered to 97 for an odd
    // window.
    processRect =
        ShortRect(halfHeight, halfWidth, SInt16(heightA - halfHeight), SInt16(widthA - halfWidth));
    if (windowHeight & 1)
        processRect.bottom = SInt16(processRect.bottom - 1);
    if (windowWidth & 1)
        processRect.right = SInt16(processRect.right - 1);

    levelB->ComputeSpatialDerivatives(dxB, dyB);
    levelA->ComputeSpatialDerivatives(dxA, dyA);
    // Both window sums of a pixel read the same rows: one pass forms them.
    stopRequested =
        TensorRows(ShortPoint(processRect.top, processRect.left),
                   ShortPoint(processRect.bottom, processRect.right),
                   maskPyramid != nullptr ? maskPyramid->GetLevel(level) : nullptr, true);
    return true;
}

bool OpticalFlowEstimator::RunPass() {
    std::fill(std::begin(pixelInvTensor), std::end(pixelInvTensor), 0.0f);
    mismatch = Pair();
    try {
        if (maskPyramid != nullptr && maskMode != 0)
            return RunMaskedPass();
        return RunUnmaskedPass(ShortPoint(processRect.top, processRect.left),
                               ShortPoint(processRect.bottom, processRect.right));
    } catch (...) {
        // An exception during a pass is reported as an abort. Exceptions from the level's
        // allocation or preparation are not caught here and leave Estimate.
        return true;
    }
}

bool OpticalFlowEstimator::IsLevelDone() {
    return stopFlag || passCount >= passLimit;
}

bool OpticalFlowEstimator::LevelFits(SInt16 l) const {
    const Float32Map* u = flowXPyramid != nullptr ? flowXPyramid->GetLevel(l) : nullptr;
    if (u == nullptr)
        return false;
    const SInt32 rows = u->Height(), cols = u->Width();
    // These are the smallest sizes for which FinishLevel's row and column indices stay in the map:
    // H - 1 - 2 * windowHeight and W - 2 - windowWidth must not be negative. A 7 x 7 window needs
    // 15 rows and 9 columns.
    return rows >= 2 * SInt32(windowHeight) + 1 && cols >= SInt32(windowWidth) + 2 && rows >= 5 &&
           cols >= 5;
}

// Overwrites the level's unreliable edges with values from further in, then upsamples both flow
// maps into level l - 1. Returns true for failure: a missing pyramid, or a level outside 1 to
// levelCount - 1.
bool OpticalFlowEstimator::FinishLevel(SInt16 l) {
    if (flowXPyramid == nullptr || flowYPyramid == nullptr || l < 1 || l > levelCount - 1)
        return true;
    // A level too small for the border copies hands nothing down.
    if (!LevelFits(l))
        return false;
    for (Float32Map* m : {flowXPyramid->GetLevel(l), flowYPyramid->GetLevel(l)}) {
        const SInt32 H = m->Height(), W = m->Width();
        const size_t rowBytes = size_t(W) * sizeof(float);
        // For a height of 7, rows 0 to 6 take rows 3 to 9. Going upwards reads each source row
        // before it is overwritten. With a window height of 1 source and destination are the same
        // row, which memmove allows.
        for (SInt32 i = 0; i < windowHeight; ++i)
            std::memmove(m->MapLineStart(i), m->MapLineStart(halfHeight + i), rowBytes);
        // With 100 rows and a height of 7, rows 92 to 98 take rows 85 to 91. The last row is left
        // as it is, here and in the loop below.
        const SInt32 from = H - 1 - 2 * windowHeight, to = H - 1 - windowHeight;
        for (SInt32 i = 0; i < windowHeight; ++i)
            std::memmove(m->MapLineStart(to + i), m->MapLineStart(from + i), rowBytes);
        for (SInt32 r = 0; r <= H - 2; ++r) {
            float* row = m->MapLineStart(r);
            // For a width of 7, columns 0 to 7 take column 8; in a map 100 wide, columns 92 to 99
            // then take column 91.
            std::fill(row, row + windowWidth + 1, row[windowWidth + 1]);
            const float right = row[W - 2 - windowWidth];
            std::fill(row + (W - 1 - windowWidth), row + W, right);
        }
    }
    // Level 0 is final here when no pass runs on it: its 16.16 copy is
    // written by the same bands.
    const bool last = l == 1 && startLevel > 0;
    const bool wroteX = flowXPyramid->UpsampleLevel(l, last ? fixedX : nullptr, fixedKeepsFloat);
    const bool wroteY = flowYPyramid->UpsampleLevel(l, last ? fixedY : nullptr, fixedKeepsFloat);
    // Set only when both components were written, so a copy of one alone does not count.
    fixedWritten = last && wroteX && wroteY;
    return false;
}

// The mean squared difference between A's pixels and B at the positions the flow leads to.
// Positions outside B's inner area, or not a number, are left out of both sum and count. A result
// of 0 can therefore mean a perfect match or that nothing was compared.
float OpticalFlowEstimator::MatchError() {
    Float32Map* U = flowXPyramid != nullptr ? flowXPyramid->GetLevel(level) : nullptr;
    Float32Map* V = flowYPyramid != nullptr ? flowYPyramid->GetLevel(level) : nullptr;
    if (U == nullptr || V == nullptr || levelA == nullptr || levelB == nullptr)
        return 0.0f;
    const float xMax = float(levelB->Width() - 1), yMax = float(levelB->Height() - 1);
    const SInt32 rows = std::min({levelA->Height(), U->Height(), V->Height()});
    const SInt32 cols = std::min({levelA->Width(), U->Width(), V->Width()});
    float sum = 0;
    SInt32 count = 0;
    for (SInt32 r = 0; r < rows; ++r)
        for (SInt32 c = 0; c < cols; ++c) {
            const float x = U->MapValue(r, c) + float(c);
            const float y = V->MapValue(r, c) + float(r);
            if (x >= 1.0f && x < xMax && y >= 1.0f && y < yMax) {
                const float d = levelB->MapValue(y, x) - levelA->MapValue(r, c);
                sum += d * d;
                ++count;
            }
        }
    return count > 0 ? sum / float(count) : 0.0f;
}

void OpticalFlowEstimator::AllocateLevelBuffers() {
    const Float32Map* u = flowXPyramid != nullptr ? flowXPyramid->GetLevel(level) : levelA;
    const size_t counters = size_t(levelA->Width()) * size_t(levelA->Height());
    // The extra last counter is set to 0 here because PrepareLevel clears only width * height of
    // them.
    pixelPasses = new SInt32[counters + 1];
    pixelPasses[counters] = 0;
    // Must agree with the make calls below: two maps like levelB, six like levelA and two like the
    // flow level. Ten maps of 256 x 256 come to about 2.6 MB and share a block; ten of 128 x 128
    // stay below 1 MiB and are allocated singly.
    const size_t bytes =
        (2 * AlignedValues(*levelB) + 6 * AlignedValues(*levelA) + 2 * AlignedValues(*u)) *
        sizeof(float);
    if (bytes >= kSharedLevelBytes)
        levelBlock = zkt_virtual_alloc_to_overwrite(bytes);
    // Each map in the shared block, else in a block of its own.
    float* next = static_cast<float*>(levelBlock);
    auto make = [&](const Float32Map& like, bool toOverwrite) {
        return next != nullptr ? NewLevelMapIn(host, like, next)
                               : NewLevelMap(host, like, toOverwrite);
    };
    dxB = make(*levelB, false);
    dyB = make(*levelB, false);
    dxA = make(*levelA, false);
    dyA = make(*levelA, false);
    // The derivatives leave their end rows alone: zeros, as in a map of
    // their own. The snapshots are copied whole before a pass reads them,
    // the tensor and error maps are set to zeros as their sums begin, and
    // the counters too: none needs zeros here.
    if (next != nullptr)
        for (Float32Map* m : {dxB, dyB, dxA, dyA})
            m->Set(0.0f);
    prevFlowX = make(*u, true);
    prevFlowY = make(*u, true);
    invTensorA = make(*levelA, true);
    invTensorB = make(*levelA, true);
    invTensorC = make(*levelA, true);
    zeroMotionError = make(*levelA, true);
}

// Also works on a partly allocated level, since pointers not yet set are null. The maps go before
// the block their values lie in, and VirtualFree requires a size of 0 with MEM_RELEASE.
void OpticalFlowEstimator::ReleaseLevelBuffers() {
    Forget(dxB);
    Forget(dyB);
    Forget(dxA);
    Forget(dyA);
    Forget(prevFlowX);
    Forget(prevFlowY);
    Forget(invTensorA);
    Forget(invTensorB);
    Forget(invTensorC);
    Forget(zeroMotionError);
    delete[] pixelPasses;
    pixelPasses = nullptr;
    if (levelBlock != nullptr)
        VirtualFree(levelBlock, 0, MEM_RELEASE);
    levelBlock = nullptr;
}

bool OpticalFlowEstimator::Estimate() {
    // Read before PrepareLevel replaces heightA with a level's height. For 480 rows and a start
    // level of 1 the total is 2400 >> 1 = 1200; the clamp keeps the shift count valid.
    progressTotal = SInt32((5 * SInt32(heightA)) >> std::clamp<SInt32>(startLevel, 0, 31));
    bool aborted = false, failed = false;
    fixedWritten = false;
    for (SInt32 i = 0; i < levelCount && !aborted && !failed; ++i) {
        level = SInt16(levelCount - 1 - i);
        // Levels finer than startLevel get no passes, only the field handed down. With 5 levels
        // and a start level of 2, passes run on 4, 3 and 2, and FinishLevel(1) fills level 0.
        if (level >= startLevel) {
            levelA = pyramidA->GetLevel(level);
            levelB = pyramidB->GetLevel(level);
            try {
                AllocateLevelBuffers();
                PrepareLevel();
                TakeFlowSnapshot();
                aborted = stopRequested;
                // A level too small for its window keeps its field.
                const bool fits = LevelFits(level);
                while (fits && !aborted && !IsLevelDone()) {
                    aborted = RunPass();
                    // Runs after every pass, so the next one does not start from stale borders; it
                    // does nothing at level 0.
                    ReplicateFlowBorders(level);
                    ++passCount;
                }
                if (level > 0 && !aborted)
                    failed = FinishLevel(level);
            } catch (...) {
                // Frees the level's maps before passing the exception on, so a later call starts
                // with null pointers.
                ReleaseLevelBuffers();
                throw;
            }
            ReleaseLevelBuffers();
        } else if (level > 0) {
            failed = FinishLevel(level);
        }
    }
    return aborted || failed;
}

// Spreads the flow at the inner edge of the processed area out to the map's borders. With 120
// rows, pad 3 and a 7 x 7 window, rows 0 to 5 take row 6 and rows 114 to 119 take row 113.
void OpticalFlowEstimator::ReplicateFlowBorders(SInt16 l) {
    if (flowXPyramid == nullptr || flowYPyramid == nullptr || l <= 0)
        return;
    const SInt32 p = flowXPyramid->Pad();
    const SInt32 top = processRect.top, left = processRect.left;
    const SInt32 bottom = processRect.bottom, right = processRect.right;
    for (Float32Map* m : {flowXPyramid->GetLevel(l), flowYPyramid->GetLevel(l)}) {
        if (m == nullptr)
            continue;
        const SInt32 W = m->Width(), H = m->Height();
        // Frames too small for the rectangle keep their borders.
        if (left + p >= W || right - p - 1 < 0 || top + p >= H || bottom - p < 0 || bottom - p >= H)
            continue;
        // Columns are filled in every row first; the row copies below then carry finished rows,
        // corners included.
        for (SInt32 r = 0; r < H; ++r) {
            float* row = m->MapLineStart(r);
            std::fill(row, row + (left + p), row[left + p]);
            const float edge = row[right - p - 1];
            std::fill(row + std::max<SInt32>(right - p, 0), row + W, edge);
        }
        const size_t rowBytes = size_t(W) * sizeof(float);
        for (SInt32 r = 0; r < top + p; ++r)
            std::memcpy(m->MapLineStart(r), m->MapLineStart(top + p), rowBytes);
        for (SInt32 r = bottom - p + 1; r < H; ++r)
            std::memcpy(m->MapLineStart(r), m->MapLineStart(bottom - p), rowBytes);
    }
}

bool OpticalFlowEstimator::ReportRow() {
    // The row is counted even without a host, in which case the answer is false and the work goes
    // on.
    ++progressCount;
    return host != nullptr && host->ProgressReport(progressCount, progressTotal);
}

ZKT_END_NAMESPACE
