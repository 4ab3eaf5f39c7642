/*
 * Sizes and fills the particle grid of a scatter map, then turns effect settings into the numbers
 * its particles read. ConstructMap comes first, since it fixes the counts and allocates the arrays
 * that Initialize splits into jobs. In 3D the spin and depth settings of Initialize3D have to be
 * stored before velocities are drawn from them. ConstructMap and Initialize each restart the
 * generator from the seed they are given, so equal inputs repeat the same field. Failures in
 * either are caught and end in a cancelled render and a memory alert.
 */
#include "ParticleMemoryBudget.h"
#include "ScatterListJobs.h"
#include "ScatterMap.h"
#include "foundation/FloatToInt.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Saturates instead of overflowing: 50000 by 50000 comes back as INT32_MAX, which ConstructMap
// reads as too many particles.
SInt32 ProductOrMax(SInt32 a, SInt32 b) {
    return SInt32(std::min<SInt64>(SInt64(a) * b, INT32_MAX));
}

} // namespace

void ScatterMap::ConstructMap(SInt32 seed, float jitter) {
    zkt_srand(unsigned(seed));
    try {
        const SInt32 boxW = fBox.Width(), boxH = fBox.Height();
        if (fDistortMode) {
            fColumns = std::max(1, boxW + 1);
            fRows = std::max(1, boxH + 1);
            fParticleCount = ProductOrMax(fColumns, fRows);
            fDensity = 1.0f;
        } else {
            // Below 1 the density scales both axes, so 40 x 30 at 0.5 becomes 20 x 15, a quarter
            // of the count. Above 1 its root scales them, so 40 x 30 at 4 becomes 80 x 60, four
            // times the count.
            const float f = fDensity;
            if (f < 1) {
                fColumns = std::max(1, TruncToSInt32(float(fColumns) * f));
                fRows = std::max(1, TruncToSInt32(float(fRows) * f));
            } else if (f > 1) {
                const float s = std::sqrt(f);
                fColumns = std::max(1, TruncToSInt32(float(fColumns) * s));
                fRows = std::max(1, TruncToSInt32(float(fRows) * s));
            }
            fParticleCount = ProductOrMax(fColumns, fRows);
        }
        if (fParticleCount == INT32_MAX)
            throw std::bad_alloc();
        // A row has one corner more than it has cells, so corner (r, c) lies at r * fGridStride +
        // c.
        fGridStride = fColumns + 1;
        fJobCount = 1;
        AllocateParticles();
        // The distortion's particles sit on the pixel corners, one more
        // than there are pixels: its cells are one pixel.
        const SInt32 across = fDistortMode ? std::max(1, fColumns - 1) : fColumns;
        const SInt32 down = fDistortMode ? std::max(1, fRows - 1) : fRows;
        const float cellW = fBoxWidth / float(across), cellH = fBoxHeight / float(down);
        GetBankQueue();
        if (fGridShaped) {
            fGridPoints.clear();
            const SInt64 n = SInt64(fColumns + 1) * (fRows + 1);
            // A lack of memory for the corners is handled here: the map carries on with an
            // unshaped grid instead of failing as a whole.
            try {
                if (!ParticleBytesFit(n, sizeof(Vector2)))
                    throw std::bad_alloc();
                fGridPoints.assign(size_t(n), Vector2());
            } catch (const std::bad_alloc&) {
                fGridPoints.clear();
                fGridShaped = false;
            }
        }
        // The two arrays hold elements of different types, so code given this base pointer must
        // step with Next or Part, not with pointer arithmetic.
        Particle* first = f3D ? static_cast<Particle*>(fParticles3D.get())
                              : static_cast<Particle*>(fParticles.get());
        ResetParticleList reset;
        reset.Initialize(0, 0, fColumns, fRows, cellW, cellH, jitter, first, this);
        reset.Process();
        // The reset covers fColumns x fRows particles, so the closing row and column of corners
        // have none of their own and are set here. The first loop includes the bottom right
        // corner.
        if (fGridShaped) {
            for (SInt32 c = 0; c <= fColumns; ++c)
                fGridPoints[size_t(SInt64(fRows) * fGridStride + c)] =
                    Vector2(float(c) * cellW, fBoxHeight);
            for (SInt32 r = 0; r < fRows; ++r)
                fGridPoints[size_t(SInt64(r) * fGridStride + fColumns)] =
                    Vector2(fBoxWidth, float(r) * cellH);
        }
    } catch (...) {
        FreeParticles();
        CancelRender();
        PostMemoryAlert();
    }
    // Reached after a failure too, so the shaping methods test fGridPoints themselves.
    ShapeGrid();
}

void ScatterMap::ShapeGrid() {
    if (!f3D)
        return;
    switch (SInt32(fMode)) {
    case 4:
        TriangulizeGrid();
        break;
    case 5:
        // Seeded by the shape setting, not by the map's seed: 3.2 and 3.9 both give the pattern of
        // seed 3.
        zkt_srand(unsigned(TruncToSInt32(fGridShape)));
        RandomizeGrid();
        break;
    case 6:
        CircularizeGrid();
        break;
    case 7:
        DiamondizeGrid();
        break;
    default:
        break;
    }
}

