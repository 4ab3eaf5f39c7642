// "ZKT Lens Flare": an optical lens flare over the source, drawn with
// OpenGL, its light source optionally driven by the motion tracker. The
// render runs on the host's thread, or under Premiere Pro on the plug-in's
// own render thread.
#pragma once

#include "params/ParamDescriptionOwner.h"
#include "shell/AEMotionTrackerFilter.h"

ZKT_BEGIN_NAMESPACE

namespace GLSimpleLensFlareFilterNS {

class GLSimpleLensFlareFilter : public AEMotionTrackerFilter, public ParamDescriptionOwner {
public:
    GLSimpleLensFlareFilter();
    ~GLSimpleLensFlareFilter() override;

    const char* GetFilterCategory() override { return "ZKT3 Lights"; }
    const char* GetFilterName() const override;
    SInt16 GetNumberOfParams() const override { return 21; }
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override { return 0x180E01; }
    SInt32 GetMyOutFlags() const override { return 0x26; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override { return 0; }
    SInt32 Render(PixWorld& src, PixWorld& dst) override;
    SInt32 RenderInternal(PixWorld& src, PixWorld& dst) override;
    UInt8 IsMPFilter() override { return 0; }
    bool HasMotionTracker() const override { return true; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override;
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 2; }
    bool FilterUsesOpenGL() const override { return true; }
    SInt32 BuildDynamicPopupString(std::string& items) override;
    SInt32 GlobalSetdown() override;
    SInt32 DoDialog() override;
    UInt32 GetMTApplyParam(UInt32 tracker) override;
    void ApplyMotionTrackers(KeyFrame& keyFrame) override;

    virtual SInt16 GetFilterNameStringID() const { return 139; }

private:
    void InitParameterMap();
};

} // namespace GLSimpleLensFlareFilterNS

ZKT_END_NAMESPACE
