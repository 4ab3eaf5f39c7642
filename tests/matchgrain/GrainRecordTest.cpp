// The grain signature record, the plane statistics of the transform, the
// rectangle arithmetic of the sample placement and the grain preset file
// body, against both engines.
#include "FFT2D.h"
#include "FFT2DBands.h"
#include "GrainPresets.h"
#include "GrainRecord.h"
#include "GrainRect.h"
#include "params/BigEndian.h"
#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"

#include "../support/ScopedProcessorCount.h"
#include "../support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zkt;

GrainRecord Flat() {
    GrainRecord r;
    r.SetFlat();
    return r;
}

TEST(GrainRecord, SetScaleOf64Squared) {
    GrainRecord r = Flat();
    r.SetScale(64, 64, 1.0f);
    EXPECT_EQ(33, r.halfRows);
    EXPECT_EQ(64, r.rows);
    const double scale = 255.9744 / (33.0 * 1.41421354);
    EXPECT_NEAR(scale, r.columnScale, 1e-5);
    EXPECT_NEAR(scale, r.rowScale, 1e-5);
    EXPECT_EQ(0, r.BinIndex(0, 0));
    EXPECT_EQ(5, r.BinIndex(1, 0));
    EXPECT_EQ(175, r.BinIndex(32, 0));
    EXPECT_EQ(175, r.BinIndex(0, 32));
    EXPECT_EQ(248, r.BinIndex(32, 32));
    // Rows of the upper half stand for negative frequencies.
    EXPECT_EQ(r.BinIndex(1, 1), r.BinIndex(1, 63));
    // A larger grain size pushes the outer cells into bin 256, whose
    // amplitude is 0.
    r.SetScale(64, 64, 2.0f);
    EXPECT_EQ(256, r.BinIndex(32, 32));
    EXPECT_EQ(0.0f, r.AmplitudeAt(32, 32));
}

// A 32 x 32 spectrum whose cells hold their own bin number as magnitude,
// the zero-frequency cell 1000.
TEST(GrainRecord, MeasureAveragesAndInterpolates) {
    FFT2D fft;
    fft.SetSize(32, 32, 0, 0);
    GrainRecord r = Flat();
    r.SetScale(32, 32, 1.0f);
    const FFT2D::ComplexBuffer2D& s = fft.GetComplexBuffer();
    for (int32_t y = 0; y < s.rows; ++y)
        for (int32_t x = 0; x < s.columns; ++x) {
            s.data[y * s.columns + x][0] = float(r.BinIndex(x, y));
            s.data[y * s.columns + x][1] = 0.0f;
        }
    s.data[0][0] = 1000.0f;
    r.zeroBin = 7.0f;
    r.Measure(fft);
    EXPECT_EQ(0.0f, r.zeroBin);
    int measured = 0, last = 0;
    for (int i = 0; i < 256; ++i)
        if (r.binCount[i] > 0) {
            ++measured;
            last = i;
            // Mean of cells that all hold i; bin 0 excludes the zero
            // frequency's magnitude but counts the cell.
            if (i > 0) {
                EXPECT_FLOAT_EQ(float(i), r.amplitude[i]) << i;
            }
        }
    EXPECT_EQ(117, measured);
    EXPECT_EQ(0.0f, r.amplitude[0]);
    // Empty bins between measured ones lie on the straight line between
    // them, here the line a(i) = i.
    for (int i = 1; i < last; ++i)
        EXPECT_NEAR(float(i), r.amplitude[i], 1e-3) << i;
    // After the last measured bin the amplitudes fall linearly to 0 at 256.
    for (int i = last + 1; i < 256; ++i)
        EXPECT_NEAR(float(last) * float(256 - i) / float(256 - last), r.amplitude[i], 1e-3) << i;
}

// The high-pass weight of bin j: the box mean of 1 - 2^-((i/f)^2) over its
// eight samples.
double Weight(double filter, int bin) {
    const double f = filter * 2048.0;
    double sum = 0.0;
    for (int n = 0; n < 8; ++n) {
        const double i = 8.0 * bin + n;
        sum += 1.0 - std::exp(-0.693147003650665 / (f * f) * i * i);
    }
    return sum / 8.0;
}

