// Blurs an image along spirals about a centre: every output pixel averages
// samples along a path that turns (spin) and scales (zoom) about the centre.
// The sample count is rounded to a product of 3s, 4s and 5s and the image
// goes through one pass per factor, each pass averaging its k samples over
// the step the previous pass left, so the work per pixel is the sum of the
// factors rather than their product. Settings come from the effect's
// keyframe by parameter ID.
#pragma once

#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "params/BaseKeyFrame.h"

ZKT_BEGIN_NAMESPACE

// 0 centred: the sign of the zoom is ignored and the samples lie evenly
// about the pixel; anything else smeared: the zoom may shrink and a positive
// spin smear makes the samples trail from the pixel with falling weights.
enum MotionBlurType : UInt8 { kCentredBlur = 0, kSmearedBlur = 1 };

// What the blur asks of the effect that runs it: the effect shell answers
// through SpiralBlurShellOf.
class SpiralBlurShell {
public:
    virtual BaseKeyFrame& GetKeyFrame() = 0;
    virtual RenderQuality GetQuality() = 0;
    // The layer's full-resolution size and the effect's pixel size.
    virtual SInt32 FullResPixelWidth() const = 0;
    virtual SInt32 FullResPixelHeight() const = 0;
    virtual SInt32 PixelWidth() const = 0;
    virtual SInt32 PixelHeight() const = 0;
    // Non-zero when the user aborted.
    virtual SInt32 ProgressReport(SInt32 done, SInt32 total, bool store) = 0;

protected:
    ~SpiralBlurShell() = default;
};

template <class Shell> class SpiralBlurShellOf final : public SpiralBlurShell {
public:
    explicit SpiralBlurShellOf(Shell& shell) : fShell(shell) {}
    BaseKeyFrame& GetKeyFrame() override { return fShell.GetKeyFrame(); }
    RenderQuality GetQuality() override { return fShell.GetQuality(); }
    SInt32 FullResPixelWidth() const override { return fShell.FullResPixelWidth(); }
    SInt32 FullResPixelHeight() const override { return fShell.FullResPixelHeight(); }
    SInt32 PixelWidth() const override { return fShell.PixelWidth(); }
    SInt32 PixelHeight() const override { return fShell.PixelHeight(); }
    SInt32 ProgressReport(SInt32 done, SInt32 total, bool store) override {
        return fShell.ProgressReport(done, total, store);
    }

private:
    Shell& fShell;
};

// Rounds count to a product of 3s, 4s and 5s; factors[k] is how many ks
// (six entries, 0 to 2 set to 0).
void FactorSmall(int* count, int* factors);

class SpiralBlur {
public:
    static constexpr int kFactorOrder[4] = {3, 4, 5, 2};
    static constexpr int kTaps = 10;

    SpiralBlur(SpiralBlurShell* shell, const PixWorld& source, const PixWorld& destination);
    SpiralBlur(const SpiralBlur&) = default;
    SpiralBlur& operator=(const SpiralBlur&) { return *this; }
    virtual ~SpiralBlur() = default;

    // Render reads every setting from the keyframe again.
    void SetZoomSmear(float v) { fZoomSmear = v; }
    void SetZoomAmount(float v) { fZoomAmount = v; }
    void SetZoomStep(float v) { fZoomStep = v; }
    void SetLnZoomStep(float v) { fLnZoomStep = v; }
    void SetSpinSmear(float v) { fSpinSmear = v; }
    void SetSpinAmount(float v) { fSpinAmount = v; }
    void SetSpinStep(float v) { fSpinStep = v; }
    void SetFalloff(float v) { fFalloff = v; }
    void SetBlurType(MotionBlurType type) { fBlurType = type; }
    void SetCenter(Vector2 centre);

    void InitParameters();
    // Throws LException when the working image gets no pixels; the
    // destination then holds a copy of the source.
    void Render();

    float GetZoomAmount() const { return fZoomAmount; }
    float GetZoomStep() const { return fZoomStep; }
    float GetSpinSmear() const { return fSpinSmear; }
    float GetSpinAmount() const { return fSpinAmount; }
    float GetFalloff() const { return fFalloff; }
    float GetCenterX() const { return fCenterX; }
    float GetCenterY() const { return fCenterY; }
    MotionBlurType GetBlurType() const { return fBlurType; }
    SInt32 GetProgressTotal() const { return fProgressTotal; }

private:
    void DoRecursiveSpiralBlur(const PixWorld& source, const PixWorld& destination, int* factors);
    void BlurRecursion(const PixWorld& source, const PixWorld& destination, int k);

    float fZoomSmear = 0;
    float fZoomAmount = 0;
    float fZoomStep = 0;
    float fLnZoomStep = 0;
    float fSpinSmear = 0;
    float fSpinAmount = 0;
    float fSpinStep = 0;
    float fCenterX = 0;
    float fCenterY = 0;
    SInt32 fCenterXFixed = 0;
    SInt32 fCenterYFixed = 0;
    float fA0[kTaps] = {};
    float fA1[kTaps] = {};
    float fA2[kTaps] = {};
    float fA3[kTaps] = {};
    const PixWorld* fSource;
    const PixWorld* fDest;
    MotionBlurType fBlurType = kCentredBlur;
    float fFalloff = 0;
    SpiralBlurShell* fShell;
    float fStepCosine = 0;
    float fStepSine = 0;
    SInt32 fXLimit = 0;
    SInt32 fYLimit = 0;
    float fDestWidth = 0;
    float fDestHeight = 0;
    float fFullWidth = 0;
    float fFullHeight = 0;
    float fXScale = 1;
    float fYScale = 1;
    SInt32 fProgressTotal = 1000;
    SInt32 fProgressDone = 1;
};

ZKT_END_NAMESPACE
