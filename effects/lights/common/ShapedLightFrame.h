// The ray lights whose light source is a shape about the "Light Source"
// point, drawn by a region chooser into a map of its own: a ring or a
// wedge. The shape limits where the rays start, or is shown as a mask.
#pragma once

#include "LightRayFrame.h"
#include "render/chooser/PcParms.h"
#include "render/lighting/LightMapParameters.h"
#include "shell/LightRayEntries.h"

ZKT_BEGIN_NAMESPACE

namespace shapedlight {

// The ring's modes, as its popup counts them.
enum RingMode : UInt8 {
    kRingOn,
    kRingInverse,
    kRingInsideOnly,
    kRingOutsideOnly,
    kRingView,
    kRingOff
};
// The wedge's modes.
enum WedgeMode : UInt8 { kWedgeOn, kWedgeView, kWedgeOff };

// Radii far past the chooser's reach, which stand for "no edge there".
constexpr float kNoInnerEdge = -9999999.0f;
constexpr float kNoOuterEdge = 9999998.0f;

struct RingControls {
    float radius = 0;    // percent of the destination width
    float thickness = 0; // percent of the destination width, half each side
    float softness = 0;
    float scale = 0; // percent
    float aspect = 0;
};

struct WedgeControls {
    SInt32 type = 0;     // 0 centred on the first angle, else from the first to the second
    float first = 0;     // degrees
    float second = 0;    // degrees
    float thickness = 0; // degrees
    float softness = 0;
};

// A row of the shape's own controls without a value of its own, starting
// collapsed.
inline AEParamInfo ShapeRow(UInt32 id, const char* name, SInt32 precision) {
    return AEParamInfo(SInt32(id), name, precision, 0x20, false, ParameterValue());
}
// The "Light Source" row that follows the shape's rows.
inline AEParamInfo LightSourceRow() {
    return AEParamInfo(SInt32(lightmaps::kLightSourceX), "Light Source", 2, "", 0x100);
}

// The point at fraction (fx, fy) of a source of width by height, moved by
// the destination's origin offset.
Vector2 ShapeCentre(LongPoint origin, float fx, float fy, float width, float height);

// The ring's block on a destination destinationWidth wide.
PcParms RingShape(const RingControls& ring, UInt8 mode, Vector2 centre, float destinationWidth,
                  float pixelAspect);
// The wedge's block: a sector between two angles measured from the top.
PcParms WedgeShape(const WedgeControls& wedge, Vector2 centre);

} // namespace shapedlight

class ShapedLightFrame : public LightRayFrame {
public:
    struct Modes {
        UInt32 option;     // the popup of the modes
        UInt8 view;        // the mode that shows the mask
        UInt8 off;         // the mode without a shape
        UInt32 viewOption; // an option that shows the mask too; 0 none
    };

    // The effect's own entries are declared first, the family's after
    // where these leave an ID.
    template <size_t N>
    ShapedLightFrame(const LightRayIdentity& identity, const Modes& modes,
                     const lightrayentries::Entry (&entries)[N])
        : LightRayFrame(identity, AttenuationRule::kProfile), fModes(modes) {
        lightrayentries::DeclareAbsent(GetParamInfo(), entries);
        BaseLightRaysFilter::InitParameterMap(GetParamInfo(), 0);
    }

protected:
    // The shape's block in mode about centre, for destination.
    virtual PcParms ShapeBlock(UInt8 mode, Vector2 centre, const PixWorld& destination) = 0;

private:
    bool ShapeLightSource(const PixWorld& source, const PixWorld& destination, const Work& work,
                          ChannelProcessMap*& sourceMask) final;

    const Modes fModes;
};

ZKT_END_NAMESPACE