TEST(GrainRecord, ApplyFilterWeights) {
    GrainRecord r = Flat();
    r.ApplyFilter(0.0f);
    for (float a : r.amplitude)
        EXPECT_EQ(0.05f, a);
    struct Case {
        float filter;
        int bin;
        double about;
    } cases[] = {{1.0f, 0, 0.000003}, {1.0f, 255, 0.498}, {0.1f, 25, 0.496}};
    for (const Case& c : cases) {
        GrainRecord one = Flat();
        std::fill(one.amplitude, one.amplitude + 256, 1.0f);
        one.ApplyFilter(c.filter);
        EXPECT_NEAR(Weight(c.filter, c.bin), one.amplitude[c.bin], 1e-5)
            << c.filter << " " << c.bin;
        EXPECT_NEAR(c.about, one.amplitude[c.bin], 0.001) << c.filter << " " << c.bin;
    }
}

TEST(GrainRecord, StreamRoundTripAndShortStream) {
    GrainRecord r = Flat();
    for (int i = 0; i < 256; ++i)
        r.amplitude[i] = std::ldexp(float(i) + 0.125f, i % 40 - 20);
    r.amplitude[3] = std::numeric_limits<float>::denorm_min();
    HandleStruct* h = nullptr;
    {
        StreamOutHandle<BigEndian> out(h, 1024);
        r.Write(out);
        EXPECT_EQ(0, out.GetError());
    }
    ASSERT_EQ(1024, GetHandleStructSize(h));
    // Big-endian IEEE: 0.125 x 2^-20 at index 0.
    const float first = std::ldexp(0.125f, -20);
    uint32_t bits;
    std::memcpy(&bits, &first, 4);
    EXPECT_EQ(uint8_t(bits >> 24), uint8_t(h->data[0]));
    EXPECT_EQ(uint8_t(bits), uint8_t(h->data[3]));

    GrainRecord back = Flat();
    back.zeroBin = 3.0f;
    StreamInPointer<BigEndian> in(h->data, 1024);
    back.Read(in);
    EXPECT_EQ(0, in.GetError());
    EXPECT_EQ(0, std::memcmp(r.amplitude, back.amplitude, sizeof r.amplitude));
    EXPECT_EQ(0.0f, back.zeroBin);

    // 10 bytes: two amplitudes, the rest keep what they held.
    GrainRecord cut = Flat();
    StreamInPointer<BigEndian> shortIn(h->data, 10);
    cut.Read(shortIn);
    EXPECT_NE(0, shortIn.GetError());
    EXPECT_EQ(r.amplitude[0], cut.amplitude[0]);
    EXPECT_EQ(r.amplitude[1], cut.amplitude[1]);
    for (int i = 2; i < 256; ++i)
        EXPECT_EQ(0.05f, cut.amplitude[i]) << i;
    DisposeHandleStruct(h);

    GrainRecord copy;
    r.zeroBin = 9.0f;
    copy.CopyFrom(r);
    EXPECT_EQ(0.0f, copy.zeroBin);
    EXPECT_EQ(0, std::memcmp(r.amplitude, copy.amplitude, sizeof r.amplitude));
}

