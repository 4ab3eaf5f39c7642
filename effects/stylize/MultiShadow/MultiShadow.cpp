// Up to three coloured shadows of a layer, cast from a channel or from its
// edges, with the layer over them; the output frame grows so that the
// shadows are not cut off.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "SpotEffectFrame.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/FilterTestParams.h"
#include "params/ParamDescriptionOwner.h"
#include "render/stylize/MultiShadowRenderer.h"
#include "shell/FrameGrowth.h"

#include <cmath>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace MultiShadowFilterNS {

namespace {

constexpr char kName[] = "ZKT Multi Shadow";
constexpr SInt32 kCollapsed = 0x20;
constexpr SInt32 kSupervise = 0x40;
constexpr SInt32 kShadowStride = 0x1000;

enum : SInt32 {
    kSourceLayerID = 0x6B0001,
    kChannelID = 0x6B0002,
    kMasterDistanceID = 0x6B0003,
    kMasterIntensityID = 0x6B0004,
    kMasterSoftnessID = 0x6B0005,
    kMasterAngleID = 0x6B0006,
    kSourceApplyModeID = 0x6B0007,
    kSourceApplyMixID = 0x6B0008,
    kShadowOnID = 0x6B000A, // shadow 1's; shadow k's is (k - 1) strides on
    kShadowGroupID = 0x6B000B,
    kShadowDistanceID = 0x6B000C,
    kShadowIntensityID = 0x6B000D,
    kShadowSoftnessID = 0x6B000E,
    kShadowColorID = 0x6B000F,
    kShadowLayerID = 0x6B0010,
    kShadowHiddenPopupID = 0x6B0011,
    kShadowAngleID = 0x6B0012,
    kShadowApplyModeID = 0x6B0013,
    kShadowApplyMixID = 0x6B0014,
    kShadowGroupEndID = 0x6B0016,
    kMasterGammaID = 0x6B0017,
    kBlurQualityID = 0x6B0018,
    kShadowGammaID = 0x6B0019,
    kAvoidClippingID = 0x6B001A,
    kSourceOpacityID = 0x6B001B,
    kCartoonThresholdID = 0x6B001C,
    kThicknessID = 0x6B001D,
    kHiddenSliderID = 0x6B001E,
    kEdgePreBlurID = 0x6B001F,
    kEdgePostBlurID = 0x6B0020,
    kEdgesGroupID = 0x6B0021,
    kEdgesGroupEndID = 0x6B0022,
    kNoiseOnID = 0x6B0023,
    kNoiseGroupID = 0x6B0024,
    kNoiseGroupEndID = 0x6B0025,
    kNoiseDensityID = 0x6B0026,
    kNoiseBlurID = 0x6B0027,
    kNoiseIntensityID = 0x6B0028,
    kShadowNoiseID = 0x6B0029,
    kSeedID = 0x6B002A,
    kAutoAnimateID = 0x6B002B
};

// The "Shadows From Channel" choices the supervision tells apart.
enum : SInt32 { kLumaCartoonEdges = 3, kAlphaCartoonEdges = 4, kLumaEdges = 5, kAlphaEdges = 6 };

constexpr char kChannelItems[] = "Luma|Unmultiplied Luma|Alpha|Luma Cartoon Edges|Alpha Cartoon "
                                 "Edges|Luma Edges|Alpha Edges|Red|Green|Blue|Luma Inverse";
constexpr char kQualityItems[] = "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                 "Higher|Gaussian Highest|Pyramid|Pyramid Smoother";
constexpr char kApplyItems[] =
    "Behind|(-|In Front|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale "
    "Multiply|Scale Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power+|Boost Eq "
    "Power Minus|Boost Bias|50 50 Mix";

constexpr SInt32 Shadow(SInt32 id, int k) {
    return id + (k - 1) * kShadowStride;
}

AEParamInfo Row(SInt32 id, const char* name, SInt32 precision, SInt32 flags = kCollapsed) {
    return AEParamInfo(id, name, precision, "", flags);
}
AEParamInfo Popup(SInt32 id, const char* name, const char* items) {
    return AEParamInfo(id, name, NumMenuItems(items), items, 0);
}

std::vector<AEParamInfo> MakeRows() {
    std::vector<AEParamInfo> rows = {
        Row(0, "", 2),
        Row(1, kName, 2),
        Row(kAvoidClippingID, "Avoid Clipping", 2, 0),
        Popup(kChannelID, "Shadows From Channel", kChannelItems),
        Row(kEdgesGroupID, "Source Edges", 2),
        Row(kThicknessID, "Thickness/Intensity", 1),
        Row(kEdgePreBlurID, "Edge Pre Blur", 2),
        Row(kEdgePostBlurID, "Edge Post Blur", 2),
        Row(kCartoonThresholdID, "Cartoon Threshold", 1),
        Row(kEdgesGroupEndID, "", 2),
        Row(kMasterDistanceID, "Master Distance", 1),
        Row(kMasterIntensityID, "Master Intensity", 1),
        Row(kMasterAngleID, "Master Angle", 1),
        Row(kMasterSoftnessID, "Master Softness", 1),
        Popup(kBlurQualityID, "Blur Quality", kQualityItems),
        Row(kMasterGammaID, "Master Gamma", 1),
        Row(kNoiseOnID, "Shadow Noise", 2, 0),
        Row(kNoiseGroupID, "Shadow Noise", 2),
        Row(kNoiseIntensityID, "Noise Master Intensity", 1),
        Row(kNoiseDensityID, "Noise Density", 1),
        Row(kNoiseBlurID, "Noise Blur", 2),
        Row(kSeedID, "Seed", 0),
        Row(kAutoAnimateID, "Auto Animate", 2, 0),
        Row(kNoiseGroupEndID, "", 2),
        Row(kSourceOpacityID, "Source Opacity", 1),
        Popup(kSourceApplyModeID, "Source Apply Mode", kApplyItems),
        Row(kSourceApplyMixID, "Source Apply Mix", 1),
    };
    static const char* const kNames[3][10] = {
        {"Shadow 1 On", "Shadow 1", "Shadow 1 Distance", "Shadow 1 Intensity", "Shadow 1 Angle",
         "Shadow 1 Color", "Shadow 1 Softness", "Shadow 1 Gamma", "Shadow 1 Noise",
         "Shadow 1 Apply Mode"},
        {"Shadow 2 On", "Shadow 2", "Shadow 2 Distance", "Shadow 2 Intensity", "Shadow 2 Angle",
         "Shadow 2 Color", "Shadow 2 Softness", "Shadow 2 Gamma", "Shadow 2 Noise",
         "Shadow 2 Apply Mode"},
        {"Shadow 3 On", "Shadow 3", "Shadow 3 Distance", "Shadow 3 Intensity", "Shadow 3 Angle",
         "Shadow 3 Color", "Shadow 3 Softness", "Shadow 3 Gamma", "Shadow 3 Noise", ""}};
    static const char* const kMixNames[2] = {"Shadow 1 Apply Mix", "Shadow 2 Apply Mix"};
    for (int k = 1; k <= 3; ++k) {
        const char* const* n = kNames[k - 1];
        rows.push_back(Row(Shadow(kShadowOnID, k), n[0], 1));
        rows.push_back(Row(Shadow(kShadowGroupID, k), n[1], 2));
        rows.push_back(Row(Shadow(kShadowDistanceID, k), n[2], 1));
        rows.push_back(Row(Shadow(kShadowIntensityID, k), n[3], 1));
        rows.push_back(Row(Shadow(kShadowAngleID, k), n[4], 1));
        rows.push_back(Row(Shadow(kShadowColorID, k), n[5], 2));
        rows.push_back(Row(Shadow(kShadowSoftnessID, k), n[6], 1));
        rows.push_back(Row(Shadow(kShadowGammaID, k), n[7], 2));
        rows.push_back(Row(Shadow(kShadowNoiseID, k), n[8], 2));
        if (k < 3) {
            rows.push_back(Popup(Shadow(kShadowApplyModeID, k), n[9], kApplyItems));
            rows.push_back(Row(Shadow(kShadowApplyMixID, k), kMixNames[k - 1], 1));
        }
        rows.push_back(Row(Shadow(kShadowGroupEndID, k), "", 2));
    }
    return rows;
}

std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = MakeRows();
    return rows;
}

