// The pixel chooser's selection as the output: a black-and-white matte,
// the alpha set, multiplied, screened or stencilled by it, or the layer
// with its unchosen pixels masked. An optional pre-blur softens the
// picture the matte is taken from.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/LException.h"
#include "platform/Handles.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/SpreadBlur.h"

#include <new>

// Turns the host's parameters into a pixel choice and writes the result to the destination in one
// of six ways. Render fills a local keyframe, overrides its view mode to suit the chosen output
// and builds a chooser setup from it. It then picks the picture to judge, either the chooser's own
// world or a blurred copy, and runs the choosers on it. Failures come back as a status from
// GetErrorStatus, as 517 from a stopped Gaussian blur, or as a thrown LException when the blur
// buffer can't be had.
ZKT_BEGIN_NAMESPACE

namespace PixelChooserFilterNS {

namespace {
// A control's index is its place in this table and the number there is its host ID: index 3 maps
// to 988. Reordering the entries gives controls other IDs.
constexpr SInt32 kHostIDs[] = {0,   1,   2,   988, 977, 989, 955, 956, 957, 958,
                               959, 982, 961, 960, 962, 978, 979, 963, 964, 983,
                               984, 965, 966, 967, 968, 969, 970, 971, 972, 980};
constexpr SInt32 kParamCount = SInt32(sizeof kHostIDs / sizeof kHostIDs[0]);
constexpr char kName[] = "ZKT Pixel Chooser";

enum : SInt32 { kOutputControl = 2, kPreBlurControl = 19, kBlurQualityControl = 20 };
enum : UInt32 { kStandAlone = 0x8, kWithPreBlur = 0x10 };

// The outputs, counted from 0.
enum : SInt32 { kBWMatte = 0, kMaskUnchosen = 5 };
// The chooser's modes: on, view chosen pixels, mask unchosen pixels.
enum : UInt32 { kChooserOn = 1, kChooserViewChosen = 2, kChooserMaskUnchosen = 3 };

// Indexed by the output number. Entry 0 is a filler, since output 0 goes to MaskPixelChooser;
// outputs 1 to 4 read the rest, so Multiply Alpha, output 2, takes mode 6.
constexpr AlphaApplyMode kAlphaModes[] = {AlphaApplyMode(0), AlphaApplyMode(0), AlphaApplyMode(6),
                                          AlphaApplyMode(7), AlphaApplyMode(15)};
} // namespace

class PixelChooserFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    PixelChooserFilter() : SuiteEffect(kName, kHostIDs, kParamCount, 60) {}
    ~PixelChooserFilter() override = default;

