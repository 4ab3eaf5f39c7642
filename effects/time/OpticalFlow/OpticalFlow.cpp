// "ZKT Optical Flow": retimes a layer. Each output time maps to a source
// position through the integrated "Velocity" curve; the two source frames
// around it are warped along their motion field to the in-between time and
// mixed. The last field lives in the live sequence data and is reused while
// the frame pair and the estimation settings stay the same.
#include "EffectFrame.h"
#include "render/flow/FlowDescriptors.h"
#include "render/flow/OpticalFlowWarper.h"
#include "PluginEntry.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/FrameBlend.h"
#include "image/PixWorld.h"
#include "image/PixWorldBands.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "params/BigEndian.h"
#include "params/KeyFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "params/RPXStreamOutHandle.h"
#include "params/StreamInPointer.h"
#include "platform/HostKinds.h"
#include "platform/SystemErrorBox.h"
#include "shell/AEHost.h"
#include "shell/ShellHandles.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// Renders one output frame by finding its position in the source, checking out the two source
// frames around it and blending them, with or without motion warping. MapTime sets the rates and
// source frames that identify a stored motion field; Retime then builds the warper and works out
// the field's size, and only after that can ReadMotionCache decide whether the stored field still
// applies. If it does not, a new field is computed and StoreEstimate writes it to the sequence
// data. ReadMotionCache and WriteMotionCache must agree field by field. The warper pointer, the
// frame pair, the rates and the sizes are members shared by these steps and are set anew during a
// render.
ZKT_BEGIN_NAMESPACE

namespace OpticalFlowRemapFilterNS {

namespace {

constexpr char kName[] = "ZKT Optical Flow";

// These IDs are the keys for parameter values and for the table in InitParameterMap. They are not
// control indices: GetControlNumber turns an ID into an index where one is needed, as in the layer
// check-out.
enum : UInt32 {
    kSourceLayerID = 801,
    kDrawingScaleID = 802,
    kDensityID = 803,
    kVelocityLimitID = 809,
    kVelocityID = 811,
    kStartOffsetID = 812,
    kMixID = 813,
    kInputRateID = 814,
    kLowVelocityID = 816,
    kMinEdgeContrastID = 817,
    kQualityID = 851,
    kVectorsID = 852,
    kBlendingID = 864,
    kReverseID = 865,
    kInputFieldsID = 866,
    kOffsetKeyframeID = 869,
    kLowVelocityOnID = 872,
    kCacheModeID = 871
};

// The values are the positions in the "Blending" menu counted from 0, so the menu's order must not
// change without them.
enum Blending : SInt32 { kFrameBlendingOnly = 0, kBiDirectionalMix = 1, kNearestMix = 2 };

constexpr SInt32 kCollapsed = 0x20;
// ReadMotionCache ignores a record with another version, so a change to the record's layout needs
// a new number here.
constexpr SInt16 kRecordVersion = 1;
// The threshold below which a mix or a fraction between two frames counts as zero, so that no
// motion is estimated for it.
constexpr float kOne256th = 0.00390625f;
// The host's handles are 32-bit; a larger field, or one past this budget,
// is estimated at every render and never kept.
constexpr int64_t kCacheBudget = int64_t(512) << 20;

AEParamInfo Row(SInt32 id, const char* name, SInt32 count) {
    return AEParamInfo(id, name, count, kCollapsed, false, ParameterValue(0));
}
AEParamInfo Popup(SInt32 id, const char* name, const char* items) {
    // The count is taken from the item string, so the two cannot disagree when a menu is edited.
    return AEParamInfo(id, name, NumMenuItems(items), items, 0);
}

// A row's position is its control index, and MapControlID answers the row's ID for that index.
// Rows 0 and 1 serve for their IDs only; InitParamObjects creates those two controls itself.
// Moving a row therefore moves its control.
AEParamInfo gRows[] = {
    Row(0, "", 2),
    Row(1, "Optical Flow Remap", 2),
    Row(kSourceLayerID, "Source Layer", 2),
    Row(kVelocityID, "Velocity", 1),
    Popup(kInputFieldsID, "Input Fields", "Progressive|Upper|Lower"),
    Row(kInputRateID, "Input Frame Rate", 2),
    Row(kOffsetKeyframeID, "Offset Keyframe", 2),
    Row(kStartOffsetID, "Start/Offset Frame", 1),
    Popup(kQualityID, "Optical Flow Quality", "Best|High|Medium"),
    Popup(kBlendingID, "Blending", "Frame Blending Only|Bi-Directional Mix|Nearest Mix"),
    Row(kMixID, "Optical Flow Mix", 1),
    Row(804, "Motion Estimation", 2),
    Row(kReverseID, "Use Reverse Estimation", 2),
    Row(kMinEdgeContrastID, "Min Edge Contrast", 2),
    Row(kLowVelocityOnID, "Enable Low Velocity Correction", 2),
    Row(kLowVelocityID, "Low Velocity Correction", 2),
    Row(kVelocityLimitID, "Velocity Limit", 1),
    Row(805, "", 2),
    Popup(kVectorsID, "Composite Motion Vectors", "Off|Draft Only|Render"),
    Row(806, "Motion Vectors", 2),
    Row(kDensityID, "Display Density", 2),
    Row(kDrawingScaleID, "Drawing Scale", 2),
    Row(807, "", 2),
};
constexpr SInt16 kParamCount = SInt16(sizeof gRows / sizeof gRows[0]);
static_assert(kParamCount == 23, "one row per control");

// IntegrateControl reads the velocity at each frame from 0 to the current one, not just at the
// render's own time. The list ends with -1.
const SInt32 kCheckOutControls[] = {kVelocityID, kStartOffsetID, -1};

// One line of the parameter table: the ID and the descriptor to register under it.
struct Entry {
    SInt32 id;
    ParamDescriptor descriptor;
};

using flowparams::LinkedSlider;
using flowparams::OptionEntry;
using flowparams::PlainSlider;
using flowparams::PointEntry;

// The sixteen-bit sign of a map side, as the record's size rule takes it.
int64_t Side(SInt32 v) {
    return SInt16(v);
}

// A host time that fits 32 bits, as the layer check-out forms it.
bool FitsHostTime(float frame, SInt32 step) {
    // Worked out in double and rounded up: step 1001 at frame 2.5 gives 2502.5 and so 2503. NaN
    // and infinity are turned away as well as times beyond 32 bits.
    const double t = std::ceil(double(step) * double(frame));
    return std::isfinite(t) && t >= -2147483648.0 && t <= 2147483647.0;
}

} // namespace

// The shell base faces the host; the description base holds the parameter table behind
// GetParamInfo, which the constructor fills.
class OpticalFlowRemapFilter : public FilterShell, public ParamDescriptionOwner {
public:
    OpticalFlowRemapFilter() { InitParameterMap(); }
    ~OpticalFlowRemapFilter() override = default;