constexpr SInt32 kRowCount = 61;

ParamDescriptor Slider(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}
ParamDescriptor Angle(float def) {
    return ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, def, 1, 0);
}
ParamDescriptor Choice(UInt32 def) {
    return ParamDescriptor(def, 18, true);
}
ParamDescriptor Checkbox(UInt32 def, bool animatable = true) {
    return ParamDescriptor(def, 17, animatable);
}
ParamDescriptor Marker(UInt8 kind) {
    return ParamDescriptor(0u, kind, false);
}
ParamDescriptor Layer() {
    return ParamDescriptor(UInt32(-1), 19, false);
}

} // namespace

class MultiShadowFilter : public effectframe::SuiteEffect<FilterShell>,
                          public ParamDescriptionOwner {
public:
    MultiShadowFilter() : SuiteEffect(kName, nullptr, 0, 74) { InitParameterMap(GetParamInfo()); }
    ~MultiShadowFilter() override = default;

    SInt16 GetNumberOfParams() const override { return SInt16(kRowCount); }
    SInt32 GetMyOutFlags() const override { return 0x204; }
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < kRowCount ? Rows()[size_t(index)].GetParamID() : 0;
    }
    bool SuperviseAllControls() const override { return false; }
    bool HasAVXDropShadow() override { return false; }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        effectframe::ResetControlDefaults();
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5157, 0, 0));
        AEControl::CollapseControls(true);
        InitParamObjectArray(Rows().data() + 2, 2, GetNumberOfParams() - 2);
        for (SInt32 id : {SInt32(kChannelID), SInt32(kNoiseOnID)})
            if (AEControl* control = GetParamControl(id))
                control->AddParamFlag(kSupervise);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        auto on = [&](SInt32 id, const char* name) { EnableParameter(id, copies, suite, name); };
        auto off = [&](SInt32 id) { DisableParameter(id, copies, suite, true); };
        const SInt32 channel = GetParameterPopup(kChannelID);
        if (channel == kLumaCartoonEdges || channel == kAlphaCartoonEdges) {
            on(kEdgesGroupID, "Source Edges");
            on(kEdgePreBlurID, "Pre Blur");
            on(kEdgePostBlurID, "Post Blur");
            on(kCartoonThresholdID, "Cartoon Threshold");
            on(kThicknessID, "Cartoon Thickness");
        } else if (channel == kLumaEdges || channel == kAlphaEdges) {
            on(kEdgesGroupID, "Source Edges");
            on(kEdgePreBlurID, "Pre Blur");
            on(kEdgePostBlurID, "Post Blur");
            off(kCartoonThresholdID);
            on(kThicknessID, "Edge Intensity");
        } else {
            for (SInt32 id :
                 {SInt32(kThicknessID), SInt32(kCartoonThresholdID), SInt32(kEdgesGroupID),
                  SInt32(kEdgePreBlurID), SInt32(kEdgePostBlurID)})
                off(id);
        }
        struct Named {
            SInt32 id;
            const char* name;
        };
        const Named noise[] = {{kNoiseGroupID, "Shadow Noise"},
                               {kNoiseIntensityID, "Noise Master Intensity"},
                               {kNoiseDensityID, "Noise Density"},
                               {kNoiseBlurID, "Noise Blur"},
                               {kSeedID, "Seed"},
                               {kAutoAnimateID, "Auto Animate"}};
        const bool noiseOn = IsParameterChecked(kNoiseOnID);
        for (const Named& n : noise)
            noiseOn ? on(n.id, n.name) : off(n.id);
        return supervision.Result();
    }

    bool HasFrameSetup() override {
        return HostSupportsExpandSource() && IsParameterChecked(kAvoidClippingID);
    }

    SInt32 FrameSetup(FrameSetupData& data) override {
        if (!IsParameterChecked(kAvoidClippingID))
            return 0;
        LongRect margins;
        {
            PixWorld scratch(ShortRect(0, 0, SInt16(PixelHeight()), SInt16(PixelWidth())));
            if (PixelWidth() <= 0 || PixelHeight() <= 0 || PixelWidth() > 32767 ||
                PixelHeight() > 32767 || !scratch.Valid())
                effectframe::ThrowMemory();
            DoInitKeyFrame();
            MultiShadowRenderer renderer(GetHost(), GetKeyFrame(), GetMatrix(false), scratch,
                                         nullptr, Scale(), nullptr);
            renderer.ComputeAvoidClippingOffsets(margins);
        }
        return GrowFrame(*this, data, double(margins.left), double(margins.top),
                         double(margins.right), double(margins.bottom),
                         "The shadows would make the frame more than 32767 pixels across or "
                         "down: lower their distances or turn Avoid Clipping off.");
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const LongPoint offset = ExtentOriginOffset();
        MultiShadowRenderer renderer(GetHost(), GetKeyFrame(), GetMatrix(false), dst, &offset,
                                     Scale(), nullptr);
        SInt32 frame = SInt32(GetTickCount() / GetTimeStep());
        const double ratio = double(GetLocalTimeStep()) / double(GetTimeStep());
        if (xIsRunningAVX || std::fabs(ratio - 2.0) < 0.01)
            frame /= 2;
        renderer.Render(src, frame);
        return 0;
    }

