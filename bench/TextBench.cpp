// A two-line text message drawn over a frame at the frame's notice size
// (a twelfth of the height), plain and with the drop shadow. With
// ZKT_BENCH_PEERS, FreeType loads and renders the same glyphs of the
// pinned font at the same size (FT_Render_Glyph) and composites each
// glyph's coverage over the frame in the same colour.
#include "render/paths/DrawTextMessage.h"

#include <benchmark/benchmark.h>

#include <cstring>

#ifdef ZKT_BENCH_PEERS
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

using namespace zkt;

namespace {

// Draws one message repeatedly over a grey world, through DrawTextMessage and, with the peers,
// glyph by glyph through FreeType. Both sides share this text, the background, the translucent
// colour and the size rule, so a change to one must be made in the other. The world is filled once
// before timing, so later iterations blend over text already drawn.
const char kText[] = "ZKT render engine 0123456789\nThe quick brown fox jumps";

void BM_DrawTextMessage(benchmark::State& state) {
    PixWorld world(SInt32(state.range(0)), SInt32(state.range(1)));
    const EnginePixel grey(EnginePixel(Pix32(255, 90, 90, 90)));
    const EnginePixel colour(EnginePixel(Pix32(192, 255, 255, 255)));
    TextMessageStyle style;
    // Gives 90 at HD and 180 at UHD.
    style.size = float(state.range(1)) / 12.0f;
    style.styleFlags = state.range(2) ? TextMessageStyle::kDropShadow : 0;
    world.Fill(grey);
    DrawTextMessage(&world, &colour, SInt32(std::strlen(kText)), kText, &style); // warm caches
    for (auto _ : state) {
        DrawTextMessage(&world, &colour, SInt32(std::strlen(kText)), kText, &style);
        benchmark::ClobberMemory();
    }
}

void Frames(benchmark::internal::Benchmark* b) {
    for (int shadow : {0, 1}) {
        b->Args({1920, 1080, shadow});
        b->Args({3840, 2160, shadow});
    }
}

BENCHMARK(BM_DrawTextMessage)->Apply(Frames)->Unit(benchmark::kMillisecond);

#ifdef ZKT_BENCH_PEERS
// Coverage over the pixel in the colour at its alpha.
void Over(EnginePixel& p, const EnginePixel& c, unsigned coverage) {
    // Scales the colour's alpha by the coverage, then moves each channel that share of the way to
    // the colour. With 8-bit channels, alpha 192 at coverage 128 gives 96, and a red of 90 moves
    // towards 255 by 165 * 96 / 255 = 62, to 152. The differences are taken as int because a
    // darker colour makes them negative. The pixel's own alpha is left alone.
    const unsigned a = c.alpha * coverage / 255;
    p.red = decltype(p.red)(p.red + (int(c.red) - int(p.red)) * int(a) / int(kEngineChannelMax));
    p.green = decltype(p.green)(p.green +
                                (int(c.green) - int(p.green)) * int(a) / int(kEngineChannelMax));
    p.blue =
        decltype(p.blue)(p.blue + (int(c.blue) - int(p.blue)) * int(a) / int(kEngineChannelMax));
}

void BM_FreeTypeRenderGlyph(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld world(width, height);
    world.Fill(EnginePixel(Pix32(255, 90, 90, 90)));
    const EnginePixel colour(EnginePixel(Pix32(192, 255, 255, 255)));
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    if (FT_New_Face(lib, ZKT_FONT_FILE, 0, &face) != 0) {
        // No face exists at this point, so only the library is released before returning.
        state.SkipWithError("the pinned font is not installed");
        FT_Done_FreeType(lib);
        return;
    }
    const unsigned size = unsigned(height / 12);
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, size);
    for (auto _ : state) {
        // The pen starts afresh in each iteration; at HD it is at 240, 540.
        long penX = width / 8, baseline = height / 2;
        for (const char* p = kText; *p; ++p) {
            if (*p == '\n') {
                penX = width / 8;
                // Lines are one and a half sizes apart: 135 pixels at HD, putting the second
                // baseline at 675.
                baseline += long(size) * 3 / 2;
                continue;
            }
            // Each load overwrites the face's single glyph slot, so a glyph must be rendered and
            // composited before the next is loaded. The UInt8 cast stops a negative char from
            // turning into a huge code. A glyph that fails is skipped without moving the pen.
            if (FT_Load_Char(face, FT_ULong(UInt8(*p)), FT_LOAD_NO_HINTING) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            const long left = penX + face->glyph->bitmap_left;
            // bitmap_top counts upwards from the baseline while world rows count downwards, hence
            // the subtraction.
            const long top = baseline - face->glyph->bitmap_top;
            for (unsigned y = 0; y < bm.rows; ++y) {
                const long wy = top + long(y);
                if (wy < 0 || wy >= height)
                    continue;
                for (unsigned x = 0; x < bm.width; ++x) {
                    const long wx = left + long(x);
                    // Rows are stepped by pitch, which can be larger than the width when they are
                    // padded.
                    const unsigned coverage = bm.buffer[long(y) * bm.pitch + long(x)];
                    if (coverage && wx >= 0 && wx < width)
                        Over(*world.PixelPtr(SInt32(wy), SInt32(wx)), colour, coverage);
                }
            }
            // The advance is in 64ths of a pixel; the shift drops the fraction, so 1000 moves the
            // pen by 15.
            penX += face->glyph->advance.x >> 6;
        }
        benchmark::ClobberMemory();
    }
    // The face goes first, because closing the library also destroys the faces it still holds.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

// There is no shadow argument here, so these two runs correspond to the plain runs of
// BM_DrawTextMessage.
BENCHMARK(BM_FreeTypeRenderGlyph)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace
