/*
 * Draws a source image into a destination band by band, through corner maps or, in the 2D form,
 * straight from the resampler. The process holds the settings, line spans, matrices and maps that
 * its bands share; each task holds the buffers and resampler that one band changes. Spans and
 * matrices have to be in place before Process, which prepares the maps, builds a model task and
 * starts the bands. A task then walks its lines, carrying each line's lower corners over as the
 * next line's upper ones, and passes lit lines through the lights last.
 */
#include "ResampleProcess.h"

#include "render/layers3d/ThreeDSpotLight.h"

#include "PolygonBlur.h"
#include "PolygonMatrix.h"
#include "jobs/BankQueue.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

ResampleTask::~ResampleTask() = default;

// Without a model the resampler is built in one of three forms: perspective, 2D with an array of
// polygons, or 2D with the single shutter-open polygon. The task keeps a plain pointer to the
// process, which must outlive it.
void ResampleTask::SetUp(ResampleProcess* process, const ResampleTask* model) {
    fProcess = process;
    fHost = process->GetHost();
    fDoingMP = process->DoingMP();
    fLightCount = process->fLightCount;
    fFirst = true;
    const PixWorld& dest = *process->GetDestPixWorld();
    const PixWorld& source = *process->GetSrcPixWorld();
    // Only quality 2 gives the next line's levels arrays of their own.
    const bool highQuality = fHost != nullptr && fHost->GetQuality() == 2;
    fLightBuffer.reset(new ResampleBuffer(process->fWidth, fLightCount, highQuality));
    if (process->fDoMotionBlur) {
        fSnapshotLines.reset(
            new MotionBlurResampleBuffer(process->fWidth + 1, process->fNumSnapShots));
        fAccumulator.reset(new MotionBlurPixelLine(process->fWidth));
    }
    const FloatRect& crop = *process->fCropRect;
    if (model != nullptr && model->fResampler)
        fResampler = model->fResampler->BandCopy();
    else if (!process->fIs2D)
        fResampler.reset(new MotionBlurResample(
            fHost, source, process->fWidth, process->fBinarySplit, false,
            process->fMotionBlurResampleType, crop.left, crop.top, crop.right, crop.bottom, 0, 0.0f,
            process->fLayerTransparency, process->fDistortionData, &dest));
    else if (process->fPolygons != nullptr)
        fResampler.reset(new MotionBlurResample(
            fHost, source, process->fHeight, process->fWidth, process->fBinarySplit,
            process->fNumSnapShots, process->fMotionBlurResampleType, process->fPolygons, &crop,
            0.0f, process->fLights, fLightCount, process->fCamera, process->fLayerTransparency,
            process->fDistortionData, &dest));
    else
        fResampler.reset(new MotionBlurResample(
            fHost, source, process->fHeight, process->fWidth, process->fBinarySplit,
            process->fMotionBlurResampleType, process->fShutterOpenPoly, &crop, 0.0f,
            process->fLights, fLightCount, process->fCamera, process->fLayerTransparency,
            process->fDistortionData, &dest));
}

void ResampleTask::ResampleLines(SInt32 first, SInt32 last) {
    // fFirst stays true until a line has been drawn, so a run whose lines are all skipped lets the
    // following run set fFirstLine again.
    if (fFirst)
        fFirstLine = first;
    fLastLine = last;
    ResampleProcess& p = *fProcess;
    const PixWorld& dest = *p.GetDestPixWorld();
    const bool lowQuality = fHost != nullptr && fHost->GetQuality() == 1;
    ResampleBuffer& buffer = *fLightBuffer;
    for (SInt32 i = first; i <= last; ++i) {
        // Skipping leaves fLastDrawn alone, and that gap is what makes the next drawn line
        // restart. The 2D form ignores the line spans.
        if (!p.fIs2D && !p.fLineUsed[size_t(i)])
            continue;
        EnginePixel* destination = dest.LineStart(i);
        EnginePixel* line = destination;
        // A lit line is built on transparent black in a buffer of the task, and ApplyLights then
        // writes the destination. An unlit line is drawn straight over what the destination holds.
        if (fLightCount != 0) {
            line = buffer.lines[0];
            std::fill(line, line + p.fWidth, EnginePixel(0, 0, 0, 0));
        }
        // The last line still needs its lower corners, at row fHeight, which is why the maps have
        // one row more than the image. There is no line there to light, so the light flag is
        // dropped.
        const bool more = i + 1 < p.fHeight;
        // After a skipped line the carried points are not this line's; a
        // run's first line was not lit as the previous run's look-ahead.
        const bool restart = fFirst || i != fLastDrawn + 1 || (fLightCount != 0 && i == first);
        if (p.fIs2D) {
            fResampler->ResampleSnapshotLine(i, line, this);
        } else if (p.fDoMotionBlur) {
            fAccumulator->Clear();
            MotionBlurPixel* sums = fAccumulator->Accumulators();
            for (SInt32 j = 0; j < p.fNumSnapShots; ++j) {
                const bool isLight = j == p.fLightSnapshot;
                PolygonMatrix& m =
                    p.fLightMatrices != nullptr ? *p.fLightMatrices[j] : p.fSnapshotMatrices[j];
                FixedDistortionMap* map = p.fMaps[j].get();
                // The nearest form works per pixel and carries no corner rows, so the restart
                // logic below does not concern it.
                if (lowQuality) {
                    m.AccumulateLineNearest(i, this, map, p.fSourceRows.get(), isLight);
                    continue;
                }
                Fixed24Point*& current = fSnapshotLines->currentPoints[j];
                Fixed24Point*& next = fSnapshotLines->nextPoints[j];
                if (restart) {
                    m.ComputeMapLine(i, this, map, next, isLight);
                    std::swap(current, next);
                    if (isLight)
                        buffer.RotateLines();
                }
                m.ComputeMapLine(i + 1, this, map, next, isLight && more);
                fResampler->AccumulateMapLine(i, sums, current, next, map);
                // These lower corners become line i + 1's upper ones. Every snapshot has its own
                // pair, so each is swapped here; the single-map branch relies on RotateLines below
                // for the same step.
                std::swap(current, next);
            }
            // Type 3 resolves the sums by the number of snapshots, the other types by the binary
            // split level.
            if (p.fMotionBlurResampleType == 3)
                fAccumulator->ResolveByCount(line, p.fNumSnapShots);
            else
                fAccumulator->ResolveByLevel(line, p.fBinarySplit);
        } else if (lowQuality) {
            p.fLineMatrix->ResampleLineNearest(i, line, this, p.fMaps[0].get(), p.fSourceRows.get(),
                                               true);
        } else {
            if (restart) {
                p.fLineMatrix->ComputeMapLine(i, this, p.fMaps[0].get(), buffer.pointLineB, true);
                buffer.RotateLines();
            }
            p.fLineMatrix->ComputeMapLine(i + 1, this, p.fMaps[0].get(), buffer.pointLineB, more);
            fResampler->ResampleMapLine(i, line, this);
        }
        ApplyLights(i, line, destination);
        // Must follow ApplyLights, which reads the current levels: rotating first would hand it
        // the next line's whenever the two are kept apart.
        buffer.RotateLines();
        fFirst = false;
        fLastDrawn = i;
    }
}

// An unlit line was built in the destination itself, so nothing is left to do for it.
void ResampleTask::ApplyLights(SInt32 line, EnginePixel* built, EnginePixel* destination) {
    if (fLightCount == 0 || built == destination)
        return;
    // Light k reads the line the one before wrote; the later ones blend
    // over the unlit line.
    ResampleBuffer& buffer = *fLightBuffer;
    const SInt32 n = std::min<SInt32>(fLightCount, buffer.count);
    const SInt32 width = fProcess->fWidth;
    if (n <= 0) {
        std::copy(built, built + width, destination);
        return;
    }
    // With three lights, light 0 reads the built line and writes lines[1], light 1 reads that and
    // writes lines[2], and light 2 reads that and writes the destination. The built line in
    // lines[0] stays untouched, so it can serve as the base for lights 1 and 2.
    for (SInt32 k = 0; k < n; ++k) {
        const EnginePixel* input = k == 0 ? built : buffer.lines[k];
        EnginePixel* output = k + 1 < n ? buffer.lines[k + 1] : destination;
        const EnginePixel* base = k == 0 ? nullptr : built;
        auto* light = dynamic_cast<ThreeDSpotLight*>(fProcess->fLights[k]);
        // An empty slot or a light of another type passes the line on unchanged, so the chain
        // still ends in the destination.
        if (light == nullptr)
            std::copy(input, input + width, output);
        else
            light->ApplyLightLine(input, output, base, reinterpret_cast<UInt32*>(buffer.levels[k]),
                                  line);
    }
}

