/*
 * Pulls an image's alpha into a channel map, runs it through passes of blur, then levels, then an
 * optional mix with the pass's input, and writes the result back as alpha. The AlphaProcess
 * constructors only work out settings; the render methods then go through RenderIteration, which
 * makes one pass, or two through a temporary map. A stopped blur sets fAborted, which makes later
 * passes return at once and is cleared only during construction. The alpha-map methods bypass the
 * passes and call SpreadBlur directly. CompositeChoker renders up to two chokes into separate maps
 * and combines them before writing.
 */
#include "AlphaProcess.h"

#include "image/AlphaMap.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "params/BaseKeyFrame.h"
#include "platform/ProcessTimer.h"
#include "render/filters/SpreadBlur.h"

#include <cmath>
#include <memory>
#include <optional>

ZKT_BEGIN_NAMESPACE

namespace {

// Keyframe parameter ids. kParamHorizontalBlur serves both the levels and the alpha-map types, and
// kParamBlurQuality both AlphaProcess and CompositeChoker.
enum : uint32_t {
    kParamApplyMix = 228,
    kParamHorizontalBlur = 395,
    kParamVerticalBlur = 396,
    kParamBlackLevel = 397,
    kParamWhiteLevel = 398,
    kParamGamma = 399,
    kParamPostBlur = 400,
    kParamChokerChoke1 = 402,
    kParamChokerChoke2 = 403,
    kParamChokerPostBlur = 404,
    kParamBlur1 = 405,
    kParamChoke1 = 406,
    kParamGraySoften1 = 407,
    kParamBlur2 = 408,
    kParamChoke2 = 409,
    kParamGraySoften2 = 410,
    kParamIterations = 411,
    kParamAlphaMapChoke = 724,
    kParamAlphaMapSoftness = 725,
    kParamChokerOutput = 2051,
    kParamBlurQuality = 2052,
    kParamApplyMode = 2053,
    kParamAlphaMapMode = 2131
};

// The step-timing value that times the three steps of a pass.
constexpr SInt32 kTimeAlphaPasses = 5;

using MapPtr = std::unique_ptr<ChannelProcessMap>;

// Throws rather than return a map that is not valid, so callers use the result unchecked.
MapPtr MakeMap(SInt32 rows, SInt32 columns, bool fieldRendering) {
    auto map = std::make_unique<ChannelProcessMap>(rows, columns, fieldRendering, true);
    if (!map->IsValid())
        ThrowPixelMemoryError();
    return map;
}

BlurQuality QualityFrom(uint32_t value) {
    return BlurQuality(SInt32(value));
}

ShortRect BoundsOf(const PixWorld& image) {
    return ShortRect(image.Box());
}

// The optional stays empty unless timing is set to these passes. A started timer lives until the
// caller's block destroys the optional, which is why each timed step sits in its own block.
void StartTimer(std::optional<ProcessTimer>& timer, const char* name) {
    if (gLensFlareTestParms[kStepTimingParm] == kTimeAlphaPasses)
        timer.emplace(name);
}

float RoundHalfAway(float x) {
    return x >= 0.0f ? std::trunc(x + 0.5f) : std::trunc(x - 0.5f);
}

} // namespace

bool AlphaProcessChoiceToFlag(unsigned char) {
    return false;
}

ChokeSettings ComputeChokeSettings(float x) {
    ChokeSettings s;
    const float a = std::fabs(x);
    s.radius = a;
    float d;
    if (a > 1.0f)
        d = 90.0f;
    else if (x == 0.0f)
        d = 0.0f;
    else
        d = 90.0f * std::sqrt(a);
    s.choke = x > 0.0f ? d : -d;
    // The pieces meet without a jump: both give 35 at a = 1, and the last one falls to 10 at a =
    // 10, where the constant takes over.
    if (a > 10.0f)
        s.softness = 10.0f;
    else if (a <= 1.0f)
        s.softness = 100.0f - 65.0f * a;
    else
        s.softness = 35.0f - (a - 1.0f) * 25.0f / 9.0f;
    return s;
}

void AlphaProcess::Init(const PixWorld& source, const PixWorld& destination, BlurQuality quality) {
    fSource = &source;
    fDestination = &destination;
    fBlurQuality = quality;
    fAborted = false;
    fCurveValue = 0.0f;
    fCurveCentre = 127;
}

