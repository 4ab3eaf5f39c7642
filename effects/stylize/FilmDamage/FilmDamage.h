// The damaged picture of one frame: the input copied, dirt, hairs and
// scratches drawn on it, the input's alpha given back, then a brightness
// flicker and a frame shake that follow random walks. Every choice is seeded
// from the frame index and the user's seeds, so a frame repeats exactly.
#pragma once

#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "render/BaseRenderer.h"
#include "render/paths/UBlit.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace filmdamage {

// A walk of more steps than a frame can afford is refused with -108.
constexpr int64_t kMostWalkSteps = int64_t(1) << 31;
// Scratch births of a frame: the float schedule, ended where t stops growing.
int64_t ScratchBirthLimit(float start, float step, long frame);

// A coordinate outside 0..n-1 reflected back, in 64 bits; n 1 gives 0.
int64_t Mirror(int64_t c, int64_t n);

class FilmDamage : public BaseRenderer {
public:
    enum EdgeType { kMirror = 0, kBlack = 1, kTransparent = 2, kSmear = 3 };

    FilmDamage(Host* host, KeyFrame& keyFrame, long frameIndex, PixWorld& source,
               PixWorld& destination, long pixelWidth, long pixelHeight);
    ~FilmDamage() override = default;

    void Render();
    // The particles' draws are taken whole; only the rows given are written.
    void DrawDirtAndHair(PixWorld& image, BlitRows rows = BlitRows());
    void DrawScratches(PixWorld& image, BlitRows rows = BlitRows());
    static void GetScratchSchedule(float minLife, float maxLife, float density, long frame,
                                   float* start, float* step);
    // The walk's value at the frame index, from where the seeded cache stands.
    float RandomWalk(float period, float range, bool clamp);
    void Flicker(PixWorld& source, PixWorld& destination);
    void Shake(PixWorld& source, PixWorld& destination);

    void SetFrameIndex(long frame) { frameIndex = frame; }

private:
    // Dirt and hairs, then the scratches when on, in bands of rows.
    void DrawDamage(PixWorld& image, bool scratches);
    // The user's abort, asked before every particle: one can take long to
    // draw. Bands on the queue's threads never reach the host (they run on).
    bool Aborted();

    long pixelWidth;
    long pixelHeight;
    PixWorld* source;
    PixWorld* destination;
    KeyFrame* keyFrame;
    long frameIndex;
};

} // namespace filmdamage

ZKT_END_NAMESPACE
