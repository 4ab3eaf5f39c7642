// Matte repair inside a rectangle: near-transparent and near-opaque alpha
// in flat areas snapped to the ends, a box blur and a choke. The colour
// passes unchanged.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"

#include <new>

// Builds the controls of a matte repair filter and runs its passes in place on the output picture.
// Render copies the source to the destination, turns two corner points into a pixel rectangle and
// hands it to level, blur and choke in that order, so each pass works on the alpha left by the one
// before. Control indices tie InitParamObjects to Render: a number changed in one must change in
// the other.
ZKT_BEGIN_NAMESPACE

namespace MatteCleanupNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
constexpr SInt32 kOutFlags = 0x8000;
constexpr float kFixed1Factor = 65536.0f;
#if ZKT_IS_16BIT
constexpr float kLevelScale = 327.685f; // 100 % gives 32768
constexpr float kChokeScale = 32768.0f;
#else
// The extra half step absorbs the truncation in Level: 100 * 2.555 is 255.5, cut to 255, where a
// product a hair under 255 would give 254.
constexpr float kLevelScale = 2.555f; // 100 % gives 255
constexpr float kChokeScale = 255.0f;
#endif

SInt32 ToFixed(float value) {
    return SInt32(value * kFixed1Factor + 0.5f);
}

PixWorld::ChannelValue Level(float percent) {
    return PixWorld::ChannelValue(SInt32(percent * kLevelScale));
}

// Gives 0 when the control at this index is no AEPointControl, so a failed cast is not read
// through null.
float PointX(FilterShell& shell, SInt32 index) {
    auto* point = dynamic_cast<AEPointControl*>(shell.GetControl(index));
    return point ? point->GetFloatX() : 0.0f;
}

float PointY(FilterShell& shell, SInt32 index) {
    auto* point = dynamic_cast<AEPointControl*>(shell.GetControl(index));
    return point ? point->GetFloatY() : 0.0f;
}
} // namespace

class MatteCleanup : public effectframe::SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    MatteCleanup() : SuiteEffect(kStrMatteCleanup, kOwnIDs, kOwnCount, 35) {}
    ~MatteCleanup() override = default;

    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    bool NeedsTransparentDestImage() const override { return true; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        AEControl::SetDefaultParamFlags(0);
        SetControl(1, new AEPresetHeaderControl(1, kStrMatteCleanup, 5221, 0, 0));
        // Controls 2 to 6 show the precision then in force.
        SetControl(2, new AEPopupControl(2, 1, "Output", "Composite|Show Matte", 2, 1, -1));
        SetControl(3, new AEFixSliderControl(3, 1, "Blend", 148, 0, nullptr, nullptr, 0));
        SetControl(4, new AEFixSliderControl(4, 1, "Choke", 147, 0, nullptr, nullptr, 0));
        SetControl(5, new AEFixSliderControl(5, 1, "Black", 151, 0, nullptr, nullptr, 0));
        SetControl(6, new AEFixSliderControl(6, 1, "White", 152, 0, nullptr, nullptr, 0));
        // The defaults act on controls built after them, so moving a SetControl line across one of
        // these calls changes that control.
        AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() | 0x20);
        AEControl::SetDefaultPrecision(0);
        SetControl(7, new AEFixSliderControl(7, 1, "Spread", 149, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
        SetControl(8, new AEFixSliderControl(8, 1, "Gain", 150, 0, nullptr, nullptr, 0));
        SetControl(9, new AEPointControl(9, 1, "Region of Interest Top-Left", 24, 25, 0, nullptr,
                                         nullptr, 0));
        SetControl(10,
                   new AECustomPointControl(10, "Region of Interest Bot-Right", 1.0f, 1.0f, 0, 0));
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float spread = effectframe::FloatValue(*this, 7);
        const float gain = effectframe::FloatValue(*this, 8);
        const float black = effectframe::FloatValue(*this, 5);
        const float white = effectframe::FloatValue(*this, 6);
        const float blend = effectframe::FloatValue(*this, 3);
        const float choke = effectframe::FloatValue(*this, 4);
        src.CopyTo(dst, nullptr);

        const float width = float(src.Width()), height = float(src.Height());
        // The order is top, left, bottom, right. Points are fractions of the picture: X 0.25 on a
        // width of 1920 gives 480, and parts of a pixel are cut off.
        const ShortRect rect(SInt16(height * PointY(*this, 9)), SInt16(width * PointX(*this, 9)),
                             SInt16(height * PointY(*this, 10)), SInt16(width * PointX(*this, 10)));
        Host* host = GetHost();
        // Spread and gain are used only in this call, so at black 0 and white 100 they have no
        // effect.
        if (!(white == 100.0f && black == 0.0f))
            dst.AdjustAlphaLevel(host, SInt32(spread), Level(gain), Level(black), Level(white),
                                 rect);
        if (blend > 0.0f)
            dst.BlurFixedAlphaRect(host, ToFixed(blend), rect);
        if (choke != 0.0f) {
            // At 8 bits a choke of 100 becomes 100 * 255 * 0.0001 = 2.55.
            const float amount = choke * kChokeScale * 0.0001f;
            dst.ChokeAlphaRect(host, ToFixed(amount), rect);
        }
        // Drawn last, so that the mask shows the alpha after the repairs.
        if (effectframe::Choice(*this, 2) == 1)
            dst.DrawMaskAE(0);
        return 0;
    }
};

} // namespace MatteCleanupNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) MatteCleanupNS::MatteCleanup;
}

const SInt32 gPluginFilterID = 56;

ZKT_END_NAMESPACE