    const char* GetFilterName() const override { return kName; }
    SInt16 GetNumberOfParams() const override { return kParamCount; }
    SInt32 About(char* text) const override { return effectframe::About(text, kName); }
    UInt32 GetMyVersion() const override { return effectframe::kVersion; }
    SInt32 GetMyOutFlags() const override { return 6; }
    void InitParamObjects() override;
    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    UInt8 IsMPFilter() override { return 1; }
    bool HasSequenceData() override { return true; }
    void SequenceSetup() override {}
    void SequenceSetdown() override;
    void Read(Stream&) override {}
    // Nothing goes into the flattened data; the cache handle in the live
    // block the host then frees would be lost, so it is freed here.
    void Write(Stream&) override { SequenceSetdown(); }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override {
        // An index outside the table answers 0.
        return index >= 0 && index < kParamCount ? gRows[index].GetParamID() : 0;
    }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }
    // Answered for the host; nothing here asks them.
    virtual bool HasOwnPresetQuery() const { return false; }
    virtual SInt16 GetFilterNameStringID() const { return 98; }

    void InitParameterMap();
    float IntegrateControl(SInt32 control, SInt32 frames);

    // The motion cache in the live sequence data.
    void WriteMotionCache(Stream& out);
    void ReadMotionCache(StreamInPointer<BigEndian>& in);
    // 90 header bytes and both maps; 64 bits, so that no size wraps.
    int64_t MotionCacheSize() const;
    void* AcquireSequenceHandle(SInt32 size);
    void PrepareMotionCache();
    bool NeedsEstimate() const { return needsEstimate; }
    void SetNeedsEstimate(bool b) { needsEstimate = b; }

    // The source position of the render and the check-out frames of its
    // two source frames; false when no source frame can have pixels.
    struct TimeMapping {
        float theFrame = 0;
        float fraction = 0;
        // Both of these count output frames, as the check-out takes them, whereas theFrame counts
        // source frames.
        float frameToGet = 0;
        float frame2 = 0;
    };
    bool MapTime(TimeMapping& m);

private:
    SInt32 Retime(const PixWorld& source, PixWorld& destination);
    // The field's lines over the frame where the settings ask for them.
    void CompositeVectors(const PixWorld& dst);
    void StoreEstimate();
    float LowVelocityTerm();
    SInt32 HandleSize(PF_Handle handle) { return ShellHandles(*this).GetHandleSize(handle); }

    SInt32 storedEstimateTime = 0;
    // Not owned: it points at the object Retime holds in a unique_ptr, and is null outside a
    // render. The cache methods test it for null; CompositeVectors does not.
    OpticalFlowWarper* warper = nullptr;
    // The bytes the record takes, or the handle's full size once PrepareMotionCache has run; 0
    // when the field is not to be kept.
    UInt32 storedDataSize = 0;
    // Together with sourceFrame this names the frame pair a stored field belongs to.
    SInt32 nextSourceFrame = 0;
    SInt32 sourceFrame = 0;
    float inputRate = 0;
    float outputRate = 0;
    // Starts true, so that a field is estimated until a stored record has matched in each compared
    // value.
    bool needsEstimate = true;
    UInt32 fieldWidth = 0;
    UInt32 fieldHeight = 0;
    // False when the record would exceed the budget; the sequence data is then neither read nor
    // written.
    bool cacheFits = true;
};

