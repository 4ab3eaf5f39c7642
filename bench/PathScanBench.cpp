// Scan conversion, stroking, outsetting and dashing of large paths at frame
// sizes: a 1000-point star, a full-frame ellipse and a spiral; and the
// full-frame ellipse blitted in a solid colour and through fill sources
// under transfer modes. With ZKT_BENCH_PEERS, FreeType's outline
// rasteriser (gray spans through a callback) and its stroker run the same
// shapes, and, when pkg-config finds it, pixman fills and composites the
// same frames.
#include "render/paths/Blitters.h"
#include "render/paths/CDisplayList.h"
#include "render/paths/CEdgeScanner.h"
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/CPathCoverage.h"
#include "render/paths/FillSources.h"
#include "render/paths/LPath.h"
#include "render/paths/Stroker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#ifdef ZKT_BENCH_PIXMAN
#include <pixman.h>
#endif

#ifdef ZKT_BENCH_PEERS
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#endif

using namespace zkt;

namespace {

// Times the path code from geometry to pixels: scan conversion, stroking and outsetting, then
// blits of a full-frame ellipse in a solid colour or through a fill source. Shape builds a path,
// Take copies it into an owned block, and Outline also dashes and strokes the spiral. A
// CDisplayList made from the path feeds either a CEdgeScanner, walked line by line, or a
// CPathCoverage, which a blit uses up and which is therefore made anew for each one. The FreeType
// and pixman runs take the same shapes, converted to the form those libraries read.
const double kPi = std::acos(-1.0);

// A FixedPath is the head of a block of variable length, allocated as raw bytes, so it is released
// with the matching raw operator delete. The results of DashPath, StrokePath and OutsetPath are
// freed the same way.
struct PathDeleter {
    void operator()(FixedPath* p) const { ::operator delete(p); }
};
using PathPtr = std::unique_ptr<FixedPath, PathDeleter>;

// Converts to 16.16 fixed point, rounding to nearest: 1.5 becomes 98304. The value must stay below
// 32768 in magnitude to fit 32 bits, which frame coordinates do.
Fixed F(double v) {
    return static_cast<Fixed>(std::lround(v * 65536));
}

// Two calls are needed: with null, GetFixedPath only reports the size in bytes, and the second
// call fills a block of that size. The builder must not change in between.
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
            // Odd points lie on the outer radius and even ones on the inner, which makes 500
            // spikes. At a height of 1080 the radii are 486 and 216.
            const double a = i * 2 * kPi / 1000, r = (i & 1 ? 0.45 : 0.2) * h;
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            if (i == 0)
                b.MoveTo(F(x), F(y), false);
            else
                b.LineTo(F(x), F(y));
        }
    } else if (kind == 1) {
        // Eight quadratic curves of 45 degrees each. A control point sits where the tangents at
        // both ends meet, 1 / cos(22.5 degrees), about 1.082 times the radius out. With w = 1920,
        // rx is 940.8 and the controls lie about 1018.3 out along x. Scaling x and y separately
        // keeps the tangents, so one k serves both axes.
        const double rx = 0.49 * w, ry = 0.49 * h, k = 1 / std::cos(kPi / 8);
        b.MoveTo(F(cx + rx), F(cy), false);
        for (int i = 0; i < 8; ++i) {
            const double a = (i + 0.5) * kPi / 4, e = (i + 1) * kPi / 4;
            b.Curve2To(F(cx + k * rx * std::cos(a)), F(cy + k * ry * std::sin(a)),
                       F(cx + rx * std::cos(e)), F(cy + ry * std::sin(e)));
        }
    } else {
        for (int i = 0; i <= 2000; ++i) {
            // The angle ends at 40 radians, a little over six turns, while the radius grows evenly
            // from 0 to 0.45 h.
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

// Caps, joins and miter limit are fixed here, so the stroking and outsetting runs differ in their
// pen only by the stroke type.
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
    // The record is laid out by hand: the phase as a double at byte 0, the count at byte 8, four
    // bytes of zero padding, then the two lengths from byte 16, 32 bytes in all. Changing the
    // number of lengths means changing both the count and the size of the buffer.
    std::vector<unsigned char> dash(16 + 16);
    const double phase = 0, lengths[2] = {20, 8};
    const SInt32 count = 2;
    std::memcpy(dash.data(), &phase, 8);
    std::memcpy(dash.data() + 8, &count, 4);
    std::memcpy(dash.data() + 16, lengths, 16);
    PathPtr dashed(DashPath(p.get(), false, reinterpret_cast<const DashRecord*>(dash.data())));
    // Both the dashes and the undashed path are passed, so p must live until the call returns.
    // BM_Stroke passes null there, as it strokes the path itself.
    return PathPtr(StrokePath(dashed.get(), p.get(), F(6), Pen(kStrokeCentred), false));
}

// Arguments: shape, frame width, height.
void BM_ScanConvert(benchmark::State& state) {
    const int kind = int(state.range(0));
    const double w = double(state.range(1)), h = double(state.range(2));
    const PathPtr path = Outline(kind, w, h);
    // A sink for the coverage, added up over all lines and iterations and never read as an image
    // row. The column loop below is bounded by its size.
    std::vector<long> row(size_t(w) + 2);
    for (auto _ : state) {
        // The list is rebuilt in each iteration, so turning the path into edges is part of the
        // measured time.
        const CDisplayList list(path.get(), nullptr, kPathFillWinding);
        CEdgeScanner scanner(&list);
        int next = list.Top() >> 16;
        for (int line = list.Top() >> 16; line <= (list.Bottom() >> 16); ++line) {
            if (line < next)
                scanner.AdvanceAll(line);
            else
                next = scanner.StepTo(line);
            // The end column is exclusive. An edge may begin left of the frame or end right of it,
            // so the columns are clamped to the row.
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
        // The result is freed at the end of each iteration, so its release is timed too. The last
        // argument is true for the closed shapes and false for the spiral.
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

// The argument order is shape, width, height; the benchmarks registered with it read range(0) to
// range(2) in that order.
void Frames(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1, 2}) {
        b->Args({kind, 1920, 1080});
        b->Args({kind, 3840, 2160});
    }
}

// Outsetting needs an inside and an outside, so the spiral, an open line, is left out.
void ClosedFrames(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1}) {
        b->Args({kind, 1920, 1080});
        b->Args({kind, 3840, 2160});
    }
}

