// One-dimensional scale tables of the ray bursts. A LinearScaleMap holds N
// float values (optionally circular) that take constant offsets and
// smooth bumps and are then closed into a 16.16 copy for lookup. An
// AngularScaleMap is one of 1440 quarter degrees placed about a centre:
// it scales the alpha of an image by the value at each pixel's angle,
// full strength inside the inner radius and fading out beyond the radius.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/distortions/FixedPolar.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

class LinearScaleMap {
public:
    LinearScaleMap() = default;
    virtual ~LinearScaleMap() = default;

    void Init(long count, float value, bool wraps, Host* host);
    // Adds to entries 0..N-1.
    void AddConstant(float amount);
    // Angles and widths in radians; a softness above 1 or a negative width
    // adds nothing, a softness of 0 or less adds a constant.
    void AddBump(float amount, float centre, float softness, float width);
    void AddShapedBump(float amount, float centre, float halfWidth, float exponent);
    float AngleToPosition(float angle) const;
    // Closes the table (repeats entry 0 after a circular table's last, then
    // the last once more) and fills the 16.16 copy, held to 0..1.
    void BuildFixedTable();

    float Value(long i) const { return fTable[std::size_t(i)]; }
    SInt32 FixedValue(long i) const { return fFixed[std::size_t(i)]; }
    unsigned long GetLength() const { return fLength; }
    unsigned long GetCount() const { return fCount; }

protected:
    std::vector<float> fTable;
    std::vector<SInt32> fFixed;
    unsigned long fLength = 0;
    unsigned long fCount = 0;
    bool fWraps = false;
    Host* fHost = nullptr;
};

class AngularScaleMap : public LinearScaleMap {
public:
    AngularScaleMap();
    ~AngularScaleMap() override = default;

    // Radii in pixels, each held to at least the one before.
    void Setup(float value, Host* host, float inner, float radius, float outer, bool uniform);
    // 16.16 in, kept as 24.8.
    void SetCenter(const FixedPoint& centre);
    // Divisors of the horizontal and vertical distances from the centre.
    void SetStretch(float xScale, float yScale);
    // The interpolated 16.16 value at a 24.8 angle, 0..92159.
    SInt32 ValueAtAngle(SInt32 angle) const;
    // Scales the alpha of every pixel whose alpha is not 0, adds bias and
    // passes it through the gamma curve. Colours stay.
    void ScaleWorld(const PixWorld& world, float gamma, long bias);

    SInt32 GetInnerRadius() const { return fInnerRadius; }
    SInt32 GetRadius() const { return fRadius; }
    SInt32 GetOuterRadius() const { return fOuterRadius; }

private:
    SInt32 fCenterY = 0;
    SInt32 fCenterX = 0;
    SInt32 fInnerRadius = 0;
    SInt32 fRadius = 0;
    SInt32 fOuterRadius = 0;
    SInt32 fOuterWidth = 0;
    SInt32 fInnerWidth = 0;
    bool fUniform = false;
    std::vector<SInt32> fColumnOffsets;
    // Squares of sixteenths of a pixel: 64 bits, so that frames wider than
    // 4096 pixels do not overflow.
    std::vector<SInt64> fColumnSquares;
    float fXScale = 1.0f;
    float fYScale = 1.0f;
};

ZKT_END_NAMESPACE
