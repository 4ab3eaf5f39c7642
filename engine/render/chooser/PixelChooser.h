// A pixel chooser limits where an effect applies: per pixel a blend value
// from 0 (the source stays) to 1024 (the effect's output stays), chosen by a
// property of the source pixel's colour or by the pixel's place.
//
// Blend values are signed 32-bit; place distances are 24.8 fixed point (256
// = one pixel) with the centre of column x at x + 0.5. Lines are numbered
// from the top whatever the memory order of the source. A chooser is built
// for one source frame: its map, once made, is never remade.
#pragma once

#include "PcParms.h"
#include "foundation/MathSolvers.h"
#include "image/ProcessMapTypes.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace pcmath {
struct Range;
}

class AESplineRenderer;
class ChannelProcessMap;
class Host;
class BaseKeyFrame;
class KeyFrame;
class PixWorld;

// The clock wipe's view of one line boundary: how the wedge meets it.
struct PixelChooserLineRange {
    struct Crossing {
        unsigned char code = 0;
        float column[2] = {0, 0}; // where the pair's two rays cross the boundary
    };
    unsigned char inside = 1;
    unsigned char outside = 0;
    unsigned char computed = 0; // every pixel computed on its own
    SInt32 count = 0;           // crossing pairs in use
    Crossing pair[2];
};

// One run of a clock-wipe line: a kind and its end column (exclusive).
struct PixelChooserRegion {
    enum : unsigned char { kChosen = 0, kNotChosen = 1, kSoft = 2, kAntiAliased = 3 };
    unsigned char kind = kChosen;
    SInt32 end = 0;
};

class PixelChooser {
public:
    static constexpr SInt32 kFullyChosen = 1024;
    static constexpr int kMaxRegions = 7;
    // Which soft-range test a mode applies.
    enum CompareKind : unsigned char { kGreater = 0, kLessThan = 1, kInRange = 2, kOutOfRange = 3 };
    // The hue range in whole degrees: its start, and the width, centre and
    // inner edge of the range measured from the start.
    struct HueRange {
        SInt32 low, width, center, inner, soft;
    };

    // A non-null spline makes the spline mode. amountPercent 100 is full
    // strength. Without a host the colour modes neither blur nor choke.
    PixelChooser(unsigned char fieldRendering, PcParms parms, const PixWorld& source, Host* host,
                 float amountPercent, AESplineRenderer* spline);
    virtual ~PixelChooser();
    // Choosers own their buffers and map: they are neither copied nor assigned.
    PixelChooser(const PixelChooser&) = delete;
    PixelChooser& operator=(const PixelChooser&) = delete;

    // Queries.
    const PixWorld& GetSource() const { return *fSource; }
    unsigned char GetFieldRendering() const { return fFieldRendering; }
    bool IsValid() const { return fValid; }
    bool operator!() const { return !fValid; }
    SInt32* GetLineBlends() { return fLineBlends.data(); }
    unsigned char* GetLineFlags() { return fLineFlags.data(); }
    bool GetChooseSmooth() const { return true; }
    bool GetChoosebyLoc() const { return fChooseByLoc; }
    bool GetChoosebyColor() const { return fChooseByColor; }
    bool GetChooseAll() const { return fChooseAll; }
    bool GetChooseNone() const { return fMode == PcParms::kChooseNone; }
    bool GetNeedsProcessMap() const { return fNeedsProcessMap; }
    long GetMode() const { return fMode; }
    CompareKind GetCompareKind() const { return fCompareKind; }
    const PcParms& GetParms() const { return fParms; }
    float GetAmountPercent() const { return fAmountPercent; }
    float GetBlur() const { return fBlur; }
    float GetChoke() const { return fChoke; }
    bool GetMapMade() const { return fMapMade; }
    // The width and height of the chooser's lines (the source's).
    SInt32 GetWidth() const { return fWidth; }
    SInt32 GetHeight() const { return fHeight; }

    // One flag per pixel of the width: set where the pixel's blend is not 0
    // (colour modes test the row given, place modes and choose-all flag every
    // pixel, choose-none none).
    void MakeLineFlags(const EnginePixel* row);