namespace {

// Row-ordered corners: sorted by y, each run of a row's points by x, then
// copied row by row into the interior of the grid.
void PlaceInterior(std::vector<Vector2>& points, std::vector<Vector2>& grid, SInt32 columns,
                   SInt32 rows, SInt32 stride) {
    // Needs exactly (columns - 1) * (rows - 1) points. With 4 columns and 3 rows, the three
    // smallest y values become row 1, then each row is ordered from left to right, so neighbouring
    // corners stay near each other.
    std::sort(points.begin(), points.end(),
              [](const Vector2& a, const Vector2& b) { return a.y < b.y; });
    const size_t run = size_t(columns - 1);
    for (size_t i = 0; i < points.size(); i += run)
        std::sort(points.begin() + ptrdiff_t(i), points.begin() + ptrdiff_t(i + run),
                  [](const Vector2& a, const Vector2& b) { return a.x < b.x; });
    size_t k = 0;
    // Border corners are left alone, which keeps the field's outline on the box.
    for (SInt32 r = 1; r < rows; ++r)
        for (SInt32 c = 1; c < columns; ++c)
            grid[size_t(SInt64(r) * stride + c)] = points[k++];
}

} // namespace

void ScatterMap::RandomizeGrid() {
    if (!fGridShaped || fGridPoints.empty() || fColumns < 2 || fRows < 2)
        return;
    const float W = fBoxWidth, H = fBoxHeight;
    auto points = std::vector<Vector2>(size_t(SInt64(fColumns - 1) * (fRows - 1)));
    for (Vector2& p : points) {
        // Separate statements fix the order of draws as x, then y; as arguments of one call their
        // order would be unspecified.
        const float x = float(zkt_rand()) * W / 32767;
        const float y = float(zkt_rand()) * H / 32767;
        p = Vector2(x, y);
    }
    PlaceInterior(points, fGridPoints, fColumns, fRows, fGridStride);
}

void ScatterMap::CircularizeGrid() {
    if (!fGridShaped || fGridPoints.empty() || fColumns < 2 || fRows < 2)
        return;
    const float W = fBoxWidth, H = fBoxHeight;
    const SInt64 n = SInt64(fColumns - 1) * (fRows - 1);
    const float R = std::min(W / 2 - 1, H / 2 - 1);
    const float T = float(6.28318530718 * (double(fGridShape) + 1));
    auto points = std::vector<Vector2>(size_t(n));
    float t = 0;
    const float dt = 1.0f / float(n);
    for (Vector2& p : points) {
        // Radius and angle grow together with t, so the points wind outwards from the centre; a
        // shape of 2 makes three turns.
        p = Vector2(W / 2 + t * R * std::cos(t * T), H / 2 + t * R * std::sin(t * T));
        t += dt;
    }
    PlaceInterior(points, fGridPoints, fColumns, fRows, fGridStride);
}

void ScatterMap::TriangulizeGrid() {
    if (!fGridShaped || fGridPoints.empty())
        return;
    const float W = fBoxWidth, H = fBoxHeight;
    // With shape 50, height 100, 10 rows and 5 columns, a is 5 and d is 1, so the shift below runs
    // from -9 at column 1 to -6 at column 4.
    const float k = fGridShape / 100, a = k * H / float(fRows), d = a / float(fColumns);
    for (SInt32 r = 1; r < fRows; r += 2)
        for (SInt32 c = 1; c < fColumns; ++c) {
            Vector2& p = fGridPoints[size_t(SInt64(r) * fGridStride + c)];
            p.x = W / 2;
            p.y = std::clamp(p.y + float(c) * d - 2 * a, 0.0f, H);
        }
}

void ScatterMap::DiamondizeGrid() {}

