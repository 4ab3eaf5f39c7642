// "ZKT Z-Blur": a depth-of-field blur. Each pixel's radius follows the depth
// that a channel of the Z layer holds there: sharp inside the depth of field
// around the focal point, blurred up to "Max Blur" one full scale away. Two
// diagnostic views show the in-focus zone and the blur amount.
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneRows.h"
#include "ZBlurAmount.h"
#include "image/BlendFrames.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "render/filters/PixWorldBlur.h"
#include "render/filters/VariablePWBlur.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Z-Blur", 0, 5256};

namespace ZBlurNS {

namespace {

// These numbers tie the table rows, the parameter map and the reads in RenderCore together, so a
// new control needs its ID in all three.
enum : SInt32 {
    kViewID = 811,
    kBlurTypeID = 802,
    kZLayerID = 801,
    kZChannelID = 812,
    kMaxBlurID = 803,
    kAspectID = 804,
    kFocalPointID = 805,
    kDepthOfFieldID = 806,
    kInvertID = 807,
    kSmoothID = 808,
    kGammaID = 809,
    kMixID = 520,
};
// The values are positions in kViewItems; reordering that string means reordering these.
enum : SInt32 { kNormal = 0, kInFocusZone = 1, kZMap = 2 };

constexpr char kViewItems[] = "Normal|In-Focus Zone|Z Map";
constexpr char kBlurTypeItems[] = "Faster|Smoother";
constexpr char kZChannelItems[] = "Alpha|Red|Green|Blue|Luminance|Lightness|Brightness";

AEParamInfo gRows[] = {
    ZKT_SROW(0, "", 2, 0x20),
    ZKT_SROW(1, "ZBlur", 2, 0x20),
    ZKT_SPOPUP(kViewID, "View", kViewItems, 0),
    ZKT_SPOPUP(kBlurTypeID, "Blur Type", kBlurTypeItems, 0),
    ZKT_SROW(kZLayerID, "Z Layer", 2, 0x20),
    ZKT_SPOPUP(kZChannelID, "Z Channel", kZChannelItems, 0),
    ZKT_SROW(kMaxBlurID, "Max Blur", 2, 0x20),
    ZKT_SROW(kAspectID, "Blur Aspect Ratio", 2, 0x20),
    ZKT_SROW(kFocalPointID, "Focal Point", 2, 0x20),
    ZKT_SROW(kDepthOfFieldID, "Depth of Field", 2, 0x20),
    ZKT_SROW(kInvertID, "Invert Z Channel", 2, 0x20),
    ZKT_SROW(kSmoothID, "Smooth Z Channel", 2, 0x20),
    ZKT_SROW(kGammaID, "Z Channel Gamma", 2, 0x20),
    ZKT_SROW(kMixID, "Mix with Original", 2, 0x20),
    ZKT_PIXEL_CHOOSER_ROWS_WITH_APPLY,
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
static_assert(kRowCount == 44, "the Z-Blur table has 44 rows");

// A margin of whole pixels for a radius; beyond any table the engine
// would build, so an absurd radius ends in its memory error.
SInt32 WholeMargin(float radius) {
    const double r = std::ceil(double(radius));
    return r > 0.0 ? SInt32(std::min(r, double(1 << 30))) : 0;
}

// amount x radius: the radius of one pixel in 16.16, truncated.
SInt32 FixedRadius(SInt32 amount, float radius) {
    const float r = float(amount) * radius;
    return r >= 2147483520.0f ? 0x7FFFFFFF : r > 0.0f ? SInt32(r) : 0;
}

// The constructor fills the parameter map, and RenderCore then does the whole render: it scales
// the radii, fetches the Z layer, turns depth into an amount per pixel and hands the rows to
// EachRow.
class ZBlur : public SFilterShell {
public:
    ZBlur() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    bool HasMotionTracker() const override { return false; }
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    bool UsesPixelChooserApplyOption() const override { return true; }
    // The core reads the source at every output pixel.
    bool NeedsDestSizedSource() const override { return true; }
    virtual SInt32 GetEffectNumber() const { return 113; }

private:
    void InitParameterMap(ParamDescription& d);
    // row(y) for every row: in bands on the host's queue where it has one,
    // else from the top with the progress heard before each.
    template <class Row> void EachRow(SInt32 h, Row&& row);
};

// An ID already in the map keeps its entry, so these are defaults rather than overrides. The
// shell's and the pixel chooser's own parameters are added after the effect's.
void ZBlur::InitParameterMap(ParamDescription& d) {
    auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
        if (!d.exists(id))
            d[id] = descriptor;
    };
    add(kViewID, ParamDescriptor(0u, 18, false));
    add(kBlurTypeID, ParamDescriptor(0u, 18, false));
    add(kZLayerID, ParamDescriptor(UInt32(mInVKF), 19, false));
    add(kZChannelID, ParamDescriptor(UInt32(kZLuminance), 18, true));
    add(kMaxBlurID, ParamDescriptor(0.0f, 400.0f, 0.0f, 100.0f, 20.0f, 0, 0));
    add(kAspectID, ParamDescriptor(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0, 0));
    add(kFocalPointID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 50.0f, 0, 0));
    add(kDepthOfFieldID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 20.0f, 0, 0));
    add(kInvertID, ParamDescriptor(0u, 17, true));
    add(kSmoothID, ParamDescriptor(0.0f, 1000.0f, 0.0f, 10.0f, 0.0f, 0, 0));
    add(kGammaID, ParamDescriptor(0.2f, 5.0f, 1.0f, 0, 0));
    add(kMixID, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0));
    InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, 0x4040);
}

