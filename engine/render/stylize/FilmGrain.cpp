#include "FilmGrain.h"

#include "foundation/CongruentialJump.h"
#include "foundation/FloatToInt.h"
#include "image/ProcessMap.h"
#include "jobs/BandedRows.h"
#include "render/filters/SpreadBlur.h"
#include "zktport/CRandom.h"

#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

UInt8 Clamp255(SInt32 v) {
    return UInt8(v <= 0 ? 0 : v >= 255 ? 255 : v);
}

// The base's keyframe when the settings block answers: never read.
class NoKeyFrame : public BaseKeyFrame {
public:
    ParameterValue GetParamValue(uint32_t) override { return ParameterValue(); }
};

BaseKeyFrame& KeyFrameOrNone(KeyFrame* keyFrame) {
    // Holds nothing, so one serves every thread (a thread_local one would
    // keep the engine loaded while its thread lives).
    static NoKeyFrame none;
    if (keyFrame)
        return *keyFrame;
    return none;
}

// One row of the grain laid on the destination's channel (all three when
// monochromatic).
void GrainRow(EnginePixel* p, const SInt32* g, SInt32 width, int channel, bool monochromatic) {
    for (SInt32 x = 0; x < width; ++x, ++p) {
        const SInt32 d = g[x] - 128;
        if (monochromatic) {
            p->red = Clamp255(p->red + d);
            p->green = Clamp255(p->green + d);
            p->blue = Clamp255(p->blue + d);
        } else {
            UInt8& c = channel == 0 ? p->red : channel == 1 ? p->green : p->blue;
            c = Clamp255(c + 2 * d);
        }
    }
}

// The C runtime's draws: 0 .. kDraws - 1.
constexpr SInt32 kDraws = 32768;

// width draws from state on, each's value to its pixel: the row as four
// stretches, each a stream of its own jumped to its start, taken a step
// each in turn so that no stream waits for its own last step.
void NoiseRow(SInt32* row, SInt32 width, uint32_t state, const SInt32* byDraw) {
    constexpr SInt32 kStreams = 4;
    const SInt32 stretch = width / kStreams;
    CRandStream streams[kStreams] = {CRandStream(state), CRandStream(JumpAhead(state, stretch)),
                                     CRandStream(JumpAhead(state, 2 * uint64_t(stretch))),
                                     CRandStream(JumpAhead(state, 3 * uint64_t(stretch)))};
    for (SInt32 c = 0; c < stretch; ++c)
        for (SInt32 k = 0; k < kStreams; ++k)
            row[k * stretch + c] = byDraw[streams[k].Next()];
    CRandStream rest(JumpAhead(state, kStreams * uint64_t(stretch)));
    for (SInt32 c = kStreams * stretch; c < width; ++c)
        row[c] = byDraw[rest.Next()];
}

} // namespace

FilmGrain::FilmGrain(Host* host, KeyFrame* keyFrame, long frameIndex, const PixWorld* source,
                     PixWorld* destination)
    : BaseRenderer(host, KeyFrameOrNone(keyFrame)), fSource(source), fDestination(destination),
      fKeyFrame(keyFrame), fFrameIndex(frameIndex) {}

float FilmGrain::GetAmount(short channel) const {
    if (channel < 0 || channel > 2)
        return 0;
    return fKeyFrame ? fKeyFrame->GetParamValue(kAmountID + channel).GetFloat()
                     : fSettings.amount[channel];
}

float FilmGrain::GetGrainSize(short channel) const {
    if (channel < 0 || channel > 2)
        return 0;
    return fKeyFrame ? fKeyFrame->GetParamValue(kGrainSizeID + channel).GetFloat()
                     : fSettings.grainSize[channel];
}

float FilmGrain::SeedOffset() const {
    return fKeyFrame ? fKeyFrame->GetParamValue(kSeedOffsetID).GetFloat() : fSettings.seedOffset;
}

bool FilmGrain::Monochromatic() const {
    return fKeyFrame ? fKeyFrame->GetParamValue(kMonochromaticID).GetLong() == 1
                     : fSettings.monochromatic;
}

long FilmGrain::BlurMode() const {
    const long mode =
        fKeyFrame ? fKeyFrame->GetParamValue(kBlurModeID).GetLong() : fSettings.blurMode;
    // Outside the modes: the effect's own map blur.
    return mode < 0 || mode > kFilmGrainPyramid ? kFilmGrainMapBlur : mode;
}

