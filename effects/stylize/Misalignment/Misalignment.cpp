// Colour separations out of register: red, green and blue each moved to its
// own offset point and pushed by an intensity, the alpha made from the three,
// and the result laid onto the source by an apply mode.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "foundation/Geometry2D.h"
#include "image/PixelApplyMode.h"
#include "params/ParamDescriptionOwner.h"
#include "render/filters/PixMapApply.h"
#include "render/stylize/MisalignmentRenderer.h"

#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace MisalignmentFilterNS {

namespace {

using namespace effectframe;

constexpr char kName[] = "ZKT Misalignment";
constexpr SInt32 kApplyModeID = 2051;
constexpr SInt32 kApplyMixID = 310;
// The final apply's full opacity in this build.
constexpr long kFullOpacity = ZKT_IS_16BIT ? 32768 : 256;

constexpr UInt32 Param(UInt32 index) {
    return MisalignmentRenderer::Param(index);
}

constexpr char kAlphaItems[] = "Single Channel|Composite";

std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = {
        TableRow(0, "", 2),
        TableRow(1, "Misalignment", 2),
        TableRow(SInt32(Param(1)), "Red Offset", 2),
        TableRow(SInt32(Param(4)), "Green Offset", 2),
        TableRow(SInt32(Param(7)), "Blue Offset", 2),
        TableRow(SInt32(Param(10)), "Red Intensity", 2),
        TableRow(SInt32(Param(11)), "Green Intensity", 2),
        TableRow(SInt32(Param(12)), "Blue Intensity", 2),
        TablePopup(SInt32(Param(13)), "Alpha", kAlphaItems),
        TablePopup(kApplyModeID, "Apply Mode", kCompositeApplyModeMenu),
        TableRow(kApplyMixID, "Apply Mix", 2),
    };
    return rows;
}

} // namespace

class MisalignmentFilter : public TableEffect<FilterShell>, public ParamDescriptionOwner {
public:
    MisalignmentFilter() : TableEffect(kName, Rows(), 152) { InitParameterMap(); }
    ~MisalignmentFilter() override = default;

    SInt32 GetMyOutFlags() const override { return 6; }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        SetupStrings();
        BuildTableControls(kStrMisalignment ? kStrMisalignment : kName, 6224, false);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        {
            MisalignmentRenderer renderer(GetHost(), GetKeyFrame(), dst);
            renderer.Render(src, dst);
        }
        const SInt32 choice = GetParameterPopup(kApplyModeID);
        const float mix = GetParamFloat(kApplyMixID);
        // The menu's positions are not the blend modes' own numbers from
        // "Boost Expo 1" on.
        const PixelApplyMode mode = ConvertCompositeApplyMode(CompositeApplyMode(choice));
        const float level = mix * float(kFullOpacity) / 100.0f;
        if (choice != 0) {
            PixMapApply apply(src, dst, mode, long(level), kFullOpacity);
            // A blend that could not have its working image is no success.
            if (!apply.Apply(false, GetHost()))
                ThrowMemoryError();
        }
        return 0;
    }

private:
    void InitParameterMap() {
        ParamDescription& d = GetParamInfo();
        auto coordinate = [](float def, UInt8 type) {
            return ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, def, type, 0);
        };
        const float across[3] = {0.45f, 0.5f, 0.55f};
        for (UInt32 channel = 0; channel < 3; ++channel) {
            const UInt32 point = 1 + 3 * channel;
            d[SInt32(Param(point + 1))] = coordinate(across[channel], 2);
            d[SInt32(Param(point + 2))] = coordinate(0.5f, 3);
            d[SInt32(Param(point))] =
                ParamDescriptor(Param(point + 1), Param(point + 2), Vector2());
        }
        for (UInt32 i = 10; i <= 12; ++i)
            d[SInt32(Param(i))] = ParamDescriptor(-100.0f, 100.0f, -100.0f, 100.0f, 0.0f, 0, 0);
        d[SInt32(Param(13))] = ParamDescriptor(0u, 18, true);
    }
};

} // namespace MisalignmentFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) MisalignmentFilterNS::MisalignmentFilter;
}

const SInt32 gPluginFilterID = 114;

ZKT_END_NAMESPACE
