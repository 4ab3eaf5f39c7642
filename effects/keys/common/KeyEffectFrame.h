// What the key effects share around their key: the refinement and region
// controls that close their control list (post blur, gamma, alpha offset,
// choke, the region group, the gel colour), their values at render time,
// and the greying of dependent controls.
#pragma once

#include "EffectFrame.h"
#include "render/chooser/KeyRefinement.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// The closing controls from index first on: Post Blur, Gamma, Alpha
// Offset, Choke, the region group (Region of Interest, Region Top-Left,
// Region Bot-Right, Outside Region) and Gel Color at first + 10.
struct KeyTail {
    SInt32 first;

    SInt32 PostBlur() const { return first; }
    SInt32 Gamma() const { return first + 1; }
    SInt32 AlphaOffset() const { return first + 2; }
    SInt32 Choke() const { return first + 3; }
    SInt32 Region() const { return first + 5; }
    SInt32 TopLeft() const { return first + 6; }
    SInt32 BotRight() const { return first + 7; }
    SInt32 Outside() const { return first + 8; }
    SInt32 Gel() const { return first + 10; }

    // Builds the eleven controls; the region group's start is the last
    // control made with the start-collapsed flag.
    void Build(FilterShell& shell) const;
    // Gel Color is live for the gel outputs alone ("Gel", "Gel - Inv Alpha").
    void SuperviseGel(FilterShell& shell, Supervision& supervision, SInt32 outputChoice) const;
};

// A key slider on the 0..255 scale with one decimal (Similarity, Softness).
void BuildKeySlider(FilterShell& shell, SInt32 index, const char* name, float def);

// The key's area, in source pixels.
struct KeyArea {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    RegionOfInterest region = RegionOfInterest(0);
    bool clearOutside = true;
};
KeyArea ReadKeyArea(FilterShell& shell, const PixWorld& src, const KeyTail& tail);

// The refinement the tail's controls ask for, choking inside the area's
// corners.
KeyRefinement ReadKeyRefinement(FilterShell& shell, const PixWorld& src, const KeyTail& tail,
                                const KeyArea& area, AlphaOutputMode output);

// A colour control's value with 8 bits a channel, in the build's pixel.
EnginePixel KeyColour(FilterShell& shell, SInt32 index);

// The engine's output mode of an "Output" choice whose last item, at
// maskChoice, is "Mask Transparent Pixels"; the items before it are the
// engine's own.
AlphaOutputMode KeyOutputMode(SInt32 choice, SInt32 maskChoice);

// The controls of a matte effect's region pass.
struct RegionPass {
    SInt32 region, blend, viewMatte;
    // The region's mix also runs after a user stop.
    bool mixAfterStop;
};

// Runs render (true on a user stop) over the bounding rectangle of the
// region between the corners, mixes the region back and draws the matte when
// "View Matte" is on; answers the user-stop status or 0.
SInt32 RenderInRegion(FilterShell& shell, PixWorld& src, PixWorld& dst, const RegionPass& pass,
                      Vector2 topLeft, Vector2 bottomRight,
                      const std::function<bool(ShortRect&)>& render);

// Greys out control index unless enabled; its name stays.
void EnableWhen(FilterShell& shell, Supervision& supervision, SInt32 index, bool enabled);

// A key whose own controls are 2 to 7, Softness the last, before the
// closing controls at 8, numbered alike, with a seven-item "Output" among
// them (Linear Luma Key, Two Way Key). Each builds its rows up to Softness
// and draws its key; the shell, the supervision of the gel and the
// refinement after the key are shared.
class SevenOutputKey : public SuiteEffect<FilterShell> {
public:
    SevenOutputKey(const char* name, SInt16 nameStringID, SInt16 banner, SInt32 output)
        : SuiteEffect(name, kOwnIDs, kOwnCount, nameStringID), mName(name), mBanner(banner),
          mOutput(output) {}

    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }

    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override;
    SInt32 Render(PixWorld& src, PixWorld& dst) override;

protected:
    static constexpr SInt32 kSoftness = 7;
    static constexpr KeyTail kTail{8};

    // The rows from 2 to 6; the "Output" among them from BuildOutput.
    virtual void BuildKeyControls() = 0;
    void BuildOutput();
    virtual void SuperviseKey(Supervision&) {}
    // The key into dst, within the area.
    virtual void DrawKey(PixWorld& src, PixWorld& dst, const KeyArea& area) = 0;

private:
    static constexpr SInt32 kOwnIDs[] = {0,  1,  2, 3,  4,  5,  6,  7,  8, 17,
                                         18, 16, 9, 10, 11, 12, 13, 14, 15};
    static constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);

    const char* mName;
    SInt16 mBanner;
    SInt32 mOutput;
};

} // namespace effectframe

ZKT_END_NAMESPACE