// Registers a descriptor for each ID in the table, including IDs without a row in gRows, such as
// kCacheModeID, whose value still goes into the cache record. An ID already in the map keeps its
// descriptor, so a second call changes nothing.
void OpticalFlowRemapFilter::InitParameterMap() {
    ParamDescription& d = GetParamInfo();
    const Entry entries[] = {
        {kSourceLayerID, OptionEntry(UInt32(-1), 19, false)},
        {kVelocityID, LinkedSlider(-30000, 30000, -1000, 1000, 100)},
        {kStartOffsetID, LinkedSlider(0, 30000, 0, 1800, 0)},
        {4062, OptionEntry(0, 18, false)},
        {863, OptionEntry(1, 18, false)},
        {804, OptionEntry(0, 23, false)},
        {805, OptionEntry(0, 24, false)},
        {806, OptionEntry(0, 23, false)},
        {kDrawingScaleID, LinkedSlider(0, 500, 0, 200, 100)},
        {kQualityID, OptionEntry(2, 18, false)},
        {kDensityID, LinkedSlider(0, 50, 0, 20, 10)},
        {kVectorsID, OptionEntry(0, 18, false)},
        {807, OptionEntry(0, 24, false)},
        {808, LinkedSlider(0, 400, 0, 200, 100)},
        {kVelocityLimitID, LinkedSlider(0, 2000, 0, 200, 100)},
        {kBlendingID, OptionEntry(1, 18, false)},
        {kMixID, LinkedSlider(0, 100, 0, 100, 100)},
        {kReverseID, OptionEntry(0, 17, false)},
        {kInputFieldsID, OptionEntry(0, 18, false)},
        {867, OptionEntry(0, 18, false)},
        {kInputRateID, LinkedSlider(0, 100, 0, 100, 29.97f)},
        {815, LinkedSlider(0, 100, 0, 100, 29.97f)},
        {870, OptionEntry(1, 17, true)},
        {kCacheModeID, OptionEntry(3, 18, true)},
        {821, PointEntry(-1, -1)},
        {822, PointEntry(1, 1)},
        {kLowVelocityID, PlainSlider(-90, 200, -90, 200, 0)},
        {kMinEdgeContrastID, PlainSlider(0, 2000, 0, 200, 10)},
        {827, PlainSlider(0, 2000, 0, 1000, 100)},
        {828, PlainSlider(0, 2000, 0, 200, 50)},
        {kLowVelocityOnID, OptionEntry(0, 17, false)},
        {kOffsetKeyframeID, OptionEntry(0, 17, false)},
    };
    for (const Entry& e : entries)
        if (!d.exists(e.id))
            d[e.id] = e.descriptor;
}

void OpticalFlowRemapFilter::InitParamObjects() {
    AEControl::SetDefaultParamFlags(0);
    AEControl::SetDefaultPrecision(0);
    SetControl(0, new AEInputLayerControl);
    SetControl(1, new AEPresetHeaderControl(1, kName, 5201, 0, 0));
    // Starts at row 2 because the input layer and the preset header were set by hand above.
    InitParamObjectArray(gRows + 2, 2, GetNumberOfParams() - 2);
}

// Sums the control by the trapezoid rule, each frame adding the mean of its value and the next.
// Values of 100, 100 and 200 over 2 frames give 100 + 150 = 250. At frame 0 or before, the sum is
// 0. The cost grows with the frame number, since the sum starts from 0 at each render.
float OpticalFlowRemapFilter::IntegrateControl(SInt32 control, SInt32 frames) {
    if (frames <= 0)
        return 0.0f;
    // v(i + 1) of one step is v(i) of the next: each frame is read once.
    float sum = 0.0f;
    float previous = GetControlAtFrame(control, 0);
    for (SInt32 i = 0; i < frames; ++i) {
        const float next = GetControlAtFrame(control, i + 1);
        sum += (previous + next) / 2.0f;
        previous = next;
    }
    return sum;
}

