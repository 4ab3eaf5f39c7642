/*
 * Builds the controls that close a key's list, reads them back at render time, and holds the shell
 * shared by keys with seven outputs. In that shell, Render reads the area, lets the effect's
 * DrawKey write dst, then refines dst with the tail's values. RenderInRegion is a separate path
 * that runs a caller's render over a chooser's bounding rectangle and mixes the result with the
 * source. Controls are found by index throughout, so building, supervision and rendering must
 * agree on the numbering.
 */
#include "KeyEffectFrame.h"

#include "controls/AEPresetHeaderControl.h"
#include "render/chooser/PixelChooser.h"

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// Each index counts from first. With first = 8, Post Blur is 8, the region group runs from its
// start at 12 to its end at 17, and Gel Color is 18. The group's start and end have no accessor
// because no value is read from them.
void KeyTail::Build(FilterShell& shell) const {
    shell.SetControl(PostBlur(), new AEFixSliderControl(PostBlur(), 1, "Post Blur", 116, 0, nullptr,
                                                        nullptr, 0));
    shell.SetControl(Gamma(), new AECustomFixSliderControl(Gamma(), "Gamma", 0, 100, 0, 5, 1, 2,
                                                           nullptr, nullptr, 0, false));
    shell.SetControl(AlphaOffset(),
                     new AECustomFixSliderControl(AlphaOffset(), "Alpha Offset", -255, 255, -255,
                                                  255, 0, 1, nullptr, nullptr, 0, false));
    // The slider normally covers -20 to 20 within the full -200 to 200. When values cannot leave
    // the slider's range it covers -100 to 100, or stronger chokes could not be reached.
    const float chokeMax = ValuesLimitedToSliderRange() ? 100.0f : 20.0f;
    const float chokeMin = ValuesLimitedToSliderRange() ? -100.0f : -20.0f;
    shell.SetControl(Choke(),
                     new AECustomFixSliderControl(Choke(), "Choke", -200, 200, chokeMin, chokeMax,
                                                  0, 1, nullptr, nullptr, 0, false));
    FilterShell::StartControlsCollapsed(true);
    shell.SetControl(first + 4, new AEGroupStartControl(first + 4, "__ Region __"));
    // The flag is static, not held by this shell, so it is cleared at once; otherwise controls
    // made later would start collapsed too.
    FilterShell::StartControlsCollapsed(false);
    // The 5 is the number of items in the string, so the two change together. ReadKeyArea casts
    // the choice straight to RegionOfInterest, which ties the item order to that enum.
    shell.SetControl(Region(), new AEPopupControl(Region(), 1, "Region of Interest",
                                                  "Inside Rectangle|Outside Rectangle|Inside "
                                                  "Oval|Outside Oval|All",
                                                  5, 1, -1));
    shell.SetControl(TopLeft(), new AEPointControl(TopLeft(), 1, "Region Top-Left", 694, 695, 0,
                                                   nullptr, nullptr, 0));
    shell.SetControl(BotRight(), new AEPointControl(BotRight(), 1, "Region Bot-Right", 696, 697, 0,
                                                    nullptr, nullptr, 0));
    shell.SetControl(Outside(),
                     new AEPopupControl(Outside(), 1, "Outside Region",
                                        "Make Transparent|Use Existing Alpha", 2, 1, -1));
    shell.SetControl(first + 9, new AEGroupEndControl(first + 9));
    shell.SetControl(Gel(), new AEColorControl(Gel(), 1, "Gel Color", 115));
}

void KeyTail::SuperviseGel(FilterShell& shell, Supervision& supervision,
                           SInt32 outputChoice) const {
    // Choices count from 0, so 4 and 5 are the fifth and sixth items of the Output popup.
    EnableWhen(shell, supervision, Gel(), outputChoice == 4 || outputChoice == 5);
}

void BuildKeySlider(FilterShell& shell, SInt32 index, const char* name, float def) {
    shell.SetControl(index, new AECustomFixSliderControl(index, name, 0, 255, 0, 255, def, 1,
                                                         nullptr, nullptr, 0, false));
}

// Scales the corner points, held as fractions of the frame, to pixels: an x of 0.25 in a source
// 1920 wide gives 480. A corner whose control is absent or of another type stays at 0, 0.
KeyArea ReadKeyArea(FilterShell& shell, const PixWorld& src, const KeyTail& tail) {
    KeyArea a;
    const float width = float(src.Width()), height = float(src.Height());
    if (const auto* p = dynamic_cast<const AEPointControl*>(shell.GetControl(tail.TopLeft()))) {
        a.x1 = p->GetFloatX() * width;
        a.y1 = p->GetFloatY() * height;
    }
    if (const auto* p = dynamic_cast<const AEPointControl*>(shell.GetControl(tail.BotRight()))) {
        a.x2 = p->GetFloatX() * width;
        a.y2 = p->GetFloatY() * height;
    }
    a.region = RegionOfInterest(Choice(shell, tail.Region()));
    a.clearOutside = Choice(shell, tail.Outside()) == 0;
    return a;
}

