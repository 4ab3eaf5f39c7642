#include "image/ProcessMap.h"

#include "DebugStringCapture.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ProcessMapBlurProcess.h"
#include "jobs/LensFlareTestParms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zkt;

namespace {

using Values = std::vector<SInt32>;

// Reaches the box filter's passes through a scratch block of its own.
class BoxMap : public ProcessMap {
public:
    using ProcessMap::ProcessMap;
    ~BoxMap() override { fTempMap = nullptr; }

    void Horizontal(SInt32 count, SInt32 fraction) {
        AttachTemp();
        HorizontalConvolution(count, fraction);
    }
    void Vertical(SInt32 count, SInt32 fraction) {
        AttachTemp();
        VerticalConvolution(count, fraction);
    }
    Values TempRow(SInt32 row) const {
        return Values(TempMapLineStart(row), TempMapLineStart(row) + Width());
    }
    void FillTemp(SInt32 v) {
        AttachTemp();
        std::fill(fScratch.begin(), fScratch.end(), v);
    }

private:
    void AttachTemp() {
        fScratch.resize(size_t(Height()) * Width());
        fTempMap = fScratch.data();
    }
    std::vector<SInt32> fScratch;
};

Values RowOf(const ProcessMap& m, SInt32 row) {
    return Values(m.MapLineStart(row), m.MapLineStart(row) + m.Width());
}

Values ColumnOf(const ProcessMap& m, SInt32 column) {
    Values v;
    for (SInt32 r = 0; r < m.Height(); ++r)
        v.push_back(m.MapValue(r, column));
    return v;
}

// A reproducible pattern of levels 0..maxValue.
void FillPattern(ProcessMap& m, SInt32 maxValue) {
    uint32_t state = 12345;
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c) {
            state = state * 1103515245u + 12345u;
            m.SetMapValue(r, c, SInt32((state >> 8) % uint32_t(maxValue + 1)));
        }
}

bool SameValues(const ProcessMap& a, const ProcessMap& b) {
    for (SInt32 r = 0; r < a.Height(); ++r)
        if (RowOf(a, r) != RowOf(b, r))
            return false;
    return true;
}

} // namespace

TEST(ProcessMapBlur, HalfPixelBoxSpreadsAnImpulseByHalfTaps) {
    BoxMap m(8, 9, kProcessMapLevels);
    m.SetMapValue(2, 4, 255);
    m.Horizontal(1, 128); // radius 0.5: weights 128, 256, 128 over 512
    EXPECT_EQ((Values{0, 0, 0, 63, 127, 63, 0, 0, 0}), m.TempRow(2));
    EXPECT_EQ((Values(9, 0)), m.TempRow(1));
}

TEST(ProcessMapBlur, EdgesRenormaliseByTheTapsInside) {
    BoxMap m(8, 9, kProcessMapLevels);
    m.SetMapValue(0, 0, 240);
    m.Horizontal(1, 128);
    // Column 0: 240 * 256 / (256 + 128); column 1: 240 * 128 / 512.
    EXPECT_EQ((Values{160, 60, 0, 0, 0, 0, 0, 0, 0}), m.TempRow(0));
    m.SetMapValue(0, 0, 0);
    m.SetMapValue(0, 8, 240);
    m.Horizontal(1, 128);
    EXPECT_EQ((Values{0, 0, 0, 0, 0, 0, 0, 60, 160}), m.TempRow(0));
}

TEST(ProcessMapBlur, ConstantsStayConstantInEveryBuildsRange) {
    // Windows whose weight divides 2^19 keep a constant exactly; 16-bit levels
    // and 16.16 values need the wide products.
    const SInt32 values[] = {255, 1024, 4095, 0x8000, 0x10000, 0x7FFFFF};
    const struct { SInt32 count, fraction; } windows[] = {{1, 0}, {1, 128}, {2, 128}, {4, 128}};
    for (SInt32 v : values) {
        for (const auto& w : windows) {
            BoxMap m(12, 20, kProcessMapFixed);
            m.Set(v);
            m.Horizontal(w.count, w.fraction);
            EXPECT_EQ(Values(20, v), m.TempRow(5)) << v << " " << w.count << "/" << w.fraction;
            m.FillTemp(v);
            m.Set(0);
            m.Vertical(w.count, w.fraction);
            EXPECT_EQ(Values(12, v), ColumnOf(m, 7)) << v << " " << w.count << "/" << w.fraction;
        }
    }
}

