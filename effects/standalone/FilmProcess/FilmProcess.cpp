// "ZKT Film Process": a film look in up to four stages (tone pre-process,
// lens misting, tinting with the warm/cool balance, tone post-process),
// either on integer images in place or on a float buffer, mixed back with
// the source.
#include "EffectFrame.h"
#include "FilmProcessStages.h"
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneRows.h"
#include "image/BlendFrames.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "params/ParamDescription.h"
#include "zktport/VirtualMemory.h"

#include <new>

ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Film Process", 0, 5263};

namespace {

using namespace filmprocess;

// The numbers follow neither the panel order nor the stage order, so nothing may be inferred from
// neighbouring values; gRows sets the order on the panel.
enum : SInt32 {
    kQualityID = 852,
    kOperationID = 851,
    kPreGroupID = 801,
    kGammaID = 802,
    kSaturationID = 803,
    kBrightnessID = 117,
    kContrastID = 118,
    kPreGroupEndID = 804,
    kMistGroupID = 822,
    kShadowMistID = 808,
    kShadowSpreadID = 809,
    kShadowThresholdID = 810,
    kHighlightMistID = 805,
    kHighlightSpreadID = 806,
    kHighlightThresholdID = 807,
    kMistGroupEndID = 823,
    kTintGroupID = 824,
    kOverallTintID = 811,
    kOverallColorID = 812,
    kHighlightTintID = 813,
    kHighlightColorID = 814,
    kHighlightTintThresholdID = 815,
    kShadowTintID = 816,
    kShadowColorID = 817,
    kShadowTintThresholdID = 818,
    kTintGroupEndID = 825,
    kPostGroupID = 826,
    kBalanceID = 819,
    kHueID = 831,
    kPostSaturationID = 828,
    kPostBrightnessID = 829,
    kPostContrastID = 830,
    kOutputGammaID = 821,
    kPostGroupEndID = 827,
    kMixID = 520,
};

constexpr SInt32 kCollapsed = 0x20;

// Each group is a start row and an end row around its members, and the two get types 23 and 24 in
// InitParameterMap. A row moved across an end row changes group, and a start row without its end
// row would take in the rows that follow.
AEParamInfo gRows[] = {
    ZKT_SROW(0, "", 2, kCollapsed),
    ZKT_SROW(1, "FilmProcess", 2, kCollapsed),
    ZKT_SPOPUP(kQualityID, "Quality", "Faster|Smoother", 0x2),
    ZKT_SPOPUP(kOperationID, "Operation", "Normal|Preprocess Only", 0x42),
    ZKT_SROW(kPreGroupID, "Pre-process", 2, kCollapsed),
    ZKT_SROW(kGammaID, "Gamma Compensation", 2, kCollapsed),
    ZKT_SROW(kSaturationID, "Saturation", 2, kCollapsed),
    ZKT_SROW(kBrightnessID, "Brightness", 2, kCollapsed),
    ZKT_SROW(kContrastID, "Contrast", 2, kCollapsed),
    ZKT_SROW(kPreGroupEndID, "", 2, kCollapsed),
    ZKT_SROW(kMistGroupID, "Lens Misting", 2, kCollapsed),
    ZKT_SROW(kShadowMistID, "Shadow Mist", 2, kCollapsed),
    ZKT_SROW(kShadowSpreadID, "Shadow Spread", 2, kCollapsed),
    ZKT_SROW(kShadowThresholdID, "Shadow Threshold", 2, kCollapsed),
    ZKT_SROW(kHighlightMistID, "Highlight Mist", 2, kCollapsed),
    ZKT_SROW(kHighlightSpreadID, "Highlight Spread", 2, kCollapsed),
    ZKT_SROW(kHighlightThresholdID, "Highlight Threshold", 2, kCollapsed),
    ZKT_SROW(kMistGroupEndID, "", 2, kCollapsed),
    ZKT_SROW(kTintGroupID, "Film Tinting", 2, kCollapsed),
    ZKT_SROW(kOverallTintID, "Overall Tint", 2, kCollapsed),
    ZKT_SROW(kOverallColorID, "Overall Color", 2, kCollapsed),
    ZKT_SROW(kHighlightTintID, "Highlight Tint", 2, kCollapsed),
    ZKT_SROW(kHighlightColorID, "Highlight Color", 2, kCollapsed),
    ZKT_SROW(kHighlightTintThresholdID, "Highlight Threshold", 2, kCollapsed),
    ZKT_SROW(kShadowTintID, "Shadow Tint", 2, kCollapsed),
    ZKT_SROW(kShadowColorID, "Shadow Color", 2, kCollapsed),
    ZKT_SROW(kShadowTintThresholdID, "Shadow Threshold", 2, kCollapsed),
    ZKT_SROW(kTintGroupEndID, "", 2, kCollapsed),
    ZKT_SROW(kPostGroupID, "Post-processs", 2, kCollapsed),
    ZKT_SROW(kBalanceID, "Warm/Cool Balance", 2, kCollapsed),
    ZKT_SROW(kHueID, "Warm/Cool Hue", 2, kCollapsed),
    ZKT_SROW(kPostSaturationID, "Post Saturation", 2, kCollapsed),
    ZKT_SROW(kPostBrightnessID, "Post Brightness", 2, kCollapsed),
    ZKT_SROW(kPostContrastID, "Post Contrast", 2, kCollapsed),
    ZKT_SROW(kOutputGammaID, "Output Gamma", 2, kCollapsed),
    ZKT_SROW(kPostGroupEndID, "", 2, kCollapsed),
    ZKT_SROW(kMixID, "Mix with Original", 2, kCollapsed),
    ZKT_MOTION_TRACKER_ROWS,
    ZKT_PIXEL_CHOOSER_ROWS,
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
// 37 rows are written out and the two shared macros add 39. The count goes to the SFilterShell
// constructor together with the table.
static_assert(kRowCount == 76, "the Film Process table has 76 rows");

class FilmProcess : public SFilterShell {
public:
    FilmProcess() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 2; }
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    // Deliberately empty: no control of this effect is enabled, disabled or renamed in response to
    // another.
    void SuperviseEffectControls(PF_ParamDef*, const PF_ParamUtilsSuite1*) override {}
    virtual SInt32 GetEffectNumber() const { return 147; }

private:
    void InitParameterMap(ParamDescription& d);
};

void FilmProcess::InitParameterMap(ParamDescription& d) {
    using effectframe::DescribeIfAbsent;
    using effectframe::OwnEntry;
    const Pix32 white(255, 255, 255, 255);
    // This form takes one range, used for the slider as well, and the default.
    auto slider = [](float lo, float hi, float def) { return ParamDescriptor(lo, hi, def, 0, 0); };
    // The value is 0 for popups and group rows alike. For the popups it matters: a new effect
    // starts with quality 0, the integer path, and operation 0, which runs the four stages.
    auto fixed = [](uint8_t type) { return ParamDescriptor(0u, type, false); };
    // The defaults are neutral: amounts, saturations, brightnesses and contrasts are 0 and both
    // gammas are 1. The thresholds of 50 and the white tint colours come into play only once their
    // amounts are raised.
    const OwnEntry own[] = {
        {kQualityID, fixed(18)},
        {kOperationID, fixed(18)},
        {kPreGroupID, fixed(23)},
        {kGammaID, slider(0.2f, 5.0f, 1.0f)},
        {kSaturationID, slider(-100.0f, 100.0f, 0.0f)},
        {kBrightnessID, slider(-100.0f, 100.0f, 0.0f)},
        {kContrastID, slider(-100.0f, 100.0f, 0.0f)},
        {kPreGroupEndID, fixed(24)},
        {kMistGroupID, fixed(23)},
        {kShadowMistID, slider(0.0f, 100.0f, 0.0f)},
        {kShadowSpreadID, slider(0.0f, 100.0f, 0.0f)},
        {kShadowThresholdID, slider(0.0f, 100.0f, 50.0f)},
        {kHighlightMistID, slider(0.0f, 100.0f, 0.0f)},
        {kHighlightSpreadID, slider(0.0f, 100.0f, 0.0f)},
        {kHighlightThresholdID, slider(0.0f, 100.0f, 50.0f)},
        {kMistGroupEndID, fixed(24)},
        {kTintGroupID, fixed(23)},
        {kOverallTintID, slider(0.0f, 100.0f, 0.0f)},
        {kOverallColorID, ParamDescriptor(white, 12, 0)},
        {kHighlightTintID, slider(0.0f, 100.0f, 0.0f)},
        {kHighlightColorID, ParamDescriptor(white, 12, 0)},
        {kHighlightTintThresholdID, slider(0.0f, 100.0f, 50.0f)},
        {kShadowTintID, slider(0.0f, 100.0f, 0.0f)},
        {kShadowColorID, ParamDescriptor(white, 12, 0)},
        {kShadowTintThresholdID, slider(0.0f, 100.0f, 50.0f)},
        {kTintGroupEndID, fixed(24)},
        {kPostGroupID, fixed(23)},
        {kBalanceID, slider(-100.0f, 100.0f, 0.0f)},
        {kHueID, slider(-100.0f, 100.0f, 0.0f)},
        {kPostSaturationID, slider(-100.0f, 100.0f, 0.0f)},
        {kPostBrightnessID, slider(-100.0f, 100.0f, 0.0f)},
        {kPostContrastID, slider(-100.0f, 100.0f, 0.0f)},
        {kOutputGammaID, slider(0.2f, 5.0f, 1.0f)},
        {kPostGroupEndID, fixed(24)},
        {kMixID, slider(0.0f, 100.0f, 0.0f)},
    };
    // The effect's entries go in first, followed by those of the shell and the pixel chooser; the
    // controls of all three live in one map, so their ids must not collide.
    DescribeIfAbsent(d, own);
    SFilterShell::InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, 64);
}