// Black and white close in on a pivot as softness falls, always 255 * q apart. Softness 100 gives
// 0 and 255; softness 0 puts both on the pivot. With choke 73 and softness 50 the pivot is 200, so
// black is 100 and white 227.5.
void AlphaProcess::ComputeLevelsGammaSettings(SInt32 stage, float choke, float softness) {
    const float pivot = choke + 127.0f;
    const float q = softness / 100.0f;
    const float k = 1.0f - q;
    fBlack[stage] = pivot * k;
    fWhite[stage] = 255.0f - k * (255.0f - pivot);
    fGamma[stage] = 1.0f;
}

// Half the amount goes into the choke formula. The small offsets mean that amount 0 still yields
// levels of about 7.7 and 247.4, not 0 and 255. The blur is stored twice because passes read the
// horizontal and vertical values while RenderBlurToAlphaMap reads fStageBlur[0]. With fIterations
// at 0, Render still makes one iteration but RenderProcessMap makes none.
void AlphaProcess::SetChoke(float amount) {
    const ChokeSettings s = ComputeChokeSettings(amount / 2.0f);
    fStageBlur[0] = s.radius * GetAspectScaleX();
    fHorizontalBlur = fVerticalBlur = fStageBlur[0];
    ComputeLevelsGammaSettings(0, s.choke + 1.38f, s.softness - 6.0f);
    fIterations = 0;
    fKernelShape = 200.0f;
    fLevelsOnLastIteration = true;
}

AlphaProcess::AlphaProcess(Host* host, const PixWorld& source, const PixWorld& destination,
                           float blur, BlurQuality quality, SInt32 iterations, float black,
                           float white, float gamma)
    : HostDependent(host) {
    // Only the addresses of the images are kept, so both must outlive this object. The blur is
    // used as given here, without the aspect scale that the other constructors apply.
    Init(source, destination, quality);
    fHorizontalBlur = fVerticalBlur = blur;
    fIterations = iterations;
    fBlack[0] = black;
    fWhite[0] = white;
    fGamma[0] = gamma;
    fStageRect[0] = fInputRect = BoundsOf(source);
    fKernelShape = 200.0f;
    fLevelsOnLastIteration = false;
}

AlphaProcess::AlphaProcess(Host* host, const PixWorld& source, const PixWorld& destination,
                           ShortRect& rect, float amount, BlurQuality quality, float postBlur)
    : HostDependent(host) {
    Init(source, destination, quality);
    SetChoke(amount);
    fStageRect[0] = fInputRect = rect;
    fPostBlur = postBlur;
}

AlphaProcess::AlphaProcess(Host* host, const PixWorld& image, ChannelProcessMap* map, float amount,
                           BlurQuality quality)
    : HostDependent(host) {
    Init(image, image, quality);
    // The map is borrowed: it is not stored in fOwnedMap, so the destructor leaves it alone.
    // RenderMapToMap takes it as its input.
    fMap = map;
    SetChoke(amount);
    fStageRect[0] = fInputRect = ShortRect(0, 0, SInt16(map->Height()), SInt16(map->Width()));
    fPostBlur = 0.0f;
}

