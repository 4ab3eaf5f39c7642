// "ZKT Trails Basic": delayed copies of a layer, each a whole number of
// frames older, placed by a geometry that accumulates from trail to trail,
// faded and blurred more with every trail, composited with the source. It
// draws with the trail renderer of "ZKT Trails", reading every trail's
// settings at that trail's own frame.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "time/common/Trails.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "platform/HostKinds.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

// Turns the effect's controls into one TrailsSettings block and hands it to a Trails object that
// does the drawing. InitParamObjects builds the controls, the supervisor call switches the apply
// controls on and off, and Render goes through the engine-status wrapper to DrawTrails. DrawTrails
// reads the settings of the current frame, then passes the filter itself to Trails as the settings
// reader, so that GetSettingsAtFrame and GetInsertValuesAtFrame can answer for other frames too.
// The source is either laid down before the trails or composited after them; sourceFirst decides
// which.
ZKT_BEGIN_NAMESPACE

namespace TrailsBasicFilterNS {

namespace {

constexpr char kName[] = "ZKT Trails Basic";
constexpr SInt32 kControlCount = 45;
constexpr SInt16 kNameStringID = 112;
constexpr SInt16 kHeaderPicture = 5155;
constexpr SInt32 kOutFlags = 6; // wide time input, output that varies without a change
constexpr VKFKeyframeDest kToKeyFrame = 1;

// Indexes of the controls that the rendering reads. The numbers skipped here (1, 3, 7, 8, 17, 18,
// 27, 28, 35, 36 and 44) are the header and the group markers, which the Init methods set by
// literal number. Each tumble, spin and rotate triple has to stay consecutive, because Turns
// derives the last two from the first.
enum : SInt32 {
    kInputLayer = 0,
    kSourceLayer = 2,
    kSourceOpaque = 4,
    kCropTopLeft = 5,
    kCropBottomRight = 6,
    kLockToScaleX = 9,
    kScaleXSource = 10,
    kScaleYSource = 11,
    kPositionXYSource = 12,
    kPositionZSource = 13,
    kTumbleSource = 14,
    kSpinSource = 15,
    kRotateSource = 16,
    kFrameSeparation = 19,
    kTrailCount = 20,
    kTrailsBeforeStart = 21,
    kTrailIntensity = 22,
    kBlur = 23,
    kBlurQuality = 24,
    kAutoFade = 25,
    kManualFade = 26,
    kScaleFeedback = 29,
    kPositionOffsetFeedback = 30,
    kPositionZFeedback = 31,
    kTumbleFeedback = 32,
    kSpinFeedback = 33,
    kRotateFeedback = 34,
    kApplyMode = 37,
    kApplyMix = 38,
    kApplyMixFrom = 39,
    kUseApplySettings = 40,
    kCompositeTrails = 41,
    kRenderOrder = 42,
    kSourceOpacity = 43
};

// Saved projects name the parameters by these: 7 to 23 moved up one when
// "Blur Quality" took 47.
constexpr SInt32 kHostIDs[kControlCount] = {
    0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 47, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};

// Dictionary entries of the engine's default dictionary.
constexpr SInt32 kPositionX = 4, kPositionY = 5, kRotation = 6, kTumble = 7, kSpin = 8,
                 kPositionZ = 20;

// Shared by "Apply Mode" and "Apply Mix From". Both popups pass a count of 27, which has to match
// the items here, and DrawTrails casts the chosen position straight to CompositeApplyMode, so the
// order of the items matters as well.
const char* const kApplyModes =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard Light|Hue|"
    "Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq Power "
    "-|Boost Bias|50 50 Mix";

// The largest whole number not above value + 0.5.
float RoundHalfUp(float value) {
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Frame Separation can be
    // negative, so the second case does occur.
    return std::floor(value + 0.5f);
}

} // namespace

// Acts both as the effect and as the reader that the trail renderer calls back, which is why
// DrawTrails can pass this as the last argument of Trails.
class TrailsFilter : public effectframe::SuiteEffect<FilterShell>, public TrailsSettingsReader {
public:
    TrailsFilter() : SuiteEffect(kName, kHostIDs, kControlCount, kNameStringID) {}
    ~TrailsFilter() override = default;

    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    UInt8 IsMPFilter() override { return 1; }