// A float frame in pages the port keeps from render to render, for a frame
// written whole before it is read: no fresh pages to fault in and zero on
// every render.
class KeptFloatFrame : public FloatFrame {
public:
    KeptFloatFrame() = default;
    // Runs before the FloatFrame destructor, which therefore finds an empty view and not a pointer
    // to released pages.
    ~KeptFloatFrame() override { Drop(); }
    // A copy would hold the same fPages and release it a second time, so copying is ruled out.
    KeptFloatFrame(const KeptFloatFrame&) = delete;
    KeptFloatFrame& operator=(const KeptFloatFrame&) = delete;

    // Throws std::bad_alloc as FloatFrame::Init does.
    void Init(SInt32 width, SInt32 height) {
        // Makes a repeated Init possible: the earlier pages are given back and fPages is null
        // again, which the test further down relies on.
        Drop();
        const int64_t rowBytes = channelbuffer::RowBytesFor(width, sizeof(PixFloat));
        // Computed in 64 bits because the product can pass the 32-bit range: rows of 32000 bytes
        // times 70000 give 2,240,000,000, above INT32_MAX. Such a frame skips the kept pages. The
        // limit on rowBytes also makes the narrowing cast in the SetView call lossless.
        const int64_t bytes = rowBytes * int64_t(height);
        if (width > 0 && height > 0 && rowBytes <= INT32_MAX && bytes <= INT32_MAX)
            fPages = zkt_virtual_alloc_to_overwrite(size_t(bytes));
        // Reached with null for an empty or oversized frame as well as for a failed allocation. In
        // each case FloatFrame::Init takes over with its own storage and its own error handling.
        if (!fPages) {
            FloatFrame::Init(width, height);
            return;
        }
        // The base class only views the pages; fPages remains the owner and is what Drop releases.
        SetView(width, height, static_cast<char*>(fPages), SInt32(rowBytes));
    }

private:
    void Drop() {
        if (!fPages)
            return;
        // The view is emptied before the release so that the frame at no time points at pages that
        // are gone.
        SetView(0, 0, nullptr, 0);
        // Win32 demands a size of 0 with MEM_RELEASE; the whole reservation is freed.
        VirtualFree(fPages, 0, MEM_RELEASE);
        // Makes a second Drop, such as the destructor's after an Init that fell back, do nothing.
        fPages = nullptr;
    }
    void* fPages = nullptr;
};

