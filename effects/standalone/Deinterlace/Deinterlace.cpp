// "ZKT Deinterlace": removes the combing of interlaced frames by
// motion-adaptive, edge-directed interpolation of one field, shows the
// motion mask, lays progressive frames out as 2:3 pulldown and removes 2:3
// pulldown, on the standalone shell.
#include "DeinterlaceCadence.h"
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneRows.h"
#include "controls/AEParamInfo.h"
#include "controls/AEStandardControls.h"
#include "image/BlendFrames.h"
#include "image/Deinterlacing.h"
#include "params/ParamDescriptionOwner.h"
#include "platform/HostKinds.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Deinterlace", 0, 5261};

namespace DeinterlaceNS {

namespace {

enum : SInt32 {
    kSourceLayerID = 851,
    kOperationID = 852,
    kInputOrderID = 853,
    kSensitivityID = 801,
    kFilterSizeID = 803,
    kSlantID = 802,
    kPulldownID = 854,
    kOutputOrderID = 855,
    kMixID = 520,
};
// The order of the items is the numbering of the operation constants in DeinterlaceCadence.h, from
// 0 for the mask to 3; change both together.
constexpr char kOperationItems[] =
    "View Motion Mask|Only Deinterlace|Simulate Pulldown|29.97i -> 23.976p";
constexpr char kFieldOrderItems[] = "Upper Field First|Lower Field First";
// The item's index is the phase CadenceFor adds to the frame number. W marks a frame fed by one
// source frame, S one fed by two: index 1 starts at cadence row 1, so its rows 1, 2, 3, 4, 0 read
// WSSWW.
constexpr char kPulldownItems[] = "WWSSW|WSSWW|SSWWW|SWWWS|WWWSS";
constexpr float kCopyThrough = 0.9995f;

AEParamInfo gRows[] = {
    ZKT_SROW(0, "", 2, 0x20),
    ZKT_SROW(1, "Deinterlace", 2, 0x20),
    ZKT_SROW(kSourceLayerID, "Source Layer", 2, 0x20),
    ZKT_SPOPUP(kOperationID, "Operation", kOperationItems, 0x42),
    ZKT_SPOPUP(kInputOrderID, "Input Field Order", kFieldOrderItems, 0x02),
    ZKT_SROW(kSensitivityID, "Motion Sensitivity", 2, 0x20),
    ZKT_SROW(kFilterSizeID, "Motion Filter Size", 0, 0x20),
    ZKT_SROW(kSlantID, "Interpolation Slant", 0, 0x20),
    ZKT_SPOPUP(kPulldownID, "Pulldown", kPulldownItems, 0x02),
    ZKT_SPOPUP(kOutputOrderID, "Output Field Order", kFieldOrderItems, 0x02),
    ZKT_SROW(kMixID, "Mix with Original", 2, 0x20),
    ZKT_PIXEL_CHOOSER_ROWS,
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
static_assert(kRowCount == 40, "the Deinterlace table has 40 rows");

class Deinterlace : public SFilterShell {
public:
    Deinterlace() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo(), 0); }

    bool HasMotionTracker() const override { return false; }
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 3; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 0; }
    void HasAVXGeometrics(bool& geometrics, bool& other) override {
        geometrics = false;
        other = false;
    }
    bool HasAVXDropShadow() override { return false; }
    virtual void InitParameterMap(ParamDescription& d, unsigned long options);
    SInt32 GetSourceLayerParam() override { return xIsRunningVKF ? kSourceLayerID : 0; }
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    void SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) override;
    virtual SInt32 GetEffectNumber() const { return 135; }

private:
    // Checks source frame s out whole; false (the destination then filled
    // with opaque black) when a frame or field it needs has no pixels.
    bool FetchFrame(ShellLayer& frame, SInt32 layer, SInt32 s, const FieldTiming& t);
};