TEST(ProcessMapBlur, ConstantsStayConstantAtWideWindowsAndExtremeValues) {
    // Wide windows whose weight divides no power of two: the whole signal
    // comes back, up to the largest window the map allows and at the ends of
    // the 32-bit range.
    const SInt32 values[] = {255, 0x8000, 0x10000, 0x7FFFFF, INT32_MAX, -77, INT32_MIN};
    const struct {
        SInt32 rows, columns;
        float radius;
    } cases[] = {{300, 301, 128.5f},
                 {300, 301, 97.3f},
                 {61, 2100, 29.99f},
                 {2100, 31, 14.2f},
                 {2101, 2101, 1049.5f}};
    for (const auto& c : cases) {
        for (SInt32 v : values) {
            ProcessMap m(c.rows, c.columns, kProcessMapFixed);
            m.Set(v);
            m.BlurMap(c.radius, nullptr, true, 255);
            for (SInt32 r : {0, 1, c.rows / 2, c.rows - 1})
                ASSERT_EQ(Values(size_t(c.columns), v), RowOf(m, r)) << v << " " << c.radius;
        }
    }
}

// The window sum of line[x] (taps 256 inside, fraction at the outer two,
// none outside the line) over its weight: rounded down in the middle, toward
// zero in the first R + 1 and the last R outputs.
Values DirectBox(const Values& line, SInt32 R, SInt32 b) {
    const SInt32 n = SInt32(line.size());
    Values out(line.size());
    for (SInt32 x = 0; x < n; ++x) {
        int64_t sum = 0, weight = 0;
        for (SInt32 i = x - R; i <= x + R; ++i) {
            if (i < 0 || i >= n)
                continue;
            const int64_t w = (i == x - R || i == x + R) ? b : 256;
            sum += w * line[size_t(i)];
            weight += w;
        }
        const bool cut = x <= R || x >= n - R;
        int64_t q = sum / weight;
        if (!cut && sum < 0 && q * weight != sum)
            q -= 1;
        out[size_t(x)] = SInt32(q);
    }
    return out;
}

TEST(ProcessMapBlur, BoxPassesGiveTheExactWindowQuotient) {
    // Odd and even lengths, signed values, every kind of window; both passes.
    uint32_t state = 99;
    auto next = [&state](SInt32 range) {
        state = state * 1103515245u + 12345u;
        return SInt32(int64_t((state >> 4) % uint32_t(2 * int64_t(range) + 1)) - range);
    };
    const struct {
        SInt32 count, fraction, range;
    } windows[] = {{1, 0, 255}, {2, 77, 255}, {3, 255, 32768}, {9, 128, 1 << 24}, {40, 1, 1 << 30}};
    for (const SInt32 n : {83, 84}) {
        for (const auto& w : windows) {
            BoxMap m(n, n, kProcessMapFixed);
            for (SInt32 r = 0; r < n; ++r)
                for (SInt32 c = 0; c < n; ++c)
                    m.SetMapValue(r, c, next(w.range));
            const Values row = RowOf(m, 17);
            m.Horizontal(w.count, w.fraction);
            ASSERT_EQ(DirectBox(row, w.count, w.fraction), m.TempRow(17)) << w.count;
            Values column;
            for (SInt32 r = 0; r < n; ++r)
                column.push_back(m.TempRow(r)[30]);
            m.Vertical(w.count, w.fraction);
            ASSERT_EQ(DirectBox(column, w.count, w.fraction), ColumnOf(m, 30)) << w.count;
        }
    }
}

