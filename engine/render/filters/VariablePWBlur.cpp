/*
 * Blurs with a radius that can differ from pixel to pixel, at a cost per pixel that does not grow
 * with the radius. The constructor sizes and allocates one table of premultiplied channel sums
 * over the frame widened by a border, and initialize() fills it. Only then may getBlur be called:
 * it asks the derived class's getBlurInt for three whole radii and mixes them by the fraction. The
 * box blur reads four entries of plain sums, the triangle blur nine entries of sums taken twice.
 * Building writes the shared table, reading only looks into it.
 */
#include "VariablePWBlur.h"

#include "foundation/ExactQuotient.h"
#include "foundation/LRefusal.h"
#include "foundation/Premultiply.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "jobs/ProgressReporter.h"
#include "zktport/VirtualMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Beyond this the request fails with the memory error up front, before the
// system starts paging or ends the process.
constexpr UInt64 kMaxTableBytes = UInt64(1) << 30;

// The refusal of tables for a frame of width x height widened by the
// borders, in words.
[[noreturn]] void RefuseTables(SInt64 width, SInt64 height, SInt64 borderX, SInt64 borderY) {
    // Multiplied as doubles, so that the size in the message stays right in scale even where an
    // integer product would overflow.
    const double bytes = double(width + 2 * borderX + 1) * double(height + 2 * borderY + 1) *
                         double(sizeof(UInt64) * 4);
    char why[320];
    std::snprintf(why, sizeof why,
                  "the blur's summed tables for the %lld x %lld frame widened by %lld and %lld "
                  "pixels on every side would take %.0f bytes; at most %llu are kept: lower the "
                  "blur or the frame size",
                  (long long)width, (long long)height, (long long)borderX, (long long)borderY,
                  bytes, (unsigned long long)kMaxTableBytes);
    throw LRefusal(PixelMemoryError(), why);
}

// Held to 32 bits: a wider table is refused before it is used.
SInt32 Padded(SInt32 size, SInt32 border) {
    return SInt32(std::min<SInt64>(SInt64(size) + 2 * SInt64(border), INT32_MAX));
}

// Two more than the radius, for the second sums' outer terms.
SInt32 TriangleBorder(SInt32 maxRadius) {
    // The sum is made in 64 bits, so a radius near the 32-bit limit is capped instead of wrapping
    // to a negative border.
    return SInt32(std::min<SInt64>(std::max<SInt64>(maxRadius, 0) + 2, INT32_MAX));
}

// s / d rounded down; through the reciprocal while s is small enough for it.
UInt64 Divide(UInt64 s, UInt64 d, double inverse) {
    // Integers below 2^52 convert to double without rounding, which the floating-point route
    // depends on; larger sums take the integer division.
    if (s < (UInt64(1) << 52))
        return UInt64(exactdiv::Quotient<false>(double(s), double(d), inverse));
    return s / d;
}

} // namespace

// Negative borders count as 0. The padded members are capped at 32 bits, so the size check works
// from its own 64-bit figures.
VariablePWBlur::VariablePWBlur(ProgressReporter* reporter, const PixWorld& src, SInt32 borderX,
                               SInt32 borderY, Host* host)
    : fView(src, 0), fWidth(fView.width), fHeight(fView.height),
      fBorderX(std::max<SInt32>(borderX, 0)), fBorderY(std::max<SInt32>(borderY, 0)),
      fPaddedWidth(Padded(fWidth, fBorderX)), fPaddedHeight(Padded(fHeight, fBorderY)),
      fReporter(reporter), fHost(host) {
    // An empty frame gets no table, which is why the builders and both getBlurInt methods test
    // Empty() before they touch one.
    if (Empty())
        return;
    const SInt64 paddedWidth = SInt64(fWidth) + 2 * SInt64(fBorderX);
    const SInt64 paddedHeight = SInt64(fHeight) + 2 * SInt64(fBorderY);
    // The range tests come first, so both factors fit in 31 bits and their product cannot overflow
    // 64. The extra 1 in each direction is the leading row and column of zeros. A 1920 x 1080
    // frame with borders of 100 needs 2121 x 1281 entries, about 87 million bytes at 32 bytes
    // each, and passes.
    if (paddedWidth >= INT32_MAX || paddedHeight >= INT32_MAX ||
        UInt64(paddedWidth + 1) * UInt64(paddedHeight + 1) > kMaxTableBytes / sizeof(Sums))
        RefuseTables(fWidth, fHeight, fBorderX, fBorderY);
    const UInt64 count = UInt64(fPaddedWidth + 1) * UInt64(fPaddedHeight + 1);
    fTable.reset(static_cast<Sums*>(zkt_virtual_alloc_to_overwrite(size_t(count) * sizeof(Sums))));
    if (!fTable)
        ThrowPixelMemoryError();
    // The leading row stays 0: the sums before the table. The leading
    // column is cleared with each row's sums, where the row's pages are
    // first touched.
    std::fill_n(fTable.get(), size_t(fPaddedWidth + 1), Sums{0, 0, 0, 0});
}

