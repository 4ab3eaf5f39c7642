// What the blend effects that place their mix layer in 3D share: the
// geometry group of controls 3 to 17, the placement of the mix layer through
// the DVE, and the mix-back controls 35 to 38 with their supervision.
#pragma once

#include "image/PixWorld.h"
#include "image/RGBMix.h"
#include "shell/AEPixelChooserFilter.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace mixlayer {

enum Control : SInt32 {
    kCtlApplyGeometrics = 3,
    kCtlGroupStart = 4,
    kCtlSourceOpaque = 5,
    kCtlLockScale = 6,
    kCtlScaleX = 7,
    kCtlScaleY = 8,
    kCtlPosition = 9,
    kCtlPositionZ = 10,
    kCtlTumble = 11,
    kCtlSpin = 12,
    kCtlRotate = 13,
    kCtlCropTopLeft = 14,
    kCtlCropBottomRight = 15,
    kCtlBlend = 16,
    kCtlGroupEnd = 17,
    kCtlEnableMixBack = 35,
    kCtlMixBackMode = 36,
    kCtlMixBack = 37,
    kCtlMixBackMax = 38
};

enum MixBackChoice { kMixBackSlider = 0, kMixBackChooser = 1, kMixBackAlpha = 2 };

// The 27 apply modes of the blend popups, in menu order.
extern const char* const kApplyModeItems;
constexpr SInt16 kApplyModeCount = 27;

// A blend popup's choice as the engine's mode; a choice beyond the menu (a
// damaged project) is Normal.
PixelApplyMode ApplyModeOf(FilterShell& shell, SInt32 index);
// The "Mix Back" choice as the mixer's weight source; beyond the menu, the
// slider.
MixBackType MixBackTypeOf(FilterShell& shell);

// Controls 3 to 17 in index order; answers the last SetControl's result.
SInt32 InitMixLayerGeometricsParamObjects(FilterShell& shell);

// image sized to src's box; LException (MemError, or -108) without pixels.
void SizeLikeSource(const PixWorld& src, PixWorld& image);

// Controls 35 to 38: "Enable Mix Back", the supervised "Mix Back" popup
// and its two sliders.
void InitMixBackParamObjects(FilterShell& shell);

// The crop corners and the edge blend into the shell's key frame, then
// mixSource drawn through the DVE into mixImage, sized to src's box and
// cleared first. Throws LException (MemError, or -108) when mixImage gets
// no pixels; the DVE's own exceptions pass through.
void PlaceMixLayer(FilterShell& shell, const PixWorld& src, const PixWorld& mixSource,
                   PixWorld& mixImage);

// The pixel chooser's supervision, then the mix-back popup names and greys
// the two mix-back sliders through the host's parameter utilities; answers
// the state request's code, 0 without an effect reference or the suite.
SInt32 SuperviseMixBack(AEPixelChooserFilter& effect);

} // namespace mixlayer

ZKT_END_NAMESPACE