// Fills in only the ids the map lacks, then lets the shell and the pixel chooser add theirs; 0x40
// is set whatever options the caller passes.
void Deinterlace::InitParameterMap(ParamDescription& d, unsigned long options) {
    auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
        if (!d.exists(id))
            d[id] = descriptor;
    };
    add(kSourceLayerID, ParamDescriptor(0xFFFFFFFFu, 33, false));
    add(kOperationID, ParamDescriptor(1u, 18, false));
    add(kInputOrderID, ParamDescriptor(1u, 18, false));
    add(kSensitivityID, ParamDescriptor(0.0f, 100.0f, 50.0f, 0, 0));
    add(kFilterSizeID, ParamDescriptor(1.0f, 8.0f, 4.0f, 0, 0));
    add(kSlantID, ParamDescriptor(0.0f, 3.0f, 1.0f, 0, 0));
    add(kPulldownID, ParamDescriptor(0u, 18, false));
    add(kOutputOrderID, ParamDescriptor(1u, 18, false));
    add(kMixID, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0));
    InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, options | 0x40);
}

// Enables the field order and pulldown controls that the chosen operation uses and disables the
// others. The mask view needs none of the three, and simulated pulldown needs them all. A missing
// popup or an unknown choice leaves the controls as they are.
void Deinterlace::SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) {
    auto* operation = dynamic_cast<AEPopupControl*>(GetControl(GetControlNumber(kOperationID)));
    if (!operation)
        return;
    auto set = [&](SInt32 id, bool on) {
        if (on)
            EnableControl(GetControlNumber(id), params, suite, nullptr);
        else
            DisableControl(GetControlNumber(id), params, suite, false);
    };
    bool input = false, pulldown = false, output = false;
    switch (operation->GetChoice()) {
    case kViewMotionMask:
        break;
    case kOnlyDeinterlace:
    case kReversePulldown:
        input = true;
        break;
    case kSimulatePulldown:
        input = pulldown = output = true;
        break;
    default:
        return;
    }
    set(kInputOrderID, input);
    set(kPulldownID, pulldown);
    set(kOutputOrderID, output);
}

bool Deinterlace::FetchFrame(ShellLayer& frame, SInt32 layer, SInt32 s, const FieldTiming& t) {
    // Both frames come at the output's size; the loops cover the size the
    // images share. A frame whose second field is copied in is a copy of
    // its own, never the host's layer.
    frame.setBufferFlag(t.fields);
    // Field times count half steps, 2s and 2s + 1: in floating point, where
    // 2s may pass 2^31.
    const double time = t.fields ? 2.0 * s : double(s);
    frame.Setup(this, layer, SInt16(mDestHeight), SInt16(mDestWidth), float(time), false);
    // Tested before IsCheckedOut, so a host error throws while a frame that merely has no pixels
    // returns false.
    if (const SInt16 status = GetErrorStatus())
        throw long(status);
    if (!frame.IsCheckedOut())
        return false;
    if (!t.fields)
        return true;
    ShellLayer second(this, layer, SInt16(mDestHeight), SInt16(mDestWidth), float(time + 1.0),
                      false);
    if (!second.IsCheckedOut())
        return false;
    // Field 1 lies on rows of parity 1 when the upper field comes first and of parity 0 when the
    // lower does. Those rows are copied in before the second layer is released at the return.
    CopyField(frame.GetPixWorld(), second.GetPixWorld(), 1 ^ t.inputOrder);
    return true;
}