private:
    float Scale() const {
        return FullResPixelWidth() != 0 ? float(PixelWidth()) / float(FullResPixelWidth()) : 1.0f;
    }

    void InitParameterMap(ParamDescription& d) {
        auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
            if (!d.exists(id))
                d[id] = descriptor;
        };
        const bool limited = ValuesLimitedToSliderRange();
        const float wide = limited ? 1000.0f : 400.0f;
        const float blur = limited ? 30.0f : 10.0f;
        add(kAvoidClippingID, ParamDescriptor(1u, 34, true));
        add(kSourceOpacityID, Slider(0, 100, 0, 100, 100));
        add(kSourceLayerID, Layer());
        add(kChannelID, Choice(2));
        add(kSourceApplyModeID, Choice(2));
        add(kBlurQualityID, Choice(5));
        add(kSourceApplyMixID, Slider(0, 100, 0, 100, 100));
        add(kMasterDistanceID, Slider(0, 1000, 0, wide, 100));
        add(kMasterIntensityID, Slider(0, 1000, 0, wide, 100));
        add(kMasterSoftnessID, Slider(0, 1000, 0, wide, 100));
        add(kMasterAngleID, Angle(0));
        add(kMasterGammaID, Slider(0, 10, 0, 2, 1));
        add(kThicknessID, Slider(0, 10000, 0, 200, 40));
        add(kEdgePreBlurID, Slider(0, 1000, 0, blur, 1.5f));
        add(kEdgePostBlurID, Slider(0, 1000, 0, blur, 1.5f));
        add(kCartoonThresholdID, Slider(0, 255, 0, 255, 127));
        add(kHiddenSliderID, Slider(0, 100, 0, 100, 15));
        add(kEdgesGroupID, Marker(23));
        add(kEdgesGroupEndID, Marker(24));
        add(kNoiseGroupID, Marker(23));
        add(kNoiseDensityID, Slider(0, 100, 0, 100, 100));
        add(kNoiseIntensityID, Slider(0, 1000, 0, limited ? 1000.0f : 200.0f, 100));
        add(kNoiseBlurID, Slider(0, 1000, 0, blur, 3));
        add(kSeedID, Slider(0, 30000, 0, 100, 0));
        add(kNoiseGroupEndID, Marker(24));
        add(kNoiseOnID, Checkbox(0));
        add(kAutoAnimateID, Checkbox(1));
        const Pix32 colours[3] = {Pix32(16, 16, 100), Pix32(16, 100, 16), Pix32(100, 16, 16)};
        for (int k = 1; k <= 3; ++k) {
            add(Shadow(kShadowLayerID, k), Layer());
            add(Shadow(kShadowOnID, k), Checkbox(1));
            add(Shadow(kShadowGroupID, k), Marker(23));
            add(Shadow(kShadowDistanceID, k), Slider(0, 1000, 0, 150, 20));
            add(Shadow(kShadowIntensityID, k), Slider(0, 100, 0, 100, 60));
            add(Shadow(kShadowSoftnessID, k), Slider(0, 1000, 0, 100, 10));
            add(Shadow(kShadowAngleID, k), Angle(45.0f * float(k)));
            add(Shadow(kShadowGammaID, k), Slider(0, 10, 0, 2, 1));
            add(Shadow(kShadowColorID, k), ParamDescriptor(colours[k - 1], 12, 0));
            add(Shadow(kShadowHiddenPopupID, k), Choice(0));
            add(Shadow(kShadowNoiseID, k), Slider(-100, 100, -20, 20, 8));
            if (k < 3) {
                add(Shadow(kShadowApplyModeID, k), Choice(5));
                add(Shadow(kShadowApplyMixID, k), Slider(0, 100, 0, 100, 100));
            }
            add(Shadow(kShadowGroupEndID, k), Marker(24));
        }
        for (SInt32 id : {SInt32(kTestParm0ID), SInt32(kTestParm1ID), SInt32(kTestParm2ID)})
            add(id, Choice(0));
        add(kTestTraceID, Checkbox(0, false));
        add(kTestPointHID, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2, 0));
        add(kTestPointVID, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0));
        for (SInt32 id : {SInt32(kTuningParm0ID), SInt32(kTuningParm1ID), SInt32(kTuningParm2ID),
                          SInt32(kTuningParm3ID)})
            add(id, Slider(-2000, 2000, -500, 500, 0));
    }
};

} // namespace MultiShadowFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) MultiShadowFilterNS::MultiShadowFilter;
}

const SInt32 gPluginFilterID = 149;

ZKT_END_NAMESPACE
