// The engine's 2D light: a spot light above the image that lights a
// destination from a source, through an optional gel or matte, with an
// optional edge light, in one of the light apply modes. The cone and the
// per-row light limits are the conic base; the edge light is the EdgeLight
// base. Construction tabulates everything that depends on one coordinate.
//
// Rendering (Render, RenderProcessMap, RenderFromProcessMap, the line
// renderers, the line appliers and the apply kernels) is written in
// SpotLightRender.cpp; construction, the light limits, the ambient array,
// falloff, gel mapping and the levels of a line in SpotLight.cpp.
#pragma once

#include "Fixed24LookupTable.h"
#include "SpotLightConic.h"

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/FilterUtil.h"
#include "image/PixelApplyMode.h"
#include "jobs/HostDependent.h"
#include "render/edges/EdgeLight.h"
#include "render/edges/LightDataBlocks.h"

#include <memory>

// Turns the geometry of a light into one level per pixel and uses that level to blend light over a
// source row into the destination. Construction fixes the sizes, cone, height and gel terms first,
// because the per-column, per-row and falloff tables are built from them. A driver then takes the
// rows one at a time: the row's light limits bound the work, MakeLightValues fills the levels, and
// a line renderer hands source, levels and colours to a kernel for the apply mode. Levels can also
// go through a process map instead, written by one driver and applied by another. Rows of one band
// share a set of buffers, while the tables and settings belong to the whole light.
ZKT_BEGIN_NAMESPACE

class FixedDistortionMap;
class PixWorld;
class ProcessMap;

// The three bases are constructed in the order listed and before any field below, so a base
// constructor cannot use fWidth, the tables or other members of this class. With several bases, a
// pointer to a later one may differ in address from the SpotLight pointer, so convert with normal
// casts.
class SpotLight : public HostDependent, public SpotLightConic, public EdgeLight {
public:
#if ZKT_IS_16BIT
    // The full level depends on the build, so code that scales or compares levels should use this
    // constant instead of a literal. Half light is 0x4000 here and 128 in the other build.
    static constexpr UInt32 kFullLevel = 0x8000; // a level that applies the light fully
#else
    // One more than the largest 8-bit channel value. A weight of 256 followed by a shift of 8
    // gives a channel back unchanged, for example 255 * 256 >> 8 = 255, where a weight of 255
    // would give 254.
    static constexpr UInt32 kFullLevel = 256;
#endif
    // A different scale from kFullLevel: 1024 is four times 256 and a 32nd of 0x8000. A level must
    // be rescaled when it passes from one scale to the other, so half light is 512 here but 128 in
    // 8-bit levels.
    static constexpr UInt32 kProcessMapFullLevel = 1024;
    // This is 0x10000 + 3, so a 16.16 fraction from 0 to 0x10000 inclusive is a valid index, with
    // two entries left beyond the one for 1.0.
    static constexpr SInt32 kFalloffTableEntries = 65539;
    // Indexes 0 to 256 inclusive need 257 entries. An array of 256 would lack the one for the full
    // value.
    static constexpr SInt32 kAmbientEntries = 257;

    // From the light's data blocks. The block's source height is scaled in
    // place for a far light.
    SpotLight(Host* host, const PixWorld& source, const PixWorld& dest, const PixWorld& gel,
              const PixWorld* lightApplyLayer, SpotLightDataBlock& block,
              LightApplyDataBlock& apply, const FindEdgesDataBlock* edges);
    // From explicit arguments; light point and target hold the row first.
    // Only the view-edges-only flag of apply is read (null: off).
    SpotLight(Host* host, const PixWorld& source, const PixWorld& dest, bool fieldRendering,
              Vector2 lightPoint, Vector2 target, float sourceHeight, float coneAngle,
              float lightIntensity, float ambient, EnginePixel color, float centerFalloff,
              float edgeFalloff, PixelApplyMode applyMode, float applyMix, bool alphaOutput,
              LightGelMode gelMode, const PixWorld& gel, FilterQuality gelQuality, float endKnot,
              float ambientFollow, const PixWorld* lightApplyLayer,
              const LightApplyDataBlock* apply, const FindEdgesDataBlock* edges);
    // Lights from precomputed levels; the limits come from the map's rows.
    SpotLight(Host* host, const PixWorld& source, const PixWorld& dest, LightApplyDataBlock& apply,
              ProcessMap* lightMap);
    // The base of the sweep light, which computes its own levels.
    SpotLight(Host* host, const PixWorld& source, const PixWorld& dest, LightApplyDataBlock& apply,
              FilterQuality gelQuality, const PixWorld& gel, const PixWorld* lightApplyLayer,
              const FindEdgesDataBlock* edges);
    // Defined out of line because the light holds unique_ptrs to FixedDistortionMap and PixWorld,
    // which are only forward declared here. Deleting them needs the complete types, so an inline
    // or defaulted destructor in this header would fail to compile wherever those types are still
    // incomplete.
    ~SpotLight() override;
    // The owned tables belong to one light.
    SpotLight(const SpotLight&) = delete;
    // Declaring the copy operations as deleted also keeps the compiler from supplying move
    // operations, so a light cannot be moved either. Hold it in place or through a pointer.
    SpotLight& operator=(const SpotLight&) = delete;

