// "ZKT Lens Flare Adv": the engine's OpenGL lens flare (a glow at the
// light source, a ring, rays, fog, scattered polygons, discs, hollow discs,
// glows, chromatic hoops and a stripe along the axis through the pivot)
// over the source or a background map. Under Premiere Pro the render runs
// on the engine's render thread.
#pragma once

#include "params/ParamDescriptionOwner.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

struct AEParamInfo;

namespace GLLensFlareFilterNS {

// The 125 rows, one per control, the input and the preset header first.
AEParamInfo* sParamArray();
constexpr SInt16 kLensFlareAdvParamCount = 125;

class GLLensFlareFilter : public FilterShell, public ParamDescriptionOwner {
public:
    GLLensFlareFilter();
    ~GLLensFlareFilter() override;

    const char* GetFilterCategory() override { return "ZKT3 Lights"; }
    // The PiPL and the header say "ZKT Lens Flare Adv".
    const char* GetFilterName() const override { return "ZKT Lens Flare Advanced"; }
    SInt16 GetNumberOfParams() const override { return kLensFlareAdvParamCount; }
    SInt32 About(char* description) const override;
    UInt32 GetMyVersion() const override { return 0x180E01; }
    SInt32 GetMyOutFlags() const override { return 0x26; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override { return 0; }
    SInt32 Render(PixWorld& src, PixWorld& dest) override;
    SInt32 RenderInternal(PixWorld& src, PixWorld& dest) override;
    UInt8 IsMPFilter() override { return 0; }
    bool HasMotionTracker() const override { return false; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 controlIndex) override;
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 2; }
    bool FilterUsesOpenGL() const override { return true; }
    SInt32 GlobalSetdown() override;
    SInt32 DoDialog() override;

    virtual SInt16 GetFilterNameStringID() const { return 130; }

private:
    void InitParameterMap();
};

} // namespace GLLensFlareFilterNS

ZKT_END_NAMESPACE
