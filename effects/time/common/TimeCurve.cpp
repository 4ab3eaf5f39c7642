/*
 * Draws a graph of values over frames into an image passed by pointer, and adds the controls that
 * choose its view. Setup has to run first: it keeps the image pointer, fixes the window of frames
 * and the value span, and builds the table that turns a frame into a column. Grid, marker and plot
 * calls map through that state and end in Screen or Copy, which drop positions outside the image.
 * Plotted samples share fPreviousRows, so a joined curve must be plotted in frame order.
 * StartTimeEffectCurve runs Setup and draws the background, leaving the samples to its caller.
 */
#include "TimeCurve.h"
#include "controls/AEStandardControls.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixelApply.h"
#include "platform/HostKinds.h"
#include "shell/FilterShell.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// Grid lines are kept at least this far apart.
constexpr long kGridSpacing = 8;
// Narrower or lower views have no room for a grid inside the border.
constexpr long kSmallestGridView = 11;

long Trunc(double v) {
    return long(TruncToSInt32(v));
}

} // namespace

EnginePixel TimeCurve::BorderColor() {
    static const EnginePixel color(Pix32(70, 140, 180));
    return color;
}

EnginePixel TimeCurve::MarkerColor() {
    static const EnginePixel color(Pix32(30, 30, 255));
    return color;
}

TimeCurve::TimeCurve() : fCurveColor(), fBorderColor(BorderColor()) {}

// With no image both sizes are 0, so the bounds tests in Screen and Copy return before fWorld is
// dereferenced.
long TimeCurve::Width() const {
    return fWorld ? fWorld->Width() : 0;
}

long TimeCurve::Height() const {
    return fWorld ? fWorld->Height() : 0;
}

void TimeCurve::Setup(UInt8 timeView, UInt8 rangeMode, PixWorld* world, EnginePixel curveColor,
                      long totalFrames, long framesPerSecond, long, bool connect, bool autoRange,
                      float valueRange, long scrollSeconds) {
    fCurveColor = curveColor;
    fConnect = connect;
    fTimeView = timeView;
    fRangeMode = rangeMode;
    fTotalFrames = float(totalFrames);
    fWorld = world;
    fFramesPerSecond = SInt32(framesPerSecond);
    fAutoRange = autoRange;
    fBottomRow = SInt32(Height() - 1);
    // -1 means no sample yet, so the first one plotted is not joined to anything.
    fPreviousRows[0] = fPreviousRows[1] = -1;
    fHalfRange = false;

    if (autoRange) {
        // Indexed by rangeMode; 0 and values above 4 take the whole clip instead. Mode 3 at 30
        // frames per second gives 4 * 30 = 120.
        static const long kSeconds[] = {0, 16, 8, 4, 2};
        fRangeStart = 0;
        fRangeEnd = rangeMode >= 1 && rangeMode <= 4 ? SInt32(kSeconds[rangeMode] * framesPerSecond)
                                                     : SInt32(totalFrames);
        // True puts value 0 at the bottom of the plot; false puts it in the middle.
        fHalfRange = true;
        // The three steps come to fRangeEnd + 1: for 120, 2 / 121 and then 121. The largest value
        // thus stays just below the full plot height.
        float range = 1.0f / float(fRangeEnd + 1);
        range *= 2.0f;
        fValueRange = 2.0f / range;
    } else {
        fValueRange = valueRange;
    }

    static const float kViewSeconds[] = {0, 16, 8, 4, 2, 1};
    fFirstFrame = float(scrollSeconds * framesPerSecond);
    if (timeView >= kCurve16Seconds && timeView <= kCurve1Second) {
        // At 30 frames per second, a 4 second view scrolled by 2 seconds starts at 60, ends at 181
        // and shows 121 frames.
        fEndFrame = float(framesPerSecond) * kViewSeconds[timeView] + fFirstFrame + 1.0f;
        fVisibleFrames = fEndFrame - fFirstFrame;
    } else {
        fFirstFrame = 0;
        fEndFrame = fTotalFrames + 1.0f;
        fVisibleFrames = fTotalFrames;
    }
    // A negative scroll slides the window to start at 0 and keeps its length: -60 to 61 becomes 0
    // to 121.
    if (fFirstFrame < 0) {
        fEndFrame -= fFirstFrame;
        fFirstFrame = 0;
    }
    // An empty effect (or a window of no frames) still spans one frame, so
    // the columns have a divisor.
    if (!(fVisibleFrames >= 1.0f))
        fVisibleFrames = 1.0f;

    const long visible = Trunc(fVisibleFrames);
    const long span = Width() - 3;
    // One entry more than there are frames, so the last frame also has a right edge for PlotSample
    // to read.
    fColumns.assign(size_t(visible) + 1, 0);
    // Columns run from 1 to Width() - 2. With a width of 203 and 100 frames, entry 50 is 50 * 200
    // / 100 + 1 = 101.
    for (long i = 0; i <= visible; ++i)
        fColumns[size_t(i)] = SInt32(Trunc(double(float(i * span) / fVisibleFrames) + 1.0));
    fPlotHeight = SInt32(Height() - 2 * fVerticalMargin + 2);
}

