// The 2-D real FFT wrapper: the round trip, the scale of a constant image,
// the half-spectrum layout of odd widths, the kept plans of an unchanged
// total size, the recovery after a failed allocation, the chunked passes and
// the plans kept for every object of a size.
#include "FFT2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

void FillRamp(FFT2D& fft) {
    const FFT2D::RealBuffer2D& real = fft.GetRealBuffer();
    for (int32_t y = 0; y < real.rows; ++y)
        for (int32_t x = 0; x < real.columns; ++x)
            real.data[y * real.columns + x] = float((x * 7 + y * 13) % 17) - 3.5f;
}

TEST(FFT2D, ForwardThenInverseReturnsTheInput) {
    for (auto size : {std::pair<int, int>{16, 8}, {9, 5}, {1, 1}, {33, 2}}) {
        FFT2D fft;
        fft.SetSize(size.first, size.second, 0, 0);
        FillRamp(fft);
        const FFT2D::RealBuffer2D& real = fft.GetRealBuffer();
        const std::vector<float> input(real.data, real.data + real.columns * real.rows);
        fft.Forward();
        fft.Inverse();
        for (size_t i = 0; i < input.size(); ++i)
            EXPECT_NEAR(input[i], real.data[i], 1e-4f) << size.first << "x" << size.second;
        // A second round on the same plans.
        FillRamp(fft);
        fft.Forward();
        fft.Inverse();
        for (size_t i = 0; i < input.size(); ++i)
            EXPECT_NEAR(input[i], real.data[i], 1e-4f);
    }
}

TEST(FFT2D, ConstantImageHasOneScaledValueAtTheOrigin) {
    FFT2D fft;
    fft.SetSize(12, 6, 0, 0);
    const FFT2D::RealBuffer2D& real = fft.GetRealBuffer();
    for (int32_t i = 0; i < real.columns * real.rows; ++i)
        real.data[i] = 0.25f;
    fft.Forward();
    const FFT2D::ComplexBuffer2D& spectrum = fft.GetComplexBuffer();
    ASSERT_EQ(7, spectrum.columns);
    ASSERT_EQ(6, spectrum.rows);
    EXPECT_NEAR(0.25f * std::sqrt(72.0f), spectrum.data[0][0], 1e-5f);
    EXPECT_NEAR(0.0f, spectrum.data[0][1], 1e-6f);
    for (int32_t i = 1; i < spectrum.columns * spectrum.rows; ++i) {
        EXPECT_NEAR(0.0f, spectrum.data[i][0], 1e-5f) << i;
        EXPECT_NEAR(0.0f, spectrum.data[i][1], 1e-5f) << i;
    }
}

TEST(FFT2D, OddWidthGivesHalfPlusOneColumns) {
    FFT2D fft;
    fft.SetSize(9, 4, 0, 0);
    EXPECT_EQ(9, fft.GetRealBuffer().columns);
    EXPECT_EQ(5, fft.GetComplexBuffer().columns);
    EXPECT_EQ(4, fft.GetComplexBuffer().rows);
}

TEST(FFT2D, SameTotalSizeKeepsBuffersAndRecordsPadding) {
    FFT2D fft;
    fft.SetSize(100, 50, 0, 0);
    FillRamp(fft);
    fft.Forward();
    const float* real = fft.GetRealBuffer().data;
    const fftwf_complex* spectrum = fft.GetComplexBuffer().data;
    fft.SetSize(96, 50, 4, 0);
    EXPECT_EQ(4, fft.GetPadX());
    EXPECT_EQ(0, fft.GetPadY());
    EXPECT_EQ(real, fft.GetRealBuffer().data);
    EXPECT_EQ(spectrum, fft.GetComplexBuffer().data);
    EXPECT_EQ(100, fft.GetWidth());
    // Another total size allocates afresh.
    fft.SetSize(96, 50, 0, 0);
    EXPECT_EQ(96, fft.GetRealBuffer().columns);
    EXPECT_EQ(49, fft.GetComplexBuffer().columns);
}

TEST(FFT2D, FailedAllocationThrowsFourAndTheNextSetSizeAllocatesAgain) {
    FFT2D fft;
    fft.SetSize(8, 8, 0, 0);
    for (auto size : {std::pair<int, int>{0x7FFFFFFF, 0x7FFFFFFF}, {0, 8}, {-4, 8}}) {
        try {
            fft.SetSize(size.first, size.second, 0, 0);
            ADD_FAILURE() << "no failure for " << size.first << "x" << size.second;
        } catch (long code) {
            EXPECT_EQ(4, code);
        }
        EXPECT_EQ(nullptr, fft.GetRealBuffer().data);
        EXPECT_EQ(nullptr, fft.GetComplexBuffer().data);
        EXPECT_EQ(0, fft.GetWidth());
        // Nothing is held: the transforms do nothing.
        fft.Forward();
        fft.Inverse();
    }
    fft.SetSize(8, 8, 0, 0);
    ASSERT_NE(nullptr, fft.GetRealBuffer().data);
    FillRamp(fft);
    const float first = fft.GetRealBuffer().data[1];
    fft.Forward();
    fft.Inverse();
    EXPECT_NEAR(first, fft.GetRealBuffer().data[1], 1e-4f);
}