    // The order matters in places: the default flags and precision are class-wide state picked up
    // by controls made later, and Scale Y takes pointers to two controls that must exist before
    // it.
    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(0);
        SetControl(kInputLayer, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kSourceLayer, new AELayerControl(kSourceLayer, "Source Layer", -1, false));
        SetControl(3, new AEGroupStartControl(3, "__ Source __"));
        SetControl(kSourceOpaque,
                   new AECheckboxControl(kSourceOpaque, "Source Opaque", "Opaque", 0, -1, 0, 0));
        // The default corners, (0, 0) and (1, 1), keep the whole layer.
        SetControl(kCropTopLeft, new AECustomPointControl(kCropTopLeft, "Crop Top-Left", 0.0f, 0.0f,
                                                          PointRestrictionType(0), 0));
        SetControl(kCropBottomRight,
                   new AECustomPointControl(kCropBottomRight, "Crop Bot-Right", 1.0f, 1.0f,
                                            PointRestrictionType(0), 0));
        SetControl(7, new AEGroupEndControl(7));
        InitGeometryControls();
        InitTrailsControls();
        InitFeedbackControls();
        InitCompositeControls();
    }

    // "Ignore" is position 3 of "Use Apply Settings", counted from 0. DrawTrails then forces both
    // apply modes to 0, so the three apply controls are disabled to match.
    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        PF_ParamDef* copy = supervision.Copies();
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (GetPopupSelection(kUseApplySettings) == 3) {
            for (SInt32 index : {kApplyMode, kApplyMix, kApplyMixFrom})
                DisableControl(index, copy, suite, true);
        } else {
            EnableControl(kApplyMode, copy, suite, "Apply Mode");
            EnableControl(kApplyMix, copy, suite, "Apply Mix");
            EnableControl(kApplyMixFrom, copy, suite, "Apply Mix From");
        }
        return supervision.Result();
    }

    // The status leaves the lambda through the captured variable, since the wrapper is used here
    // without a result.
    SInt32 Render(PixWorld& source, PixWorld& output) override {
        SInt32 status = 0;
        effectframe::WithEngineStatus(*this, [&] { status = DrawTrails(source, output); });
        return status;
    }

    void GetSettingsAtFrame(long frame, TrailsSettings& s) override;
    void GetInsertValuesAtFrame(long frame, long insert, TrailInsert& out) override;

