/*
 * Twists the image about a centre point. Rows holds one table, shared by all instances, from which
 * come the control count, the IDs and the controls made in InitParamObjects; a row's position
 * there is also its control index. The constructor describes the parameters' ranges and defaults.
 * For each frame Render loads the values into the key frame and runs a TwirlRenderer inside
 * ChooserListRender, which supplies the pixel choosers. Failures come back as that call's status
 * or through the filter's error status.
 */
#include "TwirlFilter.h"

#include "EffectFrame.h"
#include "lights/common/LightRayRows.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "params/FilterTestParams.h"
#include "params/KeyFrame.h"
#include "render/distortions/DistortionPins.h"
#include "render/distortions/TwirlRenderer.h"

#include <iterator>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace TwirlFilterNS {

namespace {

using effectframe::TablePopup;
using effectframe::TableRow;

constexpr char kName[] = "ZKT Twirl";
constexpr SInt32 kNoChangeCheck = 0x100;
constexpr SInt16 kMemFull = -108;

enum : UInt32 {
    kAlphaOnlyID = 0x640015,
    // Has no row in the table: the single "Twirl Center" row is a point, and InitParameterMap
    // describes its two coordinates under separate IDs.
    kCenterYID = 0x64000D,
    kStyleID = 0x64000E,
    kRadiusID = 0x64000F,
    kFalloffID = 0x640010,
    kAngleID = 0x640011,
    kInsetID = 0x640012,
    kAspectID = 0x640013,
    kSoftenID = 0x640014
};

constexpr char kStyleItems[] = "Linear|Wide|Narrow|Two Way";
constexpr char kShapeItems[] = "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside "
                               "Oval|Distance to Point|Distance to Edge|Clock Wipe|Linear "
                               "Gradient|Distance to Line|Distance to Effect Center";
// Each "(-" stands for a separator line, not for a choice.
constexpr char kPinItems[] = "No Pin|Pin Edges|Pin Center|(-|Pin Left|Pin Top|Pin Right|Pin "
                             "Bottom|(-|Pin Horiz|Pin Vertical";

// The table: the effect's own rows, the motion tracker's and the pixel
// chooser's groups as the other chooser effects have them (with the
// twelfth "Shape", measured from "Twirl Center"), then the pins. Built
// once; the control builder fills the rows' links.
constexpr size_t kShapeRow = 27;

std::vector<AEParamInfo> BuildRows() {
    std::vector<AEParamInfo> rows = {
        TableRow(0x00, "", 2),
        TableRow(0x01, kName, 2),
        TableRow(kAlphaOnlyID, "Process Alpha Only", 2, 0),
        TableRow(TwirlFilter::kCenterID, "Twirl Center", 2),
        TablePopup(kStyleID, "Twirl Style", kStyleItems),
        TableRow(kRadiusID, "Twirl Radius", 1),
        TableRow(kAngleID, "Twirl Angle", 1, kNoChangeCheck),
        TableRow(kSoftenID, "Outside Soften", 1),
        TableRow(kInsetID, "Inset", 1),
        TableRow(kFalloffID, "Inside Falloff", 1),
        TableRow(kAspectID, "Aspect", 1),
    };
    const AEParamInfo* tracker = lightrayrows::TrackerRows();
    rows.insert(rows.end(), tracker, tracker + lightrayrows::kTrackerRowCount);
    const AEParamInfo* chooser = lightrayrows::StandardChooserRows();
    rows.insert(rows.end(), chooser, chooser + lightrayrows::kStandardChooserRowCount);
    // The index counts from the start of the whole table, so adding or removing a row ahead of it,
    // here or in the tracker's rows, means changing kShapeRow as well.
    rows[kShapeRow] = TablePopup(0x610004, "Shape", kShapeItems);
    const AEParamInfo pins[] = {
        TablePopup(0x801, "Pin", kPinItems),       TableRow(0x640001, "Pinning", 2),
        TableRow(0x127, "Edge Pin Width", 1),      TableRow(0x640006, "Pin Point 1", 2),
        TableRow(0x64000A, "Point 1 Strength", 2), TableRow(0x640004, "Point 1 Range", 1),
        TableRow(0x12C, "Point 1 Center %", 1),    TableRow(0x640008, "Pin Point 2", 2),
        TableRow(0x64000B, "Point 2 Strength", 2), TableRow(0x640005, "Point 2 Range", 1),
        TableRow(0x131, "Point 2 Center %", 1),    TableRow(0x640003, "", 2),
    };
    rows.insert(rows.end(), std::begin(pins), std::end(pins));
    return rows;
}

std::vector<AEParamInfo>& Rows() {
    // A function-local static is initialised once even when several threads arrive together. The
    // result is not const because the control builder writes links into the rows; its size must
    // not change afterwards, as that could move them.
    static std::vector<AEParamInfo> rows = BuildRows();
    return rows;
}

} // namespace

TwirlFilter::TwirlFilter() {
    // A virtual call inside a constructor reaches this class's version, so an override in a
    // further derived class would not run here.
    InitParameterMap(GetParamInfo(), 0);
}

