// Up to three coloured shadows of a layer, cast from a channel or from its
// edges, with the layer over them; the output frame grows so that the
// shadows are not cut off.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "params/ParamDescriptionOwner.h"
#include "platform/XGWorld.h"
#include "render/stylize/MultiShadowRenderer.h"
#include "shell/FrameGrowth.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

// Keeps two lists keyed by the same control identifiers: table rows that become the panel's
// controls, and descriptors that hold ranges and defaults. The constructor hands the rows to the
// base class and then fills the descriptors; InitParamObjects builds the controls, and the
// supervision renames or disables some of them as the channel menu and the noise switch change.
// For a frame, FrameSetup measures the shadows with a renderer on a scratch image and grows the
// output by their margins. Render then builds another renderer on the real output, with the
// extent's origin offset and the same scale.
ZKT_BEGIN_NAMESPACE

namespace MultiShadowFilterNS {

namespace {

using namespace effectframe;

constexpr char kName[] = "ZKT Multi Shadow";
constexpr SInt32 kCollapsed = 0x20;
constexpr SInt32 kSupervise = 0x40;
constexpr SInt32 kShadowStride = 0x1000;

// Controls are addressed by these numbers, not by their place in the table, so the numbers need
// not follow the panel's order. The source layer, the hidden slider, the shadow layers and the
// hidden popups get a descriptor in InitParameterMap but no row in MakeRows.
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

// The order is tied to the constants above, which count from 0: Alpha is 2, Luma Cartoon Edges 3
// and Alpha Edges 6. An item inserted before these would shift the supervision's cases and the
// default of 2 in InitParameterMap.
constexpr char kChannelItems[] = "Luma|Unmultiplied Luma|Alpha|Luma Cartoon Edges|Alpha Cartoon "
                                 "Edges|Luma Edges|Alpha Edges|Red|Green|Blue|Luma Inverse";
constexpr char kQualityItems[] = "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                 "Higher|Gaussian Highest|Pyramid|Pyramid Smoother";
// The "(-" entry is the host's mark for a divider line, yet it takes up a position: Behind is 0,
// the divider 1, In Front 2 and Multiply 5. The default numbers in InitParameterMap have to count
// it.
constexpr char kApplyItems[] =
    "Behind|(-|In Front|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale "
    "Multiply|Scale Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power+|Boost Eq "
    "Power Minus|Boost Bias|50 50 Mix";

// For shadow 3's switch this gives 0x6B000A + 2 * 0x1000 = 0x6B200A. The stride is far wider than
// the span of the identifiers, 0x6B0001 to 0x6B002B, so the three sets cannot run into one
// another. k counts from 1.
constexpr SInt32 Shadow(SInt32 id, int k) {
    return id + (k - 1) * kShadowStride;
}

// A group is an opening row, its members and an end row in sequence, so a row moved past an end
// row leaves its group. The fixed rows come first, then one block for each shadow.
std::vector<AEParamInfo> MakeRows() {
    std::vector<AEParamInfo> rows = {
        TableRow(0, "", 2),
        TableRow(1, kName, 2),
        TableRow(kAvoidClippingID, "Avoid Clipping", 2, 0),
        TablePopup(kChannelID, "Shadows From Channel", kChannelItems),
        TableRow(kEdgesGroupID, "Source Edges", 2),
        TableRow(kThicknessID, "Thickness/Intensity", 1),
        TableRow(kEdgePreBlurID, "Edge Pre Blur", 2),
        TableRow(kEdgePostBlurID, "Edge Post Blur", 2),
        TableRow(kCartoonThresholdID, "Cartoon Threshold", 1),
        TableRow(kEdgesGroupEndID, "", 2),
        TableRow(kMasterDistanceID, "Master Distance", 1),
        TableRow(kMasterIntensityID, "Master Intensity", 1),
        TableRow(kMasterAngleID, "Master Angle", 1),
        TableRow(kMasterSoftnessID, "Master Softness", 1),
        TablePopup(kBlurQualityID, "Blur Quality", kQualityItems),
        TableRow(kMasterGammaID, "Master Gamma", 1),
        TableRow(kNoiseOnID, "Shadow Noise", 2, 0),
        TableRow(kNoiseGroupID, "Shadow Noise", 2),
        TableRow(kNoiseIntensityID, "Noise Master Intensity", 1),
        TableRow(kNoiseDensityID, "Noise Density", 1),
        TableRow(kNoiseBlurID, "Noise Blur", 2),
        TableRow(kSeedID, "Seed", 0),
        TableRow(kAutoAnimateID, "Auto Animate", 2, 0),
        TableRow(kNoiseGroupEndID, "", 2),
        TableRow(kSourceOpacityID, "Source Opacity", 1),
        TablePopup(kSourceApplyModeID, "Source Apply Mode", kApplyItems),
        TableRow(kSourceApplyMixID, "Source Apply Mix", 1),
    };
    // The names stand in the order in which the loop below pushes them, not in the order of the
    // identifiers: angle and colour come before softness. Shadow 3 ends in an empty string because
    // it has no apply mode, and the loop never reads that entry.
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
        rows.push_back(TableRow(Shadow(kShadowOnID, k), n[0], 1));
        rows.push_back(TableRow(Shadow(kShadowGroupID, k), n[1], 2));
        rows.push_back(TableRow(Shadow(kShadowDistanceID, k), n[2], 1));
        rows.push_back(TableRow(Shadow(kShadowIntensityID, k), n[3], 1));
        rows.push_back(TableRow(Shadow(kShadowAngleID, k), n[4], 1));
        rows.push_back(TableRow(Shadow(kShadowColorID, k), n[5], 2));
        rows.push_back(TableRow(Shadow(kShadowSoftnessID, k), n[6], 1));
        rows.push_back(TableRow(Shadow(kShadowGammaID, k), n[7], 2));
        rows.push_back(TableRow(Shadow(kShadowNoiseID, k), n[8], 2));
        // InitParameterMap makes the same test on k, and the two must stay alike, or a row would
        // stand without its range and default. kMixNames has only two entries, so k = 3 would read
        // past its end.
        if (k < 3) {
            rows.push_back(TablePopup(Shadow(kShadowApplyModeID, k), n[9], kApplyItems));
            rows.push_back(TableRow(Shadow(kShadowApplyMixID, k), kMixNames[k - 1], 1));
        }
        rows.push_back(TableRow(Shadow(kShadowGroupEndID, k), "", 2));
    }
    return rows;
}

// Built on the first call and shared from then on: each instance of the filter is handed a
// reference to this one vector, so a row changed through it is changed for later instances too.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = MakeRows();
    return rows;
}

