#include "CartesianLightRayMap.h"

#include "foundation/LookupTables.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/LineGroup.h"
#include "platform/ProcessTimer.h"

#include <algorithm>
#include <cmath>
#include <memory>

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
        LineGroupSetup(kQuadrants * kMinSequenceLines, kQuadrants, 0);
    }
    void Run(BankQueue* queue, CartesianLightMapTask* tasks) const {
        RunBands(queue, kNoAbortPolling,
                 [tasks](SInt32 band, SInt32, SInt32) { tasks[band].Process(); });
    }
};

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
        mLightMap = mScanMap;
        if (colorSource != nullptr && colorSource->GetImage() != nullptr) {
            mColorMap.Size(UInt32(mHeight + 1), UInt32(mWidth + 1));
            const SInt32 rows = colorSource->Height();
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
            mColumnDist2[x] = mColumnDist[x] * mColumnDist[x] / (mStretchX * mStretchX);
        }
        for (long y = 0; y <= mHeight; ++y) {
            mRowDist[y] = std::fabs(float(y) - mCenterY);
            if (fields)
                mRowDist[y] *= 2.0f;
            mRowDist2[y] = mRowDist[y] * mRowDist[y] / (mStretchY * mStretchY);
        }
    } catch (...) {
        delete mScanMap;
        mScanMap = nullptr;
        mLightMap = nullptr;
        throw;
    }
}

CartesianLightRayMap::~CartesianLightRayMap() {
    delete mScanMap;
    mLightMap = nullptr;
}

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
    if (GetOption(kColor) == kColorViewSource)
        return false;

    CenterLines(mCenterY, mDestination->Height(), mCenterRowA, mCenterRowB);
    CenterLines(mCenterX, mDestination->Width(), mCenterColL, mCenterColR);
    ComputeCenterRows();

    if (gLensFlareTestParms[0] != 0) {
        for (long row = mCenterRowA - 1; row >= 0; --row) {
            ComputeLine(row, mCenterRowA);
            mCenterRowA = row;
            if (row % kPollRows == 0 && Stops())
                break;
        }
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
        for (long row = mCenterRowA - 1; row >= 0; --row)
            ComputeCenterColumns(row, row + 1);
        for (long row = mCenterRowB + 1; row <= mHeight; ++row)
            ComputeCenterColumns(row, row - 1);
        CartesianLightMapTask tasks[kQuadrants] = {{this, 0}, {this, 1}, {this, 2}, {this, 3}};
        QuadrantBands(host).Run(host->GetBankQueue(), tasks);
    }
    timer.reset();
    const bool stop = host->ProgressReport(0, 0);
    return mAborted || stop;
}

bool CartesianLightRayMap::Stops() {
    if (GetHost()->ProgressReport(0, 0))
        mAborted = true;
    return mAborted;
}

bool CartesianLightRayMap::ComputeQuadrant(UInt8 quadrant) {
    const bool above = quadrant < 2;
    const bool left = quadrant == 0 || quadrant == 2;
    const long first = above ? mCenterRowA - 1 : mCenterRowB + 1;
    const long step = above ? -1 : 1;
    for (long row = first; above ? row >= 0 : row <= mHeight; row += step) {
        const long toward = row - step;
        if (left) {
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

void CartesianLightRayMap::ComputeCenterColumns(long row, long towardRow) {
    PropagateFromRow(row, towardRow, mCenterColL, mCenterColR);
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
    ComputeCenterColumns(row, towardRow);
    for (long col = mCenterColL - 1; col >= 0; --col)
        PropagateFromCorner(row, towardRow, col, col + 1, true);
    for (long col = mCenterColR + 1; col <= mWidth; ++col)
        PropagateFromCorner(row, towardRow, col, col - 1, true);
}

ZKT_END_NAMESPACE
