// A plug-in built like a deliverable that wraps its input round a sphere
// through the free sphere renderer: every argument of the renderer comes
// from a control (the crop in input pixels, the light's place in output
// pixels), and Composite draws the sphere over the input.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "render/sphere/DrawSphere.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <new>

// Exposes the arguments of DrawSphere as host controls and makes one call to it for each frame.
// InitParamObjects registers the controls under the Control indices, and Render reads them through
// Value for sliders and Choice for popups, so registration has to come first. No state is held in
// the filter between frames. Render turns the exceptions it knows into error codes, which are its
// only way of reporting failure.
ZKT_BEGIN_NAMESPACE

namespace {

// Returned by Render when an allocation fails; this is the classic Mac OS memFullErr code.
constexpr SInt32 kMemFull = -108;

// kInput is 0, so kControlCount, here 25, includes the input layer. The order sets the parameter
// indices, and inserting an entry shifts all those after it.
enum Control : SInt32 {
    kInput,
    kWrap,
    kScale,
    kWrapFraction,
    kPerspective,
    kTumble,
    kRotate,
    kSpin,
    kCropLeft,
    kCropTop,
    kCropRight,
    kCropBottom,
    kFace,
    kAmbient,
    kDiffuse,
    kSpecular,
    kLightX,
    kLightY,
    kLightZ,
    kExponent,
    kSpecularMode,
    kOffsetX,
    kOffsetY,
    kComposite,
    kOpacity,
    kControlCount
};

class SphereProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Sphere Probe"; }
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Sphere Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(kInput, new AEInputLayerControl);
        // Captures this to reach SetControl, and passes c both as the slot and as the control's
        // own index so the two cannot differ.
        const auto slider = [this](Control c, const char* name, float lo, float hi, float def) {
            SetControl(c, new AECustomFixSliderControl(c, name, lo, hi, lo, hi, def, 3, nullptr,
                                                       nullptr, 0, false));
        };
        // The entry's place, counted from 0, is cast to ShapeWrapping: "Around" is 0 and "Tile" is
        // 4. The 5 must match the number of entries.
        SetControl(kWrap,
                   new AEPopupControl(kWrap, "Wrap", "Around|One Way|Back and Forth|Front|Tile", 5,
                                      1, 0, false));
        slider(kScale, "Scale", 0, 4, 0.5f);
        slider(kWrapFraction, "Wrap Fraction", 0, 1, 1);
        slider(kPerspective, "Perspective", 0, 4, 0.5f);
        slider(kTumble, "Tumble", -720, 720, 0);
        slider(kRotate, "Rotate", -720, 720, 0);
        slider(kSpin, "Spin", -720, 720, 0);
        slider(kCropLeft, "Crop Left", -4000, 4000, 0);
        slider(kCropTop, "Crop Top", -4000, 4000, 0);
        // With left and top at 0, a default of 100000 for right and bottom spans an input of up to
        // 100000 pixels a side, so the whole picture is taken without knowing its size here.
        slider(kCropRight, "Crop Right", -4000, 100000, 100000);
        slider(kCropBottom, "Crop Bottom", -4000, 100000, 100000);
        SetControl(kFace,
                   new AEPopupControl(kFace, "Face", "Outside|Inside|Far Side", 3, 1, 0, false));
        slider(kAmbient, "Ambient", 0, 100, 100);
        slider(kDiffuse, "Diffuse", 0, 100, 0);
        slider(kSpecular, "Specular", 0, 100, 0);
        slider(kLightX, "Light X", -4000, 4000, 0);
        slider(kLightY, "Light Y", -4000, 4000, 0);
        slider(kLightZ, "Light Z", -4000, 4000, 100);
        slider(kExponent, "Specular Exponent", 0, 100, 10);
        SetControl(kSpecularMode, new AEPopupControl(kSpecularMode, "Specular Mode", "Add|Subtract",
                                                     2, 1, 0, false));
        slider(kOffsetX, "Offset X", -4000, 4000, 0);
        slider(kOffsetY, "Offset Y", -4000, 4000, 0);
        SetControl(kComposite, new AECheckboxControl(kComposite, "Composite", "On", 0, 0, 0, 0));
        slider(kOpacity, "Opacity", 0, 100, 100);
    }

    // Taking a Control instead of an integer makes the compiler refuse a bare number as an index.
    float Value(Control c) { return GetControl(c)->GetFloatValue(); }
    // Moves the popup's count from 1 to the renderer's count from 0, so "Subtract" in Specular
    // Mode, value 2, is passed as 1.
    SInt32 Choice(Control c) { return GetControl(c)->GetLongValue() - 1; }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        try {
            Host* host = GetHost();
            // Read once because it decides two things that must agree: whether the input is copied
            // to the output first, and the composite flag given to DrawSphere.
            const bool composite = GetControl(kComposite)->GetBooleanValue();
            // The copy must come before the drawing, or it would wipe out the sphere. With
            // Composite off, nothing is written to the destination before the call.
            if (composite)
                destination.Duplicate(source);
            // The arguments go by position and many neighbours are floats, so two swapped values
            // would still compile. Check the order against DrawSphere's declaration when changing
            // it. The light's colour is fixed to white and has no control.
            DrawSphere(host, source, destination, ShapeWrapping(Choice(kWrap)), Value(kScale),
                       Value(kWrapFraction), Value(kPerspective), Value(kTumble), Value(kRotate),
                       Value(kSpin), Value(kCropLeft), Value(kCropTop), Value(kCropRight),
                       Value(kCropBottom), kFilterQualityNone, RenderFace(Choice(kFace)),
                       host->GetFieldRendering() ? 1 : 0, Value(kAmbient), Value(kDiffuse),
                       Value(kSpecular), Pix32(255, 255, 255, 255), Value(kLightX), Value(kLightY),
                       Value(kLightZ), Value(kExponent), Choice(kSpecularMode), Value(kOffsetX),
                       Value(kOffsetY), 0, composite ? 1 : 0, Value(kOpacity), host->GetQuality(),
                       nullptr, 0, 0);
        } catch (const LException& e) {
            // The exception's own code becomes the result. Exception types other than the two
            // caught here pass on to the caller.
            return e.GetErrorCode();
        } catch (const std::bad_alloc&) {
            return kMemFull;
        }
        return 0;
    }
};

} // namespace

// Gives null when the filter cannot be allocated, as the nothrow form does not throw for that.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) SphereProbeFilter;
}

const SInt32 gPluginFilterID = 9934;

ZKT_END_NAMESPACE
