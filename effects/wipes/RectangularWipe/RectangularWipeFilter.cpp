/*
 * Draws a turning rectangle with one of two renderers behind the shared wipe frame. The
 * constructor declares the wipe's entries and then the base's, and the static table lays out the
 * controls. On a render the factory first turns the angle, then ChooseDrawing picks between the
 * rectangular renderer and two square forms of the radial one, so the turned angle applies
 * whichever is built.
 */
#include "RectangularWipeFilter.h"

#include "jobs/LensFlareTestParms.h"
#include "params/ParamDescription.h"
#include "render/wipes/RectangularWipeRenderer.h"
#include "shell/AEHost.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace RectangularWipeFilterNS {

namespace {

using namespace wipeframe;
using namespace wipebase;

enum : UInt32 { kDistortion = 0x710058 };

enum : UInt8 { kCheckbox = 17, kPopup = 18 };

const OwnEntry kOwn[] = {
    {0x71000A, ValueEntry(0, kPopup)},
    {0x71000F, ValueEntry(1, kPopup)},
    {radialparams::kScaleAspect, ValueEntry(1, kCheckbox, false)},
    {kDistortion, ValueEntry(0, kPopup)},
};

Rows MakeTable() {
    const Rows own = {ValueRow(0x710001, "Center", 2),
                      ValueRow(kWipeAmount, "Width", 1),
                      ValueRow(kSoftness, "Softness", 1),
                      ValueRow(radialparams::kStretch, "Aspect", 1),
                      CheckboxRow(radialparams::kScaleAspect, "Scale Aspect to Image"),
                      ValueRow(kAngle, "Rotation", 2),
                      ValueRow(kRotationRate, "Rotation Rate", 2),
                      PopupRow(kDistortion, "Distortion", "None|Semi-Elliptical")};
    return Join({HeadRows(kRectangular.displayName), own, OutputRows(), BorderRows(),
                 AdditionalBorderRows(), InfluenceRows(), TextureRows(), PostProcessRows(),
                 CompositeRows()});
}

// Built when the library loads.
Rows gTable = MakeTable();

} // namespace

Rows& RectangularWipeFilter::Table() {
    return gTable;
}

RectangularWipeFilter::RectangularWipeFilter() : WipeEffect(kRectangular, gTable) {
    InitParameterMap(GetParamInfo());
    BaseWipeFilter::InitParameterMap(GetParamInfo(), kParameterMapFlags);
}

void RectangularWipeFilter::InitParameterMap(ParamDescription& description) {
    DeclareAbsent(description, kOwn);
}

// Only the low byte of the option counts, so 257 is taken as 1. With the test switch at 0, option
// 0 gives kRectangular and option 1 gives kRadialSemiElliptical. With the switch nonzero the
// rectangular renderer is not used: option 0 gives kRadialSquare, and another value gives the
// semi-elliptical form.
RectangleDrawing RectangularWipeFilter::ChooseDrawing(UInt32 distortion, SInt32 testSwitch) {
    const UInt8 d = UInt8(distortion);
    if (d != 1 && testSwitch == 0)
        return RectangleDrawing::kRectangular;
    return d != 0 ? RectangleDrawing::kRadialSemiElliptical : RectangleDrawing::kRadialSquare;
}

SInt32 RectangularWipeFilter::Render(PixWorld& source, PixWorld& destination) {
    // The return type is spelled out because the branches return different pointer types, which a
    // lambda could not deduce to one. The test switch is read on each call, so changing it takes
    // effect at the next renderer made.
    auto make = [this](const RendererInputs& in) -> std::unique_ptr<WipeRenderer> {
        SetTurnedAngle();
        switch (ChooseDrawing(GetOption(kDistortion), gLensFlareTestParms[3].load())) {
        case RectangleDrawing::kRadialSemiElliptical:
            return MakeRadialRenderer(in, kRadialSquareAspect);
        case RectangleDrawing::kRadialSquare:
            return MakeRadialRenderer(in, kRadialSquare);
        default:
            return std::make_unique<RectangularWipeRenderer>(
                GetHost(), &GetKeyFrame(), *in.foreground, *in.destination, *in.influence,
                in.texture, nullptr, in.background, in.composite);
        }
    };
    return RenderFrame(source, destination, make, 0);
}

} // namespace RectangularWipeFilterNS

ZKT_END_NAMESPACE
