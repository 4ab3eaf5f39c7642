/*
 * Connects the lens flare to the host: its control rows, parameter ranges, popup items, motion
 * tracking and rendering. One row table, ending in the shared tracker rows, serves both the
 * creation of the controls and the lookup of IDs by index. A tracker set to the light source
 * overwrites the two light coordinates in the key frame, and the renderer reads its light position
 * from those same IDs. The drawing itself is left to GLSimpleLensFlareRenderer.
 */
#include "GLSimpleLensFlareFilter.h"

#include "EffectFrame.h"
#include "GLSimpleLensFlareRenderer.h"
#include "lights/common/LightRayRows.h"
#include "lights/common/OpenGLEffect.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "params/KeyFrame.h"
#include "rs3d/RS3dRendererAux.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace GLSimpleLensFlareFilterNS {

namespace {

using namespace simplelensflare;

// Must agree with GetNumberOfParams and with the table: 11 rows of the flare's own leave 10 for
// the tracker.
constexpr SInt32 kParamCount = 21;
constexpr SInt16 kHeaderPicture = 5131;
// No tracked position at a frame.
const Vector2 kNoPosition(-1.0f, -1.0f);

// The position in this list is the control index, so moving a row changes what MapControlID
// answers.
std::vector<AEParamInfo> Table() {
    std::vector<AEParamInfo> rows = {
        AEParamInfo(0, "", 2, "", 0x20),
        AEParamInfo(1, "Lens Flare", 2, "", 0x20),
        AEParamInfo(kGlobalIntensity, "Global Intensity", 2, "", 0x20),
        AEParamInfo(kGlobalScale, "Global Scale", 2, "", 0x20),
        AEParamInfo(kLightSource, "Light Source", 2, "", 0x100),
        AEParamInfo(kPivot, "Pivot Point", 2, "", 0x20),
        AEParamInfo(kColor, "Color", 2, "", 0x20),
        AEParamInfo(kLensType, "Lens Type", 3, "50-300mm Zoom|35mm Prime|105mm Prime", 0),
        AEParamInfo(kBackgroundLayer, "Lens Flare BackGround Map Layer", 2, "", 0x20),
        AEParamInfo(kPreserveAlpha, "Preserve Alpha", 2, "", 0x20),
        AEParamInfo(kMixWithOriginal, "Mix With Original", 2, "", 0x20),
    };
    const AEParamInfo* tracker = lightrayrows::TrackerRows();
    rows.insert(rows.end(), tracker, tracker + lightrayrows::kTrackerRowCount);
    return rows;
}

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = Table();
    return rows;
}

// The same limits are passed twice, so both ranges of the descriptor are equal.
ParamDescriptor Value(float min, float max, float def) {
    return ParamDescriptor(min, max, min, max, def, 0, 0);
}

} // namespace

GLSimpleLensFlareFilter::GLSimpleLensFlareFilter() {
    InitParameterMap();
}

GLSimpleLensFlareFilter::~GLSimpleLensFlareFilter() = default;

void GLSimpleLensFlareFilter::InitParameterMap() {
    ParamDescription& d = GetParamInfo();
    d[kGlobalIntensity] = Value(0, 300, 100);
    d[kGlobalScale] = Value(0, 5, 1);
    d[kLightSourceX] = ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.8f, 2, 0);
    d[kLightSourceY] = ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.2f, 3, 0);
    // The point entry only names the IDs of its coordinates. The default position, 0.8 across and
    // 0.2 down, sits in the two entries above.
    d[kLightSource] = ParamDescriptor(UInt32(kLightSourceX), UInt32(kLightSourceY), Vector2());
    d[kPivotX] = ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2, 0);
    d[kPivotY] = ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0);
    d[kPivot] = ParamDescriptor(UInt32(kPivotX), UInt32(kPivotY), Vector2());
    d[kColor] = ParamDescriptor(Pix32::White, 12, 0);
    d[kLensType] = ParamDescriptor(0u, 18, true);
    d[kBackgroundLayer] = ParamDescriptor(0u, 19, true);
    d[kPreserveAlpha] = Value(0, 100, 100);
    d[kMixWithOriginal] = Value(0, 100, 0);
    // Adds the tracker's entries to the same map, which its rows at the end of the table refer to.
    AEMotionTrackerFilter::InitParameterMap(d, 0);
}

const char* GLSimpleLensFlareFilter::GetFilterName() const {
    return FilterShell::kStrLensFlare;
}

SInt32 GLSimpleLensFlareFilter::About(char* text) const {
    return effectframe::About(text, FilterShell::kStrLensFlare);
}

