// DeGrain's grain profile, its gains and detail limits, and the sequence
// record's flat form, against values worked out here.
#include "DeGrainSample.h"
#include "DeGrainSequenceData.h"
#include "FFT2D.h"
#include "params/BigEndian.h"
#include "params/StreamInHandle.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

using zkt::DeGrainSample;
using zkt::DeGrainSequenceData;
using zkt::DetailLimits;

// Hashes the index, so the same index gives the same value on each run and results can be compared
// from test to test. The product wraps modulo 2^32, which unsigned arithmetic defines. The result
// is one of 0.000, 0.001 up to 0.999, and index 0 gives exactly 0.
float Pseudo(int32_t i) {
    uint32_t h = uint32_t(i) * 2654435761u;
    h ^= h >> 15;
    return float(h % 1000) / 1000.0f;
}

// The radial bin by the closed form: 63.9936 / sqrt(2) bins per unit of
// normalised frequency along each axis.
int ExpectedBin(int c, int r, int w, int h) {
    // Rows past the middle hold the negative frequencies and fold back: with h = 16, rows 0 to 8
    // keep their number, row 9 counts as 7 and row 15 as 1.
    const int ky = r < h / 2 + 1 ? r : h - r;
    const double x = double(c) / double(w / 2 + 1), y = double(ky) / double(h / 2 + 1);
    // With c at most w / 2, both x and y stay below 1, so the radius stays below 63.9936 and the
    // last bin reached is 63.
    return std::min(64, int(std::floor(63.9936 / std::sqrt(2.0) * std::hypot(x, y))));
}

// Rebuilds the analysis in double precision from the same spectrum: sum and count per bin, mean,
// then a straight line across the empty bins. The profile is compared with a tolerance, the counts
// exactly.
TEST(DeGrainSample, AnalysisMeansBinsAndFillsTheGaps) {
    // A small transform leaves gaps on purpose. One column or row is 45.25 / 9 = 5.03 bins, so
    // after bin 0 the next filled bin is 5.
    constexpr int kW = 16, kH = 16;
    FFT2D fft;
    fft.SetSize(kW, kH, 0, 0);
    for (int i = 0; i < kW * kH; ++i)
        fft.GetRealBuffer().data[i] = Pseudo(i);
    fft.Forward();
    std::vector<double> sum(65, 0.0);
    std::vector<int> count(65, 0);
    const auto& spectrum = fft.GetComplexBuffer();
    ASSERT_EQ(9, spectrum.columns);
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < spectrum.columns; ++c) {
            const int b = ExpectedBin(c, r, kW, kH);
            const fftwf_complex& v = spectrum.data[r * spectrum.columns + c];
            sum[b] += std::hypot(v[0], v[1]);
            ++count[b];
        }
    // The constant term is taken out of the sum but its cell stays in the count. Bin 0 holds only
    // that cell here, so its mean is 0 while its count remains 1.
    sum[0] -= std::hypot(spectrum.data[0][0], spectrum.data[0][1]);
    DeGrainSample s;
    s.SetTransformSize(kW, kH, 1.0f);
    s.Analyze(fft);
    std::vector<double> expected(65, 0.0);
    for (int b = 0; b < 64; ++b) {
        EXPECT_EQ(count[b], s.counts[b]) << b;
        expected[b] = count[b] > 1 ? sum[b] / count[b] : sum[b];
    }
    for (int j = 1; j < 64; ++j) {
        if (count[j] > 0)
            continue;
        // The search down ends at bin 0 at the latest, and both ends of the line are filled bins,
        // so values interpolated earlier in this loop are not used as ends.
        int g = j - 1;
        while (count[g] == 0 && g > 0)
            --g;
        // When nothing above is filled, h reaches 64, whose expected value is still 0; this is why
        // the vectors have 65 entries. The highest filled bin here is 56, so bin 60 gets (64 - 60)
        // / (64 - 56) = 1/2 of its mean.
        int h = j + 1;
        while (h < 64 && count[h] == 0)
            ++h;
        // For example bin 2 lies between bin 0, which is 0, and bin 5, so it gets 2/5 of bin 5's
        // mean.
        expected[j] = expected[g] + (expected[h] - expected[g]) * (j - g) / double(h - g);
    }
    int empty = 0;
    for (int b = 0; b < 64; ++b) {
        empty += count[b] == 0;
        EXPECT_NEAR(expected[b], s.profile[b], 1e-4) << b;
    }
    EXPECT_GT(empty, 20); // the bins above the highest filled one fall to 0
    EXPECT_EQ(0.0f, s.guard);
}

