// The engine's multi-stop colour gradient: up to eight colours spread
// between a black and a white point, interpolated in RGB, HSL or HSV and
// baked into a colour table. Everything that colours by a gradient looks
// the colour up in that table, so all the floating-point colour work is
// done once per entry, never per pixel.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "image/PixelApplyMode.h"
#include "render/filters/PixelFilter.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

class Boost;
class ChannelProcessMap;
class Host;
class LightAttenuationMap;
class LightRayMap;
class PixWorld;
class PolarLightRayMap;
class ProcessMap;
struct LightMixDataBlock;

// The values of the "Color Space" popup "RGB|HSL|HSV"; any other value
// interpolates in RGB.
enum ColorSpace : UInt8 { eColorSpaceRGB = 0, eColorSpaceHSL = 1, eColorSpaceHSV = 2 };

// The values of the popup "Off|Forward Loop|Back & Forth Loop"; any other
// value clamps like Off.
enum GradientLoopMode : UInt8 {
    eGradientLoopOff = 0,
    eGradientLoopForward = 1,
    eGradientLoopBackAndForth = 2
};

class ParametricGradient {
public:
    static constexpr UInt32 kMaxColors = 8;
    // Three points a colour pair, one for the last colour, two for a crossfade.
    static constexpr UInt32 kMaxPoints = 26;

    // black, white, squeeze and ease as fractions; hue in degrees;
    // saturation, lightness, offset and crossfade in percent.
    ParametricGradient(ColorSpace colorSpace, float blackPoint, float whitePoint, float squeeze,
                       float colorEase, float hueShift, float saturation, float lightness,
                       float loopCount, float gradientOffset, GradientLoopMode loopMode,
                       float crossfade);
    // A copy owns its own copy of the table and starts without boosts.
    ParametricGradient(const ParametricGradient& other);
    ParametricGradient& operator=(const ParametricGradient& other);
    virtual ~ParametricGradient();

    // Ignored once eight colours are held.
    void AddColor(const EnginePixel& color);
    // Throws memFullErr when the table cannot be had, leaving none.
    void MakeColorTable(UInt32 size);
    // One entry per column, written down every row.
    void DrawPreview(const PixWorld& world);
    // destination = table entry picked by the channel of the source pixel
    // (or the chooser map's value for eInputPixelChooser), with the source's
    // alpha. Only the area that the source (and the map) cover is written;
    // no map for the chooser, or an unknown channel, writes nothing.
    void RenderColorMap(const PixWorld& source, const PixWorld& destination,
                        InputChannelChoice channel, Host* host, const ChannelProcessMap* chooser);

    // Read access for the colourisers.
    const EnginePixel* ColorTable() const { return mColorTable.get(); }
    UInt32 TableSize() const { return mTableSize; }
    UInt32 ColorCount() const { return mColorCount; }
    UInt32 PointCount() const { return mPointCount; }
    const EnginePixel& PointColor(UInt32 k) const { return mColorPoints[k]; }
    float PointPosition(UInt32 k) const { return mPointPositions[k]; }
    bool IsReversed() const { return mReversed; }
    float Crossfade() const { return mCrossfade; }

    // The colouring state of the light colourisers.
    void SetLightOpacity(SInt32 opacity) { mLightOpacity = opacity; }
    void SetOpaqueLight(bool on) { mOpaqueLight = on; }
    void SetPlainLightAlpha(bool on) { mPlainLightAlpha = on; }
    // The coverage of a light level on the light maps' output scale.
    UInt32 AlphaFromIntensity(UInt32 intensity) const {
#if ZKT_IS_16BIT
        if (mPlainLightAlpha)
            return intensity >= 1024 ? 32768u : intensity * 32;
        if (mOpaqueLight)
            return 32768;
        const uint64_t a = (uint64_t(intensity) * UInt32(mLightOpacity)) >> 3;
        return a < 32768 ? UInt32(a) : 32768u;
#else
        if (mPlainLightAlpha)
            return intensity >= 1020 ? 255u : intensity >> 2;
        if (mOpaqueLight)
            return 255;
        const uint64_t a = (uint64_t(intensity) * UInt32(mLightOpacity)) >> 10;
        return a < 255 ? UInt32(a) : 255u;
#endif
    }

