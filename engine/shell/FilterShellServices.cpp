// Services effects call on the shell: single control values into a
// keyframe, integrals of animated values from time
// 0, copies of the host's definitions, resized layers, the host's camera
// suite and strokes in the effect's window.
#include "FilterShell.h"

#include "AEHost.h"
#include "ShellHostScope.h"
#include "ShellLayer.h"
#include "controls/AECustomControl.h"
#include "controls/AEStandardControls.h"
#include "params/KeyFrame.h"
#include "render/resampling/ResizePixMap.h"
#include "zktport/DeviceContext.h"

#include <cmath>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

SInt16 RoundToShort(float v) {
    if (!(v == v))
        return 0;
    return static_cast<SInt16>(std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, v))));
}

} // namespace

// ---- Single values into a keyframe ----

void FilterShell::SetKeyFrameColor(KeyFrame& keyFrame, UInt32 paramID, SInt32 controlIndex,
                                   float seconds) {
    const Pix32 colour(GetColorControlAtTime(controlIndex, seconds));
    keyFrame.SetParamValue(paramID, ParameterValue(colour));
}

void FilterShell::SetKeyFrameValue(KeyFrame& keyFrame, UInt32 paramID, SInt32 controlIndex,
                                   float scale, float seconds) {
    keyFrame.SetParamValue(paramID,
                           ParameterValue(GetControlAtTime(controlIndex, seconds) * scale));
}

void FilterShell::SetKeyFramePointValue(KeyFrame& keyFrame, UInt32 xID, UInt32 yID,
                                        SInt32 controlIndex, float seconds) {
    float x = 0.0f, y = 0.0f;
    if (auto* point = dynamic_cast<AEPointControl*>(GetControl(controlIndex)))
        point->GetFractionAtTime(CorrectTimeForFCPFieldBug(seconds), x, y);
    keyFrame.SetParamValue(xID, ParameterValue(x));
    keyFrame.SetParamValue(yID, ParameterValue(y));
}

void FilterShell::SetKeyFrameOption(KeyFrame& keyFrame, UInt32 paramID, SInt32 controlIndex) {
    if (controlIndex == -1)
        return;
    auto* popup = dynamic_cast<AEPopupControl*>(GetControl(controlIndex));
    const SInt32 choice = popup ? popup->GetChoice() : 0;
    keyFrame.SetParamValue(paramID, ParameterValue(choice));
}

void FilterShell::SetKeyFrameCheckbox(KeyFrame& keyFrame, UInt32 paramID, SInt32 controlIndex) {
    keyFrame.SetParamValue(paramID, ParameterValue(IsChecked(controlIndex) ? 1 : 0));
}

// ---- Integrals from time 0 to the current time ----

namespace {

// The trapezoids of n frames weighted by the seconds per frame; halved
// for the Avid wrapper's doubled time step.
struct FrameIntegral {
    SInt32 frames = 0;
    double secondsPerFrame = 0.0;
    bool halve = false;

    double Finish(double sum) const {
        const double result = sum * secondsPerFrame;
        return halve ? result * 0.5 : result;
    }
};

FrameIntegral FramesToNow(const PF_InData* in, SInt32 step) {
    FrameIntegral integral;
    const SInt32 n = in->current_time / step;
    if (n < 1 || in->time_scale == 0)
        return integral;
    integral.frames = n;
    const double seconds = static_cast<double>(in->current_time) / in->time_scale;
    integral.secondsPerFrame = seconds / n;
    integral.halve = xIsRunningAVX && step == 100;
    return integral;
}

} // namespace

float FilterShell::ControlIntegralToCurrentTimeInSeconds(SInt32 controlIndex) {
    return ParameterProductIntegral(controlIndex, -1);
}

float FilterShell::ParameterIntegralToCurrentTimeInSeconds(SInt32 paramID) {
    const SInt32 index = GetControlNumber(paramID);
    return index == -1 ? 0.0f : ControlIntegralToCurrentTimeInSeconds(index);
}

float FilterShell::ParameterProductIntegralToCurrentTimeInSeconds(SInt32 paramID, SInt32 otherID) {
    const SInt32 index = GetControlNumber(paramID);
    if (index == -1)
        return 0.0f;
    return ParameterProductIntegral(index, GetControlNumber(otherID));
}

// b's control index -1 counts as the value 1.
float FilterShell::ParameterProductIntegral(SInt32 aIndex, SInt32 bIndex) {
    const FrameIntegral integral = FramesToNow(fInData, GetTimeStep());
    if (integral.frames < 1)
        return 0.0f;
    auto value = [&](SInt32 frame) {
        const double a = GetControlAtFrame(aIndex, frame);
        return bIndex == -1 ? a : a * GetControlAtFrame(bIndex, frame);
    };
    double sum = 0.0;
    double previous = value(0);
    for (SInt32 i = 0; i < integral.frames; ++i) {
        const double next = value(i + 1);
        sum += (previous + next) * 0.5;
        previous = next;
    }
    return static_cast<float>(integral.Finish(sum));
}

Vector2 FilterShell::XYIntegralToCurrentTimeInSeconds(SInt32 speedID, SInt32 angleID) {
    const SInt32 speed = GetControlNumber(speedID);
    const SInt32 angle = GetControlNumber(angleID);
    if (speed == -1 || angle == -1)
        return Vector2();
    return XYControlIntegralToCurrentTimeInSeconds(speed, angle);
}

