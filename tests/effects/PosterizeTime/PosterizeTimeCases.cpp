// Posterize Time through its real plug-in files over a layer whose frames
// differ: the frame each output frame holds (by the frames checked out),
// the time mix modes around a change of frame, the mix with the source,
// frames before 0, the apply modes left at "Normal", the maker's host and
// the host's refusals, over a poisoned output.
#include "EffectBench.h"

#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kInput = 0;

Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    return Colour{255, uint8_t(20 * frame), uint8_t(30 * x + 7 * y), uint8_t(255 - 20 * frame)};
}

InputFrame Moving() {
    InputFrame in;
    in.width = 4;
    in.height = 2;
    in.atFrame = FrameColour;
    return in;
}

Model Frame(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Posterize Time";
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = Moving();
    c.duration = 30;
    c.poison = true;
    return c;
}

EffectCase Holds(const char* name, std::vector<std::string> settings, int32_t frame, int32_t held) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Frame(held);
    c.checkouts = {{{kInput, held}}};
    return c;
}

EffectCase Source(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = Frame(frame);
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase Dissolve() {
    // Separation 4, frame 2: frame 4 laid over the held frame 0 at half.
    EffectCase c = Case("DissolveWithoutWidthMixesHalfAndHalfMidSegment",
                        {"Frame Separation=4", "Time Mix Mode=Dissolve", "Time Width=0"}, 2);
    c.model = [](int32_t x, int32_t y, int) {
        const Colour a = FrameColour(x, y, 0), b = FrameColour(x, y, 4);
        auto mix = [](int s, int t) { return uint8_t(s + (t - s) * 128 / 256); };
        return Colour{255, mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
    };
    c.checkouts = {{{kInput, 0}, {kInput, 4}}};
    c.tolerance = 1;
    return c;
}

EffectCase DissolveWithoutTheOtherFrame() {
    // The other frame has no pixels: it is laid over as transparent.
    EffectCase c = Holds("ADissolveFrameWithoutPixelsLeavesTheHeldFrame",
                         {"Frame Separation=4", "Time Mix Mode=Dissolve", "Time Width=0"}, 2, 0);
    c.withoutPixels = {{kInput, 4}};
    c.checkouts = {{{kInput, 0}, {kInput, 4}}};
    return c;
}

EffectCase Transparency() {
    EffectCase c = Case("TransparencyScalesAlphaToZeroOutsideTheHoldZone",
                        {"Frame Separation=4", "Time Mix Mode=Transparency", "Time Width=50"}, 2);
    // Frame 0's colours kept.
    c.pixels = {{0, 0, Colour{0, 0, 0, 255}}, {3, 1, Colour{0, 0, 97, 255}}};
    c.checkouts = {{{kInput, 0}}};
    return c;
}

EffectCase BeforeZero() {
    EffectCase c = Holds("AFrameBeforeZeroHoldsFrameZero", {"Time Mix Mode=Off"}, 0, 0);
    c.hostTime = -100;
    return c;
}

EffectCase MakerHostWithoutALayer() {
    // The maker's own host hands the layer through "Input Layer".
    EffectCase c = Case("UnderTheMakersHostWithoutALayerNothingIsDrawn", {}, 3);
    c.makerHost = true;
    InputFrame none = Moving();
    none.firstFrame = 1;
    none.lastFrame = 0;
    c.layers = {{"Input Layer", none}};
    c.untouched = true;
    return c;
}

EffectCase Refused() {
    EffectCase c = Case("ARefusedHeldFrameEndsWithTheHostsAnswer", {}, 3);
    c.refused = {{kInput, 2}};
    c.checkouts = {{{kInput, 2}}};
    c.status = zkthost::kHostRefused;
    c.untouched = true;
    return c;
}

const EffectCase kCases[] = {
    Holds("DefaultsHoldFrameZeroAtOne", {}, 1, 0),
    Holds("DefaultsShowEverySecondFrameTwice", {}, 3, 2),
    Holds("DefaultsHoldFrameFour", {}, 4, 4),
    Holds("Separation3LockedAtFrame2", {"Frame Separation=3"}, 2, 3),
    Holds("Separation3LockedAtFrame4", {"Frame Separation=3"}, 4, 3),
    Holds("Separation3LockedAtFrame5", {"Frame Separation=3"}, 5, 6),
    Holds("Separation2Point5UnlockedAtFrame2", {"Frame Separation=2.5", "Lock to Whole Numbers=0"},
          2, 3),
    Holds("Separation2Point5UnlockedAtFrame4", {"Frame Separation=2.5", "Lock to Whole Numbers=0"},
          4, 5),
    Holds("ApplyMixZeroWithNormalModesWritesTheHeldFrame", {"Apply Mix=0"}, 3, 2),
    Holds("OffShowsTheHeldFrameUnmixed",
          {"Frame Separation=4", "Time Mix Mode=Off", "Time Width=0", "Time Falloff=0"}, 2, 0),
    Dissolve(),
    DissolveWithoutTheOtherFrame(),
    Source("OriginalWithoutFalloffShowsTheSourceOutsideTheHoldZones",
           {"Frame Separation=4", "Time Width=50"}, 2),
    Source("MixWithOriginal100CopiesTheSource", {"Mix with Original=100"}, 3),
    Transparency(),
    BeforeZero(),
    MakerHostWithoutALayer(),
    Refused(),
};

ZKT_EFFECT_CASES(PosterizeTime, kCases);

} // namespace
