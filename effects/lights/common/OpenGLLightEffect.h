// What the OpenGL light effects share: their identity answers, their
// table-built controls numbered by their rows' IDs, the render handed to
// the module's render thread under Premiere Pro, the set-down of that
// thread and the OpenGL options dialog. The frame sits on the plain effect
// shell or on the pixel chooser's.
#pragma once

#include "controls/AEParamInfo.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/AEPixelChooserFilter.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

template <class Shell> class OpenGLLightFrame : public Shell, public ParamDescriptionOwner {
public:
    // name: the engine's string, read when asked (it is set at start-up);
    // rows: count rows, the input and the preset header first.
    OpenGLLightFrame(const char* const* name, AEParamInfo* rows, SInt16 count, SInt16 banner,
                     SInt16 nameStringID);
    ~OpenGLLightFrame() override;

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

    virtual SInt16 GetFilterNameStringID() const { return fNameStringID; }

private:
    const char* const* fName;
    AEParamInfo* fRows;
    SInt16 fCount;
    SInt16 fBanner;
    SInt16 fNameStringID;
};

extern template class OpenGLLightFrame<FilterShell>;
extern template class OpenGLLightFrame<AEPixelChooserFilter>;

// The OpenGL lights under the pixel chooser, on its newer scheme.
class OpenGLLightEffect : public OpenGLLightFrame<AEPixelChooserFilter> {
public:
    using OpenGLLightFrame::OpenGLLightFrame;

    bool UsesNewPCScheme() const override { return true; }
};

ZKT_END_NAMESPACE
