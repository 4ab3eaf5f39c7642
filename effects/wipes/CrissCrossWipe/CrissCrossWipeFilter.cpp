/*
 * Builds the controls and parameter entries of a wipe made from two stripe sets, and gives the
 * shared wipe frame a factory for its renderer. The control table is made once at load and passed
 * to the base class, after which the constructor declares the entries. During a render,
 * RenderFrame gets the factory, which writes both sets' angles and seeds into the key frame before
 * it constructs the renderer on that same key frame. The two sets share one ID layout, the second
 * shifted by kStride.
 */
#include "CrissCrossWipeFilter.h"

#include "params/ParamDescription.h"
#include "render/wipes/CrissCrossWipeRenderer.h"
#include "shell/AEHost.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace CrissCrossWipeFilterNS {

namespace {

using namespace wipeframe;
using namespace wipebase;

enum : UInt32 {
    kDirection = 0x71005F,
    kCombine = 0x710083,
    kRelativeAngle = 0x710084,
    kRelativeRate = 0x710085,
};

// Type codes of the entries.
enum : UInt8 { kSlider = 0, kAngleType = 1, kPopup = 18 };

// Declared after the stripe entries, and only where an ID is still free. The relative angle starts
// at 90, so the two sets cross at right angles until that angle or the relative rate is changed.
const OwnEntry kOwn[] = {
    {kCombine, ParamDescriptor(0u, kPopup, true)},
    {kRelativeAngle,
     ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 90.0f, kAngleType, 0u, 0u, 0)},
    {kRelativeRate, ParamDescriptor(-10000.0f, 10000.0f, -720.0f, 720.0f, 0.0f, kSlider, 0)},
};

constexpr char kRandomize[] =
    "Off|Width|Position|Coherent Position|Position and Width|Coherent Pos and Width";

// One stripe set's group; the second set's IDs lie 0x1000 above the first's.
struct SetNames {
    const char *group, *width, *offset, *separation, *amount, *position, *randomWidth, *seed,
        *morph;
};

// Every ID moves by k * kStride, so the group row 0x710060 of the first set (k = 0) becomes
// 0x711060 for the second (k = 1). The row with the empty name ends the group the first row
// opened, so it has to stay last.
Rows StripeSet(UInt32 k, const SetNames& n) {
    const SInt32 o = SInt32(k * kStride);
    return {ValueRow(0x710060 + o, n.group, 2),
            ValueRow(SInt32(kWipeAmount) + o, n.width, 1),
            ValueRow(0x71006C + o, n.offset, 1),
            ValueRow(SInt32(kSeparation) + o, n.separation, 1),
            PopupRow(0x710064 + o, "Randomize", kRandomize),
            ValueRow(0x710065 + o, n.amount, 1),
            ValueRow(0x710066 + o, n.position, 1),
            ValueRow(0x710069 + o, n.randomWidth, 1),
            ValueRow(SInt32(kSeed) + o, n.seed, 1),
            ValueRow(SInt32(kMorphRate) + o, n.morph, 2),
            ValueRow(0x710061 + o, "", 2)};
}

// Filled by position: the texts must follow the field order of SetNames, or labels land on the
// wrong controls.
const SetNames kSet1 = {"Stripes 1",   "Stripe Width 1", "Stripe Offset 1", "Manual Separation 1",
                        "Amount 1",    "Position 1",     "Width 1",         "Seed 1",
                        "Morph Rate 1"};
const SetNames kSet2 = {"Stripes 2",   "Stripe Width 2", "Stripe Offset 2", "Manual Separation 2",
                        "Amount 2",    "Position 2",     "Width 2",         "Seed 2",
                        "Morph Rate 2"};

Rows MakeTable() {
    // "Stripe Count" cannot vary over time.
    constexpr SInt32 kFixedCount = kValueRowFlags | 0x2;
    const Rows head = {ValueRow(0x710001, "Wipe Center", 2),
                       ValueRow(kDirection, "Direction", 2),
                       ValueRow(kRotationRate, "Rotation Rate", 1),
                       ValueRow(kSoftness, "Softness", 1),
                       PopupRow(kCombine, "Combine", "Intersect|Union|Stripes 1|Stripes 2"),
                       ValueRow(kRelativeAngle, "Relative Angle", 2),
                       ValueRow(kRelativeRate, "Relative Rotation Rate", 1),
                       ValueRow(kMasterWidth, "Master Width", 1),
                       ValueRow(kMasterSeparation, "Master Separation", 1),
                       CheckboxRow(0x710087, "Fit Stripes to Image"),
                       ValueRow(kStripeCount, "Stripe Count 1", 0, kFixedCount),
                       ValueRow(kStripeCount + kStride, "Stripe Count 2", 0, kFixedCount)};
    return Join({HeadRows(kCrissCross.displayName), head, OutputRows(), StripeSet(0, kSet1),
                 StripeSet(1, kSet2), BorderRows(), AdditionalBorderRows(), InfluenceRows(),
                 TextureRows(), PostProcessRows(), CompositeRows()});
}

// Built when the library loads.
Rows gTable = MakeTable();

} // namespace

Rows& CrissCrossWipeFilter::Table() {
    return gTable;
}

// The own entries go in before the common ones. As they fill only free IDs, the reverse order
// would let a common entry win wherever both declare the same ID.
CrissCrossWipeFilter::CrissCrossWipeFilter() : WipeEffect(kCrissCross, gTable) {
    InitParameterMap(GetParamInfo());
    BaseWipeFilter::InitParameterMap(GetParamInfo(), kParameterMapFlags);
}

void CrissCrossWipeFilter::InitParameterMap(ParamDescription& description) {
    DeclareStripeEntries(description);
    DeclareAbsent(description, kOwn);
}

// Runs inside the renderer factory, once the render's key frame is in use. SetEdgeAngle comes
// first because the second set's angle is worked out from the kAngle value read after it.
void CrissCrossWipeFilter::SetStripeSets() {
    SetEdgeAngle(kDirection);
    // Key frame angles carry the opposite sign of the controls, so the value is negated on reading
    // and again on writing. With -30 stored, a relative angle of 90 and no rotation, first is 30
    // and the second set gets -120.
    const float first = -KeyValue(kAngle);
    float relative = GetParamFloat(SInt32(kRelativeAngle));
    relative = relative + ParameterIntegralToCurrentTimeInSeconds(SInt32(kRelativeRate));
    SetParam(kAngle + kStride, -(first + relative));
    SetStripeSeeds(0);
    SetStripeSeeds(kStride);
}

SInt32 CrissCrossWipeFilter::Render(PixWorld& source, PixWorld& destination) {
    Host* host = GetHost();
    KeyFrame* key = &GetKeyFrame();
    // The factory captures locals by reference, so it is usable only while this call runs.
    // Foreground, destination and influence are dereferenced and must not be null; texture,
    // background and composite are passed on as they come.
    auto make = [&](const RendererInputs& in) -> std::unique_ptr<WipeRenderer> {
        SetStripeSets();
        return std::make_unique<CrissCrossWipeRenderer>(host, key, *in.foreground, *in.destination,
                                                        *in.influence, in.texture, in.background,
                                                        in.composite);
    };
    return RenderFrame(source, destination, make, kWithStripeScaling);
}

} // namespace CrissCrossWipeFilterNS

ZKT_END_NAMESPACE