// Falls back to an unchanged copy of the source when there is nothing to blur or no usable Z
// layer. Otherwise the normal view and both diagnostic views share amountAt, so the views show the
// same amounts the blur uses.
void ZBlur::RenderCore(const PixWorld& src, PixWorld& dst) {
    const SInt32 view = GetIntParam(kViewID);
    const SInt32 blurType = GetIntParam(kBlurTypeID);
    // Keeps an out-of-range popup value within the seven channel items.
    const SInt32 channel = std::clamp<SInt32>(GetIntParam(kZChannelID), 0, 6);
    const float maxBlur = GetFloatParam(kMaxBlurID);
    const float aspect = GetFloatParam(kAspectID);
    const float focal = GetPercentParam(kFocalPointID);
    const float depth = GetPercentParam(kDepthOfFieldID);
    const bool invert = GetBoolParam(kInvertID);
    const float smooth = GetFloatParam(kSmoothID);
    const float gamma = GetFloatParam(kGammaID);
    const float mix = GetPercentParam(kMixID);

    // Fractions become 16.16 to match the depth scale in GetBlurAmount; a focal point of 50%
    // becomes 32768.
    const SInt32 focal16 = SInt32(focal * 65536.0f);
    const SInt32 dof16 = SInt32(depth * 65536.0f);
    // Radii are scaled to the resolution being rendered, and the horizontal one also by the pixel
    // aspect.
    float maxX = maxBlur * mDownsampleX * mPixelAspect;
    float maxY = maxBlur * mDownsampleY;
    // Aspect only ever shrinks one axis: -1 divides the horizontal radius by 8, +1 divides the
    // vertical one by 8, and 0 leaves both alone.
    if (aspect < 0.0f)
        maxX = maxX / (1.0f - 7.0f * aspect);
    else
        maxY = maxY / (1.0f + 7.0f * aspect);
    const float smoothX = smooth * mDownsampleX * mPixelAspect;
    const float smoothY = smooth * mDownsampleY;

    // Taken before the Z layer is checked out. A tiny "Max Blur" also bypasses the diagnostic
    // views.
    if (mix > 0.9995f || maxBlur < 0.05f) {
        dst.Duplicate(src);
        return;
    }
    const SInt32 w = mDestWidth, h = mDestHeight;
    // Checked back in however the render ends.
    ShellLayer zLayer(this, GetControlNumber(kZLayerID), SInt16(h), SInt16(w));
    const PixWorld* z = &zLayer.GetPixWorldParam();
    // The row loops index the Z image with output coordinates, so one that is missing or smaller
    // than the output cannot be used. A larger one is read from its top left corner.
    if (!zLayer.IsCheckedOut() || z->Width() < w || z->Height() < h) {
        dst.Duplicate(src);
        return;
    }
    // Declared outside the branch because z points into it until the rows are done.
    std::unique_ptr<PixWorld> smoothed;
    if (smooth > 0.1f) {
        smoothed = MakeWorkImage(ShortRect(0, 0, SInt16(h), SInt16(w)));
        PixWorldTriangleBlur(mProgress, *smoothed, *z, GetHost())
            .blur(smoothX, smoothY, true, false);
        z = smoothed.get();
    }
    mProgress.checkAbort();

    auto amountAt = [&](const Pix32* zp) {
        return GetBlurAmount(zp, channel, invert, focal16, dof16, gamma);
    };
    if (view == kNormal) {
        // With the focal point within 0 to 100% an amount cannot exceed 65536, so no pixel asks
        // for more than maxX or maxY and these margins cover every lookup.
        const SInt32 marginX = WholeMargin(maxX), marginY = WholeMargin(maxY);
        std::unique_ptr<VariablePWBlur> blur;
        if (blurType == 0)
            blur =
                std::make_unique<VariablePWBoxBlur>(&mProgress, src, marginX, marginY, GetHost());
        else
            blur = std::make_unique<VariablePWTriangleBlur>(&mProgress, src, marginX, marginY,
                                                            GetHost());
        // The first quarter of the progress range goes to building the tables, the rest to the
        // rows. The limits must be reset before EachRow, whose reports run from 0 to 1 within
        // them.
        mProgress.setLimits(0.0f, 0.25f);
        blur->initialize();
        mProgress.setLimits(0.25f, 1.0f);
        // The tables are only read: rows are independent.
        EachRow(h, [&](SInt32 y) {
            const Pix32* s = src.LineStart(y);
            const Pix32* zr = z->LineStart(y);
            Pix32* d = dst.LineStart(y);
            for (SInt32 x = 0; x < w; ++x) {
                // An amount of zero copies the source pixel, so the area in focus stays exact and
                // costs no table lookup.
                const SInt32 amount = amountAt(zr + x);
                if (amount == 0)
                    d[x] = s[x];
                else
                    blur->getBlur(d + x, x, y, FixedRadius(amount, maxX),
                                  FixedRadius(amount, maxY));
            }
        });
    } else {
        EachRow(h, [&](SInt32 y) {
            const Pix32* s = src.LineStart(y);
            const Pix32* zr = z->LineStart(y);
            Pix32* d = dst.LineStart(y);
            for (SInt32 x = 0; x < w; ++x) {
                const SInt32 amount = amountAt(zr + x);
                if (view == kInFocusZone) {
                    // Pixels in focus show the source, all others opaque black.
                    d[x] = amount == 0 ? s[x] : Pix32(255, 0, 0, 0);
                } else {
                    // Grey follows the amount, so 32768 gives 127. Amounts up to 257 round down to
                    // 0 and show as dark blue, which makes the zone slightly wider here than in
                    // the in-focus view, where only an exact 0 counts.
                    const SInt32 v = std::clamp<SInt32>((amount * 255) >> 16, 0, 255);
                    d[x] = v == 0 ? Pix32(255, 0, 0, 63) : Pix32(255, UInt8(v), UInt8(v), UInt8(v));
                }
            }
        });
    }
    // The diagnostic views pass through this blend as well, so a mix above 0 lets the original
    // show in them.
    BlendFrames(dst, src, 1.0f - mix);
}