VariablePWBlur::~VariablePWBlur() = default;

void VariablePWBlur::PagesFree::operator()(Sums* table) const {
    // MEM_RELEASE requires a size of 0 and the base address of the allocation, so the pointer held
    // must be the one the allocation gave.
    VirtualFree(table, 0, MEM_RELEASE);
}

// Chooses between the banded and the serial form of each builder. Both leave the same table, since
// the sums are integers and the order of adding does not matter.
bool VariablePWBlur::Banded() const {
    return HostBands(fHost, 0, 2, 2).Queued();
}

// Runs through the progress of all rows at once. The banded builders call it before queuing their
// work, and the bands themselves never touch the reporter.
void VariablePWBlur::ReportRows(float from, float to) const {
    if (fReporter != nullptr)
        for (SInt32 i = 0; i < fPaddedHeight; ++i)
            fReporter->progress(i, fPaddedHeight, from, to);
}

// Turns sums along the rows into sums over the rectangle above and to the left. Bands split the
// columns, with last included, and each walks its own columns downwards, so no band reads what
// another writes. Row 0 is already final because nothing lies above it. All rows must be complete
// before this starts.
void VariablePWBlur::SumColumns() {
    QueuedBands(fHost, fPaddedWidth, [&](SInt32 first, SInt32 last) {
        for (SInt32 i = 1; i < fPaddedHeight; ++i) {
            const Sums* above = Row(i - 1);
            Sums* row = Row(i);
            for (SInt32 j = first; j <= last; ++j)
                row[j] = Sums{above[j].alpha + row[j].alpha, above[j].red + row[j].red,
                              above[j].green + row[j].green, above[j].blue + row[j].blue};
        }
    });
}

void VariablePWBlur::BuildSums(float from, float to) {
    if (Empty())
        return;
    if (Banded()) {
        ReportRows(from, to);
        // Each row's own running sums, then the columns' sums of them.
        QueuedBands(fHost, fPaddedHeight, [&](SInt32 first, SInt32 last) {
            for (SInt32 i = first; i <= last; ++i) {
                // Clamping repeats the edge pixels into the border, so a window reaching past the
                // frame still averages a full count of pixels.
                const EnginePixel* s = fView.Row(std::clamp(i - fBorderY, 0, fHeight - 1));
                Sums* out = Row(i);
                out[-1] = Sums{0, 0, 0, 0};
                Sums run{0, 0, 0, 0};
                for (SInt32 j = 0; j < fPaddedWidth; ++j) {
                    const EnginePixel& p = s[std::clamp(j - fBorderX, 0, fWidth - 1)];
                    const UInt32 a = p.alpha;
                    run.alpha += a;
                    run.red += PremultiplyChannel(p.red, a);
                    run.green += PremultiplyChannel(p.green, a);
                    run.blue += PremultiplyChannel(p.blue, a);
                    out[j] = run;
                }
            }
        });
        SumColumns();
        return;
    }
    std::vector<Sums> line(static_cast<size_t>(fPaddedWidth));
    // No source row has this number, so the first pass always loads the line. Border rows then
    // reuse it: with a border of 3, padded rows 0 to 3 all read source row 0 and convert it once.
    SInt32 lineRow = -1;
    for (SInt32 i = 0; i < fPaddedHeight; ++i) {
        if (fReporter != nullptr)
            fReporter->progress(i, fPaddedHeight, from, to);
        const SInt32 row = std::clamp(i - fBorderY, 0, fHeight - 1);
        if (row != lineRow) {
            lineRow = row;
            const EnginePixel* s = fView.Row(row);
            for (SInt32 j = 0; j < fPaddedWidth; ++j) {
                const EnginePixel& p = s[std::clamp(j - fBorderX, 0, fWidth - 1)];
                const UInt32 a = p.alpha;
                line[size_t(j)] =
                    Sums{a, PremultiplyChannel(p.red, a), PremultiplyChannel(p.green, a),
                         PremultiplyChannel(p.blue, a)};
            }
        }
        // For row 0 this is the leading row of zeros, so the first row needs no case of its own.
        const Sums* above = Row(i - 1);
        Sums* out = Row(i);
        out[-1] = Sums{0, 0, 0, 0};
        Sums run{0, 0, 0, 0};
        for (SInt32 j = 0; j < fPaddedWidth; ++j) {
            const Sums& v = line[size_t(j)];
            run.alpha += v.alpha;
            run.red += v.red;
            run.green += v.green;
            run.blue += v.blue;
            out[j] = Sums{above[j].alpha + run.alpha, above[j].red + run.red,
                          above[j].green + run.green, above[j].blue + run.blue};
        }
    }
}

