/*
 * Adds the ray lights' own steps to the shared render and builds the table that weakens rays by
 * luminance. RenderRays first lets the light derive key-frame values and shape its source, then
 * runs the rays with a setup step that passes on the mask and the attenuation table. The free
 * functions turn an image's middle row into that table, choose its law, and declare the entries
 * and rows of lights cast from edges. The table is kept in base members because the renderer holds
 * only a pointer to it.
 */
#include "LightRayFrame.h"

#include "LightRayRows.h"
#include "params/ParamDescriptor.h"
#include "render/lightrays/LightRaysRenderer.h"
#include "shell/BaseLightRaysFilter.h"
#include "shell/ShellLayer.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace lightrayframe {

namespace {

// 77 R + 150 G + 29 B, at 16 bits brought back to the 8-bit build's scale
// of one part in 65536 per full channel.
double Luminance(const EnginePixel& p) {
    // The weights add up to 256, so a grey of value v sums to 256 v, and the 16-bit shift by 7
    // leaves 2 v. Even channels of 65535 stay below the 32-bit limit.
    const UInt32 sum = 77u * p.red + 150u * p.green + 29u * p.blue;
#if ZKT_IS_16BIT
    return double(sum >> 7);
#else
    return double(sum);
#endif
}

} // namespace

AttenuationTable MakeAttenuationTable(const PixWorld& image, AttenuationLaw law) {
    AttenuationTable table;
    const SInt32 width = image.Width(), height = image.Height();
    // The early return leaves values null and count 0.
    if (width <= 0 || height <= 0)
        return table;
    table.count = UInt32(width);
    table.values.reset(new float[table.count]);
    // Integer division picks the row: height 5 reads row 2, height 1 reads row 0.
    const EnginePixel* row = image.LineStart(height / 2);
    const double white = Luminance(EnginePixel::White);
    for (UInt32 i = 0; i < table.count; ++i) {
        // Dividing by white makes the share independent of the pixel depth. A share of 0.25 stays
        // 0.25 under the linear law, becomes 0.0625 squared and 0.5 under the square root.
        const double share = Luminance(row[i]) / white;
        switch (law) {
        case AttenuationLaw::kLinear:
            table.values[i] = float(share);
            break;
        case AttenuationLaw::kSquared:
            table.values[i] = float(share * share);
            break;
        case AttenuationLaw::kSquareRoot:
            table.values[i] = float(std::sqrt(share));
            break;
        }
    }
    return table;
}

// On false, law is left untouched. Attenuation 3 with switch 0 gives no table, 3 with switch 1
// gives a linear one, and 11 is squared whatever the switch says. Settings 7 and 10 reach the
// linear law through the default case.
bool ProfileAttenuationLaw(UInt8 attenuation, UInt8 tableSwitch, AttenuationLaw& law) {
    if ((attenuation < 7 || attenuation > 12) && tableSwitch == 0)
        return false;
    switch (attenuation) {
    case 8:
    case 11:
        law = AttenuationLaw::kSquared;
        break;
    case 9:
    case 12:
        law = AttenuationLaw::kSquareRoot;
        break;
    default:
        law = AttenuationLaw::kLinear;
        break;
    }
    return true;
}

const SInt32 kCheckOutControls[] = {SInt32(lightmaps::kStringMorphRate),
                                    SInt32(lightmaps::kShimmerMorphRate), -1};

// The first declaration of an id wins, so a light that wants its own defaults has to declare them
// before the shared ones.
void DeclareAbsent(ParamDescription& d, UInt32 id, const ParamDescriptor& entry) {
    if (!d.exists(SInt32(id)))
        d[SInt32(id)] = entry;
}

void DeclareEdgeSourceEntries(ParamDescription& d, float strength) {
    using namespace lightmaps;
    DeclareAbsent(d, kRayFalloffBase, ParamDescriptor(0, 100, 0, 100, 50, 0, 0));
    DeclareAbsent(d, kExtendRays, ParamDescriptor(-2000, 2000, 0, 200, 15, 0, 0));
    DeclareAbsent(
        d, kRayLength,
        ParamDescriptor(0, 1000, 0, BaseLightRaysFilter::GetMaxRayLengthSliderDefault(), 80, 0, 0));
    DeclareAbsent(d, 1, ParamDescriptor(0u, 18, true));
    DeclareAbsent(d, kThicknessIntensity, ParamDescriptor(0, 10000, 0, 200, strength, 0, 0));
    DeclareAbsent(d, kSmoothDetailsControl, ParamDescriptor(0, 1000, 0, 100, 5, 0, 0));
    DeclareAbsent(d, 0x5E0089, ParamDescriptor(0, 1000, 0, 100, 5, 0, 0));
    DeclareAbsent(d, kSourcePopup, ParamDescriptor(1u, 18, true));
    DeclareAbsent(d, kApplyMode, ParamDescriptor(1u, 18, true));
    DeclareAbsent(d, kAttenuation, ParamDescriptor(2u, 18, true));
    DeclareAbsent(d, kEdgeColor, ParamDescriptor(Pix32(255, 235, 235, 235), 12, 0));
}