// The row callback may run on several threads at once, so it must write only its own row and treat
// everything shared as read-only.
template <class Row> void ZBlur::EachRow(SInt32 h, Row&& row) {
    if (!HostBands(GetHost(), 0, 2, 2).Queued()) {
        for (SInt32 y = 0; y < h; ++y) {
            // Reported before the row is drawn, so an abort thrown here leaves row y untouched.
            mProgress.progress(y, h, 0.0f, 1.0f);
            row(y);
        }
        return;
    }
    // The rows' reports first, as the serial rows make them: an abort at
    // row y leaves that row and those after it unwritten, as there.
    SInt32 rows = 0;
    std::exception_ptr abort;
    try {
        for (; rows < h; ++rows)
            mProgress.progress(rows, h, 0.0f, 1.0f);
    } catch (...) {
        abort = std::current_exception();
    }
    // Only rows whose report went through are drawn. If the report for row 40 throws, rows is 40
    // and rows 0 to 39 are still written. The band limits are inclusive, hence the <= in the loop.
    QueuedBands(GetHost(), rows, [&](SInt32 first, SInt32 last) {
        for (SInt32 y = first; y <= last; ++y)
            row(y);
    });
    // Held back until the bands are done, so the caller sees the abort with the same rows written
    // as in the serial case.
    if (abort)
        std::rethrow_exception(abort);
}

} // namespace

} // namespace ZBlurNS

// Returns null when the allocation fails; an exception from the constructor still gets through.
// The caller takes over the object.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) ZBlurNS::ZBlur;
}

ZKT_END_NAMESPACE