const char* TwirlFilter::GetFilterName() const {
    return kName;
}

const char* TwirlFilter::GetPresetMatchName() const {
    return kName;
}

// Counts the input layer and the header, rows 0 and 1, which InitParamObjects makes by hand.
SInt16 TwirlFilter::GetNumberOfParams() const {
    return SInt16(Rows().size());
}

SInt32 TwirlFilter::About(char* text) const {
    return effectframe::About(text, kName);
}

UInt32 TwirlFilter::GetMyVersion() const {
    return effectframe::kVersion;
}

SInt32 TwirlFilter::MapControlID(SInt16 index) {
    // An index outside the table gives 0, which is also the ID of row 0.
    return index >= 0 && size_t(index) < Rows().size() ? Rows()[size_t(index)].GetParamID() : 0;
}

SInt32 TwirlFilter::BuildDynamicPopupString(std::string& items) {
    items = "None|Pixel Chooser|Center";
    // The number of items in the string above; the two must change together.
    return 3;
}

UInt32 TwirlFilter::GetMTApplyParam(UInt32 tracker) {
    return TrackedPoint(tracker, kCenterID, 0);
}

SInt32 TwirlFilter::GetPCSpecialControlNumber() {
    // Looked up by ID, so the centre's row can move within the table without a change here.
    return GetControlNumber(SInt32(kCenterID));
}

void TwirlFilter::InitParameterMap(ParamDescription& d, UInt32 flags) {
    using effectframe::CheckboxEntry;
    using effectframe::DescribeIfAbsent;
    using effectframe::PopupEntry;
    using effectframe::SliderEntry;
    // Under a host that holds values to the slider, the slider is the range.
    const bool limited = ValuesLimitedToSliderRange();
    DescribeIfAbsent(d, kAlphaOnlyID, CheckboxEntry(0, true));
    DescribeIfAbsent(d, kStyleID, PopupEntry(0));
    DescribeIfAbsent(d, kCenterID, SliderEntry(0, 1, 0, 1, 0.6f, 2));
    DescribeIfAbsent(d, kCenterYID, SliderEntry(0, 1, 0, 1, 0.4f, 3));
    // The arguments are the value range, the slider's range and the default. Normally the slider
    // stops at 100 while values up to 1000 are accepted; when limited, the slider has to reach
    // 1000 itself or the larger values would be lost.
    DescribeIfAbsent(d, kRadiusID, SliderEntry(0, 1000, 0, limited ? 1000.0f : 100.0f, 30));
    DescribeIfAbsent(d, kInsetID, SliderEntry(-1000, 100, -100, 100, 0));
    DescribeIfAbsent(d, kSoftenID, SliderEntry(0, 100, 0, 100, 15));
    DescribeIfAbsent(d, kFalloffID, SliderEntry(0, 1000, 0, limited ? 500.0f : 100.0f, 25));
    DescribeIfAbsent(d, kAngleID, SliderEntry(-35999, 35999, -360, 360, 300, 1));
    DescribeIfAbsent(d, kAspectID, SliderEntry(-200, 200, -50, 50, 0));
    effectframe::DescribeTestParams(d);
    // Named explicitly to reach the base version; an unqualified call would recurse. The caller's
    // flags are kept and the two chooser bits added, which go with the centre returned by
    // GetPCSpecialControlNumber.
    AEPixelChooserFilter::InitParameterMap(d, flags | kPcSpecialPoint | kPcEffectCenterDistance);
    InitPinParameters(d);
}

void TwirlFilter::InitParamObjects() {
    // A control that cannot be made ends the set-up; none reaches the list
    // as null.
    try {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5151, 0, 0));
        // Starts at row 2 with control index 2, leaving out the two controls made above, so the
        // count is reduced by 2 as well.
        InitParamObjectArray(Rows().data() + 2, 2, GetNumberOfParams() - 2);
    } catch (const std::bad_alloc&) {
        SetErrorStatus(kMemFull);
        // Leaves before the supervisor set-up, which therefore does not run on a half-built
        // control list.
        return;
    }
    AEPixelChooserFilter::SetSupervisorParameters();
}

SInt32 TwirlFilter::Render(PixWorld& source, PixWorld& destination) {
    // Comes first because the renderer is given the key frame's address and reads its values from
    // there. Height is passed before width.
    InitializeFilterTestParams(GetKeyFrame(), destination.Height(), destination.Width());
    SInt32 status = 0;
    effectframe::WithEngineStatus(*this, [&] {
        status = effectframe::ChooserListRender(
            *this, source, destination, [&](FilterPixelChoosers& choosers) {
                // Built inside the callback, since the chooser list it needs comes from the
                // choosers passed in.
                TwirlRenderer twirl(GetHost(), &GetKeyFrame(), source, destination,
                                    choosers.GetPixelChooserList(), 2);
                twirl.Render();
            });
    });
    // The status from the chooser call takes precedence. It stays 0 if the lambda is left before
    // the assignment, and then the filter's error status is what tells of a failure.
    if (status != 0)
        return status;
    return GetErrorStatus();
}

} // namespace TwirlFilterNS

ZKT_END_NAMESPACE