// Sums a table that BuildSums has filled once more, in place, giving the entries BuildDoubleSums
// reaches directly. Each call adds another level of summing, so it must not be repeated for the
// same table.
void VariablePWBlur::SumSums(float from, float to) {
    if (Empty())
        return;
    if (Banded()) {
        ReportRows(from, to);
        QueuedBands(fHost, fPaddedHeight, [&](SInt32 first, SInt32 last) {
            for (SInt32 i = first; i <= last; ++i) {
                Sums* row = Row(i);
                Sums run{0, 0, 0, 0};
                for (SInt32 j = 0; j < fPaddedWidth; ++j) {
                    run.alpha += row[j].alpha;
                    run.red += row[j].red;
                    run.green += row[j].green;
                    run.blue += row[j].blue;
                    row[j] = run;
                }
            }
        });
        SumColumns();
        return;
    }
    for (SInt32 i = 0; i < fPaddedHeight; ++i) {
        if (fReporter != nullptr)
            fReporter->progress(i, fPaddedHeight, from, to);
        const Sums* above = Row(i - 1);
        Sums* row = Row(i);
        Sums run{0, 0, 0, 0};
        for (SInt32 j = 0; j < fPaddedWidth; ++j) {
            // The old entry goes into the run before the line below overwrites it, while the row
            // above already holds its final values.
            run.alpha += row[j].alpha;
            run.red += row[j].red;
            run.green += row[j].green;
            run.blue += row[j].blue;
            row[j] = Sums{above[j].alpha + run.alpha, above[j].red + run.red,
                          above[j].green + run.green, above[j].blue + run.blue};
        }
    }
}

