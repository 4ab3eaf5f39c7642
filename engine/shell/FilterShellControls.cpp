// The shell's control list: building and numbering the controls, declaring
// them to the host, supervising linked controls and reading their values.
#include "FilterShell.h"
#include "controls/AEStandardControls.h"
#include "params/KeyFrame.h"

#include <climits>
#include <cmath>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

bool UnderAvid() {
    return xIsRunningAVX;
}

} // namespace

void FilterShell::DeleteControls() {
    if (fControls) {
        for (SInt16 i = 0; i < fControlCount; ++i)
            delete fControls[i];
        delete[] fControls;
    }
    fControls = nullptr;
    fControlCount = 0;
    delete[] fHostIndexes;
    fHostIndexes = nullptr;
}

SInt32 FilterShell::PrepareParams() {
    if (!fControls) {
        const SInt16 count = GetNumberOfParams();
        fControlCount = count > 0 ? count : 0;
        SetControlList(new AEControl*[static_cast<size_t>(fControlCount) + 1]());
        fParamObjectsBuilt = true;
        InitAllParamObjects();
    }
    return fControls ? 0 : kEffectErrInvalidCallback;
}

void FilterShell::SetControlList(AEControl** list) {
    fControls = list;
    fNextControlIndex = 0;
}

SInt32 FilterShell::HostControlIndex(UInt32 controlIndex) const {
    return controlIndex > INT32_MAX ? -1 : ResolveParamIndex(static_cast<SInt32>(controlIndex));
}

bool FilterShell::IsControlCollapsed(SInt32 controlIndex) {
    const AEControl* control = GetControl(controlIndex);
    return control && (control->GetParamFlags() & PF_ParamFlag_START_COLLAPSED) != 0;
}

SInt32 FilterShell::SetControl(SInt32 index, AEControl* control) {
    if (index != fNextControlIndex)
        return kEffectErrStructDamaged;
    ++fNextControlIndex;
    if (!fControls || index >= GetNumberOfParams() || index >= fControlCount || !control)
        return kEffectErrInvalidIndex;
    const SInt32 id = MapControlID(static_cast<SInt16>(index));
    try {
        fParamIDMap.emplace(id, index);
        InitializeControl(control);
    } catch (...) {
        // Thrown out before it was stored, the control would be lost: the
        // caller cannot tell this from a refusal.
        delete control;
        throw;
    }
    fControls[index] = control;
    const SInt32 hostIndex = control->IsValidControl() ? fRegisteredParamCount : -1;
    control->SetParamIndex(hostIndex);
    if (!fHostIndexes) {
        fHostIndexes = new SInt32[static_cast<size_t>(fControlCount)];
        for (SInt16 i = 0; i < fControlCount; ++i)
            fHostIndexes[i] = -1;
    }
    fHostIndexes[index] = hostIndex;
    fLastHostIndex = hostIndex;
    if (hostIndex != -1)
        ++fRegisteredParamCount;
    return 0;
}

void FilterShell::InitializeControl(AEControl* control) {
    control->SetFilterContext(this);
    control->InitializeSelf();
}

AEControl* FilterShell::GetControl(SInt32 index) {
    if (index == -1)
        return nullptr;
    if (!fControls)
        PrepareParams();
    if (index < 0 || index >= GetNumberOfParams() || index >= fControlCount || !fControls)
        return nullptr;
    return fControls[index];
}

SInt32 FilterShell::GetControlNumber(SInt32 paramID) const {
    auto it = fParamIDMap.find(paramID);
    return it == fParamIDMap.end() ? -1 : it->second;
}

bool FilterShell::ParameterHasAControl(UInt32 paramID) const {
    return GetControlNumber(static_cast<SInt32>(paramID)) != -1;
}

AEControl* FilterShell::GetParamControl(SInt32 paramID) {
    const SInt32 index = GetControlNumber(paramID);
    return index == -1 ? nullptr : GetControl(index);
}

SInt32 FilterShell::ResolveParamIndex(SInt32 index) const {
    if (!fHostIndexes || index < 0 || index >= fControlCount)
        return -1;
    return fHostIndexes[index];
}

AEControl* FilterShell::GetControlByParamIndex(SInt32 hostIndex) {
    if (hostIndex >= GetNumberOfParams())
        return nullptr;
    if (!fControls)
        PrepareParams();
    if (!fHostIndexes)
        return nullptr;
    for (SInt16 i = 0; i < fControlCount; ++i)
        if (fHostIndexes[i] == hostIndex)
            return fControls[i];
    return nullptr;
}