TEST(ProcessMapBlur, CountIsCutToTheSmallerSide) {
    // min(6, 40) / 2 - 1 = 2.
    BoxMap wide(6, 40, kProcessMapLevels), cut(6, 40, kProcessMapLevels);
    FillPattern(wide, 255);
    FillPattern(cut, 255);
    wide.Horizontal(15, 100);
    cut.Horizontal(2, 100);
    for (SInt32 r = 0; r < 6; ++r)
        EXPECT_EQ(cut.TempRow(r), wide.TempRow(r));
    // A map too small for any window passes through unchanged.
    BoxMap tiny(3, 3, kProcessMapLevels);
    FillPattern(tiny, 255);
    const Values before = RowOf(tiny, 1);
    tiny.BlurMap(2.0f, nullptr, true, 255);
    EXPECT_EQ(before, RowOf(tiny, 1));
}

TEST(ProcessMapBlur, BoxBlurOfAnImpulseAndFieldRendering) {
    // Radius 1: three full taps (768) each way, 255 / 3 = 85 and then
    // 85 / 3 = 28; fields halve the vertical radius to 0.5 (taps 128, 256,
    // 128).
    ProcessMap frame(9, 9, false, true, kProcessMapLevels);
    frame.SetMapValue(4, 4, 255);
    frame.BlurMap(1.0f, nullptr, true, 255);
    EXPECT_EQ((Values{0, 0, 0, 28, 28, 28, 0, 0, 0}), ColumnOf(frame, 4));
    EXPECT_EQ((Values{0, 0, 0, 28, 28, 28, 0, 0, 0}), RowOf(frame, 4));

    ProcessMap field(9, 9, true, true, kProcessMapLevels);
    field.SetMapValue(4, 4, 255);
    field.BlurMap(1.0f, nullptr, true, 255);
    EXPECT_EQ((Values{0, 0, 0, 21, 42, 21, 0, 0, 0}), ColumnOf(field, 4));
    EXPECT_EQ((Values{0, 0, 0, 42, 42, 42, 0, 0, 0}), RowOf(field, 4));

    // No radius and a negative one leave the map.
    const Values row = RowOf(field, 4);
    field.BlurMap(0.0f, nullptr, true, 255);
    field.BlurMap(-3.0f, nullptr, true, 255);
    EXPECT_EQ(row, RowOf(field, 4));
}

// Both passes of BlurMap through DirectBox: whole rows, then whole columns.
ProcessMap TwoDirectPasses(const ProcessMap& m, float radius, bool field) {
    auto window = [&](float r, SInt32 n, SInt32& R, SInt32& b) {
        const SInt32 whole = SInt32(r);
        const SInt32 count = std::min(whole + 1, std::min(m.Width(), m.Height()) / 2 - 1);
        R = std::min(count, (n - 1) / 2);
        b = SInt32((r - float(whole)) * 256.0f);
    };
    SInt32 R, b;
    ProcessMap out(m);
    window(radius, m.Width(), R, b);
    for (SInt32 r = 0; r < m.Height(); ++r) {
        const Values row = R < 1 ? RowOf(m, r) : DirectBox(RowOf(m, r), R, b);
        for (SInt32 c = 0; c < m.Width(); ++c)
            out.SetMapValue(r, c, row[size_t(c)]);
    }
    window(field ? radius * 0.5f : radius, m.Height(), R, b);
    for (SInt32 c = 0; c < m.Width(); ++c) {
        const Values column = R < 1 ? ColumnOf(out, c) : DirectBox(ColumnOf(out, c), R, b);
        for (SInt32 r = 0; r < m.Height(); ++r)
            out.SetMapValue(r, c, column[size_t(r)]);
    }
    return out;
}

TEST(ProcessMapBlur, OneThreadBlurEqualsTheTwoWholePasses) {
    // Windows from none to the whole map, deep and shallow maps, frames and
    // fields: each output row is made from rows of the row pass that must
    // still be at hand. Rows over a thousand values long are made in
    // several blocks of prefix sums, each row unlike the one before.
    uint32_t state = 5;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return SInt32((state >> 8) % 70001u) - 35000;
    };
    const struct {
        SInt32 rows, columns;
    } shapes[] = {{40, 57}, {13, 200}, {151, 9}, {6, 6}, {7, 1237}};
    for (const auto& s : shapes) {
        for (const float radius : {0.7f, 1.0f, 3.5f, 11.25f, 60.0f}) {
            for (const bool field : {false, true}) {
                ProcessMap m(s.rows, s.columns, field, true, kProcessMapFixed);
                for (SInt32 r = 0; r < s.rows; ++r)
                    for (SInt32 c = 0; c < s.columns; ++c)
                        m.SetMapValue(r, c, next());
                const ProcessMap expected = TwoDirectPasses(m, radius, field);
                m.BlurMap(radius, nullptr, true, 0x8000);
                ASSERT_TRUE(SameValues(expected, m))
                    << s.rows << "x" << s.columns << " " << radius << " " << field;
            }
        }
    }
}