    // Throws 'nilP' for a null host.
    void SetHost(Host* host) override;

    // The levels of a row's lit span; edgeLevels may be null.
    virtual void MakeGelLine(EnginePixel* gelLine, SInt32 row);
    // Virtual so that a derived light can supply its own levels to the same drivers. A call made
    // while the SpotLight constructor runs still reaches this version, because the derived part
    // does not exist yet.
    virtual void MakeLightValues(SInt32 row, UInt32* levels, UInt32* edgeLevels);

    // Drivers; true when the user aborted.
    bool Render();
    // Unlike the other two drivers it returns nothing, so the caller cannot learn of an abort from
    // the call itself.
    void RenderProcessMap(ProcessMap* map);
    // Takes no map, so one must already be held by the light, either from the constructor that
    // accepts a map or through SetLightMap.
    bool RenderFromProcessMap();

    // Light limits: columns [left, right) of a row receive light.
    void SetLightLimit(SInt32 row, SInt32 left, SInt32 right);
    // The bounds are half open as above: 10 and 14 name the four columns 10 to 13, and equal
    // bounds name no column.
    void ClipLightLimit(SInt32 row, SInt32 left, SInt32 right);
    // This concerns the region without falloff, which is kept apart from the light limits. It is
    // read back through the no-falloff getters below, which also answer for lights that keep no
    // such region.
    void SetNoFalloffLimit(SInt32 row, SInt32 left, SInt32 right);
    // The three arrays run in parallel by row and no length is passed, so the caller must supply
    // an entry in each for every row that the light has.
    void CopyLightLimits(const bool* lit, const SInt32* left, const SInt32* right);
    // Both in per cent.
    void ComputeAmbientLightArray(float ambient, float follow);

    // The layer is kept as a plain pointer, so it has to outlive its use by the light.
    void SetLightApplyLayer(const PixWorld* layer);
    // Stores the value as given, without the clamp to 65535 that CommonInits applies, so the
    // caller has to keep the range. On this scale 128 is 50 per cent and 384 is 150 per cent.
    void SetLightIntensity(UInt32 intensity) {
        fLightIntensity = intensity;
    }
    UInt32 GetLightIntensity() const {
        return fLightIntensity;
    }
    SInt32 GetSpecularIntensity() const {
        return fSpecularIntensity;
    }
    // Swaps the pointer and nothing else: sizes, limits and coordinate tables stay as construction
    // made them. The new source must therefore suit those sizes and stay alive while the light
    // uses it.
    void SetSource(const PixWorld* source) {
        fSource = source;
    }
    const PixWorld* GetSource() const {
        return fSource;
    }
    // fWidth, fHeight and the row limits are not worked out again, so a replacement destination
    // must have the dimensions the light was built for. Otherwise rows and columns would be
    // addressed with the old sizes.
    void SetDest(const PixWorld* dest) {
        fDest = dest;
    }
    const PixWorld* GetDest() const {
        return fDest;
    }
    // The light keeps the pointer without taking ownership. The map must stay alive until
    // rendering from it has ended or another pointer, possibly null, has been set.
    void SetLightMap(ProcessMap* map) {
        fLightMap = map;
    }
    const PixWorld* GetLightApplyLayer() const {
        return fLightApplyLayer;
    }
    // May be null. The light keeps ownership, so the pointer dies with it and must not be deleted
    // by the caller. A const light still gives out a writable map, because a unique_ptr does not
    // pass its own constness on to what it points to.
    PixWorld* GetGelPixMap() const {
        return fGelPixMap.get();
    }
    // Null as long as no distortion map has been made. The light remains the owner, as with the
    // gel pixmap.
    FixedDistortionMap* GetGelDistortionMap() const {
        return fGelDistortionMap.get();
    }
    // Test the result for null before use, since the table exists only once it has been set up.
    const Fixed24LookupTable* GetCosFalloffLookupTable() const {
        return fCosFalloffLookupTable.get();
    }
    // (row, column) of the light's foot point, row in frame rows.
    Vector2 GetLightPoint() const;
    float GetMaxHalfAngleNoFalloff() const {
        return fMaxHalfAngleNoFalloff;
    }
    // Only lights built from data blocks keep no-falloff regions.
    bool GetHasNoFalloffRegion(SInt32 row) const {
        // The array pointer is tested first, so a light without these regions answers false
        // instead of reading through null. The row itself is not checked.
        return fHasNoFalloffRegion && fHasNoFalloffRegion[size_t(row)];
    }
    SInt32 GetNoFalloffStart(SInt32 row) const {
        // Without a table the start falls back to fWidth and the end to 0, which makes an empty
        // range. For a width of 640 no column satisfies 640 <= col and col < 0, so callers need no
        // special case.
        return fNoFalloffStart ? fNoFalloffStart[size_t(row)] : fWidth;
    }
    SInt32 GetNoFalloffEnd(SInt32 row) const {
        // The fallback of 0 only works together with the fallback of GetNoFalloffStart. Changing
        // one alone could turn a missing region into one that covers columns.
        return fNoFalloffEnd ? fNoFalloffEnd[size_t(row)] : 0;
    }

