#include "RayBurstRenderer.h"

#include "RayBurst.h"
#include "RaysParams.h"
#include "foundation/FloatToInt.h"
#include "jobs/Host.h"

ZKT_BEGIN_NAMESPACE

using namespace rays;

RayBurstRenderer::RayBurstRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                                   const PixWorld& destination)
    : BaseRenderer(host, *keyFrame), LensFilterSupport(host, keyFrame, source.Box()),
      fDestination(destination), fSource(source) {
    fCompositeOrder = CompositeOrderFromChoice(int(GetOption(kCompositeOrderID)), true);
    const float width = float(destination.Width());
    const float unit = width / 100.0f * (host ? host->GetPixelAspect() : 1.0f);
    fBlurAmount = GetParam(kBlurID) * width;
    fFinalApplyMode = SInt32(GetOption(kFinalApplyModeID));
    fBursts[0] = std::make_unique<RayBurst>(host, *keyFrame, 0, width, unit, this);
    fRenderMatteOnly = GetOption(kRenderMatteOnlyID) != 0 && GetOption(kFocusMatteOnID) != 0;
    RayBurstRenderer::SetupVariances();
}

RayBurstRenderer::~RayBurstRenderer() = default;

void RayBurstRenderer::SetupVariances() {
    for (UInt32 g = 0; g < kVarianceGroups; ++g) {
        const UInt32 group = g * kSubIndexStep;
        for (UInt32 j = 0; j < kVarianceSlots; ++j) {
            const UInt32 slot = (3 * g + j) * kSubIndexStep;
            RayVariance& v = fVariances[g][j];
            v.fAmount = GetParam(kVarianceAmountID + slot) / 100.0f;
            if (GetOption(kVarianceOnID + group) == 0)
                v.fAmount = 0.0f;
            if (v.IsOn()) {
                v.fDestination = UInt8(GetOption(kVarianceDestinationID + slot));
                v.Initialize(VarianceType(GetOption(kVarianceTypeID + group)),
                             GetParam(kVarianceSeedID + group), GetParam(kVarianceStartID + group),
                             RoundHalfAwayToSInt32(GetParam(kVarianceSkipID + slot)));
            }
            v.fEnabled[0] = 1;
        }
    }
}

float RayBurstRenderer::SumVariances(UInt8 selector, unsigned long burstIndex) {
    float sum = 0.0f;
    for (auto& group : fVariances)
        for (RayVariance& v : group)
            sum += v.NextValue(selector, burstIndex);
    return sum;
}

float RayBurstRenderer::SumVariancesFromOne(UInt8 selector, unsigned long burstIndex) {
    float sum = 1.0f;
    for (auto& group : fVariances)
        for (RayVariance& v : group)
            sum += v.NextValue(selector, burstIndex);
    return sum;
}

ZKT_END_NAMESPACE