// The value may run to nearly a hundred turns either way, while the slider covers a single turn in
// each direction.
ParamDescriptor Angle(float def) {
    return ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, def, 1, 0);
}
// Serves the rows that only open or close a group and hold no value of their own: InitParameterMap
// passes 23 for an opening and 24 for an end.
ParamDescriptor Marker(UInt8 kind) {
    return ParamDescriptor(0u, kind, false);
}
ParamDescriptor Layer() {
    return ParamDescriptor(UInt32(-1), 19, false);
}

} // namespace

class MultiShadowFilter : public TableEffect<FilterShell>, public ParamDescriptionOwner {
public:
    // The body runs once both bases are built, so the description that GetParamInfo() returns
    // exists by the time it is filled.
    MultiShadowFilter() : TableEffect(kName, Rows(), 74) { InitParameterMap(GetParamInfo()); }
    ~MultiShadowFilter() override = default;

    SInt32 GetMyOutFlags() const override { return 0x204; }
    // Single controls ask for supervision instead: InitParamObjects flags the two whose values
    // HandleUserChangedSupervisorParameter reads.
    bool SuperviseAllControls() const override { return false; }
    bool HasAVXDropShadow() override { return false; }
    UInt8 IsMPFilter() override { return 1; }

    // The table is built first because the flags go onto finished controls. If the supervision
    // comes to depend on another control, that identifier has to join this loop, or a change to it
    // would not ask for supervision. An identifier without a control is passed over.
    void InitParamObjects() override {
        BuildTableControls(kName, 5157, true);
        for (SInt32 id : {SInt32(kChannelID), SInt32(kNoiseOnID)})
            if (AEControl* control = GetParamControl(id))
                control->AddParamFlag(kSupervise);
    }

