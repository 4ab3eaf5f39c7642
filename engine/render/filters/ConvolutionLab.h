// The base of the blur classes: a horizontal and a vertical kernel, a
// source and a destination, a mode and pass count, and the final blend of
// the result onto the source. The general constructor builds kernels from
// a list of values.
#pragma once

#include "Convolution.h"
#include "image/PixelApplyMode.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;
class TwoDConvolution;

class ConvolutionLab : public HostDependent {
public:
    // The set-up of the derived classes; opacity and mix on 0..256.
    ConvolutionLab(Host* host, const PixWorld& source, const PixWorld& destination,
                   ConvolutionMode mode, PixelApplyMode applyMode, SInt32 applyOpacity,
                   SInt32 applyMix);
    // The kernel laboratory: kernels from values (trailing zeros dropped
    // unless mode is 5, which takes nine 3 x 3 taps), scaled with the source
    // width against referenceWidth when scaleWithWidth; angle in degrees.
    ConvolutionLab(Host* host, const PixWorld& source, const PixWorld& destination,
                   SInt32 valueCount, const SInt32* values, float size, float offset,
                   SInt32 passCount, ConvolutionMode mode, SInt32 referenceWidth,
                   PixelApplyMode applyMode, bool nearest, bool scaleWithWidth, bool symmetric,
                   float angle, ConvolutionApplyWhen applyWhen, SInt32 applyOpacity,
                   bool fieldRendering, SInt32 applyMix);
    ~ConvolutionLab() override;
    // The kernels and the two-dimensional convolution are owned once.
    ConvolutionLab(const ConvolutionLab&) = delete;
    ConvolutionLab& operator=(const ConvolutionLab&) = delete;

    bool IsValid() const { return fValid != 0; }
    // The passes and blends into the destination. Not for a lab that is not
    // valid (it then leaves the destination alone).
    void Render();
    void CleanUp();

    ConvolutionMode GetMode() const { return fMode; }
    const ConvolutionKernel& HorizontalKernel() const { return fHorizontalKernel; }
    const ConvolutionKernel& VerticalKernel() const { return fVerticalKernel; }
    bool SeparateVertical() const { return fSeparateVertical != 0; }
    const TwoDConvolution* GetTwoDConvolution() const { return fTwoDConvolution; }

protected:
    // A kernel from the value list, resampled by scale and shifted by offset.
    void MakeKernel(ConvolutionKernel& kernel, float scale, float offset);
    // The destination blended over image (the source of the blend).
    void Blend(const PixWorld& image) const;

    ConvolutionKernel fHorizontalKernel;
    ConvolutionKernel fVerticalKernel;
    UInt8 fSymmetric = 0;
    UInt8 fSeparateVertical = 0;
    const SInt32* fValues = nullptr;
    SInt32 fValueCount = 0;
    UInt8 fValid = 1;
    ConvolutionMode fMode;
    const PixWorld* fSource;
    PixWorld* fDestination;
    SInt32 fPassCount = 1;
    SInt32 fApplyMix;
    UInt8 fNearest = 0;
    PixelApplyMode fApplyMode;
    float fAngle = 0.0f;
    ConvolutionApplyWhen fApplyWhen = eApplyOnceAgainstSource;
    SInt32 fApplyOpacity;
    TwoDConvolution* fTwoDConvolution = nullptr;
};

ZKT_END_NAMESPACE
