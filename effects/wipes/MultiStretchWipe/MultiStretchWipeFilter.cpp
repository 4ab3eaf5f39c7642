/*
 * Sets up a radial wipe whose ellipse can be pulled further by three "taffy" stretches, with
 * master controls over them all. The table is built at load and handed to the base class, and the
 * constructor then declares the entries. At render time the factory given to RenderFrame first
 * folds the master stretch, master rotation and rotation rates into the key frame through
 * SetStretchKeyframeValues, then asks for the shared radial renderer in its ellipse form. That
 * renderer thus gets finished angles and stretches.
 */
#include "MultiStretchWipeFilter.h"

#include "params/ParamDescription.h"

ZKT_BEGIN_NAMESPACE

namespace MultiStretchWipeFilterNS {

namespace {

using namespace wipeframe;
using namespace wipebase;

enum : UInt32 {
    kRadialFlags = 0x71002F,
    kStretchMaster = 0x710030,
    kMasterRotation = 0x710031,
    kMasterRotationRate = 0x710032,
    kTaffyRotationRate = 0x710036,
    kTaffyGroup = 0x710055,
    kTaffyGroupEnd = 0x710056,
    // A count, not an ID. It sizes the name table, bounds both loops and is the default of
    // kTaffyCount; raising it also calls for more names and entries.
    kTaffies = 3
};

enum : UInt8 { kPopup = 18, kGroupStart = 23, kGroupEnd = 24 };

using radialparams::kStretch;
using radialparams::kTaffiness;
using radialparams::kTaffyAngle;
using radialparams::kTaffyCount;
using radialparams::kTaffyStretch;

// The taffies' IDs lie kStride apart. The third one's stretch defaults to 0, and since the master
// multiplies it, it stays 0 at any master setting until the user changes it.
const OwnEntry kOwn[] = {
    {0x71000F, ValueEntry(1, kPopup)},
    {kStretch, SliderEntry(1, 10000, 1, 500, 130)},
    {kRotationRate, SliderEntry(-10000, 10000, -720, 720, 0)},
    {kAngle, AngleEntry(90)},
    {kTaffyStretch, SliderEntry(-10000, 10000, -300, 300, 25)},
    {kTaffyStretch + kStride, SliderEntry(-10000, 10000, -300, 300, -60)},
    {kTaffyStretch + 2 * kStride, SliderEntry(-10000, 10000, -300, 300, 0)},
    {kTaffyRotationRate, SliderEntry(-10000, 10000, -720, 720, 0)},
    {kTaffyAngle, AngleEntry(90)},
    {kTaffyAngle + kStride, AngleEntry(135)},
    {kTaffyAngle + 2 * kStride, AngleEntry(180)},
    {kStretchMaster, SliderEntry(0, 10000, 0, 500, 100)},
    {kMasterRotationRate, SliderEntry(-10000, 10000, -720, 720, 0)},
    {kMasterRotation, AngleEntry(90)},
    {kTaffiness, SliderEntry(-10000, 10000, 0, 500, 100)},
    {kTaffyCount, ValueEntry(kTaffies, kPopup)},
    {kTaffyGroup, ValueEntry(0, kGroupStart, false)},
    {kTaffyGroupEnd, ValueEntry(0, kGroupEnd, false)},
};

Rows MakeTable() {
    Rows own = {ValueRow(0x710001, "Center", 2),
                ValueRow(radialparams::kRadius, "Radius", 1),
                ValueRow(kSoftness, "Softness", 1),
                ValueRow(kStretchMaster, "Stretch Master", 1),
                ValueRow(kMasterRotation, "Master Rotation", 2),
                ValueRow(kMasterRotationRate, "Master Rot. Rate", 2),
                ValueRow(kStretch, "Ellipse Stretch", 1),
                ValueRow(kAngle, "Ellipse Angle", 2),
                ValueRow(kRotationRate, "Ellipse Rot. Rate", 2),
                ValueRow(kTaffiness, "Taffiness", 1),
                ValueRow(kTaffyGroup, "Taffy Stretch", 2)};
    // The names' texts live as long as the table.
    static const char* const kNames[kTaffies][3] = {
        {"Taffy Stretch 1", "Taffy 1 Angle", "Taffy 1 Rot. Rate"},
        {"Taffy Stretch 2", "Taffy 2 Angle", "Taffy 2 Rot. Rate"},
        {"Taffy Stretch 3", "Taffy 3 Angle", "Taffy 3 Rot. Rate"}};
    // Each pass adds stretch, angle and rate for one taffy, shifting the IDs by n * kStride: 0,
    // 0x1000 and 0x2000.
    for (UInt32 n = 0; n < kTaffies; ++n) {
        const UInt32 o = n * kStride;
        own.push_back(ValueRow(SInt32(kTaffyStretch + o), kNames[n][0], 1));
        own.push_back(ValueRow(SInt32(kTaffyAngle + o), kNames[n][1], 2));
        own.push_back(ValueRow(SInt32(kTaffyRotationRate + o), kNames[n][2], 2));
    }
    // Ends the group opened by the "Taffy Stretch" row, so it must follow the loop; the checkbox
    // after it lies outside the group.
    own.push_back(ValueRow(kTaffyGroupEnd, "", 2));
    own.push_back(CheckboxRow(radialparams::kScaleToRadius, "Scale Controls to Radius"));
    // The preset header's row keeps its name without the second blank.
    return Join({HeadRows("ZKT Multi StretchWipe"), own, OutputRows(), BorderRows(),
                 AdditionalBorderRows(), RadialPatternRows(), InfluenceRows(), TextureRows(),
                 PostProcessRows(), CompositeRows()});
}

// Built when the library loads.
Rows gTable = MakeTable();

} // namespace

Rows& MultiStretchWipeFilter::Table() {
    return gTable;
}

MultiStretchWipeFilter::MultiStretchWipeFilter() : WipeEffect(kMultiStretch, gTable) {
    InitParameterMap(GetParamInfo());
    BaseWipeFilter::InitParameterMap(GetParamInfo(), kParameterMapFlags);
}

void MultiStretchWipeFilter::InitParameterMap(ParamDescription& description) {
    DeclareAbsent(description, kOwn);
}

// The master stretch becomes a factor k, 1 at its default of 100. The ellipse's stretch is scaled
// by its distance from 100: 130 with k = 0.5 becomes 115, and k = 0 gives a plain circle. The
// taffies are scaled from 0 instead, so -60 becomes -30.
void MultiStretchWipeFilter::SetStretchKeyframeValues() {
    // Single precision throughout: each sum is rounded before the next term.
    const float k = GetParamFloat(kStretchMaster) / 100.0f;
    // The rate is integrated up to the current time rather than multiplied by it, so an animated
    // rate turns the shape smoothly. M is then added to the ellipse and to each taffy, which keeps
    // their angles to one another.
    const float masterTurn = ParameterIntegralToCurrentTimeInSeconds(kMasterRotationRate);
    const float M = GetParamFloat(kMasterRotation) + masterTurn;

    const float ellipseTurn = ParameterIntegralToCurrentTimeInSeconds(kRotationRate);
    float A = GetParamFloat(kAngle) + ellipseTurn;
    A = A + M;
    // Stored with the sign reversed, as are the taffy angles below. At the defaults of 90 for both
    // the ellipse angle and the master rotation, with no rates, A is 180 and -180 is written.
    SetParam(kAngle, -A);
    // Scaled about the circle's 100, not about 0.
    SetParam(kStretch, (GetParamFloat(kStretch) - 100.0f) * k + 100.0f);

    // Each taffy has its own angle and rate on top of the master turn. With its default of 135, a
    // master of 90 and no rates, the second one is stored as -225.
    for (UInt32 n = 0; n < kTaffies; ++n) {
        const UInt32 o = n * kStride;
        const float turn = ParameterIntegralToCurrentTimeInSeconds(SInt32(kTaffyRotationRate + o));
        float a = GetParamFloat(SInt32(kTaffyAngle + o)) + turn;
        a = a + M;
        SetParam(kTaffyAngle + o, -a);
        SetParam(kTaffyStretch + o, GetParamFloat(SInt32(kTaffyStretch + o)) * k);
    }
}

SInt32 MultiStretchWipeFilter::Render(PixWorld& source, PixWorld& destination) {
    // Read by the radial renderer, which makes no use of it.
    SetOption(kRadialFlags, 1);
    // The values are folded in before the renderer is made, so that it finds the finished ones in
    // the key frame.
    auto make = [this](const RendererInputs& in) {
        SetStretchKeyframeValues();
        return MakeRadialRenderer(in, kRadialEllipse);
    };
    return RenderFrame(source, destination, make, kWithPatternPresets);
}

} // namespace MultiStretchWipeFilterNS

ZKT_END_NAMESPACE
