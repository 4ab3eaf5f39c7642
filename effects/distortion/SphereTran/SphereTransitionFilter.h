// "ZKT Sphere Transition": the input layer wrapped round a lit sphere seen in
// perspective, unwrapped flat again as "Wrap Percentage" falls, drawn in
// square pixels on non-square frames and laid over its drop shadow.
#pragma once

#include "EffectFrame.h"
#include "distortion/common/ShapeEffect.h"
#include "image/FilterUtil.h"
#include "render/layers3d/SphereDistortionData.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace SphereTransitionFilterNS {

// The controls by index, in the order the user sees them.
enum : SInt32 {
    kCtlCorrectPixels = 2,
    kCtlPosition = 3,
    kCtlWrapPercentage = 4,
    kCtlUnwrap = 5,
    kCtlPerspective = 6,
    kCtlScale = 7,
    kCtlTumble = 8,
    kCtlSpin = 9,
    kCtlRotate = 10,
    kCtlWrap = 12,
    kCtlFaces = 13,
    kCtlFrontOpacity = 14,
    kCtlAlternateBack = 15,
    kCtlSymmetricalCrop = 17,
    kCtlCropTopLeft = 18,
    kCtlCropBotRight = 19,
    kCtlLightXY = 21,
    kCtlLightZ = 22,
    kCtlAmbient = 23,
    kCtlDiffuse = 24,
    kCtlSpecular = 25,
    kCtlFalloff = 26,
    kCtlLightColor = 27,
    kCtlDropShadowOn = 29,
    kControlCount = 37
};

// The widest image the engine makes.
constexpr SInt32 kMaxWorldWidth = 16383;

// The width a frame of width pixels of the aspect has in square pixels:
// the product truncated, kept within 1..kMaxWorldWidth.
SInt32 SquarePixelWidth(SInt32 width, float aspect);

// Whether the frame is drawn in square working images: the box is on and
// the aspect is a finite value above 0 other than 1.
bool DrawsInSquarePixels(bool correct, float aspect);

// The sphere's values from the controls, for a source of W x H pixels.
struct SphereSettings {
    ShapeWrapping wrapping = kWrapAround;
    SInt32 faces = effectframe::kFacesBoth;
    float scale = 1, wrap = 1, perspective = 4;
    float tumble = 0, rotate = 0, spin = 0;
    float cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    float frontOpacity = 100;
    float ambient = 0, diffuse = 0, specular = 0;
    Pix32 lightColour;
    float lightX = 0, lightY = 0, lightZ = 0, falloff = 0;
    float centreX = 0, centreY = 0;
    bool fieldRendering = false;
    RenderQuality quality = 0;
};

// Eases the angles and the perspective towards their rest values (0 and
// 100) by the wrap, as the sphere unwraps.
void Unwrap(SphereSettings& s);

class SphereFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    SphereFilter();

    UInt8 IsMPFilter() override { return 1; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override { geometrics = other = false; }
    bool HasAVXDropShadow() override { return false; }

    void InitParamObjects() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;

    // The drawing core: 0, or 517 when the drawing was interrupted.
    virtual SInt32 RenderSphere(const PixWorld& source, const PixWorld& destination);

protected:
    SphereSettings ReadSettings(SInt32 width, SInt32 height);
    // One pass into target; true when the user interrupted it.
    virtual bool DrawPass(const SphereSettings& settings, const effectframe::FacePass& pass,
                          const PixWorld& target);

private:
    // Stores control as control index; once one could not be made the
    // set-up has ended with -108 and the later ones are dropped.
    void Put(SInt32 index, AEControl* control);
    void Slider(SInt32 index, const char* name, SInt32 paramID, SInt32 flags, float def = -1);
};

} // namespace SphereTransitionFilterNS

ZKT_END_NAMESPACE
