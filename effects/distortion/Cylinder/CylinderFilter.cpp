// The input layer wrapped around a lit cylinder seen in perspective, with an
// optional picture of its own on the back face and a drop shadow.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "distortion/common/ShapeEffect.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "params/ParamDescriptionOwner.h"
#include "platform/Handles.h"
#include "platform/HostKinds.h"
#include "render/cylinder/DrawCylinder.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace CylinderFilterNS {

namespace {

using namespace effectframe;

// The host IDs by control index; 12 and 20 belong to no control.
constexpr SInt32 kControlIDs[] = {0,  1,  42, 2,  3,  41, 4,  5,  6,  7,  8,  9,  10, 11,
                                  29, 13, 14, 15, 16, 30, 17, 18, 19, 31, 21, 22, 23, 24,
                                  25, 26, 27, 28, 32, 33, 34, 35, 36, 37, 38, 39, 40};
// A control's place in the table is its index in this class, and the number stored there is its
// host ID: index 2 has host ID 42 and index 14 has 29. The count is taken from the table, so it
// follows when a row is added.
constexpr SInt32 kControlCount = SInt32(sizeof kControlIDs / sizeof kControlIDs[0]);
// InitParamObjects fills indices 0 to 40 without a gap. A row added to or dropped from the table
// stops the build here until the count is changed too.
static_assert(kControlCount == 41, "the cylinder's controls");

// These are control indices, not host IDs: Position is index 3 but host ID 2. Indices missing
// here, such as the group starts and ends, are written as plain numbers in InitParamObjects.
enum : SInt32 {
    kCtlPosition = 3,
    kCtlWrapPercentage = 4,
    kCtlUnwrap = 5,
    kCtlPerspective = 6,
    kCtlLockScale = 7,
    kCtlScaleX = 8,
    kCtlScaleY = 9,
    kCtlAxial = 10,
    kCtlTumble = 11,
    kCtlSpin = 12,
    kCtlRotate = 13,
    kCtlWrap = 15,
    kCtlFaces = 16,
    kCtlFrontOpacity = 17,
    kCtlAlternateBack = 18,
    kCtlSymmetricalCrop = 20,
    kCtlCropTopLeft = 21,
    kCtlCropBotRight = 22,
    kCtlLightXY = 24,
    kCtlLightZ = 25,
    kCtlAmbient = 26,
    kCtlDiffuse = 27,
    kCtlSpecular = 28,
    kCtlFalloff = 29,
    kCtlLightColor = 30,
    kCtlSpecularApply = 31,
    kCtlDropShadowOn = 33
};

// The shadow's parameters.
constexpr UInt32 kShadowSoftnessID = 23, kShadowColorID = 17, kShadowDistanceID = 15,
                 kShadowAngleID = 16, kShadowIntensityID = 14;
// Tumble and spin use these IDs twice: for their angle controls and to find the defaults that
// Unwrap mixes in. The axial control is built without an ID, so its number serves the mixing only.
constexpr SInt16 kAxialDefaultID = 99, kTumbleID = 7, kSpinID = 8;
constexpr SInt32 kNoChangeCheck = 0x100;

} // namespace

// Draws a layer as a lit cylinder from the values of its controls. InitParamObjects builds the
// controls, and Render picks whole frame or field and hands over to RenderFrame, which reads them
// all afresh on each call. RenderFrame turns them into pixel units, plans one pass for each face
// to be drawn, and draws into the output or, when a shadow is wanted, into a buffer that is laid
// over the output last.
class CylinderFilter : public SuiteEffect<FilterShell> {
public:
    CylinderFilter() : SuiteEffect(kStrCylinder, kControlIDs, kControlCount, 4) {}