// Bins summed in groups on threads at once come out as the walk over every
// cell sums them: each bin's sum in raster order.
TEST(DeGrainSample, BinsSummedInGroupsGiveTheWalksBits) {
    constexpr int kW = 250, kH = 120;
    FFT2D fft;
    fft.SetSize(kW, kH, 0, 0);
    for (int i = 0; i < kW * kH; ++i)
        fft.GetRealBuffer().data[i] = Pseudo(i) * 100.0f;
    fft.Forward();
    const auto& spectrum = fft.GetComplexBuffer();
    DeGrainSample geometry;
    geometry.SetTransformSize(kW, kH, 1.0f);
    std::vector<uint8_t> bins;
    std::vector<float> magnitudes;
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < spectrum.columns; ++c) {
            // Bins and magnitudes are laid out row by row like the spectrum, one entry per cell,
            // so that one index serves all three. A bin is 64 at most and fits a byte.
            bins.push_back(uint8_t(geometry.Bin(c, r)));
            magnitudes.push_back(DeGrainSample::Magnitude(spectrum.data[r * spectrum.columns + c]));
        }
    DeGrainSample walk, grouped;
    walk.SetTransformSize(kW, kH, 1.0f);
    grouped.SetTransformSize(kW, kH, 1.0f);
    walk.AnalyzeBinned(fft, bins.data(), magnitudes.data());
    // The callback decides how the bins are split up. The ranges include both ends and cover 0 to
    // 63 once each, out of order and of unequal length, so the result may not depend on which
    // group runs first.
    grouped.AnalyzeBinnedInGroups(fft, bins.data(), magnitudes.data(), [](auto&& sums) {
        const int32_t ranges[][2] = {{41, 63}, {0, 4}, {5, 40}};
        std::vector<std::thread> threads;
        for (const auto& range : ranges)
            threads.emplace_back([&sums, range] { sums(range[0], range[1]); });
        // The threads hold a reference to the callback's argument, so they have to end before the
        // callback returns; the profile is also finished from their sums.
        for (std::thread& thread : threads)
            thread.join();
    });
    // Compared bit by bit: float addition depends on its order, so a bin summed in another order
    // than the walk's could differ in the last place.
    EXPECT_EQ(0, std::memcmp(walk.profile, grouped.profile, sizeof walk.profile));
    EXPECT_EQ(0, std::memcmp(walk.counts, grouped.counts, sizeof walk.counts));
    EXPECT_EQ(walk.guard, grouped.guard);
}

// A flat image has only the constant term, so no bin holds grain. With no grain to remove, the
// gain is 1 wherever the frame has something and 0 where it has nothing.
TEST(DeGrainSample, UniformSampleHasNoGrainAndPassesWhatTheFrameHas) {
    FFT2D fft;
    fft.SetSize(20, 18, 0, 0);
    std::fill(fft.GetRealBuffer().data, fft.GetRealBuffer().data + 20 * 18, 0.4f);
    fft.Forward();
    DeGrainSample s;
    s.SetTransformSize(20, 18, 1.0f);
    s.Analyze(fft);
    float image[64];
    for (int b = 0; b < 64; ++b) {
        EXPECT_NEAR(0.0f, s.profile[b], 1e-5) << b;
        // Clears the rounding residue of the transform, so that the grain level below is exactly 0
        // and the gains can be compared exactly.
        s.profile[b] = 0.0f;
        image[b] = b % 2 ? 0.25f : 0.0f;
    }
    // The gain replaces the profile in place. With n = 0, 0.25 gives 0.25^2 / (0.25^2 + 0) = 1,
    // while an image bin of 0 must give 0 and not 0 / 0.
    s.ComputeGain(image, 10.0f);
    for (int b = 0; b < 64; ++b)
        EXPECT_EQ(b % 2 ? 1.0f : 0.0f, s.profile[b]) << b;
}