// Fills the table with sums taken twice along each row and twice down each column. Along a row,
// pixels 5, 5, 7, 7 run to 5, 10, 17, 24 and then to 5, 15, 32, 56. Such entries may wrap at 64
// bits; the differences taken later undo that.
void VariablePWBlur::BuildDoubleSums(float from, float to) {
    if (Empty())
        return;
    const float middle = from + (to - from) * 0.5f;
    auto pixelSums = [&](const EnginePixel& p) {
        const UInt32 a = p.alpha;
        return Sums{a, PremultiplyChannel(p.red, a), PremultiplyChannel(p.green, a),
                    PremultiplyChannel(p.blue, a)};
    };
    auto add = [](Sums& to, const Sums& v) {
        to.alpha += v.alpha;
        to.red += v.red;
        to.green += v.green;
        to.blue += v.blue;
    };
    // Row i's sums of its running sums along the row.
    auto rowSums = [&](SInt32 i, Sums* out) {
        const EnginePixel* s = fView.Row(std::clamp(i - fBorderY, 0, fHeight - 1));
        Sums run{0, 0, 0, 0}, runOfRuns{0, 0, 0, 0};
        for (SInt32 j = 0; j < fPaddedWidth; ++j) {
            add(run, pixelSums(s[std::clamp(j - fBorderX, 0, fWidth - 1)]));
            add(runOfRuns, run);
            out[j] = runOfRuns;
        }
    };
    if (Banded()) {
        ReportRows(from, middle);
        ReportRows(middle, to);
        QueuedBands(fHost, fPaddedHeight, [&](SInt32 first, SInt32 last) {
            for (SInt32 i = first; i <= last; ++i) {
                Row(i)[-1] = Sums{0, 0, 0, 0};
                rowSums(i, Row(i));
            }
        });
        // Then the same twice down each column.
        QueuedBands(fHost, fPaddedWidth, [&](SInt32 first, SInt32 last) {
            // Both running sums belong to this band's columns alone and start from 0 at the top
            // row, so a band has to take its rows in order from the first.
            std::vector<Sums> runs(size_t(last - first + 1), Sums{0, 0, 0, 0});
            std::vector<Sums> runsOfRuns(runs);
            for (SInt32 i = 0; i < fPaddedHeight; ++i) {
                Sums* row = Row(i) + first;
                for (size_t k = 0; k < runs.size(); ++k) {
                    add(runs[k], row[k]);
                    add(runsOfRuns[k], runs[k]);
                    row[k] = runsOfRuns[k];
                }
            }
        });
        return;
    }
    // One sweep: each row's sums along it, their running sums down the
    // columns, and those added to the row above.
    ReportRows(from, middle);
    ReportRows(middle, to);
    std::vector<Sums> columnRuns(size_t(fPaddedWidth), Sums{0, 0, 0, 0});
    for (SInt32 i = 0; i < fPaddedHeight; ++i) {
        const Sums* above = Row(i - 1);
        Sums* out = Row(i);
        out[-1] = Sums{0, 0, 0, 0};
        rowSums(i, out);
        for (SInt32 j = 0; j < fPaddedWidth; ++j) {
            // The row's own sums must enter the column run before out[j] is replaced by the entry
            // above.
            add(columnRuns[size_t(j)], out[j]);
            out[j] = above[j];
            add(out[j], columnRuns[size_t(j)]);
        }
    }
}

// The radii are 16.16 fixed point, and negative ones count as 0. The whole part picks the window,
// the fraction moves towards the next larger one, separately across and down.
void VariablePWBlur::getBlur(EnginePixel* out, SInt32 x, SInt32 y, SInt32 rx, SInt32 ry) const {
    rx = std::max<SInt32>(rx, 0);
    ry = std::max<SInt32>(ry, 0);
    const SInt32 ix = rx >> 16, iy = ry >> 16;
    const SInt64 fx = rx & 0xFFFF, fy = ry & 0xFFFF;
    const EnginePixel p00 = getBlurInt(x, y, ix, iy);
    const EnginePixel p10 = getBlurInt(x, y, ix + 1, iy);
    const EnginePixel p01 = getBlurInt(x, y, ix, iy + 1);
    auto mean = [&](SInt64 v00, SInt64 v10, SInt64 v01) {
        // Floors as arithmetic shifts do, also below 0.
        auto shift16 = [](SInt64 v) { return v >= 0 ? v >> 16 : -((-v + 0xFFFF) >> 16); };
        // Averages the two interpolations. With 100 at the whole radii, 80 one wider, 60 one
        // taller and both fractions a half, it is (90 + 80) / 2 = 85.
        return UInt32((v00 + shift16((v10 - v00) * fx) + v00 + shift16((v01 - v00) * fy)) >> 1);
    };
    const UInt32 a = mean(p00.alpha, p10.alpha, p01.alpha);
    out->alpha = EngineChannel(a);
    // The means are of premultiplied values, so colour is divided by the blended alpha only here,
    // after the mixing.
    out->red = EngineChannel(UnPremultiplyChannel(mean(p00.red, p10.red, p01.red), a));
    out->green = EngineChannel(UnPremultiplyChannel(mean(p00.green, p10.green, p01.green), a));
    out->blue = EngineChannel(UnPremultiplyChannel(mean(p00.blue, p10.blue, p01.blue), a));
}

VariablePWBoxBlur::VariablePWBoxBlur(ProgressReporter* reporter, const PixWorld& src,
                                     SInt32 maxRadiusX, SInt32 maxRadiusY, Host* host)
    : VariablePWBlur(reporter, src, maxRadiusX, maxRadiusY, host) {}

void VariablePWBoxBlur::initialize() {
    BuildSums(0.0f, 1.0f);
}

