/*
 * Draws the input layer as a turning page through PageTurnRenderer, either once or as a run of
 * fading copies. Render reads the Trails value; for more than one copy it goes from the oldest
 * frame to the current one, loading the key frame of each, fading its opacity and renewing the
 * matrix before DrawPageTurnAtFrame. That method picks the front and back pictures, reusing those
 * of the current render or checking out the layers of another frame. The shell's key frame and
 * matrix carry the state between the two, so they must be ready before each draw.
 */
#include "PageTurnFilter.h"

#include "EffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "params/KeyFrame.h"
#include "render/distortions/PageTurnRenderer.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace PageTurnFilterNS {

namespace {

constexpr SInt32 kCollapsed = PF_ParamFlag_START_COLLAPSED;
constexpr SInt32 kNoChangeCheck = 0x100;
constexpr UInt32 kOpacityID = 0x03;
constexpr SInt16 kMemFull = -108;

// Held between key frames: the geometry the shell builds its matrix from,
// the opacity and the other shared parameters without a control here.
constexpr UInt32 kHeldIDs[] = {0x01, 0x02, 0x04, 0x05, 0x2A, 0x06,  0x08, 0x07, 0x13,
                               0x09, 0x0A, 0x12, 0x28, 0x29, 0x2ED, 0x1A, 0x18, 0x1B,
                               0x19, 0x03, 0x35, 0x36, 0x37, 0x0E,  0x0F, 0x11};

// The flags are a default shared by the control classes, so a setting lasts until the next call.
// Only the collapse bit is touched; other default flags keep their state.
void CollapseNext(bool on) {
    const SInt32 flags = AEControl::GetDefaultParamFlags();
    AEControl::SetDefaultParamFlags(on ? flags | kCollapsed : flags & ~kCollapsed);
}

AEFixSliderControl* Slider(SInt32 index, const char* name, SInt32 id, SInt32 flags = 0) {
    return new AEFixSliderControl(index, 1, name, id, 0, nullptr, nullptr, flags);
}

// Drops the key frame of a trails step on every way out.
class KeyFrameAtFrame {
public:
    // The destructor runs only once this constructor has finished, so each check-in is paired with
    // a checkout that succeeded.
    KeyFrameAtFrame(FilterShell& shell, SInt32 frame) : fShell(shell) {
        shell.CheckoutKeyframe(frame);
    }
    ~KeyFrameAtFrame() { fShell.CheckinKeyframe(); }
    KeyFrameAtFrame(const KeyFrameAtFrame&) = delete;
    KeyFrameAtFrame& operator=(const KeyFrameAtFrame&) = delete;

private:
    FilterShell& fShell;
};

} // namespace

const char* PageTurnFilter::GetFilterName() const {
    return kStrPageTurn;
}

SInt32 PageTurnFilter::About(char* text) const {
    return effectframe::About(text, kStrPageTurn);
}

UInt32 PageTurnFilter::GetMyVersion() const {
    return effectframe::kVersion;
}

// Trails, index 9, is the one control whose host ID differs from its index: it gets 10. An index
// outside the list gives 0, the same answer as the input layer.
SInt32 PageTurnFilter::MapControlID(SInt16 index) {
    if (index < 0 || index >= kControlCount)
        return 0;
    return index == kCtlTrails ? 10 : index;
}

void PageTurnFilter::InitParamObjects() {
    // A control that cannot be made ends the set-up; none reaches the list
    // as null.
    try {
        BuildControls();
    } catch (const std::bad_alloc&) {
        // The exception stops here and becomes an error status. Controls stored before the failure
        // stay in the list; later ones are not built.
        SetErrorStatus(kMemFull);
    }
}

void PageTurnFilter::BuildControls() {
    SetControl(kCtlInput, new AEInputLayerControl);
    AEControl::SetDefaultPrecision(1);
    CollapseNext(false);
    SetControl(kCtlHeader, new AEPresetHeaderControl(kCtlHeader, kStrPageTurn, 5028, 0, 0));
    SetControl(kCtlOffset, Slider(kCtlOffset, "Offset", 0x2F, kNoChangeCheck));
    CollapseNext(true);
    auto* direction = new AEReferenceAngleControl(kCtlDirection, 1, "Direction", 0x30, nullptr);
    direction->SetDefault(45.0f);
    SetControl(kCtlDirection, direction);
    CollapseNext(false);
    AEFixSliderControl* radius = Slider(kCtlFlapRadius, "Flap Radius", 0x2E);
    radius->SetDefault(25.0f);
    SetControl(kCtlFlapRadius, radius);
    SetControl(kCtlFlapOpacity, Slider(kCtlFlapOpacity, "Flap Opacity", 0x2D));
    CollapseNext(true);
    SetControl(kCtlLight, Slider(kCtlLight, "Light", 0x2B));
    SetControl(kCtlShadow, Slider(kCtlShadow, "Shadow", 0x2C));
    SetControl(kCtlAlternateBack,
               new AELayerControl(kCtlAlternateBack, "Alternate Back", 0, false));
    SetControl(kCtlTrails, Slider(kCtlTrails, "Trails", 0x15));
}