// After Reset the profile is 0.05 in the bins used here, and the second argument of ComputeGain
// multiplies it: 0.05 x 2 = 0.1 is the grain level n.
TEST(DeGrainSample, GainRemovesBinsAtTheGrainLevel) {
    DeGrainSample s;
    s.Reset();
    float image[64];
    for (int b = 0; b < 64; ++b)
        image[b] = 0.1f;
    image[1] = 0.1f * 1.0001f;  // at the limit: removed
    image[2] = 0.2f;            // twice the grain: (s-n)^2 / ((s-n)^2 + n^2) = 1/2
    image[3] = 0.4f;            // 0.3^2 / (0.3^2 + 0.1^2) = 0.9
    s.ComputeGain(image, 2.0f); // n = 0.1
    EXPECT_EQ(0.0f, s.profile[0]);
    EXPECT_EQ(0.0f, s.profile[1]);
    EXPECT_NEAR(0.5f, s.profile[2], 1e-6);
    EXPECT_NEAR(0.9f, s.profile[3], 1e-6);
}

TEST(DeGrainSample, HiPassWeights) {
    struct Row {
        float fraction;
        int bin;
        float weight;
        float within;
    };
    // The fraction sets where the weight passes one half: at 0.1 near bin 6, at 1 near bin 63. At
    // 0 the weight is 1 at both ends of the profile.
    const Row rows[] = {{0.0f, 0, 1.0f, 0.0f},     {0.0f, 63, 1.0f, 0.0f},
                        {0.1f, 0, 0.0046f, 2e-4f}, {0.1f, 6, 0.50f, 0.01f},
                        {0.1f, 63, 1.0f, 1e-4f},   {1.0f, 0, 0.00005f, 1e-5f},
                        {1.0f, 63, 0.494f, 1e-3f}};
    for (const Row& r : rows) {
        DeGrainSample s;
        s.Reset();
        s.ApplyHiPass(r.fraction);
        // The weight is multiplied into the profile, so dividing by the reset level 0.05 gives it
        // back.
        EXPECT_NEAR(r.weight, s.profile[r.bin] / 0.05f, r.within) << r.fraction << " " << r.bin;
    }
}

TEST(DeGrainSample, TransformSizeScalesBothAxesToTheSameRadius) {
    DeGrainSample s;
    s.SetTransformSize(64, 32, 1.0f); // 33 columns, 17 rows of half spectrum
    EXPECT_NEAR(63.9936 / (std::sqrt(2.0) * 33), s.xScale, 1e-5);
    EXPECT_NEAR(63.9936 / (std::sqrt(2.0) * 17), s.yScale, 1e-5);
    EXPECT_EQ(17, s.rowsHalf);
    EXPECT_EQ(32, s.rows);
    // Row 31 is the frequency -1.
    EXPECT_EQ(s.Bin(0, 1), s.Bin(0, 31));
    // The far corner: 45.25 x hypot(32 / 33, 16 / 17) = 61.1, bin 61. In the next check row 20
    // folds to 12, and 45.25 x hypot(7 / 33, 12 / 17) = 33.4 gives bin 33.
    EXPECT_EQ(ExpectedBin(32, 16, 64, 32), s.Bin(32, 16));
    EXPECT_EQ(ExpectedBin(7, 20, 64, 32), s.Bin(7, 20));
}