namespace {

// Values within range, rows from wideFrom on within wideRange.
struct BoundFill {
    SInt32 range, wideFrom, wideRange;
};

// A 60 x 67 map of random values of a fill, the extremes themselves now and
// then; with patches, two blocks of the extremes, each filling whole
// windows.
ProcessMap FilledToBound(const BoundFill& f, bool field, bool patches, uint32_t& state) {
    ProcessMap m(60, 67, field, true, kProcessMapFixed);
    for (SInt32 r = 0; r < m.Height(); ++r) {
        const SInt32 range = f.wideFrom >= 0 && r >= f.wideFrom ? f.wideRange : f.range;
        for (SInt32 c = 0; c < m.Width(); ++c) {
            state = state * 1103515245u + 12345u;
            const bool high = patches && r >= 5 && r < 30 && c >= 10 && c < 40;
            const bool low = patches && r >= 35 && r < 55 && c >= 30 && c < 60;
            const SInt32 v = high  ? range
                             : low ? -range
                             : state % 17 == 0
                                 ? (state & 64 ? range : -range)
                                 : SInt32(int64_t(state >> 1) % (2 * int64_t(range) + 1) - range);
            m.SetMapValue(r, c, v);
        }
    }
    return m;
}

} // namespace

TEST(ProcessMapBlur, OneThreadBlurEqualsTheTwoPassesOnEitherSideOfTheFloatBound) {
    // Radius 3.5 (R = 4, b = 128, weight 2048): sums of values within 5460
    // stay within 2^24, those of 5461 no longer do. Levels of 8-bit maps,
    // values right at and past the bound, and maps whose rows turn wide
    // part way down, where the column walk has to carry its sums over.
    const SInt32 bound = SInt32(16777216 / (2048 + 1024)) - 1;
    ASSERT_EQ(5460, bound);
    const BoundFill fills[] = {
        {255, -1, 0},           {bound, -1, 0},          {bound + 1, -1, 0},
        {bound, 31, bound + 1}, {255, 0, INT32_MAX / 8}, {255, 59, INT32_MAX / 8},
        {255, 20, 0x10000}};
    uint32_t state = 41;
    for (const auto& f : fills) {
        for (const bool field : {false, true}) {
            ProcessMap m = FilledToBound(f, field, false, state);
            const ProcessMap expected = TwoDirectPasses(m, 3.5f, field);
            m.BlurMap(3.5f, nullptr, true, f.range);
            ASSERT_TRUE(SameValues(expected, m)) << f.range << " " << f.wideFrom << " " << field;
        }
    }
}

TEST(ProcessMapBlur, OneThreadBlurEqualsTheTwoPassesOnEitherSideOfTheIntegerBound) {
    // Radius 7 + 77/256 (R = 8, b = 77, weight 3994, no common power of
    // two): 32-bit sums hold values within 537676, not 537677. Rows that
    // turn wider part way down carry the column sums from floats into
    // integers, and on into doubles. Patches of the extremes fill whole
    // windows, whose sums are the largest.
    const SInt32 bound = SInt32(2147483648.0 / 3994.0) - 1;
    ASSERT_EQ(537676, bound);
    const float radius = 7.0f + 77.0f / 256.0f;
    const BoundFill fills[] = {{bound, -1, 0},        {bound + 1, -1, 0},     {3000, 25, bound},
                               {3000, 31, bound + 1}, {bound, 40, bound + 1}, {0x8000, -1, 0},
                               {1000000, -1, 0}};
    uint32_t state = 43;
    for (const auto& f : fills) {
        for (const bool field : {false, true}) {
            ProcessMap m = FilledToBound(f, field, true, state);
            const ProcessMap expected = TwoDirectPasses(m, radius, field);
            m.BlurMap(radius, nullptr, true, f.range);
            ASSERT_TRUE(SameValues(expected, m)) << f.range << " " << f.wideFrom << " " << field;
        }
    }
}

