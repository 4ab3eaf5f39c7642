// What the seven wipe transitions share over the wipe base: their identity
// constants, the row forms of their parameter tables and the blocks of rows
// every table holds, the controls built from a table, and the render around
// each one's renderer.
#pragma once

#include "controls/AEParamInfo.h"
#include "params/ParamDescription.h"
#include "params/ParamDescriptor.h"
#include "render/wipes/RadialWipeRenderer.h"
#include "shell/BaseWipeFilter.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

namespace wipeframe {

// One wipe's answers and constants.
struct Member {
    const char* displayName;
    SInt32 filterID;
    SInt16 paramCount;
    SInt16 nameStringID;
    SInt16 headerBitmap;
    // The class name the step timer reports under.
    const char* className;
    // Parameters integrated over time, ended by -1.
    const SInt32* checkOut;
};

extern const Member kLinear;
extern const Member kCrissCross;
extern const Member kMultiStretch;
extern const Member kMultiStripe;
extern const Member kRectangular;
extern const Member kRadial;
extern const Member kTextured;

// The stripe layout's seeds.
enum : UInt32 { kSeed = 0x710067, kMorphRate = 0x710068, kSecondSeed = 0x71006A };

// Host flags of the rows: value rows start collapsed, popup rows do not.
constexpr SInt32 kValueRowFlags = 0x20;
constexpr SInt32 kPercentDoneFlags = 0x100;

using Rows = std::vector<AEParamInfo>;

// A popup row: its items separated by '|'.
AEParamInfo PopupRow(SInt32 id, const char* name, const char* items);
// A checkbox row: two items, no label.
AEParamInfo CheckboxRow(SInt32 id, const char* name);
// A value row: a slider's decimals (2 for other kinds); its default is the
// dictionary's.
AEParamInfo ValueRow(SInt32 id, const char* name, SInt32 precision, SInt32 flags = kValueRowFlags);

// Rows 0 to 4: the input layer, the preset header, "Animation", "Percent
// Done" and "Invert Wipe".
Rows HeadRows(const char* headerName);
Rows OutputRows();
Rows BorderRows();
Rows AdditionalBorderRows();
Rows InfluenceRows();
Rows TextureRows();
Rows PostProcessRows();
Rows CompositeRows();
// The blocks one after another.
Rows Join(std::initializer_list<Rows> blocks);
// The pattern block of the radial wipes: "Pattern" with its 27 radial
// presets, "Pattern Amount" and the settings group, turned by "Pattern
// Rotation".
Rows RadialPatternRows();

// One entry a wipe declares before the base's.
struct OwnEntry {
    UInt32 id;
    ParamDescriptor descriptor;
};
// Descriptor forms of the wipes' own entries.
ParamDescriptor SliderEntry(float min, float max, float sliderMin, float sliderMax, float def);
ParamDescriptor AngleEntry(float def);
// Popups, checkboxes and group rows: a default and a type.
ParamDescriptor ValueEntry(UInt32 def, UInt8 type, bool animatable = true);
// Declares each entry the dictionary holds none for yet, so the first
// declaration of an ID wins.
void DeclareAbsent(ParamDescription& description, const OwnEntry* entries, size_t count);
template <size_t N>
void DeclareAbsent(ParamDescription& description, const OwnEntry (&entries)[N]) {
    DeclareAbsent(description, entries, N);
}

// The stripe entries the stripe wipes declare alike: width, offset,
// direction, the stripe layout and its randomness.
void DeclareStripeEntries(ParamDescription& description);

// The frame of one wipe: its answers from its member constants, its
// controls from its table and the render around its renderer. The table
// has member.paramCount rows.
class WipeEffect : public BaseWipeFilter {
public:
    WipeEffect(const Member& member, Rows& rows) : fMember(member), fRows(rows) {}

    const char* GetFilterName() const override { return fMember.displayName; }
    const char* GetPresetMatchName() const override { return fMember.displayName; }
    SInt16 GetNumberOfParams() const override { return fMember.paramCount; }
    SInt32 About(char* text) const override;
    SInt32 GetMyOutFlags() const override { return 4; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override { return 0; }
    SInt32 MapControlID(SInt16 index) override;
    const SInt32* GetCheckOutControls() const override { return fMember.checkOut; }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }
    bool UsesNewPCScheme() override { return true; }
    virtual SInt16 GetFilterNameStringID() const { return fMember.nameStringID; }

protected:
    // The base's frame with this wipe's step timer.
    SInt32 RenderFrame(const PixWorld& source, const PixWorld& destination,
                       const RendererFactory& make, UInt32 steps) {
        return RenderWipe(source, destination, make, steps, fMember.className);
    }
    // The edge's angle for the renderer: -(direction - 90 + the integral of
    // the rotation rate).
    void SetEdgeAngle(UInt32 directionID);
    // The shape's angle for the renderer, in place: -(the angle + 90 + the
    // integral of the rotation rate), summed at extended precision.
    void SetTurnedAngle();
    // The radial renderer over the frame's inputs; it takes no table.
    std::unique_ptr<WipeRenderer> MakeRadialRenderer(const RendererInputs& in,
                                                     RadialWipeRenderType type);
    // A stripe set's seeds for this render: "Seed" advanced by a tenth of
    // the integral of "Morph Rate", and the second seed 1000 above it.
    // offset picks the set (0x1000 apart).
    void SetStripeSeeds(UInt32 offset);

private:
    const Member& fMember;
    Rows& fRows;
};

} // namespace wipeframe

ZKT_END_NAMESPACE