SInt32 GLSimpleLensFlareFilter::MapControlID(SInt16 index) {
    // Index 2 gives kGlobalIntensity. An index outside 0 to 20 gives 0, which is also the ID of
    // the input row, so the answer alone does not tell the two apart.
    return index >= 0 && index < kParamCount ? Rows()[size_t(index)].GetParamID() : 0;
}

void GLSimpleLensFlareFilter::InitParamObjects() {
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, FilterShell::kStrLensFlare, kHeaderPicture, 0, 0));
    // The first two controls are made by hand above, so the array starts at row 2 and covers the
    // remaining 19.
    InitParamObjectArray(Rows().data() + 2, 2, GetNumberOfParams() - 2);
}

SInt32 GLSimpleLensFlareFilter::Render(PixWorld& src, PixWorld& dst) {
    return RenderOpenGLEffect(this, src, dst);
}

SInt32 GLSimpleLensFlareFilter::RenderInternal(PixWorld& src, PixWorld& dst) {
    // The renderer measures its frame on the image given here and draws into the one given to
    // Render, so both must be dst.
    GLSimpleLensFlareRenderer renderer(GetHost(), GetKeyFrame(), dst);
    return DrawWithBackgroundMap(*this, src, SInt32(kBackgroundLayer),
                                 [&](bool useMap, const PixWorld& background) {
                                     renderer.SetUseBackGroundMap(useMap);
                                     renderer.Render(src, dst, background);
                                 });
}

// The items "None" and "Light Source" are options 0 and 1. GetMTApplyParam tests for option 1, so
// a new item in front of it would break that test, and the returned count must match the items.
SInt32 GLSimpleLensFlareFilter::BuildDynamicPopupString(std::string& items) {
    items = "None";
    items += "|";
    items += "Light Source";
    items += "";
    return 2;
}

SInt32 GLSimpleLensFlareFilter::GlobalSetdown() {
    // The OpenGL side is taken down first, before the shell's own setdown.
    SetdownOpenGLEffect(this);
    return FilterShell::GlobalSetdown();
}

SInt32 GLSimpleLensFlareFilter::DoDialog() {
    return DoGLDialog();
}

UInt32 GLSimpleLensFlareFilter::GetMTApplyParam(UInt32 tracker) {
    // A negative tracker count is raised to 0 before the cast. Unsigned, -1 would become a huge
    // number and let every index through.
    if (tracker >= UInt32(std::max<SInt16>(GetNumMotionTrackers(), 0)))
        return 0;
    // The apply popups of the trackers have consecutive IDs, so the tracker number is simply added
    // to the first one.
    return GetPopupOption(SInt32(kTrackerApply0ID + tracker)) == 1 ? UInt32(kLightSource) : 0;
}

void GLSimpleLensFlareFilter::ApplyMotionTrackers(KeyFrame& keyFrame) {
    MotionTrackerAE* trackers = GetMotionTracker();
    if (!trackers)
        return;
    // The light source keeps x and y under IDs of their own: written here.
    const float step = float(GetTimeStep());
    // Rounds to the nearest frame: 3003 ticks at a step of 1001 give frame 3.
    const SInt32 frame = SInt32(std::lround(float(GetTickCount()) / step));
    bool target = false;
    for (SInt16 i = 0; i < GetNumMotionTrackers(); ++i)
        if (GetMTApplyParam(UInt32(i)) == kLightSource)
            target = true;
    const SInt16 tracker = trackers->GetTrackerIdFromXParam(kLightSource);
    // Two things are needed: a tracker registered for the light source, and at least one tracker
    // whose popup has it chosen.
    if (tracker >= 0 && target) {
        Vector2 position =
            trackers->GetTrackerPositionAbsolute(UInt32(tracker), UInt32(std::max(frame, 0)));
        // Exactly (-1, -1) marks a frame without a tracked position; the position from the
        // tracker's key frame then takes its place.
        if (position.x == kNoPosition.x && position.y == kNoPosition.y)
            position = GetTrackerKFPosition(tracker);
        // The user's offset is added to either kind of position: x = 0.5 with an offset of 0.1
        // writes 0.6.
        const Vector2 offset = GetUserOffset(tracker);
        keyFrame.SetParamValue(kLightSourceX, ParameterValue(position.x + offset.x));
        keyFrame.SetParamValue(kLightSourceY, ParameterValue(position.y + offset.y));
    }
    // Runs even when the light source was not written, but not when there are no trackers at all.
    AEMotionTrackerFilter::ApplyMotionTrackers(keyFrame);
}

} // namespace GLSimpleLensFlareFilterNS

ZKT_END_NAMESPACE