// The chunks run in any order and on several threads at once, and give the
// bits of
// the whole-frame plans; a size whose chunk plans are not the frame plan's
// is refused rather than computed otherwise.
TEST(FFT2D, ChunkedPassesGiveTheWholeFrameBits) {
    for (auto size : {std::pair<int, int>{1984, 1144}, {1920, 1080}, {240, 500}, {160, 128}}) {
        FFT2D whole, chunked;
        whole.SetSize(size.first, size.second, 0, 0);
        chunked.SetSize(size.first, size.second, 0, 0);
        FillRamp(whole);
        FillRamp(chunked);
        if (!chunked.PrepareChunks()) {
            EXPECT_EQ(160, size.first) << "HD frames are cut";
            continue;
        }
        const FFT2D::ComplexBuffer2D& a = whole.GetComplexBuffer();
        const FFT2D::ComplexBuffer2D& b = chunked.GetComplexBuffer();
        const size_t cells = size_t(a.columns) * size_t(a.rows);
        whole.Forward();
        // Four threads take the chunks of each pass in turn, as workers do.
        auto threaded = [&chunked](int32_t count, void (FFT2D::*pass)(int32_t)) {
            std::vector<std::thread> threads;
            for (int32_t t = 0; t < 4; ++t)
                threads.emplace_back([&chunked, count, pass, t] {
                    for (int32_t i = count - 1 - t; i >= 0; i -= 4)
                        (chunked.*pass)(i);
                });
            for (std::thread& thread : threads)
                thread.join();
        };
        threaded(chunked.RowChunks(), &FFT2D::ForwardRowChunk);
        threaded(chunked.ColumnChunks(), &FFT2D::ForwardColumnChunk);
        chunked.ScaleRows(false, 0, 2);
        chunked.ScaleRows(false, 3, chunked.GetHeight() - 1);
        EXPECT_EQ(0, std::memcmp(a.data, b.data, cells * sizeof(fftwf_complex)))
            << size.first << "x" << size.second;

        const FFT2D::RealBuffer2D& ra = whole.GetRealBuffer();
        const FFT2D::RealBuffer2D& rb = chunked.GetRealBuffer();
        whole.Inverse();
        threaded(chunked.ColumnChunks(), &FFT2D::InverseColumnChunk);
        threaded(chunked.RowChunks(), &FFT2D::InverseRowChunk);
        chunked.ScaleRows(true, 0, chunked.GetHeight() - 1);
        EXPECT_EQ(0, std::memcmp(ra.data, rb.data, size_t(ra.columns) * ra.rows * sizeof(float)))
            << size.first << "x" << size.second;
    }
}

// Plans are kept per size and shared: an object of a size seen before runs
// the plans its predecessor made, after that one is gone, on its own
// buffers, to the same bits.
TEST(FFT2D, AnotherObjectOfTheSizeRunsTheKeptPlansToTheSameBits) {
    for (int round = 0; round < 2; ++round) {
        auto first = std::make_unique<FFT2D>();
        first->SetSize(1920, 1080, 0, 0);
        FillRamp(*first);
        ASSERT_TRUE(first->PrepareChunks());
        first->Forward();
        const FFT2D::ComplexBuffer2D& c = first->GetComplexBuffer();
        const float* values = &c.data[0][0];
        const std::vector<float> made(values, values + size_t(c.columns) * c.rows * 2);
        first.reset();

        FFT2D second;
        second.SetSize(1920, 1080, 0, 0);
        FillRamp(second);
        ASSERT_TRUE(second.PrepareChunks());
        for (int32_t i = 0; i < second.RowChunks(); ++i)
            second.ForwardRowChunk(i);
        for (int32_t i = 0; i < second.ColumnChunks(); ++i)
            second.ForwardColumnChunk(i);
        second.ScaleRows(false, 0, second.GetHeight() - 1);
        const FFT2D::ComplexBuffer2D& d = second.GetComplexBuffer();
        EXPECT_EQ(0, std::memcmp(made.data(), &d.data[0][0], made.size() * sizeof(float)));
        second.Inverse();
        FFT2D third;
        third.SetSize(1900, 1070, 20, 10);
        FillRamp(third);
        third.Forward();
        EXPECT_EQ(0, std::memcmp(made.data(), &third.GetComplexBuffer().data[0][0],
                                 made.size() * sizeof(float)));
    }
}

} // namespace
