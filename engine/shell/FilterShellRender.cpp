// The RENDER command: host worlds as engine images, the keyframe of the
// current time (and of other times, for effects that look there), the
// effect's render and the write-back of a foreign depth.
#include "AEHost.h"
#include "FilterShell.h"
#include "FrameSizedSource.h"
#include "ShellLayer.h"
#include "controls/AEControl.h"
#include "params/KeyFrame.h"
#include "platform/AlertBox.h"
#include "platform/XIImageAE.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kOutOfMemory = 4;
constexpr SInt32 kUserAbort = kEffectErrInterruptCancel;
const char kDeepWarning[] = "VKF Warning: Cannot process 16-bit color.  Processing in 8-bit color.";

bool HasPixels(const PixWorld& image) {
    return image.BaseAddress() != nullptr;
}

constexpr uint16_t kHoldInterpolation = 4;

void HoldControlIDs(KeyFrame& keyFrame, const AEControl& control) {
    if (control.GetParamID_1() != -1)
        keyFrame.SetParameterInterpolation(static_cast<uint32_t>(control.GetParamID_1()),
                                           kHoldInterpolation);
    if (control.GetParamID_2() != -1)
        keyFrame.SetParameterInterpolation(static_cast<uint32_t>(control.GetParamID_2()),
                                           kHoldInterpolation);
}

} // namespace

SInt32 FilterShell::DoRender() {
    // The host and the layers live on this frame: the shell forgets them on
    // every way out, also when the effect's render throws.
    struct Release {
        FilterShell& shell;
        ~Release() {
            shell.fHost = nullptr;
            shell.fSourceLayer = nullptr;
            shell.fOutputLayer = nullptr;
        }
    };
    const ShellFillPixel fill = {};
    const bool deepOutput = fOutput && (fOutput->world_flags & PF_WorldFlag_DEEP) != 0;
    bool foreign = false;
    if (fOutput) {
#if ZKT_IS_16BIT
        foreign = !deepOutput;
#else
        if (deepOutput) {
            foreign = true;
            if (xIsRunningAVX)
                PostHostWarningAlert(kWarningAlert, kDeepWarning);
            else
                ErrorMessage(kDeepWarning, 0);
        }
#endif
    }
    // A fill the shell makes itself waits for the host, whose queue takes
    // its rows in bands; the host program's own fill comes first as ever.
#if ZKT_IS_16BIT
    const bool ownFill = true;
#else
    const bool ownFill = xIsRunningAVX;
#endif
    // The host comes first: its queue takes the rows of the output's fill
    // and of the layers' copies and depth conversions.
    AEHost host(this);
    const Release release{*this};
    fHost = &host;
    const bool fillOutput = fOutput && !foreign && NeedsTransparentDestImage();
    if (fillOutput && !ownFill)
        Fill(&fill, fOutput, nullptr);

    PF_LayerDef noWorld = {};
    ShellLayer output(this, fOutput ? *fOutput : noWorld, false, foreign ? &fill : nullptr, 0);
    fOutputLayer = &output;

    std::unique_ptr<ShellLayer> sourceLayer;
    std::unique_ptr<PixWorld> transparent;
    PixWorld* source = nullptr;
    if (IsGeneratorType()) {
        transparent = std::make_unique<PixWorld>(output.GetPixWorld().Box());
        if (HasPixels(*transparent))
            transparent->Fill(output.GetPixWorld().Box(), EnginePixel(Pix32(0, 0, 0, 0)));
        source = transparent.get();
        fSourceLayer = &output;
    } else {
        PF_LayerDef inputWorld = {};
        if (fParams && fParams[0])
            inputWorld = fParams[0]->u.ld;
        sourceLayer = std::make_unique<ShellLayer>(this, inputWorld, false, nullptr, 0);
        source = &sourceLayer->GetPixWorld();
        fSourceLayer = sourceLayer.get();
    }

    // The controls are made as ever, with no host yet.
    fHost = nullptr;
    PrepareParams();
    host.SetDestination(output.GetPixWorld());
    fHost = &host;
    if (fillOutput && ownFill)
        Fill(&fill, fOutput, nullptr);
    DoInitKeyFrame();

    SInt32 result = 0;
    PixWorld& destination = output.GetPixWorld();
    // Without a frame set-up the output has the input's size, and effects
    // read the input pixel for pixel over it: an input the host hands at
    // another size comes scaled to the output.
    std::unique_ptr<ShellLayer> sizedSource;
    if (!IsGeneratorType() && !HasFrameSetup() && HasPixels(*source) && HasPixels(destination) &&
        (source->Width() != destination.Width() || source->Height() != destination.Height())) {
        source = SourceAtFrameSize(*this, *source, destination, sizedSource);
        if (source == nullptr)
            return GetErrorStatus();
        fSourceLayer = sizedSource.get();
    }
    if (!HasPixels(*source) || !HasPixels(destination)) {
        result = kOutOfMemory;
    } else {
        if (HasMotionTracker() && RenderMotionTracker(*source, destination, nullptr, 0))
            result = 0;
        else
            result = Render(*source, destination);
        if (foreign && fOutput) {
            XIImageAE image(fOutput, false);
            PixWorld hostImage(&image);
            // Converted to the host's depth in bands.
            hostImage.Duplicate(destination, &host);
        }
        if (result == 0 && host.ProgressReport(0, 0))
            result = kUserAbort;
        if ((static_cast<UInt32>(result) & 0xFFFFu) != 0)
            fErrorStatus = static_cast<SInt16>(result);
    }

    return result;
}

