/*
 * Draws the source image wrapped round a lit sphere, optionally over a drop shadow.
 * InitParamObjects builds the controls through Put. For each frame Render either calls
 * RenderSphere directly or, for non-square pixels, resizes the source into a square-pixel image,
 * renders that and resizes the result back. RenderSphere gathers the control values with
 * ReadSettings, plans the face passes and hands them one by one to DrawPass. Results travel up as
 * status codes with 0 for success, except that a missing shadow image is thrown.
 */
#include "SphereTransitionFilter.h"

#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorldBands.h"
#include "image/WorkImage.h"
#include "params/ParamDescriptionOwner.h"
#include "render/resampling/ResizePixMap.h"
#include "render/sphere/DrawSphere.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <array>
#include <cstdint>
#include <cmath>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace SphereTransitionFilterNS {

namespace {

using namespace effectframe;

constexpr char kName[] = "ZKT Sphere Transition";
constexpr SInt16 kHeaderBitmap = 5125;
constexpr SInt32 kNoMemory = -108;
constexpr SInt32 kOutOfMemory = 4; // the host interface's
constexpr SInt32 kUserCancel = 517;
constexpr SInt32 kNoChangeCheck = 0x100;

// The host IDs saved in projects: indices 0-4 keep their number,
// "Unwrap as Transition" (5) has 36, every later index its own minus one.
constexpr std::array<SInt32, kControlCount> MakeControlIDs() {
    // The IDs stay distinct within 0..36: Perspective, index 6, is saved as 5 and the last group
    // end, index 36, as 35, while 36 itself goes to index 5. A control inserted in the middle
    // would shift the IDs behind it, and saved projects would then load values into the wrong
    // controls.
    std::array<SInt32, kControlCount> ids{};
    for (SInt32 i = 0; i < kControlCount; ++i)
        ids[size_t(i)] = i <= 4 ? i : i == kCtlUnwrap ? 36 : i - 1;
    return ids;
}
constexpr std::array<SInt32, kControlCount> kControlIDs = MakeControlIDs();

// The rest values the unwrapping eases towards.
constexpr SInt16 kTumbleID = 7, kSpinID = 8, kRotateID = 6;
// On the control's own scale. ReadSettings divides by 20 after the easing, so a perspective fully
// at rest reaches DrawSphere as 5.
constexpr float kFlatPerspective = 100;

// Clears the square-pixel mark on every way out.
class SquarePixels {
public:
    // The shell is held by reference and must outlive this object, as the filter does in Render.
    explicit SquarePixels(FilterShell& shell) : fShell(shell) {
        fShell.SetRenderingSquarePixels(true);
    }
    // Runs during an exception too, which matters because RenderSphere may call ThrowMemoryError
    // while the mark is set.
    ~SquarePixels() { fShell.SetRenderingSquarePixels(false); }
    // A copy would clear the mark a second time, possibly while the first object still needs it.
    SquarePixels(const SquarePixels&) = delete;
    SquarePixels& operator=(const SquarePixels&) = delete;

private:
    FilterShell& fShell;
};

// Leaves x and y untouched when the index holds no control or one that is not an AEPointControl,
// as the cast then gives null. Callers must therefore start them with usable defaults.
void ReadPoint(FilterShell& shell, SInt32 index, float& x, float& y) {
    if (auto* point = dynamic_cast<AEPointControl*>(shell.GetControl(index))) {
        x = point->GetFloatX();
        y = point->GetFloatY();
    }
}

} // namespace

SInt32 SquarePixelWidth(SInt32 width, float aspect) {
    // The single-precision aspect times the width, in double precision: 0.9
    // on 720 gives 647.99998, so 647.
    const double product = double(width) * double(aspect);
    // Written as a negation so that a NaN product, which fails every ordered comparison, also
    // lands on 1, along with zero and negative products.
    if (!(product >= 1.0))
        return 1;
    // Tested before the conversion, because turning an infinite or too large double into an
    // integer is undefined.
    if (product >= double(kMaxWorldWidth))
        return kMaxWorldWidth;
    return SInt32(product);
}