// A sample is at most 256 x 256 pixels whose channels read 0 to 1, its
// transform scaled by 1 / sqrt(256 x 256): no cell passes 65536 / 256 =
// 256, and a magnitude that is not 0 is never a subnormal number.
TEST(GrainRecord, MeasurableAmplitudesAreThoseASampleGives) {
    const float kMin = std::numeric_limits<float>::min();
    for (float inside : {0.0f, -0.0f, kMin, 0.05f, 256.0f})
        EXPECT_TRUE(GrainRecord::IsMeasurable(inside)) << inside;
    for (float outside :
         {std::nextafter(256.0f, 300.0f), 3.4e38f, std::nextafter(kMin, 0.0f),
          std::numeric_limits<float>::denorm_min(), -kMin, -1.0f,
          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(GrainRecord::IsMeasurable(outside)) << outside;

    // The extremes of the largest sample, measured as the effect measures:
    // a checkerboard of 0 and 1 puts 32768 / 256 = 128 into its highest
    // cell, the only one of its bin.
    struct Sample {
        const char* name;
        float (*value)(int32_t x, int32_t y);
        float largest;
    } samples[] = {
        {"ones", [](int32_t, int32_t) { return 1.0f; }, 0.0f},
        {"checkerboard", [](int32_t x, int32_t y) { return float((x + y + 1) % 2); }, 128.0f},
        {"one pixel", [](int32_t x, int32_t y) { return x == 3 && y == 9 ? 1.0f : 0.0f; }, -1.0f},
        {"stripes", [](int32_t x, int32_t) { return float(x / 2 % 2); }, -1.0f},
    };
    for (const Sample& sample : samples) {
        FFT2D fft;
        fft.SetSize(256, 256, 0, 0);
        const FFT2D::RealBuffer2D& plane = fft.GetRealBuffer();
        for (int32_t y = 0; y < plane.rows; ++y)
            for (int32_t x = 0; x < plane.columns; ++x)
                plane.data[y * plane.columns + x] = sample.value(x, y);
        fft.Forward();
        GrainRecord r = Flat();
        r.SetScale(256, 256, 1.0f);
        r.Measure(fft);
        float largest = 0.0f;
        for (float a : r.amplitude) {
            EXPECT_TRUE(GrainRecord::IsMeasurable(a)) << sample.name << " " << a;
            largest = std::max(largest, a);
        }
        if (sample.largest >= 0.0f) {
            EXPECT_NEAR(sample.largest, largest, 1e-3f) << sample.name;
        }
    }
}

// A body holding an amplitude no sample gives is refused whole and leaves
// every record as it was, however far the stream got; a short body of
// measurable amplitudes still replaces what it reaches.
TEST(GrainFile, AGrainNoSampleGivesIsRefusedWhole) {
    GrainRecord records[3] = {Flat(), Flat(), Flat()};
    for (GrainRecord& r : records)
        for (int i = 0; i < 256; ++i)
            r.amplitude[i] = 0.25f;
    records[2].amplitude[31] = std::numeric_limits<float>::infinity();
    HandleStruct* h = nullptr;
    {
        StreamOutHandle<BigEndian> out(h, 8096);
        WriteGrainFile(out, records);
    }
    GrainRecord read[3] = {Flat(), Flat(), Flat()};
    std::string why;
    StreamInPointer<BigEndian> in(h->data, kGrainFileBody);
    EXPECT_FALSE(ReadGrainFile(in, read, &why));
    EXPECT_EQ("its grain's blue amplitude of bin 31 is inf; a sample gives 0 or 1.1754944e-38 "
              "to 256",
              why);
    for (const GrainRecord& r : read)
        for (float a : r.amplitude)
            ASSERT_EQ(0.05f, a);
    // Cut before the bad amplitude: what it reaches is read.
    StreamInPointer<BigEndian> cut(h->data, 12 + 2048 + 40);
    EXPECT_FALSE(ReadGrainFile(cut, read, &why));
    EXPECT_EQ("it holds no grain preset", why);
    EXPECT_EQ(0.25f, read[1].amplitude[255]);
    EXPECT_EQ(0.25f, read[2].amplitude[9]);
    EXPECT_EQ(0.05f, read[2].amplitude[10]);
    DisposeHandleStruct(h);
}

TEST(GrainRecord, ScaleAndAdd) {
    GrainRecord a = Flat(), b = Flat();
    a.Scale(2.0f);
    a.Add(b);
    for (float v : a.amplitude)
        EXPECT_FLOAT_EQ(0.15f, v);
}

TEST(FFT2DMinMaxMean, Planes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> samples;
        float max, min, mean;
    } cases[] = {
        {{1, -3, 2, 4}, 4, -3, 1},
        {{1, 2, 3, 6}, 6, 0, 3},
        {{-1, -2, -3, -6}, 0, -6, -3},
        {{0, 0, 0, 0}, 0, 0, 0},
    };
    FFT2D fft;
    fft.SetSize(2, 2, 0, 0);
    for (const Case& c : cases) {
        std::memcpy(fft.GetRealBuffer().data, c.samples.data(), 4 * sizeof(float));
        float mx = 1, mn = 1, mean = 1;
        fft.MinMaxMean(mx, mn, mean);
        EXPECT_EQ(c.max, mx);
        EXPECT_EQ(c.min, mn);
        EXPECT_EQ(c.mean, mean);
    }
    const float withNaN[4] = {5, nan, -2, 1};
    std::memcpy(fft.GetRealBuffer().data, withNaN, sizeof withNaN);
    float mx, mn, mean;
    fft.MinMaxMean(mx, mn, mean);
    // The NaN replaces both extremes; the next sample compares unordered
    // with it and replaces them again.
    EXPECT_EQ(1.0f, mx);
    EXPECT_EQ(-2.0f, mn);
    EXPECT_TRUE(std::isnan(mean));
}

uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The extremes found in bands are the walk's to the bit: the first of equal
// extremes (+0 before -0 or after it) wins in both, a NaN anywhere leaves
// its place to decide, and the mean sums in the walk's order.
TEST(FFT2DMinMaxMean, BandsGiveTheWalksBits) {
    constexpr int kWidth = 37, kHeight = 300;
    struct Plane {
        const char* name;
        float (*value)(int x, int y);
    };
    const Plane planes[] = {
        {"noise", [](int x, int y) { return float((x * 7919 + y * 104729) % 2001 - 1000) / 7.0f; }},
        {"signed zeros", [](int x, int y) { return (x + y) % 2 ? -0.0f : 0.0f; }},
        {"negative zeros then ties",
         [](int x, int y) { return y < 150 ? -0.0f : (x % 5 == 0 ? 3.0f : -3.0f); }},
        {"NaN in a late row",
         [](int x, int y) {
             return x == 3 && y == 250 ? std::numeric_limits<float>::quiet_NaN()
                                       : float((x * 31 + y) % 97) - 48.0f;
         }},
        {"NaN last",
         [](int x, int y) {
             return x == kWidth - 1 && y == kHeight - 1 ? std::numeric_limits<float>::quiet_NaN()
                                                        : float(x - y);
         }},
    };
    for (const Plane& plane : planes) {
        SCOPED_TRACE(plane.name);
        FFT2D fft;
        fft.SetSize(kWidth, kHeight, 0, 0);
        const FFT2D::RealBuffer2D& real = fft.GetRealBuffer();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < real.columns; ++x)
                real.data[size_t(y) * size_t(real.columns) + size_t(x)] = plane.value(x, y);
        float walkMax, walkMin, walkMean;
        fft.MinMaxMean(walkMax, walkMin, walkMean);
        ScopedProcessorCount pin(4);
        TestHost host;
        PixWorld destination(8, kHeight);
        host.SetDestination(destination);
        ASSERT_NE(nullptr, host.GetBankQueue());
        float max = 1, min = 1, mean = 1;
        MinMaxMeanInBands(fft, max, min, mean, &host);
        EXPECT_EQ(Bits(walkMax), Bits(max));
        EXPECT_EQ(Bits(walkMin), Bits(min));
        EXPECT_EQ(Bits(walkMean), Bits(mean));
    }
}

