/*
 * Draws a circle or ellipse by running the shared wipe frame around the radial renderer. The table
 * built at load time gives the controls their order, and the constructor declares this wipe's one
 * entry ahead of the base's. On a render the factory turns the stretch angle to the current time
 * before it makes the renderer.
 */
#include "RadialWipeFilter.h"

#include "params/ParamDescription.h"

ZKT_BEGIN_NAMESPACE

namespace RadialWipeFilterNS {

namespace {

using namespace wipeframe;
using namespace wipebase;

const OwnEntry kOwn[] = {{0x71000F, ValueEntry(1, 18)}};

Rows MakeTable() {
    const Rows own = {ValueRow(0x710001, "Center", 2),
                      ValueRow(radialparams::kRadius, "Radius", 1),
                      CheckboxRow(radialparams::kScaleToRadius, "Scale Others to Radius"),
                      ValueRow(kSoftness, "Softness", 1),
                      ValueRow(0x71005C, "Stretch", 2),
                      ValueRow(radialparams::kStretch, "Stretch", 1),
                      ValueRow(kAngle, "Stretch Angle", 2),
                      ValueRow(kRotationRate, "Rotation Rate", 2),
                      ValueRow(0x71005D, "", 2)};
    // kRadial is built from constants alone, so its name can already be read while this table is
    // set up during static initialization.
    return Join({HeadRows(kRadial.displayName), own, OutputRows(), BorderRows(),
                 AdditionalBorderRows(), RadialPatternRows(), InfluenceRows(), TextureRows(),
                 PostProcessRows(), CompositeRows()});
}

// Built when the library loads.
Rows gTable = MakeTable();

} // namespace

Rows& RadialWipeFilter::Table() {
    return gTable;
}

RadialWipeFilter::RadialWipeFilter() : WipeEffect(kRadial, gTable) {
    InitParameterMap(GetParamInfo());
    BaseWipeFilter::InitParameterMap(GetParamInfo(), kParameterMapFlags);
}

void RadialWipeFilter::InitParameterMap(ParamDescription& description) {
    DeclareAbsent(description, kOwn);
}

SInt32 RadialWipeFilter::Render(PixWorld& source, PixWorld& destination) {
    auto make = [this](const RendererInputs& in) {
        SetTurnedAngle();
        return MakeRadialRenderer(in, kRadialEllipse);
    };
    // This table holds the pattern rows, so the frame gets this flag where the rectangular and
    // stripe wipes pass 0.
    return RenderFrame(source, destination, make, kWithPatternPresets);
}

} // namespace RadialWipeFilterNS

ZKT_END_NAMESPACE
