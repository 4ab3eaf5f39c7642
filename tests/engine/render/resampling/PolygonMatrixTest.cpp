/*
 * Checks a projective polygon matrix by comparing it with a separate double-precision model.
 * Homography solves the mapping from the unit square to a quad and inverts it; its Map and horizon
 * functions give the expected source positions, hidden columns and lines, and, through ModelDepth,
 * the depths. The first tests need just a matrix, the line tests use LineRig to run it against a
 * real blur, process and task, and the layer tests use LayerScene and LayerRig for the corner
 * buffers of a two-layer scene. Output buffers are often filled with marker values first, so that
 * writes outside the expected range show up.
 */
#include "image/Matrix4.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/MultiPlaneLayer.h"
#include "render/layers3d/ZSpaceResampleBuffers.h"
#include "render/resampling/DistortionMap.h"
#include "render/resampling/PolygonBlur.h"
#include "render/resampling/PolygonMatrix.h"
#include "render/resampling/ResampleProcess.h"

#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// Corners as (line, column) pairs.
using Quad = std::array<Vector2, 4>;

// The pairs are (line, column) while Vector2 takes (x, y), so the two are swapped here: {10, 20}
// becomes Vector2(20, 10). The list must hold at most four pairs, because nothing bounds i.
Quad MakeQuad(std::initializer_list<std::pair<double, double>> vh) {
    Quad q;
    size_t i = 0;
    for (auto [v, h] : vh)
        q[i++] = Vector2(float(h), float(v));
    return q;
}

// The corners run top left, top right, bottom right, bottom left, the order in which Homography
// assigns (0,0), (1,0), (1,1), (0,1). Corners 0 and 2 are therefore opposite, which
// Homography::Map relies on.
Quad SourceRect(float left, float top, float right, float bottom) {
    return {Vector2(left, top), Vector2(right, top), Vector2(right, bottom), Vector2(left, bottom)};
}

// A double-precision model: the homography that takes the unit square's
// corners (0,0), (1,0), (1,1), (0,1) onto the quad, solved as a linear
// system, then inverted.
struct Homography {
    // Both matrices stay zero when the constructor finds no solution, so a caller must look at ok
    // before using them on a quad that may be degenerate.
    double m[3][3] = {}; // (s, t, 1) -> (h, v, w)
    double inv[3][3] = {};
    bool ok = true;