    // Line blends. Every operation writes at most width values (width + 1
    // with extend).
    // The line's blends into GetLineBlends(): from the map when it is made.
    void ComputeLineBlends(long line);
    // The line's blends into out; with extend out[width] repeats out[width - 1].
    void MakeLineBlends(long line, SInt32* out, bool extend);
    // The place kernel (served from the map once it is made).
    void MakeLineBlends(long line);
    // Whether the mode has a place kernel that writes every blend of a line
    // from the settings alone, and that kernel into out (width values).
    bool HasPlaceKernel() const;
    void MakePlaceLine(long line, SInt32* out) const;
    // The colour kernel on one row of source pixels.
    void MakeLineBlends(const EnginePixel* sourceRow);
    // The same into out (width values), reading only the settings.
    void MakeColourLineBlends(const EnginePixel* sourceRow, SInt32* out) const;
    // Whether the mode has a colour kernel that writes every blend of a line.
    bool HasColourKernel() const;
    void MakeLineBlends();    // every blend 1024
    void MakeLineBlendsOff(); // every blend 0
    // values[x] = values[x] * blend[x] >> 10.
    void ScaleArray(SInt32* values) const;
    void ScaleArrayByLineBlends(long line, SInt32* values, bool);
    void MakeAndScaleArrayByLineBlends(long line, SInt32* blendsOut, SInt32* values, bool);
    // The chooser's test on values already on the mode's colour scale; zeros
    // in the modes that choose all or none.
    void MakeLineBlendsFromArray(long line, SInt32* out, bool, const SInt32* values) const;

    // Colour distances of a pixel to the reference colour.
    SInt32 RGBdiff(const EnginePixel* p) const;
    SInt32 HSLdiff(const EnginePixel* p) const;
    SInt32 ChromaDiff(const EnginePixel* p) const;
    SInt32 HueDiff(const EnginePixel* p) const;

    // Single-value tests: each writes the blend of one value through its
    // first argument (or returns it).
    // 24.8 distances against high24 with its outer and inner forms.
    void ScaleGreaterFixed24(SInt32* out, SInt32 v) const;
    void ScaleLessthanFixed24(SInt32* out, SInt32 v) const;
    // One rectangle axis against its half extent.
    void ScaleGreaterFixed24H(SInt32* out, SInt32 v) const;
    void ScaleGreaterFixed24V(SInt32* out, SInt32 v) const;
    void ScaleLessthanFixed24H(SInt32* out, SInt32 v) const;
    void ScaleLessthanFixed24V(SInt32* out, SInt32 v) const;
    SInt32 ScaleinRangeFixed24(SInt32 v) const;
    void ScaleinRangeFixed24(SInt32* out, SInt32 v) const { *out = ScaleinRangeFixed24(v); }
    SInt32 ScaleoutofRangeFixed24(SInt32 v) const;
    void ScaleoutofRangeFixed24(SInt32* out, SInt32 v) const { *out = ScaleoutofRangeFixed24(v); }
    // A channel value times 16 against the colour scale.
    void ScaleGreaterPixToNormalize(SInt32* out, SInt32 channel) const;
    void ScaleLessThanPixToNormalize(SInt32* out, SInt32 channel) const;
    void ScaleInRangePixToNormalize(SInt32* out, SInt32 channel) const;
    void ScaleOutOfRangePixToNormalize(SInt32* out, SInt32 channel) const;
    // A channel or any value as it is, against the colour scale.
    void ScaleGreater(SInt32* out, EngineChannel v) const { ScaleGreater(out, SInt32(v)); }
    void ScaleLessthan(SInt32* out, EngineChannel v) const { ScaleLessthan(out, SInt32(v)); }
    void ScaleinRange(SInt32* out, EngineChannel v) const { ScaleinRange(out, SInt32(v)); }
    void ScaleoutofRange(SInt32* out, EngineChannel v) const { ScaleoutofRange(out, SInt32(v)); }
    void ScaleGreater(SInt32* out, SInt32 v) const;
    void ScaleLessthan(SInt32* out, SInt32 v) const;
    void ScaleinRange(SInt32* out, SInt32 v) const;
    void ScaleoutofRange(SInt32* out, SInt32 v) const;
    // A float against the 24.8 thresholds, ramps in floating point.
    void ScaleGreater(SInt32* out, float v) const;
    void ScaleLessthan(SInt32* out, float v) const;
    void ScaleinRange(SInt32* out, float v) const;
    void ScaleoutofRange(SInt32* out, float v) const;
    // Whole degrees against the hue range.
    void ScaleinRangeHueAngle(SInt32* out, SInt32 degrees) const;
    void ScaleoutofRangeHueAngle(SInt32* out, SInt32 degrees) const;
    // 1 inside (outside) the hue range, else 0; no softness.
    void TestinRangeAngle(unsigned char* out, SInt32 degrees) const;
    void TestoutofRangeAngle(unsigned char* out, SInt32 degrees) const;
    // The rectangular ring of the rectangle mode on two 24.8 axis distances.
    SInt32 ScaleInsideRect(SInt32 u, SInt32 dy) const;
    SInt32 ScaleOutsideRect(SInt32 u, SInt32 dy) const;