    // Rows of the light-limit tables (the destination's).
    SInt32 LineCount() const {
        // The count comes from a base class and bounds the row argument of LineLit, LineLeft and
        // LineRight.
        return lineCount;
    }
    SInt32 Width() const {
        return fWidth;
    }
    // 0..256, what an unlit pixel keeps where the ambient applies.
    SInt32 GetAmbientLevel() const {
        // As a share of 256, a level of 64 keeps a quarter of the pixel, 256 keeps it whole and 0
        // keeps nothing.
        return fAmbientLevel;
    }
    bool LineLit(SInt32 row) const {
        // The row must lie in 0 to LineCount() - 1. It is not checked, and the cast to size_t
        // turns a negative row into a huge index.
        return lineLit[size_t(row)];
    }
    SInt32 LineLeft(SInt32 row) const {
        return lineLeft[size_t(row)];
    }
    SInt32 LineRight(SInt32 row) const {
        // One past the last lit column, so LineRight minus LineLeft is the number of columns to
        // process. Limits of 100 and 350 give 250 columns, the last being 349.
        return lineRight[size_t(row)];
    }

    // Falloff (16.16 levels, 0x10000 full).
    void SetConeHalfAngle(float halfAngle);
    // Takes no argument and so works from the stored half angle. Set the angle first, and call
    // this again after any direct change to it, or the values that depend on the angle go stale.
    void SetConeHalfAngleDerivedValues();
    // Also works from stored state, so the cone and the falloff shape have to be final before it
    // runs. Later changes to them do not reach a table that is already filled.
    void ComputeFalloffTable();
    // Takes the cosine of the angle off the axis, not the angle. A result of 0x8000 stands for
    // half light.
    SInt32 FalloffCos(float cosine) const;
    // The counterpart for ring-shaped falloff, in the same units as FalloffCos, so a caller can
    // use either result in the same way.
    SInt32 RingFalloffCos(float cosine) const;
    // Starts from a pixel position where the two functions above start from a cosine. Row comes
    // before column, and since both are SInt32 a swapped call compiles without complaint.
    SInt32 LightFalloff(SInt32 row, SInt32 col) const;

    // Gel projection.
    void ComputeGelMapLookupTables();
    // The result is written through out, so the caller provides the storage. Row comes before
    // column here too.
    void GelMapPoint(SInt32 row, SInt32 col, Fixed24Point* out) const;
    void MakeGelDistortionMapLine(SInt32 row);
    void MakeGelDistortionMap();

    // Line rendering.
    void RenderLineFromProcessMap(SInt32 row);
    // The levels are passed as writable memory, so a caller must not count on them being unchanged
    // after the line has been drawn. Make them afresh for each row.
    void RenderLineDefault(SInt32 row, UInt32* levels);
    // Leaving out the fourth argument selects this overload, which is not the same call as passing
    // a null gelLine to the one below.
    void RenderLineGeneral(SInt32 row, UInt32* levels, const EnginePixel* colors);
    // gelLine: the row's projected gel is made there (null: none is made).
    void RenderLineGeneral(SInt32 row, UInt32* levels, const EnginePixel* colors,
                           EnginePixel* gelLine);
    // The source run is [first, end) and this is the only length given, so dst and levels must
    // each hold at least end - first entries. A row of 640 pixels has end == first + 640, and
    // first == end is an empty run.
    void ApplyLightColorGeneral(const EnginePixel* first, const EnginePixel* end, EnginePixel* dst,
                                UInt32* levels);
    // The second layer adds another input row, which must cover the same number of pixels as
    // [first, end). It is the first argument, ahead of the source.
    void ApplyLightColorSecondLayer(const EnginePixel* second, const EnginePixel* first,
                                    const EnginePixel* end, EnginePixel* dst, UInt32* levels);
    // Colours come from an array with one entry per pixel, which must be as long as the source
    // run, where ApplyLightColorGeneral is given no colour at all.
    void ApplyLightFromPixels(const EnginePixel* first, const EnginePixel* end, EnginePixel* dst,
                              UInt32* levels, const EnginePixel* lightColors);
    // Joins the two variations above, so second, lightColors, dst and levels all have to match the
    // length of the source run.
    void ApplyLightFromPixelsSecondLayer(const EnginePixel* second, const EnginePixel* first,
                                         const EnginePixel* end, EnginePixel* dst, UInt32* levels,
                                         const EnginePixel* lightColors);
    // Is given the row number in place of a colour array, so the row must be the one that the
    // source run and the levels belong to.
    void ApplyLightFromMatte(const EnginePixel* first, const EnginePixel* end, EnginePixel* dst,
                             UInt32* levels, SInt32 row);
    // The level is signed here but unsigned in the apply kernels, so a conversion takes place
    // wherever a level passes between them.
    void AdjustLightForAlpha(EnginePixel& dst, const SInt32& level, const EnginePixel& src) const;
    // For lights whose colour changes from pixel to pixel: the colour is an argument, where the
    // overload above has to rely on the state of the light.
    void AdjustLightForAlpha(EnginePixel& dst, const SInt32& level, const EnginePixel& src,
                             const EnginePixel& lightColor) const;

