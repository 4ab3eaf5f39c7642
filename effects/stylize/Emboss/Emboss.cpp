// A relief of one channel of the layer, or of the pixel chooser's
// selection, lit from a direction with a highlight and a shadow colour, laid
// onto the layer by an apply mode and mixed back toward it.
#include "EffectFrame.h"
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
#include "image/ChannelProcessMap.h"
#include "image/PixMapMix.h"
#include "image/PixelApplyMode.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/edges/TradEmbossRenderer.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace TradEmbossFilterNS {

namespace {

using namespace effectframe;

constexpr char kName[] = "ZKT Emboss";
constexpr SInt32 kCollapsed = 0x20;

// The IDs link the table rows, the parameter descriptions and the reads in Render. The chooser
// mode is the exception: it has no row or description here and is only read and set in the
// chooser's key frame.
enum : SInt32 {
    kDirectionID = 0x650001,
    kIntensityID = 0x650002,
    kPreBlurID = 0x650003,
    kHighlightColorID = 0x650004,
    kShadowColorID = 0x650005,
    kHighlightBalanceID = 0x650006,
    kApplyModeID = 0x650007,
    kApplyMixID = 0x650008,
    kMixID = 0x650009,
    kChannelID = 0x65000A,
    kReduceFlickerID = 0x5E00B3,
    kChooserModeID = 0x610021
};
// The zero-based position of "Pixel Chooser" in kChannelItems; the two must change together.
constexpr UInt32 kChooserChannel = 5;

constexpr char kChannelItems[] = "Alpha|Luma|Red|Green|Blue|Pixel Chooser";

// The effect's own rows come first, then the tracker's and the pixel chooser's, both copied from
// shared tables by pointer and count.
std::vector<AEParamInfo> MakeRows() {
    std::vector<AEParamInfo> rows = {
        TableRow(0, "", 2),
        TableRow(1, "ZKT Trad Emboss", 2),
        TablePopup(kChannelID, "Emboss Channel", kChannelItems),
        TableRow(kDirectionID, "Direction", 1),
        TableRow(kIntensityID, "Intensity", 1),
        TableRow(kPreBlurID, "Pre Blur", 1),
        TableRow(kHighlightColorID, "Highlight Color", 2),
        TableRow(kShadowColorID, "Shadow Color", 2),
        TableRow(kHighlightBalanceID, "Highlight Balance", 1),
        TablePopup(kReduceFlickerID, "Reduce Flicker", lightrayrows::kReduceFlickerItems),
        TablePopup(kApplyModeID, "Apply Mode", kCompositeApplyModeMenu),
        TableRow(kApplyMixID, "Apply Mix", 1),
        TableRow(kMixID, "Mix with Original", 1),
    };
    const AEParamInfo* tracker = lightrayrows::TrackerRows();
    rows.insert(rows.end(), tracker, tracker + lightrayrows::kTrackerRowCount);
    const AEParamInfo* chooser = lightrayrows::StandardChooserRows();
    rows.insert(rows.end(), chooser, chooser + lightrayrows::kStandardChooserRowCount);
    return rows;
}

// Built on the first call and kept until the program ends, so the table handed to the base class
// outlives every filter. All instances share the one vector, and a change made through the
// reference shows in each of them.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = MakeRows();
    return rows;
}

} // namespace

// Combines the table-driven effect shell with the pixel chooser. The constructor fills the
// parameter map, InitParamObjects builds the controls from the rows, and Render brings the
// choosers and the relief renderer together.
class TradEmbossFilter : public TableEffect<AEPixelChooserFilter>, public ParamDescriptionOwner {
public:
    TradEmbossFilter() : TableEffect(kName, Rows(), 101) { InitParameterMap(GetParamInfo()); }
    ~TradEmbossFilter() override = default;

    UInt8 IsMPFilter() override { return 1; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 VerifyVKFVersion(VKF_Version_Info& info) override { return KnownVKFVersion(info); }
    bool UsesNewPCScheme() const override { return true; }

    void InitParamObjects() override {
        BuildTableControls(kName, 5152, true);
        AEPixelChooserFilter::SetSupervisorParameters();
    }

    // Lets the chooser update its own controls first, then makes "Apply Mix" available only while
    // an apply mode other than the first is chosen. Without the host's parameter suite the control
    // is left as it is and 0 is returned.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        if (GetParameterPopup(kApplyModeID) != 0)
            EnableParameter(kApplyMixID, copies, suite, "Apply Mix");
        else
            DisableParameter(kApplyMixID, copies, suite, true);
        return supervision.Result();
    }