// Takes only the corners from the area. The region kind and the outside choice are not carried
// over, since DrawKey has already received them.
KeyRefinement ReadKeyRefinement(FilterShell& shell, const PixWorld& src, const KeyTail& tail,
                                const KeyArea& area, AlphaOutputMode output) {
    KeyRefinement r;
    r.postBlur = FloatValue(shell, tail.PostBlur());
    r.blurWidth = src.Width();
    r.gamma = FloatValue(shell, tail.Gamma());
    r.alphaOffset = FloatValue(shell, tail.AlphaOffset());
    r.choke = FloatValue(shell, tail.Choke());
    r.chokeArea = KeyCornerRect(area.x1, area.y1, area.x2, area.y2);
    r.output = output;
    r.gel = KeyColour(shell, tail.Gel());
    return r;
}

// An absent control, or one that is not a colour control, yields a default pixel instead of
// failing.
EnginePixel KeyColour(FilterShell& shell, SInt32 index) {
    const auto* colour = dynamic_cast<const AEColorControl*>(shell.GetControl(index));
    if (!colour)
        return EnginePixel();
    return EnginePixel(Pix32(colour->GetColorValue()));
}

AlphaOutputMode KeyOutputMode(SInt32 choice, SInt32 maskChoice) {
    // With maskChoice 6, choices 0 to 5 are cast unchanged, so their popup order must match the
    // enum, while 6 and above become the mask mode.
    return choice >= maskChoice ? eOutputMaskTransparent : AlphaOutputMode(choice);
}

void EnableWhen(FilterShell& shell, Supervision& supervision, SInt32 index, bool enabled) {
    if (enabled)
        shell.EnableControl(index, supervision.Copies(), supervision.Suite(), nullptr);
    else
        shell.DisableControl(index, supervision.Copies(), supervision.Suite(), false);
}

// The chooser is set up and its rectangle taken before render runs, because render receives that
// rectangle and may change it. A stop is reported as 517 even if the mix and the matte drawing
// still follow it.
SInt32 RenderInRegion(FilterShell& shell, PixWorld& src, PixWorld& dst, const RegionPass& pass,
                      Vector2 topLeft, Vector2 bottomRight,
                      const std::function<bool(ShortRect&)>& render) {
    constexpr SInt32 kUserStopped = 517;
    SInt32 result = 0;
    const auto region = RegionOfInterest(Choice(shell, pass.region));
    RegionChooser chooser(false, region, topLeft, bottomRight, FloatValue(shell, pass.blend), src);
    ShortRect rect(0, 0, 0, 0);
    chooser.GetBoundingRectangle(rect);
    WithEngineStatus(shell, [&] {
        if (render(rect))
            result = kUserStopped;
        // After a stop the mix is skipped unless the pass asks for it, which leaves dst as render
        // left it.
        if (result == 0 || pass.mixAfterStop)
            chooser.MixPixMaps(src, dst);
    });
    // Comes after the mix so that the matte is drawn from the final alpha. It does not depend on
    // result, so it also happens after a stop.
    const AEControl* view = shell.GetControl(pass.viewMatte);
    if (view && view->GetBooleanValue())
        dst.DrawMaskAE(0);
    return result;
}

// Fills the indices in order: 0 and 1 here, 2 to 6 by the derived key, 7 for Softness, and 8 to 18
// by the tail.
void SevenOutputKey::InitParamObjects() {
    StartControlsCollapsed(false);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, mName, mBanner, 0, 0));
    AEControl::CollapseControls(true);
    BuildKeyControls();
    BuildKeySlider(*this, kSoftness, "Softness", 5);
    kTail.Build(*this);
}

void SevenOutputKey::BuildOutput() {
    // Other code relies on this item order: SuperviseGel tests for 4 and 5, and Render passes 6 as
    // the position of the last item.
    SetControl(mOutput, new AEPopupControl(mOutput, "Output",
                                           "Composite|Composite - Inv Alpha|Show Matte|Show "
                                           "Invert Matte|Gel|Gel - Inv Alpha|Mask Transparent "
                                           "Pixels",
                                           7, 1, -1, true));
}

SInt32 SevenOutputKey::HandleUserChangedSupervisorParameter() {
    Supervision supervision(*this);
    // Without the suite no control can be updated, so this leaves before either supervision step
    // uses it.
    if (!supervision.Suite())
        return 0;
    SuperviseKey(supervision);
    kTail.SuperviseGel(*this, supervision, Choice(*this, mOutput));
    return supervision.Result();
}

// The order matters: RefineKey works on what DrawKey left in dst, and its status becomes the
// result of the render.
SInt32 SevenOutputKey::Render(PixWorld& src, PixWorld& dst) {
    const KeyArea area = ReadKeyArea(*this, src, kTail);
    DrawKey(src, dst, area);
    const AlphaOutputMode output = KeyOutputMode(Choice(*this, mOutput), 6);
    return RefineKey(GetHost(), dst, ReadKeyRefinement(*this, src, kTail, area, output));
}

} // namespace effectframe

ZKT_END_NAMESPACE
