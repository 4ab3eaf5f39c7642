// The input layer, or six layers of the user's choice, on the faces of a
// lit box in 3D space with per-face or outline shadows; the "Faces",
// "Lights On" and "Lock Pivot" choices grey out the controls they make
// meaningless.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "render/layers3d/Cube.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <new>

// Draws a box in 3D whose faces show the input or chosen layers, with the control values passed to
// the renderer through a key frame. InitKeyFrame writes the placement, colours and scales,
// resolving the pivot and scale locks, and Render then overrides the shadow and light parameters
// that are switched off before it builds the cube. The face pictures come from GetFaceSource,
// which keeps the layers it opens in the filter so that they outlast the call. The supervision
// handler reads the same popup and checkboxes to decide which controls are live.
ZKT_BEGIN_NAMESPACE

namespace CubeFilterNS {

namespace {

using namespace effectframe;

// The control IDs by control index; 16, 22, 32 and 41 belong to no control.
constexpr SInt32 kControlIDs[] = {0,  1,  4,  5,  6,  7,  8,  2,  9,  10, 11, 12, 13, 14, 3,  15,
                                  34, 42, 43, 17, 18, 19, 20, 21, 44, 45, 46, 23, 24, 25, 26, 27,
                                  28, 29, 30, 31, 47, 48, 33, 35, 36, 37, 38, 39, 40, 49};
// A control's index is its position in the table and seldom equals its ID: Scale Z is at index 7
// with ID 2, and Cube Displacement at index 14 with ID 3.
constexpr SInt32 kControlCount = SInt32(sizeof kControlIDs / sizeof kControlIDs[0]);
// An entry dropped or added by mistake would shift the IDs of the controls behind it; this stops
// the build when the count changes.
static_assert(kControlCount == 46, "the cube's controls");

// These are positions in kControlIDs. The gaps at 18, 24, 26, 36, 37 and 45 are group starts and
// ends, which InitParamObjects sets by plain number.
enum : SInt32 {
    kCtlPosition = 2,
    kCtlPositionZ = 3,
    kCtlLockScale = 4,
    kCtlScaleX = 5,
    kCtlScaleY = 6,
    kCtlScaleZ = 7,
    kCtlTumble = 8,
    kCtlSpin = 9,
    kCtlRotate = 10,
    kCtlLockPivot = 11,
    kCtlPivot = 12,
    kCtlPivotZ = 13,
    kCtlDisplacement = 14,
    kCtlOpacity = 15,
    kCtlFrontOpacity = 16,
    kCtlShadowsOn = 17,
    kCtlShadowDistance = 19,
    kCtlShadowIntensity = 20,
    kCtlShadowSoftness = 21,
    kCtlShadowAngle = 22,
    kCtlShadowColor = 23,
    kCtlLightsOn = 25,
    kCtlCamera = 27,
    kCtlCameraZ = 28,
    kCtlLight = 29,
    kCtlLightZ = 30,
    kCtlAmbient = 31,
    kCtlDiffuse = 32,
    kCtlSpecular = 33,
    kCtlFalloff = 34,
    kCtlLightColor = 35,
    kCtlFaces = 38,
    kCtlFront = 39, // the six face layers follow in face order
    kFaceCount = 6
};

// The "Faces" choices, counted from 0.
enum : SInt32 { kInputLayer = 0, kIndependent = 1, kUseFront = 2 };

// Key frame parameters are a third numbering beside control indexes and control IDs: Scale Z is
// parameter 19. The controls are created with these same constants, so a control and InitKeyFrame
// address the same parameter.
constexpr UInt32 kScaleXID = 1, kScaleYID = 2, kScaleZID = 19, kPivotXID = 9, kPivotYID = 10,
                 kPivotZID = 18, kPositionZID = 20, kShadowIntensityID = 14, kShadowColorID = 17,
                 kAmbientID = 53, kDiffuseID = 54, kSpecularID = 55, kLightColorID = 56,
                 kDropShadowID = 2096;

constexpr SInt32 kSupervise = PF_ParamFlag_SUPERVISE;
constexpr SInt32 kNoChangeCheck = 0x100;

} // namespace

class CubeFilter : public SuiteEffect<FilterShell> {
public:
    CubeFilter() : SuiteEffect(kStrCube, kControlIDs, kControlCount, 5) {}
    // The layers were created with a pointer to this filter, so they are released while it still
    // exists, the front face first.
    ~CubeFilter() override {
        for (auto& layer : fFaceLayer)
            layer.reset();
    }

