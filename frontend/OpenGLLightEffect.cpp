/*
 * Builds a light effect's controls from the row table its constructor was given, and sends its
 * rendering and set-down through the shared OpenGL helpers, which end in the effect's
 * RenderInternal.
 */
#include "OpenGLLightEffect.h"

#include "EffectFrame.h"
#include "OpenGLEffect.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"

ZKT_BEGIN_NAMESPACE

OpenGLLightEffect::OpenGLLightEffect(const char* const* name, AEParamInfo* rows, SInt16 count,
                                     SInt16 banner, SInt16 nameStringID)
    : fName(name), fRows(rows), fCount(count), fBanner(banner), fNameStringID(nameStringID) {
    // The name is the engine's string: made before any identity question.
    SetupStrings();
}

OpenGLLightEffect::~OpenGLLightEffect() = default;

SInt32 OpenGLLightEffect::About(char* description) const {
    return effectframe::About(description, *fName);
}

SInt32 OpenGLLightEffect::MapControlID(SInt16 controlIndex) {
    // An index outside the table answers 0 instead of reading past it: with fCount 5, index 4
    // gives the last row's ID and 5 gives 0.
    return controlIndex >= 0 && controlIndex < fCount ? fRows[controlIndex].GetParamID() : 0;
}

void OpenGLLightEffect::InitParamObjects() {
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, *fName, fBanner, 0, 0));
    // Slots 0 and 1 are filled above, so their rows are skipped; a count of 5 leaves 3.
    InitParamObjectArray(fRows + 2, 2, GetNumberOfParams() - 2);
}

SInt32 OpenGLLightEffect::Render(PixWorld& src, PixWorld& dest) {
    return RenderOpenGLEffect(this, src, dest);
}

SInt32 OpenGLLightEffect::GlobalSetdown() {
    // Does nothing outside Premiere Pro; the status returned is the base class's alone.
    SetdownOpenGLEffect(this);
    return FilterShell::GlobalSetdown();
}

SInt32 OpenGLLightEffect::DoDialog() {
    return DoGLDialog();
}

ZKT_END_NAMESPACE
