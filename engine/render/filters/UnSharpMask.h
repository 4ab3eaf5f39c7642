// The unsharp mask and the stepped Gaussian blur it sharpens against.
#pragma once

#include "ConvolutionLab.h"
#include "PixMapApply.h"
#include "foundation/Geometry2D.h"

ZKT_BEGIN_NAMESPACE

class PixelChooser;
class SteppedConvolution;

// A separable blur whose Gaussian weights are rounded to multiples of a step.
class GaussianBlur : public ConvolutionLab {
public:
    GaussianBlur(Host* host, const PixWorld& source, const PixWorld& destination, float horizontal,
                 float vertical, SInt32 quantisationStep, bool fieldRendering, ShortRect area,
                 bool stepped);
    ~GaussianBlur() override;
    // The passes are owned once.
    GaussianBlur(const GaussianBlur&) = delete;
    GaussianBlur& operator=(const GaussianBlur&) = delete;

    // Blurs the source into the destination.
    void Render();
    void CleanUp();

    bool Stepped() const { return fStepped != 0; }
    const SteppedConvolution* RowPass() const { return fRowPass; }
    const SteppedConvolution* ColumnPass() const { return fColumnPass; }
    const ShortRect& RowArea() const { return fRowArea; }
    const ShortRect& ColumnArea() const { return fColumnArea; }

private:
    void MakeKernel(ConvolutionKernel& kernel, float deviation, float spread);

    float fMinimumWeight = 1.0f;
    UInt8 fStepped = 0;
    float fPeakWeight = 100.0f;
    SteppedConvolution* fRowPass = nullptr;
    SteppedConvolution* fColumnPass = nullptr;
    SInt32 fQuantisationStep = 1;
    ShortRect fRowArea;
    ShortRect fColumnArea;
};

class UnSharpMask : public ConvolutionLab {
public:
    // The choosers are borrowed.
    UnSharpMask(Host* host, const PixWorld& source, const PixWorld& destination, float horizontal,
                float vertical, bool fieldRendering, ShortRect area, SInt32 thresholdControl,
                SInt32 amount, UnSharpPixelChooserOption option, PixelChooser** choosers,
                SInt32 chooserCount);
    ~UnSharpMask() override;
    // The blur is owned once.
    UnSharpMask(const UnSharpMask&) = delete;
    UnSharpMask& operator=(const UnSharpMask&) = delete;

    void Render();
    bool IsValid() const { return true; }
    const GaussianBlur* Blur() const { return fBlur; }

private:
    GaussianBlur* fBlur = nullptr;
    SInt32 fThresholdControl;
    float fAmount;
    UnSharpPixelChooserOption fChooserOption;
    PixelChooser** fChoosers;
    SInt32 fChooserCount;
};

ZKT_END_NAMESPACE