    explicit Homography(const Quad& q) {
        // The unit-square corners are listed in the order of the quad's corners. Changing one
        // order without the other would solve for a twisted mapping.
        const double s[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
        double a[8][9] = {};
        for (int i = 0; i < 4; ++i) {
            const double h = q[size_t(i)].x, v = q[size_t(i)].y;
            double* r1 = a[2 * i];
            double* r2 = a[2 * i + 1];
            // With m[2][2] fixed at 1, a corner satisfies h * (m20 * s + m21 * t + 1) = m00 * s +
            // m01 * t + m02. Moving the products with h to the left gives this row, and row2 does
            // the same for v. Four corners give eight equations for the eight unknowns.
            const double row1[9] = {s[i], t[i], 1, 0, 0, 0, -s[i] * h, -t[i] * h, h};
            const double row2[9] = {0, 0, 0, s[i], t[i], 1, -s[i] * v, -t[i] * v, v};
            std::copy(row1, row1 + 9, r1);
            std::copy(row2, row2 + 9, r2);
        }
        // Gauss-Jordan elimination. The largest remaining entry of the column becomes the pivot,
        // which also keeps zeros off the diagonal; the first row, for corner (0, 0), starts with a
        // zero coefficient and could not be divided by as it stands.
        for (int c = 0; c < 8; ++c) {
            int pivot = c;
            for (int r = c + 1; r < 8; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                    pivot = r;
            // No usable pivot means that the equations are dependent, as happens when the corners
            // lie on one line.
            if (std::fabs(a[pivot][c]) < 1e-12) {
                ok = false;
                return;
            }
            std::swap(a[c], a[pivot]);
            for (int r = 0; r < 8; ++r)
                if (r != c) {
                    const double f = a[r][c] / a[c][c];
                    for (int k = c; k < 9; ++k)
                        a[r][k] -= f * a[c][k];
                }
        }
        double x[8];
        // The other rows were cleared in each pivot column, so the system is diagonal by now and
        // needs no back substitution.
        for (int i = 0; i < 8; ++i)
            x[i] = a[i][8] / a[i][i];
        const double mm[3][3] = {{x[0], x[1], x[2]}, {x[3], x[4], x[5]}, {x[6], x[7], 1}};
        std::copy(&mm[0][0], &mm[0][0] + 9, &m[0][0]);
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // The indices wrap around modulo 3, so each 2 x 2 minor comes out with its
                // cofactor sign and no separate (-1)^(r + c) is needed. For r = 0, c = 1 this
                // gives m[2][1] * m[0][2] - m[2][2] * m[0][1].
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
            }
    }
    // Destination (v, h) to the source point of the rectangle.
    void Map(double v, double h, const Quad& src, double& sv, double& sh) const {
        // The inverse yields homogeneous values; s and t become positions in the unit square only
        // after the division by w below. On the horizon w is zero and the result is not finite, so
        // callers sample beside it.
        const double s = inv[0][0] * h + inv[0][1] * v + inv[0][2];
        const double t = inv[1][0] * h + inv[1][1] * v + inv[1][2];
        const double w = inv[2][0] * h + inv[2][1] * v + inv[2][2];
        // Scaling between corners 0 and 2 holds for an axis-parallel source rectangle only. With
        // columns 0 to 80, s / w = 0.25 gives column 20.
        sh = src[0].x + (s / w) * (src[2].x - src[0].x);
        sv = src[0].y + (t / w) * (src[2].y - src[0].y);
    }
    // The horizon: w = 0.
    double HorizonColumn(double v) const { return -(inv[2][1] * v + inv[2][2]) / inv[2][0]; }
    double HorizonLine() const { return -inv[2][2] / inv[2][1]; }
};

// Takes the line first, then the column. The point lies in the plane z = 0, so the matrix element
// for z does not appear. The centre offset is added before the aspect scales the vertical part;
// the other order would scale the offset differently.
double ModelDepth(Matrix4& cam, double v, double h) {
    const Vector2& c = cam.GetCenterOffset();
    const double hh = h + c.x, vv = (v + c.y) * cam.GetFieldAspect();
    return cam.GetToWorld(0, 2) * hh + cam.GetToWorld(1, 2) * vv + cam.GetToWorld(3, 2);
}

const Quad kSource = SourceRect(0, 0, 80, 60);

struct MappingCase {
    const char* name;
    Quad quad;
};

// In the first three quads corner 0 - corner 1 + corner 2 - corner 3 is zero, so their mapping is
// affine; the other three need the perspective divide. The mirrored quad runs its top edge from
// column 120 back to 20, which reverses the winding.
const MappingCase kMappingCases[] = {
    {"axis rectangle", MakeQuad({{10, 20}, {10, 120}, {70, 120}, {70, 20}})},
    {"rotated rectangle", MakeQuad({{0, 50}, {30, 90}, {70, 60}, {40, 20}})},
    {"parallelogram", MakeQuad({{5, 10}, {15, 90}, {75, 110}, {65, 30}})},
    {"trapezoid", MakeQuad({{0, 0}, {40, 100}, {60, 100}, {100, 0}})},
    {"general", MakeQuad({{3.5, 7.25}, {12, 140}, {96, 121.5}, {80, 2}})},
    {"mirrored", MakeQuad({{10, 120}, {10, 20}, {70, 30}, {80, 130}})},
};

// The model is first held to its own round trip within 1e-6, and then the matrix is held to the
// model within 0.01 of a source pixel. A failure of the first pair of checks therefore points at
// Homography and not at PolygonMatrix.
TEST(PolygonMatrixTest, MapsDestinationPointsAsTheProjectiveModel) {
    for (const MappingCase& c : kMappingCases) {
        SCOPED_TRACE(c.name);
        PolygonMatrix m;
        m.Setup(c.quad.data(), nullptr, ShortRect(), kSource.data());
        ASSERT_FALSE(m.IsDegenerate());
        const Homography model(c.quad);
        ASSERT_TRUE(model.ok);
        const double samples[][2] = {{0, 0},     {1, 0},      {1, 1},    {0, 1},
                                     {0.5, 0.5}, {0.25, 0.8}, {0.9, 0.1}};
        for (const auto& st : samples) {
            // Destination point of (s, t), then back.
            const double w = model.m[2][0] * st[0] + model.m[2][1] * st[1] + model.m[2][2];
            const double h = (model.m[0][0] * st[0] + model.m[0][1] * st[1] + model.m[0][2]) / w;
            const double v = (model.m[1][0] * st[0] + model.m[1][1] * st[1] + model.m[1][2]) / w;
            double sv, sh;
            model.Map(v, h, kSource, sv, sh);
            EXPECT_NEAR(sh, 80 * st[0], 1e-6);
            EXPECT_NEAR(sv, 60 * st[1], 1e-6);
            Vector2 out;
            m.MapPoint(Vector2(float(h), float(v)), out);
            EXPECT_NEAR(out.x, sh, 0.01) << "s " << st[0] << " t " << st[1];
            EXPECT_NEAR(out.y, sv, 0.01) << "s " << st[0] << " t " << st[1];
        }
    }
}

TEST(PolygonMatrixTest, SourceBoundsTruncateTheRectangle) {
    const Quad quad = MakeQuad({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    // The top (2.5) lies below the bottom (-1.5), so the bounds must be sorted as well as
    // truncated. Truncation goes towards zero: -3.7 gives -3, where rounding down would give -4,
    // and 12.9 gives 12.
    const Quad source = SourceRect(-3.7f, 2.5f, 12.9f, -1.5f);
    PolygonMatrix m;
    m.Setup(quad.data(), nullptr, ShortRect(), source.data());
    EXPECT_EQ(m.GetMinH(), -3);
    EXPECT_EQ(m.GetMaxH(), 12);
    EXPECT_EQ(m.GetMinV(), -1);
    EXPECT_EQ(m.GetMaxV(), 2);
}

TEST(PolygonMatrixTest, AxisRectangleIsAffineWithSpansOfItsRowsAndColumns) {
    const Quad quad = MakeQuad({{2, 3}, {2, 9}, {7, 9}, {7, 3}});
    const Quad source = SourceRect(0, 0, 6, 5);
    Matrix4 camera(nullptr, 0, 0, 0, ShortRect(0, 0, 10, 12), 6, 5, 0, false);
    PolygonMatrix m(quad.data(), source.data(), &camera, nullptr, nullptr, ShortRect(0, 0, 10, 12),
                    false, false);
    EXPECT_TRUE(m.IsAffine());
    EXPECT_FALSE(m.IsDegenerate());
    EXPECT_EQ(m.GetHorizonMode(), PolygonMatrix::kNoHorizon);
    EXPECT_FALSE(m.AnyCornerBehind());
    Vector2 out;
    m.MapPoint(Vector2(5.5f, 4.25f), out);
    EXPECT_FLOAT_EQ(out.x, 2.5f);
    EXPECT_FLOAT_EQ(out.y, 2.25f);

    const SInt32 lines = 10;
    bool used[lines];
    SInt32 start[lines], end[lines];
    std::fill(used, used + lines, true);
    std::fill(start, start + lines, 0);
    std::fill(end, end + lines, 12);
    // Both span steps work on the same arrays. The horizon step comes first and the edge step then
    // narrows what it left.
    m.ComputeLineSpans(used, start, end, lines, 12);
    float left[lines + 1] = {}, right[lines + 1] = {};
    m.ComputeEdgeSpans(used, start, end, lines, left, right);
    EXPECT_FALSE(m.UseFullLines());
    for (SInt32 i = 0; i < lines; ++i) {
        SCOPED_TRACE(i);
        if (i >= 2 && i < 7) {
            EXPECT_TRUE(used[i]);
            EXPECT_EQ(start[i], 3);
            EXPECT_EQ(end[i], 9);
        } else if (i == 7) {
            // The line below the polygon; the corner on a line boundary
            // makes the first step a whole line.
            EXPECT_FALSE(used[i]);
            EXPECT_EQ(start[i], PolygonMatrix::kEdgeRejectedStart);
        } else {
            EXPECT_TRUE(used[i]);
        }
    }
    for (SInt32 k = 2; k <= 7; ++k) {
        // The test does not fix which array holds the smaller column, so it orders the two values
        // itself.
        EXPECT_EQ(std::min(left[k], right[k]), 3.0f) << k;
        EXPECT_EQ(std::max(left[k], right[k]), 9.0f) << k;
    }
}

TEST(PolygonMatrixTest, CollinearCornersAreDegenerateAndDrawNothing) {
    // One quad lies on a diagonal and the other on a single line with its columns out of order, so
    // neither encloses an area.
    const Quad quads[] = {
        MakeQuad({{0, 0}, {1, 1}, {2, 2}, {4, 4}}),
        MakeQuad({{5, 0}, {5, 3}, {5, 9}, {5, 1}}),
    };
    for (const Quad& quad : quads) {
        PolygonMatrix m;
        m.Setup(quad.data(), nullptr, ShortRect(), kSource.data());
        EXPECT_TRUE(m.IsDegenerate());
        EXPECT_FALSE(m.UseFullLines());
        bool used[4] = {true, true, true, true};
        SInt32 start[4] = {0, 0, 0, 0}, end[4] = {7, 7, 7, 7};
        m.ComputeLineSpans(used, start, end, 4, 7);
        for (SInt32 i = 0; i < 4; ++i) {
            EXPECT_FALSE(used[i]);
            // A line that is not used also gets the width, here 7, as its start. Its span is then
            // empty for code that looks at the span alone.
            EXPECT_EQ(start[i], 7);
        }
    }
}

TEST(PolygonMatrixTest, HypotenuseIsTheVectorLength) {
    // The signs must not matter, and a zero first leg must still give the length of the other one.
    EXPECT_DOUBLE_EQ(PolygonMatrix::Hypotenuse(3, 4), 5);
    EXPECT_DOUBLE_EQ(PolygonMatrix::Hypotenuse(-3, 4), 5);
    EXPECT_DOUBLE_EQ(PolygonMatrix::Hypotenuse(0, -2), 2);
}

TEST(PolygonMatrixTest, HorizonOnTheNumberedLinesAndColumnsAsTheModel) {
    // Horizon modes set by hand over full lines; the expected spans come
    // from the model's horizon.
    struct Case {
        const char* name;
        Quad quad;
        UInt8 mode;
    };
    const Case cases[] = {
        {"vertical horizon, hide left", MakeQuad({{0, 0}, {40, 100}, {60, 100}, {100, 0}}), 2},
        {"vertical horizon, hide right", MakeQuad({{0, 0}, {40, 100}, {60, 100}, {100, 0}}), 3},
        {"slanted horizon, hide left", MakeQuad({{0, 0}, {30, 100}, {70, 90}, {100, 5}}), 2},
        {"slanted horizon, hide right", MakeQuad({{0, 0}, {30, 100}, {70, 90}, {100, 5}}), 3},
        {"level horizon, hide above", MakeQuad({{30, 40}, {30, 60}, {60, 100}, {60, 0}}), 4},
        {"level horizon, hide below", MakeQuad({{30, 40}, {30, 60}, {60, 100}, {60, 0}}), 5},
    };
    const SInt32 lines = 40, width = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonMatrix m;
        m.Setup(c.quad.data(), nullptr, ShortRect(), kSource.data());
        m.SetHorizonMode(c.mode);
        const Homography model(c.quad);
        // Bytes are used because std::vector<bool> packs its elements and has no bool array to
        // hand out. The vector may hold only 0 and 1, as it is read as bool below.
        std::vector<char> used(size_t(lines), 1);
        std::vector<SInt32> start(size_t(lines), 0), end(size_t(lines), width);
        m.ComputeLineSpans(reinterpret_cast<bool*>(used.data()), start.data(), end.data(), lines,
                           width);
        for (SInt32 i = 0; i < lines; ++i) {
            SCOPED_TRACE(i);
            SInt32 s = 0, e = width;
            bool u = true;
            if (c.mode == 2 || c.mode == 3) {
                // A slanted horizon crosses a line at different columns on its upper and lower
                // boundary, so both are taken and the stricter one wins. The margin of 0.1 keeps
                // the span off the horizon itself: for column 125 the left side is hidden up to a
                // start of 126, the right side from an end of 124.
                const double a = model.HorizonColumn(i), b = model.HorizonColumn(i + 1);
                if (c.mode == 2)
                    s = SInt32(std::max({0.0, std::ceil(a + 0.1), std::ceil(b + 0.1)}));
                else
                    e = SInt32(std::min({double(width), std::trunc(a - 0.1), std::trunc(b - 0.1)}));
                u = e > s;
            } else {
                const double y = model.HorizonLine();
                u = c.mode == 4 ? i > std::ceil(y) : i < std::max(0.0, std::trunc(y));
            }
            EXPECT_EQ(used[size_t(i)] != 0, u);
            if (!u) {
                EXPECT_EQ(start[size_t(i)], width);
            } else {
                EXPECT_EQ(start[size_t(i)], s);
                EXPECT_EQ(end[size_t(i)], e);
            }
        }
    }
}

TEST(PolygonMatrixTest, CameraHorizonClassesAsTheModel) {
    // A camera turned about its vertical and horizontal axes through the
    // frame centre; the source rectangle is wide enough to reach behind it.
    struct Case {
        const char* name;
        Quad quad;
        Quad source;
        float rx, ry;
    };
    const Case cases[] = {
        {"parallelogram in front", MakeQuad({{10, 10}, {10, 90}, {90, 90}, {90, 10}}),
         SourceRect(0, 0, 100, 100), 0, 30},
        {"parallelogram half behind", MakeQuad({{10, 10}, {10, 90}, {90, 90}, {90, 10}}),
         SourceRect(-300, 0, 400, 100), 0, 60},
        {"vertical horizon", MakeQuad({{0, 0}, {40, 100}, {60, 100}, {100, 0}}),
         SourceRect(-300, 0, 400, 100), 0, 60},
        {"vertical horizon, turned back", MakeQuad({{0, 0}, {40, 100}, {60, 100}, {100, 0}}),
         SourceRect(-300, 0, 400, 100), 0, -60},
        {"level horizon", MakeQuad({{0, 40}, {0, 60}, {90, 100}, {90, 0}}),
         SourceRect(0, -300, 100, 400), 60, 0},
        {"level horizon, turned back", MakeQuad({{0, 40}, {0, 60}, {90, 100}, {90, 0}}),
         SourceRect(0, -300, 100, 400), -60, 0},
        {"far horizon, one corner behind", MakeQuad({{0, 0}, {0, 100}, {100, 100.001}, {100, 0}}),
         SourceRect(0, 0, 400, 400), 40, 40},
    };
    const ShortRect bounds(0, 0, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 camera(nullptr, c.rx, c.ry, 0, bounds, 50, 50, 0, false);
        PolygonMatrix m(c.quad.data(), c.source.data(), &camera, nullptr, nullptr, bounds, false,
                        false);
        const Homography model(c.quad);
        // A corner whose depth equals this limit already counts as behind.
        const double limit = -camera.GetDistance();
        SInt32 behind = 0;
        bool anyFront = false;
        for (SInt32 i = 0; i < 4; ++i) {
            const bool b =
                ModelDepth(camera, c.source[size_t(i)].y, c.source[size_t(i)].x) <= limit;
            EXPECT_EQ(m.CornerBehind(i), b) << i;
            behind += b;
            anyFront = anyFront || !b;
        }
        EXPECT_EQ(m.GetBehindCount(), behind);

        UInt8 expected;
        // The exact comparison with zero is sound here because the affine quad has small
        // whole-number corners, which float holds without rounding.
        const bool affine = c.quad[0].x - c.quad[1].x + c.quad[2].x - c.quad[3].x == 0 &&
                            c.quad[0].y - c.quad[1].y + c.quad[2].y - c.quad[3].y == 0;
        if (affine) {
            // An affine mapping has no horizon to hide a side of, so the corners behind the camera
            // alone decide between modes 0 and 1.
            expected = behind > 0 ? 1 : 0;
        } else {
            // When w does not depend on the column, the horizon is a line and HorizonColumn would
            // divide by zero or nearly so. The depth is then probed above and below it instead of
            // left and right.
            const bool level = std::fabs(model.inv[2][0]) < 1e-12;
            double zA, zB, sv, sh;
            bool far;
            if (level) {
                const double y0 = model.HorizonLine();
                far = std::fabs(y0) > 1000;
                // The model has no finite value on the horizon, so the depth is taken 10 lines to
                // either side; zA belongs to the side above and zB to the side below. For the
                // other horizons they belong to the left and right, 1000 columns away.
                model.Map(y0 - 10, 0, c.source, sv, sh);
                zA = ModelDepth(camera, sv, sh);
                model.Map(y0 + 10, 0, c.source, sv, sh);
                zB = ModelDepth(camera, sv, sh);
            } else {
                const double x0 = model.HorizonColumn(0), x1 = model.HorizonColumn(100);
                far = std::fabs(x0) > 1000 && std::fabs(x1) > 1000;
                model.Map(0, x0 - 1000, c.source, sv, sh);
                zA = ModelDepth(camera, sv, sh);
                model.Map(0, x0 + 1000, c.source, sv, sh);
                zB = ModelDepth(camera, sv, sh);
            }
            // A horizon more than 1000 away, or one with almost equal depths on both sides, cuts
            // nothing off: the mode is 0 if a corner is in front and 1 if none is. Otherwise the
            // side with the greater depth stays visible, so a smaller zB hides below (5) or right
            // (3), and a greater zB hides above (4) or left (2).
            if (far || std::fabs(zA - zB) <= 1.0)
                expected = anyFront ? 0 : 1;
            else if (level)
                expected = zB <= zA ? 5 : 4;
            else
                expected = zB < zA ? 3 : 2;
        }
        EXPECT_EQ(m.GetHorizonMode(), expected);
        // With corners behind the camera and no horizon to cut along, the polygon's edges no
        // longer bound the picture, so full lines are the fallback.
        EXPECT_EQ(m.UseFullLines(), behind > 0 && expected == 0);
    }
}

TEST(PolygonMatrixTest, OneCornerBehindWithoutHorizonUsesFullLines) {
    // The lower edge is wider than the upper by about 0.001 column over 100 lines. The sides
    // therefore meet some ten million lines away, which makes the quad projective but puts its
    // horizon out of reach.
    const Quad quad = MakeQuad({{0, 0}, {0, 100}, {100, 100.001}, {100, 0}});
    const Quad source = SourceRect(0, 0, 400, 400);
    const ShortRect bounds(0, 0, 100, 100);
    Matrix4 camera(nullptr, 40, 40, 0, bounds, 50, 50, 0, false);
    PolygonMatrix m(quad.data(), source.data(), &camera, nullptr, nullptr, bounds, false, false);
    ASSERT_EQ(m.GetBehindCount(), 1);
    EXPECT_EQ(m.GetHorizonMode(), PolygonMatrix::kNoHorizon);
    EXPECT_TRUE(m.UseFullLines());
    bool used[3] = {true, false, true};
    SInt32 start[3] = {1, 2, 3}, end[3] = {4, 5, 6};
    // With full lines in force the edge step must leave the arrays as they are, even the unused
    // middle line. Each entry has its own value so that a stray write would be seen.
    m.ComputeEdgeSpans(used, start, end, 3, nullptr, nullptr);
    EXPECT_TRUE(used[0] && !used[1] && used[2]);
    EXPECT_EQ(start[1], 2);
    EXPECT_EQ(end[2], 6);
}

// The model's horizontal extent of the quad at height y.
void ModelExtent(const Quad& q, double y, double& lo, double& hi) {
    // If no edge reaches y, these values remain and lo stays above hi, so callers keep y within
    // the quad's own height.
    lo = 1e30;
    hi = -1e30;
    for (size_t i = 0; i < 4; ++i) {
        const Vector2& a = q[i];
        const Vector2& b = q[(i + 1) % 4];
        const double va = a.y, vb = b.y;
        if (y < std::min(va, vb) || y > std::max(va, vb))
            continue;
        // A level edge contributes both of its ends. The interpolation below would divide by zero
        // for it.
        if (va == vb) {
            lo = std::min({lo, double(a.x), double(b.x)});
            hi = std::max({hi, double(a.x), double(b.x)});
        } else {
            const double x = a.x + (b.x - a.x) * (y - va) / (vb - va);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
}

TEST(PolygonMatrixTest, EdgeSpansAsTheModel) {
    struct Case {
        const char* name;
        Quad quad;
    };
    const Case cases[] = {
        {"rotated rectangle", MakeQuad({{0.5, 50}, {30.25, 90.5}, {70, 60}, {40.5, 20.75}})},
        {"diamond", MakeQuad({{2.5, 30}, {20, 55.5}, {37.5, 30}, {20, 4.5}})},
        {"trapezoid", MakeQuad({{3, 0}, {13.2, 100}, {18.7, 100}, {37, 0}})},
        {"general", MakeQuad({{3.5, 7.25}, {12, 140}, {38.3, 121.5}, {30, 2}})},
        {"from above the image", MakeQuad({{-12.5, 10}, {-2, 80}, {15.5, 70}, {5, 0.5}})},
        {"past the last line", MakeQuad({{20.5, 10}, {25, 80}, {55.5, 70}, {45, 0.5}})},
        {"flat top", MakeQuad({{4, 20}, {4, 60}, {25.5, 70}, {25.5, 10}})},
        {"within one line", MakeQuad({{6.2, 20}, {6.3, 60}, {6.8, 70}, {6.5, 10}})},
    };
    const SInt32 lines = 40, width = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonMatrix m;
        m.Setup(c.quad.data(), nullptr, ShortRect(), kSource.data());
        std::vector<char> used(size_t(lines), 1);
        std::vector<SInt32> start(size_t(lines), 0), end(size_t(lines), width);
        std::vector<float> left(size_t(lines) + 1, -1), right(size_t(lines) + 1, -1);
        m.ComputeEdgeSpans(reinterpret_cast<bool*>(used.data()), start.data(), end.data(), lines,
                           left.data(), right.data());
        double minV = 1e30, maxV = -1e30;
        for (const Vector2& p : c.quad) {
            minV = std::min(minV, double(p.y));
            maxV = std::max(maxV, double(p.y));
        }
        for (SInt32 i = 0; i < lines; ++i) {
            SCOPED_TRACE(i);
            if (i == SInt32(std::ceil(maxV))) {
                EXPECT_FALSE(used[size_t(i)]);
                EXPECT_EQ(start[size_t(i)], PolygonMatrix::kEdgeRejectedStart);
                continue;
            }
            if (i < std::floor(minV) || i > std::ceil(maxV)) {
                EXPECT_TRUE(used[size_t(i)]);
                EXPECT_EQ(start[size_t(i)], 0);
                EXPECT_EQ(end[size_t(i)], width);
                continue;
            }
            double lo1, hi1, lo2, hi2;
            ModelExtent(c.quad, std::max(double(i), minV), lo1, hi1);
            ModelExtent(c.quad, std::min(double(i + 1), maxV), lo2, hi2);
            const SInt32 s = std::max(0, SInt32(std::trunc(std::min(lo1, lo2))));
            const SInt32 e = std::min(width, SInt32(std::ceil(std::max(hi1, hi2))));
            EXPECT_TRUE(used[size_t(i)]);
            EXPECT_EQ(start[size_t(i)], s);
            EXPECT_EQ(end[size_t(i)], e);
        }
        // The loop visits the boundaries that lie within the quad, including the one after the
        // last line, which is why left and right hold lines + 1 entries.
        for (SInt32 k = std::max(0, SInt32(std::ceil(minV))); k <= std::min(lines, SInt32(maxV));
             ++k) {
            double lo, hi;
            ModelExtent(c.quad, k, lo, hi);
            EXPECT_NEAR(std::min(left[size_t(k)], right[size_t(k)]), lo, 1e-3) << k;
            EXPECT_NEAR(std::max(left[size_t(k)], right[size_t(k)]), hi, 1e-3) << k;
        }
    }
}

TEST(PolygonMatrixTest, PolygonOutsideTheLinesLeavesEveryLineUnused) {
    const Quad quads[] = {
        MakeQuad({{10, 0}, {10, 5}, {14, 5}, {14, 0}}),
        MakeQuad({{-9, 0}, {-9, 5}, {-1.5, 5}, {-1.5, 0}}),
    };
    for (const Quad& quad : quads) {
        PolygonMatrix m;
        m.Setup(quad.data(), nullptr, ShortRect(), kSource.data());
        bool used[10];
        SInt32 start[10], end[10];
        std::fill(used, used + 10, true);
        std::fill(start, start + 10, 0);
        std::fill(end, end + 10, 20);
        m.ComputeEdgeSpans(used, start, end, 10, nullptr, nullptr);
        for (SInt32 i = 0; i < 10; ++i) {
            EXPECT_FALSE(used[i]);
            EXPECT_EQ(start[i], PolygonMatrix::kEdgeRejectedStart);
        }
    }
}

// A polygon render of a 40 x 30 source into a 50 x 36 destination through
// a quad, with every destination line used over its full width.
struct LineRig {
    TestHost host;
    PixWorld src{40, 30}, dst{50, 36};
    Vector2 from[4] = {Vector2(0, 0), Vector2(40, 0), Vector2(40, 30), Vector2(0, 30)};
    Quad quad;
    Matrix4 camera{nullptr, 0, 0, 0, ShortRect(0, 0, 36, 50), 25, 18, 0, false};
    // Holds pointers to quad, from and camera of this same object, so the rig must stay where it
    // was built.
    DistortionData data;
    // The process is built on the blur and the task is set up from the process. Members are
    // destroyed in reverse order, so this order of declaration takes them down before what they
    // were made from.
    std::unique_ptr<PolygonBlur> blur;
    std::unique_ptr<ResampleProcess> process;
    ResampleTask task;

    explicit LineRig(const Quad& q, bool motionBlur = false) : quad(q) {
        // The column and the line are stored in two channels, so a drawn pixel tells which source
        // pixel it came from.
        for (SInt32 y = 0; y < 30; ++y)
            for (SInt32 x = 0; x < 40; ++x)
                *src.PixelPtr(y, x) = EnginePixel(pixtest::kFull, x, y, 7);
        data.shutterOpenPoly = quad.data();
        data.sourceRect = from;
        data.camera = &camera;
        data.motionBlur = motionBlur;
        blur.reset(new PolygonBlur(&host, dst, nullptr, data, true, false));
        process.reset(new ResampleProcess(*blur, src, nullptr));
        // The spans must be filled before SetMapLineBounds below, which derives the map's line
        // ranges from them.
        for (SInt32 i = 0; i < 36; ++i) {
            process->LineUsedArray()[i] = true;
            process->LineStartArray()[i] = 0;
            process->LineEndArray()[i] = 50;
        }
        Matrix().SetMapLineBounds(process.get(), Map());
        task.SetUp(process.get());
    }
    PolygonMatrix& Matrix() { return *blur->GetShutterOpenPolyMatrix(); }
    FixedDistortionMap* Map() { return process->GetMap(0); }
};

const Quad kPerspective = MakeQuad({{2, 3}, {8.5, 46}, {30, 41}, {33.25, 1.5}});

// The model's nearest source position: the numerators at the pixel's
// centre over the denominator at its corner.
void ModelNearest(const Homography& model, SInt32 r, SInt32 c, double& sv, double& sh) {
    // Because numerator and denominator are taken at different points, this is not what
    // Homography::Map returns for the pixel's centre. The factors 40 and 30 are the size of the
    // rig's source, which starts at (0, 0).
    const double* s = model.inv[0];
    const double* t = model.inv[1];
    const double* w = model.inv[2];
    const double q = w[0] * c + w[1] * r + w[2];
    sh = 40 * (s[0] * (c + 0.5) + s[1] * (r + 0.5) + s[2]) / q;
    sv = 30 * (t[0] * (c + 0.5) + t[1] * (r + 0.5) + t[2]) / q;
}

bool NearAnInteger(double x) {
    // Positions this close to a whole number are skipped by the callers: a tiny rounding
    // difference could truncate them to the neighbouring pixel on one side of the comparison and
    // not on the other.
    return std::fabs(x - std::round(x)) < 1e-3;
}

TEST(PolygonMatrixLines, MapCornersAsTheModelInTwentyFourEight) {
    for (const MappingCase& c : kMappingCases) {
        SCOPED_TRACE(c.name);
        PolygonMatrix m;
        m.Setup(c.quad.data(), nullptr, ShortRect(), kSource.data());
        const Homography model(c.quad);
        for (SInt32 line : {0, 7, 33, 70})
            for (SInt32 col : {0, 11, 64, 120}) {
                double sv, sh;
                model.Map(line, col, kSource, sv, sh);
                // Near the horizon the positions grow without limit, and a comparison there would
                // say nothing about the mapping.
                if (std::fabs(sv) > 1e5 || std::fabs(sh) > 1e5)
                    continue;
                const Fixed24Point p = m.MapCorner(line, col);
                EXPECT_NEAR(p.v, sv * 256, 2 + std::fabs(sv) * 0.05) << line << " " << col;
                EXPECT_NEAR(p.h, sh * 256, 2 + std::fabs(sh) * 0.05) << line << " " << col;
            }
    }
    // Beyond the horizon the positions stay inside 24.8.
    PolygonMatrix m;
    const Quad trapezoid = MakeQuad({{0, 0}, {40, 100}, {60, 100}, {100, 0}});
    m.Setup(trapezoid.data(), nullptr, ShortRect(), kSource.data());
    // This quad is 100 lines high at column 0 and 20 at column 100, so it closes at column 125,
    // right on the horizon. The result must stay at least 1000 source pixels out and not wrap
    // round to a small position that would look valid.
    const Fixed24Point far = m.MapCorner(50, 125);
    EXPECT_GE(std::fabs(double(far.h)), 256.0 * 1000);
}

TEST(PolygonMatrixLines, ComputeMapLineWritesTheComputedCornersOnly) {
    LineRig rig(kPerspective);
    FixedDistortionMap* map = rig.Map();
    // Both ends belong to the range, so corners 10 to 20 are eleven points. A line of 50 pixels
    // has 51 corners, hence the size of the buffer.
    map->SetComputed(5, 10, 20);
    std::vector<Fixed24Point> points(51, Fixed24Point{-1, -1});
    rig.Matrix().ComputeMapLine(5, &rig.task, map, points.data(), false);
    for (SInt32 c = 0; c <= 50; ++c) {
        const Fixed24Point expected =
            c >= 10 && c <= 20 ? rig.Matrix().MapCorner(5, c) : Fixed24Point{-1, -1};
        EXPECT_EQ(points[size_t(c)].v, expected.v) << c;
        EXPECT_EQ(points[size_t(c)].h, expected.h) << c;
    }
    // A line marked as not computed leaves the buffer untouched.
    map->SetNotComputed(6);
    std::fill(points.begin(), points.end(), Fixed24Point{-1, -1});
    rig.Matrix().ComputeMapLine(6, &rig.task, map, points.data(), false);
    EXPECT_EQ(points[15].v, -1);
}

TEST(PolygonMatrixLines, NearestLinesTakeTheModelsSourcePixels) {
    LineRig rig(kPerspective);
    const Homography model(rig.quad);
    // Pixels whose source lies outside the rectangle must keep what was in the line, and the
    // marker makes such a pixel distinguishable from a drawn one.
    const EnginePixel marker(1, 2, 3, 4);
    std::vector<EnginePixel> line(50);
    SInt32 inside = 0;
    for (SInt32 r = 0; r < 36; ++r) {
        std::fill(line.begin(), line.end(), marker);
        rig.Matrix().ResampleLineNearest(r, line.data(), &rig.task, rig.Map(), nullptr, false);
        for (SInt32 c = 0; c < 50; ++c) {
            double sv, sh;
            ModelNearest(model, r, c, sv, sh);
            if (NearAnInteger(sv) || NearAnInteger(sh))
                continue;
            // Truncation goes towards zero, so a position of -0.4 becomes 0 and still counts as
            // inside, while -1.2 becomes -1 and does not.
            const double h = std::trunc(sh), v = std::trunc(sv);
            const bool in = h >= 0 && h < 40 && v >= 0 && v < 30;
            inside += in;
            const EnginePixel expected = in ? *rig.src.PixelPtr(SInt32(v), SInt32(h)) : marker;
            EXPECT_EQ(pixtest::Channels(line[size_t(c)]), pixtest::Channels(expected))
                << r << " " << c;
        }
    }
    // Guards against a test that passes with nothing compared: of the 1800 destination pixels,
    // more than 500 must have been drawn from the source.
    EXPECT_GT(inside, 500);
}

TEST(PolygonMatrixLines, AccumulateAddsInsidePixelsOnlyAndSkipsLinesPastTheMap) {
    LineRig rig(kPerspective, true);
    const Homography model(rig.quad);
    MotionBlurPixelLine* acc = rig.task.GetAccumulator();
    ASSERT_NE(acc, nullptr);
    const SInt32 r = 17;
    // The computed range ends on the map's last column: still accumulated.
    ASSERT_EQ(rig.Map()->GetComputeEnd(r), rig.Map()->MapWidth() - 1);
    // The line adds to what the accumulator holds, so it is emptied first for the weights to
    // reflect this one call.
    acc->Clear();
    rig.Matrix().AccumulateLineNearest(r, &rig.task, rig.Map(), nullptr, false);
    for (SInt32 c = 0; c < 50; ++c) {
        double sv, sh;
        ModelNearest(model, r, c, sv, sh);
        if (NearAnInteger(sv) || NearAnInteger(sh))
            continue;
        // Truncated towards zero: a little left of the source is column 0.
        const double h = std::trunc(sh), v = std::trunc(sv);
        const bool in = h >= 0 && h < 40 && v >= 0 && v < 30;
        EXPECT_EQ(acc->Accumulators()[c].weight != 0, in) << c;
        if (in) {
            // One opaque sample resolves to itself.
            const EnginePixel one = acc->Accumulators()[c].ResolveByCount(1);
            const EnginePixel& expected = *rig.src.PixelPtr(SInt32(v), SInt32(h));
            EXPECT_EQ(pixtest::Channels(one), pixtest::Channels(expected)) << c;
        }
    }
    acc->Clear();
    // The range now ends one past the map's last column. The line is then passed over as a whole
    // and not cut to fit, so no weight may appear.
    rig.Map()->SetComputed(r, 0, rig.Map()->MapWidth());
    rig.Matrix().AccumulateLineNearest(r, &rig.task, rig.Map(), nullptr, false);
    for (SInt32 c = 0; c < 50; ++c)
        EXPECT_EQ(acc->Accumulators()[c].weight, 0u) << c;
}

TEST(PolygonMatrixLines, MapLineBoundsFromTheProcessSpans) {
    LineRig rig(kPerspective);
    // Lines 0 .. 5 of a 36-line destination; the rest unused.
    struct Span {
        bool used;
        SInt32 start, end;
    };
    const Span spans[6] = {{true, 4, 9},  {true, 2, 7},  {false, 0, 0},
                           {true, 6, 12}, {false, 1, 1}, {true, 3, 5}};
    bool* used = rig.process->LineUsedArray();
    SInt32* start = rig.process->LineStartArray();
    SInt32* end = rig.process->LineEndArray();
    for (SInt32 i = 0; i < 36; ++i) {
        const Span s = i < 6 ? spans[i] : (i == 35 ? Span{true, 10, 20} : Span{false, 0, 0});
        used[i] = s.used;
        start[i] = s.start;
        end[i] = s.end;
    }
    FixedDistortionMap* map = rig.Map();
    rig.Matrix().SetMapLineBounds(rig.process.get(), map);
    struct Expect {
        SInt32 line;
        bool used;
        SInt32 start, end;
        bool computed;
        SInt32 lo, hi;
    };
    const Expect expected[] = {
        {0, true, 4, 9, true, 4, 9},      // line 0 takes its own span
        {1, true, 2, 7, true, 2, 9},      // both used: the union
        {2, false, 0, 0, true, 2, 7},     // unused below a used line: the line above
        {3, true, 6, 12, true, 6, 12},    // the line above unused: its own
        {4, false, 0, 0, true, 6, 12},    //
        {5, true, 3, 5, true, 3, 5},      //
        {6, false, 0, 0, true, 3, 5},     //
        {7, false, 0, 0, false, 0, 0},    // both unused
        {35, true, 10, 20, true, 10, 20}, //
        {36, false, 0, 0, true, 10, 20},  // the map's last line: the destination's last
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(map->LineUsed(e.line), e.used);
        // The span of an unused line is not checked, as its values carry no meaning.
        if (e.used) {
            EXPECT_EQ(map->GetLineStart(e.line), e.start);
            EXPECT_EQ(map->GetLineEnd(e.line), e.end);
        }
        EXPECT_EQ(map->LineComputed(e.line), e.computed);
        if (e.computed) {
            EXPECT_EQ(map->GetComputeStart(e.line), e.lo);
            EXPECT_EQ(map->GetComputeEnd(e.line), e.hi);
        }
    }
}

TEST(PolygonMatrixLines, InterpolatePolygonMixesEveryCorner) {
    const Vector2 a[2] = {Vector2(0, 10), Vector2(4, -2)};
    const Vector2 b[2] = {Vector2(8, 20), Vector2(0, 6)};
    Vector2 out[2];
    // A weight of 0.25 moves a quarter of the way from a to b: 0 to 8 gives 2, 10 to 20 gives
    // 12.5, 4 to 0 gives 3, and -2 to 6 gives 0.
    InterpolatePolygon(a, b, out, 0.25f, 2);
    EXPECT_FLOAT_EQ(out[0].x, 2);
    EXPECT_FLOAT_EQ(out[0].y, 12.5f);
    EXPECT_FLOAT_EQ(out[1].x, 3);
    EXPECT_FLOAT_EQ(out[1].y, 0);
}

// Two flat layers of a 30 x 24 scene; the tests set the second one's line
// arrays and map themselves.
struct LayerScene {
    static constexpr SInt32 kWidth = 30, kHeight = 24;
    TestHost host;
    StoredKeyFrame key;
    PixWorld dest{kWidth, kHeight};
    PixWorld source{40, 30};
    Quad quad = MakeQuad({{2, 3}, {8.5, 29}, {20, 27}, {23.25, 1.5}});
    Quad sourceRect = SourceRect(0, 0, 40, 30);
    Matrix4 camera{nullptr, 0, 30, 0, ShortRect(0, 0, kHeight, kWidth), 15, 12, 0, false};
    std::unique_ptr<MultiPlane> scene;
    MultiPlaneLayer* other = nullptr;
    MultiPlaneLayer* layer = nullptr;

    LayerScene() {
        scene = std::make_unique<MultiPlane>(&host, &dest, key);
        MultiPlaneLayerData data;
        data.fOpacity = 256;
        data.shutterOpenPoly.SetCornersFromPoly(quad.data());
        std::copy(sourceRect.begin(), sourceRect.end(), data.sourceRect);
        data.camera = camera;
        // Both layers get the same record, so their planes coincide. The order of the calls
        // matters: other is the earlier layer when the two compete for a corner.
        other = scene->AddFlatLayer(source, data, nullptr, false);
        layer = scene->AddFlatLayer(source, data, nullptr, false);
    }
    void SetMap(SInt32 width, SInt32 lines) {
        // The map describes corners, so it has one column and one line more than the pixels it
        // covers. It replaces the layer's previous map and drops any bounds set there.
        layer->fDistortionMap = std::make_unique<FixedDistortionMap>(
            false, width + 1, lines + 1, false, false, FilterQuality(0), false, false);
    }
    FixedDistortionMap& Map() { return *layer->fDistortionMap; }
};

TEST(PolygonMatrixLayers, LayerMapBoundsWidenOverTheNeighbouringLines) {
    LayerScene s;
    s.SetMap(20, 6);
    const bool used[6] = {false, true, false, false, true, true};
    const SInt32 start[6] = {0, 4, 0, 0, 0, 12}, end[6] = {0, 9, 0, 0, 6, 20};
    for (SInt32 i = 0; i < 6; ++i) {
        s.layer->fLineUsed[i] = used[i];
        s.layer->fLineStart[i] = start[i];
        s.layer->fLineEnd[i] = end[i];
    }
    PolygonMatrix m;
    m.SetDistortionMapLineBounds(s.layer);
    FixedDistortionMap& map = s.Map();
    // Line i unites lines i - 2 .. i + 1, each widened by a column, within
    // columns 0 .. 20.
    struct Expect {
        bool computed;
        SInt32 lo, hi;
    };
    const Expect expected[7] = {
        {true, 3, 10}, // line 1
        {true, 3, 10}, // lines 1
        {true, 3, 10}, // line 1
        {true, 0, 10}, // lines 1, 4
        {true, 0, 20}, // lines 4, 5
        {true, 0, 20}, // lines 4, 5
        {true, 0, 20}, // the map's last line: lines 4, 5
    };
    for (SInt32 i = 0; i <= 6; ++i) {
        SCOPED_TRACE(i);
        // The map has a seventh line with no counterpart in used, so the index is tested first.
        EXPECT_EQ(map.LineUsed(i), i < 6 && used[i]);
        EXPECT_EQ(map.LineComputed(i), expected[i].computed);
        EXPECT_EQ(map.GetComputeStart(i), expected[i].lo);
        EXPECT_EQ(map.GetComputeEnd(i), expected[i].hi);
    }
    // Run again on the same map, the call must also withdraw the ranges it set before, not merely
    // add new ones.
    std::fill(s.layer->fLineUsed.get(), s.layer->fLineUsed.get() + 6, UInt8(0));
    m.SetDistortionMapLineBounds(s.layer);
    for (SInt32 i = 0; i <= 6; ++i)
        EXPECT_FALSE(map.LineComputed(i)) << i;
}

// Corner row 10 of the second layer, through a matrix of its own, into
// buffers marked with -1 and 9 where nothing was written.
struct LayerRig : LayerScene {
    PolygonMatrix matrix;
    ZSpaceResampleLayerBuffer buffer;
    ZSpaceResampleBuffer corners{kWidth};

    LayerRig() {
        matrix.SetupWithCamera(quad.data(), sourceRect.data(), &camera, nullptr, nullptr,
                               ShortRect(0, 0, kHeight, kWidth));
        // The map must exist before Map() is used further down, and the line arrays are set by
        // hand because no scene render prepares them here.
        SetMap(kWidth, kHeight);
        for (SInt32 i = 0; i < kHeight; ++i) {
            layer->fLineUsed[i] = 1;
            layer->fLineStart[i] = 5;
            layer->fLineEnd[i] = 20;
        }
        buffer.Init(kWidth, false, layer);
        // The markers are values the corner row is not expected to write: -1 for positions and
        // depths, and 9 for coverage and mask, where 0 and 1 would be real results.
        std::fill(buffer.resample->pointLineB, buffer.resample->pointLineB + kWidth + 1,
                  Fixed24Point{-1, -1});
        std::fill(buffer.nextDepth, buffer.nextDepth + kWidth + 1, -1.0f);
        std::fill(buffer.nextCornerPoints, buffer.nextCornerPoints + 3 * (kWidth + 1), -1.0f);
        std::fill(buffer.nextCoverage, buffer.nextCoverage + kWidth + 1, UInt8(9));
        std::fill(buffer.nextMask, buffer.nextMask + kWidth + 1, UInt8(9));
        // Camera points for columns 8 .. 12, both included.
        buffer.SetNextLightSpan(8, 12);
        Map().SetLineBounds(10, 5, 20);
        // The corners reach one column beyond the pixel span on both sides, which lets the tests
        // tell the computed range from the covered one.
        Map().SetComputed(10, 4, 21);
    }
    void Run() { matrix.ResampleLayerLine(layer, 10, &buffer, &corners); }
    const Fixed24Point& Point(SInt32 c) const { return buffer.resample->pointLineB[c]; }
    // The expected depth goes through the model: destination corner to source point, then the
    // camera's depth there. The cast is needed because ModelDepth takes its camera by non-const
    // reference.
    double Depth(SInt32 c) const {
        const Homography model(quad);
        double sv, sh;
        model.Map(10, c, sourceRect, sv, sh);
        return ModelDepth(const_cast<Matrix4&>(camera), sv, sh);
    }
};

TEST(PolygonMatrixLayers, LayerLineCornersDepthsCameraPointsAndCoverage) {
    LayerRig rig;
    rig.Run();
    const Homography model(rig.quad);
    for (SInt32 c = 0; c <= LayerRig::kWidth; ++c) {
        SCOPED_TRACE(c);
        // Coverage belongs to pixels and leaves out the end of the span, so 5 to 19 are set. The
        // corners follow the computed range instead, which includes both 4 and 21.
        EXPECT_EQ(rig.buffer.nextCoverage[c], c >= 5 && c < 20 ? 1 : 0);
        const bool computed = c >= 4 && c <= 21;
        if (!computed) {
            EXPECT_EQ(rig.Point(c).v, -1);
            EXPECT_EQ(rig.buffer.nextDepth[c], -1);
            EXPECT_EQ(rig.corners.nextFrontLayer[c], nullptr);
            continue;
        }
        double sv, sh;
        model.Map(10, c, rig.sourceRect, sv, sh);
        EXPECT_NEAR(rig.Point(c).v, sv * 256, 2);
        EXPECT_NEAR(rig.Point(c).h, sh * 256, 2);
        EXPECT_NEAR(rig.buffer.nextDepth[c], rig.Depth(c), 0.05);
        const bool withCamera = c >= 8 && c <= 12;
        // The camera points are stored as three floats for each corner, and the third is the
        // depth. A value still at -1 shows that the corner lay outside the light span.
        const float cameraZ = rig.buffer.nextCornerPoints[3 * c + 2];
        EXPECT_EQ(cameraZ != -1, withCamera);
        if (withCamera) {
            EXPECT_NEAR(cameraZ, rig.buffer.nextDepth[c], 1e-4);
        }
        EXPECT_EQ(rig.corners.nextFrontLayer[c], rig.layer);
        // A tolerance of zero: the depth kept for the front layer must be the very value written
        // to the layer's buffer.
        EXPECT_NEAR(rig.corners.nextFrontDepth[c], rig.buffer.nextDepth[c], 0);
        EXPECT_EQ(rig.buffer.nextMask[c], 9); // not masked
    }
}

TEST(PolygonMatrixLayers, NearerLayerWinsTheCornerUnlessCoincident) {
    for (const bool coincident : {false, true}) {
        SCOPED_TRACE(coincident);
        LayerRig rig;
        // Coincident with the earlier layer: that one keeps its corners.
        rig.layer->fCoincidentWithEarlier = coincident;
        rig.layer->fCoincident.reset(new UInt8[2]{UInt8(coincident), 0});
        for (SInt32 c = 4; c <= 21; ++c) {
            if (c % 3 == 0)
                continue; // no front layer yet
            rig.corners.nextFrontLayer[c] = rig.other;
            // The columns cycle through three cases. Column 4 has a front layer one unit farther
            // away, which this layer replaces; column 5 has one a unit nearer, which stays; column
            // 6 has none, so this layer takes it even when coincident.
            rig.corners.nextFrontDepth[c] = float(rig.Depth(c) + (c % 3 == 1 ? 1.0 : -1.0));
        }
        rig.Run();
        for (SInt32 c = 4; c <= 21; ++c) {
            const bool wins = c % 3 == 0 || (!coincident && c % 3 == 1);
            EXPECT_EQ(rig.corners.nextFrontLayer[c], wins ? rig.layer : rig.other) << c;
        }
    }
}

TEST(PolygonMatrixLayers, UncomputedOrOutOfMapLinesOnlyClearTheCoverage) {
    auto cleared = [](const LayerRig& rig) {
        // The rig fills the coverage with 9, so zeros throughout prove that the call cleared the
        // row, the extra last entry included.
        return std::all_of(rig.buffer.nextCoverage, rig.buffer.nextCoverage + LayerRig::kWidth + 1,
                           [](UInt8 x) { return x == 0; });
    };
    {
        LayerRig rig;
        rig.Map().SetNotComputed(10);
        rig.Run();
        EXPECT_TRUE(cleared(rig));
        EXPECT_EQ(rig.Point(10).v, -1);
    }
    // One span starts left of column 0 and the other ends past column 30, the last corner of this
    // layer's width. In either case no corner may be written.
    for (const auto& span : {std::pair<SInt32, SInt32>{-1, 20}, {5, 31}}) {
        LayerRig rig;
        rig.Map().SetLineUnused(10);
        rig.layer->fLineStart[10] = span.first;
        rig.layer->fLineEnd[10] = span.second;
        rig.Run();
        EXPECT_TRUE(cleared(rig));
        EXPECT_EQ(rig.Point(10).v, -1);
    }
    // A span of one column computes nothing.
    LayerRig rig;
    // The first and last column are equal here, and even that single corner stays at its marker.
    rig.matrix.ResampleLayerSpan(rig.layer, 10, &rig.buffer, &rig.corners, 7, 7);
    EXPECT_EQ(rig.Point(7).v, -1);
}

} // namespace