bool OpticalFlowRemapFilter::MapTime(TimeMapping& m) {
    KeyFrame& keyFrame = GetKeyFrame();
    const SInt32 step = GetTimeStep();
    const SInt32 frameNumber = SInt32(std::trunc(float(GetTickCount()) / float(step)));
    // The local step set against the plain step: a ratio of 2, within 0.01, marks a render by
    // fields. AVX hosts always count as such.
    const float localRatio = xIsRunningAVX ? 2.0f : float(GetLocalTimeStep()) / float(step);
    const bool fieldRender = std::fabs(localRatio - 2.0f) < 0.01f;
    outputRate = float(GetTimeScale()) / float(step);
    inputRate = keyFrame.GetParamValue(kInputRateID).GetFloat();
    // Here a rate of 29.97 is taken as 30 before the field doubling, so such a source counts 60
    // fields, not 59.94.
    if (xIsRunningFCP && std::fabs(inputRate - 29.97f) < 0.01f)
        inputRate = 30.0f;
    // With interlaced input each field counts as a source frame of its own, so the rate doubles.
    // AVX hosts are left out, and Final Cut Pro takes part only when it renders fields.
    if (!xIsRunningAVX && keyFrame.GetParamValue(kInputFieldsID).GetLong() != 0 &&
        (!xIsRunningFCP || fieldRender))
        inputRate *= 2.0f;
    const float ratio = inputRate / outputRate;
    // With "Offset Keyframe" on, the position comes from the start offset alone. Otherwise the
    // velocity, a percentage, is integrated and brought to frames by 0.01: a steady 100 advances
    // one frame per frame.
    const float velocity =
        keyFrame.GetParamValue(kOffsetKeyframeID).GetLong() == 1
            ? 0.0f
            : IntegrateControl(GetControlNumber(kVelocityID), frameNumber) * 0.01f;
    const float k = fieldRender ? 2.0f : 1.0f;
    const float position = keyFrame.GetParamValue(kStartOffsetID).GetFloat() * k + velocity;
    // For 24 frames in and 30 out the ratio is 0.8. Output frame 3 at a velocity of 100 and no
    // offset has position 3 and so theFrame 2.4: whole is 2, the fraction 0.4, the frame step
    // 1.25, and the two check-out frames are 2.5 and 3.75.
    m.theFrame = position * ratio;
    // Floor rather than truncation keeps the fraction from going negative: -0.25 gives whole -1
    // and fraction 0.75.
    const float whole = std::floor(m.theFrame);
    m.fraction = m.theFrame - whole;
    const float frameStep = 1.0f / ratio;
    m.frameToGet = whole * frameStep;
    m.frame2 = m.frameToGet + frameStep;
    TRACE("ct %3d fr %d  inrate %6.2f  outrate %6.2f  theFrame %6.2f frameToGet %6.2f  frame2 "
          "%6.2f\n",
          int(frameNumber), fieldRender ? 1 : 0, double(inputRate), double(outputRate),
          double(m.theFrame), double(m.frameToGet), double(m.frame2));
    // A rate of 0 or a position past any host time has no source frames.
    if (!(ratio > 0.0f || ratio < 0.0f) || !std::isfinite(m.theFrame) ||
        !std::isfinite(frameStep) || !FitsHostTime(m.frameToGet, step) ||
        !FitsHostTime(m.frame2, step) || !(std::fabs(m.theFrame) < 2147483647.0f)) {
        // Clears the pair so that the members do not keep the frames of an earlier render.
        sourceFrame = nextSourceFrame = 0;
        return false;
    }
    // The range test above makes this conversion fit 32 bits.
    sourceFrame = SInt32(m.theFrame);
    nextSourceFrame = sourceFrame + 1;
    return true;
}

float OpticalFlowRemapFilter::LowVelocityTerm() {
    KeyFrame& keyFrame = GetKeyFrame();
    // The switch is 0 or 1 and multiplies the amount, so changing the amount while the correction
    // is off does not make a stored field obsolete.
    return float(keyFrame.GetParamValue(kLowVelocityOnID).GetUInt32()) *
           keyFrame.GetParamValue(kLowVelocityID).GetFloat();
}

void OpticalFlowRemapFilter::WriteMotionCache(Stream& out) {
    KeyFrame& keyFrame = GetKeyFrame();
    // ReadMotionCache takes these values back in exactly this order and with these types. A value
    // added here needs the same place there, and a new kRecordVersion so that older records are
    // passed over.
    out << kRecordVersion << storedDataSize << int32_t(GetTickCount()) << int32_t(sourceFrame)
        << int32_t(nextSourceFrame) << inputRate << outputRate
        << keyFrame.GetParamValue(kStartOffsetID).GetFloat()
        << keyFrame.GetParamValue(kOffsetKeyframeID).GetUInt32()
        << keyFrame.GetParamValue(kVelocityID).GetFloat()
        << keyFrame.GetParamValue(kReverseID).GetUInt32()
        << keyFrame.GetParamValue(kQualityID).GetUInt32()
        << keyFrame.GetParamValue(kVelocityLimitID).GetFloat()
        << keyFrame.GetParamValue(kMinEdgeContrastID).GetFloat() << uint32_t(GetQuality())
        << int32_t(PixelWidth()) << int32_t(PixelHeight()) << LowVelocityTerm()
        << keyFrame.GetParamValue(kCacheModeID).GetUInt32() << fieldWidth << fieldHeight;
    // The maps come last, after their width and height, so that a reader can check the size before
    // loading them.
    if (warper != nullptr)
        warper->WriteFlow(&out);
}

