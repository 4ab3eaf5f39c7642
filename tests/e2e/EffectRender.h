// The e2e tests' form of one frame (OneFrame.h): the input painted from a
// pixel function, the host's downsampling, and the output's width kept to
// read alpha back.
#pragma once

#include "OneFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace effectrender {

using oneframe::Ab8;
using oneframe::Aex;

inline const std::string kFolder = ZKT_DELIVERABLE_DIR;

// An 8-bit pixel: alpha, red, green, blue.
using Pixel8 = std::function<std::vector<uint8_t>(int32_t x, int32_t y)>;

// Every channel differs across the frame.
inline std::vector<uint8_t> Pattern(int32_t x, int32_t y) {
    return {uint8_t(255 - 9 * y), uint8_t(21 * x), uint8_t(40 * y + 3), uint8_t(200 - 11 * x)};
}

struct Outcome {
    PF_Err status = 0;
    std::string message;
    std::vector<uint8_t> bytes;
    std::vector<zkthost::CallRecord> calls;
    std::vector<int32_t> ids;
    int32_t width = 0;

    // The alpha of an 8-bit frame's pixel.
    int Alpha(int32_t x, int32_t y) const { return bytes[(size_t(y) * size_t(width) + x) * 4]; }
};

struct Frame {
    Pixel8 pixel = Pattern;
    int32_t width = 12;
    int32_t height = 6;
    // The parameter whose check-out the host refuses; -1 none.
    int32_t refuse = -1;
    // Progress reports before the user aborts; -1 never.
    int32_t abortAfter = -1;
    // The host's downsampling, 1/n both ways.
    uint32_t downsample = 1;
    int32_t quality = PF_Quality_HI;
};

// The 8-bit input frame's bytes, as the effect receives them.
inline std::vector<uint8_t> SourceBytes(const Frame& frame = Frame()) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            const std::vector<uint8_t> p = frame.pixel(x, y);
            out.insert(out.end(), p.begin(), p.begin() + 4);
        }
    return out;
}

inline Outcome Render(const std::string& path, const std::vector<std::string>& settings, bool deep,
                      const Frame& frame = Frame()) {
    oneframe::Request r;
    r.path = path;
    r.settings = settings;
    r.deep = deep;
    r.width = frame.width;
    r.height = frame.height;
    r.paint = [&frame](int32_t x, int32_t y, uint8_t v[4]) {
        const std::vector<uint8_t> p = frame.pixel(x, y);
        std::copy(p.begin(), p.begin() + 4, v);
    };
    r.refuse = frame.refuse;
    r.abortAfter = frame.abortAfter;
    r.downsample = frame.downsample;
    r.quality = frame.quality;
    const oneframe::Outcome f = oneframe::Render(r);
    return Outcome{
        f.status,
        f.message,
        f.bytes,
        f.calls,
        f.Ids(),
        std::max<int32_t>(1, frame.width / int32_t(std::max<uint32_t>(frame.downsample, 1)))};
}

// The 8-bit build loaded by itself renders what the gasket hands it (no
// warning that the 16-bit build drew the frame itself), and the frame
// changed (the output held 0x5A bytes before).
inline void ExpectTwinRendersAsTheGasket(const char* file,
                                         const std::vector<std::string>& settings) {
    const Outcome direct = Render(Ab8(file), settings, false);
    const Outcome gasket = Render(Aex(file), settings, false);
    ASSERT_EQ(0, direct.status) << direct.message;
    ASSERT_EQ(0, gasket.status) << gasket.message;
    EXPECT_EQ(std::string::npos, gasket.message.find("8-bit optimization library"))
        << gasket.message;
    EXPECT_EQ(direct.bytes, gasket.bytes);
    EXPECT_NE(std::vector<uint8_t>(direct.bytes.size(), 0x5A), direct.bytes);
}

} // namespace effectrender