TEST(GrainRect, SaturatesInsteadOfWrapping) {
    using namespace grainrect;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector2 in;
        SInt16 v, h;
    } points[] = {{Vector2(-3.7f, 10.9f), 10, -3},
                  {Vector2(-1e9f, 1e9f), 32767, -32768},
                  {Vector2(40000.0f, nan), 0, 32767}};
    for (const Case& c : points) {
        const ShortPoint p = FromVector2(c.in);
        EXPECT_EQ(c.v, p.v);
        EXPECT_EQ(c.h, p.h);
    }
    const ShortRect wide = Make(40000, 20);
    EXPECT_EQ(32767, wide.right);
    // A square centred far off the frame meets nothing of it.
    const ShortRect frame = Make(64, 48);
    const ShortRect square = CenteredAt(Make(32, 32), FromVector2(Vector2(1e9f, 1e9f)));
    const ShortRect cut = Sect(square, frame);
    EXPECT_EQ(0, cut.Width());
    EXPECT_EQ(0, cut.Height());
    EXPECT_EQ(32767, Offset(Make(10, 10), 40000, 0).right);
    // A 40 x 40 square at (60, 30) is cut to the frame's right edge.
    const ShortRect edge = Sect(CenteredAt(Make(40, 40), ShortPoint(30, 60)), frame);
    EXPECT_EQ(40, edge.left);
    EXPECT_EQ(64, edge.right);
    EXPECT_EQ(10, edge.top);
    EXPECT_EQ(48, edge.bottom);
    // A layer of 32 x 16 laid centred on the frame.
    const ShortRect placed = CenterRect(Make(32, 16), frame);
    EXPECT_EQ(16, placed.left);
    EXPECT_EQ(16, placed.top);
    EXPECT_EQ(48, placed.right);
    EXPECT_EQ(32, placed.bottom);
}

