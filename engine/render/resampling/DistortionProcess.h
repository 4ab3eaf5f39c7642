// Renders a destination from a source through a distortion map, band by
// band: the map is pinned, field-corrected and attenuated by pixel
// choosers first, then every destination pixel of a used span is sampled
// (area, bilinear or nearest), optionally lit, and the pixels the map
// leaves out are copied from the source.
#pragma once

#include "DistortionMap.h"
#include "FilterProcess.h"
#include "image/PixelApplyMode.h"

ZKT_BEGIN_NAMESPACE

class FilterUtil;
class LightMap;
class PixelChooser;
class ProcessMap;

class DistortionProcess : public FilterProcess {
public:
    enum { kMaxChoosers = 10 };
    // How often a band on the calling thread asks for an abort.
    enum { kAbortPollLines = 64 };

    // The lit form.
    DistortionProcess(Host* host, const PixWorld& dest, const PixWorld& src,
                      FixedDistortionMap* map, FilterUtil* filterUtil, bool resample,
                      PinMode pinMode, EnginePixel lightColour, LightMap* lightMap,
                      PixelApplyMode applyMode, long ambient, bool distort, PixelChooser** choosers,
                      long chooserCount, float pinFraction, ProcessMap* pinMap, bool alphaOnly);
    DistortionProcess(Host* host, const PixWorld& dest, const PixWorld& src,
                      FixedDistortionMap* map, FilterUtil* filterUtil, bool resample,
                      PinMode pinMode, PixelChooser** choosers, long chooserCount,
                      float pinFraction, ProcessMap* pinMap, bool alphaOnly);
    DistortionProcess(Host* host, const PixWorld& dest, const PixWorld& src,
                      FixedDistortionMap* map, FilterUtil* filterUtil, bool resample,
                      PinMode pinMode, PixelChooser* chooser, float pinFraction, ProcessMap* pinMap,
                      bool alphaOnly);
    ~DistortionProcess() override = default;

    void Process() override;

    long GetNumPixelChoosers() const override { return fChooserCount; }
    PixelChooser* GetPixelChooser(int i) const override {
        return i >= 0 && i < fChooserCount ? fChoosers[i] : nullptr;
    }
    void SetUnusedCopySource(bool copy) { fUnusedCopySource = copy; }

private:
    void SetChoosers(PixelChooser** choosers, long count);
    void ApplyChoosers();
    // Lines first .. last of the destination.
    void DrawLines(class DistortionFilterResample& resampler, long* weights, SInt32 first,
                   SInt32 last) const;

    FixedDistortionMap* fMap;
    FilterUtil* fFilterUtil;
    bool fFieldRendering = false;
    bool fResample;
    PinMode fPinMode;
    float fPinFraction;
    bool fUseLightMap;
    bool fDistort;
    EnginePixel fLightColour;
    LightMap* fLightMap;
    PixelApplyMode fApplyMode;
    long fAmbient;
    PixelChooser* fChoosers[kMaxChoosers] = {};
    long fChooserCount = 0;
    SInt32 fMapWidth = 0;
    SInt32 fMapHeight = 0;
    ProcessMap* fPinMap;
    bool fUnusedCopySource = true;
    bool fAlphaOnly;
};

ZKT_END_NAMESPACE