BENCHMARK(BM_ScanConvert)->Apply(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stroke)->Apply(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outset)->Apply(ClosedFrames)->Unit(benchmark::kMillisecond);

// --- blitting the full-frame ellipse

// A frame of packed colours as a blit device, opaque grey.
struct Frame {
    // device points into pixels, so the vector must not be resized, and a copy of a Frame would
    // still draw into the original's pixels.
    std::vector<TPackedColor> pixels;
    BlitDevice device;
    Frame(int w, int h)
        : pixels(size_t(w) * size_t(h),
                 kBlackColor | (kWhiteColor >> 1 & ~TPackedColor(kPackedChannelMask))) {
        device.address = pixels.data();
        // The row length is in bytes, not pixels. Right and bottom are the width and height, held
        // in 16 bits, which is enough for 3840x2160.
        device.rowBytes = SInt32(w * sizeof(TPackedColor));
        device.bottom = SInt16(h);
        device.right = SInt16(w);
    }
};

// Arguments: transfer mode, frame width, height.
void BM_BlitSolid(benchmark::State& state) {
    const int w = int(state.range(1)), h = int(state.range(2));
    const PathPtr path = Shape(1, w, h);
    const CDisplayList list(path.get(), nullptr, kPathFillWinding);
    Frame frame(w, h);
    // Clears the second-lowest channel of white and keeps all the other bits.
    const TPackedColor colour =
        kWhiteColor & ~TPackedColor(kPackedChannelMask << kPackedChannelBits);
    for (auto _ : state) {
        // The list is reused, but the coverage has to start again from the first line for each
        // blit. The frame keeps its pixels, so each blit blends over the one before.
        CPathCoverage coverage(&list, kPathFillWinding);
        BlitSolid(&coverage, frame.device, kRenderAllLines, colour,
                  UBlit::ETransferMode(state.range(0)), 0);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// A texture record of the kind: black to white, or the bitmap kind scaled
// up 8 times.
struct Texture {
    // The gradient stops lie in the same block as the record, so it is backed by plain bytes
    // rather than a TFixedTexture object. They start as zero, so fields not set below stay zero. t
    // points into bytes, which must therefore be declared first.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(256);
    TFixedTexture* t = reinterpret_cast<TFixedTexture*>(bytes.data());
    Texture(UInt8 kind, int w, int h) {
        t->kind = kind;
        // A bitmap texture has no gradient stops, hence the early return. The scale 0x80000 is 8.0
        // in 16.16, so the 8x8 tile covers 64x64 pixels before it repeats.
        if (kind == kBitmapTexture) {
            t->bitmap.flags = kBitmapTile;
            t->bitmap.opacity = kFract1;
            MatrixSetIdentity(&t->bitmap.matrix);
            MatrixScale(&t->bitmap.matrix, 0x80000, 0x80000, 0, 0);
            return;
        }
        if (kind == kLinearTexture) {
            // The ramp is as long as the frame is wide, so black to white spans one frame width.
            t->linear.length = F(w);
            MatrixSetIdentity(&t->linear.matrix);
        } else if (kind == kRadialTexture) {
            t->radial.centerX = F(w / 2.0);
            t->radial.centerY = F(h / 2.0);
            t->radial.radius = F(h / 2.0);
            MatrixSetIdentity(&t->radial.matrix);
        } else if (kind == kCenterTexture) {
            // This kind gets a centre but no radius or matrix; its source is given the path itself
            // as well.
            t->center.centerX = F(w / 2.0);
            t->center.centerY = F(h / 2.0);
        }
        *TextureStopCount(t) = 2;
        TGradientStop* stops = TextureStops(t);
        stops[0] = {0, kFract1 / 2, kBlackColor};
        stops[1] = {kFract1, kFract1, kWhiteColor};
    }
};

// Arguments: texture kind (0 linear, 1 radial, 5 shape-following centre,
// 7 bitmap), transfer mode, frame width, height.
void BM_BlitSource(benchmark::State& state) {
    const UInt8 kind = UInt8(state.range(0));
    const int w = int(state.range(2)), h = int(state.range(3));
    const PathPtr path = Shape(1, w, h);
    // Only the shape-following centre source uses this; it is built outside the loop and so not
    // timed.
    const LPath styled(path.get());
    const CDisplayList list(path.get(), nullptr, kPathFillWinding);
    const Texture texture(kind, w, h);
    TPackedColor checks[64];
    // Adding the row number i / 8 shifts every other row by one, giving a checkerboard: entry 0 is
    // black, while entry 8, which starts the second row, is white.
    for (int i = 0; i < 64; ++i)
        checks[i] = (i + i / 8) & 1 ? kWhiteColor : kBlackColor;
    // The bitmap is given the address of checks, so the array has to live as long as the bitmap
    // does.
    CMemoryBitmap bitmap(0, 0, 8, 8, 8 * sizeof(TPackedColor), checks);
    MatrixRecord identity;
    MatrixSetIdentity(&identity);
    Frame frame(w, h);
    for (auto _ : state) {
        // The source is made within the loop, so any table or shape preparation in its constructor
        // is counted with the blit.
        std::unique_ptr<CFillSource> source;
        const TFixedTexture& t = *texture.t;
        if (kind == kLinearTexture)
            source.reset(new CLinearGradientSource(t.linear, identity));
        else if (kind == kRadialTexture)
            source.reset(new CRadialGradientSource(t.radial, identity));
        else if (kind == kCenterTexture)
            source.reset(new CCenterGradientSource(t.center, identity, styled));
        else
            source.reset(new CBitmapSource(t.bitmap, &bitmap, identity));
        CPathCoverage coverage(&list, kPathFillWinding);
        BlitSource(&coverage, frame.device, kRenderAllLines, source.get(),
                   UBlit::ETransferMode(state.range(1)), 0);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void SolidBlits(benchmark::internal::Benchmark* b) {
    // Mode 7 is the one that BM_PixmanComposite runs as multiply.
    for (int mode : {0, 7, 10}) {
        b->Args({mode, 1920, 1080});
        b->Args({mode, 3840, 2160});
    }
}

// The texture kind comes before the mode here, so BM_BlitSource finds the frame size at range(2)
// and range(3), one place later than BM_BlitSolid.
void SourceBlits(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1, 5, 7})
        for (int mode : {0, 7, 10}) {
            b->Args({kind, mode, 1920, 1080});
            b->Args({kind, mode, 3840, 2160});
        }
}

BENCHMARK(BM_BlitSolid)->Apply(SolidBlits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitSource)->Apply(SourceBlits)->Unit(benchmark::kMillisecond);

#ifdef ZKT_BENCH_PIXMAN

// pixman over the same frames (8-bit a8r8g8b8): a solid rectangle filled
// over, and a linear gradient composited over through the ellipse's
// coverage as an a8 mask.
void BM_PixmanSolidFill(benchmark::State& state) {
    const int w = int(state.range(1)), h = int(state.range(2));
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF808080);
    // pixman works directly on the vector's memory and does not own it, so pixels must outlive
    // dst. The stride is in bytes.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
    // Red, green, blue and alpha in 16 bits each. An alpha of 0xC000, about three quarters, makes
    // the operation read and blend the destination instead of just storing a colour.
    const pixman_color_t colour{0xFFFF, 0x0000, 0xFFFF, 0xC000};
    const pixman_rectangle16_t all{0, 0, uint16_t(w), uint16_t(h)};
    for (auto _ : state) {
        pixman_image_fill_rectangles(PIXMAN_OP_OVER, dst, &colour, 1, &all);
        benchmark::DoNotOptimize(pixels.data());
    }
    pixman_image_unref(dst);
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_PixmanComposite(benchmark::State& state) {
    const int w = int(state.range(1)), h = int(state.range(2));
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF808080);
    // pixman needs rows that are a multiple of four bytes, so an a8 width is rounded up: 1921
    // would become 1924, while 1920 stays.
    const int stride = (w + 3) & ~3;
    std::vector<uint8_t> mask(size_t(stride) * size_t(h));
    {
        const PathPtr path = Shape(1, w, h);
        const CDisplayList list(path.get(), nullptr, kPathFillWinding);
        CPathCoverage coverage(&list, kPathFillWinding);
        TCoverageSpan span;
        // NextSpan returns the number of pixels sharing one coverage value, and zero or less at
        // the end. Coverage is 16.16 and is rounded to 8 bits: 0x8000 gives 128 and 0x10000 gives
        // 255. The mask is filled once, before timing, so the composite is measured without scan
        // conversion.
        for (SInt32 n; (n = coverage.NextSpan(span)) > 0;)
            for (SInt32 i = 0; i < n; ++i)
                mask[size_t(span.y) * size_t(stride) + size_t(span.x + i)] =
                    uint8_t(std::min(255, (span.coverage * 255 + 0x8000) >> 16));
    }
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
    pixman_image_t* m =
        pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(mask.data()), stride);
    // Both points have y = 0, so the ramp runs horizontally across the full width, like the linear
    // texture above.
    const pixman_point_fixed_t p1{0, 0}, p2{pixman_int_to_fixed(w), 0};
    const pixman_gradient_stop_t stops[2] = {{0, {0, 0, 0, 0xFFFF}},
                                             {pixman_fixed_1, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}};
    pixman_image_t* src = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
    // Every mode but 7 becomes plain OVER.
    const pixman_op_t op = state.range(0) == 7 ? PIXMAN_OP_MULTIPLY : PIXMAN_OP_OVER;
    for (auto _ : state) {
        pixman_image_composite32(op, src, m, dst, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(pixels.data());
    }
    pixman_image_unref(src);
    pixman_image_unref(m);
    pixman_image_unref(dst);
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void PixmanFrames(benchmark::internal::Benchmark* b) {
    // Mode 10 is left out because it would only repeat the OVER run of mode 0.
    for (int mode : {0, 7}) {
        b->Args({mode, 1920, 1080});
        b->Args({mode, 3840, 2160});
    }
}

BENCHMARK(BM_PixmanSolidFill)->Apply(SolidBlits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanComposite)->Apply(PixmanFrames)->Unit(benchmark::kMillisecond);

#endif

#ifdef ZKT_BENCH_PEERS

// The same outline in FreeType's form (26.6, conic = quadratic control).
struct FtOutline {
    // The FT_Outline only points into these vectors, so they must stay alive and unchanged while
    // it is in use.
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Outline outline{};

    explicit FtOutline(const FixedPath* path) {
        // The path is read as 32-bit words: the number of contours, then for each contour its
        // point count, a bit set marking the off-curve points, and the x, y pairs.
        const auto* w = reinterpret_cast<const SInt32*>(path);
        const SInt32 count = *w++;
        for (SInt32 c = 0; c < count; ++c) {
            const SInt32 n = *w++;
            const SInt32* bits = w;
            // One bit per point, rounded up to whole words: 17 points take one word and 1000 take
            // 32. A contour without points has none.
            w += n > 0 ? (n + 31) / 32 : 0;
            for (SInt32 i = 0; i < n; ++i) {
                // The bits run from the highest down, so point 33 is bit 30 of the second word.
                // The unsigned cast keeps the shift free of sign bits.
                const bool off = (UInt32(bits[i / 32]) >> (31 - i % 32)) & 1;
                // From 16.16 to 26.6 by dropping ten fraction bits: 100.5 goes from 6586368 to
                // 6432, which is 100.5 * 64.
                points.push_back({FT_Pos(w[0] >> 10), FT_Pos(w[1] >> 10)});
                tags.push_back(off ? FT_CURVE_TAG_CONIC : FT_CURVE_TAG_ON);
                w += 2;
            }
            // FreeType stores the index of each contour's last point, so an empty contour has no
            // entry.
            if (n > 0)
                contours.push_back(short(points.size() - 1));
        }
        // The pointers are taken only after the last push_back, since a growing vector moves its
        // data. Both counts are shorts, which limits an outline to 32767 points.
        outline.n_points = short(points.size());
        outline.n_contours = short(contours.size());
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = contours.data();
        outline.flags = FT_OUTLINE_NONE;
    }
};

// Receives the spans of one line and adds length times coverage into the caller's sum, so that the
// rendering has a result without any frame being written.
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
    // Direct mode sends the spans to the callback instead of a bitmap. Without the clip flag the
    // zeroed clip box is not applied.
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
    // FreeType takes the radius, not the width: 3 * 64 is 3 pixels in 26.6, matching the 6-pixel
    // pen of BM_Stroke. The miter limit has no effect with round joins.
    FT_Stroker_Set(stroker, 3 * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 4 << 16);
    for (auto _ : state) {
        // The last argument says whether the outline is open: the spiral gets caps at its two
        // ends, while the closed shapes get an inner and an outer border.
        FT_Stroker_ParseOutline(stroker, &ft.outline, kind == 2);
        FT_UInt points, contours;
        // Asking for the counts finishes the borders without exporting them, so no copy of the
        // result is timed.
        FT_Stroker_GetCounts(stroker, &points, &contours);
        benchmark::DoNotOptimize(points);
        FT_Stroker_Rewind(stroker);
    }
    // The stroker was created from the library, so it has to go first.
    FT_Stroker_Done(stroker);
    FT_Done_FreeType(lib);
}

BENCHMARK(BM_FreeTypeRender)->Apply(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeStroke)->Apply(Frames)->Unit(benchmark::kMillisecond);

#endif

} // namespace