PF_ParamDef& FilterShell::GetParamDef(SInt32 hostIndex) {
    if (!fParams || hostIndex < 0 || hostIndex >= fRegisteredParamCount || !fParams[hostIndex]) {
        std::memset(&fEmptyParamDef, 0, sizeof fEmptyParamDef);
        return fEmptyParamDef;
    }
    return *fParams[hostIndex];
}

void FilterShell::MarkAsChanged(SInt32 hostIndex) {
    if (fParams && hostIndex >= 0 && hostIndex < fRegisteredParamCount && fParams[hostIndex])
        fParams[hostIndex]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
}

SInt32 FilterShell::AddParam(AEControl* control, PF_ParamDef& def) {
    if (!control || !control->IsValidControl())
        return 0;
    if (UnderAvid() && GetParameterFunction())
        return GetParameterFunction()(&def, GetAVXInstance());
    if (!fInData || !fInData->inter.add_param)
        return paramErr;
    return fInData->inter.add_param(fInData->effect_ref, -1, &def);
}

SInt32 FilterShell::CheckoutControl(AEControl* control, SInt32 frame) {
    InitializeControl(control);
    return control->CheckOut(frame);
}

SInt32 FilterShell::CheckinControl(AEControl* control) {
    return control->CheckIn();
}

SInt32 FilterShell::RegisterCustomUI(PF_InData* inData, SInt32 events) {
    if (!inData || !inData->inter.register_ui)
        return paramErr;
    PF_CustomUIInfo info = {};
    info.events = events;
    return inData->inter.register_ui(inData->effect_ref, &info);
}

SInt32 FilterShell::ParamsSetup() {
    SInt32 status = PrepareParams();
    if (status != 0) {
        fOutData->num_params = 1;
        return status;
    }
    PF_CustomUIInfo info = {};
    bool customUI = false;
    for (SInt32 i = 0; status == 0 && i < fControlCount; ++i) {
        AEControl* control = fControls[i];
        if (!control)
            continue;
        SInt32 id = 0;
        switch (ControlIndexingMethod()) {
        case 1:
            id = i;
            break;
        case 2:
            id = control->GetParamID_1() == -1 ? 0 : control->GetParamID_1();
            break;
        case 3:
            id = MapControlID(static_cast<SInt16>(i));
            break;
        default:
            break;
        }
        control->SetControlID(id == -1 ? 0 : id);
        if (control->IsValidControl()) {
            status = control->Param_Setup();
            customUI |= control->CustomUI_Setup(&info);
        }
    }
    if (status == 0 && customUI && !UnderAvid() && fInData->inter.register_ui)
        status = fInData->inter.register_ui(fInData->effect_ref, &info);
    fOutData->num_params = fRegisteredParamCount;
    return status;
}

void FilterShell::SuperviseParameterControl(SInt32 paramID) {
    if (AEControl* control = GetParamControl(paramID))
        control->AddParamFlag(PF_ParamFlag_SUPERVISE);
}

SInt32 FilterShell::HandleSupervisorControls() {
    if (xIsRunningFCP || xIsRunningAVX || xIsRunningPRM)
        return 0;
    PrepareParams();
    const SInt32 status = HandleDefaultSupervisorControls();
    if (status != 0)
        return status;
    return HandleUserChangedSupervisorParameter();
}

SInt32 FilterShell::HandleDefaultSupervisorControls() {
    if (!fInData || !fInData->pica_basicP || UnderAvid())
        return 0;
    const void* acquired = nullptr;
    if (fInData->pica_basicP->AcquireSuite(kPFParamUtilsSuite, 1, &acquired) != 0 || !acquired)
        return 0;
    const auto* suite = static_cast<const PF_ParamUtilsSuite1*>(acquired);
    SInt32 status = 0;
    for (SInt32 i = 0; i < GetNumberOfParams(); ++i) {
        AEControl* control = GetControl(i);
        if (!control || !control->GetMasterControl() || !control->GetLockControl())
            continue;
        // The host knows the control by its host index, which differs from
        // the control index once a control has none.
        const SInt32 hostIndex = ResolveParamIndex(i);
        if (hostIndex < 0 || hostIndex >= fRegisteredParamCount || !fParams || !fParams[hostIndex])
            continue;
        PF_ParamDef copy;
        std::memcpy(&copy, fParams[hostIndex], sizeof copy);
        const AEControl* lock = control->GetLockControl();
        if (lock->GetBooleanValue())
            copy.ui_flags |= PF_PUI_DISABLED;
        else
            copy.ui_flags &= ~PF_PUI_DISABLED;
        if (suite->PF_UpdateParamUI)
            status = suite->PF_UpdateParamUI(fInData->effect_ref, hostIndex, &copy);
    }
    if (fInData->pica_basicP->ReleaseSuite)
        fInData->pica_basicP->ReleaseSuite(kPFParamUtilsSuite, 1);
    return status;
}

