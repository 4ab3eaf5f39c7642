/*
 * Renders one copy of a layer in stages: the inserts that are on, then a resampled transform where
 * one is needed, then opacity on the alpha. The constructor and the motion blur setters decide
 * which stages run, so blur and samples have to be set before Draw. ComputeGeometry turns a set of
 * values into a matrix and four corners, and PrepareDistortion passes these to the resampler by
 * pointer. MotionDistance compares two such corner sets and draws nothing.
 */
#include "JitterRenderer.h"

#include "time/common/Trails.h"

#include "foundation/LException.h"
#include "foundation/PolygonHelpers.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "platform/Handles.h"
#include "render/resampling/PolygonBlur.h"

#include <algorithm>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace JitterFilterNS {

namespace {

bool IsOn(const TrailInsert& insert) {
    return insert.status != kInsertStatusOff;
}

// Falls back to -108 when MemError reports 0, so the exception carries a nonzero code.
[[noreturn]] void ThrowMemory() {
    const SInt32 code = MemError();
    throw LException(code != 0 ? code : -108);
}

} // namespace

JitterRenderer::JitterRenderer(Host* host, const JitterValues& values)
    : HostDependent(host), fValues(values) {
    for (const TrailInsert& insert : fValues.inserts)
        if (IsOn(insert))
            ++fInsertCount;
    // Identity needs a position of 0.5, 0.5, while the struct defaults to 0, 0, so values left at
    // their defaults do get a transform.
    fTransformNeeded = !fValues.IsIdentity();
}

void JitterRenderer::SetMotionBlur(long sampleCount, UInt8 blurMode, long blurLevel) {
    // The sample slots hold 16.
    fSampleCount = std::min(std::max(sampleCount, 1L), kMaxSamples);
    // A count of 40 is held to 16 and a count of 0 becomes 1. One sample means no blur, and Draw
    // then takes its geometry from fValues and not from the sample slots.
    fBlurMode = blurMode;
    fBlurLevel = blurLevel;
    fMotionBlurOn = fSampleCount > 1;
    fTransformNeeded = true;
}

void JitterRenderer::SetSample(long index, const JitterValues& values) {
    if (index >= 0 && index < kMaxSamples)
        fSamples[index] = values;
}

void JitterRenderer::ComputeGeometry(const PixWorld& source, const PixWorld& destination,
                                     const JitterValues& v, Matrix4& matrix, Vector2* corners) {
    TrailGeometry g;
    g.tumble = v.tumble;
    g.spin = v.spin;
    g.rotation = v.rotate;
    g.scaleX = v.scaleX;
    g.scaleY = v.scaleY;
    g.position = v.position;
    g.positionZ = v.positionZ;
    g.pivot = v.pivot;
    g.pivotZ = v.pivotZ;
    PostTrailGeometry(GetHost(), g, destination.Box(), matrix);

    // Field renders count both fields in the frame heights.
    const float fields = GetFieldRendering() ? 2.0f : 1.0f;
    // Centres the source in the destination: a source 100 wide in a destination 200 wide runs from
    // 50 to 150. A larger source gives a negative left edge.
    const float wD = float(destination.Width()), wS = float(source.Width());
    const float hD = fields * float(destination.Height()), hS = fields * float(source.Height());
    const float left = (wD - wS) / 2, right = (wD + wS) / 2;
    const float top = (hD - hS) / 2, bottom = (hD + hS) / 2;
    corners[0] = Vector2(left, top);
    corners[1] = Vector2(right, top);
    corners[2] = Vector2(right, bottom);
    corners[3] = Vector2(left, bottom);
    matrix.TransformPoly(corners);
}