    // The shadow is laid over the output, which starts transparent.
    bool NeedsTransparentDestImage() const override { return true; }
    UInt8 IsMPFilter() override { return 1; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override { geometrics = other = false; }
    bool HasAVXDropShadow() override { return false; }

    // Order counts here. The AEControl defaults are static settings that act on the controls built
    // after them, and Scale Y looks up two controls that must already be in place.
    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrCylinder, 5020, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(2,
                   new AECheckboxControl(2, "Correct Non-Square Pixels", "", 1, -1, 0, 0, false));
        SetControl(kCtlPosition, new AEPointControl(kCtlPosition, 1, "Position", 4, 5, 1, nullptr,
                                                    nullptr, kNoChangeCheck));
        Slider(kCtlWrapPercentage, "Wrap Percentage", 98, 0);
        SetControl(kCtlUnwrap,
                   new AECheckboxControl(kCtlUnwrap, 1, "Unwrap as Transition", "", 1, -1));
        Slider(kCtlPerspective, "Perspective", 95, 0);
        auto* lock = new AECheckboxControl(kCtlLockScale, 1, "Lock to Scale X",
                                           "Keep Proportional to Scale X", 1, -1);
        SetControl(kCtlLockScale, lock);
        Slider(kCtlScaleX, "Scale X", 1, kNoChangeCheck);
        // Slider returns nothing, so Scale X is fetched back by its index. Moving Scale Y above
        // Scale X or the lock would leave it nothing to be tied to.
        auto* scaleX = GetControl(kCtlScaleX);
        auto* lockScale = dynamic_cast<AECheckboxControl*>(GetControl(kCtlLockScale));
        SetControl(kCtlScaleY, new AEFixSliderControl(kCtlScaleY, 1, "Scale Y", 2, 0, scaleX,
                                                      lockScale, kNoChangeCheck));
        SetControl(kCtlAxial, new AECustomFixSliderControl(kCtlAxial, "Axial Displacement",
                                                           -30000.0f, 30000.0f, -200.0f, 200.0f,
                                                           0.0f, 1, nullptr, nullptr, 0, false));
        SetControl(kCtlTumble,
                   new AEAngleControl(kCtlTumble, 1, "Tumble", kTumbleID, nullptr, kNoChangeCheck));
        SetControl(kCtlSpin,
                   new AEAngleControl(kCtlSpin, 1, "Spin", kSpinID, nullptr, kNoChangeCheck));
        SetControl(kCtlRotate,
                   new AEAngleControl(kCtlRotate, 1, "Rotate", 6, nullptr, kNoChangeCheck));
        SetControl(14, new AEGroupStartControl(14, "Faces"));
        // The number after the entry string has to match the entries between the bars, four here.
        // Change both together.
        SetControl(kCtlWrap,
                   new AEPopupControl(kCtlWrap, 1, "Wrap",
                                      "Around|One Way Repeat|Back & Forth Repeat|Front", 4, 1, -1));
        SetControl(kCtlFaces,
                   new AEPopupControl(kCtlFaces, 1, "Faces", "Front|Back|Both", 3, 3, -1));
        Slider(kCtlFrontOpacity, "Front Opacity", 3, 0);
        SetControl(kCtlAlternateBack,
                   new AELayerControl(kCtlAlternateBack, "Alternate Back", 0, false));
        SetControl(19, new AEGroupEndControl(19));
        SetControl(kCtlSymmetricalCrop,
                   new AECheckboxControl(kCtlSymmetricalCrop, 1, "Symmetrical Crop",
                                         "Only Use Top Left", 0, -1));
        // Crop points are fractions of the layer that RenderFrame multiplies by width and height,
        // so starting at 0, 0 and 1, 1 keeps the whole picture.
        SetControl(kCtlCropTopLeft,
                   new AECustomPointControl(kCtlCropTopLeft, "Crop Top-Left", 0.0f, 0.0f, 0, 0));
        SetControl(kCtlCropBotRight,
                   new AECustomPointControl(kCtlCropBotRight, "Crop Bot-Right", 1.0f, 1.0f, 0, 0));
        SetControl(23, new AEGroupStartControl(23, "Lights"));
        SetControl(kCtlLightXY,
                   new AEPointControl(kCtlLightXY, 1, "Light XY", 50, 51, 1, nullptr, nullptr, 0));
        // Two decimals suit Light Z, which is counted in layer widths. The precision goes back to
        // 1 straight after, or the light sliders below would take it over.
        AEControl::SetDefaultPrecision(2);
        Slider(kCtlLightZ, "Light Z", 52, 0);
        AEControl::SetDefaultPrecision(1);
        Slider(kCtlAmbient, "Ambient Light", 53, 0);
        Slider(kCtlDiffuse, "Diffuse Light", 54, 0);
        Slider(kCtlSpecular, "Specular Light", 55, 0);
        Slider(kCtlFalloff, "Light Falloff", 57, 0);
        SetControl(kCtlLightColor, new AEColorControl(kCtlLightColor, 1, "Light Color", 56));
        SetControl(kCtlSpecularApply, new AEPopupControl(kCtlSpecularApply, 1, "Specular Apply",
                                                         "Normal|Difference", 2, 1, -1));
        SetControl(32, new AEGroupEndControl(32));
        SetControl(kCtlDropShadowOn,
                   new AECheckboxControl(kCtlDropShadowOn, 1, "Drop Shadow On", "", 0, -1));
        // RenderFrame reads none of the five values in this group itself. It passes the whole
        // effect to LayDropShadow instead.
        SetControl(34, new AEGroupStartControl(34, "Drop Shadow"));
        Slider(35, "Shadow Distance", SInt32(kShadowDistanceID), 0);
        Slider(36, "Shadow Intensity", SInt32(kShadowIntensityID), 0);
        Slider(37, "Shadow Softness", SInt32(kShadowSoftnessID), 0);
        SetControl(38, new AEReferenceAngleControl(38, 1, "Shadow Angle", SInt32(kShadowAngleID),
                                                   nullptr));
        SetControl(39, new AEColorControl(39, 1, "Shadow Color", SInt32(kShadowColorID)));
        SetControl(40, new AEGroupEndControl(40));
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        // The whole frame stays the choice when there is no host or when the host is not rendering
        // fields.
        long field = kFieldRenderFrames;
        AEHost* host = GetHost();
        if (host && host->GetFieldRendering())
            field = host->IsField2() ? kFieldRenderField2 : kFieldRenderField1;
        RenderFrame(source, destination, field);
        return 0;
    }

