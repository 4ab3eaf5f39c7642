/*
 * Stateless helpers for ray bursts; only the trace depends on a global switch.
 */
#include "RayHelpers.h"

#include "jobs/LensFlareTestParms.h"
#include "render/lightrays/GradientTextures.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

ZKT_BEGIN_NAMESPACE

int SpreadBlurQualityValue(int quality) {
    static const int kValues[] = {50, 28, 14, 8, 4, 1};
    return quality >= 0 && quality < 6 ? kValues[quality] : 0;
}

// Stays within 0.5 to 1 and repeats about every 62.8 of x.
float RayIntensityWave(float x) {
    return float(0.75 + 0.25 * std::cos(0.1 * double(x)));
}

void NormalizeRayIntensities(SingleRay* rays, int count) {
    long double total = 0;
    for (int i = 0; i < count; ++i)
        total += (long double)rays[i].intensity * rays[i].intensity;
    if (total == 0)
        return;
    // Intensities 3 and 4 sum to 25 squared, so s is 5 and they become 0.6 and 0.8.
    const float s = float(std::sqrt(total));
    for (int i = 0; i < count; ++i)
        rays[i].intensity /= s;
    RayTrace("Sum = %f\n", double(s));
}

void RayTrace(const char* format, ...) {
    if (!gLensFlareTraceOn.load(std::memory_order_relaxed))
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

ZKT_END_NAMESPACE
