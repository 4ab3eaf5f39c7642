#include "EffectFrame.h"
#include "ConfinedRender.h"

#include "controls/AEPresetHeaderControl.h"
#include "foundation/LRefusal.h"
#include "params/FilterTestParams.h"
#include "foundation/FloatToInt.h"
#include "image/PixelApplyMode.h"
#include "platform/Handles.h"
#include "platform/HostKinds.h"
#include "render/chooser/PixelChooser.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

const SInt32 kChooserHostIDs[kChooserControlCount] = {
    986, 950, 951, 988, 977, 989, 955, 956, 957, 958, 959, 982, 961, 960, 962,
    978, 979, 963, 964, 965, 966, 967, 968, 969, 970, 971, 972, 980, 974};

namespace {
// The module's parameter state, as the host last reported it.
PF_State gModuleState = {};
} // namespace

Supervision::Supervision(FilterShell& shell)
    : fShell(&shell), fScope(shell, gModuleState, 0, false, false) {}

void Supervision::Live(SInt32 index, bool on) {
    if (!Suite())
        return;
    if (on)
        fShell->EnableControl(index, Copies(), Suite(), nullptr);
    else
        fShell->DisableControl(index, Copies(), Suite(), false);
}

void Supervision::Titled(SInt32 index, const char* name, bool on) {
    if (!Suite())
        return;
    if (on)
        fShell->EnableControl(index, Copies(), Suite(), name);
    else
        fShell->DisableControl(index, Copies(), Suite(), true);
}

SInt32 MapControlID(const SInt32* own, SInt32 ownCount, SInt16 index, bool withChooser) {
    if (index < 0)
        return 0;
    if (index < ownCount)
        return own[index];
    if (withChooser && index < ownCount + kChooserControlCount)
        return kChooserHostIDs[index - ownCount];
    return 0;
}

SInt32 MapControlIDWithChooserPopup(const SInt32* own, SInt32 ownCount, SInt16 index,
                                    SInt32 popupID, SInt32 popupAt) {
    if (index < 0)
        return 0;
    if (index < ownCount + popupAt)
        return MapControlID(own, ownCount, index);
    if (index == ownCount + popupAt)
        return popupID;
    return MapControlID(own, ownCount, SInt16(index - 1));
}

std::unique_ptr<ChannelProcessMap> ActiveChooserMap(FilterPixelChoosers& choosers, SInt32 height,
                                                    SInt32 width, bool fieldRendering) {
    PixelChooser** list = choosers.GetPixelChooserList();
    std::unique_ptr<ChannelProcessMap> map;
    for (int i = 0; i < 2; ++i) {
        if (!list[i] || list[i]->GetChooseAll())
            continue;
        if (!map) {
            map = std::make_unique<ChannelProcessMap>(height, width, fieldRendering, true);
            list[i]->MakeProcessMap(false, map.get());
        } else {
            list[i]->ScaleProcessMap(false, map.get());
        }
    }
    return map;
}

LayeredCompositeDataBlock ApplyModes(FilterShell& shell, SInt32 modeIndex, SInt32 mixIndex,
                                     SInt32 fromIndex) {
    LayeredCompositeDataBlock apply;
    CompositeDataBlock& modes = apply.fCompositeData;
    modes.fMixApplyMode = ConvertCompositeApplyMode(CompositeApplyMode(Choice(shell, modeIndex)));
    modes.fMixToApplyMode = ConvertCompositeApplyMode(CompositeApplyMode(Choice(shell, fromIndex)));
    modes.fApplyMix =
        UInt32(std::max(0, pixdetail::TruncToInt32(FloatValue(shell, mixIndex) * 2.565f)));
    if (modes.fApplyMix == 0)
        modes.fMixApplyMode = modes.fMixToApplyMode;
    return apply;
}

void ThrowMemoryError() {
    const SInt32 code = MemError();
    throw LException(code != 0 ? code : -108);
}

void ThrowMemoryError(const std::string& why) {
    const SInt32 code = MemError();
    throw LRefusal(code != 0 ? code : -108, why);
}

std::string FrameUnderAPixel(const FilterShell& shell) {
    const SInt32 width = shell.PixelWidth(), height = shell.PixelHeight();
    if (width > 0 && height > 0)
        return {};
    SInt32 xNum = 1, yNum = 1;
    UInt32 xDen = 1, yDen = 1;
    shell.GetDownsampleRatios(&xNum, &xDen, &yNum, &yDen);
    const std::string across = std::to_string(xNum) + "/" + std::to_string(xDen);
    const std::string down = std::to_string(yNum) + "/" + std::to_string(yDen);
    const SInt32 fullWidth = shell.FullResPixelWidth(), fullHeight = shell.FullResPixelHeight();
    auto pixels = [](SInt32 n) { return std::to_string(n) + (n == 1 ? " pixel" : " pixels"); };
    if (width <= 0 && height <= 0)
        return "the frame is " + pixels(width) + " wide and " + std::to_string(height) +
               " high at this downsampling (" + std::to_string(fullWidth) + " x " +
               pixels(fullHeight) + " at " + across + " x " + down + ")";
    if (width <= 0)
        return "the frame is " + pixels(width) + " wide at this downsampling (" +
               pixels(fullWidth) + " at " + across + ")";
    return "the frame is " + pixels(height) + " high at this downsampling (" + pixels(fullHeight) +
           " at " + down + ")";
}