    // One frame or field (0 whole frame, 1 first, 2 second field).
    void RenderFrame(const PixWorld& source, PixWorld& destination, long field) {
        // The shadow needs the finished cylinder as a picture of its own, so the switch decides
        // where everything below is drawn.
        const bool dropShadow = IsChecked(kCtlDropShadowOn);
        PixWorld shadowSource;
        if (dropShadow) {
            shadowSource.Size(destination.Box());
            if (!shadowSource.Valid()) {
                // MemError can be 0 even though the buffer is not valid. Then -108, the Mac OS
                // memory-full code, is thrown, since 0 would mean no error.
                const OSErr error = MemError();
                ThrowOSErr(error != 0 ? error : -108);
            }
            shadowSource.Fill(EnginePixel::Transparent);
        }
        // With the shadow off, shadowSource stays empty and the passes go straight to the output.
        // The drawing code is the same either way.
        PixWorld& target = dropShadow ? shadowSource : destination;

        const float w = float(PixelWidth()), h = float(source.Height());
        // Point leaves its arguments alone when it finds no point control, so the values set
        // beforehand act as the fallback.
        float centreX = 0, centreY = 0;
        Point(kCtlPosition, centreX, centreY);
        // The position becomes an offset in pixels from the middle of the layer: with w at 720,
        // 0.5 gives 0 and 0.75 gives 180.
        centreX = (centreX - 0.5f) * w;
        centreY = (centreY - 0.5f) * h;
        const float wrap = FloatValue(*this, kCtlWrapPercentage) / 100;
        float perspective = FloatValue(*this, kCtlPerspective);
        const float scaleXValue = FloatValue(*this, kCtlScaleX);
        float scaleX = scaleXValue;
        float scaleY = IsChecked(kCtlLockScale) ? scaleXValue : FloatValue(*this, kCtlScaleY);
        float axial = FloatValue(*this, kCtlAxial) / 100;
        float tumble = FloatValue(*this, kCtlTumble);
        float spin = FloatValue(*this, kCtlSpin);
        const float rotate = FloatValue(*this, kCtlRotate);
        float cropLeft = 0, cropTop = 0, cropRight = 1, cropBottom = 1;
        Point(kCtlCropTopLeft, cropLeft, cropTop);
        Point(kCtlCropBotRight, cropRight, cropBottom);
        cropLeft *= w;
        cropTop *= h;
        cropRight *= w;
        cropBottom *= h;
        float lightX = 0, lightY = 0;
        Point(kCtlLightXY, lightX, lightY);
        lightX *= w;
        lightY *= h;
        // Depth is scaled by the width so that it shares its unit with lightX: 0.5 at a width of
        // 720 gives 360.
        const float lightZ = FloatValue(*this, kCtlLightZ) * w;
        const float ambient = FloatValue(*this, kCtlAmbient);
        const float diffuse = FloatValue(*this, kCtlDiffuse);
        const float specular = FloatValue(*this, kCtlSpecular);
        // The slider is shifted and scaled so that 0 still leaves some falloff: 0 gives about
        // 0.33, 2 gives 1 and 5 gives 2.
        const float falloff = (FloatValue(*this, kCtlFalloff) + 1) / 3;
        // The light acts with 8 bits a channel in both builds.
        const Pix32 lightColour = Colour8(*this, kCtlLightColor);
        const long wrapMode = Choice(*this, kCtlWrap);
        const SInt32 faces = Choice(*this, kCtlFaces);
        const SpecularApplyMode specularApply = Choice(*this, kCtlSpecularApply);
        const RenderQuality quality = GetQuality();

        // As a transition, these four values are mixed with defaults by the wrap amount, while
        // position, scale and rotate stay as set. Perspective must be mixed before it is divided
        // by 20 below, as its 100 is in slider units.
        if (IsChecked(kCtlUnwrap)) {
            axial = MixParameterDefault(axial, wrap, kAxialDefaultID);
            perspective = MixParameterDefault(perspective, wrap, 0, 100.0f);
            tumble = MixParameterDefault(tumble, wrap, kTumbleID);
            spin = MixParameterDefault(spin, wrap, kSpinID);
        }
        perspective /= 20;
        scaleX /= 100;
        scaleY /= 100;
        // The bottom-right point is ignored and the top-left one mirrored: at a width of 720, a
        // left crop of 72 puts the right edge at 648. This needs crops in pixels and must come
        // before the field step, which halves the vertical values while h stays that of the full
        // frame.
        if (IsChecked(kCtlSymmetricalCrop)) {
            cropRight = w - cropLeft;
            cropBottom = h - cropTop;
        }
        const float frontOpacity = FloatValue(*this, kCtlFrontOpacity);

        // Checked in again on every way out.
        std::unique_ptr<ShellLayer> back;
        // Stays null when only the front is drawn or no back layer could be checked out, and
        // PlanFacePasses is given it as it is.
        const PixWorld* backImage = nullptr;
        if (faces == kFacesBack || faces == kFacesBoth) {
            back = std::make_unique<ShellLayer>(this, kCtlAlternateBack, SInt16(source.Height()),
                                                SInt16(source.Width()));
            if (back->IsCheckedOut())
                backImage = &back->GetPixWorldParam();
        }

        const bool fields = field == kFieldRenderField1 || field == kFieldRenderField2;
        // A field has half the lines, so vertical positions are halved and moved half a line: 100
        // becomes 50.5 in the first field and 49.5 in the second. Horizontal values stay as they
        // are, and under AVX the step is left out.
        if (fields && !xIsRunningAVX) {
            const float move = field == kFieldRenderField1 ? 0.5f : -0.5f;
            for (float* v : {&cropTop, &cropBottom, &lightY, &centreY})
                *v = *v / 2 + move;
        }

        FacePass passes[2];
        // The array has room for two passes, one for each face, so the count may never go above 2.
        // Passes differ only in texture, face, opacity and drawOver, and are drawn in the planned
        // order.
        const SInt32 count = PlanFacePasses(faces, source, backImage, frontOpacity, passes);
        for (SInt32 i = 0; i < count; ++i)
            DrawCylinder(GetHost(), *passes[i].texture, target, 0, wrapMode, tumble, spin, rotate,
                         cropLeft, cropTop, cropRight, cropBottom, scaleX, scaleY, perspective,
                         wrap, axial, 0, ambient, diffuse, specular, lightColour, lightX, lightY,
                         lightZ, falloff, specularApply, passes[i].face, fields, quality, centreX,
                         centreY, passes[i].drawOver, passes[i].opacity, field);
        // A pass may point into the back layer's picture, so the layer is let go only after the
        // last pass. From here on backImage must not be used.
        back.reset();

        // Without a shadow the cylinder is already in the output. With one, it reaches the output
        // only through this call.
        if (dropShadow)
            LayDropShadow(*this, shadowSource, destination);
    }

private:
    void Slider(SInt32 index, const char* name, SInt32 paramID, SInt32 flags) {
        SetControl(index,
                   new AEFixSliderControl(index, 1, name, paramID, 0, nullptr, nullptr, flags));
    }
    // Gives the point as fractions of the layer. If the slot holds another type of control, or
    // none, x and y keep what the caller put in them.
    void Point(SInt32 index, float& x, float& y) {
        if (auto* point = dynamic_cast<AEPointControl*>(GetControl(index))) {
            x = point->GetFloatX();
            y = point->GetFloatY();
        }
    }
};

} // namespace CylinderFilterNS

// Gives null instead of throwing when memory runs out, so the caller has to test the result.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) CylinderFilterNS::CylinderFilter;
}

const SInt32 gPluginFilterID = 34;

ZKT_END_NAMESPACE