TEST(ProcessMapBlur, BandsOnTheQueueEqualTheSerialRun) {
    ProcessMap serial(97, 131, kProcessMapLevels);
    FillPattern(serial, 0x8000);
    ProcessMap original(serial);
    serial.BlurMap(7.3f, nullptr, true, 0x8000);

    for (int cpus : {1, 2, 4, 7}) {
        ScopedProcessorCount pin(cpus);
        TestHost host;
        ProcessMap banded(original);
        banded.BlurMap(7.3f, &host, true, 0x8000);
        EXPECT_TRUE(SameValues(serial, banded)) << cpus << " processors";
        EXPECT_EQ(&host, banded.GetContext());
        // Only a band on this thread asks for aborts: every 32 lines of each pass.
        const size_t serialChecks = (97 + 31) / 32 + (131 + 31) / 32;
        EXPECT_EQ(cpus == 1 ? serialChecks : 0u, host.fProgressCalls.size()) << cpus;
    }

    // The test switch runs the passes here without bands or progress.
    ScopedProcessorCount pin(4);
    TestHost host;
    gLensFlareTestParms[0] = 1;
    ProcessMap direct(original);
    direct.BlurMap(7.3f, &host, true, 0x8000);
    gLensFlareTestParms[0] = 0;
    EXPECT_TRUE(SameValues(serial, direct));
    EXPECT_TRUE(host.fProgressCalls.empty());
}

TEST(ProcessMapBlur, RowBandsOfTheColumnPassEqualTheSerialRunAtEveryWindow) {
    // Bands of rows start their column windows afresh near the top, in the
    // middle and near the bottom; windows from one tap to the whole map,
    // signed values, frames and fields.
    uint32_t state = 11;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return SInt32((state >> 8) % 70001u) - 35000;
    };
    // The tall map's bands are fused up to radius 19.5; the others' windows
    // are too tall for bands of their own and take the two passes.
    const struct { SInt32 rows, columns; } shapes[] = {{400, 37}, {120, 33}, {29, 61}, {9, 17}};
    for (const auto& s : shapes) {
        for (const float radius : {0.6f, 2.0f, 5.75f, 19.5f, 70.0f}) {
            for (const bool field : {false, true}) {
                ProcessMap original(s.rows, s.columns, field, true, kProcessMapFixed);
                for (SInt32 r = 0; r < s.rows; ++r)
                    for (SInt32 c = 0; c < s.columns; ++c)
                        original.SetMapValue(r, c, next());
                ProcessMap serial(original);
                serial.BlurMap(radius, nullptr, true, 0x8000);
                for (int cpus : {2, 7}) {
                    ScopedProcessorCount pin(cpus);
                    TestHost host;
                    ProcessMap banded(original);
                    banded.BlurMap(radius, &host, true, 0x8000);
                    ASSERT_TRUE(SameValues(serial, banded))
                        << s.rows << "x" << s.columns << " " << radius << " " << field << " "
                        << cpus;
                }
            }
        }
    }
}

// Bands of the column pass start on the road their first window's rows
// allow, floats, integers or doubles, and widen it as wider rows come.
TEST(ProcessMapBlur, RowBandsOfTheColumnPassTakeTheRoadsOfTheirWindows) {
    const SInt32 bound = 537676; // of 32-bit sums at R = 8, b = 77
    const BoundFill fills[] = {
        {3000, 25, bound}, {3000, 31, bound + 1}, {bound, 40, bound + 1}, {255, 20, INT32_MAX / 8}};
    uint32_t state = 47;
    for (const float radius : {3.5f, 7.0f + 77.0f / 256.0f})
        for (const auto& f : fills)
            for (const bool field : {false, true}) {
                const ProcessMap original = FilledToBound(f, field, true, state);
                const ProcessMap expected = TwoDirectPasses(original, radius, field);
                for (int cpus : {2, 7}) {
                    ScopedProcessorCount pin(cpus);
                    TestHost host;
                    ProcessMap banded(original);
                    banded.BlurMap(radius, &host, true, f.range);
                    ASSERT_TRUE(SameValues(expected, banded))
                        << radius << " " << f.range << " " << f.wideFrom << " " << field << " "
                        << cpus;
                }
            }
}