bool DrawsInSquarePixels(bool correct, float aspect) {
    // NaN would pass the last test and infinity the last two, so isfinite has to stand beside
    // them.
    return correct && std::isfinite(aspect) && aspect > 0 && aspect != 1.0f;
}

// Expects wrap already as a fraction and perspective still on its control's scale, so ReadSettings
// calls it after scaling the one and before dividing the other. The wrap itself is left as it is
// and goes on to DrawSphere.
void Unwrap(SphereSettings& s) {
    s.perspective = MixParameterDefault(s.perspective, s.wrap, 0, kFlatPerspective);
    s.tumble = MixParameterDefault(s.tumble, s.wrap, kTumbleID);
    s.spin = MixParameterDefault(s.spin, s.wrap, kSpinID);
    s.rotate = MixParameterDefault(s.rotate, s.wrap, kRotateID);
}

// The base class receives a pointer to the ID table, which has static storage and so outlives the
// filter.
SphereFilter::SphereFilter() : SuiteEffect(kName, kControlIDs.data(), kControlCount, 0) {}

// Takes ownership of the control whatever happens: when SetControl returns 0 the shell has it,
// otherwise it is deleted here. An error already recorded is not overwritten. Arguments are built
// before the call, so after a failure the later controls are still allocated and then deleted at
// once.
void SphereFilter::Put(SInt32 index, AEControl* control) {
    if (!control && GetErrorStatus() == 0)
        SetErrorStatus(kNoMemory);
    if (!control || GetErrorStatus() != 0 || SetControl(index, control) != 0)
        delete control;
}

void SphereFilter::Slider(SInt32 index, const char* name, SInt32 paramID, SInt32 flags, float def) {
    auto* slider =
        new (std::nothrow) AEFixSliderControl(index, 1, name, paramID, 0, nullptr, nullptr, flags);
    // A negative def leaves the slider with the default it was built with; 0 counts as a real
    // default and is set.
    if (slider && def >= 0)
        slider->SetDefault(def);
    Put(index, slider);
}