    SInt16 GetNumberOfParams() const override { return SInt16(kParamCount); }
    SInt32 MapControlID(SInt16 index) override {
        return effectframe::MapControlID(kHostIDs, kParamCount, index, false);
    }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5128, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kOutputControl,
                   new AEPopupControl(kOutputControl, 1, "Output",
                                      "B-W Matte|Alpha Channel|Multiply Alpha|Screen Alpha|Stencil "
                                      "Alpha|Mask Unchosen Pixels",
                                      6, 1, -1));
        InitPixelChooserParamObjects(kStandAlone | kWithPreBlur);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        KeyFrame keyFrame(host);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        const SInt32 output = GetPopupSelection(kOutputControl);
        const UInt32 mode = output == kMaskUnchosen ? kChooserMaskUnchosen
                            : output == kBWMatte    ? kChooserViewChosen
                                                    : kChooserOn;
        // Must come before the setup is built from the keyframe, or the stored view mode would
        // decide instead of the output popup.
        keyFrame.SetParamValue(kPcViewModeID, ParameterValue(mode));
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        // Declared out here because picture may point to it until the choosers are done. It stays
        // empty unless a blur is needed.
        PixWorld blurred(0, 0, 0, nullptr);
        // The blur shrinks with the host's downsampling.
        const float ratio = float(PixelWidth()) / float(FullResPixelWidth());
        // At half resolution, 960 of 1920 pixels, a blur of 10 becomes 5, which keeps the softness
        // the same relative to the picture.
        const float blur = float(effectframe::FloatValue(*this, kPreBlurControl) * ratio);
        const SInt32 quality = GetPopupSelection(kBlurQualityControl);
        const PixWorld* picture = nullptr;
        // Without a mask or with a blur of 0 the chooser's picture is used directly.
        if (setup.HasMask() && blur != 0.0f) {
            blurred.Size(src.Box());
            if (!blurred.Valid()) {
                // MemError may have nothing to report although the buffer is invalid; -108, the
                // memory-full code, then keeps the exception from carrying 0.
                const OSErr err = MemError();
                throw LException(err != 0 ? err : -108);
            }
            PcParms unlimited;
            const unsigned char fields = host && host->GetFieldRendering() ? 1 : 0;
            // The pyramid blurs read the source itself, the Gaussian one
            // the chooser's picture, which may be another layer.
            if (quality == ePyramid) {
                const long r = long(blur * 320.0f);
                BlurSomePixels(host, src, blurred, src, r, r, unlimited, 0.0f, fields,
                               eBlurAllChannels, eAlphaWeighted, false, false);
                if (const SInt32 status = GetErrorStatus())
                    return status;
            } else if (quality == ePyramidSmoother) {
                // Two passes replace one here, each with a smaller radius: a blur of 5 gives 1125
                // against 1600 in the single pass.
                const long r = long(blur * 320.0f * 0.95f / 1.35f);
                BlurSomePixels(host, src, blurred, src, r, r, unlimited, 0.0f, fields,
                               eBlurAllChannels, eAlphaWeighted, false, false);
                // The second pass works in place on the first one's result. It is skipped after an
                // error, and the check below covers both passes.
                if (GetErrorStatus() == 0)
                    BlurSomePixels(host, blurred, blurred, blurred, r, r, unlimited, 0.0f, fields,
                                   eBlurAllChannels, eAlphaWeighted, false, false);
                if (const SInt32 status = GetErrorStatus())
                    return status;
            } else {
                const PixWorld& world = GetPixelChooserWorld(src);
                // An unknown quality takes the coarsest Gaussian step.
                const SInt32 step = quality >= 0 && quality < 5
                                        ? SpreadBlur::QuantisationStep(BlurQuality(quality))
                                        : 50;
                SpreadBlur spread(host, world, blurred, blur, blur, step, false, world.Box(),
                                  nullptr, PixelApplyMode(0), 0.0f, 0.0f, true, 0.0f,
                                  eAlphaWeighted, BlurPixelChooserOption(0), nullptr, nullptr,
                                  nullptr, nullptr, false);
                if (spread.Render())
                    return kUserStopped;
            }
            picture = &blurred;
        } else {
            picture = &GetPixelChooserWorld(src);
        }
        FilterPixelChoosers choosers(host, *picture, setup);
        // A constructor has no return value, so a failure in building the choosers has to be
        // looked up before their lists are used.
        if (const SInt32 status = GetErrorStatus())
            return status;
        const float intensity = keyFrame.GetParamValue(kPcIntensityID).GetFloat();
        // Both outputs share one call; the view mode set in the keyframe above is what tells them
        // apart.
        if (output == kBWMatte || output == kMaskUnchosen)
            choosers.MaskPixelChooser(dst);
        else if (output > 0 && output < 5)
            MakeAlphaFromPixelChoosers(choosers.GetPixelChooserList(),
                                       FilterPixelChoosers::kChooserCount, src, dst,
                                       kAlphaModes[output], intensity);
        return 0;
    }

private:
    static constexpr SInt32 kUserStopped = 517;
};

} // namespace PixelChooserFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) PixelChooserFilterNS::PixelChooserFilter;
}

const SInt32 gPluginFilterID = 59;

ZKT_END_NAMESPACE
