// Presets and the host's parameters: taking a preset from the current
// values, applying one back, and the commands of the preset header rows.
#include "FilterShell.h"

#include "PresetParameters.h"

ZKT_BEGIN_NAMESPACE

bool FilterShell::AllowParameterSaveToPreset(SInt32) {
    return true;
}

bool FilterShell::CustomControlEventFilter(PF_EventExtra&, UInt16, bool*) {
    return false;
}

bool FilterShell::HandlePresetPopupEvent(PF_EventExtra&, ECWPopup*, bool*, SInt32) {
    return false;
}

bool FilterShell::LoadPresetFile(FileDescriptor*, AEPresetType) {
    return false;
}

void FilterShell::GetPresetName(UInt32 key, unsigned char* out) {
    GetCurrentPresetName(key, out);
}

void FilterShell::LaunchHelpURL(const char*) const {}

void FilterShell::CopyAEParametersToPreset() {}

void FilterShell::CopyPresetToAEParameters(SInt32, SInt32) {}

bool FilterShell::CopyPresetToAEParameters(const SInt32*, UInt32, SInt32) {
    return false;
}

void FilterShell::LoadGradientPreset() {}

void FilterShell::LoadPixelChooserPreset() {}

SInt32 FilterShell::MakeParameterListFromControlRange(SInt32*, int, int) {
    return 0;
}

SInt32 FilterShell::MakeParameterListFromParameterRange(SInt32*, int, int) {
    return 0;
}

bool FilterShell::LoadPresetFromMenu(SInt32, SInt32, AEPresetType, bool*) {
    return false;
}

void FilterShell::CopyOnePresetParameterToAE(SInt32, const aecontrol&) {}

bool FilterShell::SavePartialPreset(const SInt32*, UInt32) {
    return false;
}

bool FilterShell::LoadPartialPreset(const SInt32*, UInt32, UInt32, UInt32) {
    return false;
}

ZKT_END_NAMESPACE
