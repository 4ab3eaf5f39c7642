/*
 * Draws one wipe from two stripe patterns that differ only in the parameter block they read.
 * MakeDistanceTables has to run first, as it prepares both sets and this renderer's own width;
 * RenderLine then takes a distance from each active set, keeps one and passes it to OutputPixel.
 * Each set measures against its own width, so distances are compared relative to that width and
 * then moved to this renderer's.
 */
#include "CrissCrossWipeRenderer.h"

#include "foundation/FloatToInt.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

CrissCrossWipeRenderer::CrissCrossWipeRenderer(
    Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground, const PixWorld& destination,
    const PixWorld& influence, ChannelProcessMap* texture, const PixWorld* background,
    CompositeDataBlock* composite)
    : GeometricWipeRenderer(host, keyFrame, foreground, destination, influence, texture, nullptr,
                            background, composite) {
    fAngleSteps = 1;
    fHasVariance = false;
    fCombine = UInt8(GetOption(kCombine));
    // A single-stripes mode turns the other set off, so one set at least is on in every mode. Both
    // are built regardless, because MakeDistanceTables uses both.
    fSet1On = fCombine != kStripes2;
    fSet2On = fCombine != kStripes1;
    fUnion = fCombine != kIntersect;
    // A failed second set leaves the first to the unique pointer.
    fSet1 = std::make_unique<LinearWipeRenderer>(host, keyFrame, foreground, destination, influence,
                                                 texture, nullptr, background, composite,
                                                 kLinearWipeStripes, 0);
    fSet2 = std::make_unique<LinearWipeRenderer>(host, keyFrame, foreground, destination, influence,
                                                 texture, nullptr, background, composite,
                                                 kLinearWipeStripes, linearparams::kSetOffset);
}

CrissCrossWipeRenderer::~CrissCrossWipeRenderer() {
    CleanUp();
}

void CrissCrossWipeRenderer::CleanUp() {
    fSet1.reset();
    fSet2.reset();
}

void CrissCrossWipeRenderer::MakeDistanceTables() {
    const UInt32 n = fSet1->GetNumStripes();
    fScalePercent = GetParam(linearparams::kWipeAmount) / float(n);
    fBorderScale = 0.35f;
    fSoftness = 0.35f * GetParam(linearparams::kSoftness) / 100.0f;
    fSoftnessWidth = fSoftness * fWidthSq;
    // With a wipe amount of 50 and 10 stripes, fScalePercent is 5; for an fWidthSq of 400, w is 20
    // and fWidth24 is 5120 in 24.8.
    const float w = fScalePercent * fWidthSq / 100.0f;
    fWidth24 = TruncToSInt32(w * 256.0f);
    InitializeWipeBorders(w);
    for (LinearWipeRenderer* set : {fSet1.get(), fSet2.get()}) {
        set->MakeDistanceTables();
        set->MakeOutputLookupTable();
    }
    fInnerTable = std::make_unique<DistanceTable>(3, 1, w - fSoftnessWidth / 2.0f);
    fOuterTable = std::make_unique<DistanceTable>(3, 1, w + fSoftnessWidth / 2.0f);
    ListDistanceTables();
    MakeRotatedDistanceArrays();
    // Saved before the next loop, whose blend starts from the initial values; unsaved they would
    // still be zero.
    for (DistanceTable* table : fDistanceTables)
        table->SetInitialValues();
    for (DistanceTable* table : fDistanceTables)
        table->RotateScaleAndMakeLookupTable(0, fVarianceBlend, fScale, fScalePercent,
                                             fSquaredMode);
}

SInt32 CrissCrossWipeRenderer::ComputeIndex(SInt32 column, const WipeLine& line, SInt32 row,
                                            SInt32& value, UInt32* which) const {
    SInt32 index1 = 0, index2 = 0;
    int64_t r1 = 0, r2 = 0;
    SInt32 v, p;
    if (fSet1On) {
        index1 = SInt32(fSet1->ComputeRawOutput(column, line, row, v, p));
        r1 = int64_t(v) - fSet1->GetWidth24();
    }
    if (fSet2On) {
        index2 = SInt32(fSet2->ComputeRawOutput(column, line, row, v, p));
        r2 = int64_t(v) - fSet2->GetWidth24();
    }
    // With both sets on, a union takes the smaller relative distance and an intersection the
    // larger; a tie goes to set 1. For r1 = -300, r2 = 200 and fWidth24 = 5120, a union gives 4820
    // from set 1, an intersection 5320 from set 2.
    bool second;
    if (fSet1On != fSet2On)
        second = fSet2On;
    else
        second = fUnion ? r2 < r1 : r2 > r1;
    if (which != nullptr)
        *which = second ? 1 : 0;
    const int64_t d = (second ? r2 : r1) + fWidth24;
    // The sum is formed in 64 bits and clamped, so an extreme distance saturates instead of
    // changing sign.
    value = SInt32(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
    return second ? index2 : index1;
}

void CrissCrossWipeRenderer::RenderLine(SInt32 row) {
    const WipeLine line = BeginLine(row);
    for (UInt32 c = 0; c < fWidth; ++c) {
        SInt32 value;
        const SInt32 index = ComputeIndex(SInt32(c), line, row, value, nullptr);
        OutputPixel(line, c, index, value, 0, false);
    }
}

ZKT_END_NAMESPACE