    // Sets up the choosers, deals with the cases that need no relief, renders the relief into dst
    // and finally blends with the source. The selection plays one of two parts: normally it limits
    // where the relief shows, but with the "Pixel Chooser" channel it is the surface being lit and
    // is not applied again as a limit.
    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        const bool chooserChannel = GetOption(kChannelID) == kChooserChannel;
        // A local key frame, so the mode forced on below reaches only the chooser setup. The
        // renderer further down is given the effect's own key frame and does not see it.
        KeyFrame chooserKeys(host);
        StuffPixelChooserParmsInKeyframe(chooserKeys);
        // The selection is the relief's height field even while the
        // chooser's popup is off.
        if (chooserChannel && chooserKeys.GetParamValue(kChooserModeID).GetUInt32() == 0)
            chooserKeys.SetParamValue(kChooserModeID, ParameterValue(1u));
        PixelChooserSetup setup(host, chooserKeys, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        // Checked as soon as the choosers exist, before anything is written to dst.
        if (const SInt32 status = GetErrorStatus())
            return status;
        // Viewing the selection replaces the effect altogether; mix and relief are not looked at.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        const float mix = GetParamFloat(kMixID);
        // At exactly 100 the result is the source alone, so the relief is not computed. Other
        // values, including those beyond 100 or below 0, go on to the blend.
        if (mix == 100.0f) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        ShortRect bounds(0, 0, 0, 0);
        // Stays null unless the selection is the height field. It must live past the render
        // because the renderer receives only a raw pointer.
        std::unique_ptr<ChannelProcessMap> map;
        if (chooserChannel) {
            // The height field spans the whole layer, so the whole layer is rendered; otherwise
            // the choosers' bounding rectangle limits the work.
            bounds = src.Box();
            map = MakeChooserMap(choosers, src);
        } else {
            choosers.GetBoundingRectangle(bounds);
        }
        WithEngineStatus(*this, [&] {
            TradEmbossRenderer emboss(host, GetKeyFrame(), src, bounds, map.get());
            emboss.Render(src, dst);
        });
        // An abort leaves dst as the renderer left it, without the final blend, and is not
        // reported through the return value.
        if (host && host->ProgressReport(0, 0))
            return 0;
        if (!chooserChannel)
            choosers.ApplyPixelChoosers(src, dst, mix);
        else if (mix != 0.0f)
            MixPixMapsNoComposite(src, dst, mix * 2.56f);
        return 0;
    }

private:
    // The first of the two choosers that limits anything renders its
    // selection, the later one that limits multiplies into it; with neither
    // limiting, the second chooser's.
    std::unique_ptr<ChannelProcessMap> MakeChooserMap(FilterPixelChoosers& choosers,
                                                      const PixWorld& src) {
        // At most the first two choosers count, even if the list is longer.
        PixelChooser** list = choosers.GetPixelChooserList();
        const SInt32 count = std::min<SInt32>(choosers.GetPixelChooserCount(), 2);
        // Starts at the second chooser, which stands when neither limits anything. If chooser 0
        // limits, lead becomes 0 and chooser 1 may still be multiplied in; if only chooser 1
        // limits, it is made alone.
        SInt32 lead = 1;
        for (SInt32 i = 0; i < count; ++i)
            if (list[i] && !list[i]->GetChooseAll()) {
                lead = i;
                break;
            }
        Host* host = GetHost();
        auto map = std::make_unique<ChannelProcessMap>(src.Height(), src.Width(),
                                                       host && host->GetFieldRendering(), true);
        // With a single chooser that selects everything, lead is 1 and count is 1, so this is
        // skipped and the map is returned as it was constructed.
        if (lead < count && list[lead]) {
            list[lead]->MakeProcessMap(false, map.get());
            for (SInt32 i = lead + 1; i < count; ++i)
                if (list[i] && !list[i]->GetChooseAll())
                    list[i]->ScaleProcessMap(false, map.get());
        }
        return map;
    }

    // Descriptions already in the map are kept. The chooser's own parameters are added last, under
    // the same map.
    void InitParameterMap(ParamDescription& d) {
        auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
            DescribeIfAbsent(d, id, descriptor);
        };
        add(kChannelID, PopupEntry(1));
        add(kDirectionID, SliderEntry(-35999, 35999, -360, 360, 20, 1));
        add(kIntensityID, ParamDescriptor(0.0f, 100.0f, 5.0f, 0, 0));
        add(kPreBlurID, SliderEntry(0, 200, 0, 20, 3));
        add(kHighlightColorID, ParamDescriptor(Pix32(235, 235, 235), 12, 0));
        add(kShadowColorID, ParamDescriptor(Pix32(16, 16, 16), 12, 0));
        add(kHighlightBalanceID, SliderEntry(-1000, 100, -100, 100, 0));
        add(kMixID, SliderEntry(-1000, 1000, -300, 300, 0));
        add(kApplyModeID, PopupEntry(0));
        add(kApplyMixID, SliderEntry(0, 100, 0, 100, 100));
        DescribeTestParams(d);
        add(kReduceFlickerID, PopupEntry(0));
        AEPixelChooserFilter::InitParameterMap(d, 0);
    }
};

} // namespace TradEmbossFilterNS

// Null on a failed allocation, otherwise a new filter that the caller owns.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) TradEmbossFilterNS::TradEmbossFilter;
}

const SInt32 gPluginFilterID = 147;

ZKT_END_NAMESPACE
