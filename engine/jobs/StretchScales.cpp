/*
 * Turns one signed stretch into two scales, of which only one leaves 1 before the aspect
 * correction; -5 gives a yScale of 1.5.
 */
#include "StretchScales.h"

#include "Host.h"

ZKT_BEGIN_NAMESPACE

void ConvertStretch(float stretch, float& xScale, float& yScale, Host* host) {
    xScale = 1.0f;
    yScale = 1.0f;
    if (stretch > 0)
        xScale = 1.0f + 0.1f * stretch;
    else
        yScale = 1.0f - 0.1f * stretch;
    const float aspect = host != nullptr ? host->GetPixelAspect() : 1.0f;
    xScale = xScale * (1.0f / aspect);
}

ZKT_END_NAMESPACE