void OpticalFlowRemapFilter::ReadMotionCache(StreamInPointer<BigEndian>& in) {
    KeyFrame& keyFrame = GetKeyFrame();
    int16_t version = 0;
    in >> version;
    // An empty or foreign record returns before needsEstimate is touched.
    if (in.GetError() != 0 || version != kRecordVersion)
        return;
    // Assumes a match, which a single difference below revokes. Reading goes on after a
    // difference, because the values behind it must be taken from their right places.
    needsEstimate = false;
    auto differs = [this](bool different) {
        if (different)
            needsEstimate = true;
    };
    // Floats compare unordered: a NaN on either side differs.
    auto floatField = [&](float current) {
        float stored = 0;
        in >> stored;
        differs(!(stored == current));
    };
    auto wordField = [&](uint32_t current) {
        uint32_t stored = 0;
        in >> stored;
        differs(stored != current);
    };
    auto longField = [&](int32_t current) {
        int32_t stored = 0;
        in >> stored;
        differs(stored != current);
    };
    uint32_t storedSize = 0;
    in >> storedSize;
    // A record larger than the present field needs cannot belong to it. A smaller one passes here
    // and is caught by the width and height test further down.
    differs(storedDataSize < storedSize);
    int32_t time = 0;
    in >> time;
    storedEstimateTime = time;
    longField(sourceFrame);
    longField(nextSourceFrame);
    // The rates are compared as MapTime left them, after the field and host adjustments, so
    // MapTime has to run first.
    floatField(inputRate);
    floatField(outputRate);
    floatField(keyFrame.GetParamValue(kStartOffsetID).GetFloat());
    wordField(keyFrame.GetParamValue(kOffsetKeyframeID).GetUInt32());
    floatField(keyFrame.GetParamValue(kVelocityID).GetFloat());
    wordField(keyFrame.GetParamValue(kReverseID).GetUInt32());
    wordField(keyFrame.GetParamValue(kQualityID).GetUInt32());
    floatField(keyFrame.GetParamValue(kVelocityLimitID).GetFloat());
    floatField(keyFrame.GetParamValue(kMinEdgeContrastID).GetFloat());
    // Taken only to step over it: the host's quality at the time of the estimate does not decide
    // whether the field is reused. The same goes for the cache mode below.
    uint32_t quality = 0;
    in >> quality;
    longField(PixelWidth());
    longField(PixelHeight());
    floatField(LowVelocityTerm());
    uint32_t mode = 0;
    in >> mode;
    uint32_t width = 0, height = 0;
    in >> width >> height;
    ProcessMap* flowX = warper != nullptr ? warper->GetFlowX() : nullptr;
    // Without a map there is nowhere to load the field.
    if (flowX == nullptr)
        return;
    // A record cut short reads nothing more: its maps are never loaded.
    if (in.GetError() == 0 && !needsEstimate && int64_t(width) == flowX->Width() &&
        int64_t(height) == flowX->Height())
        warper->ReadFlow(&in);
    else
        warper->SetFlowNeedsUpdate(true);
}

int64_t OpticalFlowRemapFilter::MotionCacheSize() const {
    const ProcessMap* flowX = warper != nullptr ? warper->GetFlowX() : nullptr;
    if (flowX == nullptr)
        return 90;
    // Two maps of four-byte values: a field of 100 by 50 takes 90 + 4 * 2 * 5000 = 40090 bytes.
    return 90 + 4 * (2 * Side(flowX->Width()) * Side(flowX->Height()));
}

// Returns the sequence data locked, with room for at least size bytes, or null; the caller has to
// unlock it. A handle that is large enough is kept as it is, even if it is larger than asked. A
// smaller one is disposed of and replaced, which loses its contents.
void* OpticalFlowRemapFilter::AcquireSequenceHandle(SInt32 size) {
    if (!HasSequenceData())
        return nullptr;
    PF_Handle h = static_cast<PF_Handle>(GetSequenceData());
    try {
        const SInt32 hostSize = HandleSize(h);
        if (hostSize == 0 || size > hostSize) {
            if (h != nullptr) {
                RPX_UnlockHandle(h);
                RPX_DisposeHandle(h);
            }
            h = RPX_NewHandle(size);
            SetSequenceData(h);
        }
    } catch (...) {
        if (h != nullptr) {
            RPX_UnlockHandle(h);
            RPX_DisposeHandle(h);
        }
        SetSequenceData(nullptr);
        return nullptr;
    }
    return h != nullptr ? RPX_LockHandle(h) : nullptr;
}

void OpticalFlowRemapFilter::PrepareMotionCache() {
    // The narrowing to SInt32 holds because Retime calls StoreEstimate, and through it this
    // method, only when cacheFits is set.
    AcquireSequenceHandle(SInt32(MotionCacheSize()));
    // Taken from the handle itself, which may be larger than the size asked for.
    storedDataSize = UInt32(HandleSize(static_cast<PF_Handle>(GetSequenceData())));
    // The handle stays unlocked between its reads and writes.
    PF_Handle h = static_cast<PF_Handle>(GetSequenceData());
    if (h != nullptr)
        RPX_UnlockHandle(h);
}

// Reached from the host, from Write and from the paths that give up a cache. It may be called with
// no handle present.
void OpticalFlowRemapFilter::SequenceSetdown() {
    if (!HasSequenceData())
        return;
    PF_Handle h = static_cast<PF_Handle>(GetSequenceData());
    try {
        if (h != nullptr) {
            RPX_UnlockHandle(h);
            RPX_DisposeHandle(h);
        }
    } catch (...) {
    }
    // Runs even if the disposal threw, so that the host is not left with a handle that may be
    // gone.
    SetSequenceData(nullptr);
}

