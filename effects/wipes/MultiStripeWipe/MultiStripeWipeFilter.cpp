/*
 * Draws parallel stripes by running the shared wipe frame around a linear renderer in its stripes
 * mode. A static table of rows describes the controls, and the constructor fills the parameter
 * dictionary that holds their defaults. On a render the frame is handed a factory, which first
 * overwrites the angle and seed parameters with their values for the current time and then builds
 * the renderer over the same key frame.
 */
#include "MultiStripeWipeFilter.h"

#include "render/wipes/LinearWipeRenderer.h"
#include "shell/AEHost.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace MultiStripeWipeFilterNS {

namespace {

using namespace wipeframe;
using namespace wipebase;

enum : UInt32 { kDirection = 0x71005F };

Rows MakeTable() {
    // The "Output" row is placed among the wipe's own rows here, so the Join below leaves
    // OutputRows() out; adding it there would list the same ID twice.
    const Rows own = {
        ValueRow(kWipeAmount, "Stripe Width", 1), ValueRow(0x710001, "Wipe Center", 2),
        // The count cannot vary over time.
        ValueRow(kStripeCount, "Stripe Count", 0, kValueRowFlags | 0x2),
        ValueRow(kDirection, "Direction", 2), ValueRow(kRotationRate, "Rotation Rate", 2),
        ValueRow(kSoftness, "Softness", 1), ValueRow(0x71006C, "Stripe Offset", 1),
        CheckboxRow(0x710087, "Fit Stripes to Image"),
        ValueRow(kSeparation, "Manual Separation", 1), OutputRows().front(),
        ValueRow(0x710060, "Randomize Stripes", 2),
        PopupRow(0x710064, "Randomize",
                 "Off|Width|Position|Coherent Position|Position and Width|Coherent Pos and Width"),
        ValueRow(0x710065, "Amount", 1), ValueRow(0x710066, "Position", 1),
        ValueRow(0x710069, "Width", 1), ValueRow(kSeed, "Seed", 1),
        ValueRow(kMorphRate, "Morph Rate", 2), ValueRow(0x710061, "", 2)};
    return Join({HeadRows(kMultiStripe.displayName), own, BorderRows(), AdditionalBorderRows(),
                 InfluenceRows(), TextureRows(), PostProcessRows(), CompositeRows()});
}

// Built when the library loads.
Rows gTable = MakeTable();

} // namespace

Rows& MultiStripeWipeFilter::Table() {
    return gTable;
}

MultiStripeWipeFilter::MultiStripeWipeFilter() : WipeEffect(kMultiStripe, gTable) {
    // Own entries go in first: DeclareAbsent skips an ID that is already present, so with the
    // calls swapped the base's entry would win wherever both declare one.
    InitParameterMap(GetParamInfo());
    BaseWipeFilter::InitParameterMap(GetParamInfo(), kParameterMapFlags);
}

void MultiStripeWipeFilter::InitParameterMap(ParamDescription& description) {
    DeclareStripeEntries(description);
}

void MultiStripeWipeFilter::SetStripes() {
    SetEdgeAngle(kDirection);
    SetStripeSeeds(0);
}

SInt32 MultiStripeWipeFilter::Render(PixWorld& source, PixWorld& destination) {
    Host* host = GetHost();
    KeyFrame* key = &GetKeyFrame();
    auto make = [&](const RendererInputs& in) -> std::unique_ptr<WipeRenderer> {
        SetStripes();
        return std::make_unique<LinearWipeRenderer>(
            host, key, *in.foreground, *in.destination, *in.influence, in.texture, nullptr,
            in.background, in.composite, kLinearWipeStripes, 0);
    };
    return RenderFrame(source, destination, make, 0);
}

} // namespace MultiStripeWipeFilterNS

ZKT_END_NAMESPACE