// The indices must agree with the enum, by which the rest of the code finds its controls. The
// plainly numbered entries, such as group starts, group ends and the shadow's controls, occupy
// places in the ID table as well.
void SphereFilter::InitParamObjects() {
    AEControl::SetDefaultParamFlags(0);
    Put(0, new (std::nothrow) AEInputLayerControl);
    Put(1, new (std::nothrow) AEPresetHeaderControl(1, kName, kHeaderBitmap, 0, 0));
    AEControl::CollapseControls(true);
    Put(kCtlCorrectPixels,
        new (std::nothrow) AECheckboxControl(kCtlCorrectPixels, "Correct Non-Square Pixels", "", 1,
                                             -1, 0, 0, false));
    Put(kCtlPosition, new (std::nothrow) AEPointControl(kCtlPosition, 1, "Position ", 4, 5, 1,
                                                        nullptr, nullptr, kNoChangeCheck));
    Slider(kCtlWrapPercentage, "Wrap Percentage", 0x67, 0);
    Put(kCtlUnwrap,
        new (std::nothrow) AECheckboxControl(kCtlUnwrap, 1, "Unwrap as Transition", "", 1, -1));
    Slider(kCtlPerspective, "Perspective", 0x65, 0);
    Slider(kCtlScale, "Scale", 0x1, kNoChangeCheck);
    Put(kCtlTumble, new (std::nothrow) AEAngleControl(kCtlTumble, 1, "Tumble", kTumbleID, nullptr,
                                                      kNoChangeCheck));
    Put(kCtlSpin,
        new (std::nothrow) AEAngleControl(kCtlSpin, 1, "Spin", kSpinID, nullptr, kNoChangeCheck));
    Put(kCtlRotate, new (std::nothrow) AEAngleControl(kCtlRotate, 1, "Rotate", kRotateID, nullptr,
                                                      kNoChangeCheck));
    Put(11, new (std::nothrow) AEGroupStartControl(11, "Faces"));
    // ReadSettings casts the choice straight to ShapeWrapping, so the order of the items has to
    // follow that type's values. The 5 matches the five items in the string.
    Put(kCtlWrap,
        new (std::nothrow) AEPopupControl(
            kCtlWrap, 1, "Wrap", "Around|One Way Repeat|Back & Forth Repeat|Front|Tile", 5, 1, -1));
    Put(kCtlFaces,
        new (std::nothrow) AEPopupControl(kCtlFaces, 1, "Faces", "Front|Back|Both", 3, 3, -1));
    Slider(kCtlFrontOpacity, "Front Opacity", 0x3, 0);
    Put(kCtlAlternateBack,
        new (std::nothrow) AELayerControl(kCtlAlternateBack, "Alternate Back", 0, false));
    Put(16, new (std::nothrow) AEGroupEndControl(16));
    Put(kCtlSymmetricalCrop,
        new (std::nothrow) AECheckboxControl(kCtlSymmetricalCrop, 1, "Symmetrical Crop",
                                             "Only Use Top Left", 0, -1));
    Put(kCtlCropTopLeft,
        new (std::nothrow) AECustomPointControl(kCtlCropTopLeft, "Crop Top-Left", 0, 0, 0, 0));
    Put(kCtlCropBotRight,
        new (std::nothrow) AECustomPointControl(kCtlCropBotRight, "Crop Bot-Right", 1, 1, 0, 0));
    Put(20, new (std::nothrow) AEGroupStartControl(20, "Light"));
    Put(kCtlLightXY, new (std::nothrow) AEPointControl(kCtlLightXY, 1, "Light XY", 0x32, 0x33, 1,
                                                       nullptr, nullptr, 0));
    // The precision is class-wide state, so the order counts: it is 2 while Light Z is built and 1
    // from Ambient Light on.
    AEControl::SetDefaultPrecision(2);
    Slider(kCtlLightZ, "Light Z", 0x34, 0);
    AEControl::SetDefaultPrecision(1);
    Slider(kCtlAmbient, "Ambient Light", 0x35, 0, 75);
    Slider(kCtlDiffuse, "Diffuse Light", 0x36, 0, 75);
    Slider(kCtlSpecular, "Specular Light", 0x1D1, 0, 40);
    Slider(kCtlFalloff, "Light Falloff", 0x223, 0);
    Put(kCtlLightColor, new (std::nothrow) AEColorControl(kCtlLightColor, 1, "Light Color", 0x38));
    Put(28, new (std::nothrow) AEGroupEndControl(28));
    Put(kCtlDropShadowOn,
        new (std::nothrow) AECheckboxControl(kCtlDropShadowOn, 1, "Drop Shadow On", "", 1, -1));
    Put(30, new (std::nothrow) AEGroupStartControl(30, "Drop Shadow"));
    Slider(31, "Shadow Distance", 0xF, 0, 60);
    Slider(32, "Shadow Intensity", 0xE, 0);
    Slider(33, "Shadow Softness", 0x17, 0);
    Put(34, new (std::nothrow) AEReferenceAngleControl(34, 1, "Shadow Angle", 0x10, nullptr));
    Put(35, new (std::nothrow) AEColorControl(35, 1, "Shadow Color", 0x11));
    Put(36, new (std::nothrow) AEGroupEndControl(36));
}