void FilterShell::DoInitKeyFrame() {
    if (!fHost)
        return;
    fKeyFrame = std::make_unique<KeyFrame>(fHost);
    fKeyFrame->ConvertTime();
    for (SInt32 i = 0; i < GetNumberOfParams(); ++i) {
        AEControl* control = GetControl(i);
        if (!control || !control->IsValidControl())
            continue;
        HoldControlIDs(*fKeyFrame, *control);
        control->SetKeyFrameParam(fKeyFrame.get());
    }
    InitKeyFrame(fKeyFrame.get());
}

// ---- Keyframes at other times ----

void FilterShell::CheckoutKeyframe(SInt32 frames) {
    if (!fHost)
        return;
    fRegisteredParamCount = 0;
    fCheckedOutKeyFrame = std::make_unique<KeyFrame>(fHost);
    KeyFrame& keyFrame = *fCheckedOutKeyFrame;
    keyFrame.ConvertTime();
    for (SInt32 i = 0; i < GetNumberOfParams(); ++i) {
        AEControl* control = GetControl(i);
        if (!control || !control->IsValidControl())
            continue;
        if (AutoCheckoutLayers() || control->GetParamType() != PF_Param_LAYER) {
            control->CheckOut(frames);
            HoldControlIDs(keyFrame, *control);
        }
        control->SetKeyFrameParam(&keyFrame);
    }
    InitKeyFrame(&keyFrame);
}

void FilterShell::CheckoutKeyframeAbsoluteTime(float seconds) {
    if (!fHost)
        return;
    fCheckedOutKeyFrame = std::make_unique<KeyFrame>(fHost);
    KeyFrame& keyFrame = *fCheckedOutKeyFrame;
    keyFrame.ConvertTime();
    const float time = CorrectTimeForFCPFieldBug(seconds);
    for (SInt32 i = 0; i < GetNumberOfParams(); ++i) {
        AEControl* control = GetControl(i);
        if (!control || !control->IsValidControl())
            continue;
        if (AutoCheckoutLayers() || control->GetParamType() != PF_Param_LAYER)
            HoldControlIDs(keyFrame, *control);
        control->SetKeyFrameParamAtTime(&keyFrame, time);
    }
    InitKeyFrame(&keyFrame);
}

SInt32 FilterShell::Render(PixWorld&, PixWorld&) {
    if (xIsRunningAVX || !fParams || !fParams[0] || !fOutput)
        return 0;
    // When the output is a working world of the engine's depth, that world
    // is what reaches the host, so the copy goes there.
    PF_LayerDef* target = fOutput;
    if (fOutputLayer && fOutputLayer->OwnsWorkingWorld() && fOutputLayer->ShownWorld())
        target = fOutputLayer->ShownWorld();
    Copy(&fParams[0]->u.ld, target, nullptr, nullptr);
    return 0;
}

ZKT_END_NAMESPACE