private:
    // The drag range starts at 0 for every control made here, while the valid range may be wider:
    // Frame Separation accepts -30000 to 30000 but its slider runs from 0 to 30.
    void Slider(SInt32 index, const char* name, float validMin, float validMax, float sliderMax,
                float def, UInt16 precision) {
        SetControl(index,
                   new AECustomFixSliderControl(index, name, validMin, validMax, 0, sliderMax, def,
                                                precision, nullptr, nullptr, 0, false));
    }
    // The default def counts from 1, whereas GetPopupSelection counts from 0. "Trails Before
    // Start" has the default 2, its second item "On", and DrawTrails reads that choice as 1.
    void Popup(SInt32 index, const char* name, const char* items, SInt16 count, SInt32 def) {
        SetControl(index, new AEPopupControl(index, kToKeyFrame, name, items, count, def, -1));
    }
    // Raises the shared default precision to 2 for this one control and leaves it at 1, not at the
    // 0 set in InitParamObjects, for whatever is created next.
    void ZSlider(SInt32 index, const char* name) {
        AEControl::SetDefaultPrecision(2);
        SetControl(index, new AEFixSliderControl(index, name, kPositionZ, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
    }
    void Point(SInt32 index, const char* name) {
        SetControl(index, new AEPointControl(index, kToKeyFrame, name, kPositionX, kPositionY, 1,
                                             nullptr, nullptr, 0));
    }
    // Fills three consecutive indexes from the first: with tumble at 14, spin goes to 15 and
    // rotate to 16.
    void Turns(SInt32 tumble, const char* group) {
        char name[64];
        std::snprintf(name, sizeof name, "Tumble %s", group);
        SetControl(tumble, new AEAngleControl(tumble, name, kTumble, nullptr, 0));
        std::snprintf(name, sizeof name, "Spin %s", group);
        SetControl(tumble + 1, new AEAngleControl(tumble + 1, name, kSpin, nullptr, 0));
        std::snprintf(name, sizeof name, "Rotate %s", group);
        SetControl(tumble + 2,
                   new AEAngleControl(tumble + 2, kToKeyFrame, name, kRotation, nullptr, 0));
    }

    void InitGeometryControls() {
        SetControl(8, new AEGroupStartControl(8, "__ Geometry __"));
        SetControl(kLockToScaleX,
                   new AECheckboxControl(kLockToScaleX, kToKeyFrame, "Lock to Scale X",
                                         "Keep Proportional to Scale X", 1, -1));
        Slider(kScaleXSource, "Scale X Source", 0, 30000, 200, 100, 1);
        // Scale Y is linked to both Scale X and the lock, so these two must already have been set
        // when it is created. The link concerns the controls; GetSettingsAtFrame applies the lock
        // to the numbers by itself.
        auto* lock = dynamic_cast<AECheckboxControl*>(GetControl(kLockToScaleX));
        SetControl(kScaleYSource,
                   new AECustomFixSliderControl(kScaleYSource, "Scale Y Source", 0, 30000, 0, 200,
                                                100, 1, GetControl(kScaleXSource), lock, 0, false));
        Point(kPositionXYSource, "Position XY Source");
        ZSlider(kPositionZSource, "Position Z Source");
        Turns(kTumbleSource, "Source");
        SetControl(17, new AEGroupEndControl(17));
    }

    void InitTrailsControls() {
        SetControl(18, new AEGroupStartControl(18, "__ Trails __"));
        Slider(kFrameSeparation, "Frame Separation", -30000, 30000, 30, 2, 0);
        Slider(kTrailCount, "Trail Count", 0, 100, 30, 3, 0);
        Popup(kTrailsBeforeStart, "Trails Before Start", "Off|On", 2, 2);
        Slider(kTrailIntensity, "Trail Intensity", 0, 1000, 200, 100, 1);
        Slider(kBlur, "Blur", 0, 1000, 20, 0, 2);
        Popup(kBlurQuality, "Blur Quality",
              "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian Higher|Gaussian "
              "Highest|Pyramid|Pyramid Smoother",
              7, 6);
        SetControl(kAutoFade, new AECheckboxControl(kAutoFade, 0, "Auto Fade", "Auto Fade", 1, -1));
        Slider(kManualFade, "Manual Fade", 0, 100, 100, 80, 1);
        SetControl(27, new AEGroupEndControl(27));
    }

    void InitFeedbackControls() {
        SetControl(28, new AEGroupStartControl(28, "__ Trail Feedback __"));
        Slider(kScaleFeedback, "Scale Feedback", 0, 1000, 200, 80, 1);
        Point(kPositionOffsetFeedback, "Position Offset Feedback");
        ZSlider(kPositionZFeedback, "Position Z Feedback");
        Turns(kTumbleFeedback, "Feedback");
        SetControl(35, new AEGroupEndControl(35));
    }

    void InitCompositeControls() {
        SetControl(36, new AEGroupStartControl(36, "__ Composite __"));
        Popup(kApplyMode, "Apply Mode", kApplyModes, 27, 1);
        Slider(kApplyMix, "Apply Mix", 0, 100, 100, 100, 0);
        Popup(kApplyMixFrom, "Apply Mix From", kApplyModes, 27, 1);
        Popup(kUseApplySettings, "Use Apply Settings",
              "Trails and Composite|Trails Only|Composite Only|Ignore", 4, 1);
        Popup(kCompositeTrails, "Composite Trails", "In Front|Behind|Trails Only", 3, 1);
        Popup(kRenderOrder, "Render Order", "Oldest in Front|Youngest in Front", 2, 1);
        Slider(kSourceOpacity, "Source Opacity", 0, 100, 100, 100, 1);
        SetControl(44, new AEGroupEndControl(44));
    }

    // Fractions of the layer.
    void PointAtFrame(SInt32 index, long frame, Vector2& out) {
        // The control answers in layer pixels. As a fraction, 360 on a layer 720 wide becomes 0.5,
        // so the geometry does not depend on the layer's size.
        GetPointControlAtFrame(SInt16(index), SInt32(frame), out);
        LayerPixelsToFractions(out.x, out.y);
    }

    SInt32 DrawTrails(PixWorld& source, PixWorld& output);

    float fTimeRatio = 1;
};

// Writes just the fields that are read per frame: the three geometries, the accelerations, the
// intensity and the manual fade. DrawTrails fills the others once, and the two sets do not
// overlap, so a call for another frame leaves the render-wide choices alone. A field that should
// animate per trail belongs here.
void TrailsFilter::GetSettingsAtFrame(long frame, TrailsSettings& s) {
    const SInt32 f = SInt32(frame);
    TrailGeometry& base = s.sourceGeometry;
    PointAtFrame(kPositionXYSource, frame, base.position);
    Vector2 nearEdge, farEdge;
    PointAtFrame(kCropTopLeft, frame, nearEdge);
    PointAtFrame(kCropBottomRight, frame, farEdge);
    base.cropLeft = nearEdge.x;
    base.cropTop = nearEdge.y;
    // A far edge stays between its near edge and the layer's edge; at its
    // near edge the crop is empty and nothing is drawn.
    base.cropRight = std::min(std::max(farEdge.x, nearEdge.x), 1.0f);
    base.cropBottom = std::min(std::max(farEdge.y, nearEdge.y), 1.0f);
    // Percent becomes a factor, so 100 gives 1.0. The lock is read at the same frame as the
    // scales, and while it is on, the Scale Y value is not read.
    base.scaleX = GetControlAtFrame(kScaleXSource, f) / 100.0f;
    base.scaleY = GetCheckBoxControlAtFrame(kLockToScaleX, f)
                      ? base.scaleX
                      : GetControlAtFrame(kScaleYSource, f) / 100.0f;
    base.tumble = GetAngleControlAtFrame(kTumbleSource, f);
    base.spin = GetAngleControlAtFrame(kSpinSource, f);
    base.rotation = GetAngleControlAtFrame(kRotateSource, f);
    base.positionZ = GetControlAtFrame(kPositionZSource, f);
    // There is no separate pivot control, so the pivot is the position itself, in depth too.
    base.pivot = base.position;
    base.pivotZ = base.positionZ;

    // The neutral step: no movement, no turn, and a scale of 1 rather than 0. This effect has no
    // step controls, so all change between trails comes from the feedback geometry below.
    TrailGeometry& step = s.trailStep;
    step.position = Vector2(0, 0);
    step.positionZ = step.rotation = step.tumble = step.spin = 0;
    step.scaleX = step.scaleY = 1;
    step.pivot = Vector2(0, 0);
    step.pivotZ = 0;

    TrailGeometry& fb = s.feedback;
    PointAtFrame(kPositionOffsetFeedback, frame, fb.position);
    // The feedback point is an offset from the layer's centre. A point at the centre, 0.5, gives 0
    // and so no drift, while 0.6 gives an offset of a tenth of the layer.
    fb.position.x -= 0.5f;
    fb.position.y -= 0.5f;
    // One control drives both axes, so feedback keeps the proportions: the default 80 gives 0.8
    // for each.
    fb.scaleX = fb.scaleY = GetControlAtFrame(kScaleFeedback, f) / 100.0f;
    fb.tumble = GetAngleControlAtFrame(kTumbleFeedback, f);
    fb.spin = GetAngleControlAtFrame(kSpinFeedback, f);
    fb.rotation = GetAngleControlAtFrame(kRotateFeedback, f);
    fb.positionZ = GetControlAtFrame(kPositionZFeedback, f);
    fb.pivot = fb.position;
    fb.pivotZ = fb.positionZ;

    // No controls exist for the accelerations, but the settings block has the fields, so they are
    // cleared on each call.
    s.scaleAcceleration = s.displacementAcceleration = s.displacementAngleAcceleration = 0;
    s.rotationAcceleration = s.tumbleAcceleration = s.spinAcceleration = 0;
    // These two stay in percent, unlike the scales above.
    s.trailIntensity = GetControlAtFrame(kTrailIntensity, f);
    s.manualFade = GetControlAtFrame(kManualFade, f);
}

// Only slot 0 is in use, because DrawTrails sets up inserts[0] and no other. For another slot, out
// keeps what it held; for slot 0 just the amount changes, since the kind and quality of the blur
// are fixed for the whole render.
void TrailsFilter::GetInsertValuesAtFrame(long frame, long slot, TrailInsert& out) {
    if (slot == 0)
        out.amount = GetControlAtFrame(kBlur, SInt32(frame));
}

// The first argument is left unnamed because the picture comes from the "Source Layer" control,
// not from the input handed to Render. The sequence is fixed: read the settings, check out the
// source, lay it down or prepare for it, draw the trails, and composite the source last if it did
// not go first.
SInt32 TrailsFilter::DrawTrails(PixWorld&, PixWorld& output) {
    const float step = float(GetTimeStep());
    // The division is cut to a whole frame: 3003 ticks at a step of 1001 give frame 3.
    const long n = long(float(GetTickCount()) / step);
    // Layer frames per host frame: 2 when the host runs the layer at twice its own step, and fixed
    // at 2 under xIsRunningAVX.
    fTimeRatio = xIsRunningAVX ? 2.0f : float(GetLocalTimeStep()) / step;

    TrailsSettings settings;
    settings.trailCount = long(RoundHalfUp(effectframe::FloatValue(*this, kTrailCount)));
    GetSettingsAtFrame(n, settings);
    // Rounding comes before the ratio. A separation of 1.6 becomes 2 and, at a ratio of 2, then 4;
    // rounding last would give 3.
    settings.frameSeparation =
        RoundHalfUp(effectframe::FloatValue(*this, kFrameSeparation)) * fTimeRatio;
    settings.animateAtSourceTime = true;
    // Position 0 is "Off" and 1 is "On".
    settings.trailsBeforeStart = GetPopupSelection(kTrailsBeforeStart) != 0;
    settings.autoFade = IsChecked(kAutoFade);
    settings.useApplySettings = UInt8(GetPopupSelection(kUseApplySettings));
    settings.compositeTrails = UInt8(GetPopupSelection(kCompositeTrails));
    settings.renderOrder = UInt8(GetPopupSelection(kRenderOrder));
    settings.applyMode =
        ConvertCompositeApplyMode(CompositeApplyMode(GetPopupSelection(kApplyMode)));
    settings.applyMixFrom =
        ConvertCompositeApplyMode(CompositeApplyMode(GetPopupSelection(kApplyMixFrom)));
    // "Ignore" puts both modes back to 0, whatever the two disabled popups still hold.
    if (settings.useApplySettings == 3)
        settings.applyMode = settings.applyMixFrom = PixelApplyMode(0);
    // An opaque source blurs and resamples without weighing alpha.
    settings.insertAlphaQuality = IsChecked(kSourceOpaque);
    const float mix = effectframe::FloatValue(*this, kApplyMix);
    // The fraction is dropped, so 99.6 gives 99. Zero and below are caught first, because
    // converting a negative float to an unsigned type is undefined.
    settings.applyMix = mix > 0 ? static_cast<unsigned long>(mix) : 0;

    // One blur that grows with every trail.
    TrailInsert& blur = settings.inserts[0];
    const float amount = effectframe::FloatValue(*this, kBlur);
    blur.effect = kInsertBlur;
    // Whether the blur runs at all is decided from the amount at the current frame; exactly 0
    // turns the insert off.
    blur.status = amount == 0 ? kInsertStatusOff : kInsertStatusRecursive;
    blur.amount = amount;
    blur.parameter = 0;
    blur.color = EnginePixel::Black;
    blur.firstTrail = 0;
    // From trail 0 without an end, but not on the source itself.
    blur.lastTrail = kInsertNeverEnds;
    blur.includesSource = false;
    blur.blurQuality = GetPopupSelection(kBlurQuality);

    // Laying the source down first is possible only when the trails go in front and the apply
    // settings are "Trails and Composite" or "Ignore".
    bool sourceFirst = settings.compositeTrails == 0 &&
                       (settings.useApplySettings == 0 || settings.useApplySettings == 3);
    settings.sourceOpacity = effectframe::FloatValue(*this, kSourceOpacity);

    ShellLayer sourceLayer(this, kSourceLayer, 0, 0);
    // The constructor cannot return a status, so the error is fetched before the layer is touched.
    // A layer that is merely absent is no error: the render ends with status 0 and nothing drawn.
    if (const SInt32 error = GetErrorStatus())
        return error;
    if (!sourceLayer.IsCheckedOut() || !sourceLayer.IsInitialized())
        return 0;
    const PixWorld& image = sourceLayer.GetPixWorldParam();
    // A source that differs in bounds from the output, or is moved, scaled or turned, cannot go
    // down first, and is composited after the trails instead.
    if (image.Box() != output.Box() || settings.sourceGeometry.IsTransformed())
        sourceFirst = false;

    // The renderer is told the opposite of sourceFirst, so this object may be made only after the
    // test above has settled the flag.
    Trails trails(GetHost(), settings, &output, !sourceFirst, n, this);
    trails.LayDownSource(image, sourceFirst);
    // The renderer names a frame and receives the source layer at that frame. The layer is placed
    // in the renderer's own unique_ptr, which decides how long it lives; an error met while
    // loading goes back as the callback's result.
    const SInt32 status =
        trails.DrawTrails(image, [&](long frame, std::unique_ptr<ShellLayer>& layer) {
            layer = std::make_unique<ShellLayer>(this, kSourceLayer, 0, 0, float(frame), false);
            return SInt32(GetErrorStatus());
        });
    if (!sourceFirst)
        trails.CompositeSource(image);
    return status;
}

} // namespace TrailsBasicFilterNS

// Returns null rather than throwing when there is no memory for the filter object.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) TrailsBasicFilterNS::TrailsFilter;
}

const SInt32 gPluginFilterID = 166;

ZKT_END_NAMESPACE
