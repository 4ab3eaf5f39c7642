// The blur of glows, shadows, chokes and light maps: two separable,
// symmetric kernels with a Gaussian (or flatter) profile, optionally pushed
// out into a ring, quantised to a few weight levels so that the stepped
// passes cost the same at any radius. Images, process maps and alpha maps.
//
// Where a chooser map is in force (a map and an option other than 0 and 1)
// the blur runs as without it and the result is then mixed back toward the
// source through the map (0 keeps the source, 1024 the blur).
#pragma once

#include "ConvolutionLab.h"
#include "foundation/Geometry2D.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

class AlphaMap;
class PixelChooser;
class ProcessMap;
class SteppedConvolution;
struct PcParms;

// The settings of the data-block constructor, filled field by field.
struct SpreadBlurDataBlock {
    float horizontalDeviation = 0.0f;
    float verticalDeviation = 0.0f;
    ShortRect rect;
    SInt32 reserved1 = 0; // not read
    SInt32 reserved2 = 0; // not read
    float spread = 0.0f;
    float kernelShape = 0.0f;
    WeightedSumMode weightedSumMode = eWeightedSumOrdinary;
    BlurPixelChooserOption chooserOption = BlurPixelChooserOption(0);
    BlurQuality quality = eGaussianLow;
    float mixThreshold = 0.0f;
    float curveValue = 0.0f;
    SInt32 curveCentre = 0;
};

class SpreadBlur : public ConvolutionLab {
public:
    enum { kProfileEntries = 4 };

    // The full-option form. A profile is normalised to a maximum of 100
    // into a copy of its own; the kernels keep the Gaussian shape.
    SpreadBlur(Host* host, const PixWorld& source, const PixWorld& destination, float horizontal,
               float vertical, SInt32 quantisationStep, bool fieldRendering, ShortRect rect,
               const SInt32* profile, PixelApplyMode applyMode, float applyOpacity, float spread,
               bool stepped, float mixThreshold, ConvolutionAlphaQuality alphaQuality,
               BlurPixelChooserOption chooserOption, ProcessMap* chooserMap, ProcessMap* passMap,
               ProcessMap* secondMap, PcParms* chooserParameters, bool ignoreChooser);
    // Kernels only, for their extents (taps from the first to the centre).
    SpreadBlur(Host* host, const PixWorld& source, const PixWorld& destination, float horizontal,
               float vertical, SInt32 quantisationStep, bool fieldRendering, float spread,
               SInt32& horizontalExtent, SInt32& verticalExtent);
    SpreadBlur(Host* host, const PixWorld& source, const PixWorld& destination, float horizontal,
               float vertical, ShortRect rect, BlurQuality quality, float mixThreshold,
               WeightedSumMode weightedSumMode, BlurPixelChooserOption chooserOption,
               ProcessMap* chooserMap, ProcessMap* secondMap, PixelChooser* chooser,
               ConvolutionAlphaQuality alphaQuality);
    // A size map, when given, sets the size that the pass areas are cut to.
    SpreadBlur(Host* host, const PixWorld& source, const PixWorld& destination,
               const SpreadBlurDataBlock& block, ProcessMap* chooserMap, ProcessMap* secondMap,
               PixelChooser* chooser, ProcessMap* sizeMap, ConvolutionAlphaQuality alphaQuality);
    ~SpreadBlur() override;
    // The passes and kernel buffers are owned once.
    SpreadBlur(const SpreadBlur&) = delete;
    SpreadBlur& operator=(const SpreadBlur&) = delete;

    // Blur, threshold mix and final blend into the destination; true when
    // the user aborted.
    bool Render();
    // Render with thenRow(y) run once row y of the destination is final, in
    // the band of the final blend where that is banded by rows (the row
    // still in cache); thenRow may touch only row y of the images. It is not
    // run when the user aborts or the blend cannot be made.
    bool Render(const std::function<void(SInt32)>& thenRow);
    // Whether a render that is not aborted writes every pixel of a
    // destination of the source's size before reading any, so that the
    // destination may start with any bytes.
    bool WritesEveryPixel() const;
    // True when aborted or when a pass could not be made.
    bool RenderProcessMap(ProcessMap* source, ProcessMap* destination, int valueBits);
    // In place, with the threshold mix when the mix threshold is not 0.
    bool RenderProcessMap(ProcessMap* map, int valueBits);
    bool RenderToAlphaMap(AlphaMap* source, AlphaMap* destination);