TEST(ProcessMapBlur, AnAbortStopsThePassAndLeavesNoStaleScratch) {
    // On one thread the passes run fused, the row pass asking before rows
    // 0, 32, ... and the column pass's checks (one per 32 columns) spread
    // over the output rows; with the pass timer they run one after the
    // other. Each answer list aborts at its second check.
    struct Case {
        bool twoPasses;
        std::deque<bool> answers;
        size_t calls;
    };
    const Case cases[] = {
        // Rows 0 (go on), then output row 0 (stop): nothing more is asked.
        {false, {false, true}, 2},
        // Row 0 and output row 0 go on, row 32 stops the row pass; the
        // column pass still runs and asks again at output row 50.
        {false, {false, false, true}, 4},
        // Two checks in the horizontal pass, then 0 and 32 in the vertical one.
        {true, {false, true}, 4},
    };
    for (const Case& c : cases) {
        ScopedProcessorCount pin(1);
        TestHost host;
        // Scratch left dirty by an earlier blur must not show.
        ProcessMap dirty(100, 50, kProcessMapLevels);
        FillPattern(dirty, 255);
        dirty.BlurMap(1.5f, &host, true, 255);
        host.fProgressCalls.clear();
        host.fProgressAnswers = c.answers;
        if (c.twoPasses)
            gLensFlareTestParms[kStepTimingParm] = kTimeBoxBlurPasses;
        ProcessMap m(100, 50, kProcessMapLevels);
        m.Set(200);
        m.BlurMap(1.5f, &host, true, 255); // window weight 1024: a constant stays exact
        gLensFlareTestParms[kStepTimingParm] = 0;
        for (SInt32 r = 0; r < 100; ++r)
            EXPECT_EQ(Values(50, 200), RowOf(m, r)) << r << " " << c.twoPasses;
        EXPECT_EQ(c.calls, host.fProgressCalls.size()) << c.twoPasses;
        for (const auto& call : host.fProgressCalls)
            EXPECT_EQ((std::pair<SInt32, SInt32>(0, 0)), call);
    }
}

TEST(ProcessMapBlur, BinomialBlurLosesTheOutsideTaps) {
    ProcessMap m(7, 8, kProcessMapFixed), dst(7, 8, kProcessMapFixed);
    m.Set(65536);
    dst.Set(-1);
    m.BlurFixedMap(&dst);
    EXPECT_EQ((Values{45056, 61440, 65536, 65536, 65536, 65536, 61440, 45056}), RowOf(dst, 3));
    EXPECT_EQ((Values{45056, 61440, 65536, 65536, 65536, 61440, 45056}), ColumnOf(dst, 3));
    // Both edges: 3/8 + 1/4 + 1/16 of 45056.
    EXPECT_EQ(30976, dst.MapValue(0, 0));
    // Into itself.
    m.BlurFixedMap(&m);
    EXPECT_TRUE(SameValues(m, dst));
}

TEST(ProcessMapBlur, ThreeTapFilterAddsIntoTheDestination) {
    const float kernel[3] = {0.25f, 0.5f, 0.25f};
    ProcessMap m(5, 6, kProcessMapLevels), dst(5, 6, kProcessMapLevels);
    m.Set(100);
    dst.Set(1);
    m.FilterMap(&dst, kernel, kernel);
    EXPECT_EQ(101, dst.MapValue(2, 3));
    EXPECT_EQ(76, dst.MapValue(0, 3)); // 50 + 25 from the rows inside
    // Weights are rounded to even: 2.5 / 65536 becomes 2, 3.5 / 65536 becomes 4.
    const float centre[3] = {0.0f, 1.0f, 0.0f};
    const float even[3] = {0.0f, 2.5f / 65536.0f, 0.0f};
    const float up[3] = {0.0f, 3.5f / 65536.0f, 0.0f};
    ProcessMap unit(3, 3, kProcessMapFixed), a(3, 3, kProcessMapFixed), b(3, 3, kProcessMapFixed);
    unit.Set(0x10000);
    unit.FilterMap(&a, even, centre);
    unit.FilterMap(&b, up, centre);
    EXPECT_EQ(2, a.MapValue(1, 1));
    EXPECT_EQ(4, b.MapValue(1, 1));
}