SInt32 SphereFilter::Render(PixWorld& source, PixWorld& destination) {
    if (!DrawsInSquarePixels(IsChecked(kCtlCorrectPixels), GetPixelAspect()))
        return RenderSphere(source, destination);
    const float aspect = GetPixelAspect();
    // Set before the working images exist and in force until Render returns, so it covers both
    // resizes and the drawing between them.
    SquarePixels square(*this);
    // Just the width changes: a 720 x 486 source at aspect 0.9 is drawn as 647 x 486.
    const SInt32 width = SquarePixelWidth(source.Width(), aspect);
    const SInt32 height = source.Height();
    // Cleared in bands, as the images' own clearing would have left them.
    const bool boxed = width <= INT16_MAX && height <= INT16_MAX;
    // The order is top, left, bottom, right, hence height before width.
    const ShortRect box(0, 0, SInt16(boxed ? height : 0), SInt16(boxed ? width : 0));
    PixWorld squareSource = boxed ? ImageToOverwrite(box) : PixWorld(width, height);
    PixWorld squareDestination = boxed ? ImageToOverwrite(box) : PixWorld(width, height);
    if (!squareSource.Valid() || !squareDestination.Valid())
        return kOutOfMemory;
    FillInBands(GetHost(), squareSource, EnginePixel::Transparent);
    FillInBands(GetHost(), squareDestination, EnginePixel::Transparent);
    ResizePixMap(GetHost(), source, squareSource, false, false);
    SInt32 result = RenderSphere(squareSource, squareDestination);
    // An interrupted drawing is not copied back, so destination keeps what it held. After a
    // completed one the error status is read, so that an error recorded by then is reported.
    if (result == 0) {
        ResizePixMap(GetHost(), squareDestination, destination, false, false);
        result = GetErrorStatus();
    }
    return result;
}

// The size is that of the image about to be drawn. With working images it is the square-pixel
// size, which puts the centre, crop and light in the same pixels the sphere is drawn in.
SphereSettings SphereFilter::ReadSettings(SInt32 width, SInt32 height) {
    const float w = float(width), h = float(height);
    SphereSettings s;
    const bool unwrap = IsChecked(kCtlUnwrap);
    float x = 0.5f, y = 0.5f;
    ReadPoint(*this, kCtlPosition, x, y);
    // An offset from the middle of the frame: a position of 0.75 on a width of 720 gives 180, and
    // 0.5 gives 0.
    s.centreX = (x - 0.5f) * w;
    s.centreY = (y - 0.5f) * h;
    s.perspective = FloatValue(*this, kCtlPerspective);
    s.scale = FloatValue(*this, kCtlScale) / 100;
    s.wrap = FloatValue(*this, kCtlWrapPercentage) / 100;
    s.tumble = FloatValue(*this, kCtlTumble);
    s.spin = FloatValue(*this, kCtlSpin);
    s.rotate = FloatValue(*this, kCtlRotate);
    s.wrapping = ShapeWrapping(Choice(*this, kCtlWrap));
    s.faces = Choice(*this, kCtlFaces);
    float left = 0, top = 0, right = 1, bottom = 1;
    ReadPoint(*this, kCtlCropTopLeft, left, top);
    ReadPoint(*this, kCtlCropBotRight, right, bottom);
    s.cropLeft = left * w;
    s.cropTop = top * h;
    s.cropRight = right * w;
    s.cropBottom = bottom * h;
    // Mirrors the top-left corner and replaces the bottom-right point just read: a left crop of 72
    // on a width of 720 puts the right one at 648.
    if (IsChecked(kCtlSymmetricalCrop)) {
        s.cropRight = w - s.cropLeft;
        s.cropBottom = h - s.cropTop;
    }
    s.frontOpacity = FloatValue(*this, kCtlFrontOpacity);
    float lightX = 0, lightY = 0;
    ReadPoint(*this, kCtlLightXY, lightX, lightY);
    // Unlike the centre, the light is not measured from the middle: 0.5 on a width of 720 gives
    // 360. Its depth is scaled by the width too, so the light keeps its place relative to the
    // frame when the size changes.
    s.lightX = lightX * w;
    s.lightY = lightY * h;
    s.lightZ = FloatValue(*this, kCtlLightZ) * w;
    s.ambient = FloatValue(*this, kCtlAmbient);
    s.diffuse = FloatValue(*this, kCtlDiffuse);
    s.specular = FloatValue(*this, kCtlSpecular);
    // Adding 1 keeps a falloff of 0 from becoming 0: it gives 1/3, and 2 gives 1.
    s.falloff = (FloatValue(*this, kCtlFalloff) + 1) / 3;
    // The sphere is lit with 8 bits a channel in both builds.
    s.lightColour = Colour8(*this, kCtlLightColor);
    if (unwrap)
        Unwrap(s);
    // Has to follow Unwrap, whose rest value is on the control's scale. A control value of 80
    // becomes 4.
    s.perspective /= 20;
    // Without a host both fields keep the struct's defaults, false and 0.
    if (AEHost* host = GetHost()) {
        s.fieldRendering = host->GetFieldRendering();
        s.quality = host->GetQuality();
    }
    return s;
}

