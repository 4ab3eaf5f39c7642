// Scan conversion, stroking, outsetting and dashing of large paths at frame
// sizes: a 1000-point star, a full-frame ellipse and a spiral. With
// ZKT_BENCH_PEERS, FreeType's outline rasteriser (gray spans through a
// callback) and its stroker run the same shapes.
#include "render/paths/CDisplayList.h"
#include "render/paths/CEdgeScanner.h"
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/Stroker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#ifdef ZKT_BENCH_PEERS
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#endif

using namespace zkt;

namespace {

const double kPi = std::acos(-1.0);

struct PathDeleter {
    void operator()(FixedPath* p) const { ::operator delete(p); }
};
using PathPtr = std::unique_ptr<FixedPath, PathDeleter>;

Fixed F(double v) {
    return static_cast<Fixed>(std::lround(v * 65536));
}

PathPtr Take(const CFixedPathBuilder& b) {
    const SInt32 size = b.GetFixedPath(nullptr);
    PathPtr p(static_cast<FixedPath*>(::operator new(size_t(size))));
    b.GetFixedPath(p.get());
    return p;
}

// Shapes for a w x h frame: 0 star, 1 ellipse, 2 spiral (an open line).
PathPtr Shape(int kind, double w, double h) {
    CFixedPathBuilder b;
    const double cx = w / 2, cy = h / 2;
    if (kind == 0) {
        for (int i = 0; i < 1000; ++i) {
            const double a = i * 2 * kPi / 1000, r = (i & 1 ? 0.45 : 0.2) * h;
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            if (i == 0)
                b.MoveTo(F(x), F(y), false);
            else
                b.LineTo(F(x), F(y));
        }
    } else if (kind == 1) {
        const double rx = 0.49 * w, ry = 0.49 * h, k = 1 / std::cos(kPi / 8);
        b.MoveTo(F(cx + rx), F(cy), false);
        for (int i = 0; i < 8; ++i) {
            const double a = (i + 0.5) * kPi / 4, e = (i + 1) * kPi / 4;
            b.Curve2To(F(cx + k * rx * std::cos(a)), F(cy + k * ry * std::sin(a)),
                       F(cx + rx * std::cos(e)), F(cy + ry * std::sin(e)));
        }
    } else {
        for (int i = 0; i <= 2000; ++i) {
            const double a = i * 0.02, r = 0.45 * h * i / 2000;
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            if (i == 0)
                b.MoveTo(F(x), F(y), false);
            else
                b.LineTo(F(x), F(y));
        }
    }
    return Take(b);
}

UPenStyle::Type Pen(UInt8 type) {
    UPenStyle::Type s;
    s.strokeType = type;
    s.cap = kRoundCap;
    s.join = kRoundJoin;
    s.limit = kDefaultMiterLimit;
    return s;
}

// The drawn outline: the spiral is dashed and stroked 6 pixels wide.
PathPtr Outline(int kind, double w, double h) {
    PathPtr p = Shape(kind, w, h);
    if (kind != 2)
        return p;
    std::vector<unsigned char> dash(16 + 16);
    const double phase = 0, lengths[2] = {20, 8};
    const SInt32 count = 2;
    std::memcpy(dash.data(), &phase, 8);
    std::memcpy(dash.data() + 8, &count, 4);
    std::memcpy(dash.data() + 16, lengths, 16);
    PathPtr dashed(DashPath(p.get(), false, reinterpret_cast<const DashRecord*>(dash.data())));
    return PathPtr(StrokePath(dashed.get(), p.get(), F(6), Pen(kStrokeCentred), false));
}

// Arguments: shape, frame width, height.
void BM_ScanConvert(benchmark::State& state) {
    const int kind = int(state.range(0));
    const double w = double(state.range(1)), h = double(state.range(2));
    const PathPtr path = Outline(kind, w, h);
    std::vector<long> row(size_t(w) + 2);
    for (auto _ : state) {
        const CDisplayList list(path.get(), nullptr, kPathFillWinding);
        CEdgeScanner scanner(&list);
        int next = list.Top() >> 16;
        for (int line = list.Top() >> 16; line <= (list.Bottom() >> 16); ++line) {
            if (line < next)
                scanner.AdvanceAll(line);
            else
                next = scanner.StepTo(line);
            for (CEdgeWalker* e : scanner.Active())
                for (SInt32 c = std::max(e->FirstColumn(), 0);
                     c < e->EndColumn() && c < SInt32(row.size()); ++c)
                    row[size_t(c)] += e->Direction() * e->Coverage(0x10000, c);
        }
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w * h));
}