    // Apply kernels: the blend of the mode, mixed into src by the level.
    void ApplyDefaultLightNormal(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    // Lighten and Lighter are separate modes, as are Darken and Darker. Their kernels have
    // identical signatures, so the compiler will not notice when one is chosen for the other.
    void ApplyDefaultLightLighten(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightDarken(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    // The level weighs the blended result against src. In the 8-bit build 128 of 256 gives both
    // equal weight, and 64 gives the blend a quarter.
    void ApplyDefaultLightMultiply(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightScreen(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightDifference(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightLighter(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightDarker(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightScaleMultiply(EnginePixel& dst, const EnginePixel& src,
                                        UInt32 level) const;
    void ApplyDefaultLightScaleScreen(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightExpandDifference(EnginePixel& dst, const EnginePixel& src,
                                           UInt32 level) const;
    // A mode of its own beside ApplyDefaultLightExpandDifference, not an overload, so code that
    // selects a kernel by mode needs an entry for each.
    void ApplyDefaultLightExpandDifference2(EnginePixel& dst, const EnginePixel& src,
                                            UInt32 level) const;
    void ApplyDefaultLightAdd(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightSubtract(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightOverlay(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightSoftLight(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightHardLight(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightHue(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightSaturation(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyDefaultLightColor(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    // Closes a family of 21 kernels, one for each mode. The four families below repeat the same
    // modes in the same order, so a new mode needs a kernel in each of the five.
    void ApplyDefaultLightLightness(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;

    // The signatures match those of the default family, so one member function pointer type fits
    // both. The compiler therefore cannot tell when a kernel of the wrong family is selected.
    void ApplyGeneralLightNormal(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightLighten(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightDarken(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightMultiply(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightScreen(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightDifference(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightLighter(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightDarker(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightScaleMultiply(EnginePixel& dst, const EnginePixel& src,
                                        UInt32 level) const;
    void ApplyGeneralLightScaleScreen(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightExpandDifference(EnginePixel& dst, const EnginePixel& src,
                                           UInt32 level) const;
    void ApplyGeneralLightExpandDifference2(EnginePixel& dst, const EnginePixel& src,
                                            UInt32 level) const;
    void ApplyGeneralLightAdd(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightSubtract(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightOverlay(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightSoftLight(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightHardLight(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightHue(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightSaturation(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightColor(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;
    void ApplyGeneralLightLightness(EnginePixel& dst, const EnginePixel& src, UInt32 level) const;

    // The second layer's pixel leads the arguments, ahead of dst and src. All three are references
    // to the same pixel type, so a wrong order can compile and needs care at the call.
    void ApplySecondLayerLightNormal(const EnginePixel& second, EnginePixel& dst,
                                     const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightLighten(const EnginePixel& second, EnginePixel& dst,
                                      const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightDarken(const EnginePixel& second, EnginePixel& dst,
                                     const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightMultiply(const EnginePixel& second, EnginePixel& dst,
                                       const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightScreen(const EnginePixel& second, EnginePixel& dst,
                                     const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightDifference(const EnginePixel& second, EnginePixel& dst,
                                         const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightLighter(const EnginePixel& second, EnginePixel& dst,
                                      const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightDarker(const EnginePixel& second, EnginePixel& dst,
                                     const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightScaleMultiply(const EnginePixel& second, EnginePixel& dst,
                                            const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightScaleScreen(const EnginePixel& second, EnginePixel& dst,
                                          const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightExpandDifference(const EnginePixel& second, EnginePixel& dst,
                                               const EnginePixel& src, UInt32 level) const;
    // As src and second are references, a write to dst also changes them when they name the same
    // pixel. When drawing in place, a kernel must finish reading its inputs before it stores the
    // result.
    void ApplySecondLayerLightExpandDifference2(const EnginePixel& second, EnginePixel& dst,
                                                const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightAdd(const EnginePixel& second, EnginePixel& dst,
                                  const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightSubtract(const EnginePixel& second, EnginePixel& dst,
                                       const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightOverlay(const EnginePixel& second, EnginePixel& dst,
                                      const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightSoftLight(const EnginePixel& second, EnginePixel& dst,
                                        const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightHardLight(const EnginePixel& second, EnginePixel& dst,
                                        const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightHue(const EnginePixel& second, EnginePixel& dst,
                                  const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightSaturation(const EnginePixel& second, EnginePixel& dst,
                                         const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightColor(const EnginePixel& second, EnginePixel& dst,
                                    const EnginePixel& src, UInt32 level) const;
    void ApplySecondLayerLightLightness(const EnginePixel& second, EnginePixel& dst,
                                        const EnginePixel& src, UInt32 level) const;

    // The colour of the light arrives with each pixel, which is what a line with an array of light
    // colours needs. It is passed by value, so a write to dst cannot alter it, even if the colour
    // came from the same memory.
    void ApplyVariableLightNormal(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                  EnginePixel lightColor) const;
    void ApplyVariableLightLighten(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                   EnginePixel lightColor) const;
    void ApplyVariableLightDarken(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                  EnginePixel lightColor) const;
    void ApplyVariableLightMultiply(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                    EnginePixel lightColor) const;
    void ApplyVariableLightScreen(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                  EnginePixel lightColor) const;
    void ApplyVariableLightDifference(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                      EnginePixel lightColor) const;
    void ApplyVariableLightLighter(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                   EnginePixel lightColor) const;
    void ApplyVariableLightDarker(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                  EnginePixel lightColor) const;
    void ApplyVariableLightScaleMultiply(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                         EnginePixel lightColor) const;
    void ApplyVariableLightScaleScreen(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                       EnginePixel lightColor) const;
    void ApplyVariableLightExpandDifference(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                            EnginePixel lightColor) const;
    // Keeps its suffix of 2 in this family as well, so both expand difference modes can be told
    // apart in each set of kernels.
    void ApplyVariableLightExpandDifference2(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                             EnginePixel lightColor) const;
    void ApplyVariableLightAdd(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                               EnginePixel lightColor) const;
    void ApplyVariableLightSubtract(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                    EnginePixel lightColor) const;
    void ApplyVariableLightOverlay(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                   EnginePixel lightColor) const;
    void ApplyVariableLightSoftLight(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                     EnginePixel lightColor) const;
    void ApplyVariableLightHardLight(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                     EnginePixel lightColor) const;
    void ApplyVariableLightHue(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                               EnginePixel lightColor) const;
    void ApplyVariableLightSaturation(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                      EnginePixel lightColor) const;
    void ApplyVariableLightColor(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                 EnginePixel lightColor) const;
    void ApplyVariableLightLightness(EnginePixel& dst, const EnginePixel& src, UInt32 level,
                                     EnginePixel lightColor) const;

    // Combines the leading second-layer pixel with the trailing light colour. Its signature
    // differs from those of the other families, so it needs a member function pointer type of its
    // own.
    void ApplyVariableSecondLayerLightNormal(const EnginePixel& second, EnginePixel& dst,
                                             const EnginePixel& src, UInt32 level,
                                             EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightLighten(const EnginePixel& second, EnginePixel& dst,
                                              const EnginePixel& src, UInt32 level,
                                              EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightDarken(const EnginePixel& second, EnginePixel& dst,
                                             const EnginePixel& src, UInt32 level,
                                             EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightMultiply(const EnginePixel& second, EnginePixel& dst,
                                               const EnginePixel& src, UInt32 level,
                                               EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightScreen(const EnginePixel& second, EnginePixel& dst,
                                             const EnginePixel& src, UInt32 level,
                                             EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightDifference(const EnginePixel& second, EnginePixel& dst,
                                                 const EnginePixel& src, UInt32 level,
                                                 EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightLighter(const EnginePixel& second, EnginePixel& dst,
                                              const EnginePixel& src, UInt32 level,
                                              EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightDarker(const EnginePixel& second, EnginePixel& dst,
                                             const EnginePixel& src, UInt32 level,
                                             EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightScaleMultiply(const EnginePixel& second, EnginePixel& dst,
                                                    const EnginePixel& src, UInt32 level,
                                                    EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightScaleScreen(const EnginePixel& second, EnginePixel& dst,
                                                  const EnginePixel& src, UInt32 level,
                                                  EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightExpandDifference(const EnginePixel& second, EnginePixel& dst,
                                                       const EnginePixel& src, UInt32 level,
                                                       EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightExpandDifference2(const EnginePixel& second, EnginePixel& dst,
                                                        const EnginePixel& src, UInt32 level,
                                                        EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightAdd(const EnginePixel& second, EnginePixel& dst,
                                          const EnginePixel& src, UInt32 level,
                                          EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightSubtract(const EnginePixel& second, EnginePixel& dst,
                                               const EnginePixel& src, UInt32 level,
                                               EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightOverlay(const EnginePixel& second, EnginePixel& dst,
                                              const EnginePixel& src, UInt32 level,
                                              EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightSoftLight(const EnginePixel& second, EnginePixel& dst,
                                                const EnginePixel& src, UInt32 level,
                                                EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightHardLight(const EnginePixel& second, EnginePixel& dst,
                                                const EnginePixel& src, UInt32 level,
                                                EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightHue(const EnginePixel& second, EnginePixel& dst,
                                          const EnginePixel& src, UInt32 level,
                                          EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightSaturation(const EnginePixel& second, EnginePixel& dst,
                                                 const EnginePixel& src, UInt32 level,
                                                 EnginePixel lightColor) const;
    void ApplyVariableSecondLayerLightColor(const EnginePixel& second, EnginePixel& dst,
                                            const EnginePixel& src, UInt32 level,
                                            EnginePixel lightColor) const;
    // The last of the 105 kernels, 21 modes in five families. They are const, so they cannot
    // change the light's ordinary fields, and what they produce leaves through dst.
    void ApplyVariableSecondLayerLightLightness(const EnginePixel& second, EnginePixel& dst,
                                                const EnginePixel& src, UInt32 level,
                                                EnginePixel lightColor) const;
    void MixPixelsRGBAmbient(EnginePixel* dst, const EnginePixel& src, SInt32 w) const;
    // Handles one channel value and returns the result, where MixPixelsRGBAmbient above writes a
    // pixel through a pointer.
    UInt32 MixChannelAmbient(UInt32 a, UInt32 b, SInt32 c) const;

protected:
    // Sets the ten standard falloff knots, fills gArcCos and clamps the
    // intensity to 65535.
    void CommonInits();
    // Frees what the light owns; runs once.
    void CleanUp();

    // Per-pixel level formulas. The squared distances are in 1/16 pixel^2
    // and kept in 64 bits: on large frames their sum passes 31 bits.
    UInt32 LightLevel(SInt64 rowSq, SInt64 colSq, SInt32 falloff) const;
    // Without a falloff argument, for callers that have none to apply. The squared terms are
    // unchanged: at 10000 pixels each squares to 40000 * 40000 = 1.6 billion, and the sum of two
    // such terms already exceeds 2^31.
    UInt32 LightLevel(SInt64 rowSq, SInt64 colSq) const;
    // Takes the edge value together with the falloff, so direct light and edge light end in a
    // single level. Use it where no separate edge levels are wanted.
    UInt32 TotalLightLevel(SInt64 rowSq, SInt64 colSq, SInt32 falloff, UInt32 edge) const;
    // Yields the edge part alone, without any distance terms, which suits callers that keep edge
    // levels in their own array.
    UInt32 EdgeLightLevel(UInt32 edge, SInt32 falloff) const;
    void MatteLightValues(SInt32 row, UInt32* levels, UInt32* edgeLevels) const;
    EnginePixel GelPixel(SInt32 row, SInt32 col) const;
    SInt32 GelLuma(SInt32 row, SInt32 col) const;
    // Edges map value times the edge light factor.
    SInt32 EdgeStrength(SInt32 row, SInt32 col) const;
    // Luminance of a gel or matte pixel premultiplied by its alpha, as a
    // 16.16 fraction of full light (0..65280 in the 8-bit build).
    static SInt32 PixelLuma(const EnginePixel& p);

    bool fFieldRendering = false;
    // The low six bits are zero, so the height is held in quarter pixels and a shift by 6 loses
    // nothing. A height of 1.25 pixels is 320, and 320 >> 6 = 5 quarters.
    SInt32 fSourceHeight248 = 0; // 24.8, a multiple of 64
    float fConeAngleDegrees = 0;
    float fTanHalfCone = 0;
    SInt32 fAmbientLevel = 0; // 0..256
    // Stored inside the object and all zero until it is computed. Valid indexes are 0 to 256, and
    // nothing checks them.
    SInt32 fAmbientArray[kAmbientEntries] = {};
    bool fAmbientOutsideCone = false;
    bool fUseGeneralPath = false;
    EnginePixel fLightColor{};
    // Falloff shape.
    float fSoftEdge = 0;
    bool fHasCenterFalloff = false;
    float fEdgeFalloff = 0;
    float fCenterWeight = 0;
    // The weight in 16.16 for integer code, beside the float above: 0.25 is 16384. Change both
    // together, or integer and float paths will disagree.
    SInt32 fCenterWeight1616 = 0;
    float fEdgeWeight = 0;
    float fFullLightFraction = 0;
    float fEdgeStart = 0;
    // Goes with the ring terms below, which start at zero and mean nothing until a ring shape has
    // been set.
    bool fRingFalloff = false;
    float fRingInner = 0;
    float fRingInnerPlusOne = 0;
    float fRingOuter = 0;
    float fRingFullEnd = 0;
    float fRingWidth = 0;
    float fRingEdge = 0;
    PixelApplyMode fApplyMode = ePixelApplyNormal;
    float fApplyMix = 0;
    bool fAlphaOutput = false;
    // The row buffers have fWidth entries but the coordinate tables are sized by the separate
    // column and row counts. Check which size applies before indexing an array.
    SInt32 fWidth = 0, fHeight = 0;
    SInt32 fColumnCount = 0, fRowCount = 0;
    // Matches the unit of the squared distances, 1/16 of a square pixel, so they can be added
    // directly. With height 3 and a pixel 4 away, 12^2 + 16^2 = 400, the root is 20 quarter
    // pixels, and h / d is 12 / 20 = 0.6, about 39321 in 16.16.
    SInt64 fSourceHeightSquared16 = 0;               // (height248 >> 6)^2
    // There is one of these for the light as a whole, so rows drawn at the same time cannot share
    // it. The row buffers at the end of the class serve that case.
    std::unique_ptr<UInt32[]> fLevelBuffer;          // width
    std::unique_ptr<EnginePixel[]> fGelLineBuffer;   // width
    // Each column's term is worked out once. A row then adds its own fixed term to the entries,
    // which saves a multiplication for each pixel.
    std::unique_ptr<SInt64[]> fColDistanceSquared16; // columnCount
    LightGelMode fGelMode = kLightGelNone;
    bool fGelColored = false;
    bool fGelProjected = false;
    // A plain pointer, unlike fGelPixMap, which the light owns. The gel must stay alive as long as
    // it can be read through here.
    const PixWorld* fGelWorld = nullptr;
    // Gel geometry.
    float fGelHalfHeight = 0, fGelHalfWidth = 0;
    // The half sizes again in 24.8 for integer code: 12.5 pixels is 3200. They have to stay in
    // step with the floats above.
    SInt32 fGelHalfHeight248 = 0, fGelHalfWidth248 = 0;
    float fSinDirection = 0, fCosDirection = 0;
    SInt32 fGelWidth = 0, fGelHeight = 0, fGelRows = 0;
    // A rotated coordinate is the sum of a part that depends on the column and a part that depends
    // on the row. With both tabulated, a pixel's position along and across the light's direction
    // takes one addition each.
    std::unique_ptr<SInt32[]> fColAlong248, fColAcross248; // columnCount
    std::unique_ptr<SInt32[]> fRowAcross248, fRowAlong248; // rowCount
    // Float versions of the four tables above, in whole pixels instead of 1/256 steps, so entries
    // of the two sets must not be mixed in one sum.
    std::unique_ptr<float[]> fColAlong, fColAcross;        // columnCount
    std::unique_ptr<float[]> fRowAcross, fRowAlong;        // rowCount
    // In square pixels, where fSourceHeightSquared16 is 16 times as large: a height of 100 is
    // 10000 here and 160000 there.
    float fSourceHeightSquared = 0;
    std::unique_ptr<float[]> fColOffset, fColOffsetSquared;   // columnCount
    std::unique_ptr<float[]> fRowOffset, fRowDistanceSquared; // rowCount
    float fAxisHeightTerm = 0;
    // One angle in two units, so both must change together. Go through SetConeHalfAngle instead of
    // writing either field.
    float fConeHalfAngle = 0, fConeHalfAngleDegrees = 0;
    float fTwoSinHalfCone = 0;
    float fGelWidthFloat = 0;
    SInt32 fGelHalfWidthFixed = 0;
    std::unique_ptr<FilterUtil> fGelFilter;
    FilterQuality fGelQuality = kFilterQualityNone;
    // There are eleven slots and CommonInits sets ten, so the remaining one stays zero unless
    // another step gives it a value.
    float fFalloffKnots[11] = {};
    bool fViewEdgesOnly = false;
    bool fEdgeLightOn = false;
    bool fLevelsForProcessMap = false;
    // Null when the light keeps no such regions. The public getters handle that case, but code
    // that reads the arrays directly must test for it.
    std::unique_ptr<bool[]> fHasNoFalloffRegion; // one per row
    std::unique_ptr<SInt32[]> fNoFalloffStart, fNoFalloffEnd;
    // The cosine falls as the angle grows, so a direction lies inside when its cosine is at least
    // the limit, and no arc cosine is needed. With a half angle of 60 degrees the limit is 0.5, so
    // a cosine of 0.7, about 46 degrees, is inside.
    float fMaxHalfAngleNoFalloff = 0, fCosMaxHalfAngleNoFalloff = 0, fCosHalfAngle = 0;
    bool fPerspectiveGel = false;
    SInt32 fConeAngle1616 = 0;
    SInt32 fMaxDistance = 0;
    std::unique_ptr<Fixed24LookupTable> fGelColumnLookup, fGelRowLookup;
    std::unique_ptr<SInt32[]> fGelColumnValues, fGelRowValues;
    std::unique_ptr<FixedDistortionMap> fGelDistortionMap;
    std::unique_ptr<PixWorld> fGelPixMap;
    std::unique_ptr<Fixed24LookupTable> fCosFalloffLookupTable;
    std::unique_ptr<SInt32[]> fCosFalloffTable; // kFalloffTableEntries
    // This and the map, source and destination below are plain pointers that the light does not
    // delete. Whoever sets them has to keep the objects alive.
    const PixWorld* fLightApplyLayer = nullptr;
    ProcessMap* fLightMap = nullptr;
    const PixWorld* fSource = nullptr;
    const PixWorld* fDest = nullptr;
    bool fDeferredSetup = false;
    // The cap of 65535 matters for 32-bit products: 0x10000 * 65535 = 4294901760 still fits an
    // unsigned value but not a signed one, and an intensity of 65536 would wrap to 0.
    UInt32 fLightIntensity = 0; // 256 = 100 %
    SInt32 fSpecularIntensity = 0;

private:
    // A band's own row buffers, as wide as the light's: the rows of one
    // band are drawn one after another through them.
    struct RowBuffers {
        // These are borrowed pointers that start as null. Copying a RowBuffers copies addresses,
        // not pixels, so copies still write to the same row.
        UInt32* levels = nullptr;
        UInt32* edgeLevels = nullptr;
        Pix32* edgeColors = nullptr;
        EnginePixel* gelLine = nullptr;
    };
    struct OwnedRowBuffers {
        // Holds the memory behind a RowBuffers. The unique_ptrs make the struct movable but not
        // copyable, so two bands cannot end up with the same arrays by copying it.
        std::unique_ptr<UInt32[]> levels, edgeLevels;
        std::unique_ptr<Pix32[]> edgeColors;
        std::unique_ptr<EnginePixel[]> gelLine;
        RowBuffers Pointers() const {
            // The values are matched by position with the fields of RowBuffers. Swapping levels
            // and edgeLevels would still compile, as both are UInt32 pointers. An array that was
            // not allocated comes out as null, and the pointers last only as long as the owner
            // keeps its arrays.
            return RowBuffers{levels.get(), edgeLevels.get(), edgeColors.get(), gelLine.get()};
        }
    };
    // Call it once per band and keep the result alive until the band's last row is drawn. Bands
    // that run at the same time with one shared set would overwrite each other's levels.
    OwnedRowBuffers MakeRowBuffers() const;
    // The reference to the buffers is const but the arrays behind it are writable. The contents
    // belong to the current row and are replaced by the next one.
    void RenderLine(SInt32 row, const RowBuffers& buffers);

    // Steps of construction.
    void SetApplyFields(const LightApplyDataBlock& apply, bool ambientMayChangeOutside);
    // Completes what SetApplyFields begins from the same data block, so both must be given the
    // same block and this one runs second.
    void FinishApplyFields(const LightApplyDataBlock& apply, bool gelFromMode);
    // Has to come before any step that allocates or fills a table, since the widths and the row
    // and column counts decide how long those arrays are.
    void SetSizes(const PixWorld& dest, const PixWorld& gel, bool doubleGelRows);
    void SetConeTerms();
    // Must run before ComputeFalloffTable, which needs the memory in place.
    void AllocateFalloffTable();
    void RemapGelForAlphaModes();
    // Changes the height through the reference, which is how a scaled value gets back into the
    // caller's data block. Run it before SetHeightTerms, or the stored terms would describe the
    // unscaled height.
    void ScaleFarLight(float& height);
    // Takes its height by value, so unlike ScaleFarLight it leaves the caller's variable alone.
    // The integer and float height terms should come from this one value so that they agree.
    void SetHeightTerms(float height);
    // Needs the sizes and the light's position to be settled, as it spreads them over one table
    // entry per column or row.
    void TabulateColumnsAndRows();
    void SetGelTerms(SInt32 rowFactor);
    void SetUpGelProjection();
    void SetFalloffShape(float centerFalloff, float edgeFalloff);

    // h / d in 16.16 for a pixel's squared distance terms.
    UInt32 Incidence(SInt64 rowSq, SInt64 colSq) const;
    // rowSq is the same for the whole row, so it is worked out once by the caller and passed in.
    // The columns are the half-open range [left, right), and gel chooses between the two kinds of
    // level below.
    void ScanLightValues(SInt32 row, SInt64 rowSq, SInt32 left, SInt32 right, UInt32* levels,
                         UInt32* edgeLevels, bool gel);
    // The entries from first up to end are the run to fill and left is the column of the first, so
    // entry p stands for column left + (p - first). With left at 100, first + 5 is column 105.
    void MakeGeometricLightValues(UInt32* first, UInt32* end, SInt32 left, SInt64 rowSq, SInt32 row,
                                  UInt32* edgeLevels, UInt32* levels);
    // Mind the argument order, shared with MakeGeometricLightValues: edgeLevels comes before
    // levels and left before row, the reverse of ScanLightValues. The types are the same, so a
    // swapped call compiles and fills the wrong array.
    void MakeGelLightValues(UInt32* first, UInt32* end, SInt32 left, SInt64 rowSq, SInt32 row,
                            UInt32* edgeLevels, UInt32* levels);
};

ZKT_END_NAMESPACE