    // Edge controls follow the channel choice and noise controls follow the noise switch. Both
    // sets are written in full on each call, on or off, so the result does not depend on what was
    // enabled before. Without the host's suite nothing is changed and 0 is returned.
    SInt32 HandleUserChangedSupervisorParameter() override {
        Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        auto on = [&](SInt32 id, const char* name) { EnableParameter(id, copies, suite, name); };
        auto off = [&](SInt32 id) { DisableParameter(id, copies, suite, true); };
        const SInt32 channel = GetParameterPopup(kChannelID);
        // The thickness row has two uses and takes its label from the choice. Luma Cartoon Edges,
        // 3, makes it Cartoon Thickness; Luma Edges, 5, makes it Edge Intensity and turns the
        // threshold off; Alpha, 2, falls through to the last branch, which turns off the whole
        // group.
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

    // Growing the frame takes both the host's support and the checkbox. FrameSetup tests the
    // checkbox again for itself, so with it off the frame data stay as they came.
    bool HasFrameSetup() override {
        return HostSupportsExpandSource() && IsParameterChecked(kAvoidClippingID);
    }

    SInt32 FrameSetup(FrameSetupData& data) override {
        if (!IsParameterChecked(kAvoidClippingID))
            return 0;
        // Only the margins leave the inner block: the renderer and the scratch image it works on
        // are released before the frame is grown.
        LongRect margins;
        {
            PixWorld scratch(ShortRect(0, 0, SInt16(PixelHeight()), SInt16(PixelWidth())));
            // The shadows' margins are measured on an image of the frame,
            // which a downsampling to under a pixel leaves without one.
            const std::string none = FrameUnderAPixel(*this);
            // Tested ahead of the general check below, so that the user reads about the
            // downsampling and what to do instead of a plain memory error.
            if (!none.empty())
                ThrowMemoryError(none + "; Avoid Clipping measures the shadows on it: turn it "
                                        "off, or downsample less");
            // The casts to SInt16 above wrap for a larger frame: a width of 65546 would become 10
            // and could give a valid image of the wrong size. That is why the dimensions are
            // tested as well as the image.
            if (PixelWidth() > 32767 || PixelHeight() > 32767 || !scratch.Valid())
                ThrowMemoryError();
            // The renderer is handed the key frame, so its values have to be filled in before the
            // measuring starts.
            DoInitKeyFrame();
            MultiShadowRenderer renderer(GetHost(), GetKeyFrame(), GetMatrix(false), scratch,
                                         nullptr, Scale(), nullptr);
            renderer.ComputeAvoidClippingOffsets(margins);
        }
        // The renderer works in images as wide as the frame, which the
        // engine's images hold one pixel short of their widest: refused here,
        // before the host makes a frame that wide.
        const SInt32 widest = XGWorld::MaxWidth() - 1;
        // The sum is taken in doubles, so large margins cannot overflow an integer on the way. A
        // frame 1900 wide with margins of 300 and 200 is compared as 2400. Height plays no part in
        // this test; GrowFrame gets all four margins and a message that covers both directions.
        if (double(data.width) + double(margins.left) + double(margins.right) > widest) {
            const std::string text = "The shadows would make the frame more than " +
                                     std::to_string(widest) +
                                     " pixels across: lower their softness or distances or turn "
                                     "Avoid Clipping off.";
            ErrorMessage(text.c_str(), SInt16(kFrameTooLarge));
            return kFrameTooLarge;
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
        // The time divided by the step gives a frame number, halved when the local step is about
        // twice the time step. With steps of 200 and 100 the ratio is 2.0, and tick 1000 gives 10,
        // then 5; frame 11 gives 5 as well, since the division drops the remainder. Under AVX it
        // is halved whatever the ratio.
        SInt32 frame = SInt32(GetTickCount() / GetTimeStep());
        const double ratio = double(GetLocalTimeStep()) / double(GetTimeStep());
        if (xIsRunningAVX || std::fabs(ratio - 2.0) < 0.01)
            frame /= 2;
        renderer.Render(src, frame);
        return 0;
    }

private:
    // A frame 960 wide out of 1920 gives 0.5. FrameSetup and Render both pass this value, so the
    // margins are measured at the scale at which the shadows are drawn. A full width of 0 yields 1
    // instead of a division by zero.
    float Scale() const {
        return FullResPixelWidth() != 0 ? float(PixelWidth()) / float(FullResPixelWidth()) : 1.0f;
    }

    void InitParameterMap(ParamDescription& d) {
        auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
            DescribeIfAbsent(d, id, descriptor);
        };
        // When values are held to the slider's range, a narrow slider would cut off the rest, so
        // the sliders are widened: the master controls reach their full 1000 instead of 400. The
        // blur sliders go to 30 instead of 10, still well short of their 1000.
        const bool limited = ValuesLimitedToSliderRange();
        const float wide = limited ? 1000.0f : 400.0f;
        const float blur = limited ? 30.0f : 10.0f;
        add(kAvoidClippingID, ParamDescriptor(1u, 34, true));
        add(kSourceOpacityID, SliderEntry(0, 100, 0, 100, 100));
        add(kSourceLayerID, Layer());
        add(kChannelID, PopupEntry(2));
        add(kSourceApplyModeID, PopupEntry(2));
        add(kBlurQualityID, PopupEntry(5));
        add(kSourceApplyMixID, SliderEntry(0, 100, 0, 100, 100));
        add(kMasterDistanceID, SliderEntry(0, 1000, 0, wide, 100));
        add(kMasterIntensityID, SliderEntry(0, 1000, 0, wide, 100));
        add(kMasterSoftnessID, SliderEntry(0, 1000, 0, wide, 100));
        add(kMasterAngleID, Angle(0));
        add(kMasterGammaID, SliderEntry(0, 10, 0, 2, 1));
        add(kThicknessID, SliderEntry(0, 10000, 0, 200, 40));
        add(kEdgePreBlurID, SliderEntry(0, 1000, 0, blur, 1.5f));
        add(kEdgePostBlurID, SliderEntry(0, 1000, 0, blur, 1.5f));
        add(kCartoonThresholdID, SliderEntry(0, 255, 0, 255, 127));
        add(kHiddenSliderID, SliderEntry(0, 100, 0, 100, 15));
        add(kEdgesGroupID, Marker(23));
        add(kEdgesGroupEndID, Marker(24));
        add(kNoiseGroupID, Marker(23));
        add(kNoiseDensityID, SliderEntry(0, 100, 0, 100, 100));
        add(kNoiseIntensityID, SliderEntry(0, 1000, 0, limited ? 1000.0f : 200.0f, 100));
        add(kNoiseBlurID, SliderEntry(0, 1000, 0, blur, 3));
        add(kSeedID, SliderEntry(0, 30000, 0, 100, 0));
        add(kNoiseGroupEndID, Marker(24));
        add(kNoiseOnID, CheckboxEntry(0, true));
        add(kAutoAnimateID, CheckboxEntry(1, true));
        // Indexed by k - 1. Together with the default angles of 45, 90 and 135 degrees below, this
        // keeps the shadows apart at first, since their default distance, softness and intensity
        // are the same.
        const Pix32 colours[3] = {Pix32(16, 16, 100), Pix32(16, 100, 16), Pix32(100, 16, 16)};
        for (int k = 1; k <= 3; ++k) {
            add(Shadow(kShadowLayerID, k), Layer());
            add(Shadow(kShadowOnID, k), CheckboxEntry(1, true));
            add(Shadow(kShadowGroupID, k), Marker(23));
            add(Shadow(kShadowDistanceID, k), SliderEntry(0, 1000, 0, 150, 20));
            add(Shadow(kShadowIntensityID, k), SliderEntry(0, 100, 0, 100, 60));
            add(Shadow(kShadowSoftnessID, k), SliderEntry(0, 1000, 0, 100, 10));
            add(Shadow(kShadowAngleID, k), Angle(45.0f * float(k)));
            add(Shadow(kShadowGammaID, k), SliderEntry(0, 10, 0, 2, 1));
            add(Shadow(kShadowColorID, k), ParamDescriptor(colours[k - 1], 12, 0));
            add(Shadow(kShadowHiddenPopupID, k), PopupEntry(0));
            // Unlike the other amounts of a shadow, this one may be negative, and its slider
            // covers only the middle fifth of the range.
            add(Shadow(kShadowNoiseID, k), SliderEntry(-100, 100, -20, 20, 8));
            if (k < 3) {
                add(Shadow(kShadowApplyModeID, k), PopupEntry(5));
                add(Shadow(kShadowApplyMixID, k), SliderEntry(0, 100, 0, 100, 100));
            }
            add(Shadow(kShadowGroupEndID, k), Marker(24));
        }
        DescribeTestParams(d);
    }
};

} // namespace MultiShadowFilterNS

// A failed allocation comes back as null. The nothrow form covers just the memory for the object
// itself: an exception from the constructor, which builds the table and the descriptors, still
// passes through to the caller.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) MultiShadowFilterNS::MultiShadowFilter;
}

const SInt32 gPluginFilterID = 149;

ZKT_END_NAMESPACE
