/*
 * Runs an OpenGL light from one table of parameter rows, which supplies both the controls and the
 * IDs the host asks for. Rendering and set-down go through the shared OpenGL helpers, which choose
 * between the render thread and the calling thread.
 */
#include "OpenGLLightEffect.h"

#include "EffectFrame.h"
#include "OpenGLEffect.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"

ZKT_BEGIN_NAMESPACE

template <class Shell>
OpenGLLightFrame<Shell>::OpenGLLightFrame(const char* const* name, AEParamInfo* rows, SInt16 count,
                                          SInt16 banner, SInt16 nameStringID)
    : fName(name), fRows(rows), fCount(count), fBanner(banner), fNameStringID(nameStringID) {
    // The name is the engine's string: made before any identity question.
    this->SetupStrings();
}

template <class Shell> OpenGLLightFrame<Shell>::~OpenGLLightFrame() = default;

template <class Shell> SInt32 OpenGLLightFrame<Shell>::About(char* description) const {
    return effectframe::About(description, *fName);
}

template <class Shell> SInt32 OpenGLLightFrame<Shell>::MapControlID(SInt16 controlIndex) {
    // An index outside the table answers 0 instead of reading past the rows.
    return controlIndex >= 0 && controlIndex < fCount ? fRows[controlIndex].GetParamID() : 0;
}

template <class Shell> void OpenGLLightFrame<Shell>::InitParamObjects() {
    this->SetControl(0, new AEInputLayerControl);
    this->SetControl(1, new AEPresetHeaderControl(1, *fName, fBanner, 0, 0));
    // Rows 0 and 1 were built by hand above, so the table is read from its third row on.
    this->InitParamObjectArray(fRows + 2, 2, GetNumberOfParams() - 2);
}

template <class Shell> SInt32 OpenGLLightFrame<Shell>::Render(PixWorld& src, PixWorld& dest) {
    return RenderOpenGLEffect(this, src, dest);
}

template <class Shell> SInt32 OpenGLLightFrame<Shell>::GlobalSetdown() {
    // The render thread is told to quit before the shell's own set-down runs.
    SetdownOpenGLEffect(this);
    return Shell::GlobalSetdown();
}

template <class Shell> SInt32 OpenGLLightFrame<Shell>::DoDialog() {
    return DoGLDialog();
}

// The header declares these two extern, so a further shell needs its own line here.
template class OpenGLLightFrame<FilterShell>;
template class OpenGLLightFrame<AEPixelChooserFilter>;

ZKT_END_NAMESPACE
