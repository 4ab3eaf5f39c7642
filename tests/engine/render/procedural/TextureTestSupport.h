// What the texture renderer tests share: the frame's inputs, the sample
// point worked in double, and pixel helpers.
#pragma once

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "foundation/ChannelMath.h"
#include "foundation/PixTypes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace texture_test {

using namespace zkt;

constexpr double kMax = kEngineChannelMax;
constexpr double kPi = 3.14159265358979323846;

class FieldHost : public TestHost {
public:
    SInt32 fFormat = ZKT_FOURCC('F', 'r', 'a', 'm');
    bool fAsFrames = false;
    SInt32 GetVideoFormat() override { return fFormat; }
    bool GetRenderFieldsAsFrames() override { return fAsFrames; }
};

// The shared inputs of a texture effect.
inline void SetFrame(StoredKeyFrame& k, float offX, float offY, float z, float sx, float sy,
                     float rot) {
    k.fValues[0x07D10001] = offX;
    k.fValues[0x07D10002] = offY;
    k.fValues[0x07D10003] = z;
    k.fValues[0x07D10004] = sx;
    k.fValues[0x07D10005] = sy;
    k.fValues[0x07D10006] = rot;
}

// The sample point of pixel (row, col) of a frame of lines lines (rows
// counted in the frame, fields drawing every second one).
struct Point {
    double x, y;   // the sample point
    double px, py; // the rotated texture position
};
inline Point SamplePoint(StoredKeyFrame& k, int width, int lines, int row, int col, double fx,
                         double fy) {
    const double offX = k.fValues[0x07D10001].GetFloat(), offY = k.fValues[0x07D10002].GetFloat();
    const double theta = k.fValues[0x07D10006].GetFloat() * kPi / 180;
    const double u = -offX * width / lines + double(col) / lines;
    const double v = -offY + double(row) / lines;
    const double px = std::cos(theta) * u + std::sin(theta) * v;
    const double py = -std::sin(theta) * u + std::cos(theta) * v;
    return {px * fx + 0.5, py * fy + 0.5, px, py};
}

// A pixel as its four channels, for comparisons.
inline std::vector<int> Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

inline float Clamp01(double v) {
    return float(std::min(std::max(v, 0.0), 1.0));
}
inline int Quantise(double v) {
    return int(v * kMax);
}

// A colour parameter's channel in the build, as 0..1.
inline double Fraction(UInt8 c) {
    return double(EnginePixel(Pix32(255, c, c, c)).red) / kMax;
}

} // namespace texture_test