Vector2 FilterShell::XYControlIntegralToCurrentTimeInSeconds(SInt32 speedIndex, SInt32 angleIndex) {
    const FrameIntegral integral = FramesToNow(fInData, GetTimeStep());
    if (integral.frames < 1)
        return Vector2();
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    double x = 0.0, y = 0.0;
    double speed = GetControlAtFrame(speedIndex, 0);
    double angle = GetControlAtFrame(angleIndex, 0);
    for (SInt32 i = 0; i < integral.frames; ++i) {
        const double nextSpeed = GetControlAtFrame(speedIndex, i + 1);
        const double nextAngle = GetControlAtFrame(angleIndex, i + 1);
        const double s = (speed + nextSpeed) * 0.5;
        const double a = (angle + nextAngle) * 0.5 * kRadiansPerDegree;
        x += s * std::sin(a);
        y -= s * std::cos(a);
        speed = nextSpeed;
        angle = nextAngle;
    }
    // The first component carries x, the second y.
    Vector2 travelled;
    travelled.y = static_cast<float>(integral.Finish(x));
    travelled.x = static_cast<float>(integral.Finish(y));
    return travelled;
}

// ---- Definitions and layers ----

void FilterShell::MakeParamListCopy(PF_ParamDef** params, PF_ParamDef* copies,
                                    SInt32 controlCount) {
    if (!params || !copies)
        return;
    for (SInt32 i = 0; i < controlCount; ++i) {
        const SInt32 hostIndex = ResolveParamIndex(i);
        if (hostIndex != -1 && params[hostIndex])
            MakeParamCopy(params[hostIndex], copies[hostIndex]);
    }
}

void FilterShell::GetResizeLayer(SInt32 controlIndex, PixWorld& out, ShortRect box) {
    // The resampler reports through a host.
    ShellHostScope host(*this, true);
    ShellLayer layer(this, controlIndex, 0, 0);
    if (!layer.IsCheckedOut() || !layer.IsInitialized())
        return;
    const PixWorld& image = layer.GetPixWorld();
    if (!out.Size(box))
        return;
    if (image.Width() == box.right - box.left && image.Height() == box.bottom - box.top)
        out.Duplicate(image);
    else
        ResizePixMap(fHost, image, out, false, false);
}

void FilterShell::StartControlsCollapsed(bool collapsed) {
    if (collapsed)
        AEControl::ReplaceDefaultParamFlags(AEControl::GetDefaultParamFlags() |
                                            PF_ParamFlag_START_COLLAPSED);
    else
        AEControl::ReplaceDefaultParamFlags(0);
}

// ---- The host's camera ----

SInt32 FilterShell::GetAECamera() {
    if (xIsRunningAVX || !fInData)
        return 0;
    const PF_BasicSuite* basic = fInData->pica_basicP;
    if (!basic || !basic->AcquireSuite)
        return 0;
    const void* suite = nullptr;
    if (basic->AcquireSuite(kPFCameraSuite, 1, &suite) == 0 && suite && basic->ReleaseSuite)
        basic->ReleaseSuite(kPFCameraSuite, 1);
    return 0;
}

// ---- Drawing in the effect's window ----

HDC FilterShell::GetHDC() {
    if (xIsRunningAVX || !fExtra || !fInData || !fInData->utils ||
        !fInData->utils->get_platform_data)
        return nullptr;
    HWND window = nullptr;
    if (fInData->utils->get_platform_data(fInData->effect_ref, PF_PlatData_MAIN_WND, &window) !=
            0 ||
        !window)
        return nullptr;
    return GetDC(window);
}

void FilterShell::AEDrawLine(ShortPoint from, ShortPoint to, bool dotted, UInt8 red, UInt8 green,
                             UInt8 blue) {
    if (fCommand != PF_Cmd_EVENT || !fExtra)
        return;
    HDC dc = nullptr;
    if (GetEventDeviceContext(this, *static_cast<PF_EventExtra*>(fExtra), &dc) != 0 || !dc)
        return;
    HPEN pen = CreatePen(dotted ? PS_DOT : PS_SOLID, 0, RGB(red, green, blue));
    if (!pen)
        return;
    MoveToEx(dc, from.h, from.v, nullptr);
    HGDIOBJ previous = SelectObject(dc, pen);
    LineTo(dc, to.h, to.v);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

void FilterShell::DrawCrossHair(Vector2 point) {
    const SInt16 v = RoundToShort(point.y);
    const SInt16 h = RoundToShort(point.x);
    AEDrawLine(ShortPoint(SInt16(v - 5), h), ShortPoint(SInt16(v + 5), h), false, 255, 255, 255);
    AEDrawLine(ShortPoint(v, SInt16(h - 5)), ShortPoint(v, SInt16(h + 5)), false, 255, 255, 255);
}

void FilterShell::DrawSquare(Vector2 point, float halfSize) {
    const SInt16 top = RoundToShort(point.y - halfSize);
    const SInt16 bottom = RoundToShort(point.y + halfSize);
    const SInt16 left = RoundToShort(point.x - halfSize);
    const SInt16 right = RoundToShort(point.x + halfSize);
    const ShortPoint corners[5] = {ShortPoint(top, left), ShortPoint(top, right),
                                   ShortPoint(bottom, right), ShortPoint(bottom, left),
                                   ShortPoint(top, left)};
    for (int i = 0; i < 4; ++i)
        AEDrawLine(corners[i], corners[i + 1], false, 255, 255, 255);
}

ZKT_END_NAMESPACE
