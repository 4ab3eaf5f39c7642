// The scatter probe renders one scatter frame from its controls. At time 0
// the flat mode and the distortion give the source back (the distortion
// with the source's alpha at rest); moving frames have no model of their
// own, so each case tells what must differ from the frame at rest.
#include "EffectBench.h"

#include <cstdlib>

namespace {

using namespace effectbench;

constexpr const char* kProbe = "ZKT Scatter Probe";
using At = std::function<Colour(int32_t, int32_t)>;

// Opaque, with every channel running its own way.
InputFrame Picture(int32_t w, int32_t h) {
    return InputFrame{w, h, [](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(11 * x + 40), uint8_t(13 * y + 20),
                                        uint8_t(5 * x + 7 * y + 60)};
                      }};
}

// A disc on a clear ground.
InputFrame Disc(int32_t w, int32_t h) {
    return InputFrame{w, h, [w, h](int32_t x, int32_t y) {
                          const int32_t dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
                          const bool in = dx * dx + dy * dy <= w * w / 2;
                          return Colour{uint8_t(in ? 255 : 0), 255, 255, 255};
                      }};
}

Model Input(const InputFrame& frame) {
    return [frame](int32_t x, int32_t y, int) { return frame.pixel(x, y); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame,
                InputFrame input) {
    EffectCase c;
    c.name = name;
    c.effect = kProbe;
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = std::move(input);
    // Particles land between pixels: the 16-bit build keeps the finer
    // fractions of the weights and the partly covered edges.
    c.deepTolerance = 3;
    c.sampledAgree = true;
    // Clear pixels keep colours that only the 16-bit build's finer
    // coverage leaves behind.
    c.premultipliedAgree = true;
    return c;
}

// The source back, exactly.
EffectCase Rests(const char* name, std::vector<std::string> settings, InputFrame input) {
    EffectCase c = Case(name, std::move(settings), 0, input);
    c.model = Input(input);
    c.deepTolerance = -1;
    c.sampledAgree = false;
    c.premultipliedAgree = false;
    return c;
}

// The distortion at rest resamples by areas, which may take a step off a
// partly clear pixel; the source's alpha comes back exactly.
EffectCase AlphaAtRest() {
    EffectCase c =
        Case("DistortionAtRestKeepsTheSourceAlpha", {"Mode=Distortion"}, 0, Ramp(21, 15));
    const InputFrame in = c.input;
    c.checkFrame = [in](int, int32_t w, int32_t h, const At& at) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                EXPECT_EQ(in.pixel(x, y).alpha, at(x, y).alpha) << x << "," << y;
    };
    return c;
}

// A moving frame differs from the same settings at rest.
EffectCase Moves(const char* name, std::vector<std::string> settings, int32_t frame = 3,
                 InputFrame input = Picture(24, 18)) {
    EffectCase c = Case(name, settings, frame, std::move(input));
    c.references = {OtherThan(settings, 0)};
    return c;
}

EffectCase Direction(const char* name, const char* direction) {
    return Moves(name, {std::string("Direction=") + direction});
}

EffectCase DepthMode(const char* name, const char* mode) {
    return Moves(name, {std::string("Mode=") + mode, "Spin Z=40", "Spin X=20"}, 2);
}

// Channels 8 keeps the drawn alpha, red and green and takes blue from the
// source; channels 1 keeps only the drawn alpha.
EffectCase ColourFromTheSource(const char* name, const char* channels, bool colours) {
    EffectCase c = Moves(name, {channels});
    const InputFrame in = c.input;
    c.checkFrame = [in, colours](int, int32_t w, int32_t h, const At& at) {
        bool clear = false;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const Colour p = at(x, y), s = in.pixel(x, y);
                if (!colours) {
                    EXPECT_EQ(s.red, p.red) << x << "," << y;
                    EXPECT_EQ(s.green, p.green) << x << "," << y;
                }
                EXPECT_EQ(s.blue, p.blue) << x << "," << y;
                clear = clear || p.alpha == 0;
            }
        EXPECT_TRUE(clear) << "the particles moved apart";
    };
    return c;
}