void OpticalFlowRemapFilter::StoreEstimate() {
    PF_Handle handle = static_cast<PF_Handle>(GetSequenceData());
    SInt32 size = HandleSize(handle);
    // A first estimate, or one after SequenceSetdown, finds no handle and has one made; an
    // existing handle is handed to the stream whatever its size.
    if (handle == nullptr || size == 0) {
        PrepareMotionCache();
        handle = static_cast<PF_Handle>(GetSequenceData());
        size = HandleSize(handle);
    }
    // A host short of memory keeps no cache; the render goes on.
    if (handle == nullptr || size == 0) {
        SequenceSetdown();
        return;
    }
    ShellHandles handles(*this);
    // A separate copy, since the stream may put a new handle in h; comparing it with the old one
    // tells whether the lock is still there to be released.
    RPXHandle h = handle;
    RPX_LockHandle(handle);
    {
        RPXStreamOutHandle<BigEndian> out(handles, h, size);
        WriteMotionCache(out);
        // A handle the stream had to replace went with its lock.
        if (h == handle)
            RPX_UnlockHandle(handle);
    }
    // Set after the stream's block has closed, so that the host gets the handle the stream ended
    // up with.
    SetSequenceData(h);
}

SInt32 OpticalFlowRemapFilter::Render(PixWorld& source, PixWorld& destination) {
    SInt32 status = 0;
    // The warper lives for this render only; whatever leaves it clears it.
    struct WarperScope {
        OpticalFlowWarper*& slot;
        ~WarperScope() { slot = nullptr; }
    } scope{warper};
    effectframe::WithEngineStatus(*this, [&] { status = Retime(source, destination); });
    return status;
}

