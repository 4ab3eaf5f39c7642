/*
 * Builds the image pyramids of two frames and of an optional mask, takes the frames' mean values,
 * and gives default answers for the steps of a coarse-to-fine estimate. Frame A's pyramid settles
 * the level count and the others are built with the same one, so a single level index fits them
 * all. The step methods here do no estimating: Estimate returns true, which stands for failure,
 * until a derived class overrides it.
 */
#include "MotionEstimator.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

template <class T> void Forget(T*& p) {
    delete p;
    p = nullptr;
}

// The mean over r, or over the whole map when r holds no element (frames
// smaller than the inset).
float MeanOver(const Float32Map& m, ShortRect r) {
    const float mean = m.Mean(r);
    return std::isnan(mean) ? m.Mean() : mean;
}

} // namespace

MotionEstimator::MotionEstimator(Host* h, Float32Map* a, Float32Map* b, ProcessMap* m, UInt8 mode,
                                 SInt16 pad)
    : frameA(a), frameB(b), mask(m) {
    widthA = SInt16(frameA->Width());
    heightA = SInt16(frameA->Height());
    widthB = SInt16(frameB->Width());
    heightB = SInt16(frameB->Height());
    host = h;
    flowPad = std::min<SInt16>(2, pad);
    maskMode = mode;
    try {
        // The frames are read only while the estimator lives: they are the
        // pyramids' level 0.
        pyramidA = new Pyramid<Float32Map>(host, pad, frameA, Pyramid<Float32Map>::BorrowBase());
        levelCount = pyramidA->LevelCount();
        const SInt32 border = 2 * SInt32(pad);
        // The corners are given as top, left, bottom, right: with pad 3, a 480 x 640 frame is
        // averaged from row 6, column 6 to row 474, column 634.
        const ShortRect stats{SInt16(border), SInt16(border), SInt16(heightA - border),
                              SInt16(widthA - border)};
        meanA = MeanOver(*frameA, stats);
        meanB = MeanOver(*frameB, stats);
        meanDifference = std::fabs(meanA - meanB);
        // Written as a negated test so that a difference that is not a number also becomes 0.001.
        if (!(meanDifference > 1.0f))
            meanDifference = 0.001f;
        pyramidB = new Pyramid<Float32Map>(host, levelCount, pad, frameB,
                                           Pyramid<Float32Map>::BorrowBase());
        if (mask != nullptr && maskMode != 0)
            maskPyramid = new Pyramid<ProcessMap>(host, levelCount, pad, mask);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the pyramids made so far are
        // deleted here.
        ReleasePyramids();
        throw;
    }
}

MotionEstimator::~MotionEstimator() {
    MotionEstimator::ReleasePyramids();
}

bool MotionEstimator::PrepareLevel() {
    return true;
}

bool MotionEstimator::RunPass() {
    return true;
}

bool MotionEstimator::IsLevelDone() {
    return stopFlag;
}

bool MotionEstimator::Estimate() {
    return true;
}

bool MotionEstimator::IsInsideA(Vector2& p) {
    return IsInsideA(p.x, p.y);
}

bool MotionEstimator::IsInsideA(float x, float y) {
    // Here y grows upwards while rows grow downwards, hence the subtraction. Both bounds are
    // strict: in a frame 10 wide, columns 1 and 9 are already outside.
    const float column = x + originA.x;
    const float row = originA.y - y;
    return 1.0f < column && column < float(widthA - 1) && 1.0f < row && row < float(heightA - 1);
}

bool MotionEstimator::IsInsideB(Vector2& p) {
    return IsInsideB(p.x, p.y);
}

bool MotionEstimator::IsInsideB(float x, float y) {
    const float column = x + originB.x;
    const float row = originB.y - y;
    return 1.0f < column && column < float(widthB - 1) && 1.0f < row && row < float(heightB - 1);
}

bool MotionEstimator::AcceptSample(SInt32, SInt32) {
    return true;
}

float MotionEstimator::MatchError() {
    return regionRect.Height() * regionRect.Width();
}

Vector2 MotionEstimator::GetShift() {
    return shift;
}

void MotionEstimator::ReleasePyramids() {
    Forget(pyramidB);
    Forget(pyramidA);
    Forget(maskPyramid);
}

ZKT_END_NAMESPACE
