// The Wire Remover end to end on a 12 x 8 frame with a bright wire along
// row 4 over rows that brighten linearly downward: "Cover" restores the
// ramp, "Mask" cuts the wire out, "Preview Area" tints it red, "Clone"
// copies the border column of an offset past the frame or another frame
// of the clip by "Clone Time Offset", and the copies (mix above 99.95 %,
// width 0, equal end points, a clone frame outside the clip) keep the
// source. Noise stays 0: the grain draws from an unseeded generator.
#include "EffectBench.h"

#include <string>
#include <vector>

namespace {

using namespace effectbench;

const char* const kWire = "ZKT WireRemover";
constexpr int32_t kW = 12, kH = 8;

uint8_t RampAt(int32_t x, int32_t y) {
    return uint8_t(40 + 20 * y + x);
}
// The ramp, with the wire at row 4.
Colour Wired(int32_t x, int32_t y) {
    if (y == 4)
        return Colour{255, 250, 250, 250};
    const uint8_t v = RampAt(x, y);
    return Colour{255, v, uint8_t(v / 2), uint8_t(255 - v)};
}
Colour Ramp(int32_t x, int32_t y) {
    const uint8_t v = RampAt(x, y);
    return Colour{255, v, uint8_t(v / 2), uint8_t(255 - v)};
}
const InputFrame kFrame{kW, kH, Wired};

// A wire across the whole frame (its ends past the borders), Width 2:
// rows 2 to 5 are scanned, rows 2 and 6 lie on the rectangle's sides.
const std::vector<std::string> kAcross = {"End Point 1=-5,4", "End Point 2=16,4", "Width=2",
                                          "Feathering=0"};
std::vector<std::string> Across(std::vector<std::string> more) {
    more.insert(more.begin(), kAcross.begin(), kAcross.end());
    return more;
}

bool Covered(int32_t y) {
    return y >= 2 && y <= 5;
}

EffectCase Whole(const char* name, std::vector<std::string> settings, Model model,
                 int tolerance = 0) {
    EffectCase c{name, kWire, std::move(settings), 0, kFrame};
    c.model = std::move(model);
    c.tolerance = tolerance;
    return c;
}

Colour Source(int32_t x, int32_t y, int) {
    return Wired(x, y);
}

// Frames of one grey each: 30 + 40 x frame.
InputFrame ByFrame(int32_t lastFrame) {
    InputFrame in{kW, kH, nullptr, [](int32_t, int32_t, int32_t f) {
                      const uint8_t g = uint8_t(30 + 40 * f);
                      return Colour{255, g, g, g};
                  }};
    in.lastFrame = lastFrame;
    return in;
}

EffectCase TimeOffset(const char* name, const char* offset, int32_t clonedFrame,
                      int32_t lastFrame = 100) {
    EffectCase c{name, kWire, Across({"Method=Clone", std::string("Clone Time Offset=") + offset}),
                 2, ByFrame(lastFrame)};
    const uint8_t g = uint8_t(30 + 40 * clonedFrame);
    c.pixels = {{5, 4, Colour{255, g, g, g}},
                {5, 3, Colour{255, g, g, g}},
                {5, 7, Colour{255, 110, 110, 110}}};
    return c;
}

// Nothing is checked out and no progress reported, even for "Clone".
EffectCase CopiesWithoutCheckout() {
    EffectCase c = Whole("MixAboveTheThresholdCopiesTheSource",
                         Across({"Method=Clone", "Mix with Original=100"}), Source);
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        // The shell's own calls (the chooser's matte layer) aside.
        for (const zkthost::CallRecord& call : calls) {
            EXPECT_FALSE(call.kind == zkthost::CallRecord::Checkout && call.index == 0);
            EXPECT_FALSE(call.kind == zkthost::CallRecord::Progress && call.time != 0);
        }
    };
    return c;
}

// At low quality the edge colours are single pixel reads: on whole pixel
// feet the same ramp.
EffectCase LowQualityCover() {
    EffectCase c = Whole(
        "LowQualityCoverReadsTheEdgePixels", Across({}),
        [](int32_t x, int32_t y, int) { return Ramp(x, y); }, 1);
    c.quality = PF_Quality_LO;
    return c;
}

const EffectCase kCases[] = {
    LowQualityCover(),
    // The rectangle's rows take the colour across it: the ramp again.
    Whole(
        "CoverRestoresTheRampUnderTheWire", Across({}),
        [](int32_t x, int32_t y, int) { return Ramp(x, y); }, 1),
    Whole("MaskCutsTheRectangleOut", Across({"Method=Mask"}),
          [](int32_t x, int32_t y, int) {
              return Covered(y) ? Colour{0, 0, 0, 0} : Wired(x, y);
          }),
    // Under a tenth (0.1 itself reaches the host a hair above), the border
    // row at distance 0 goes in full as well.
    Whole("FeatheringUnderATenthReplacesTheBorderToo", Across({"Method=Mask", "Feathering=0.09"}),
          [](int32_t x, int32_t y, int) {
              return Covered(y) ? Colour{0, 0, 0, 0} : Wired(x, y);
          }),
    // Feathering 4 over a half width of 2: the border keeps its value, a
    // pixel in takes a quarter of the mask, the wire's row a half.
    Whole(
        "FeatheringFourFadesTheMaskInward", Across({"Method=Mask", "Feathering=4"}),
        [](int32_t x, int32_t y, int) {
            Colour c = Wired(x, y);
            if (y == 3 || y == 5)
                c.alpha = 191;
            else if (y == 4)
                c.alpha = 127;
            return c;
        },
        2),
    Whole("PreviewAreaTintsItRedWhateverTheMethod", Across({"Method=Mask", "View=Preview Area"}),
          [](int32_t x, int32_t y, int) {
              return Covered(y) ? Colour{255, 255, 0, 0} : Wired(x, y);
          }),
    // A clone centre far right of the frame repeats its last column.
    Whole("CloneFromPastTheFrameRepeatsTheBorder",
          Across({"Method=Clone", "Center Relative=0", "Clone Center=500,4"}),
          [](int32_t x, int32_t y, int) { return Covered(y) ? Wired(kW - 1, y) : Wired(x, y); }),
    CopiesWithoutCheckout(),
    Whole("WidthZeroCopiesTheSource", {"End Point 1=-5,4", "End Point 2=16,4", "Width=0"}, Source),
    Whole("EqualEndPointsCopyTheSource", {"End Point 1=6,4", "End Point 2=6,4"}, Source),
    // Half the processed frame over the source.
    Whole(
        "MixWithOriginalHalfWay", Across({"Method=Mask", "Mix with Original=50"}),
        [](int32_t x, int32_t y, int) {
            return Covered(y) ? Colour{128, Wired(x, y).red, Wired(x, y).green, Wired(x, y).blue}
                              : Wired(x, y);
        },
        1),
    TimeOffset("CloneTimeOffsetHalfClonesTheNextFrame", "0.5", 3),
    TimeOffset("CloneTimeOffsetMinusHalfClonesThePreviousFrame", "-0.5", 1),
    TimeOffset("CloneTimeOffsetJustUnderHalfClonesThisFrame", "0.49", 2),
    TimeOffset("ACloneFrameOutsideTheClipKeepsTheSource", "1", 2, 2),
};
ZKT_EFFECT_CASES(WireRemover, kCases);

} // namespace
