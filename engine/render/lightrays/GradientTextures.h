// The gradient fills of the ray, star and glow outlines: creators of
// radial, pen and centre gradient records, the respacing of a radial
// record's stops, the intensity of a ray colour, the colour order of the
// three-colour ray schemes and the developer trace of a record. Every
// creator returns a new block the caller owns (LPath::SetTexture takes it
// over; DisposeTexture frees it).
#pragma once

#include "ZktConfig.h"
#include "foundation/FixedMath.h"
#include "foundation/Geometry2D.h"
#include "HSVColor.h"
#include "foundation/PixTypes.h"
#include "render/paths/TFixedTexture.h"

#include <string>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

// One ray as the rays effects lay it out; the creators read its colours
// and centre width.
struct SingleRay {
    FixedPoint origin;
    float angle = 0;     // radians
    float thickness = 0; // angular width, radians
    float length = 0;    // pixels
    float intensity = 1;
    float insideIntensity = 1;
    float outsideIntensity = 1;
    float gradientRadius = 0; // pixels
    EnginePixel insideColor;
    EnginePixel outsideColor;
    float centerWidth = 0; // 0..1
    long splitIndex = 0;
};

enum SplitGradientType : UInt8 {
    eSplitFaded = 0,
    eSplitLoop = 1,
    eSplitLoopBackAndForth = 2,
    eSplitLoopBFOpaque = 3
};

// Which of three colours takes each of three roles; 0..29.
typedef UInt8 ThreeColorOrder;

// fade is held to 0..1.
TFixedTexture* CreateFadedGradient(const FixedPoint* center, Fixed length, float fade,
                                   const EnginePixel& color);
TFixedTexture* CreateSuperimposed2ColorGradient(const FixedPoint* center, Fixed length,
                                                const EnginePixel& inner, const EnginePixel& outer,
                                                float extent, float core);
// count evenly spaced stops from the colours; count 1 gives one stop at 0,
// 0 or less none.
TFixedTexture* CreateRadialGradient(const FixedPoint* center, Fixed length, int count,
                                    const EnginePixel* colors);
TFixedTexture* CreatePenGradient(int count, const EnginePixel* colors);
// The colours as arguments; count is held to the number given.
template <class... Colors>
using AllPixels = std::enable_if_t<(std::is_same<Colors, EnginePixel>::value && ...)>;
template <class... Colors, class = AllPixels<Colors...>>
TFixedTexture* CreateRadialGradient(const FixedPoint* center, Fixed length, int count,
                                    const Colors&... colors) {
    const EnginePixel list[] = {colors..., EnginePixel()};
    const int given = int(sizeof...(Colors));
    return CreateRadialGradient(center, length, count < given ? count : given, list);
}
template <class... Colors, class = AllPixels<Colors...>>
TFixedTexture* CreatePenGradient(int count, const Colors&... colors) {
    const EnginePixel list[] = {colors..., EnginePixel()};
    const int given = int(sizeof...(Colors));
    return CreatePenGradient(count < given ? count : given, list);
}

TFixedTexture* CreateSplitRadialGradient(const FixedPoint* center, Fixed length, EnginePixel inside,
                                         EnginePixel outside, float centerWidth, float bands,
                                         float splitWidth, float splitHardness,
                                         SplitGradientType type, float fadeSwitch, float fade);
TFixedTexture* CreatePenGradient(const SingleRay& ray, bool hollow, float fade);
TFixedTexture* CreatePenGradient(const EnginePixel& inside, const EnginePixel& outside,
                                 float centerWidth, bool hollow, float fade);
TFixedTexture* CreateCenterGradient(const FixedPoint* center, const SingleRay& ray, bool hollow,
                                    float fade);
TFixedTexture* CreateCenterGradient(const FixedPoint* center, const EnginePixel& inside,
                                    const EnginePixel& outside, float centerWidth, bool hollow,
                                    float fade);

// Spreads the stops of a radial record over the outer part of its radius;
// other kinds and empty records are left alone.
void DistributeSpectrumStops(TFixedTexture* texture, float spread);

// Applies an intensity in percent: up to full alpha it scales the alpha,
// beyond it brightens the colour. normalize first raises the colour to
// full value and scales the percent by the value it had.
void ScaleColor(EnginePixel& color, float percent, bool normalize);

// The colour (0..2) of a role (0..2) under an order, or -1 for none.
int GetColorIndex(int role, ThreeColorOrder order);

// The colour of stop i of a split radial gradient at position x.
EnginePixel SplitStopColor(EnginePixel inside, EnginePixel outside, unsigned i, float x,
                           SplitGradientType type);

// The trace text of a record: a header line with the kind's own fields,
// then one line a stop.
std::string GradientTraceText(const TFixedTexture* texture);
// Sends the text to the debug trace while the trace switch is on, or when
// forced.
void TRACEGradient(const TFixedTexture* texture, bool force);

// A pixel as the path library packs a stop colour, and back.
TPackedColor PackStopColor(const EnginePixel& color);
EnginePixel UnpackStopColor(TPackedColor color);

ZKT_END_NAMESPACE