SInt32 About(char* text, const char* displayName) {
    char about[256];
    std::snprintf(about, sizeof about,
                  "%s3.0\nCopyright (c) Vornak. All rights reserved.\nVornak: effects for "
                  "compositors.",
                  displayName);
    std::sprintf(text, "%s", about);
    return 0;
}

float FloatValue(FilterShell& shell, SInt32 index) {
    AEControl* control = shell.GetControl(index);
    return control ? control->GetFloatValue() : 0.0f;
}

bool BooleanValue(FilterShell& shell, SInt32 index) {
    const AEControl* control = shell.GetControl(index);
    return control && control->GetBooleanValue();
}

AECustomFixSliderControl* Slider(SInt32 index, const char* name, float validMin, float validMax,
                                 float sliderMin, float sliderMax, float def, UInt16 precision) {
    return new AECustomFixSliderControl(index, name, validMin, validMax, sliderMin, sliderMax, def,
                                        precision, nullptr, nullptr, 0, false);
}

TimeBase ReadTimeBase(const FilterShell& shell) {
    const SInt32 step = shell.GetTimeStep();
    TimeBase t;
    t.current = SInt32(std::trunc(double(shell.GetTickCount()) / double(step)));
    t.total = SInt32(std::trunc(double(shell.GetTotalTime()) / double(step)));
    const float ratio = xIsRunningAVX ? 2.0f : float(shell.GetLocalTimeStep()) / float(step);
    t.fieldTime = std::fabs(ratio - 2.0f) < 0.01f;
    return t;
}

const PixWorld* WorkingSource(FilterShell& shell, SInt32 position, const PixWorld& src,
                              SmartPtr<ShellLayer>& layer) {
    if (!xIsRunningVKF)
        return &src;
    layer.Reset(new ShellLayer(&shell, position, SInt16(src.Height()), SInt16(src.Width())));
    return layer->IsCheckedOut() ? layer->GetPixWorldPtr() : nullptr;
}

AEParamInfo TableRow(SInt32 id, const char* name, SInt32 third, SInt32 flags) {
    return AEParamInfo(id, name, third, "", flags);
}

AEParamInfo TablePopup(SInt32 id, const char* name, const char* items) {
    return AEParamInfo(id, name, NumMenuItems(items), items, 0);
}

ParamDescriptor SliderEntry(float min, float max, float sliderMin, float sliderMax, float def,
                            UInt8 type) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, type, 0);
}

ParamDescriptor PopupEntry(UInt32 def) {
    return ParamDescriptor(def, 18, true);
}

ParamDescriptor CheckboxEntry(UInt32 def, bool animatable) {
    return ParamDescriptor(def, 17, animatable);
}

void DescribeIfAbsent(ParamDescription& dictionary, SInt32 id, const ParamDescriptor& descriptor) {
    if (!dictionary.exists(id))
        dictionary[id] = descriptor;
}

void DescribeTestParams(ParamDescription& d) {
    for (SInt32 id : {SInt32(kTestParm0ID), SInt32(kTestParm1ID), SInt32(kTestParm2ID)})
        DescribeIfAbsent(d, id, PopupEntry(0));
    DescribeIfAbsent(d, kTestTraceID, CheckboxEntry(0, false));
    DescribeIfAbsent(d, kTestPointHID, SliderEntry(0, 1, 0, 1, 0.5f, 2));
    DescribeIfAbsent(d, kTestPointVID, SliderEntry(0, 1, 0, 1, 0.5f, 3));
    for (SInt32 id : {SInt32(kTuningParm0ID), SInt32(kTuningParm1ID), SInt32(kTuningParm2ID),
                      SInt32(kTuningParm3ID)})
        DescribeIfAbsent(d, id, SliderEntry(-2000, 2000, -500, 500, 0));
}

void ResetControlDefaults() {
    AEControl::SetDefaultParamFlags(0);
    AEControl::CollapseControls(false);
    AEControl::SetDefaultPrecision(1);
}

void StartTableControls(FilterShell& shell, const char* header, SInt16 banner, bool collapsed) {
    ResetControlDefaults();
    shell.SetControl(0, new AEInputLayerControl);
    shell.SetControl(1, new AEPresetHeaderControl(1, header, banner, 0, 0));
    AEControl::CollapseControls(collapsed);
}

UInt8 KnownVKFVersion(const VKF_Version_Info& info) {
    return info.version == 0x40003 || info.version == 0xE000F;
}

float DownsampleRatio(const FilterShell& shell, const PixWorld& src) {
    const float fullWidth = float(shell.FullResPixelWidth());
    return fullWidth > 0.0f ? float(src.Width()) / fullWidth : 1.0f;
}

namespace {
const AEColorControl* ColourControl(FilterShell& shell, SInt32 index) {
    return dynamic_cast<const AEColorControl*>(shell.GetControl(index));
}
} // namespace

Pix32 Colour8(FilterShell& shell, SInt32 index) {
    const AEColorControl* colour = ColourControl(shell, index);
    return colour ? colour->GetPix32Value() : Pix32();
}

EnginePixel Colour(FilterShell& shell, SInt32 index) {
    const AEColorControl* colour = ColourControl(shell, index);
    return colour ? colour->GetColorValue() : EnginePixel();
}

SInt32 Choice(FilterShell& shell, SInt32 index) {
    const auto* popup = dynamic_cast<const AEPopupControl*>(shell.GetControl(index));
    return popup ? popup->GetChoice() : 0;
}

} // namespace effectframe

ZKT_END_NAMESPACE
