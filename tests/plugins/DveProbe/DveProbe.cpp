// A plug-in built like a deliverable that draws its input layer through the
// layer renderer: its controls fill the renderer's key frame (scale,
// opacity, a horizontal move, border, crop, flip, drop shadow, motion
// blur, the ambient level and one light without a cone above the centre), and the move is the
// layer's transform, followed at every time the renderer asks for, so motion blur sees the layer
// travel.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "params/BaseKeyFrame.h"
#include "render/layers3d/DVE.h"
#include "image/Matrix4.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <map>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kMemFull = -108;

enum Control : SInt32 {
    kInput,
    kScaleX,
    kScaleY,
    kOpacity,
    kMoveX,
    kBorderWidth,
    kBorderOpacity,
    kBorderColour,
    kCropLeft,
    kCropRight,
    kFlip,
    kShadowIntensity,
    kShadowDistance,
    kShutterAngle,
    kMotionBlur,
    kBlurQuality,
    kAdaptive,
    kAmbient,
    kLightIntensity,
    kLightHeight,
    kLightMode,
    kControlCount
};

// A slider's key-frame ID.
struct SliderID {
    Control control;
    uint32_t id;
};
constexpr SliderID kSliders[] = {
    {kScaleX, 1},          {kScaleY, 2},         {kOpacity, 3},    {kBorderWidth, 11},
    {kBorderOpacity, 12},  {kCropLeft, 24},      {kCropRight, 26}, {kShadowIntensity, 14},
    {kShadowDistance, 15}, {kShutterAngle, 283}, {kAmbient, 53},   {kLightIntensity, 464},
    {kLightHeight, 459}};

class DveProbeFilter;

// The renderer's key frame: the controls at the key frame's time, and what
// the renderer writes back (the bordered image's crop).
class ProbeKeyFrame : public BaseKeyFrame {
public:
    ProbeKeyFrame(DveProbeFilter& filter, const Matrix4& rest, float time)
        : fFilter(filter), fRest(rest), fTime(time) {}
    ParameterValue GetParamValue(uint32_t id) override;
    void SetParamValue(uint32_t id, ParameterValue v) override { fWritten[id] = v; }
    void ResetParameters(float t) override { fTime = t; }
    void UpdateMatrix(Matrix4* m) override;
    float Slider(Control c);

private:
    DveProbeFilter& fFilter;
    Matrix4 fRest;
    float fTime;
    std::map<uint32_t, ParameterValue> fWritten;
};

class DveProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT DVE Probe"; }
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT DVE Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(kInput, new AEInputLayerControl);
        const auto slider = [this](Control c, const char* name, float lo, float hi, float def) {
            SetControl(c, new AECustomFixSliderControl(c, name, lo, hi, lo, hi, def, 2, nullptr,
                                                       nullptr, 0, false));
        };
        slider(kScaleX, "Scale X", 0, 400, 100);
        slider(kScaleY, "Scale Y", 0, 400, 100);
        slider(kOpacity, "Opacity", 0, 100, 100);
        slider(kMoveX, "Move X", -1000, 1000, 0);
        slider(kBorderWidth, "Border Width", 0, 150, 0);
        slider(kBorderOpacity, "Border Opacity", 0, 100, 100);
        SetControl(kBorderColour,
                   new AECustomColorControl(kBorderColour, "Border Color", 255, 0, 0));
        slider(kCropLeft, "Crop Left", 0, 1, 0);
        slider(kCropRight, "Crop Right", 0, 1, 0);
        SetControl(kFlip, new AEPopupControl(kFlip, "Flip", "None|Horizontal|Vertical|Both", 4, 1,
                                             0, false));
        slider(kShadowIntensity, "Shadow Intensity", 0, 100, 0);
        slider(kShadowDistance, "Shadow Distance", 0, 100, 0);
        slider(kShutterAngle, "Shutter Angle", 0, 720, 0);
        SetControl(kMotionBlur,
                   new AECheckboxControl(kMotionBlur, "Motion Blur", "On", 0, 0, 0, 0));
        SetControl(kBlurQuality,
                   new AEPopupControl(kBlurQuality, "Blur Quality", "Rough|Medium|Smooth|Smoothest",
                                      4, 3, 0, false));
        SetControl(kAdaptive, new AECheckboxControl(kAdaptive, "Adaptive", "On", 0, 0, 0, 0));
        slider(kAmbient, "Ambient", 0, 100, 100);
        slider(kLightIntensity, "Light Intensity", 0, 200, 0);
        slider(kLightHeight, "Light Height", 0, 4, 1);
        SetControl(kLightMode,
                   new AEPopupControl(kLightMode, "Light Mode", "Normal|Lighten|Darken|Multiply", 4,
                                      1, 0, false));
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        try {
            Host* host = GetHost();
            const ShortRect box = destination.Box();
            // The layer seen straight on from twice the width; the move is
            // added for each time.
            const Matrix4 rest(nullptr, 0, 0, 0, box, 0, 0, 0, false);
            ProbeKeyFrame key(*this, rest, host->GetTime());
            Matrix4 matrix(rest);
            key.UpdateMatrix(&matrix);
            destination.Fill(EnginePixel(Pix32(0, 0, 0, 0)));
            DVE dve(host, key, matrix, destination, false);
            const FaceFlip flip = FaceFlip(GetControl(kFlip)->GetLongValue() - 1);
            dve.DrawDVE(source, source.HasAlpha(), flip, nullptr);
        } catch (const LException& e) {
            return e.GetErrorCode();
        } catch (const std::bad_alloc&) {
            return kMemFull;
        }
        return 0;
    }

    // A time of the clip (0..1) in seconds.
    float Seconds(float t) {
        const PF_InData* in = GetInData();
        if (in == nullptr || in->time_scale == 0)
            return 0.0f;
        return float(double(t) * double(in->total_time) / double(in->time_scale));
    }
};

float ProbeKeyFrame::Slider(Control c) {
    auto* control = static_cast<AEFixSliderControl*>(fFilter.GetControl(c));
    return control->GetValueAtTime(fFilter.Seconds(fTime));
}

ParameterValue ProbeKeyFrame::GetParamValue(uint32_t id) {
    const auto written = fWritten.find(id);
    if (written != fWritten.end())
        return written->second;
    for (const SliderID& s : kSliders)
        if (s.id == id)
            return ParameterValue(Slider(s.control));
    switch (id) {
    case 13:
        return ParameterValue(
            static_cast<AEColorControl*>(fFilter.GetControl(kBorderColour))->GetPix32Value());
    case 17: // the shadow's colour
        return ParameterValue(Pix32(255, 0, 0, 0));
    case 457: // the first light above the layer's centre, aimed at it
    case 458:
    case 460:
    case 461:
        return ParameterValue(0.5f);
    case 456: // the light at full mix
        return ParameterValue(100.0f);
    case 466:
        return ParameterValue(Pix32(255, 255, 255, 255));
    case 2078: // the first light's apply mode
        return ParameterValue(UInt32(fFilter.GetControl(kLightMode)->GetLongValue() - 1));
    case 2091: // the first light is on
        return ParameterValue(1u);
    case 2054:
        return ParameterValue(UInt32(fFilter.GetControl(kBlurQuality)->GetLongValue() - 1));
    case 2055:
        return ParameterValue(UInt32(fFilter.GetControl(kMotionBlur)->GetBooleanValue()));
    case 2057:
        return ParameterValue(UInt32(fFilter.GetControl(kAdaptive)->GetBooleanValue()));
    case 2094: // shadows and the drop shadow are on
    case 2096:
        return ParameterValue(1u);
    default:
        return ParameterValue(0u);
    }
}

void ProbeKeyFrame::UpdateMatrix(Matrix4* m) {
    const Vector2 centring = m->GetCenterOffset();
    *m = fRest;
    float move[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {Slider(kMoveX), 0, 0, 1}};
    m->CancatenateMatrixToWorld(move);
    m->SetCenterOffset(centring);
}

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) DveProbeFilter;
}

const SInt32 gPluginFilterID = 9976;

ZKT_END_NAMESPACE
