// The Light Zoom effect class, shared by its render and its supervision.
#pragma once

#include "controls/ParametricGradientFilter.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/AEPixelChooserFilter.h"

#include <string>

// Joins three bases into one light effect: the pixel chooser shell, the owner of its parameter
// descriptions and the parametric gradient controls. The overrides tell the shell what the effect
// is called and how it behaves, take its panel events and render its frames. Panel changes go
// through HandleUserChangedSupervisorParameter, which decides from the current popups and
// checkboxes which controls are live; the frames themselves go through Render.
ZKT_BEGIN_NAMESPACE

namespace LightZoomFilterNS {

// Serves as both the filter name and the preset match name, so an edit here changes the two
// together.
constexpr char kLightZoomName[] = "ZKT Light Zoom";

class LightZoomFilter : public AEPixelChooserFilter,
                        public ParamDescriptionOwner,
                        public ParametricGradientFilter {
public:
    LightZoomFilter();
    ~LightZoomFilter() override;

    // Not the tracker base's virtual: the constructor's own declarations.
    void InitParameterMap(ParamDescription& d);
    using AEPixelChooserFilter::InitParameterMap;

    const char* GetFilterCategory() override { return "ZKT3 Lights"; }
    const char* GetFilterName() const override { return kLightZoomName; }
    const char* GetPresetMatchName() const override { return kLightZoomName; }
    SInt16 GetNumberOfParams() const override;
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override;
    SInt32 GetMyOutFlags() const override { return 0x204; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    bool SuperviseAllControls() const override { return false; }
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    UInt8 IsMPFilter() override { return 1; }
    bool HasFrameSetup() override;
    SInt32 FrameSetup(FrameSetupData& data) override;
    // Ignores the handle and reports 0, so nothing is released here. Anything FrameSetup allocates
    // needs another owner to free it.
    SInt32 FrameSetdown(PF_Handle) override { return 0; }
    bool CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed) override;
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override;
    bool NeedsTransparentDestImage() const override { return false; }
    SInt32 BuildDynamicPopupString(std::string& items) override;
    void RenderControlPixMap(const PixWorld& world) override;
    UInt32 GetMTApplyParam(UInt32 tracker) override;
    bool UsesNewPCScheme() const override { return true; }
    SInt32 GetPCSpecialControlNumber() override;

private:
    SInt32 RenderLight(const PixWorld& source, const PixWorld& destination);
};

} // namespace LightZoomFilterNS

ZKT_END_NAMESPACE