void FilterShell::DisableControl(SInt32 index, PF_ParamDef* copies,
                                 const PF_ParamUtilsSuite1* suite, bool rename) {
    const SInt32 hostIndex = ResolveParamIndex(index);
    if (UnderAvid() || hostIndex == -1 || !copies)
        return;
    PF_ParamDef& copy = copies[hostIndex];
    copy.ui_flags |= PF_PUI_DISABLED;
    if (rename)
        AEControl::SetName(copy, "Unused");
    if (suite && suite->PF_UpdateParamUI)
        suite->PF_UpdateParamUI(fInData->effect_ref, hostIndex, &copy);
    GetParamDef(hostIndex).ui_flags |= PF_PUI_DISABLED;
}

void FilterShell::EnableControl(SInt32 index, PF_ParamDef* copies, const PF_ParamUtilsSuite1* suite,
                                const char* name) {
    const SInt32 hostIndex = ResolveParamIndex(index);
    if (UnderAvid() || hostIndex == -1 || !copies)
        return;
    PF_ParamDef& copy = copies[hostIndex];
    copy.ui_flags &= ~PF_PUI_DISABLED;
    if (name)
        AEControl::SetName(copy, name);
    if (suite && suite->PF_UpdateParamUI)
        suite->PF_UpdateParamUI(fInData->effect_ref, hostIndex, &copy);
    GetParamDef(hostIndex).ui_flags &= ~PF_PUI_DISABLED;
}

void FilterShell::DisableParameter(SInt32 paramID, PF_ParamDef* copies,
                                   const PF_ParamUtilsSuite1* suite, bool rename) {
    const SInt32 index = GetControlNumber(paramID);
    if (index != -1)
        DisableControl(index, copies, suite, rename);
}

void FilterShell::EnableParameter(SInt32 paramID, PF_ParamDef* copies,
                                  const PF_ParamUtilsSuite1* suite, const char* name) {
    const SInt32 index = GetControlNumber(paramID);
    if (index != -1)
        EnableControl(index, copies, suite, name);
}

void FilterShell::SetBlackSeparator(SInt32 hostIndex, const PF_ParamUtilsSuite1* suite, bool on) {
    if (UnderAvid())
        return;
    PF_ParamDef copy;
    MakeParamCopy(&GetParamDef(hostIndex), copy);
    if (on)
        copy.ui_flags |= PF_PUI_SEPARATOR;
    else
        copy.ui_flags &= ~PF_PUI_SEPARATOR;
    if (suite && suite->PF_UpdateParamUI)
        suite->PF_UpdateParamUI(fInData->effect_ref, hostIndex, &copy);
}

bool FilterShell::IsChecked(SInt32 index) {
    AEControl* control = GetControl(index);
    if (!control)
        return false;
    if (control->GetParamType() != PF_Param_CHECKBOX)
        return true;
    return control->GetBooleanValue();
}

bool FilterShell::IsParameterChecked(SInt32 paramID) {
    return IsChecked(GetControlNumber(paramID));
}

bool FilterShell::IsPressed(SInt32 paramID) {
    auto* box = dynamic_cast<AECheckboxControl*>(GetParamControl(paramID));
    return box && box->GetParamType() == PF_Param_BUTTON && box->GetPressed();
}

SInt32 FilterShell::GetPopupSelection(SInt32 index) {
    auto* popup = dynamic_cast<AEPopupControl*>(GetControl(index));
    return popup ? popup->GetChoice() : 0;
}

SInt32 FilterShell::GetParameterPopup(SInt32 paramID) {
    return GetPopupSelection(GetControlNumber(paramID));
}

float FilterShell::GetParamFloat(SInt32 paramID) {
    AEControl* control = GetParamControl(paramID);
    return control ? control->GetFloatValue() : 0.0f;
}

float FilterShell::GetParamX(SInt32 paramID) {
    auto* point = dynamic_cast<AEPointControl*>(GetParamControl(paramID));
    return point ? point->GetFloatX() : 0.0f;
}

float FilterShell::GetParamY(SInt32 paramID) {
    auto* point = dynamic_cast<AEPointControl*>(GetParamControl(paramID - 1));
    return point ? point->GetFloatY() : 0.0f;
}

float FilterShell::GetControlAtTime(SInt32 index, float seconds) {
    AEControl* control = GetControl(index);
    return control ? control->GetValueAtTime(CorrectTimeForFCPFieldBug(seconds)) : 0.0f;
}