// Every cell's bin is the floor of the radius rounded to a float from the
// extended-precision root, also at radii on and next to whole numbers.
TEST(DeGrainSample, BinsFollowTheExtendedRoot) {
    for (auto size : {std::pair<int, int>{1984, 1144}, {64, 32}, {160, 128}, {68, 68}}) {
        DeGrainSample s;
        s.SetTransformSize(size.first, size.second, 1.0f);
        for (int r = 0; r < size.second; ++r)
            for (int c = 0; c < size.first / 2 + 1; ++c) {
                const int ky = r < size.second / 2 + 1 ? r : size.second - r;
                // The rounding to float comes before the floor. A radius just under a whole number
                // can round up to it and then belongs to the higher bin, which a floor of the
                // extended value would miss.
                const float radius = float(std::hypot(static_cast<long double>(c) * s.xScale,
                                                      static_cast<long double>(ky) * s.yScale));
                const float bin = std::floor(radius);
                const int expected = bin < 64.0f ? int(bin) : 64;
                // An assertion that stops at the first wrong cell, since the largest size alone
                // has 993 x 1144 cells.
                ASSERT_EQ(expected, s.Bin(c, r)) << c << "," << r << " of " << size.first;
            }
    }
}

TEST(DetailLimits, BoundsAndWeightsHoldIn64Bits) {
    // Threshold 0: every change restores.
    const DetailLimits zero = DetailLimits::For(0.0f, 64.0f, 32768.0f);
    EXPECT_EQ(0, zero.lo);
    EXPECT_EQ(0, zero.hi);
    // lo = 3 x 32768 x 0.0005 x 10 = 491.52: lo 491, hi 983, f = 65536 / 491.52.
    const DetailLimits mid = DetailLimits::For(3.0f, 10.0f, 32768.0f);
    EXPECT_EQ(491, mid.lo);
    EXPECT_EQ(983, mid.hi);
    EXPECT_EQ(int64_t(65536.0 / 491.52), mid.f);
    // With f = 133 this is (109 x 133) >> 1 = 7248, on a scale where 32768 is one half.
    EXPECT_EQ((int64_t(600 - 491) * mid.f) >> 1, mid.Weight(600));
    // A tiny lo gives f near 10^5: f x 65536 passes 2^31 and the product
    // far more, and the weight still limits at one half of 65536.
    const DetailLimits tiny = DetailLimits::For(0.00005f, 0.02f, 32768.0f);
    // Here the unrounded lo is about 0.000016, so f is about 4 x 10^9, and times 40000 about 1.6 x
    // 10^14, which needs the 64-bit product.
    EXPECT_GT(tiny.f, int64_t(1) << 31);
    EXPECT_EQ(32768, tiny.Weight(tiny.lo + 40000));
    EXPECT_EQ(0, tiny.Weight(tiny.lo));
}

// Returns the flat bytes of a record, or of the defaults when the record is null. The inner block
// ends the stream before the handle is read; the bytes are then copied and the handle disposed of,
// so the caller owns nothing but the vector.
std::vector<uint8_t> Flat(const DeGrainSequenceData* record) {
    zkt::HandleStruct* handle = nullptr;
    std::vector<uint8_t> bytes;
    {
        zkt::StreamOutHandle<zkt::BigEndian> out(handle, 1024);
        if (record)
            record->WriteSamples(out);
        else
            DeGrainSequenceData::WriteDefaultSamples(out);
        EXPECT_EQ(0, out.GetError());
    }
    const auto* data = reinterpret_cast<const uint8_t*>(handle->data);
    bytes.assign(data, data + zkt::GetHandleStructSize(handle));
    zkt::DisposeHandleStruct(handle);
    return bytes;
}

