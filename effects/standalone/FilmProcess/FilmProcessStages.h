// Film Process's frame stages: the tone stages over whole frames, the
// highlight and shadow lens mists, and film tinting with the warm/cool
// balance, each in the Faster form on integer images and the Smoother form
// on float buffers.
#pragma once

#include "FilmProcessTone.h"
#include "ZktConfig.h"
#include "image/PixWorld.h"
#include "image/PixelBuffer.h"

ZKT_BEGIN_NAMESPACE

class Host;
class ProgressReporter;

namespace filmprocess {

using FloatFrame = PixelBuffer<PixFloat>;

// What the blurs of the mists need of the effect.
struct StageContext {
    SInt32 width = 0;
    SInt32 height = 0;
    ProgressReporter* progress = nullptr;
    Host* host = nullptr;
};

void PreProcess(const StageContext& c, const PixWorld& dst, const PixWorld& src,
                const ToneCurve& curve);
void PreProcess(const StageContext& c, FloatFrame& dst, const PixWorld& src,
                const ToneCurve& curve);
void PostProcess(const StageContext& c, const PixWorld& dst, const ToneCurve& curve);
void PostProcess(const StageContext& c, const PixWorld& dst, const FloatFrame& src,
                 const ToneCurve& curve);
void CopyBufferToWorld(const StageContext& c, const PixWorld& dst, const FloatFrame& src);

struct Mist {
    float amount = 0.0f;
    float spread = 0.0f;
    float threshold = 0.5f;
};

void HighlightMist(const StageContext& c, const PixWorld& dst, const PixWorld& copy,
                   const Mist& mist);
void HighlightMist(const StageContext& c, FloatFrame& dst, FloatFrame& copy, const Mist& mist);
void ShadowMist(const StageContext& c, const PixWorld& dst, const PixWorld& copy, const Mist& mist);
void ShadowMist(const StageContext& c, FloatFrame& dst, FloatFrame& copy, const Mist& mist);
// Rows in bands on host's queue where it has one.
void AddMistFloat(FloatFrame& image, FloatFrame& mist, SInt32 width, SInt32 height,
                  Host* host = nullptr);
void OverMistFloat(FloatFrame& image, const FloatFrame& mist, SInt32 width, SInt32 height,
                   Host* host = nullptr);

struct Tints {
    float overall = 0.0f;
    EnginePixel overallColour{};
    float highlight = 0.0f;
    EnginePixel highlightColour{};
    float highlightThreshold = 0.5f;
    float shadow = 0.0f;
    EnginePixel shadowColour{};
    float shadowThreshold = 0.5f;
    float balance = 0.0f;
    float hue = 0.0f;
};

void FilmTint(const StageContext& c, const PixWorld& dst, const Tints& t);
void FilmTint(const StageContext& c, FloatFrame& dst, const Tints& t);
// The caller sets the three exponents to 1 first.
void WarmCoolGammas(float balance, float hue, float* red, float* green, float* blue);

// A tint ramp's slope, 255 / span in 16.16 (with 255 x 255 taken as 65536,
// so one index step weighs about 255 / span / 65536 of the full tint),
// saturated to 0..2^31 - 1 where the ramp is empty or very short.
int64_t TintRampSlope(double span);

} // namespace filmprocess

ZKT_END_NAMESPACE
