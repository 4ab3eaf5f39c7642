/*
 * Owns the motion field of a frame pair through its life: allocating the maps, estimating into
 * them, and saving or reloading them. ComputeFlow turns key frame parameters into settings, has
 * PrepareFrameMaps extract both frames as float maps, and hands them to RunEstimator, which sets
 * up an estimator and lets EstimateInto bring the result into the 16.16 maps. With two masks a
 * second, foreground field is estimated as well. The flowNeedsUpdate flag ties these together: a
 * successful main estimate or a complete ReadFlow clears it, and while it is clear ComputeFlow
 * estimates nothing.
 */
#include "OpticalFlowWarper.h"

#include "OpticalFlowEstimator.h"
#include "image/Float32Map.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "params/KeyFrame.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

template <class T> void Forget(T*& p) {
    delete p;
    p = nullptr;
}

// Goes to both the fit check and the estimator, so the check is made for the same window the
// estimate then runs with.
constexpr SInt16 kWindow = 5;

} // namespace

OpticalFlowWarper::OpticalFlowWarper(Host* h, KeyFrame* k, PixWorld* first, PixWorld* second,
                                     PixWorld* dest, ProcessMap* mask1, ProcessMap* mask2)
    : firstFrame(first), secondFrame(second), destination(dest) {
    frameWidth = first != nullptr ? SInt16(first->Width()) : SInt16(0);
    frameHeight = first != nullptr ? SInt16(first->Height()) : SInt16(0);
    const SInt32 destWidth = dest != nullptr ? dest->Width() : frameWidth;
    const SInt32 destHeight = dest != nullptr ? dest->Height() : frameHeight;
    // The destination is taken as centred in the frame, and the bounds are inclusive pixel
    // positions times 256. A 720 wide frame with a 640 wide destination gives mx = 40, sampleLeft
    // = 10240 and sampleRight = 679 * 256 = 173824. A destination larger than the frame makes mx
    // negative, so sampleLeft falls below 0.
    const SInt32 mx = (frameWidth - destWidth) / 2, my = (frameHeight - destHeight) / 2;
    sampleLeft = mx * 256;
    sampleTop = my * 256;
    sampleRight = (frameWidth - mx - 1) * 256;
    sampleBottom = (frameHeight - my - 1) * 256;
    firstMask = mask1;
    secondMask = mask2;
    keyFrame = k;
    host = h;
    try {
        flowX = new ProcessMap(frameHeight, frameWidth, kProcessMapLevels, host);
        flowY = new ProcessMap(frameHeight, frameWidth, kProcessMapLevels, host);
        if (firstMask != nullptr && secondMask != nullptr) {
            fgFlowX = new ProcessMap(frameHeight, frameWidth, kProcessMapLevels, host);
            fgFlowY = new ProcessMap(frameHeight, frameWidth, kProcessMapLevels, host);
            // The radius follows the frame width: a parameter of 10 on a 720 wide frame gives 7.2.
            const float radius = ParamFloat(838) * 0.001f * float(frameWidth);
            // The caller's own masks are blurred and then made two-valued in place, so they no
            // longer hold their original values afterwards.
            for (ProcessMap* m : {firstMask, secondMask}) {
                m->SetContext(host);
                m->BlurMap(radius, nullptr, false, 1024);
                PrepareMask(*m);
            }
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the maps made so
        // far are freed here. Those not reached are still null from their member initialisers, and
        // deleting null does nothing.
        Forget(flowX);
        Forget(flowY);
        Forget(fgFlowX);
        Forget(fgFlowY);
        throw;
    }
}

OpticalFlowWarper::~OpticalFlowWarper() {
    Forget(flowX);
    Forget(flowY);
    Forget(fgFlowX);
    Forget(fgFlowY);
}

bool OpticalFlowWarper::FlowNeedsUpdate() const {
    return flowX == nullptr || flowY == nullptr || flowNeedsUpdate;
}

// Without a key frame each parameter reads as 0, which ComputeFlow turns into a start level of 1,
// a step limit of 0 and a main contrast scale of 0.99.
float OpticalFlowWarper::ParamFloat(UInt32 id) const {
    return keyFrame != nullptr ? keyFrame->GetParamValue(id).GetFloat() : 0.0f;
}

SInt32 OpticalFlowWarper::ParamLong(UInt32 id) const {
    return keyFrame != nullptr ? keyFrame->GetParamValue(id).GetLong() : 0;
}

void OpticalFlowWarper::PrepareMask(ProcessMap& mask) {
    for (SInt32 r = 0; r < mask.Height(); ++r) {
        SInt32* row = mask.MapLineStart(r);
        for (SInt32 c = 0; c < mask.Width(); ++c)
            row[c] = row[c] > 0 ? kFlowMaskFull : 0;
    }
}

bool OpticalFlowWarper::RunEstimator(Float32Map* a, Float32Map* b, ProcessMap* estimateMask,
                                     UInt8 maskMode, const Settings& s, ProcessMap* x,
                                     ProcessMap* y) {
    // Tested before the estimator is constructed. A size that does not fit is reported as a
    // failure, with x and y untouched.
    if (!OpticalFlowEstimator::EstimateFits(a->Height(), a->Width(), kWindow, kWindow))
        return true;
    OpticalFlowEstimator estimator(host, a, b, kWindow, kWindow, estimateMask, maskMode);
    estimator.SetNoiseTerm(estimator.BrightnessChanged() ? s.noiseTerm * 100.0f : s.noiseTerm);
    estimator.SetStartLevel(s.startLevel);
    estimator.SetStepLimit(s.stepLimit);
    estimator.SetContrastScale(s.contrastScale);
    return EstimateInto(estimator, x, y);
}

bool OpticalFlowWarper::PrepareFrameMaps(bool reverse, FrameMaps& maps) const {
    // Scaled to the 0..255 scale as they are extracted.
    maps.first = std::make_unique<Float32Map>(*firstFrame, kFloat32MapLumaTimesAlpha, 0, host,
                                              kEightBitScale);
    maps.second = std::make_unique<Float32Map>(*secondFrame, kFloat32MapLumaTimesAlpha, 0, host,
                                               kEightBitScale);
    if (!maps.first->IsValid() || !maps.second->IsValid() || !FlowNeedsUpdate())
        return false;
    // Reverse only swaps the borrowed pointers; first and second keep ownership, so a and b are
    // good only as long as the FrameMaps lives. On the false return above, both are still null.
    maps.a = reverse ? maps.second.get() : maps.first.get();
    maps.b = reverse ? maps.first.get() : maps.second.get();
    return true;
}

bool OpticalFlowWarper::EstimateInto(OpticalFlowEstimator& estimator, ProcessMap* x,
                                     ProcessMap* y) {
    // The estimator goes with the caller's frame: only the 16.16 maps are read.
    estimator.SetFixedCopy(x, y, false);
    const bool stopped = estimator.Estimate();
    // Read before the targets are withdrawn, because it decides whether the estimator's own float
    // fields must still be converted below.
    const bool written = estimator.FixedCopyWritten();
    estimator.SetFixedCopy(nullptr, nullptr);
    if (stopped)
        return true;
    if (written)
        return false;
    if (x != nullptr && estimator.GetFlowX() != nullptr)
        estimator.GetFlowX()->ConvertToProcessMap(*x);
    if (y != nullptr && estimator.GetFlowY() != nullptr)
        estimator.GetFlowY()->ConvertToProcessMap(*y);
    return false;
}

bool OpticalFlowWarper::ComputeFlow(bool reverse) {
    if (firstFrame == nullptr || secondFrame == nullptr || !firstFrame->Valid() ||
        !secondFrame->Valid())
        return false;
    Settings main, fg;
    main.startLevel = SInt16(ParamLong(851) + 1);
    // With 872 on and 816 at 50 the scale is 0.5 + 0.99 = 1.49; with 872 off it is 0.99. The
    // foreground differs when its switch 875 is off: -0.5 + 0.99 = 0.49.
    main.contrastScale = (ParamLong(872) != 0 ? ParamFloat(816) * 0.01f : 0.0f) + 0.99f;
    main.stepLimit = ParamFloat(809) * 0.04f;
    const float edge = ParamFloat(817);
    // The parameter acts squared: 3 gives 9, which RunEstimator raises to 900 when the estimator
    // reports a brightness change.
    main.noiseTerm = edge * edge;
    fg.startLevel = main.startLevel;
    fg.contrastScale = (ParamLong(875) != 0 ? ParamFloat(832) * 0.01f : -0.5f) + 0.99f;
    fg.stepLimit = ParamFloat(830) * 0.04f;
    const float fgEdge = ParamFloat(833);
    fg.noiseTerm = fgEdge * fgEdge;

    FrameMaps maps;
    if (!PrepareFrameMaps(reverse, maps))
        return false;
    Float32Map* a = maps.a;
    Float32Map* b = maps.b;

    if (firstMask == nullptr || secondMask == nullptr) {
        const bool result = RunEstimator(a, b, nullptr, 0, main, flowX, flowY);
        // An aborted or failed run leaves the flag set, so the next ComputeFlow estimates again.
        if (!result)
            flowNeedsUpdate = false;
        return result;
    }
    // The second mask is added to a copy, because the foreground estimate below still needs
    // firstMask by itself.
    auto unionMask =
        std::make_unique<ProcessMap>(firstMask->Height(), firstMask->Width(), kProcessMapLevels);
    firstMask->CopyTo(*unionMask);
    ShortRect whole = firstMask->Box();
    unionMask->Add(secondMask, 0, kFlowMaskFull, whole);
    if (!RunEstimator(a, b, unionMask.get(), 4, main, flowX, flowY))
        flowNeedsUpdate = false;
    return RunEstimator(a, b, firstMask, 3, fg, fgFlowX, fgFlowY);
}

void OpticalFlowWarper::WriteFlow(Stream* out) const {
    if (out == nullptr || flowX == nullptr || flowY == nullptr)
        return;
    *out << int32_t(flowX->Width()) << int32_t(flowX->Height());
    // ReadFlow relies on this order: width, height, the whole x map, then the whole y map. The
    // foreground maps are not part of the record.
    flowX->WriteMapDataInBands(out, host);
    flowY->WriteMapDataInBands(out, host);
}

void OpticalFlowWarper::ReadFlow(StreamInPointer<BigEndian>* in) {
    if (in == nullptr)
        return;
    // Starting at -1, a size that was never filled in cannot match a map's size.
    int32_t width = -1, height = -1;
    *in >> width >> height;
    if (flowX == nullptr || flowY == nullptr || in->GetError() != 0 || width != flowX->Width() ||
        height != flowX->Height()) {
        // A record of another size is dropped before its map data is read, so the maps keep their
        // values and the stream stays just past the two sizes.
        flowNeedsUpdate = true;
        return;
    }
    flowX->ReadMapDataInBands(in, host);
    flowY->ReadMapDataInBands(in, host);
    // A short record loads no field.
    flowNeedsUpdate = in->GetError() != 0;
}

ZKT_END_NAMESPACE
