// The frame the ray lights compile in: the render of the light-ray effect
// with three places where an effect adds its own work (the light source it
// picks before the chooser set-up, the values it derives into the key frame
// before the renderer is built, and the switch of the attenuation table
// after), and the attenuation table the renderer weighs the rays by.
#pragma once

#include "LightRayEffect.h"
#include "controls/AEParamInfo.h"
#include "params/ParamDescription.h"

#include <cstddef>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;

namespace lightrayframe {

// How a luminance share becomes an attenuation.
enum class AttenuationLaw { kLinear, kSquared, kSquareRoot };

struct AttenuationTable {
    std::unique_ptr<float[]> values;
    UInt32 count = 0;
};

// One entry per column of image: the luminance of its middle row (row
// height / 2) over the white pixel's, under law. An image without rows or
// columns gives an empty table, read by the renderer as no attenuation.
AttenuationTable MakeAttenuationTable(const PixWorld& image, AttenuationLaw law);

// Whether the lights shaped by a profile build the table, and by which law:
// "Attenuation" 7 to 12 (linear, squared, square root, twice over) or a
// non-zero switch byte, which takes the linear law unless the setting
// names another.
bool ProfileAttenuationLaw(UInt8 attenuation, UInt8 tableSwitch, AttenuationLaw& law);

// The option that asks the frame for the table; no control shows it.
constexpr UInt32 kAttenuationTableSwitch = 0x5E0057;
// The item of a source popup that takes the light from the pixel chooser.
constexpr UInt32 kChooserSourceItem = 5;
// The source popup of the lights cast from outlines or edges, and the
// slider their smoothing is scaled from.
constexpr UInt32 kSourcePopup = 0x5E0087;
constexpr UInt32 kSmoothDetailsControl = 0x5E0088;

// The morph rates the family checks out over time, ended by -1.
extern const SInt32 kCheckOutControls[];

// entry under id unless the dictionary has one.
void DeclareAbsent(ParamDescription& d, UInt32 id, const ParamDescriptor& entry);
// The entries the lights cast from outlines or edges make alike, the edge
// strength ("Line Thickness", "Edge Intensity") defaulting to strength.
void DeclareEdgeSourceEntries(ParamDescription& d, float strength);

// The table of a light cast from outlines or edges, in place of the
// family's light-from block: its source popup (sourceLabel), the edge
// strength (strengthLabel) and "Smooth Details" lead its own rows, then the
// edges' drawing ("Light over Edges", "Edge Color") and the light source.
std::vector<AEParamInfo> BuildEdgeSourceTable(const char* displayName, const char* sourceLabel,
                                              const char* strengthLabel, const AEParamInfo* own,
                                              size_t ownCount);
template <size_t N>
std::vector<AEParamInfo> BuildEdgeSourceTable(const char* displayName, const char* sourceLabel,
                                              const char* strengthLabel,
                                              const AEParamInfo (&own)[N]) {
    return BuildEdgeSourceTable(displayName, sourceLabel, strengthLabel, own, N);
}

} // namespace lightrayframe

class LightRayFrame : public LightRayEffect {
public:
    // What asks for the attenuation table: the switch alone, the table then
    // linear over the source; or the profile's rule over the profile layer,
    // else the source.
    enum class AttenuationRule { kSwitch, kProfile };

    explicit LightRayFrame(const LightRayIdentity& identity,
                           AttenuationRule rule = AttenuationRule::kSwitch)
        : LightRayEffect(identity), fAttenuationRule(rule) {}

protected:
    // The values computed from the controls, written into the key frame.
    virtual void SetDerivedParameters() {}
    // The last word on the table switch, once the renderer is built.
    virtual void SetAttenuationSwitch() {}
    // The light's own source shape, once the derived values are in: false
    // when the render ends there; a mask set limits where the rays start.
    virtual bool ShapeLightSource(const PixWorld& /*source*/, const PixWorld& /*destination*/,
                                  const Work& /*work*/, ChannelProcessMap*& /*sourceMask*/) {
        return true;
    }

    // A source popup's item as the light-source kind of kinds (one per item,
    // the last the chooser's); an item beyond the table writes nothing.
    template <size_t N> void SelectLightSourceKind(UInt32 popup, const UInt32 (&kinds)[N]) {
        SelectLightSourceKind(popup, kinds, N);
    }
    void SelectLightSourceKind(UInt32 popup, const UInt32* kinds, size_t count);
    // id's key-frame value becomes from's times factor, in extended precision.
    void SetScaledParam(UInt32 id, UInt32 from, long double factor);

private:
    void RenderRays(const PixWorld& source, const PixWorld& destination, Work& work) final;
    // The table from the source, or from the profile layer sized as the
    // working source.
    void SetAttenuationTable(const PixWorld& source, const Work& work, LightRaysRenderer& renderer);

    const AttenuationRule fAttenuationRule;
};

// A ray light cast from outlines or edges of the source (Cartoon Light,
// Radiant Edges): its own dictionary entries go in before the family's, and
// the source popup's item picks its light-source kind, one per item from
// alpha to the chosen pixels.
class EdgeSourceLightFrame : public LightRayFrame {
public:
    static constexpr size_t kSourceItems = 6;

    EdgeSourceLightFrame(const LightRayIdentity& identity, const UInt32 (&kinds)[kSourceItems],
                         void (*declareOwnEntries)(ParamDescription&))
        : LightRayFrame(identity), fKinds(kinds) {
        declareOwnEntries(GetParamInfo());
        BaseLightRaysFilter::InitParameterMap(GetParamInfo(), 0);
    }

private:
    void SelectSource() override {
        SelectLightSourceKind(lightrayframe::kSourcePopup, fKinds, kSourceItems);
    }

    const UInt32* const fKinds;
};

ZKT_END_NAMESPACE