long TimeCurve::GetFirstFrame() const {
    return Trunc(fFirstFrame);
}

long TimeCurve::GetLastFrame() const {
    return Trunc(fEndFrame);
}

// Frames past the window get the last table entry, while frames before it, or a call before Setup,
// give -1.
long TimeCurve::FrameToColumn(long frame) const {
    if (fColumns.empty())
        return -1;
    long k = Trunc(double(float(frame) - fFirstFrame));
    if (k > fVisibleFrames)
        k = Trunc(fVisibleFrames);
    else if (k < 0)
        return -1;
    return fColumns[size_t(k)];
}

// With a height of 106 the plot height is 100. Value 0 falls on row 102 when values are times, and
// on 102 - 50 = 52 when they are centred.
long TimeCurve::ValueToRow(float v) const {
    const double scaled = double(float(fPlotHeight) * v / fValueRange);
    const long r = fHalfRange ? Trunc(scaled) : Trunc(scaled + fPlotHeight / 2.0);
    return Height() - fVerticalMargin - r;
}

void TimeCurve::Screen(long row, long column, EnginePixel color) {
    if (row < 0 || row >= Height() || column < 0 || column >= Width())
        return;
    EnginePixel* p = fWorld->PixelPtr(SInt32(row), SInt32(column));
    MixPixelScreen(p, &color);
    // Blended pixels are made opaque whatever alpha the image had there.
    p->alpha = kEngineChannelMax;
}

void TimeCurve::Copy(long row, long column, EnginePixel color) {
    if (row < 0 || row >= Height() || column < 0 || column >= Width())
        return;
    *fWorld->PixelPtr(SInt32(row), SInt32(column)) = color;
}

// Measures from fBottomRow rather than from the margin, so its rows differ from ValueToRow: at a
// height of 106, a time of 0 lands on row 105, not 102.
void TimeCurve::PlotValue(long frame, float value) {
    const double scaled = double(float(fPlotHeight) * value / fValueRange);
    const long r = fHalfRange ? Trunc(scaled) : Trunc(scaled + fPlotHeight / 2.0 + 2.0);
    PlotSample(frame, fBottomRow - r, fCurveColor, true);
}

void TimeCurve::PlotValue(long frame, float value, EnginePixel color, bool connect) {
    const float top = float(fRangeEnd), bottom = float(fRangeStart);
    // Not a number reads as the top of the range.
    float v = value <= top ? value : top;
    v = v >= bottom ? v : bottom;
    PlotSample(frame, ValueToRow(v), color, connect);
}

// Draws the frame as a bar two rows thick that reaches to the next frame's column. Frames outside
// the window or the clip are ignored and leave fPreviousRows unchanged.
void TimeCurve::PlotSample(long frame, long row, EnginePixel color, bool join) {
    if (fColumns.empty())
        return;
    const long k = Trunc(double(float(frame) - fFirstFrame));
    if (k < 0 || !(float(k) < fVisibleFrames) || frame < 0 || !(float(frame) < fTotalFrames))
        return;
    if (size_t(k) + 1 >= fColumns.size())
        return;
    const long r1 = std::max(std::min(row, long(fBottomRow)), 0L);
    // The second row lies below the first, except on the bottom row, where it has to lie above to
    // stay in the image.
    const long r2 = r1 == fBottomRow ? r1 - 1 : r1 + 1;
    const long column = fColumns[size_t(k)];
    // Fills the gap in this frame's first column. From rows 50 and 51 to 60 and 61 it draws 50 to
    // 59, leaving out the new pair because the bar below would screen those pixels twice.
    if (fPreviousRows[0] != -1 && join && fConnect) {
        const long lo = std::min({r1, r2, long(fPreviousRows[0]), long(fPreviousRows[1])});
        const long hi = std::max({r1, r2, long(fPreviousRows[0]), long(fPreviousRows[1])});
        for (long y = lo; y <= hi; ++y)
            if (y != r1 && y != r2)
                Screen(y, column, color);
    }
    // Stored even when this sample was not joined, so a later joined sample connects to it.
    fPreviousRows[0] = SInt32(r1);
    fPreviousRows[1] = SInt32(r2);
    // When several frames share a column this loop draws nothing for some of them; their joins can
    // still appear.
    for (long x = column; x < fColumns[size_t(k) + 1]; ++x) {
        Screen(r1, x, color);
        Screen(r2, x, color);
    }
}