// TimingFor turns the host time into a frame and field, CadenceFor picks the source frames, and
// FetchFrame checks out just those needed. Each output field is then copied or interpolated on its
// own rows, and the original is mixed in last.
void Deinterlace::RenderCore(const PixWorld& src, PixWorld& dst) {
    const SInt32 operation = GetIntParam(kOperationID);
    // The popup's index read as a flag: 0 is upper field first, 1 is lower.
    const bool inputLower = GetBoolParam(kInputOrderID);
    const SInt32 filterSize = GetRoundedParam(kFilterSizeID);
    const float sensitivity = GetPercentParam(kSensitivityID);
    const SInt32 slant = GetRoundedParam(kSlantID);
    const SInt32 pulldown = GetIntParam(kPulldownID);
    const bool outputLower = GetBoolParam(kOutputOrderID);
    const float mix = GetPercentParam(kMixID);

    // The source also passes through when either axis is downsampled below 0.99, so the field work
    // below runs on full-size rows only.
    if (mix > kCopyThrough || std::min(mDownsampleX, mDownsampleY) < 0.99f) {
        dst.Duplicate(src);
        return;
    }

    SInt32 time = GetInData()->current_time;
    const SInt32 field = GetField();
    // Halved before TimingFor, which derives both the frame and the field from this value: with a
    // total of 100, a time of 150 becomes 75.
    if (xIsRunningFCP && field != 0 && time > GetTotalTime())
        time >>= 1;
    // In field renders time counts fields: 700 with a step of 100 is n = 7, hence frame 3, field
    // 1. The input order then follows from the host's field and n, and the popup is ignored.
    const FieldTiming t = TimingFor(time, GetTimeStep(), field, inputLower, outputLower, operation);
    const Cadence cadence = CadenceFor(operation, t.frame, pulldown);
    // Two only when the output fields come from different source frames. Simulated pulldown at
    // phase 0 and frame 2 has offsets -1 and 0, so it reads frames 1 and 2.
    const SInt32 count = cadence.Frames();
    const SInt32 layer = xIsRunningVKF ? GetControlNumber(kSourceLayerID) : 0;

    // Released second first, on every way out.
    ShellLayer first;
    ShellLayer second;
    // These two flags must agree with the choice of feed below. A whole frame needs the first
    // source and, if the count is 2, the second as well. A single field needs one source: field 1
    // takes the second when there are two, otherwise the first.
    const bool wantFirst = !t.fields || count == 1 || t.parity == 0;
    const bool wantSecond = count == 2 && (!t.fields || t.parity == 1);
    if ((wantFirst && !FetchFrame(first, layer, cadence.SourceFrame(t.frame, 0), t)) ||
        (wantSecond && !FetchFrame(second, layer, cadence.SourceFrame(t.frame, 1), t))) {
        dst.Fill(EnginePixel::Black);
        return;
    }

    if (operation == kViewMotionMask) {
        // The mask view has a cadence without offsets, so the count is 1 and the first frame has
        // been fetched whatever the parity.
        PixWorldAccessor view(first.GetPixWorld(), 0);
        ChannelBuffer<unsigned char> mask;
        GenerateCombMask(mask, view, filterSize, sensitivity, mDestHeight, mDestWidth, GetHost());
        mProgress.checkAbort();
        mask.storeColor(dst, EnginePixel::White);
    } else {
        for (int i = 0; i < 2; ++i) {
            // A field render writes only the rows of its own field.
            if (t.fields && i != t.parity)
                continue;
            ShellLayer& feed = i == 1 && count == 2 ? second : first;
            PixWorldAccessor view(feed.GetPixWorld(), 0);
            mProgress.checkAbort();
            // Row parity for output field i: with the lower field first, field 0 goes to the odd
            // rows and field 1 to the even ones.
            const int rows = i ^ t.outputOrder;
            // At phase 0 and frame 2 the picks are 0 and 1, so with equal input and output orders
            // both fields are plain copies. At frame 3 they are 1 and 1: field 1 is copied and
            // field 0 is interpolated.
            if (CopiesField(cadence, i, t.inputOrder, t.outputOrder)) {
                CopyField(dst, view, rows);
                continue;
            }
            ChannelBuffer<unsigned char> mask;
            // Made afresh for each interpolated field, since the two fields may come from
            // different source frames.
            GenerateCombMask(mask, view, filterSize, sensitivity, mDestHeight, mDestWidth,
                             GetHost());
            mProgress.checkAbort();
            InterpolateELA(dst, view, mask, slant, rows, mDestHeight, mDestWidth, 0, GetHost());
        }
    }
    // The weight is the complement of the mix, so 25 % passes 0.75. The mask view goes through
    // this blend as well.
    BlendFrames(dst, src, 1.0f - mix, GetHost());
}

} // namespace

} // namespace DeinterlaceNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) DeinterlaceNS::Deinterlace;
}

ZKT_END_NAMESPACE