namespace {

// A row of 670 at column 6 of an otherwise empty 5 x 13 map.
ProcessMap Impulse(bool fieldRendering) {
    ProcessMap m(13, 13, fieldRendering, true, kProcessMapLevels);
    m.SetMapValue(6, 6, 670);
    return m;
}

// The triangle of radius 1.54: weights 0.54, 1.54, 2.54, 1.54, 0.54 over 6.7.
const Values kTriangle = {0, 0, 0, 0, 54, 154, 254, 154, 54, 0, 0, 0, 0};

} // namespace

TEST(ProcessMapBlur, TriangleBlurScalesTheRadiusBy154AndThePixelAspect) {
    ProcessMap m = Impulse(false), dst(13, 13, kProcessMapLevels);
    m.BlurMapToMap(1.0f, 0.0f, nullptr, &dst, 0xFFFF);
    EXPECT_EQ(kTriangle, RowOf(dst, 6));
    EXPECT_EQ((Values(13, 0)), RowOf(dst, 5)); // no vertical blur

    // Pixels twice as tall as wide: the horizontal radius is divided by 2.
    TestHost host;
    host.fAspectY = 960.0f;
    ASSERT_EQ(2.0f, host.GetPixelAspect());
    ProcessMap wide(13, 13, kProcessMapLevels);
    m.BlurMapToMap(2.0f, 0.0f, &host, &wide, 0xFFFF);
    EXPECT_EQ(kTriangle, RowOf(wide, 6));
    EXPECT_EQ(&host, m.GetContext());

    // Fields halve the vertical radius.
    ProcessMap field = Impulse(true), fieldOut(13, 13, kProcessMapLevels);
    field.BlurMapToMap(0.0f, 2.0f, nullptr, &fieldOut, 0xFFFF);
    EXPECT_EQ(kTriangle, ColumnOf(fieldOut, 6));
}

TEST(ProcessMapBlur, TriangleBlurWithoutRadiusCopiesAndInPlaceMatchesACopy) {
    ProcessMap m(20, 30, kProcessMapLevels), copy(20, 30, kProcessMapLevels);
    FillPattern(m, 255);
    copy.Set(-1);
    m.BlurMapToMap(0.0f, 0.0f, nullptr, &copy, 255);
    EXPECT_TRUE(SameValues(m, copy));

    ProcessMap out(20, 30, kProcessMapLevels);
    m.BlurMapToMap(3.7f, 3.7f, nullptr, &out, 255);
    m.BlurMap(3.7f, nullptr, false, 255);
    EXPECT_TRUE(SameValues(m, out));
}

TEST(ProcessMapBlur, TriangleBandsOnTheQueueEqualTheSerialRun) {
    ProcessMap original(90, 70, kProcessMapLevels), serial(90, 70, kProcessMapLevels);
    FillPattern(original, 1024);
    original.BlurMapToMap(5.2f, 2.9f, nullptr, &serial, 1024);
    for (int cpus : {1, 3, 4}) {
        ScopedProcessorCount pin(cpus);
        TestHost host;
        ProcessMap banded(90, 70, kProcessMapLevels);
        original.BlurMapToMap(5.2f, 2.9f, &host, &banded, 1024);
        EXPECT_TRUE(SameValues(serial, banded)) << cpus << " processors";
    }
}