TEST(DeGrainSequenceData, FreshRecordAndItsFlatForm) {
    DeGrainSequenceData* record = DeGrainSequenceData::Create();
    EXPECT_EQ(2, record->tag);
    EXPECT_EQ(int32_t(sizeof(DeGrainSequenceData)), record->size);
    EXPECT_EQ(1, record->needsSample);
    EXPECT_TRUE(DeGrainSequenceData::IsValid(record));
    const std::vector<uint8_t> flat = Flat(record);
    // 3 samples x 64 bins x 4 bytes: only the profiles are written, not the tag, the size or the
    // flag.
    ASSERT_EQ(768u, flat.size());
    // 0.05 as a big-endian single.
    EXPECT_EQ(0x3D, flat[0]);
    EXPECT_EQ(0x4C, flat[1]);
    EXPECT_EQ(0xCC, flat[2]);
    EXPECT_EQ(0xCD, flat[3]);
    EXPECT_EQ(flat, Flat(nullptr));
    // Tag and size are spoiled one at a time, each with the other correct, so each check is shown
    // to refuse a record by itself. Both are restored before Destroy.
    record->tag = 3;
    EXPECT_FALSE(DeGrainSequenceData::IsValid(record));
    record->tag = 2;
    record->size = 8;
    EXPECT_FALSE(DeGrainSequenceData::IsValid(record));
    EXPECT_FALSE(DeGrainSequenceData::IsValid(nullptr));
    record->size = int32_t(sizeof(DeGrainSequenceData));
    DeGrainSequenceData::Destroy(record);
}

TEST(DeGrainSequenceData, ReadKeepsBitsRefusesBadValuesAndStopsAtTheEnd) {
    DeGrainSequenceData* a = DeGrainSequenceData::Create();
    for (int c = 0; c < 3; ++c)
        for (int b = 0; b < 64; ++b)
            a->samples[c].profile[b] = Pseudo(c * 64 + b) * 3.0f;
    // The smallest denormal has to survive the round trip. The three values after it, a NaN, a
    // negative and an infinity, come back as the default 0.05.
    a->samples[1].profile[5] = std::numeric_limits<float>::denorm_min();
    a->samples[0].profile[1] = std::numeric_limits<float>::quiet_NaN();
    a->samples[0].profile[2] = -1.0f;
    a->samples[0].profile[3] = std::numeric_limits<float>::infinity();
    std::vector<uint8_t> flat = Flat(a);
    DeGrainSequenceData* b = DeGrainSequenceData::Create();
    b->needsSample = 0;
    {
        zkt::HandleStruct* handle = zkt::NewHandleStruct(int32_t(flat.size()));
        std::memcpy(handle->data, flat.data(), flat.size());
        zkt::StreamInHandle<zkt::BigEndian> in(handle);
        b->ReadSamples(in);
        EXPECT_EQ(0, in.GetError());
        zkt::DisposeHandleStruct(handle);
    }
    EXPECT_EQ(0, b->needsSample); // a live record keeps its flag
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 64; ++i) {
            const bool bad = c == 0 && i >= 1 && i <= 3;
            const float want = bad ? 0.05f : a->samples[c].profile[i];
            // Compares the bytes, because a float comparison could take a denormal for 0 when the
            // processor flushes denormals.
            EXPECT_EQ(0, std::memcmp(&want, &b->samples[c].profile[i], 4)) << c << " " << i;
        }
    // Cut inside the green profile: the rest stays, the error is set.
    DeGrainSequenceData* cut = DeGrainSequenceData::Create();
    {
        // 298 bytes: the whole first profile, values 0 to 9 of the second and half of value 10.
        // Value 9 is therefore read, while value 10 and the third profile keep their 0.05.
        zkt::HandleStruct* handle = zkt::NewHandleStruct(64 * 4 + 10 * 4 + 2);
        std::memcpy(handle->data, flat.data(), 64 * 4 + 10 * 4 + 2);
        zkt::StreamInHandle<zkt::BigEndian> in(handle);
        cut->ReadSamples(in);
        EXPECT_NE(0, in.GetError());
        zkt::DisposeHandleStruct(handle);
    }
    EXPECT_EQ(a->samples[1].profile[9], cut->samples[1].profile[9]);
    EXPECT_EQ(0.05f, cut->samples[1].profile[10]);
    EXPECT_EQ(0.05f, cut->samples[2].profile[0]);
    DeGrainSequenceData::Destroy(a);
    DeGrainSequenceData::Destroy(b);
    DeGrainSequenceData::Destroy(cut);
}

} // namespace