    SInt32 GetHorizontalKernelLength() const { return fHorizontalKernel.length; }
    SInt32 GetVerticalKernelLength() const { return fVerticalKernel.length; }
    void SetMaximumDeviation(float deviation) { fMaximumDeviation = deviation; }
    void CleanUp();

    // The quantisation step of a quality (6 takes 5's) and the peak weight
    // of a step.
    static SInt32 QuantisationStep(BlurQuality quality);
    static SInt32 PeakWeight(SInt32 step);
    // The row pass reaches one kernel length (hl, vl) beyond the rect, cut to
    // the image; the column pass covers the rect's rows within the image.
    static void PassAreas(ShortRect rect, SInt32 hl, SInt32 vl, SInt32 width, SInt32 height,
                          ShortRect& rowArea, ShortRect& columnArea);

    bool Stepped() const { return fStepped != 0; }
    bool ChooserMapInForce() const { return fChooserMapInForce != 0; }
    SInt32 GetQuantisationStep() const { return fQuantisationStep; }
    const SteppedConvolution* RowPass() const { return fRowPass; }
    const SteppedConvolution* ColumnPass() const { return fColumnPass; }
    const ShortRect& RowArea() const { return fRowArea; }
    const ShortRect& ColumnArea() const { return fColumnArea; }
    const SInt32* Profile() const { return fHasProfile ? fProfile : nullptr; }

private:
    struct PassSettings {
        UInt8 option = 0;
        intptr_t pixelSkipValue = 0;
        UInt8 mapSkipFlag = 0;
        float curveValue = 0.0f;
        SInt32 curveCentre = 0;
    };

    // Steps 1 to 5 of every constructor: step, fields, kernels and areas.
    void SetUp(float horizontal, float vertical, SInt32 step, bool halveVertical, float spread,
               ShortRect rect, SInt32 width, SInt32 height);
    void MakeKernel(ConvolutionKernel& kernel, float deviation, float spread, SInt32 imageLength);
    unsigned long MaxConvolutionElement() const { return static_cast<unsigned long>(fPeakWeight); }
    // Builds the pass of each non-empty kernel that has none; false when one
    // cannot be made.
    bool MakePasses();
    bool Convolve();
    // Whether the row pass's area holds the whole source.
    bool RowPassCoversImage() const;
    bool ConvolveMaps(const ProcessMap& source, ProcessMap& destination, int valueBits);
    bool Aborted() const;

    SInt32 fProfile[kProfileEntries] = {};
    float fMaximumDeviation = 255.0f;
    float fMinimumWeight = 1.0f;
    UInt8 fStepped = 1;
    float fPeakWeight = 20.0f;
    SteppedConvolution* fRowPass = nullptr;
    SteppedConvolution* fColumnPass = nullptr;
    SInt32 fQuantisationStep = 50;
    UInt8 fHasProfile = 0;
    float fMixThreshold = 0.0f;
    BlurPixelChooserOption fChooserOption = BlurPixelChooserOption(0);
    ProcessMap* fChooserMap = nullptr;
    ProcessMap* fSecondMap = nullptr;
    PcParms* fChooserParameters = nullptr;
    UInt8 fChooserMapInForce = 0;
    WeightedSumMode fWeightedSumMode = eWeightedSumOrdinary;
    PixelChooser* fPixelChooser = nullptr;
    float fKernelShape = 0.0f;
    ConvolutionAlphaQuality fAlphaQuality = eAlphaWeighted;
    ShortRect fRowArea;
    ShortRect fColumnArea;
    PassSettings fPassSettings;
};

// The step count of a spread blur for a quality index 0..5: 50, 28, 14, 8,
// 4, 1 (the quantisation steps); an index beyond the table takes its edge.
long QualityToBlurSteps(long index);

ZKT_END_NAMESPACE
