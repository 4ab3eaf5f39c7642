// A synthetic clip for the point trackers: two grey Gaussian spots on a
// flat ground, moving with a known sub-pixel velocity, drawn at the
// engine's depth; and an effect stand-in that owns the trackers, serves the
// clip as its tracking layer and keeps the tracker's centre where asked.
#pragma once

#include "image/PixWorld.h"
#include "render/tracker/MotionTrackerOwner.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace trackertest {

using zkt::PixWorld;
using zkt::TrackPair;

// Luma on the 0..255 scale at pixel centre (y, x) of a spot pair centred
// at (cy, cx): a wide bright spot and a narrow one above and to its right,
// so that the pattern has no symmetry that could hide an error.
inline float SceneLuma(float y, float x, float cy, float cx) {
    const float dy = y - cy, dx = x - cx;
    const float ey = y - (cy - 3.0f), ex = x - (cx + 5.0f);
    return 40.0f + 170.0f * std::exp(-(dy * dy + dx * dx) / 32.0f) +
           45.0f * std::exp(-(ey * ey + ex * ex) / 12.5f);
}

// Grey pixels of the scene at the engine's full scale; with reach > 0 only
// the pixels within reach of the centre (the rest keep the ground).
inline void DrawScene(const PixWorld& w, float cy, float cx, SInt32 reach = 0) {
    const float full = float(zkt::kEngineChannelMax);
    using Channel = zkt::EngineChannel;
    SInt32 top = 0, bottom = w.Height(), left = 0, right = w.Width();
    if (reach > 0) {
        top = std::max<SInt32>(0, SInt32(cy) - reach);
        bottom = std::min<SInt32>(w.Height(), SInt32(cy) + reach);
        left = std::max<SInt32>(0, SInt32(cx) - reach);
        right = std::min<SInt32>(w.Width(), SInt32(cx) + reach);
    }
    for (SInt32 y = top; y < bottom; ++y) {
        zkt::EnginePixel* line = w.LineStart(y);
        for (SInt32 x = left; x < right; ++x) {
            const float v = SceneLuma(float(y), float(x), cy, cx);
            const Channel c = Channel(std::lround(v / 255.0f * full));
            line[x] = zkt::EnginePixel(Channel(full), c, c, c);
        }
    }
}

// A spot pair starting at (v0, h0) pixels and moving (dv, dh) per frame.
struct MovingSpots {
    float v0 = 100.0f, h0 = 140.0f, dv = 0.35f, dh = 0.6f;
    float V(float frame) const { return v0 + dv * frame; }
    float H(float frame) const { return h0 + dh * frame; }
};

// The effect side of a tracking run over a MovingSpots clip at 30 frames
// per second (time step 1, time scale 30).
class SceneOwner : public zkt::MotionTrackerOwner {
public:
    SceneOwner(SInt32 width, SInt32 height, SInt32 lastFrame)
        : fWidth(width), fHeight(height), fLastFrame(lastFrame) {
        fParams[zkt::kTargetWidth0] = 5.0f;
        fParams[zkt::kTargetWidth1] = 5.0f;
        fParams[zkt::kTrackerPrecision] = 3.0f;
    }

    SInt32 fWidth, fHeight, fLastFrame;
    MovingSpots fSpots;
    std::map<UInt32, float> fParams;
    SInt32 fTrackers = 1;
    UInt32 fInstance = 1;
    SInt32 fDialogs = 0;
    SInt32 fLoads = 0;
    SInt32 fCancelAt = -1;
    SInt16 fErrorStatus = 0;
    bool fFieldsInTime = false;
    bool fAVX = false;
    float fHostFPS = 30.0f;
    // The tracker's keyframed centre by frame, in pixels; the spots' start
    // unless set.
    std::function<TrackPair(SInt32 tracker, SInt32 frame)> fCentre;
    // The keyframed centre parameter by time, for the drawing look-up.
    std::function<float(UInt32 id, float seconds)> fParamAtTime;
    // Drawn over a frame after the spots, when set.
    std::function<void(const PixWorld&, float frame)> fDecorate;

    float GetParamFloat(UInt32 id) override {
        auto it = fParams.find(id);
        return it == fParams.end() ? 0.0f : it->second;
    }
    float GetParamXAtTime(UInt32 id, float s) override {
        return fParamAtTime ? fParamAtTime(id, s) : 0.0f;
    }
    float GetParamYAtTime(UInt32 id, float s) override {
        return fParamAtTime ? fParamAtTime(id, s) : 0.0f;
    }
    TrackPair GetUserPositionAETime(SInt32 tracker, float seconds) override {
        const SInt32 frame = SInt32(std::lround(seconds * 30.0f));
        const TrackPair px = fCentre ? fCentre(tracker, frame) : TrackPair{fSpots.v0, fSpots.h0};
        return {px.v / float(fHeight), px.h / float(fWidth)};
    }
    SInt32 GetNumMotionTrackers() override { return fTrackers; }
    SInt32 GetFieldRenderPopupContent() override { return 0; }
    zkt::TrackerClock GetTrackerClock() override {
        zkt::TrackerClock c;
        c.currentTime = 0.0f;
        c.totalTime = float(fLastFrame);
        c.timeStep = 1;
        c.localTimeStep = 1;
        c.timeScale = 30;
        return c;
    }
    float GetHostFPS() override { return fHostFPS; }
    bool IsFieldRenderingInTime() override { return fFieldsInTime; }
    bool IsRunningAVX() override { return fAVX; }
    bool IsRunningFCP() override { return false; }
    UInt32 GetAVXInstanceID() override { return fInstance; }
    bool ProgressReport(SInt32 done, SInt32) override {
        return fCancelAt >= 0 && done >= fCancelAt;
    }
    void SetErrorStatus(SInt16 status) override { fErrorStatus = status; }
    void DoTrackerDialog() override { ++fDialogs; }
    SInt16 LoadTrackingLayer(const PixWorld& image, float frame) override {
        ++fLoads;
        if (image.Width() <= 0)
            return 4;
        DrawScene(image, fSpots.V(frame), fSpots.H(frame));
        if (fDecorate)
            fDecorate(image, frame);
        return 0;
    }
};

} // namespace trackertest