    // The blend map. The chooser owns the map it makes for itself; a map
    // passed in stays the caller's.
    void MakePixelChooserMap(bool extend, ChannelProcessMap* map);
    void MakeProcessMap(bool, ChannelProcessMap* map);
    void ScaleProcessMap(bool, ChannelProcessMap* map);
    void BlurPixelChooserMap(float radius);
    void BlurPixelChooserMap(ChannelProcessMap* map);
    void ChokePixelChooserMap(ChannelProcessMap* map);
    // Makes the map when it is not made yet.
    void ScaleArrayFromMap(SInt32* values, long row);
    void ScaleArrayFromMap(UInt32* values, long row);
    // Row `row` of the own map (width values 0..1024); null outside the image.
    SInt32* GetMapLine(long row);
    SInt32 GetMapValue(long row, long column);
    ChannelProcessMap* GetMap() const { return fMap.get(); }
    // The rectangle outside which nothing is chosen.
    void GetBoundingRectangle(ShortRect& rect) const;
    // Blends at the pixel corners of lines first .. end - 1 (width + 1 a row).
    void MakeUnDistortionMap(SInt32* out, long firstLine, long endLine);
    void MixLineBlends(const SInt32* upper, const SInt32* lower, SInt32* out) const;

    // Mixing: src is the unprocessed source, dst holds the effect's output
    // and receives the result. Both lines hold GetWidth() pixels.
    void MixLine(const EnginePixel* src, EnginePixel* dst, long line);
    void MixPixMaps(const PixWorld& src, const PixWorld& dst);
    // amount 0..256 of the source, over the selection.
    void MixPixMaps(const PixWorld& src, const PixWorld& dst, float amount);
    void MixPixMapsNormalize(const PixWorld& src, const PixWorld& dst, long amount);
    // amount 0..256 of the source over the whole frame; the selection plays no part.
    void MixFinalPixMaps(const PixWorld& src, const PixWorld& dst, float amount);
    void MixFinalPixMapsNormalize(const PixWorld& src, const PixWorld& dst, long amount);
    void MixFinalRGBPixMaps(const PixWorld& src, const PixWorld& dst, float amount);
    void MixFinalRGBPixMapsNormalize(const PixWorld& src, const PixWorld& dst, long amount);

    // Masks: the selection as grey levels, white where chosen.
    void MakeOutputMask(const PixWorld& image);
    void MulitplyOutputMask(const PixWorld& image);

protected:
    void SetChooseAll() {
        fMode = PcParms::kChooseAll;
        fChooseAll = true;
    }

private:
    void MixLineNormalize(const EnginePixel* src, EnginePixel* dst, long line, long amount);
    // The line mixed by the own map's row, each weight scaled by 1024 - amount.
    void MixLineByMap(const EnginePixel* src, EnginePixel* dst, long line, long amount);
    // The own map's row, making the map first when needed; null without one.
    const SInt32* OwnMapLine(long row);
    template <class Value> void ScaleValuesFromMap(Value* values, long row);
    // The blur of a map by the host's frame scale.
    void BlurMap(ChannelProcessMap* map);
    // What a made map would hold everywhere in the modes that make none.
    SInt32 UniformWeight() const;
    void ReportMemoryFailure();