std::vector<AEParamInfo> BuildEdgeSourceTable(const char* displayName, const char* sourceLabel,
                                              const char* strengthLabel, const AEParamInfo* own,
                                              size_t ownCount) {
    using namespace lightmaps;
    std::vector<AEParamInfo> rows;
    rows.reserve(ownCount + 6);
    // The item order is fixed by use: the popup's value indexes the six-entry kinds table, and
    // "Pixel Chooser" must stay at position 5 to match kChooserSourceItem.
    rows.push_back(
        AEParamInfo(kSourcePopup, sourceLabel, 6, "Alpha|Luma|Red|Green|Blue|Pixel Chooser", 0));
    rows.push_back(AEParamInfo(kThicknessIntensity, strengthLabel, 1, "", 0x20));
    rows.push_back(AEParamInfo(kSmoothDetailsControl, "Smooth Details", 2, "", 0x20));
    rows.insert(rows.end(), own, own + ownCount);
    rows.push_back(AEParamInfo(kLightOverEdges, "Light over Edges", 2, "", 0));
    rows.push_back(AEParamInfo(kEdgeColor, "Edge Color", 2, "", 0x20));
    rows.push_back(AEParamInfo(kLightSourceX, "Light Source", 2, "", 0x100));
    lightrayrows::Places places;
    // Leaves the light-from block out. That block also has a kThicknessIntensity row, so keeping
    // it would list the id twice.
    places.lightFrom = nullptr;
    places.lightFromCount = 0;
    return lightrayrows::BuildTable(displayName, rows.data(), rows.size(), places);
}

} // namespace lightrayframe

// The product is rounded to float once, at the end. id and from may be the same, since the value
// is read before it is written.
void LightRayFrame::SetScaledParam(UInt32 id, UInt32 from, long double factor) {
    SetParam(id, float(static_cast<long double>(GetParamFloat(SInt32(from))) * factor));
}

// Called from SelectSource, so the kind is in the key frame before the chooser is set up. With six
// kinds, item 5 writes kinds[5] and also raises the chooser flag, while item 6 changes nothing.
void LightRayFrame::SelectLightSourceKind(UInt32 popup, const UInt32* kinds, size_t count) {
    const UInt32 item = GetOption(popup);
    if (item >= count)
        return;
    SetOption(lightmaps::kLightFrom, kinds[item]);
    if (item == lightrayframe::kChooserSourceItem)
        mLightFromPixelChooser = true;
}

void LightRayFrame::RenderRays(const PixWorld& source, const PixWorld& destination, Work& work) {
    SetDerivedParameters();
    ChannelProcessMap* sourceMask = nullptr;
    if (!ShapeLightSource(source, destination, work, sourceMask))
        return;
    // The lambda runs after the renderer is built and before it draws, the one point where a mask
    // or table can be handed over. The mask is passed as a bare pointer and is not freed here.
    RunRays(source, destination, work, [&](LightRaysRenderer& renderer) {
        if (sourceMask)
            renderer.SetLightSourceMask(sourceMask);
        SetAttenuationTable(source, work, renderer);
    });
}

void LightRayFrame::SetAttenuationTable(const PixWorld& source, const Work& work,
                                        LightRaysRenderer& renderer) {
    using namespace lightrayframe;
    // Comes before the switch is read, so that the light's override counts in this render. Only
    // the low byte is then used: an option of 256 reads as 0.
    SetAttenuationSwitch();
    const UInt8 tableSwitch = UInt8(GetOption(kAttenuationTableSwitch) & 0xFF);
    AttenuationLaw law = AttenuationLaw::kLinear;
    std::unique_ptr<ShellLayer> profile;
    if (fAttenuationRule == AttenuationRule::kProfile) {
        if (ParameterHasAControl(lightmaps::kAttenuationImageLayer))
            profile.reset(
                new ShellLayer(this, GetControlNumber(SInt32(lightmaps::kAttenuationImageLayer)),
                               SInt16(work.working->Height()), SInt16(work.working->Width())));
        if (!ProfileAttenuationLaw(UInt8(GetOption(lightmaps::kAttenuation) & 0xFF), tableSwitch,
                                   law))
            return;
    } else if (tableSwitch == 0) {
        return;
    }
    // The profile layer may be released when this function ends, because the table holds computed
    // floats and no pointer into the image.
    const PixWorld& image =
        profile && profile->IsCheckedOut() ? profile->GetPixWorldParam() : source;
    // Kept by the base: the renderer reads the table while it draws.
    AttenuationTable table = MakeAttenuationTable(image, law);
    mAttenuationTable = std::move(table.values);
    mAttenuationCount = table.count;
    renderer.SetAttenuationTable(mAttenuationTable.get(), mAttenuationCount);
}

ZKT_END_NAMESPACE