// The data keeps the caller's pointers to the corners and matrices, so those arrays must live
// until the blur has rendered.
void JitterRenderer::PrepareDistortion(const PixWorld& source, DistortionData& data,
                                       Vector2* sourceCorners, Matrix4* matrices,
                                       Vector2* destinationCorners) {
    const float w = float(source.Width()), h = float(source.Height());
    sourceCorners[0] = Vector2(0, 0);
    sourceCorners[1] = Vector2(w, 0);
    sourceCorners[2] = Vector2(w, h);
    sourceCorners[3] = Vector2(0, h);
    // Clears every field, so the snapshot pointers can only be set after this call, as Draw does.
    data = DistortionData();
    data.firstColour = EnginePixel();
    data.secondColour = EnginePixel();
    data.shutterOpenPoly = destinationCorners;
    data.motionBlur = fMotionBlurOn;
    data.motionBlurResampleType = fMotionBlurOn ? fBlurMode : 0;
    data.binarySplit = SInt32(fBlurLevel);
    data.numSnapShots = SInt32(fSampleCount);
    data.sourceRect = sourceCorners;
    data.camera = matrices;
}

bool JitterRenderer::Draw(const PixWorld& source, const PixWorld& destination) {
    // Leaves the destination untouched; the caller must not expect a cleared image.
    if (fValues.opacity <= 0)
        return false;
    fValues.opacity = std::min(fValues.opacity, 100.0f);
    // Without the transform stage nothing would fit the source to a different box. The flag stays
    // set for later draws.
    if (source.Box() != destination.Box())
        fTransformNeeded = true;
    const long stages = fInsertCount + (fTransformNeeded ? 1 : 0);
    if (stages == 0) {
        source.CopyTo(destination, nullptr);
        destination.ScaleAlpha(fValues.opacity);
        return false;
    }

    // Stages write working images of the source's box; the last writes the
    // destination.
    std::vector<std::unique_ptr<PixWorld>> work;
    // Two inserts and a transform make three stages and need two working images; a single stage
    // needs none.
    for (long i = 0; i + 1 < stages; ++i) {
        work.push_back(std::make_unique<PixWorld>(source.Box()));
        if (!work.back()->Valid())
            ThrowMemory();
    }
    long stage = 0;
    const PixWorld* input = &source;
    // Captures stage by reference, so each call gives the image for the stage about to run.
    auto output = [&]() -> const PixWorld& {
        return stage + 1 == stages ? destination : *work[size_t(stage)];
    };
    for (const TrailInsert& insert : fValues.inserts) {
        if (!IsOn(insert))
            continue;
        const PixWorld& out = output();
        ApplyTrailInsert(GetHost(), *input, out, insert, false);
        input = &out;
        ++stage;
    }
    if (fTransformNeeded) {
        destination.Fill(EnginePixel::Transparent);
        DistortionData data;
        Vector2 sourceCorners[4];
        Matrix4 matrices[kMaxSamples];
        QuadriLateral quads[kMaxSamples];
        Matrix4 matrix(GetHost());
        Vector2 corners[4];
        if (fMotionBlurOn) {
            for (long s = 0; s < fSampleCount; ++s) {
                matrices[s] = matrix;
                ComputeGeometry(*input, destination, fSamples[s], matrices[s], quads[s].corners);
            }
            PrepareDistortion(*input, data, sourceCorners, matrices, quads[0].corners);
            data.snapshotPolygons = quads;
            data.snapshotCameras = matrices;
        } else {
            ComputeGeometry(*input, destination, fValues, matrix, corners);
            PrepareDistortion(*input, data, sourceCorners, &matrix, corners);
        }
        PolygonBlur blur(GetHost(), destination, nullptr, data, true, false);
        blur.Render(*input);
    }
    // Frees the working images, which input may still point into, so input must not be used from
    // here on.
    work.clear();
    destination.ScaleAlpha(fValues.opacity);
    return false;
}

float JitterRenderer::MotionDistance(const PixWorld& source, const PixWorld& destination,
                                     const JitterValues& other) {
    Matrix4 matrix(GetHost());
    Vector2 from[4], to[4];
    ComputeGeometry(source, destination, other, matrix, from);
    ComputeGeometry(source, destination, fValues, matrix, to);
    return MaximumDistance(from, to, 4);
}

} // namespace JitterFilterNS

ZKT_END_NAMESPACE
