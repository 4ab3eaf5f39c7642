// Plots values, or a time mapping, over a window of frames into an image:
// border, time and value grids, a current-frame marker and a curve of
// two-row samples joined vertically to the previous one.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "jobs/Host.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterShell;
class PixWorld;

// The horizontal views: the whole effect, or so many seconds from the
// scroll time.
enum TimeCurveView : UInt8 {
    kCurveFullEffect = 0,
    kCurve16Seconds = 1,
    kCurve8Seconds = 2,
    kCurve4Seconds = 3,
    kCurve2Seconds = 4,
    kCurve1Second = 5
};

class TimeCurve {
public:
    TimeCurve();
    virtual ~TimeCurve() = default;

    // valueIsTime makes the vertical axis a frame count from 0 up to the
    // span the vertical view gives; without it values are centred on 0
    // across valueRange. The current frame is not read.
    void Setup(UInt8 timeView, UInt8 rangeMode, PixWorld* world, EnginePixel curveColor,
               long totalFrames, long framesPerSecond, long currentFrame, bool connect,
               bool valueIsTime, float valueRange, long scrollSeconds);

    void DrawBorder();
    void DrawGrid(EnginePixel oddTime, EnginePixel evenTime, EnginePixel oddValue,
                  EnginePixel evenValue);
    void DrawFrameMarker(long frame);
    // A jitter value in the curve's colour, on the curve's own row formula.
    void PlotValue(long frame, float value);
    // A value kept within the vertical range, at its grid row.
    void PlotValue(long frame, float value, EnginePixel color, bool connect);
    void Plot(long frame, float value) { PlotValue(frame, value, fCurveColor, true); }

    long FrameToColumn(long frame) const;
    long ValueToRow(float value) const;
    void PlotSample(long frame, long row, EnginePixel color, bool connect);
    void DrawRow(long row, EnginePixel color, bool screen);
    void DrawColumn(long column, EnginePixel color, bool screen);

    long GetFirstFrame() const;
    long GetLastFrame() const;
    float GetVisibleFrames() const { return fVisibleFrames; }
    bool ValueIsTime() const { return fHalfRange; }

    static EnginePixel BorderColor();
    static EnginePixel MarkerColor();

private:
    void Screen(long row, long column, EnginePixel color);
    void Copy(long row, long column, EnginePixel color);
    long Width() const;
    long Height() const;

    PixWorld* fWorld = nullptr;
    float fVisibleFrames = 0;
    float fTotalFrames = 0;
    float fFirstFrame = 0;
    float fEndFrame = 0;
    float fValueRange = 0;
    bool fHalfRange = false;
    EnginePixel fCurveColor;
    SInt32 fFramesPerSecond = 0;
    std::vector<SInt32> fColumns;
    bool fConnect = false;
    SInt32 fPreviousRows[2] = {-1, -1};
    SInt32 fBottomRow = 0;
    UInt8 fTimeView = 0;
    UInt8 fRangeMode = 0;
    SInt32 fRangeStart = 0, fRangeEnd = 0;
    SInt32 fPlotHeight = 0;
    SInt32 fHorizontalMargin = 4, fVerticalMargin = 4;
    EnginePixel fBorderColor;
    bool fAutoRange = false;
};

// Whether the curves of a "Curve View" / "Composite Curve" choice are drawn
// at this quality, and how: mode 0 curves alone, 1 over the layer, 2 over
// the composition. The draft-only choices draw nothing at quality 2.
bool GetCurveMode(long choice, RenderQuality quality, UInt8* mode);
inline bool GetCurveViewMode(long choice, long quality, UInt8* mode) {
    return GetCurveMode(choice, RenderQuality(quality), mode);
}

// The curve rows every time effect with a curve ends its list with, from
// control first: "Composite Curve" (default item compositeDefault, from 1),
// the "Frame Curve" group with "Input Time View", "Output Time View" and
// "Scroll Curves", and the group's end.
void AddTimeCurveControls(FilterShell& shell, SInt32 first, SInt32 compositeDefault);

// The curve's frames per second: total frames over the duration, or the
// host's own rate (at least 1) when the clip has no duration.
long TimeCurveFramesPerSecond(long totalFrames, float seconds, UInt32 timeScale, SInt32 timeStep);

// The curve view of a time effect whose curve rows AddTimeCurveControls made
// from first, set up on world over the clip's frames at its rate (under
// Avid a local step of 100 halves the seconds), in red, with the border, the
// grey grid and the marker at current drawn.
void StartTimeEffectCurve(FilterShell& shell, SInt32 first, TimeCurve& curve, PixWorld& world,
                          long current);

ZKT_END_NAMESPACE