bool SphereFilter::DrawPass(const SphereSettings& s, const FacePass& pass, const PixWorld& target) {
    unsigned char unused[4] = {};
    // The angles go in as tumble, rotate, spin, while the controls run tumble, spin, rotate. They
    // are all floats, so the compiler would not notice a swap.
    return DrawSphere(GetHost(), *pass.texture, target, s.wrapping, s.scale, s.wrap, s.perspective,
                      s.tumble, s.rotate, s.spin, s.cropLeft, s.cropTop, s.cropRight, s.cropBottom,
                      kFilterQualityNone, pass.face, s.fieldRendering, s.ambient, s.diffuse,
                      s.specular, s.lightColour, s.lightX, s.lightY, s.lightZ, s.falloff, 0,
                      s.centreX, s.centreY, 1.0f, pass.drawOver, pass.opacity, s.quality, unused, 1,
                      0) != 0;
}

SInt32 SphereFilter::RenderSphere(const PixWorld& source, const PixWorld& destination) {
    const bool shadowOn = IsChecked(kCtlDropShadowOn);
    PixWorld shadow;
    if (shadowOn) {
        // The sphere is drawn here instead of into destination, because LayDropShadow needs it as
        // a separate image to compose from.
        shadow = ImageToOverwrite(destination.Box());
        if (!shadow.Valid())
            ThrowMemoryError();
        FillInBands(GetHost(), shadow, EnginePixel::Transparent);
    }
    const PixWorld& target = shadowOn ? shadow : destination;
    const SphereSettings s = ReadSettings(source.Width(), source.Height());

    // Checked in again on every way out; one that cannot be made is no
    // alternate layer.
    std::unique_ptr<ShellLayer> back;
    const PixWorld* alternate = nullptr;
    if (s.faces == kFacesBack || s.faces == kFacesBoth) {
        back.reset(new (std::nothrow) ShellLayer(this, kCtlAlternateBack, SInt16(source.Height()),
                                                 SInt16(source.Width())));
        // The pointer refers into the ShellLayer, so back must stay alive for as long as the
        // passes are drawn.
        if (back && back->IsCheckedOut())
            alternate = &back->GetPixWorldParam();
    }
    FacePass passes[2];
    // The array has room for two passes, so the plan must not exceed that; entries from count on
    // are not to be read.
    const SInt32 count = PlanFacePasses(s.faces, source, alternate, s.frontOpacity, passes);
    bool interrupted = false;
    for (SInt32 i = 0; i < count && !interrupted; ++i)
        interrupted = DrawPass(s, passes[i], target);
    // Ends the layer's checkout before the shadow is laid. From here on alternate, and a pass
    // texture taken from it, must not be used.
    back.reset();
    // With the shadow on, destination has not been drawn to at this point; with it off, it may
    // hold a partly drawn sphere.
    if (interrupted)
        return kUserCancel;
    if (shadowOn)
        LayDropShadow(*this, shadow, destination);
    return 0;
}

} // namespace SphereTransitionFilterNS

ZKT_END_NAMESPACE
