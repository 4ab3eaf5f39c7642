#include "SpotLight.h"

#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/resampling/DistortionMap.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

SpotLight::SpotLight(Host* host, const PixWorld& source, const PixWorld& dest, LightApplyDataBlock&,
                     ProcessMap* lightMap)
    : HostDependent(host), SpotLightConic(host != nullptr && host->GetFieldRendering(),
                                          std::max<SInt32>(dest.Height(), 0)),
      EdgeLight(source, dest), fWidth(std::max<SInt32>(dest.Width(), 0)),
      fHeight(std::max<SInt32>(dest.Height(), 0)), fLightMap(lightMap), fSource(&source),
      fDest(&dest) {
    std::fill(lineLeft.get(), lineLeft.get() + fHeight + 1, fWidth);
}

SpotLight::~SpotLight() {
    CleanUp();
}

void SpotLight::CleanUp() {}

void SpotLight::SetHost(Host* host) {
    HostDependent::SetHost(host);
}

void SpotLight::MakeGelLine(EnginePixel*, SInt32) {}
void SpotLight::MakeLightValues(SInt32, UInt32*, UInt32*) {}

void SpotLight::SetLightLimit(SInt32 row, SInt32 left, SInt32 right) {
    if (row < 0 || row >= fHeight)
        return;
    const size_t i = size_t(row);
    if (left < right) {
        lineLit[i] = true;
        lineLeft[i] = left;
        lineRight[i] = right;
    } else {
        lineLit[i] = false;
        lineLeft[i] = fWidth;
    }
}

void SpotLight::CopyLightLimits(const bool* lit, const SInt32* left, const SInt32* right) {
    std::copy(lit, lit + fHeight, lineLit.get());
    std::copy(left, left + fHeight, lineLeft.get());
    std::copy(right, right + fHeight, lineRight.get());
}

ZKT_END_NAMESPACE
