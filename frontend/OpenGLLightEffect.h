// What the OpenGL light effects under the pixel chooser share: their
// identity answers, their table-built controls numbered by their rows'
// IDs, the render handed to the module's render thread under Premiere Pro,
// the set-down of that thread and the OpenGL options dialog.
#pragma once

#include "controls/AEParamInfo.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/AEPixelChooserFilter.h"

ZKT_BEGIN_NAMESPACE

class OpenGLLightEffect : public AEPixelChooserFilter, public ParamDescriptionOwner {
public:
    // name: the engine's string, read when asked (it is set at start-up);
    // rows: count rows, the input and the preset header first.
    OpenGLLightEffect(const char* const* name, AEParamInfo* rows, SInt16 count, SInt16 banner,
                      SInt16 nameStringID);
    ~OpenGLLightEffect() override;

    const char* GetFilterCategory() override { return "ZKT3 Lights"; }
    const char* GetFilterName() const override { return *fName; }
    SInt16 GetNumberOfParams() const override { return fCount; }
    SInt32 About(char* description) const override;
    UInt32 GetMyVersion() const override { return 0x180E01; }
    SInt32 GetMyOutFlags() const override { return 0x26; }
    void InitParamObjects() override;
    // No control depends on another.
    SInt32 HandleUserChangedSupervisorParameter() override { return 0; }
    SInt32 Render(PixWorld& src, PixWorld& dest) override;
    UInt8 IsMPFilter() override { return 0; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 controlIndex) override;
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 2; }
    bool FilterUsesOpenGL() const override { return true; }
    SInt32 GlobalSetdown() override;
    SInt32 DoDialog() override;
    bool UsesNewPCScheme() const override { return true; }

    virtual SInt16 GetFilterNameStringID() const { return fNameStringID; }

private:
    const char* const* fName;
    AEParamInfo* fRows;
    SInt16 fCount;
    SInt16 fBanner;
    SInt16 fNameStringID;
};

ZKT_END_NAMESPACE