// Particles that have started (speed 0: they stay where they are) are cut
// by the disc: the corners of every particle are clear.
EffectCase CutByShapes() {
    EffectCase c =
        Case("AShapeLayerCutsTheParticles", {"Speed=0", "Particles=12"}, 2, Picture(24, 18));
    c.layers.emplace_back("Shapes", Disc(16, 16));
    c.checkFrame = [](int, int32_t w, int32_t h, const At& at) {
        int32_t clear = 0, opaque = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                clear += at(x, y).alpha < 64;
                opaque += at(x, y).alpha > 192;
            }
        EXPECT_GT(clear, w * h / 20);
        EXPECT_GT(opaque, w * h / 4);
    };
    return c;
}

// Without shapes the same frame is whole.
EffectCase WholeWithoutShapes() {
    EffectCase c =
        Case("WithoutShapesNothingIsCut", {"Speed=0", "Particles=12"}, 2, Picture(24, 18));
    c.checkFrame = [](int, int32_t w, int32_t h, const At& at) {
        for (int32_t y = 0; y + 1 < h; ++y)
            for (int32_t x = 0; x + 1 < w; ++x)
                EXPECT_EQ(255, at(x, y).alpha) << x << "," << y;
    };
    return c;
}

// The brightness layer delays the particles; with Reverse Order a second
// render of the same instance gives the same frame as the first.
EffectCase BrightnessTwice() {
    EffectCase c = Case("ReverseOrderedBrightnessRendersTwiceAlike",
                        {"Reverse Order=1", "Direction=Fixed Angle"}, 3, Picture(24, 18));
    c.layers.emplace_back("Brightness", Picture(12, 9));
    c.leadIn = {3};
    c.references = {SameAs(c.settings, 3), OtherThan({"Direction=Fixed Angle"}, 3)};
    return c;
}

// A 1 x 1 source turned in depth: a quad of a few pixels whose pieces the
// 8-bit build weighs each a step short.
EffectCase OnePixel() {
    EffectCase c = Case("OnePixelInDepth", {"Mode=Depth", "Spin Z=40"}, 2, Picture(1, 1));
    c.deepTolerance = 8;
    c.checkFrame = [](int, int32_t w, int32_t h, const At& at) {
        ASSERT_EQ(1, w * h);
        EXPECT_GT(at(0, 0).alpha, 0);
    };
    return c;
}

const EffectCase kCases[] = {
    Rests("FlatAtRestGivesTheSourceBack", {"Mode=Flat"}, Ramp(21, 15)),
    Rests("DistortionAtRestIsTheIdentity", {"Mode=Distortion"}, Picture(21, 15)),
    AlphaAtRest(),
    Rests("OnePixelAtRest", {"Mode=Flat"}, Ramp(1, 1)),
    Rests("OnePixelDistortedAtRest", {"Mode=Distortion"}, Picture(1, 1)),
    Rests("OddSizeAtRest", {"Mode=Flat", "Particles=7"}, Ramp(7, 5)),
    Direction("RandomDirections", "Random"),
    Direction("FixedAngle", "Fixed Angle"),
    Direction("TowardTheCentre", "To Centre"),
    Direction("AwayFromTheCentre", "From Centre"),
    Direction("SpiralIn", "Spiral In"),
    Direction("SpiralOut", "Spiral Out"),
    Moves("StillUnderGravity", {"Direction=Fixed Angle", "Speed=0", "Gravity=4000"}),
    Moves("DistortionMoves", {"Mode=Distortion", "Speed=300"}, 2),
    DepthMode("Depth", "Depth"),
    DepthMode("FourSets", "Four Sets"),
    DepthMode("TriangleGrid", "Triangle Grid"),
    DepthMode("RandomGrid", "Random Grid"),
    DepthMode("SpiralGrid", "Spiral Grid"),
    DepthMode("DiamondGrid", "Diamond Grid"),
    DepthMode("DepthEight", "Depth 8"),
    DepthMode("DepthNine", "Depth 9"),
    Moves("JitteredOddSize", {"Jitter=1", "Seed=7"}, 3, Picture(13, 9)),
    OnePixel(),
    Moves("HalfOpaque", {"Opacity=50"}),
    Moves("StartedFromTheSource", {"Start From Source=1"}),
    ColourFromTheSource("ChannelsEightTakeBlueFromTheSource", "Channels=8", true),
    ColourFromTheSource("ChannelsOneKeepOnlyTheDrawnAlpha", "Channels=1", false),
    CutByShapes(),
    WholeWithoutShapes(),
    BrightnessTwice(),
};

ZKT_EFFECT_CASES(ScatterProbe, kCases);

} // namespace