    // Render draws the box without clearing the destination, and the box need not cover it, so the
    // area around it has to start out transparent.
    bool NeedsTransparentDestImage() const override { return true; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }
    SInt16 NumSources() const override { return kFaceCount; }
    UInt32 GetNumberAltLayersinAVX() const override { return 7; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override { geometrics = other = false; }
    bool HasAVXDropShadow() override { return false; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrCube, 5018, 0, 0));
        // The default precision holds for controls made after it, hence the switching between 2
        // and 1 throughout this method; moving a control across such a line changes its precision.
        AEControl::SetDefaultPrecision(2);
        SetControl(kCtlPosition, new AEPointControl(kCtlPosition, 1, "Position XY", 4, 5, 1,
                                                    nullptr, nullptr, kNoChangeCheck));
        SetControl(kCtlPositionZ, new AEFixSliderControl(kCtlPositionZ, "Position Z", kPositionZID,
                                                         0, nullptr, nullptr, kNoChangeCheck));
        AEControl::SetDefaultPrecision(1);
        auto* lockScale = new AECheckboxControl(kCtlLockScale, 1, "Lock to Scale X",
                                                "Keep Proportional to Scale X", 1, -1);
        SetControl(kCtlLockScale, lockScale);
        // Scale Y and Scale Z take pointers to Scale X and to the lock checkbox, so both must be
        // created first.
        auto* scaleX = new AEFixSliderControl(kCtlScaleX, 1, "Scale X", kScaleXID, 0, nullptr,
                                              nullptr, kNoChangeCheck);
        SetControl(kCtlScaleX, scaleX);
        auto* scaleY = new AEFixSliderControl(kCtlScaleY, 1, "Scale Y", kScaleYID, 0, scaleX,
                                              lockScale, kNoChangeCheck);
        SetControl(kCtlScaleY, scaleY);
        auto* scaleZ = new AEFixSliderControl(kCtlScaleZ, 1, "Scale Z", kScaleZID, 0, scaleX,
                                              lockScale, kNoChangeCheck);
        SetControl(kCtlScaleZ, scaleZ);
        // Y and Z each refer to the other, which can be done only once both exist and not in their
        // constructors.
        scaleY->Set2ndSlaveControl(scaleZ);
        scaleZ->Set2ndSlaveControl(scaleY);
        AEControl::SetDefaultPrecision(1);
        auto* tumble = new AEAngleControl(kCtlTumble, 0, "Tumble", 7, nullptr, kNoChangeCheck);
        // The tumble of 22 and the spin of 26 set below make the box start out turned instead of
        // face on.
        tumble->SetDefault(22.0f);
        SetControl(kCtlTumble, tumble);
        auto* spin = new AEAngleControl(kCtlSpin, 0, "Spin", 8, nullptr, kNoChangeCheck);
        spin->SetDefault(26.0f);
        SetControl(kCtlSpin, spin);
        SetControl(kCtlRotate,
                   new AEAngleControl(kCtlRotate, 1, "Rotate", 6, nullptr, kNoChangeCheck));
        SetControl(kCtlLockPivot, new AECheckboxControl(kCtlLockPivot, "Lock Pivot",
                                                        "Lock to Position", 1, -1, 1, 0));
        SetControl(kCtlPivot, new AEPointControl(kCtlPivot, 1, "Pivot XY", kPivotXID, kPivotYID, 1,
                                                 nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(2);
        SetControl(kCtlPivotZ, new AEFixSliderControl(kCtlPivotZ, "Pivot Z", kPivotZID, 0, nullptr,
                                                      nullptr, 0));
        Slider(kCtlDisplacement, 1, "Cube Displacement", 49);
        AEControl::SetDefaultPrecision(1);
        Slider(kCtlOpacity, 1, "Opacity", 3);
        Slider(kCtlFrontOpacity, 1, "Front Opacity", 45);
        SetControl(kCtlShadowsOn,
                   new AECheckboxControl(kCtlShadowsOn, 0, "Shadows On", "On", 0, -1));
        SetControl(18, new AEGroupStartControl(18, "Shadows"));
        Slider(kCtlShadowDistance, 1, "Shadow Distance", 15);
        Slider(kCtlShadowIntensity, 1, "Shadow Intensity", kShadowIntensityID);
        Slider(kCtlShadowSoftness, 1, "Shadow Softness", 23);
        SetControl(kCtlShadowAngle,
                   new AEReferenceAngleControl(kCtlShadowAngle, 1, "Shadow Angle", 16, nullptr));
        SetControl(kCtlShadowColor,
                   new AEColorControl(kCtlShadowColor, 1, "Shadow Color", kShadowColorID));
        SetControl(24, new AEGroupEndControl(24));
        SetControl(kCtlLightsOn,
                   new AECheckboxControl(kCtlLightsOn, "Lights On", "On", 1, -1, 1, 0));
        SetControl(26, new AEGroupStartControl(26, "Camera & Lights"));
        SetControl(kCtlCamera,
                   new AEPointControl(kCtlCamera, 2, "Camera X Y", 40, 41, 1, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(2);
        Slider(kCtlCameraZ, 2, "Camera Z", 42);
        AEControl::SetDefaultPrecision(1);
        SetControl(kCtlLight,
                   new AEPointControl(kCtlLight, 2, "Light X Y", 50, 51, 1, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(2);
        Slider(kCtlLightZ, 2, "Light Z", 52);
        AEControl::SetDefaultPrecision(1);
        Slider(kCtlAmbient, 2, "Ambient Light", kAmbientID);
        Slider(kCtlDiffuse, 2, "Diffuse Light", kDiffuseID);
        Slider(kCtlSpecular, 2, "Specular Light", kSpecularID);
        Slider(kCtlFalloff, 1, "Light Falloff", 57);
        SetControl(kCtlLightColor,
                   new AEColorControl(kCtlLightColor, 1, "Light Color", kLightColorID));
        SetControl(36, new AEGroupEndControl(36));
        SetControl(37, new AEGroupStartControl(37, "Faces"));
        SetControl(kCtlFaces,
                   new AEPopupControl(kCtlFaces, "Faces", "Input Layer|Independent|Use Front", 3, 1,
                                      -1, true));
        // The order here defines the face numbers 0 to 5 used by GetFaceSource and fFaceLayer,
        // with Top as 3 and Right as 4.
        static const char* const kFaceNames[kFaceCount] = {"Front", "Back",  "Left",
                                                           "Top",   "Right", "Bottom"};
        // The six layer controls take indexes 39 to 44, directly before the group end at 45, so
        // another face would collide with it.
        for (SInt32 i = 0; i < kFaceCount; ++i)
            SetControl(kCtlFront + i, new AELayerControl(kCtlFront + i, kFaceNames[i], -1, false));
        SetControl(45, new AEGroupEndControl(45));
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        // Supervision supplies the suite and the parameter copies that the enabling and disabling
        // calls below work with. Without a suite nothing is changed and 0 is returned.
        Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        auto set = [&](SInt32 index, bool on) {
            if (on)
                EnableControl(index, copies, suite, nullptr);
            else
                DisableControl(index, copies, suite, false);
        };
        const SInt32 faces = Choice(kCtlFaces);
        // A choice outside the menu, such as the -1 for a missing popup, leaves the six layer
        // controls as they are.
        if (faces >= kInputLayer && faces <= kUseFront) {
            // The loop starts at 1 because the front layer follows another rule: faces 1 to 5 are
            // live only for Independent, while the front is also live for Use Front.
            for (SInt32 i = 1; i < kFaceCount; ++i)
                set(kCtlFront + i, faces == kIndependent);
            set(kCtlFront, faces != kInputLayer);
        }
        const bool lights = IsChecked(kCtlLightsOn);
        // The loop relies on indexes 29 to 35 being consecutive and all belonging to the light.
        // The camera controls, 27 and 28, lie outside it and stay live with the lights off.
        for (SInt32 i = kCtlLight; i <= kCtlLightColor; ++i)
            set(i, lights);
        const bool lockPivot = IsChecked(kCtlLockPivot);
        set(kCtlPivot, !lockPivot);
        set(kCtlPivotZ, !lockPivot);
        return supervision.Result();
    }

    // Some parameters are written more than once here, and the last write counts. The lock
    // branches therefore have to stay behind the plain writes of the same pivot or scale
    // parameters.
    void InitKeyFrame(KeyFrame* keyFrame) override {
        KeyFrame& k = *keyFrame;
        k.SetParamValue(kShadowColorID, ParameterValue(ColourOf(kCtlShadowColor)));
        k.SetParamValue(kLightColorID, ParameterValue(ColourOf(kCtlLightColor)));
        WriteItself(k, kCtlPosition);
        k.SetParamValue(kPositionZID, ParameterValue(FloatOf(kCtlPositionZ)));
        const bool lockPivot = IsChecked(kCtlLockPivot);
        WriteItself(k, kCtlPivot);
        k.SetParamValue(kPivotZID, ParameterValue(FloatOf(kCtlPivotZ)));
        for (UInt32 id : {kPivotXID, kPivotYID, kPivotZID})
            k.FlipParamLock(id, 0);
        // A locked pivot takes the position's coordinates, whatever its own controls say: a
        // position of (100, 50) with Z at 10 puts the pivot at (100, 50) with Z at 10. The box
        // then turns about its own position.
        if (lockPivot) {
            for (UInt32 id : {kPivotXID, kPivotYID, kPivotZID})
                k.FlipParamLock(id, 1);
            auto* position = dynamic_cast<AEPointControl*>(GetControl(kCtlPosition));
            // A missing position control gives 0 for both coordinates instead of failing.
            k.SetParamValue(kPivotXID, ParameterValue(position ? position->GetFloatX() : 0.0f));
            k.SetParamValue(kPivotYID, ParameterValue(position ? position->GetFloatY() : 0.0f));
            k.SetParamValue(kPivotZID, ParameterValue(FloatOf(kCtlPositionZ)));
        } else {
            WriteItself(k, kCtlPivot);
            k.SetParamValue(kPivotZID, ParameterValue(FloatOf(kCtlPivotZ)));
        }
        WriteItself(k, kCtlPosition);
        k.SetParamValue(kPositionZID, ParameterValue(FloatOf(kCtlPositionZ)));
        // No crop: the layer renderer's crop at each edge.
        for (UInt32 id : {25u, 24u, 27u, 26u}) {
            // The four IDs are the crops at the top, left, bottom and right; each is set to 0, so
            // the faces are shown whole.
            k.SetParameterInterpolation(id, 4);
            k.SetParamValue(id, ParameterValue(0.0f));
        }
        k.SetParamValue(kDropShadowID, ParameterValue(1u));
        for (SInt32 index :
             {kCtlPosition, kCtlPositionZ, kCtlShadowColor, kCtlCameraZ, kCtlSpecular, kCtlFalloff})
            WriteItself(k, index);
        k.SetParamValue(kScaleZID, ParameterValue(FloatOf(kCtlScaleZ)));
        k.SetParamValue(kScaleXID, ParameterValue(FloatOf(kCtlScaleX)));
        k.SetParamValue(kScaleYID, ParameterValue(FloatOf(kCtlScaleY)));
        WriteItself(k, kCtlScaleZ);
        for (UInt32 id : {kScaleZID, kScaleXID, kScaleYID})
            k.FlipParamLock(id, 0);
        // With the lock on, Y and Z take the value of X: sliders at 80, 50 and 20 give 80 on all
        // three axes. The sliders of Y and Z keep their own values, which count again once the
        // lock is off.
        if (IsChecked(kCtlLockScale)) {
            k.SetParamValue(kScaleYID, ParameterValue(FloatOf(kCtlScaleX)));
            k.SetParamValue(kScaleZID, ParameterValue(FloatOf(kCtlScaleX)));
        } else {
            k.SetParamValue(kScaleYID, ParameterValue(FloatOf(kCtlScaleY)));
            k.SetParamValue(kScaleZID, ParameterValue(FloatOf(kCtlScaleZ)));
        }
        // Scale X does not depend on the lock, so it is written after both branches.
        k.SetParamValue(kScaleXID, ParameterValue(FloatOf(kCtlScaleX)));
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        const SInt32 choice = Choice(kCtlFaces);
        KeyFrame& keys = GetKeyFrame();
        // Shadows are turned off through their intensity rather than by a separate drawing path.
        // The key frame is changed, not the control, so the slider keeps its value.
        if (!IsChecked(kCtlShadowsOn))
            keys.SetParamValue(kShadowIntensityID, ParameterValue(0.0f));
        // Without lights the ambient part is full and the diffuse and specular parts are 0, so the
        // shading no longer depends on where the light stands.
        if (!IsChecked(kCtlLightsOn)) {
            keys.SetParamValue(kAmbientID, ParameterValue(100.0f));
            keys.SetParamValue(kDiffuseID, ParameterValue(0.0f));
            keys.SetParamValue(kSpecularID, ParameterValue(0.0f));
        }
        Matrix4& matrix = GetMatrix(true);
        // The overrides above must come first, because the cube is built from this key frame.
        Cube cube(GetHost(), keys, matrix, destination);
        // Input Layer and Use Front show one picture on all sides and need a single face source.
        // For Input Layer the source is drawn directly, and for Use Front the front layer's
        // picture.
        if (choice != kIndependent) {
            PixWorld face;
            GetFaceSource(0, face, source);
            cube.DrawCube(choice == kInputLayer ? &source : &face, true, eFaceFlipNone, nullptr);
            return 0;
        }
        // Cube::Face holds pointers into this array, so it has to stay in place until DrawCube
        // returns.
        PixWorld faces[kFaceCount];
        for (SInt16 k = 0; k < kFaceCount; ++k)
            GetFaceSource(k, faces[k], source);
        auto face = [&](int k) { return Cube::Face{&faces[k], true, eFaceFlipNone}; };
        // Faces 4 and 3, right and top, are passed in the reverse of their control order. Sorting
        // the arguments by number would swap the pictures of those two sides.
        cube.DrawCube(face(0), face(1), face(2), face(4), face(3), face(5), nullptr);
        return 0;
    }

    // The picture of face index (0-5) by the "Faces" choice: the input, that
    // face's layer, or the front layer for every face.
    virtual void GetFaceSource(SInt16 face, XGWorld& fill, const XGWorld& input) {
        // A face number outside 0 to 5 leaves fill untouched and keeps the layer array from being
        // read out of bounds.
        if (face < 0 || face >= kFaceCount)
            return;
        switch (Choice(kCtlFaces)) {
        case kInputLayer:
            fill.SetImage(input.GetImage());
            break;
        case kIndependent:
            // Each call opens the layer anew, and the old one is deleted only after the new one
            // has been constructed. It is held in the member and not in a local, so it still
            // exists while the cube is drawn from its image.
            fFaceLayer[face].reset(new ShellLayer(this, kCtlFront + face, 0, 0));
            fill.SetImage(fFaceLayer[face]->GetPixWorldParam().GetImage());
            break;
        case kUseFront:
            if (!fFaceLayer[0])
                fFaceLayer[0].reset(new ShellLayer(this, kCtlFront, 0, 0));
            fill.SetImage(fFaceLayer[0]->GetPixWorldParam().GetImage());
            break;
        default:
            break;
        }
    }

private:
    // Shortens the creation of a slider that has no linked controls and no extra flags; dest and
    // the parameter ID are passed on unchanged.
    void Slider(SInt32 index, VKFKeyframeDest dest, const char* name, SInt32 paramID) {
        SetControl(index,
                   new AEFixSliderControl(index, dest, name, paramID, 0, nullptr, nullptr, 0));
    }
    // Counts from 0 like the Faces constants. A missing control or one that is no popup gives -1,
    // which matches none of them.
    SInt32 Choice(SInt32 index) {
        auto* popup = dynamic_cast<AEPopupControl*>(GetControl(index));
        return popup ? SInt32(popup->GetChoice()) : -1;
    }
    // Reads the value through the base class, so it works for any control type; a missing control
    // counts as 0.
    float FloatOf(SInt32 index) {
        AEControl* control = GetControl(index);
        return control ? control->GetFloatValue() : 0.0f;
    }
    // A missing control, or one that is not a colour, yields a default-constructed Pix32.
    Pix32 ColourOf(SInt32 index) {
        auto* colour = dynamic_cast<AEColorControl*>(GetControl(index));
        return colour ? Pix32(colour->GetColorValue()) : Pix32();
    }
    // The control itself decides which parameters it writes, so a point can set both of its
    // coordinates in one call. A missing control is skipped and its parameters keep their earlier
    // values.
    void WriteItself(KeyFrame& k, SInt32 index) {
        if (AEControl* control = GetControl(index))
            control->SetKeyFrameParam(&k);
    }

    // Owned by the filter and indexed by face number. An entry stays empty until GetFaceSource
    // first needs that layer, and Use Front fills only entry 0.
    std::unique_ptr<ShellLayer> fFaceLayer[kFaceCount];
};

} // namespace CubeFilterNS

FilterShell* InstantiateFilter() {
    // A failed allocation returns null instead of throwing, so the caller has to expect a null
    // filter.
    return new (std::nothrow) CubeFilterNS::CubeFilter;
}

const SInt32 gPluginFilterID = 33;

ZKT_END_NAMESPACE