// With screen set, the row stays inside the border and is blended; otherwise it replaces pixels
// across the full width.
void TimeCurve::DrawRow(long y, EnginePixel color, bool screen) {
    const long width = Width(), height = Height();
    if (screen) {
        if (y < fVerticalMargin || y >= height - fVerticalMargin)
            return;
        for (long x = fHorizontalMargin; x < width - fHorizontalMargin; ++x)
            Screen(y, x, color);
    } else {
        for (long x = 0; x < width; ++x)
            Copy(y, x, color);
    }
}

// Here screen only limits the column to the area inside the border; pixels are replaced either
// way.
void TimeCurve::DrawColumn(long x, EnginePixel color, bool screen) {
    const long width = Width(), height = Height();
    if (x < 0 || x >= width)
        return;
    if (screen) {
        if (x < fHorizontalMargin || x >= width - fHorizontalMargin)
            return;
        for (long y = 4; y <= height - 5; ++y)
            Copy(y, x, color);
    } else {
        for (long y = 0; y < height; ++y)
            Copy(y, x, color);
    }
}

void TimeCurve::DrawBorder() {
    for (long i = 0; i < fHorizontalMargin; ++i) {
        DrawColumn(i, fBorderColor, false);
        DrawColumn(Width() - 1 - i, fBorderColor, false);
    }
    for (long i = 0; i < fVerticalMargin; ++i) {
        DrawRow(i, fBorderColor, false);
        DrawRow(Height() - 1 - i, fBorderColor, false);
    }
}

// Two columns wide and full height, so it also covers the border at both ends.
void TimeCurve::DrawFrameMarker(long frame) {
    if (!(fFirstFrame <= float(frame) && float(frame) <= fEndFrame))
        return;
    const long x = FrameToColumn(frame);
    DrawColumn(x, MarkerColor(), false);
    DrawColumn(x + 1, MarkerColor(), false);
}

// Value lines come first and time lines second, so a time line replaces the pixels where they
// cross.
void TimeCurve::DrawGrid(EnginePixel oddTime, EnginePixel evenTime, EnginePixel oddValue,
                         EnginePixel evenValue) {
    const long width = Width(), height = Height();
    if (width < kSmallestGridView || height < kSmallestGridView || fFramesPerSecond <= 0)
        return;
    // The step doubles until lines are far enough apart, but not past the
    // window: there the distance stops growing.
    if (fAutoRange) {
        // Starts at one second. With 600 frames at 30 per second and a plot height of 100, 30
        // frames are 4 rows apart and 60 are 9, so the step becomes 60.
        long step = fFramesPerSecond;
        auto distance = [&] {
            return ValueToRow(fRangeStart) - ValueToRow(float(fRangeStart + step));
        };
        for (long d = distance(); d < kGridSpacing && d != 0 && step <= fRangeEnd; d = distance())
            step *= 2;
        for (long u = step; u <= fRangeEnd - 1; u += step) {
            if (u < fRangeStart + 1)
                continue;
            const long q = u / step;
            // Halfway between this value's row and the next one's, so the line runs through the
            // middle of the frame's band.
            const long y = (ValueToRow(float(u + 1)) + ValueToRow(float(u))) / 2;
            if (y >= 0 && y < height)
                DrawRow(y, q % 2 ? oddValue : evenValue, true);
        }
    }
    long step = fFramesPerSecond;
    const long first = Trunc(fFirstFrame);
    auto distance = [&] { return FrameToColumn(Trunc(fFirstFrame + step)) - FrameToColumn(first); };
    for (long d = distance(); d < kGridSpacing && d != 0 && step <= fVisibleFrames; d = distance())
        step *= 2;
    long f = Trunc(fFirstFrame + 1.0f);
    // Rounds up to a multiple of step, past the window's left edge: a first frame of 60 with step
    // 30 gives 61 and then 90.
    f = (f + step - 1) / step * step;
    for (; f < fEndFrame - 1.0f; f += step) {
        // Parity comes from the absolute multiple of step, not the position in the window, so a
        // line keeps its colour while the view scrolls.
        const long q = f / step;
        const long x = (FrameToColumn(f + 1) + FrameToColumn(f)) / 2;
        if (x >= 0 && x < width)
            DrawColumn(x, q % 2 ? oddTime : evenTime, true);
    }
}

