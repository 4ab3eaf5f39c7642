// The caustic light pattern: a height field bent like water over a grid of
// vertical rays, and the light of every grid cell spread over the quad its
// bent rays outline on the floor.
#pragma once

#include "image/ChannelBuffer.h"
#include "image/PixWorld.h"

#include <cstdlib>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;
class ProgressReporter;

// One grid vertex: where its ray meets the floor (16.16 pixels) and the
// light of the cell that starts at it.
struct CausticVertex {
    SInt32 x = 0;
    SInt32 y = 0;
    float alpha = 0, red = 0, green = 0, blue = 0;
    bool valid = false;
};

class CausticRenderer {
public:
    // The light buffer takes the destination's size, cleared; low quality
    // takes one point per cell.
    // With a host the buffers are cleared in bands on its queue.
    CausticRenderer(const PixWorld& destination, ProgressReporter* progress, bool lowQuality,
                    SInt32 density, double contrast, Host* host = nullptr);
    virtual ~CausticRenderer() = default;
    CausticRenderer(const CausticRenderer&) = delete;
    CausticRenderer& operator=(const CausticRenderer&) = delete;

    // ul and ur lie in the grid row above ll and lr.
    void AddQuad(const CausticVertex& ul, const CausticVertex& ur, const CausticVertex& ll,
                 const CausticVertex& lr) {
        AddQuadInRows(ul, ur, ll, lr, 0, fHeight - 1);
    }
    // The same, the light landing on rows firstRow..lastRow only: calls
    // for disjoint rows may run at once.
    virtual void AddQuadInRows(const CausticVertex& ul, const CausticVertex& ur,
                               const CausticVertex& ll, const CausticVertex& lr, SInt32 firstRow,
                               SInt32 lastRow) = 0;
    // Red, green and blue of the destination from the light, through the
    // contrast curve; alpha stays. Rows go in bands to host's queue where
    // it has one.
    virtual void WriteResult(Host* host = nullptr);
    // Every cell to come carries this light (the vertex's colours): a
    // renderer may then count each pixel's points and add their light up
    // when it settles, the same additions in the same order. True where it
    // does: the cells' vertices need carry no colour then.
    virtual bool SetUniformLight(const CausticVertex&) { return false; }
    // The counted light into Light(), rows in bands on host's queue where
    // it has one. WriteResult needs no settling: it adds each row's light
    // up as it writes the row.
    virtual void SettleLight(Host*) {}

    // The light of pixel (x, y): alpha, red, green, blue.
    const float* Light(SInt32 x, SInt32 y) const { return &fLight[(size_t(y) * fWidth + x) * 4]; }

    SInt32 Height() const { return fHeight; }

protected:
    // The light of a row's pixels, four floats each: Light()'s, or made in
    // scratch (width x 4 floats).
    virtual const float* RowLight(SInt32 row, float* scratch);
    // Called once before WriteResult's rows.
    virtual void PrepareRows() {}
    void WriteRow(SInt32 row, bool applyContrast, float exponent, float* scratch);

    // Zeroed blocks from calloc: fresh pages cost nothing until the bands
    // first touch them.
    // Pages that may come back with an earlier block's bytes, cleared here
    // in bands: no serial clearing or first touch of the whole frame.
    struct Free {
        void operator()(void* p) const;
    };
    // rowCount elements of size bytes per row of the buffer and one more,
    // all 0; throws std::bad_alloc.
    void* ClearedBlock(size_t rowCount, size_t size) const;
    std::unique_ptr<float[], Free> fLight;
    const PixWorld* fDestination;
    ProgressReporter* fProgress;
    bool fLowQuality;
    SInt32 fDensity;
    double fContrast;
    SInt32 fWidth;
    SInt32 fHeight;
    Host* fHost; // not owned; null clears on this thread
};

// Spreads each cell's light over a density x density lattice at once.
class ImmediateRenderer : public CausticRenderer {
public:
    ImmediateRenderer(const PixWorld& destination, ProgressReporter* progress, bool lowQuality,
                      SInt32 density, double contrast, Host* host = nullptr);

    void AddQuadInRows(const CausticVertex& ul, const CausticVertex& ur, const CausticVertex& ll,
                       const CausticVertex& lr, SInt32 firstRow, SInt32 lastRow) override;

    bool SetUniformLight(const CausticVertex& light) override;
    void SettleLight(Host* host) override;

protected:
    const float* RowLight(SInt32 row, float* scratch) override;
    void PrepareRows() override;

public:
    SInt32 Step() const { return fStep; }
    float Weight() const { return fWeight; }

private:
    // point(x, y, j) for the pixel of each lattice point in the serial
    // order, j its place in its lattice row.
    template <class Point>
    void AddPoints(const CausticVertex& ul, const CausticVertex& ur, const CausticVertex& ll,
                   const CausticVertex& lr, const float* colour, Point&& point) const;

    void SettleRow(SInt32 row, float* light) const;
    void CountPoints(const CausticVertex& ul, const CausticVertex& ur, const CausticVertex& ll,
                     const CausticVertex& lr, SInt64 top, SInt64 bottom);

    SInt32 fStep;  // 16.16: 1 / density
    float fWeight; // one lattice point's share
    // With one light for every cell: the points each pixel got, and the
    // light of n points (n up to a bound, added from there on).
    bool fUniform = false;
    float fShare[4] = {};
    std::unique_ptr<UInt32[], Free> fCounts;
    std::vector<float> fSums;
};

namespace caustics {

// Beyond this many pixels from the frame a vertex no longer fits 16.16.
constexpr float kMaxReach = 32767.0f;

// The integer part of v x 65536 + 0.5 in single precision.
SInt32 To16(float v);

// Each takes the rows in bands on host's queue where it has one (and then
// reports no progress), from the top on this thread otherwise.

// Heights 0..1 from a channel of the image's first width x height pixels:
// 0 luminance, 1 brightness, 2 alpha, 3 red, 4 green, 5 blue.
void MakeLayerWaves(ChannelBuffer<float>& waves, const PixWorld& image, SInt32 channel,
                    Host* host = nullptr);

// Heights around 0..1 from fractal noise moving along its third axis.
void MakeFractalWaves(ChannelBuffer<float>& waves, double frequency, double detail, double x,
                      double y, double time, SInt32 seed, ProgressReporter* progress,
                      Host* host = nullptr);

// The grid over the height field, every cell handed to the renderer.
// colourImage null: every cell carries colour. On a queue the light's rows
// are cut into bands, each walking the cells in the same order and keeping
// the light that lands on its rows, so every pixel sums its light in the
// same order as on one thread. Counted light reaches Light() once the
// renderer settles it (WriteResult needs no settling).
void RenderCaustics(CausticRenderer& renderer, const ChannelBuffer<float>& waves,
                    const PixWorld* colourImage, EnginePixel colour, double height,
                    double areaScale, double projection, double brightness, double wispiness,
                    ProgressReporter* progress, Host* host = nullptr);

} // namespace caustics

ZKT_END_NAMESPACE