AlphaProcess::AlphaProcess(Host* host, BaseKeyFrame& keyframe, const PixWorld& source,
                           const PixWorld& destination, ShortRect& rect,
                           AlphaProcessFilterType type)
    : HostDependent(host) {
    Init(source, destination, eGaussianLow);
    auto param = [&](uint32_t id) { return keyframe.GetParamValue(id).GetFloat(); };
    auto option = [&](uint32_t id) { return keyframe.GetParamValue(id).GetUInt32(); };
    const float scale = GetAspectScaleX();
    fBlurQuality = QualityFrom(option(kParamBlurQuality));
    fKernelShape = 0.0f;
    // Taken before rect may be widened below, so the final alpha write stays within the area the
    // caller first asked for.
    fInputRect = rect;
    switch (type) {
    case eAlphaProcessLevels: {
        // A parameter of 100 becomes 256, the value the alpha-map case sets directly.
        fApplyMix[0] = SInt32(param(kParamApplyMix) * 2.56f);
        const uint32_t mode = option(kParamApplyMode);
        // Choice 0 stays 0, which switches the apply step off; choices 1, 2 and so on become modes
        // 4, 5 and so on.
        fApplyMode[0] = AlphaApplyMode(mode > 0 ? mode + 3 : 0);
        fHorizontalBlur = param(kParamHorizontalBlur) * scale;
        fVerticalBlur = param(kParamVerticalBlur) * scale;
        fPostBlur = param(kParamPostBlur) * scale;
        fBlack[0] = param(kParamBlackLevel);
        fWhite[0] = param(kParamWhiteLevel);
        fGamma[0] = param(kParamGamma);
        fIterations = 1;
        fTwoStage = false;
        break;
    }
    case eAlphaProcessMatteChoke:
        fStageBlur[0] = param(kParamBlur1) * scale;
        fStageBlur[1] = param(kParamBlur2) * scale;
        ComputeLevelsGammaSettings(0, param(kParamChoke1), param(kParamGraySoften1));
        ComputeLevelsGammaSettings(1, param(kParamChoke2), param(kParamGraySoften2));
        fIterations = SInt32(RoundHalfAway(param(kParamIterations)));
        fTwoStage = true;
        fPostBlur = 0.0f;
        // Each iteration's output is the next one's input, so a later blur would otherwise reach
        // pixels around rect that the earlier one had not written. The caller sees the widened
        // rect too.
        if (fIterations > 1)
            rect = BoundsOf(source);
        break;
    case eAlphaProcessAlphaMap: {
        // Only the stage blur is filled, since RenderBlurToAlphaMap reads that one; the horizontal
        // and vertical blurs stay 0 for this type.
        fStageBlur[0] = param(kParamHorizontalBlur) * scale;
        ComputeLevelsGammaSettings(0, param(kParamAlphaMapChoke), param(kParamAlphaMapSoftness));
        fAlphaMapMode = UInt8(option(kParamAlphaMapMode) & 0xFF);
        fIterations = 1;
        fTwoStage = false;
        fApplyMix[0] = 256;
        // The flag is false for every mode, so the apply mode is 0 and a pass skips the apply step
        // in spite of the mix of 256.
        fApplyMode[0] = AlphaApplyMode(AlphaProcessChoiceToFlag(fAlphaMapMode) ? 1 : 0);
        fPostBlur = 0.0f;
        break;
    }
    default:
        break;
    }
    const bool gaussian = fBlurQuality < ePyramid;
    if (fTwoStage) {
        fStageRect[1] = rect;
        // A second Gaussian blur reads beyond rect, so the first stage has to fill the whole
        // destination area. Without that blur, rect is enough.
        fStageRect[0] = gaussian && fStageBlur[1] != 0.0f ? BoundsOf(destination) : rect;
    } else {
        fStageRect[0] = gaussian ? BoundsOf(destination) : rect;
    }
}

AlphaProcess::~AlphaProcess() {
    // fMap is not deleted: it is either borrowed or the same pointer as fOwnedMap.
    delete fOwnedMap;
}

// The pyramid qualities ignore rect and the kernel settings; every other quality goes to
// SpreadBlur. A stop is reported only through fAborted.
void AlphaProcess::Blur(ChannelProcessMap* input, ChannelProcessMap* output, float h, float v,
                        const ShortRect& rect) {
    Host* host = GetHost();
    switch (fBlurQuality) {
    case ePyramid:
        input->BlurMapToMap(h * 1.35f, v * 1.35f, host, output, 1024);
        if (host->ProgressReport(0, 0))
            fAborted = true;
        break;
    case ePyramidSmoother:
        // The first of the two passes writes back into input, so the caller's input map is
        // changed. If widths add as deviations do, two passes of 0.95 come to about 1.34, close to
        // the single 1.35 above.
        input->BlurMapToMap(h * 0.95f, v * 0.95f, host, input, 1024);
        if (host->ProgressReport(0, 0)) {
            fAborted = true;
            break;
        }
        input->BlurMapToMap(h * 0.95f, v * 0.95f, host, output, 1024);
        if (host->ProgressReport(0, 0))
            fAborted = true;
        break;
    default: {
        SpreadBlurDataBlock block;
        block.horizontalDeviation = h;
        block.verticalDeviation = v;
        block.rect = rect;
        block.quality = fBlurQuality;
        block.kernelShape = fKernelShape;
        block.curveValue = fCurveValue;
        block.curveCentre = fCurveCentre;
        SpreadBlur blur(host, *fSource, *fDestination, block, nullptr, nullptr, nullptr, nullptr,
                        eAlphaWeighted);
        if (blur.RenderProcessMap(input, output, 10))
            fAborted = true;
        break;
    }
    }
}