void BM_Stroke(benchmark::State& state) {
    const int kind = int(state.range(0));
    const PathPtr path = Shape(kind, double(state.range(1)), double(state.range(2)));
    for (auto _ : state) {
        PathPtr out(StrokePath(path.get(), nullptr, F(6), Pen(kStrokeCentred), kind != 2));
        benchmark::DoNotOptimize(out.get());
    }
}

void BM_Outset(benchmark::State& state) {
    const PathPtr path = Shape(int(state.range(0)), double(state.range(1)), double(state.range(2)));
    for (auto _ : state) {
        PathPtr out(OutsetPath(path.get(), F(6), Pen(kStrokeOutside)));
        benchmark::DoNotOptimize(out.get());
    }
}

void Frames(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1, 2}) {
        b->Args({kind, 1920, 1080});
        b->Args({kind, 3840, 2160});
    }
}

void ClosedFrames(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1}) {
        b->Args({kind, 1920, 1080});
        b->Args({kind, 3840, 2160});
    }
}

BENCHMARK(BM_ScanConvert)->Apply(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stroke)->Apply(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outset)->Apply(ClosedFrames)->Unit(benchmark::kMillisecond);

#ifdef ZKT_BENCH_PEERS

// The same outline in FreeType's form (26.6, conic = quadratic control).
struct FtOutline {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Outline outline{};

    explicit FtOutline(const FixedPath* path) {
        const auto* w = reinterpret_cast<const SInt32*>(path);
        const SInt32 count = *w++;
        for (SInt32 c = 0; c < count; ++c) {
            const SInt32 n = *w++;
            const SInt32* bits = w;
            w += n > 0 ? (n + 31) / 32 : 0;
            for (SInt32 i = 0; i < n; ++i) {
                const bool off = (UInt32(bits[i / 32]) >> (31 - i % 32)) & 1;
                points.push_back({FT_Pos(w[0] >> 10), FT_Pos(w[1] >> 10)});
                tags.push_back(off ? FT_CURVE_TAG_CONIC : FT_CURVE_TAG_ON);
                w += 2;
            }
            if (n > 0)
                contours.push_back(short(points.size() - 1));
        }
        outline.n_points = short(points.size());
        outline.n_contours = short(contours.size());
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = contours.data();
        outline.flags = FT_OUTLINE_NONE;
    }
};

void Spans(int, int count, const FT_Span* spans, void* user) {
    long& sum = *static_cast<long*>(user);
    for (int i = 0; i < count; ++i)
        sum += spans[i].len * spans[i].coverage;
}

void BM_FreeTypeRender(benchmark::State& state) {
    const int kind = int(state.range(0));
    const PathPtr path = Outline(kind, double(state.range(1)), double(state.range(2)));
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FtOutline ft(path.get());
    long sum = 0;
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    params.gray_spans = Spans;
    params.user = &sum;
    for (auto _ : state) {
        FT_Outline_Render(lib, &ft.outline, &params);
        benchmark::DoNotOptimize(sum);
    }
    FT_Done_FreeType(lib);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(1) * state.range(2));
}

void BM_FreeTypeStroke(benchmark::State& state) {
    const int kind = int(state.range(0));
    const PathPtr path = Shape(kind, double(state.range(1)), double(state.range(2)));
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FtOutline ft(path.get());
    FT_Stroker stroker;
    FT_Stroker_New(lib, &stroker);
    FT_Stroker_Set(stroker, 3 * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 4 << 16);
    for (auto _ : state) {
        FT_Stroker_ParseOutline(stroker, &ft.outline, kind == 2);
        FT_UInt points, contours;
        FT_Stroker_GetCounts(stroker, &points, &contours);
        benchmark::DoNotOptimize(points);
        FT_Stroker_Rewind(stroker);
    }
    FT_Stroker_Done(stroker);
    FT_Done_FreeType(lib);
}

BENCHMARK(BM_FreeTypeRender)->Apply(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeStroke)->Apply(Frames)->Unit(benchmark::kMillisecond);

#endif

} // namespace