void FilmProcess::RenderCore(const PixWorld& src, PixWorld& dst) {
    const SInt32 quality = GetIntParam(kQualityID);
    const SInt32 operation = GetIntParam(kOperationID);
    // The two gammas are read as plain values because they are exponent-like settings around 1;
    // the sliders that run to 100 are read as fractions, so 50 arrives as 0.5.
    const float gamma = GetFloatParam(kGammaID);
    const float saturation = GetPercentParam(kSaturationID);
    const float brightness = GetPercentParam(kBrightnessID);
    const float contrast = GetPercentParam(kContrastID);
    Mist shadow, highlight;
    shadow.amount = GetPercentParam(kShadowMistID);
    shadow.spread = GetPercentParam(kShadowSpreadID);
    shadow.threshold = GetPercentParam(kShadowThresholdID);
    highlight.amount = GetPercentParam(kHighlightMistID);
    highlight.spread = GetPercentParam(kHighlightSpreadID);
    highlight.threshold = GetPercentParam(kHighlightThresholdID);
    Tints tints;
    tints.overall = GetPercentParam(kOverallTintID);
    tints.overallColour = GetColorParam(kOverallColorID);
    tints.highlight = GetPercentParam(kHighlightTintID);
    tints.highlightColour = GetColorParam(kHighlightColorID);
    tints.highlightThreshold = GetPercentParam(kHighlightTintThresholdID);
    tints.shadow = GetPercentParam(kShadowTintID);
    tints.shadowColour = GetColorParam(kShadowColorID);
    tints.shadowThreshold = GetPercentParam(kShadowTintThresholdID);
    // Balance and hue sit in the post-process group on the panel but belong to the tinting stage,
    // so they travel in Tints and not in the post curve.
    tints.balance = GetPercentParam(kBalanceID);
    tints.hue = GetPercentParam(kHueID);
    const float postSaturation = GetPercentParam(kPostSaturationID);
    const float postBrightness = GetPercentParam(kPostBrightnessID);
    const float postContrast = GetPercentParam(kPostContrastID);
    const float outputGamma = GetFloatParam(kOutputGammaID);
    const float mix = GetPercentParam(kMixID);
    // A mix this close to 1 would hide the stages completely, so the source is copied before any
    // curve or frame is built.
    if (mix > 0.9995f) {
        dst.Duplicate(src, GetHost());
        return;
    }
    StageContext c;
    c.width = mDestWidth;
    c.height = mDestHeight;
    c.progress = &mProgress;
    c.host = GetHost();
    // Both curves are built once per render and then only read by the stages.
    const ToneCurve pre = ToneCurve::Pre(gamma, saturation, brightness, contrast);
    const ToneCurve post =
        ToneCurve::Post(postSaturation, postBrightness, postContrast, outputGamma);
    if (quality == 0) {
        PreProcess(c, dst, src, pre);
        // Operation 1 is "Preprocess Only": dst already holds the finished tone pass, and misting,
        // tinting and post-processing are left out.
        if (operation != 1) {
            // Both are written whole by the copies below.
            const ShortRect box(SInt16(c.width), SInt16(c.height));
            PixWorld first = ImageToOverwrite(box), second = ImageToOverwrite(box);
            // Both copies are taken before HighlightMist changes dst. ShadowMist therefore gets
            // the pre-processed image in second, free of the highlight mist, while it works on the
            // dst that already carries it.
            first.Duplicate(dst, c.host);
            second.Duplicate(dst, c.host);
            HighlightMist(c, dst, first, highlight);
            ShadowMist(c, dst, second, shadow);
            FilmTint(c, dst, tints);
            PostProcess(c, dst, post);
        }
    } else {
        // The float path keeps the intermediate results in f, so they are not rounded to integer
        // pixels between stages; dst is written once, by CopyBufferToWorld or by PostProcess.
        KeptFloatFrame f;
        f.Init(c.width, c.height);
        PreProcess(c, f, src, pre);
        if (operation == 1) {
            CopyBufferToWorld(c, dst, f);
        } else {
            // Declared in this branch so that "Preprocess Only" does not pay for two more
            // full-size float frames.
            KeptFloatFrame first, second;
            first.Init(c.width, c.height);
            second.Init(c.width, c.height);
            // Each call touches row y alone in all three frames, so the rows can be copied in any
            // order. As in the integer path, this must finish before the mists alter f.
            BandedRows(c.host, c.height, 0, [&](SInt32 y) {
                std::copy(f.Row(y), f.Row(y) + c.width, first.Row(y));
                std::copy(f.Row(y), f.Row(y) + c.width, second.Row(y));
            });
            HighlightMist(c, f, first, highlight);
            ShadowMist(c, f, second, shadow);
            FilmTint(c, f, tints);
            PostProcess(c, dst, f, post);
        }
    }
    // Every path above leaves its result in dst, so one blend serves them all; a mix of 0.3 weighs
    // the processed frame by 0.7.
    BlendFrames(dst, src, 1.0f - mix, GetHost());
}

} // namespace

FilterShell* InstantiateFilter() {
    // If memory for the object cannot be had, the caller gets null and not std::bad_alloc. An
    // exception thrown inside the constructor still passes through.
    return new (std::nothrow) FilmProcess;
}

ZKT_END_NAMESPACE