// Two-stage settings use one blur for both directions, single-stage settings a separate one for
// each. The order matters: levels work on the blurred output, and the apply step then combines
// that with input. Mode 0 or mix 0 leaves the levelled result as it is.
void AlphaProcess::RenderProcessPass(ChannelProcessMap* input, ChannelProcessMap* output,
                                     SInt32 stage) {
    if (fAborted)
        return;
    const float h = fTwoStage ? fStageBlur[stage] : fHorizontalBlur;
    const float v = fTwoStage ? fStageBlur[stage] : fVerticalBlur;
    {
        std::optional<ProcessTimer> timer;
        StartTimer(timer, "RenderProcessPass Blur");
        Blur(input, output, h, v, fStageRect[stage]);
    }
    // A Gaussian blur that was stopped leaves nothing worth levelling; a
    // stopped pyramid blur still finishes its pass.
    if (fAborted && fBlurQuality < ePyramid)
        return;
    {
        std::optional<ProcessTimer> timer;
        StartTimer(timer, "LevelsGamma");
        output->LevelsGamma(fBlack[stage], fWhite[stage], fGamma[stage], fStageRect[stage]);
    }
    {
        std::optional<ProcessTimer> timer;
        StartTimer(timer, "ApplyChannelToProcessMap");
        if (fApplyMode[stage] != 0 && fApplyMix[stage] != 0)
            output->ApplyChannelToProcessMap(input, fApplyMode[stage], fApplyMix[stage],
                                             fStageRect[stage]);
    }
}

void AlphaProcess::RenderIteration(ChannelProcessMap* input, ChannelProcessMap* output) {
    if (fAborted)
        return;
    if (fTwoStage) {
        // The first stage writes here so that the second can read a finished map. It is freed on
        // return, also when a pass throws.
        MapPtr temporary = MakeMap(input->Height(), output->Width(), GetFieldRendering());
        RenderProcessPass(input, temporary.get(), 0);
        RenderProcessPass(temporary.get(), output, 1);
    } else {
        RenderProcessPass(input, output, 0);
    }
}

bool AlphaProcess::Render() {
    const bool fields = GetFieldRendering();
    MapPtr maps[2] = {MakeMap(fSource->Height(), fDestination->Width(), fields),
                      MakeMap(fSource->Height(), fDestination->Width(), fields)};
    maps[0]->MakeChannelMap(*fSource, kMapChannelAlpha);
    const SInt32 count = fIterations > 1 ? fIterations : 1;
    // The two maps swap roles each time: iteration 0 reads map 0 and writes map 1, iteration 1
    // goes back.
    for (SInt32 k = 0; k < count; ++k)
        RenderIteration(maps[k % 2].get(), maps[(k + 1) % 2].get());
    // Leaving before the copy keeps the destination untouched when an iteration was stopped.
    if (fAborted)
        return true;
    fSource->CopyTo(*fDestination, nullptr);
    // The last map written: 1 after one or three iterations, 0 after two. The post blur moves the
    // result to the other map.
    SInt32 r = fIterations > 1 ? fIterations % 2 : 1;
    if (fPostBlur != 0.0f) {
        RenderPostBlur(maps[r].get(), maps[1 - r].get());
        r = 1 - r;
    }
    maps[r]->SetAlpha(*fDestination, fInputRect, nullptr);
    return fAborted;
}

void AlphaProcess::RenderSingleChoke() {
    // Both pointers are cleared before the new map is made, so that a throw there cannot lead to a
    // second delete in the destructor.
    delete fOwnedMap;
    fOwnedMap = nullptr;
    fMap = nullptr;
    MapPtr map = MakeMap(fSource->Height(), fSource->Width(), GetFieldRendering());
    map->MakeChannelMap(*fSource, kMapChannelAlpha, GetHost());
    // Ownership passes over only once the map is filled; until then the unique_ptr frees it if
    // something throws. The pass below works in place.
    fOwnedMap = fMap = map.release();
    RenderIteration(fMap, fMap);
    // The pass reads the whole alpha but writes only its area.
    if (!fAborted)
        fMap->SetAlpha(*fDestination, fInputRect, nullptr);
}

