/*
 * Keeps, for each destination line, whether it is lit and which columns receive light. The
 * constructor sizes three parallel arrays to the destination's height; the setters then change one
 * line or replace them all, and the inline getters index them unchecked.
 */
#include "SpotLight.h"

#include "image/PixWorld.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

SpotLight::SpotLight(Host* host, const PixWorld& source, const PixWorld& destination)
    : HostDependent(host), EdgeLight(source, destination),
      fWidth(std::max<SInt32>(destination.Width(), 0)),
      fLineCount(std::max<SInt32>(destination.Height(), 0)) {
    const size_t n = size_t(fLineCount);
    fLineLit.reset(new bool[n]());
    fLineLeft.reset(new SInt32[n]);
    fLineRight.reset(new SInt32[n]());
    std::fill(fLineLeft.get(), fLineLeft.get() + n, fWidth);
}

SpotLight::~SpotLight() = default;

void SpotLight::SetLightLimit(SInt32 line, SInt32 left, SInt32 right) {
    if (line < 0 || line >= fLineCount)
        return;
    const size_t i = size_t(line);
    // With width 100, the range 20 to 20 is empty: the line goes unlit and left becomes 100.
    if (left < right) {
        fLineLit[i] = true;
        fLineLeft[i] = left;
        fLineRight[i] = right;
    } else {
        fLineLit[i] = false;
        fLineLeft[i] = fWidth;
    }
}

// Each input array must hold at least fLineCount entries.
void SpotLight::CopyLightLimits(const bool* used, const SInt32* start, const SInt32* end) {
    std::copy(used, used + fLineCount, fLineLit.get());
    std::copy(start, start + fLineCount, fLineLeft.get());
    std::copy(end, end + fLineCount, fLineRight.get());
}

ZKT_END_NAMESPACE