ResampleProcess::ResampleProcess(PolygonBlur& blur, const PixWorld& source,
                                 PolygonMatrix* snapshotMatrices)
    : FilterProcess(blur.GetHost(), *blur.GetResamplePixMap(), source),
      fSnapshotMatrices(snapshotMatrices) {
    const PixWorld& dest = *GetDestPixWorld();
    fFieldRendering = blur.GetHost() != nullptr && blur.GetHost()->GetFieldRendering();
    fWidth = dest.Width();
    fHeight = dest.Height();
    fDoMotionBlur = blur.GetDoMotionBlur();
    fBinarySplit = blur.GetBinarySplit();
    fNumSnapShots = blur.GetNumSnapShots();
    fMotionBlurResampleType = blur.GetMotionBlurResampleType();
    fIs2D = blur.Is2D();
    fShutterOpenPoly = blur.GetShutterOpenPoly();
    // Points into the blur, as fDistortionData does below, so the blur must outlive the process.
    fCropRect = &blur.GetCropRect();
    fPolygons = blur.GetPolygonArray();
    fLightCount = 0;
    // The lit form's lights light the draw; a motion-blurred draw lights
    // its summed line by the levels of the lighting snapshot.
    if (blur.IsLit()) {
        fLightCount = std::clamp<SInt32>(blur.GetLightCount(), 0, 3);
        for (SInt32 k = 0; k < fLightCount; ++k)
            fLights[k] = blur.GetLight(k);
        fUseLightMatrices = true;
        fLightSnapshot = 0;
    }
    fLayerTransparency = blur.GetLayerTransparency();
    fDistortionData = &blur.GetDistortionData();
    fCamera = blur.GetCamera();
    // One map per snapshot, with a corner more than pixels in both directions. A perspective draw
    // without motion blur uses fMaps[0], so it needs a snapshot count of at least 1.
    for (SInt32 j = 0; j < fNumSnapShots; ++j)
        fMaps[j].reset(new FixedDistortionMap(fFieldRendering, long(fWidth) + 1, long(fHeight) + 1,
                                              false, false, FilterQuality(0), false, false));
    fSourceRows.reset(new SourceRowTable(source));
    if (BankQueue* queue = BandQueue(); queue != nullptr && fHeight > 0) {
        // The worker count plus one includes the calling thread. The division caps the bands so
        // that each averages at least kMinLinesPerFineBand lines; the default split stays unless
        // this gives more than kMaxBandsWithQueue.
        const SInt32 fine =
            std::min(fHeight / kMinLinesPerFineBand, WholeRoundBands(queue->GetWorkerCount() + 1));
        if (fine > kMaxBandsWithQueue) {
            LineGroupSetup(fHeight, fine, 0);
            fRunLines = kRunLines;
        }
    }
    // The calling thread would only wait: it takes bands too.
    SetCallerRunsBands(true);
    const size_t lines = size_t(std::max<SInt32>(fHeight, 0));
    // Cleared to false: until spans are set, a perspective draw skips every line.
    fLineUsed.reset(new bool[lines]());
    fLineStart.assign(lines, 0);
    fLineEnd.assign(lines, 0);
}

ResampleProcess::~ResampleProcess() {
    CleanUp();
}

// Lines cannot be drawn after this, since the spans, rows and maps are gone. A second call finds
// everything empty, so the destructor may repeat it.
void ResampleProcess::CleanUp() {
    fLineUsed.reset();
    fLineStart.clear();
    fLineEnd.clear();
    fSourceRows.reset();
    for (auto& map : fMaps)
        map.reset();
}

void ResampleProcess::SetBounds(ShortRect bounds) {
    for (SInt32 i = 0; i < fHeight; ++i) {
        const bool used =
            bounds.top <= i && i <= bounds.bottom && bounds.right >= 0 && bounds.left <= fWidth;
        fLineUsed[size_t(i)] = used;
        if (used) {
            fLineStart[size_t(i)] = std::max<SInt32>(bounds.left, 0);
            fLineEnd[size_t(i)] = std::min<SInt32>(bounds.right, fWidth);
        }
    }
}

void ResampleProcess::Process() {
    fCanceled = false;
    const SInt32 count = GetNumSequences();
    if (count <= 0)
        return;
    // Perspective lines need their matrices; the maps' bounds are set
    // before any band reads them.
    if (!fIs2D) {
        if (fDoMotionBlur) {
            // Light matrices take precedence here just as in ResampleLines. One matrix can set up
            // every snapshot's map because the bounds come from the process's spans, which all
            // snapshots share.
            PolygonMatrix* first =
                fLightMatrices != nullptr ? fLightMatrices[0] : fSnapshotMatrices;
            if (first == nullptr)
                return;
            for (SInt32 j = 0; j < fNumSnapShots; ++j)
                first->SetMapLineBounds(this, fMaps[j].get());
        } else {
            if (fLineMatrix == nullptr)
                return;
            fLineMatrix->SetMapLineBounds(this, fMaps[0].get());
        }
    }
    // The bands' resamplers differ only in their current lines: one model
    // is built here. A queued band copies it and makes its line buffers on
    // its own thread, and frees them there, so that neither runs on this
    // thread and no band reads a resampler another one is drawing with;
    // serial bands take the model itself, one after the other. Queued band
    // jobs take runs of lines until none is left (short ones on a tall
    // destination), each with one copy made at its first run.
    ResampleTask model;
    model.SetUp(this);
    BankQueue* queue = BandQueue();
    LineRuns runs = CutRuns(fRunLines);
    const BandsOutcome outcome =
        RunBands(queue, kAbortCheckLines, [&](SInt32, SInt32 first, SInt32 last) {
            // Without a queue the ranges given by RunBands are drawn directly with the model,
            // whose carried corners stay valid from one range to the next if the lines adjoin.
            if (queue == nullptr) {
                ResampleBand(model, first, last);
                return;
            }
            std::unique_ptr<ResampleTask> task;
            // Queued bands ignore their own range and take runs from the shared cutter, so a quick
            // band simply draws more of them. A band that gets no run never builds a task.
            for (SInt32 from, to; runs.Take(from, to);) {
                if (!task) {
                    task = std::make_unique<ResampleTask>();
                    task->SetUp(this, &model);
                }
                ResampleBand(*task, from, to);
            }
        });
    fCanceled = outcome.aborted;
}

void ResampleProcess::ResampleBand(ResampleTask& task, SInt32 first, SInt32 last) {
    task.ResampleLines(first, last);
}

ZKT_END_NAMESPACE