// Choice 0 or below is off. Choices 1 to 3 and 4 to 6 give the same modes 0 to 2, so 5 gives 1. On
// false, mode is still set to 0.
bool GetCurveMode(long choice, RenderQuality quality, UInt8* mode) {
    *mode = 0;
    if (choice <= 0 || (quality == 2 && choice < 4) || choice > 6)
        return false;
    *mode = UInt8(choice < 4 ? choice - 1 : choice - 4);
    return true;
}

// Uses six consecutive ids. StartTimeEffectCurve reads first + 2, + 3 and + 4, and the time items
// follow the order of the seconds tables in Setup, so change them together.
void AddTimeCurveControls(FilterShell& shell, SInt32 first, SInt32 compositeDefault) {
    const VKFKeyframeDest toKeyFrame = 1;
    shell.SetControl(first, new AEPopupControl(first, toKeyFrame, "Composite Curve",
                                               "Off|Curves: Draft Only|Curves Over Layer: Draft "
                                               "Only|Curves Over Comp: Draft Only|Curves: "
                                               "Render|Curves Over Layer: Render|Curves Over "
                                               "Comp: Render",
                                               7, compositeDefault, -1));
    shell.SetControl(first + 1, new AEGroupStartControl(first + 1, "__ Frame Curve __"));
    shell.SetControl(first + 2,
                     new AEPopupControl(first + 2, toKeyFrame, "Input Time View",
                                        "Full Effect|16 Seconds|8 Seconds|4 Seconds|2 Seconds", 5,
                                        1, -1));
    shell.SetControl(first + 3, new AEPopupControl(first + 3, toKeyFrame, "Output Time View",
                                                   "Full Effect|First 16 seconds|First 8 "
                                                   "seconds|First 4 seconds|First 2 seconds",
                                                   5, 1, -1));
    shell.SetControl(first + 4,
                     new AECustomFixSliderControl(first + 4, "Scroll Curves", 0, 30000, 0, 60, 0, 0,
                                                  nullptr, nullptr, 0, false));
    shell.SetControl(first + 5, new AEGroupEndControl(first + 5));
}

// 300 frames over 10 seconds give 30. This path has no lower limit, so 1 frame over 4 seconds can
// round to 0, in which case DrawGrid draws nothing.
long TimeCurveFramesPerSecond(long totalFrames, float seconds, UInt32 timeScale, SInt32 timeStep) {
    if (totalFrames > 0 && seconds > 0)
        return RoundFloatToLong(float(totalFrames) / seconds);
    const float rate = timeStep > 0 ? float(timeScale) / float(timeStep) : 1.0f;
    return std::max(1L, RoundFloatToLong(rate));
}

// The curve keeps a pointer to world, so world must outlive the plotting that follows.
void StartTimeEffectCurve(FilterShell& shell, SInt32 first, TimeCurve& curve, PixWorld& world,
                          long current) {
    static const EnginePixel grey150(Pix32(150, 150, 150));
    static const EnginePixel grey225(Pix32(225, 225, 225));
    const UInt8 inputView = UInt8(shell.GetPopupSelection(first + 2));
    const UInt8 outputView = UInt8(shell.GetPopupSelection(first + 3));
    const SInt32 step = shell.GetTimeStep();
    const long totalFrames = long(float(shell.GetTotalTime()) / float(step));
    float seconds = float(shell.GetTotalTime()) / float(shell.GetTimeScale());
    // Halving the seconds doubles the rate: 300 frames over 10 seconds become 60 per second
    // instead of 30.
    if (xIsRunningAVX && shell.GetLocalTimeStep() == 100)
        seconds /= 2.0f;
    const long framesPerSecond =
        TimeCurveFramesPerSecond(totalFrames, seconds, shell.GetTimeScale(), step);
    AEControl* scrollControl = shell.GetControl(first + 4);
    const long scroll = RoundFloatToLong(scrollControl ? scrollControl->GetFloatValue() : 0.0f);
    curve.Setup(inputView, outputView, &world, EnginePixel(Pix32::Red), totalFrames,
                framesPerSecond, current, true, true, 0.0f, scroll);
    // The marker goes last so that neither the border nor the grid covers it.
    curve.DrawBorder();
    curve.DrawGrid(grey150, grey225, grey150, grey225);
    curve.DrawFrameMarker(current);
}

ZKT_END_NAMESPACE