float FilterShell::GetParamAtTime(SInt32 paramID, float seconds) {
    auto* slider = dynamic_cast<AEFixSliderControl*>(GetParamControl(paramID));
    return slider ? slider->GetValueAtTime(CorrectTimeForFCPFieldBug(seconds)) : 0.0f;
}

float FilterShell::GetControlAtFrame(SInt32 index, SInt32 frame) {
    const SInt32 hostIndex = ResolveParamIndex(index);
    if (hostIndex == -1)
        return 0.0f;
    if (xIsRunningFCP && fFCPFieldCorrection)
        --frame;
    AEFixSliderControl slider(hostIndex, "", -1, 0, nullptr, nullptr, 0);
    CheckoutControl(&slider, frame);
    const float v = slider.GetFixedValue() / 65536.0f;
    CheckinControl(&slider);
    return v;
}

SInt32 FilterShell::GetPopupControlAtFrame(SInt32 index, SInt32 frame, SInt32 count) {
    const SInt32 hostIndex = ResolveParamIndex(index);
    if (hostIndex == -1)
        return 0;
    AEPopupControl popup(hostIndex, "", "", static_cast<SInt16>(count), 1, -1, false);
    CheckoutControl(&popup, frame);
    const SInt32 v = static_cast<UInt8>(popup.GetLongValue() - 1);
    CheckinControl(&popup);
    return v;
}

bool FilterShell::GetCheckBoxControlAtFrame(SInt32 index, SInt32 frame) {
    const SInt32 hostIndex = ResolveParamIndex(index);
    if (hostIndex == -1)
        return false;
    AECheckboxControl box(hostIndex, "", "", 0, -1, 0, 0);
    CheckoutControl(&box, frame);
    const bool v = box.GetParamDef().u.bd.value != 0;
    CheckinControl(&box);
    return v;
}

float FilterShell::GetFloatParam(UInt32 paramID) {
    return GetKeyFrame().GetParamValue(paramID).GetFloat();
}

float FilterShell::GetAngleParam(UInt32 paramID) {
    return GetFloatParam(paramID) / 360.0f;
}

float FilterShell::GetPercentParam(UInt32 paramID) {
    return GetFloatParam(paramID) * 0.01f;
}

SInt32 FilterShell::GetIntParam(UInt32 paramID) {
    return GetKeyFrame().GetParamValue(paramID).GetLong();
}

bool FilterShell::GetBoolParam(UInt32 paramID) {
    return GetIntParam(paramID) != 0;
}

UInt32 FilterShell::GetOption(UInt32 paramID) {
    return static_cast<UInt32>(GetIntParam(paramID));
}

void FilterShell::SetOption(UInt32 paramID, UInt32 value) {
    ParameterValue v;
    v.SetUInt32(value);
    GetKeyFrame().SetParamValue(paramID, v);
}

void FilterShell::SetParam(UInt32 paramID, float value) {
    GetKeyFrame().SetParamValue(paramID, ParameterValue(value));
}

void FilterShell::DisableParameter(SInt32 paramID, PF_ParamDef* copies,
                                   const PF_ParamUtilsSuite1* suite, const char*) {
    const SInt32 index = GetControlNumber(paramID);
    if (index != -1)
        DisableControl(index, copies, suite, true);
}

void FilterShell::EnableParameter(SInt32 paramID, PF_ParamDef* copies,
                                  const PF_ParamUtilsSuite1* suite, bool) {
    const SInt32 index = GetControlNumber(paramID);
    if (index != -1)
        EnableControl(index, copies, suite, nullptr);
}

EnginePixel FilterShell::GetParamColor(SInt32 paramID) {
    auto* colour = dynamic_cast<AEColorControl*>(GetParamControl(paramID));
    return colour ? colour->GetColorValue() : EnginePixel(Pix32(0, 0, 0, 0));
}

Pix32 FilterShell::GetParamPix32(SInt32 paramID) {
    auto* colour = dynamic_cast<AEColorControl*>(GetParamControl(paramID));
    return colour ? colour->GetPix32Value() : Pix32(0, 0, 0, 0);
}

EnginePixel FilterShell::GetColorControlAtTime(SInt32 index, float seconds) {
    auto* colour = dynamic_cast<AEColorControl*>(GetControl(index));
    return colour ? colour->GetColorAtTime(CorrectTimeForFCPFieldBug(seconds))
                  : EnginePixel(Pix32(0, 0, 0, 0));
}