// Leaves the choke in the caller's map and touches neither the destination nor the post blur, so
// that CompositeChoker can combine maps first.
bool AlphaProcess::RenderChokeMap(ChannelProcessMap* output) {
    MapPtr input = MakeMap(fSource->Height(), fDestination->Width(), GetFieldRendering());
    input->MakeChannelMap(*fSource, kMapChannelAlpha);
    RenderIteration(input.get(), output);
    return fAborted;
}

bool AlphaProcess::RenderProcessMap(ChannelProcessMap* map) {
    for (SInt32 k = 0; k < fIterations; ++k) {
        // Without levels on the last iteration, that one only blurs: of three iterations, two are
        // levelled. The neutral levels replace the stored ones and are not restored afterwards.
        if (k == fIterations - 1 && !fLevelsOnLastIteration) {
            fBlack[0] = 0.0f;
            fWhite[0] = 255.0f;
            fGamma[0] = 1.0f;
        }
        RenderIteration(map, map);
    }
    return fAborted;
}

// Needs fMap, which is set by the map constructor or by RenderSingleChoke and is null otherwise.
bool AlphaProcess::RenderMapToMap(ChannelProcessMap* output) {
    RenderIteration(fMap, output);
    return fAborted;
}

void AlphaProcess::RenderPostBlur(ChannelProcessMap* input, ChannelProcessMap* output) {
    if (fAborted)
        return;
    Blur(input, output, fPostBlur, fPostBlur, fInputRect);
}

// Mode 0 blurs and levels, mode 1 only blurs, mode 2 takes the alpha as it is, and other modes
// leave output alone.
void AlphaProcess::RenderToAlphaMap(AlphaMap* output) {
    switch (fAlphaMapMode) {
    case 0:
        RenderChokeToAlphaMap(output);
        break;
    case 1:
        RenderBlurToAlphaMap(output);
        break;
    case 2:
        output->ReadAlpha(*fSource);
        break;
    default:
        break;
    }
}

// Uses SpreadBlur whatever the quality, with no pyramid branch. A stop shows only through
// GetAborted.
void AlphaProcess::RenderBlurToAlphaMap(AlphaMap* output) {
    AlphaMap input(GetHost(), fSource->Height(), fSource->Width());
    input.ReadAlpha(*fSource);
    SpreadBlurDataBlock block;
    block.horizontalDeviation = fStageBlur[0];
    block.verticalDeviation = fStageBlur[0];
    block.rect = fStageRect[0];
    block.quality = fBlurQuality;
    block.kernelShape = fKernelShape;
    block.curveValue = fCurveValue;
    block.curveCentre = fCurveCentre;
    SpreadBlur blur(GetHost(), *fSource, *fDestination, block, nullptr, nullptr, nullptr, nullptr,
                    eAlphaWeighted);
    if (blur.RenderToAlphaMap(&input, output))
        fAborted = true;
}

void AlphaProcess::RenderChokeToAlphaMap(AlphaMap* output) {
    RenderBlurToAlphaMap(output);
    output->ApplyLevels(fBlack[0], fWhite[0], fGamma[0], fStageRect[0]);
}

CompositeChoker::CompositeChoker(Host* host, BaseKeyFrame& keyframe, const PixWorld& source,
                                 const PixWorld& destination, ShortRect& rect)
    : BaseRenderer(host, keyframe), fSource(&source), fDestination(&destination), fRect(rect) {
    fOutput = UInt8(GetOption(kParamChokerOutput) & 0xFF);
    fBlurQuality = QualityFrom(GetOption(kParamBlurQuality));
    fChoke[0] = GetParam(kParamChokerChoke1);
    fChoke[1] = GetParam(kParamChokerChoke2);
    fPostBlur = GetParam(kParamChokerPostBlur) * GetAspectScaleX();
    // Output 0 needs only the first choke and 4 only the second; every other value builds both.
    fActive[0] = fOutput <= 3 || fOutput > 4;
    fActive[1] = fOutput >= 1;
    // A Gaussian post blur reads around rect, so the chokes must then cover the whole source. The
    // final writes still use fRect.
    ShortRect chokerRect = fPostBlur != 0.0f && fBlurQuality < ePyramid ? BoundsOf(source) : rect;
    try {
        for (int i = 0; i < 2; ++i)
            if (fActive[i])
                fChokers[i] = new AlphaProcess(host, source, destination, chokerRect, fChoke[i],
                                               fBlurQuality, fPostBlur);
    } catch (...) {
        // The destructor does not run when a constructor throws, so a first choker already built
        // has to be freed here.
        CleanUp();
        throw;
    }
}