void PageTurnFilter::InitKeyFrame(KeyFrame* keyFrame) {
    for (UInt32 id : kHeldIDs)
        keyFrame->SetParameterInterpolation(id, 4);
}

SInt32 PageTurnFilter::Render(PixWorld&, PixWorld& destination) {
    // A damaged project may hold any value: the control's range bounds the
    // copies drawn.
    const float trails = std::clamp(effectframe::FloatValue(*this, kCtlTrails), 0.0f, kMaxTrails);
    // The negated test also sends a NaN to the single draw, because a comparison with NaN is
    // false.
    if (!(trails > 1.0f))
        return DrawPageTurnAtFrame(0, destination);
    fTrails = true;
    const SInt32 current = GetTickCount() / GetTimeStep();
    // The fraction shapes the fade but adds no copy. Trails of 3.5 gives n = 2, so three copies
    // are drawn, with opacity factors 1.5/3.5, 2.5/3.5 and 1. The newest is drawn last, over the
    // others.
    const SInt32 n = SInt32(trails - 1.0f);
    SInt32 answer = 0;
    for (SInt32 i = n; i >= 0; --i) {
        const SInt32 frame = current - i;
        // Near the start of the clip the frames before zero are skipped, so fewer copies appear.
        if (frame < 0 || answer != 0)
            continue;
        KeyFrameAtFrame atFrame(*this, frame);
        KeyFrame& keys = GetKeyFrame();
        keys.SetAssistParam(kOpacityID, keys.GetParam(kOpacityID) * (trails - float(i)) / trails);
        // The matrix must be rebuilt from the key frame just loaded, or this copy would keep the
        // geometry of the one before.
        ResetMatrix();
        answer = DrawPageTurnAtFrame(frame, destination);
    }
    return answer;
}

SInt32 PageTurnFilter::DrawPageTurnAtFrame(SInt32 frame, PixWorld& destination) {
    PixWorld front;
    // Declared outside the branches so that the layers outlive the draw at the end.
    std::unique_ptr<ShellLayer> back, input;
    bool hasBack = false;
    // The product is taken in 64 bits so that a large frame number cannot overflow. The frame at
    // the render's own time takes the other branch and its ready source.
    if (fTrails && SInt64(frame) * GetTimeStep() != GetTickCount()) {
        auto* alternate = dynamic_cast<AELayerControl*>(GetControl(kCtlAlternateBack));
        if (alternate) {
            alternate->CheckOut(frame);
            if (alternate->GetLayerDef().data) {
                back =
                    std::make_unique<ShellLayer>(this, alternate->GetLayerDef(), false, nullptr, 0);
                hasBack = true;
            }
        }
        AEControl* layer = GetControl(kCtlInput);
        if (layer)
            layer->CheckOut(frame);
        // An input without pixels at that frame (before or after its clip)
        // has no page to turn.
        if (!layer || !layer->GetParamDef().u.ld.data)
            return 0;
        input = std::make_unique<ShellLayer>(this, layer->GetParamDef().u.ld, false, nullptr, 0);
        front = input->GetPixWorldParam();
    } else {
        const PixWorld& source = GetEffectSource();
        back = std::make_unique<ShellLayer>(this, kCtlAlternateBack, SInt16(source.Height()),
                                            SInt16(source.Width()));
        hasBack = back->IsCheckedOut();
        front = source;
    }
    effectframe::WithEngineStatus(*this, [&] {
        PageTurnRenderer renderer(GetHost(), GetKeyFrame(), GetMatrix(false), destination);
        if (hasBack)
            renderer.DrawPageTurn(front, PageTurnRenderer::kUseAlpha, eFaceFlipNone,
                                  back->GetPixWorldParam(), PageTurnRenderer::kUseAlpha,
                                  eFaceFlipNone, nullptr, 1);
        else
            renderer.DrawPageTurn(front, PageTurnRenderer::kUseAlpha, eFaceFlipNone, nullptr);
    });
    return 0;
}

} // namespace PageTurnFilterNS

ZKT_END_NAMESPACE