SInt32 OpticalFlowRemapFilter::Retime(const PixWorld& source, PixWorld& dst) {
    TimeMapping m;
    if (!MapTime(m)) {
        // Without a source position the input is passed through unchanged and no error is
        // reported.
        CopyCenteredInBands(GetHost(), dst, source);
        return 0;
    }
    const SInt16 height = SInt16(dst.Height()), width = SInt16(dst.Width());
    std::unique_ptr<ShellLayer> first, second;
    // Checks out both frames from one control. Earlier layers are released first, and on an error
    // neither pointer is left set, so the caller can simply return the code.
    auto checkOut = [&](SInt32 control) -> SInt32 {
        first.reset();
        second.reset();
        first = std::make_unique<ShellLayer>(this, control, height, width, m.frameToGet, false);
        if (const SInt16 e = GetErrorStatus()) {
            first.reset();
            return e;
        }
        second = std::make_unique<ShellLayer>(this, control, height, width, m.frame2, false);
        if (const SInt16 e = GetErrorStatus()) {
            first.reset();
            second.reset();
            return e;
        }
        return 0;
    };
    if (const SInt32 e = checkOut(GetControlNumber(kSourceLayerID)))
        return e;
    // If either frame is missing, both are taken again from the input at control 0, so a pair
    // never mixes two layers.
    if (!first->IsCheckedOut() || !second->IsCheckedOut())
        if (const SInt32 e = checkOut(0))
            return e;

    Host* host = GetHost();
    const PixWorld& firstFrame = first->GetPixWorldParam();
    const PixWorld& secondFrame = second->GetPixWorldParam();
    // The row code below indexes both frames with the rows and columns of dst, so their sizes have
    // to match exactly; otherwise the input is passed through.
    if (!first->IsCheckedOut() || !second->IsCheckedOut() || firstFrame.Width() != dst.Width() ||
        firstFrame.Height() != dst.Height() || secondFrame.Width() != dst.Width() ||
        secondFrame.Height() != dst.Height()) {
        CopyCenteredInBands(host, dst, source);
        return 0;
    }

    // One pixel more on each side, so row 0 and column 0 of dst lie at row 1 and column 1 of the
    // padded images.
    const ShortRect padded(0, 0, SInt16(dst.Height() + 2), SInt16(dst.Width() + 2));
    // Each is written whole before it is read: no zeros first.
    PixWorld firstPadded(ImageToOverwrite(padded)), secondPadded(ImageToOverwrite(padded)),
        firstWarped(ImageToOverwrite(padded)), secondWarped(ImageToOverwrite(padded));
    // The warped frames are cleared below unless the warp or a copy writes
    // them whole; their alpha-use mark is set as the clearing sets it.
    firstWarped.Fill(ShortRect(), EnginePixel::Transparent);
    secondWarped.Fill(ShortRect(), EnginePixel::Transparent);
    bool warpedWhole = false;
    KeyFrame& keyFrame = GetKeyFrame();
    const bool reverse = keyFrame.GetParamValue(kReverseID).GetLong() == 1;
    const float mix = keyFrame.GetParamValue(kMixID).GetFloat() * 0.01f;
    const SInt32 blending = keyFrame.GetParamValue(kBlendingID).GetLong();
    // The centred copy writes all but the one-pixel border.
    for (const PixWorld* p : {&firstPadded, &secondPadded}) {
        const SInt16 h = SInt16(p->Height()), w = SInt16(p->Width());
        // The top and bottom rows run the full width and the side columns only between them, so
        // the corners are written once.
        p->Fill(ShortRect(0, 0, 1, w), EnginePixel::Transparent);
        p->Fill(ShortRect(SInt16(h - 1), 0, h, w), EnginePixel::Transparent);
        p->Fill(ShortRect(1, 0, SInt16(h - 1), 1), EnginePixel::Transparent);
        p->Fill(ShortRect(1, SInt16(w - 1), SInt16(h - 1), w), EnginePixel::Transparent);
    }
    CopyCenteredInBands(host, firstPadded, firstFrame);
    CopyCenteredInBands(host, secondPadded, secondFrame);

    // The warper is handed pointers to the padded frames, which are declared before it and
    // therefore outlive it.
    auto owned = std::make_unique<OpticalFlowWarper>(GetHost(), &keyFrame, &firstPadded,
                                                     &secondPadded, &dst, nullptr, nullptr);
    // Must be set before MotionCacheSize, which takes the size of the maps through this pointer.
    warper = owned.get();
    fieldWidth = UInt32(warper->GetFlowX()->Width());
    fieldHeight = UInt32(warper->GetFlowX()->Height());
    // A full field of 1920 by 1080 takes 90 + 8 * 2073600 = 16588890 bytes, far below the budget
    // of 536870912.
    const int64_t cacheSize = MotionCacheSize();
    cacheFits = cacheSize <= INT32_MAX && cacheSize <= kCacheBudget;
    storedDataSize = cacheFits ? UInt32(cacheSize) : 0;

    if (PF_Handle handle = static_cast<PF_Handle>(GetSequenceData()); handle && cacheFits) {
        const void* data = RPX_LockHandle(handle);
        // A lock that yields no address gives a stream of length 0, so nothing is read through it.
        StreamInPointer<BigEndian> in(data, data != nullptr ? HandleSize(handle) : 0);
        ReadMotionCache(in);
        // Also covers maps cut short while they were being loaded, after the header had matched; a
        // partly loaded field must not be used.
        if (in.GetError() != 0) {
            needsEstimate = true;
            warper->SetFlowNeedsUpdate(true);
        }
        RPX_UnlockHandle(handle);
    }

    // The bi-directional mix reads each warped row once, right after it is
    // formed: the warp then runs row by row inside the blend below instead of
    // writing both warped frames whole.
    const SInt32 rowCount = dst.Height(), columns = dst.Width();
    const bool rowBlend = blending == kBiDirectionalMix && firstWarped.Valid() &&
                          secondWarped.Valid() && firstFrame.Valid() && secondFrame.Valid() &&
                          rowCount > 0 && columns > 0;
    bool warpInBlend = false;
    bool failed = false;
    // Written as a negation so that a mix of NaN also counts as nothing to warp.
    if (blending == kFrameBlendingOnly || !(mix > kOne256th)) {
        // Nothing to warp.
    } else if (m.fraction < kOne256th) {
        // The output falls on the first source frame, where there is no motion to apply, so the
        // padded frames stand in for the warped ones and no estimate is made.
        firstPadded.CopyTo(firstWarped, nullptr, host);
        secondPadded.CopyTo(secondWarped, nullptr, host);
        warpedWhole = firstPadded.Valid() && secondPadded.Valid();
    } else if (needsEstimate || warper->FlowNeedsUpdate()) {
        // Answers true on failure. Row warping is chosen only after a successful estimate, since
        // the rows need the field.
        failed = warper->ComputeFlow(reverse);
        warpInBlend = rowBlend && !failed;
        if (!warpInBlend)
            warpedWhole = warper->WarpFramePair(firstPadded, firstWarped, secondPadded,
                                                secondWarped, m.fraction, reverse);
        if (failed) {
            // A failed estimate also discards the stored field, so the next render has to estimate
            // again.
            SequenceSetdown();
            needsEstimate = true;
        } else if (cacheFits) {
            StoreEstimate();
        }
    } else {
        // The stored field matched, so the estimate is skipped and the loaded field is warped to
        // this render's own fraction.
        warpInBlend = rowBlend;
        if (!warpInBlend)
            warpedWhole = warper->WarpFramePair(firstPadded, firstWarped, secondPadded,
                                                secondWarped, m.fraction, reverse);
    }
    // Taken when nothing was to be warped or the warp did not write both images whole; without it
    // the blends below would read pixels that were never written.
    if (!warpedWhole && !warpInBlend) {
        FillInBands(host, firstWarped, EnginePixel::Transparent);
        FillInBands(host, secondWarped, EnginePixel::Transparent);
    }

    // The two mixes and their blend row by row, each row's three blends
    // while it is in cache; the warped frames' rows are read one pixel in
    // from their border, as their centred copies would hold them.
    if (!failed && rowBlend) {
        // mixed weighs a frame against its warped version by the mix setting, between weighs the
        // two results by the position between the frames.
        const FrameBlendRows mixed(mix, false), between(m.fraction, false);
        // A warp that would leave the warped frames leaves them clear.
        const OpticalFlowWarper::PairWarp warp =
            warpInBlend ? warper->PreparePairWarp(firstPadded, secondPadded, m.fraction, reverse)
                        : OpticalFlowWarper::PairWarp();
        // If this is false while warpInBlend is set, the row buffers keep the transparent pixels
        // they were filled with and no warp is called.
        const bool warped = warpInBlend && warp.valid && SInt32(warp.width) == firstWarped.Width();
        // Handles rows top to last, both included. The bands may run side by side, so each call
        // has its own buffers and writes only its own rows of dst.
        auto rows = [&](SInt32 top, SInt32 last) {
            std::vector<EnginePixel> buffer(static_cast<size_t>(columns));
            std::vector<EnginePixel> warpedRows;
            if (warpInBlend)
                warpedRows.assign(2 * static_cast<size_t>(firstWarped.Width()),
                                  EnginePixel::Transparent);
            // One allocation holds both warped rows, the second half starting one padded width in.
            // Without row warping the vector stays empty and the two pointers go unused.
            EnginePixel* rowA = warpedRows.data();
            EnginePixel* rowB = rowA + (warpInBlend ? firstWarped.Width() : 0);
            for (SInt32 y = top; y <= last; ++y) {
                const EnginePixel *inA, *inB;
                if (warpInBlend) {
                    if (warped)
                        warper->WarpPairRow(warp, firstPadded, secondPadded, y + 1, rowA, rowB);
                    // Skips the border pixel, so that column 0 of the row lines up with column 0
                    // of dst.
                    inA = rowA + 1, inB = rowB + 1;
                } else {
                    inA = firstWarped.PixelPtr(y + 1, 1), inB = secondWarped.PixelPtr(y + 1, 1);
                }
                EnginePixel* out = dst.PixelPtr(y, 0);
                mixed.Row(firstFrame.PixelPtr(y, 0), inA, out, columns);
                mixed.Row(secondFrame.PixelPtr(y, 0), inB, buffer.data(), columns);
                // Mixes in place: out already holds the first frame's result, and the second one
                // waits in the buffer.
                between.Row(out, buffer.data(), out, columns);
            }
        };
        // When the bands are not queued, the same function covers all rows in this thread.
        if (!QueuedBands(host, rowCount, rows))
            rows(0, rowCount - 1);
        CompositeVectors(dst);
        return 0;
    }

    // The warped frames are two pixels larger, so their centred copies and a
    // blend of frames of this size write every pixel: no zeros first.
    auto overwritten = [&](const PixWorld& cover) {
        return cover.Valid() ? std::make_unique<PixWorld>(ImageToOverwrite(dst.Box()))
                             : MakeClearedInBands(host, dst.Box());
    };
    const auto firstResultImage = overwritten(firstWarped);
    const auto secondResultImage = overwritten(secondWarped);
    const PixWorld &firstResult = *firstResultImage, &secondResult = *secondResultImage;
    CopyCenteredInBands(host, firstResult, firstWarped);
    CopyCenteredInBands(host, secondResult, secondWarped);
    // The first blend into the destination writes every pixel of it; only
    // an image missing for want of memory leaves it showing the source.
    if (!firstFrame.Valid() || !secondFrame.Valid() || !firstResult.Valid() ||
        !secondResult.Valid())
        CopyCenteredInBands(host, dst, source);
    // Without a motion field the two source frames are blended by the fraction alone, whatever
    // blending was chosen.
    if (failed) {
        FrameBlend(host, firstFrame, secondFrame, dst, m.fraction, false);
    } else if (blending == kBiDirectionalMix) {
        FrameBlend(host, firstFrame, firstResult, dst, mix, false);
        // The same three blends as in the row version. They are reached here only when rowBlend
        // was off, because an image had no pixels or dst was empty.
        const auto buffer = overwritten(secondResult);
        FrameBlend(host, secondFrame, secondResult, *buffer, mix, false);
        FrameBlend(host, dst, *buffer, dst, m.fraction, false);
    } else if (blending == kNearestMix) {
        // A fraction of exactly 0.5 still goes to the first frame.
        if (m.fraction <= 0.5f)
            FrameBlend(host, firstFrame, firstResult, dst, mix, false);
        else
            FrameBlend(host, secondFrame, secondResult, dst, mix, false);
    } else {
        FrameBlend(host, firstFrame, secondFrame, dst, m.fraction, false);
    }

    CompositeVectors(dst);
    return 0;
}

void OpticalFlowRemapFilter::CompositeVectors(const PixWorld& dst) {
    const SInt32 vectors = GetKeyFrame().GetParamValue(kVectorsID).GetLong();
    Host* host = GetHost();
    // The vectors are drawn only from a current field, so none appear when the warp was skipped
    // before an estimate. Choice 2 draws at each quality; choice 1 draws unless the host's quality
    // is 2 or there is no host to ask.
    if (!warper->FlowNeedsUpdate() &&
        (vectors == 2 || (vectors == 1 && host != nullptr && host->GetQuality() != 2)))
        warper->CompositeMotionVectors(dst);
}

} // namespace OpticalFlowRemapFilterNS

FilterShell* InstantiateFilter() {
    return new OpticalFlowRemapFilterNS::OpticalFlowRemapFilter;
}

const SInt32 gPluginFilterID = 160;

ZKT_END_NAMESPACE