    // Construction steps.
    void DeriveColourReference();
    void DeriveThresholds();
    void DerivePlaceValues();
    void SettleTrivialRanges();

    // Soft-range tests on the colour scale and on the 24.8 set.
    pcmath::Range ColourThresholds() const;
    pcmath::Range PlaceThresholds() const;
    SInt32 TestColour(SInt32 v) const;
    HueRange Hues() const;
    // The hue test's blend of every whole degree, into fHueBlends.
    void MakeHueBlends();

    // Place kernels.
    void OvalLine(long line, SInt32* out) const;
    void RectangleLine(long line, SInt32* out) const;
    void EdgeLine(long line, SInt32* out) const;
    void GradientLine(long line, SInt32* out) const;
    void LineDistanceLine(long line, SInt32* out) const;
    void SplineLine(long line, SInt32* out);
    SInt32 LineDy(long line) const;

    // Clock wipe.
    void MakeAngleLineRanges();
    void SortTransitionAngles();
    void MakeLineRange(long y);
    void MakePixelChooserRegions(long line, PixelChooserRegion* regions, long& count) const;
    SInt32 AngleAntiAliasFactor(long line, long column, bool startEdge) const;
    void ClockWipeLine(long line, SInt32* out) const;
    SInt32 PixelAngle24(long line, long column) const;
    SInt32 SoftAngleBlend(SInt32 theta24) const;
    SInt32 AntiAliasedAngleBlend(long line, long column) const;

    // Inputs.
    unsigned char fFieldRendering;
    PcParms fParms;
    const PixWorld* fSource;
    Host* fHost;
    float fAmountPercent;
    AESplineRenderer* fSpline;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;

    long fMode = PcParms::kChooseAll;
    CompareKind fCompareKind = kGreater;

    // The range: floats after the mode's adjustments, the colour scale, and
    // the 24.8 place values.
    float fLow = 0;
    float fHigh = 0;
    SInt32 fLowI = 0, fHighI = 0, fCenterI = 0, fHighOuterI = 0, fHighInnerI = 0, fLowInnerI = 0,
           fLowOuterI = 0, fSoftI = 0;
    SInt32 fWidthI = 0, fCenterOffsetI = 0, fHighOuterOffsetI = 0, fHighInnerOffsetI = 0;
    SInt32 fLow24 = 0, fHigh24 = 0, fCenter24 = 0, fSoft24 = 0, fHighOuter24 = 0, fHighInner24 = 0,
           fLowInner24 = 0, fLowOuter24 = 0;
    SInt64 fHighSquared = 0; // squares carry 8 fraction bits
    SInt64 fOuterSquared = 0;

    // The centre.
    SInt32 fCenterV24 = 0;
    SInt32 fCenterH24 = 0;
    Vector2 fCenter;
    float fPixelAspect = 1.0f;

    // Stretch of the place modes and the rectangle's half extents.
    float fStretchFactor = 1.0f;
    SInt32 fStretchFixed = 0x10000;
    bool fStretchesHorizontal = false;
    bool fStretchesVertical = false;
    SInt32 fHalfV24 = 0, fHalfH24 = 0;
    SInt32 fHalfVOuter24 = 0, fHalfHOuter24 = 0, fHalfVInner24 = 0, fHalfHInner24 = 0;

    // The reference colour and its hue (degrees), saturation (0..1) and
    // lightness (0..255; 0..32768 in the 16-bit build).
    EnginePixel fColor;
    float fRefHue = 0;
    float fRefSat = 0;
    float fRefLight = 0;
    std::vector<SInt32> fHueBlends; // the hue mode's blend a degree