CompositeChoker::~CompositeChoker() {
    CleanUp();
}

void CompositeChoker::CleanUp() {
    for (auto*& choker : fChokers) {
        delete choker;
        // Cleared so that a later call, such as the destructor's, deletes nothing twice.
        choker = nullptr;
    }
}

bool CompositeChoker::Render() {
    const bool fields = GetFieldRendering();
    MapPtr maps[2] = {MakeMap(fSource->Height(), fSource->Width(), fields),
                      MakeMap(fSource->Height(), fSource->Width(), fields)};
    for (int i = 0; i < 2; ++i)
        if (fActive[i] && fChokers[i] != nullptr && fChokers[i]->RenderChokeMap(maps[i].get()))
            return true;
    fSource->CopyTo(*fDestination, nullptr);
    // The smaller choke is taken from the larger.
    const int a = fChoke[0] < fChoke[1] ? 0 : 1;
    // Here a is the index of the smaller amount, whose matte is the fuller one, so mapA minus mapB
    // leaves the rim between them. Chokes 10 and -5 give a = 1 and b = 0.
    const int b = 1 - a;
    ChannelProcessMap* mapA = maps[a].get();
    ChannelProcessMap* mapB = maps[b].get();
    if (fPostBlur != 0.0f) {
        switch (fOutput) {
        case 0:
        case 4: {
            // Picks the choker that exists for this output; the other pointer is null.
            const int i = fOutput == 0 ? 0 : 1;
            fChokers[i]->RenderPostBlur(maps[i].get(), maps[i].get());
            maps[i]->SetAlpha(*fDestination, fRect, nullptr);
            break;
        }
        case 1:
            // The average of the chokes, blurred.
            maps[0]->Mix(maps[1].get(), 128);
            fChokers[0]->RenderPostBlur(maps[0].get(), maps[0].get());
            maps[0]->SetAlpha(*fDestination, fRect, nullptr);
            break;
        case 2:
        case 3:
            // The difference is formed before the blur, so the rim itself is softened.
            mapA->Subtract(mapB, fRect);
            fChokers[a]->RenderPostBlur(mapA, mapA);
            if (fOutput == 2)
                mapA->SetAlpha(*fDestination, fRect, nullptr);
            else
                mapA->SubtractFromAlpha(*fDestination, fRect);
            break;
        default:
            break;
        }
    } else {
        // With no blur in between, combining and writing happen in one call. Outputs above 4 match
        // no case in either switch and leave the copied source alpha.
        switch (fOutput) {
        case 0:
            maps[0]->SetAlphaPreclipped(*fDestination, fRect);
            break;
        case 4:
            maps[1]->SetAlphaPreclipped(*fDestination, fRect);
            break;
        case 1:
            maps[0]->MixAndSetAlpha(maps[1].get(), *fDestination, fRect);
            break;
        case 2:
            mapA->SubtractAndSetAlpha(mapB, *fDestination, fRect);
            break;
        case 3:
            mapA->SubtractAndSubtractFromAlpha(mapB, *fDestination, fRect);
            break;
        default:
            break;
        }
    }
    return false;
}

void SimpleChoke(Host* host, const PixWorld& source, const PixWorld& destination, float amount,
                 BlurQuality quality) {
    // A named copy is needed because the constructor takes its rectangle by non-const reference.
    ShortRect bounds = BoundsOf(source);
    AlphaProcess choke(host, source, destination, bounds, amount, quality, 0.0f);
    MapPtr map = MakeMap(source.Height(), source.Width(), host->GetFieldRendering());
    choke.RenderChokeMap(map.get());
    map->SetAlphaPreclipped(destination, bounds);
}

ZKT_END_NAMESPACE