namespace {

// Fails the band that holds a chosen row, after its first rows.
class FailingBlurProcess : public ProcessMapBlurProcess {
public:
    using ProcessMapBlurProcess::ProcessMapBlurProcess;
    SInt32 fBadRow = -1;

protected:
    void ConvolveLines(SInt32 first, SInt32 last) override {
        if (first <= fBadRow && fBadRow <= last) {
            ProcessMapBlurProcess::ConvolveLines(first, fBadRow - 1);
            throw std::runtime_error("row " + std::to_string(fBadRow));
        }
        ProcessMapBlurProcess::ConvolveLines(first, last);
    }
};

TEST(ProcessMapBlur, ABandsErrorOrAbortReachesTheCallerSerialAndBanded) {
    BoxMap reference(80, 40, kProcessMapLevels);
    FillPattern(reference, 255);
    reference.FillTemp(0);
    reference.Horizontal(3, 100);

    for (int cpus : {1, 4}) {
        SCOPED_TRACE(testing::Message() << cpus << " processors");
        ScopedProcessorCount pin(cpus);
        TestHost host;
        const bool queued = host.GetBankQueue() != nullptr;
        EXPECT_EQ(cpus > 1, queued);
        const SInt32 groups =
            queued ? LineGroup::BandsPerProcessor(ProcessMapBlurProcess::kBandsPerProcessor) : 1;
        BoxMap m(80, 40, kProcessMapLevels);
        FillPattern(m, 255);
        m.FillTemp(-1);
        FailingBlurProcess process(&host, &m, queued, true, 3, 100);
        process.LineGroupSetup(80, groups, 0);
        process.fBadRow = 45;
        try {
            process.Process();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("row 45", e.what());
        }
        // Serially one band ends at row 45; banded, only the eight bands of
        // 10 rows but the one of 40 .. 49 run to their ends.
        for (SInt32 r = 0; r < 80; ++r) {
            const bool done = r < 45 || (queued && r >= 50);
            EXPECT_EQ(done ? reference.TempRow(r) : Values(40, -1), m.TempRow(r)) << r;
        }

        // A user abort: a band on this thread stops at its next check; bands
        // on the queue never ask, so they finish.
        host.fProgressAnswers = {false, true};
        host.fProgressCalls.clear();
        m.FillTemp(-1);
        FailingBlurProcess abortable(&host, &m, queued, true, 3, 100);
        abortable.LineGroupSetup(80, groups, 0);
        abortable.Process();
        EXPECT_EQ(!queued, abortable.IsAborted());
        EXPECT_EQ(queued ? -1 : 32, abortable.StoppedAt());
        for (SInt32 r = 0; r < 80; ++r)
            EXPECT_EQ(queued || r < 32 ? reference.TempRow(r) : Values(40, -1), m.TempRow(r)) << r;
    }
}

TEST(ProcessMapBlur, TestParametersTimeTheBlursThroughTheDebugString) {
    const struct {
        SInt32 parm0, parm1;
        bool boxFilter;
        std::vector<std::string> steps;
    } cases[] = {
        {0, 3, false, {" ProcessMap::BlurMap MP on"}},
        {1, 3, false, {" ProcessMap::BlurMap MP off"}},
        {0, 5, true, {"ProcessMap::HorizontalConvolution", "ProcessMap::VerticalConvolution"}},
        {1, 5, true, {"ProcessMap::HorizontalConvolution", "ProcessMap::VerticalConvolution"}},
        {0, 3, true, {}},
        {0, 5, false, {}},
        {0, 0, false, {}},
        {0, 2, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parm0 << " " << c.parm1 << " " << c.boxFilter);
        TestHost host;
        ProcessMap m(20, 30, kProcessMapLevels);
        FillPattern(m, 255);
        gLensFlareTestParms[0] = c.parm0;
        gLensFlareTestParms[1] = c.parm1;
        DebugStringCapture capture;
        m.BlurMap(2.5f, &host, c.boxFilter, 255);
        // No blur at all is not timed.
        m.BlurMapToMap(0.0f, 0.0f, &host, &m, 255);
        gLensFlareTestParms[0] = gLensFlareTestParms[1] = 0;
        EXPECT_EQ(c.steps, capture.TimedSteps());
        for (const std::string& s : capture.strings())
            EXPECT_EQ('\n', s.back());
    }
}

} // namespace