void FilterShell::GetPointControlAtTime(SInt32 index, float seconds, float& x, float& y) {
    auto* point = dynamic_cast<AEPointControl*>(GetControl(index));
    if (!point) {
        x = y = 0.0f;
        return;
    }
    point->GetPointAtTime(CorrectTimeForFCPFieldBug(seconds), x, y);
}

void FilterShell::GetParamPointAtTime(SInt32 paramID, float seconds, float& x, float& y) {
    GetPointControlAtTime(GetControlNumber(paramID), seconds, x, y);
}

float FilterShell::GetParamXAtTime(SInt32 paramID, float seconds) {
    float x = 0, y = 0;
    GetPointControlAtTime(GetControlNumber(paramID), seconds, x, y);
    return x;
}

float FilterShell::GetParamYAtTime(SInt32 paramID, float seconds) {
    float x = 0, y = 0;
    GetPointControlAtTime(GetControlNumber(paramID - 1), seconds, x, y);
    return y;
}

float FilterShell::GetParamAngleAtTime(SInt32 paramID, float seconds) {
    auto* angle = dynamic_cast<AEAngleControl*>(GetParamControl(paramID));
    return angle ? angle->GetValueAtTime(CorrectTimeForFCPFieldBug(seconds)) : 0.0f;
}

float FilterShell::GetParamSliderAtFrame(SInt32 paramID, SInt32 frame) {
    const SInt32 index = GetControlNumber(paramID);
    return index == -1 ? 0.0f : GetControlAtFrame(index, frame);
}

SInt32 FilterShell::GetRoundedControlAtFrame(SInt32 index, SInt32 frame) {
    return static_cast<SInt32>(std::lround(GetControlAtFrame(index, frame)));
}

float FilterShell::GetAngleControlAtFrame(SInt16 index, SInt32 frame) {
    const SInt32 hostIndex = ResolveParamIndex(index);
    if (hostIndex == -1)
        return 0.0f;
    AEAngleControl angle(hostIndex, "", -1, nullptr, 0);
    CheckoutControl(&angle, frame);
    const float v = angle.GetParamDef().u.ad.value / 65536.0f - angle.GetOffset();
    CheckinControl(&angle);
    return v;
}

void FilterShell::GetPointControlAtFrame(SInt16 index, SInt32 frame, Vector2& point) {
    const SInt32 hostIndex = ResolveParamIndex(index);
    if (hostIndex == -1)
        return;
    AEPointControl control(hostIndex, "", -1, -1, 1, nullptr, nullptr, 0);
    CheckoutControl(&control, frame);
    point.y = control.GetFloatY();
    point.x = control.GetFloatX();
    CheckinControl(&control);
}

void FilterShell::LayerPixelsToFractions(float& x, float& y) const {
    if (xIsRunningAVX || xIsRunningPRM)
        return;
    const SInt32 width = FullResPixelWidth() > 0 ? FullResPixelWidth() : PixelWidth();
    const SInt32 height = FullResPixelHeight() > 0 ? FullResPixelHeight() : PixelHeight();
    if (width > 0)
        x /= static_cast<float>(width);
    if (height > 0)
        y /= static_cast<float>(height);
}

EnginePixel FilterShell::GetColorControlAtFrame(SInt16 index, SInt32 frame) {
    const SInt32 hostIndex = ResolveParamIndex(index);
    if (hostIndex == -1)
        return EnginePixel(Pix32(255, 0, 0, 0));
    AEColorControl colour(hostIndex, "", -1);
    CheckoutControl(&colour, frame);
    const EnginePixel v = colour.GetColorValue();
    CheckinControl(&colour);
    return v;
}

EnginePixel FilterShell::GetColorParam(UInt32 paramID) {
    return EnginePixel(GetKeyFrame().GetParamValue(paramID).GetPix32());
}

ShortPoint FilterShell::GetPointParam(UInt32 paramID) {
    const float v = GetFloatParam(paramID + 1) * static_cast<float>(PixelHeight()) + 0.5f;
    const float h = GetFloatParam(paramID) * static_cast<float>(PixelWidth()) + 0.5f;
    auto toShort = [](float f) {
        if (!(f == f))
            return SInt16(0);
        return static_cast<SInt16>(std::fmax(-32768.0f, std::fmin(32767.0f, std::trunc(f))));
    };
    return ShortPoint(toShort(v), toShort(h));
}

Vector2 FilterShell::GetDPointParam(UInt32 paramID) {
    Vector2 p;
    p.y = GetFloatParam(paramID + 1) * static_cast<float>(PixelHeight());
    p.x = GetFloatParam(paramID) * static_cast<float>(PixelWidth());
    return p;
}

ZKT_END_NAMESPACE