    bool fInvert = false;
    bool fChooseAll = false;
    bool fChooseByColor = false;
    bool fChooseByLoc = false;
    bool fNeedsProcessMap = false;
    bool fMapMade = false;
    bool fMapBuilding = false;
    bool fValid = false;
    float fBlur = 0;
    float fChoke = 0;
    long fBlurQuality = 0;

    // Owned buffers.
    std::vector<SInt32> fLineBlends;
    std::vector<unsigned char> fLineFlags;
    std::unique_ptr<ChannelProcessMap> fMap;
    std::vector<float> fPixelCenters;
    std::unique_ptr<RampLine> fRampLine;
    // A fully chosen line, handed out as the map row of a choose-all chooser.
    std::vector<SInt32> fUniformLine;

    // Clock wipe: start and end after the invert swap and aspect correction.
    struct ClockWipe {
        SInt32 start24 = 0, end24 = 0, mid24 = 0, sweep24 = 0, half24 = 0, s24 = 0;
        SInt32 sweepPlusSoft24 = 0, sweepMinusSoft24 = 0, sweepMinusTwoSoft24 = 0;
        float start = 0, end = 0, sweep = 0, halfSweep = 0, soft = 0;
        float sweepPlusSoft = 0, sweepMinusSoft = 0, mid = 0;
        bool midWithinSoft = false;
        float nStart = 0, nEnd = 0, nStartSoft = 0, nEndSoft = 0;
        SInt32 nStart24 = 0, nEnd24 = 0;
        bool fullCircle = false;
        bool zeroWidth = false;
        float transitions[4] = {0, 0, 0, 0};
        SInt32 transitionCount = 0;
        // Per half plane: 0 above, 1 below.
        struct Half {
            unsigned char outside = 0, inside = 0, computed = 0;
            SInt32 count = 0;
            unsigned char codes[2] = {0, 0};
            float angles[6] = {0, 0, 0, 0, 0, 0};
            SInt32 angleCount = 0;
        } half[2];
    } fWipe;
    std::vector<PixelChooserLineRange> fLineRanges;
};

// A chooser of place only, without a host.
class RegionChooser : public PixelChooser {
public:
    RegionChooser(bool fieldRendering, PcParms parms, const PixWorld& source);
    // The rectangle or oval between p1 and p2; an inside rectangle that
    // covers the whole frame chooses all.
    RegionChooser(bool fieldRendering, RegionOfInterest roi, Vector2 p1, Vector2 p2, float softness,
                  const PixWorld& source);
    // The region of the pixel-chooser effects; the host is only read.
    RegionChooser(Host* host, KeyFrame& keyFrame, const PixWorld& source);
    ~RegionChooser() override;
};

// Parameter builders.
PcParms MakeLevelsParms(long mode, float black, float white, Pix32 color);
PcParms MakeRegionOfInterestParms(RegionOfInterest roi, Vector2 p1, Vector2 p2, float softness);
PcParms GetMatteParmsFromKeyFrame(Host* host, BaseKeyFrame& keyFrame);
PcParms GetRegionParmsFromKeyFrame(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source);
// Whether a rectangle from p1 to p2, widened by softness, covers a frame of
// width x height entirely.
bool RegionCoversFrame(Vector2 p1, Vector2 p2, float softness, SInt32 width, SInt32 height);

// Masks and alpha from a list of choosers (the product of the selections).
void MakeMaskFromPixelChoosers(PixelChooser** list, long count, const PixWorld& mask);
void MakeAlphaFromPixelChoosers(PixelChooser** list, long count, const PixWorld& src,
                                const PixWorld& dst, AlphaApplyMode mode, float);

// Line helpers on the 1024 scale: each channel s + ((e - s) * w >> 10).
void MixPixel(EnginePixel* out, const EnginePixel* e, const EnginePixel* s, SInt32 w);
// Clamped to the channel when w lies outside 0..1024.
void MixLineByAmount(const EnginePixel* s, EnginePixel* e, long count, SInt32 w);
// Red, green and blue only, unclamped; alpha of e unchanged.
void MixLineRGBByAmount(const EnginePixel* s, EnginePixel* e, long count, SInt32 w);

ZKT_END_NAMESPACE