TEST(GrainPresetPaths, ProposedNameStaysInTheFolder) {
    struct Case {
        const char* stored;
        const char* proposed;
    } cases[] = {{"", "Current.zgs"},
                 {"Fine.zgs", "Fine.zgs"},
                 {"../../etc/passwd", "passwd"},
                 {"C:\\grain\\Coarse.zgs", "Coarse.zgs"},
                 {"up/..", "Current.zgs"},
                 {"folder/", "Current.zgs"}};
    for (const Case& c : cases) {
        unsigned char stored[256], out[256];
        stored[0] = uint8_t(std::strlen(c.stored));
        std::memcpy(stored + 1, c.stored, stored[0]);
        AEGrainPresetBase::ProposedName(stored, out);
        EXPECT_EQ(c.proposed, std::string(reinterpret_cast<char*>(out + 1), out[0])) << c.stored;
    }
    EXPECT_EQ(
        "/data/zkt/ZKT Presets 3.0 AE/ZKT Match Grain/",
        AEGrainPresetBase::FolderBelow("/data/zkt", "ZKT Presets 3.0 AE/", "ZKT Match Grain"));
}

TEST(GrainFile, BodyLayoutAndRefusals) {
    GrainRecord records[3] = {Flat(), Flat(), Flat()};
    records[1].amplitude[7] = 2.5f;
    HandleStruct* h = nullptr;
    {
        StreamOutHandle<BigEndian> out(h, 8096);
        WriteGrainFile(out, records);
    }
    ASSERT_EQ(kGrainFileBody, GetHandleStructSize(h));
    const uint8_t head[12] = {0x7A, 0x6B, 0x74, 0x47, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(head, h->data, 12));

    GrainRecord read[3] = {Flat(), Flat(), Flat()};
    StreamInPointer<BigEndian> in(h->data, kGrainFileBody);
    EXPECT_TRUE(ReadGrainFile(in, read));
    EXPECT_EQ(2.5f, read[1].amplitude[7]);

    // Version 2 is refused and reads no record.
    std::vector<char> other(h->data, h->data + kGrainFileBody);
    other[7] = 2;
    read[1].amplitude[7] = 0.05f;
    StreamInPointer<BigEndian> v2(other.data(), int32_t(other.size()));
    EXPECT_FALSE(ReadGrainFile(v2, read));
    EXPECT_EQ(0.05f, read[1].amplitude[7]);
    // A body cut inside the second record replaces what it reaches.
    StreamInPointer<BigEndian> cut(h->data, 12 + 1024 + 40);
    EXPECT_FALSE(ReadGrainFile(cut, read));
    EXPECT_EQ(2.5f, read[1].amplitude[7]);
    EXPECT_EQ(0.05f, read[1].amplitude[10]);
    DisposeHandleStruct(h);
}

} // namespace