float FilmGrain::GrainRadius(float grainSize, long sourceWidth) {
    const float s = grainSize / 4.0f;
    const float r = std::pow(s, 1.2f) + s * 2.0f;
    return float(sourceWidth) / 1280.0f * r;
}

UInt32 FilmGrain::ChannelSeed(int channel, long frameIndex, float seedOffset) {
    const double sum = double(frameIndex) + double(seedOffset) + 1000.0 * (channel + 1);
    return UInt32(UInt64(TruncToSInt64(sum)));
}

SInt32 FilmGrain::NoiseValue(int draw, float amount) {
    SInt32 n = TruncToSInt32(amount);
    if (n < 1)
        n = 1;
    return TruncToSInt32(double(draw % n) - double(amount) / 2.0) + 128;
}

bool FilmGrain::Smooth(ProcessMap& noise, ProcessMap& grain, float radius, bool fields) {
    Host* host = GetHost();
    long mode = BlurMode();
    if (host && host->GetQuality() != 2 && mode > 1 && mode < kFilmGrainMapBlur)
        mode = 1;
    if (mode == kFilmGrainMapBlur) {
        const float r = radius * 1.35f;
        noise.BlurMapToMap(r, r, host, &grain, 1024);
        return true;
    }
    if (mode == kFilmGrainPyramid) {
        const float r = radius * 0.95f;
        noise.BlurMapToMap(r, r, host, &noise, 1024);
        if (host && host->ProgressReport(0, 0))
            return false;
        noise.BlurMapToMap(r, r, host, &grain, 1024);
        return true;
    }
    SpreadBlur blur(host, *fSource, *fDestination, radius, radius, SInt32(QualityToBlurSteps(mode)),
                    fields, fDestination->Box(), nullptr, PixelApplyMode(0), 256.0f, 0.0f, true,
                    0.0f, ConvolutionAlphaQuality(0), BlurPixelChooserOption(0), nullptr, nullptr,
                    nullptr, nullptr, false);
    if (!blur.IsValid())
        return false;
    // True answers a pass that was cut short or never made.
    return !blur.RenderProcessMap(&noise, &grain, 16);
}

void FilmGrain::Apply(const ProcessMap& grain, int channel, bool monochromatic) const {
    const SInt32 width = grain.Width(), height = grain.Height();
    BandedRows(GetHost(), height, 0, [&](SInt32 y) {
        GrainRow(fDestination->LineStart(y), grain.MapLineStart(y), width, channel, monochromatic);
    });
}

void FilmGrain::Render() {
    const float seedOffset = SeedOffset();
    if (fFrameIndex == -1)
        fFrameIndex = GetPart();
    const SInt16 width = SInt16(fDestination->Width());
    const SInt16 height = SInt16(fDestination->Height());
    const bool monochromatic = Monochromatic();
    if (width <= 0 || height <= 0)
        return;
    Host* host = GetHost();
    ProcessMap grain(height, width, false, true, kProcessMapChannel, host);
    ProcessMap noise(height, width, false, true, kProcessMapChannel, host);
    // The maps' own passes (a copy where the grain has no size) in bands.
    grain.SetContext(host);
    noise.SetContext(host);
    const bool fields = host && host->GetFieldRendering();
    const long sourceWidth = fSource && fSource->Valid() ? fSource->Width() : 0;
    try {
        for (int k = 0; k < 3; ++k) {
            const float amount = GetAmount(short(k));
            const float radius = GrainRadius(GetGrainSize(short(k)), sourceWidth);
            const UInt32 seed = ChannelSeed(k, fFrameIndex, seedOffset);
            zkt_srand(seed);
            if (!(amount > 0))
                continue;
            // The stream of the thread's generator from the seed, drawn
            // pixel by pixel in order: each row starts at its own place in
            // it, and the generator is left where the last draw leaves it.
            // Each draw's noise value, found once.
            std::vector<SInt32> byDraw(kDraws);
            for (SInt32 draw = 0; draw < kDraws; ++draw)
                byDraw[size_t(draw)] = NoiseValue(draw, amount);
            BandedRows(host, height, 0, [&](SInt32 r) {
                NoiseRow(noise.MapLineStart(r), width,
                         JumpAhead(seed, uint64_t(r) * uint64_t(width)), byDraw.data());
            });
            zkt_srand(JumpAhead(seed, uint64_t(width) * uint64_t(height)));
            // A pass whose smoothing wrote nothing keeps the channel.
            if (Smooth(noise, grain, radius, fields))
                Apply(grain, k, monochromatic);
        }
    } catch (...) {
        // The passes done keep their grain; the one that threw changed nothing.
    }
}

ZKT_END_NAMESPACE