EnginePixel VariablePWBoxBlur::getBlurInt(SInt32 x, SInt32 y, SInt32 rx, SInt32 ry) const {
    if (Empty())
        return EnginePixel(0, 0, 0, 0);
    // At the largest radius the next larger window clamps to the same one, so the fraction has no
    // effect there. The clamp also keeps the lowest index at -1, the leading zeros.
    rx = std::clamp(rx, 0, fBorderX);
    ry = std::clamp(ry, 0, fBorderY);
    const SInt32 X = std::clamp(x, 0, fWidth - 1) + fBorderX;
    const SInt32 Y = std::clamp(y, 0, fHeight - 1) + fBorderY;
    const Sums& a = At(Y + ry, X + rx);
    const Sums& b = At(Y + ry, X - rx - 1);
    const Sums& c = At(Y - ry - 1, X + rx);
    const Sums& d = At(Y - ry - 1, X - rx - 1);
    const UInt64 area = UInt64(2 * rx + 1) * UInt64(2 * ry + 1);
    const double inverse = 1.0 / double(area);
    // The rectangle's sum by its four corners, divided rounding down. In a single row 5, 7 with a
    // border of 1, the sums are 5, 10, 17, 24; radius 1 across at x = 0 gives (17 - 0) / 3 = 5.
    // Unsigned wrapping midway cancels out.
    auto channel = [&](UInt64 Sums::*ch) {
        return EngineChannel(Divide(a.*ch - b.*ch - c.*ch + d.*ch, area, inverse));
    };
    return EnginePixel(channel(&Sums::alpha), channel(&Sums::red), channel(&Sums::green),
                       channel(&Sums::blue));
}

VariablePWTriangleBlur::VariablePWTriangleBlur(ProgressReporter* reporter, const PixWorld& src,
                                               SInt32 maxRadiusX, SInt32 maxRadiusY, Host* host)
    : VariablePWBlur(reporter, src, TriangleBorder(maxRadiusX), TriangleBorder(maxRadiusY), host) {}

void VariablePWTriangleBlur::initialize() {
    BuildDoubleSums(0.0f, 1.0f);
}

EnginePixel VariablePWTriangleBlur::getBlurInt(SInt32 x, SInt32 y, SInt32 rx, SInt32 ry) const {
    if (Empty())
        return EnginePixel(0, 0, 0, 0);
    // The outer terms reach radius + 2 before the centre, so the radius stops one short of the
    // border and the lowest index is -1. As the border is the maximum radius plus 2, one step
    // beyond that maximum is still served.
    rx = std::clamp(rx, 0, fBorderX - 1);
    ry = std::clamp(ry, 0, fBorderY - 1);
    const SInt32 X = std::clamp(x, 0, fWidth - 1) + fBorderX;
    const SInt32 Y = std::clamp(y, 0, fHeight - 1) + fBorderY;
    // Second differences of the double sums give weights that rise to radius + 1 at the centre and
    // fall again. For a row 5, 7 with a border of 3, radius 1 at x = 0 reads 5, 30 and 77: 5 - 60
    // + 77 = 22, which is 5 + 2 x 5 + 7.
    const SInt32 rows[3] = {Y - ry - 2, Y - 1, Y + ry};
    const SInt32 cols[3] = {X - rx - 2, X - 1, X + rx};
    const UInt64 w[3] = {1, UInt64(0) - 2, 1}; // 1, -2, 1 modulo 2^64
    Sums s{0, 0, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const Sums& u = At(rows[r], cols[c]);
            const UInt64 k = w[r] * w[c];
            s.alpha += k * u.alpha;
            s.red += k * u.red;
            s.green += k * u.green;
            s.blue += k * u.blue;
        }
    // The weights in each direction add up to (radius + 1) squared, so area is their total over
    // both.
    const UInt64 side = UInt64(rx + 1) * UInt64(ry + 1), area = side * side;
    // trunc(S / area + 0.5), exactly.
    const double inverse = 1.0 / double(2 * area);
    // Doubling both sides adds the half without fractions: 22 over 4 becomes (44 + 4) / 8 = 6,
    // where the box blur's rounding would give 5.
    auto channel = [&](UInt64 v) { return EngineChannel(Divide(2 * v + area, 2 * area, inverse)); };
    return EnginePixel(channel(s.alpha), channel(s.red), channel(s.green), channel(s.blue));
}

ZKT_END_NAMESPACE