    // Colouring of light maps through a table of 1024 entries: the light
    // alone, behind the source (compositeMode 0) or blended onto it through
    // the block's apply mode. The map's destination lines are written; the
    // source is read at the same places. Throws memFullErr when a working
    // image or a boost cannot be had, paramErr without a table or a map.
    void RenderFromLightRayMap(const PixWorld& source, const PixWorld& destination,
                               LightRayMap* map, LightMixDataBlock& block, Host* host);
    // The same on the calling thread, without the source opacity.
    void RenderFromLightMap(const PixWorld& source, const PixWorld& destination,
                            LightAttenuationMap* map, LightMixDataBlock& block, Host* host);
    // Every destination pixel becomes the table colour of its map value
    // times scale / 1024; alpha full, or from the value by alphaScale.
    void RenderFromProcessMap(ProcessMap* map, const PixWorld& destination, Host* host,
                              UInt32 scale, bool alpha, UInt32 alphaScale) const;

    // One destination line from a map; the colouring state must have been
    // prepared (PrepareLightMix).
    void RenderLineFromLightRayMap(const PixWorld& source, const PixWorld& destination, UInt32 line,
                                   SInt32 applyMixWeight, bool partialMix, LightRayMap* map,
                                   const LightMixDataBlock& block, Host* host) const;
    void RenderLineFromPolarLightMap(const PixWorld& source, const PixWorld& destination,
                                     UInt32 line, SInt32 applyMixWeight, bool partialMix,
                                     PolarLightRayMap* map, const LightMixDataBlock& block,
                                     Host* host) const;
    void RenderLineFromLightMap(const PixWorld& source, const PixWorld& destination, UInt32 line,
                                SInt32 applyMixWeight, bool partialMix, LightAttenuationMap* map,
                                const LightMixDataBlock& block, Host* host) const;

    // The colouring state from the block: light opacity, opaque light,
    // plain alpha and one new set of boosts (the old set is kept when one
    // cannot be made). Gives the apply-mix weight on the build's blend
    // scale and whether the mix is partial.
    void PrepareLightMix(const LightMixDataBlock& block, SInt32& applyMixWeight, bool& partialMix);
    // The light colour L (coverage a) laid onto the source pixel S through
    // an apply mode, pulled back toward the plain light by the apply mix.
    EnginePixel BlendLight(EnginePixel light, const EnginePixel& source, UInt32 coverage,
                           PixelApplyMode mode, SInt32 applyMixWeight, bool partialMix) const;
    // The apply mode alone on the light's colour channels.
    void ApplyLightMode(EnginePixel& light, const EnginePixel& source, PixelApplyMode mode) const;
    bool HasBoosts() const {
        return mBoostBias != nullptr;
    }

private:
    // values(first, n, out) gives the light values of n pixels from first.
    template <class LightValues>
    void RenderLightLine(const PixWorld& source, const PixWorld& destination, UInt32 line,
                         SInt32 count, SInt32 applyMixWeight, bool partialMix,
                         const LightMixDataBlock& block, LightValues&& values) const;
    template <int M> void LightModeStep(EnginePixel& light, const EnginePixel& source) const;
    // The light through the mode and the apply mix, before its coverage.
    template <int M>
    EnginePixel ModeLight(EnginePixel light, const EnginePixel& source, SInt32 applyMixWeight,
                          bool mix) const;
    template <int M>
    EnginePixel BlendLightPixel(EnginePixel light, const EnginePixel& source, UInt32 coverage,
                                SInt32 applyMixWeight, bool mix) const;
    void CheckLightTable() const;

    EnginePixel InterpolateColor(float t, const EnginePixel& a, const EnginePixel& b) const;
    EnginePixel InterpolateColor(float position) const;
    EnginePixel InterpolateColor(float position, int first, int second) const;
    float NormalizedIndex(SInt32 index) const;
    void ComputeColorPoints();
    void AdjustTable();

    EnginePixel mColors[kMaxColors];
    UInt32 mColorCount = 0;
    EnginePixel mColorPoints[kMaxPoints];
    float mPointPositions[kMaxPoints] = {};
    UInt32 mPointCount = 0;
    ColorSpace mColorSpace;
    float mBlackPoint, mWhitePoint;
    float mSqueeze;
    float mColorEase;
    float mHueShift;
    float mSaturationShift;
    float mLightnessShift; // channel units
    float mLoopCount;
    float mGradientOffset;
    std::unique_ptr<EnginePixel[]> mColorTable;
    UInt32 mTableSize = 0;
    float mLowPosition = 0, mHighPosition = 0;
    EnginePixel mLowColor, mHighColor;
    bool mReversed = false;
    SInt32 mLightOpacity = 256;
    bool mOpaqueLight = false;
    bool mPlainLightAlpha = true;
    std::unique_ptr<Boost> mBoostExpo1, mBoostExpo2, mBoostEqualPowerPlus, mBoostEqualPowerMinus,
        mBoostBias;
    GradientLoopMode mLoopMode;
    float mCrossfade;
};

ZKT_END_NAMESPACE