void ScatterMap::Initialize(SInt32 seed, float speedVariation, float speed, PartDirection direction,
                            float centerX, float centerY, double directionAngle,
                            PartDirection gravityDirection, float gravityCenterX,
                            float gravityCenterY, double gravity, double gravityAngle,
                            float spiralRadius, float angleValue, float opacityVariation) {
    if (fFailures > 0)
        return;
    fSpeedVariation = speedVariation;
    fSpeed = speed;
    fDirection = direction;
    fCenterX = centerX;
    fCenterY = centerY;
    fDirectionAngle = directionAngle;
    fGravityDirection = gravityDirection;
    fGravityCenterX = gravityCenterX;
    fGravityCenterY = gravityCenterY;
    fGravity = gravity;
    fGravityAngle = gravityAngle;
    fSpiralRadius = spiralRadius;
    // Held in 256ths: 0.5 becomes 128, from which InitVelocity draws offsets of 0 to 127.
    fOpacityVariation = TruncToSInt32(opacityVariation * 256);
    if (direction >= 2 && direction <= 5) {
        float v = angleValue;
        if (direction >= 4)
            v = -v;
        // A logarithm with the sign kept compresses large settings: 1 gives about 0.69 and 100
        // about 4.62.
        fAngleSpread = std::fabs(v) <= 1e-17f ? 0.0f : std::copysign(std::log(1 + std::fabs(v)), v);
        const float s = std::max(1.0f, fBoxWidth * fSpiralRadius / 2);
        // Rate and offset describe an extra speed that is linear in the distance from the centre.
        // With a box 400 wide and a spiral radius of 1, s is 200: the extra is -fSpeed *
        // fAngleSpread at the centre, 0 at 100 and +fSpeed * fAngleSpread at 200.
        fSpiralRate = double(fSpeed) * 2 / s * fAngleSpread;
        fSpiralOffset = -s / 2 * fSpiralRate;
    } else {
        fAngleSpread = angleValue / 25;
    }
    // InitAcceleration copies straight gravity from the map, so it is prepared before the jobs
    // run.
    if (fGravityDirection == 1)
        InitStraightAcceleration();
    fInitSeed = seed;
    // Restarted so that the motion does not depend on how many numbers the grid set-up drew.
    zkt_srand(unsigned(seed));
    if (!fParticles && !fParticles3D)
        return;
    if (fFourSets)
        fParticleSet = 2;
    else if (fGridShaped)
        fParticleSet = 1;
    try {
        std::vector<InitScatterList> jobs;
        const SInt32 n = std::max(1, fJobCount);
        for (SInt32 i = 0; i < n; ++i) {
            // The last job takes the remainder: 10 particles in 3 jobs run 0 to 3, 3 to 6 and 6 to
            // 10, ends excluded.
            const SInt32 first = SInt32(SInt64(i) * (fParticleCount / n));
            const SInt32 end =
                i + 1 == n ? fParticleCount : SInt32(SInt64(i + 1) * (fParticleCount / n));
            jobs.emplace_back();
            jobs.back().Initialize(first, end, this, fInitSeed, fDirection, fGravityDirection);
        }
        if (fFourSets) {
            static const SInt32 kSets[3] = {4, 3, 5};
            for (SInt32 k = 1; k <= 3; ++k) {
                // No job is processed until this loop is over and fParticleSet stands at 5, so a
                // job that needs its own set has to take it in Initialize.
                fParticleSet = kSets[k - 1];
                jobs.emplace_back();
                jobs.back().Initialize(k * fParticleCount, (k + 1) * fParticleCount, this,
                                       fInitSeed, fDirection, fGravityDirection);
            }
        }
        bool failed = false;
        for (InitScatterList& job : jobs) {
            job.Process();
            // A failed job does not stop the ones after it; a single throw follows the loop.
            failed = failed || job.fFailed;
        }
        if (failed)
            throw std::runtime_error("scatter set-up");
    } catch (...) {
        CancelRender();
        PostMemoryAlert();
    }
}

void ScatterMap::Initialize3D(float spinX, float spinY, float spinZ, float spinVariation,
                              float depthFactor, float speedZFactor, ScatterMode3D speedZSign,
                              ScatterMode3D spinSign, float lightStrength, float lightAngle,
                              EnginePixel lightColor, void*) {
    fSpinX = spinX;
    fSpinY = spinY;
    fSpinZ = spinZ;
    fSpinVariation = spinVariation;
    fDepthFactor = depthFactor;
    fSpeedZFactor = speedZFactor;
    // Draws run from 0 to 32767: -1 lies below all of them, 32768 above all, and 16383 splits them
    // into halves of 16384.
    auto threshold = [](ScatterMode3D m) -> SInt32 { return m == 0 ? -1 : m == 1 ? 32768 : 16383; };
    fSpinSignThreshold = threshold(spinSign);
    fSpeedZSignThreshold = threshold(speedZSign);
#if ZKT_IS_16BIT
    const double full = 32768.0;
#else
    const double full = 255.0;
#endif
    const SInt32 M =
        std::max({SInt32(lightColor.red), SInt32(lightColor.green), SInt32(lightColor.blue)});
    // A dim colour gets a longer light vector: with full at 255, a strongest channel of 51
    // multiplies the strength by 5. Black would divide by zero and gets no gain.
    const double gain = M == 0 ? 0.0 : double(lightStrength) * full / M;
    fLightOn = lightStrength >= 1e-17f;
    // With the light off these fields keep their former values, so fLightOn has to be tested
    // before they are used.
    if (fLightOn) {
        fLightX = float(float(gain * std::sin(lightAngle)) * full);
        fLightY = float(float(gain * std::cos(lightAngle)) * full);
        fLightRed = float(lightColor.red / full);
        fLightGreen = float(lightColor.green / full);
        fLightBlue = float(lightColor.blue / full);
        fLightLevel =
            float((double(lightColor.red) + lightColor.green + lightColor.blue) / full / 3);
    }
}

ZKT_END_NAMESPACE
