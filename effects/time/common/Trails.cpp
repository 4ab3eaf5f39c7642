/*
 * Draws a series of trail copies, taken from earlier frames or the current one, into an output
 * image and combines them with the source. The Trails constructor works out each copy's geometry,
 * inserts and opacity and loads them into one TrailCopyRenderer per trail. DrawTrails then fetches
 * each trail's frame and passes it to CompositeCopy, which renders it and blends it into the
 * output; CompositeSource adds the source to that result. Jitter has to be applied after
 * construction and before drawing. Trails and source share one geometry setup,
 * SetupGeometryDistortion, and one blend record, fBlend, whose layer opacity is set again before
 * each use.
 */
#include "Trails.h"

#include "JitterMaker.h"
#include "foundation/LException.h"
#include "image/ImageCompositing.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "image/PixWorldBands.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "params/KeyFrame.h"
#include "platform/Handles.h"
#include "render/compositing/LayeredComposite.h"
#include "render/resampling/DistortionData.h"
#include "render/resampling/PolygonBlur.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// The layer transform's parameters.
enum : UInt32 {
    kScaleX = 0x1,
    kScaleY = 0x2,
    kPositionX = 0x4,
    kPositionY = 0x5,
    kRotate = 0x6,
    kTumble = 0x7,
    kSpin = 0x8,
    kPivotX = 0x9,
    kPivotY = 0xA,
    kPivotZ = 0x12,
    kPositionZ = 0x14,
    kCameraX = 0x28,
    kCameraY = 0x29,
    kCameraZ = 0x2ED
};
constexpr UInt16 kHoldInterpolation = 4;
constexpr SInt32 kUserAborted = 517;
constexpr float kPi180 = 3.14159265358979f / 180.0f;

// -108 is the Mac OS code for a full heap, used when MemError reports no error of its own.
[[noreturn]] void ThrowMemory() {
    const SInt32 code = MemError();
    ThrowOSErr(code != 0 ? code : -108);
}

std::unique_ptr<PixWorld> TransparentWorld(const ShortRect& box, Host* host) {
    // The fill writes every pixel: no zeros first.
    auto world = std::make_unique<PixWorld>(ImageToOverwrite(box));
    if (!world->Valid())
        ThrowMemory();
    FillInBands(host, *world, EnginePixel::Transparent);
    return world;
}

bool IsOn(const TrailInsert& insert) {
    return insert.status != kInsertStatusOff;
}

} // namespace

// Builds the matrix for one placement by passing it through a temporary KeyFrame. Scales are
// stored as percentages, so 0.5 becomes 50.
void PostTrailGeometry(Host* host, const TrailGeometry& g, const ShortRect& destination,
                       Matrix4& matrix) {
    KeyFrame keyFrame(host);
    for (UInt32 id : {kCameraX, kCameraY, kCameraZ})
        keyFrame.SetParameterInterpolation(id, kHoldInterpolation);
    auto set = [&keyFrame](UInt32 id, float value) {
        keyFrame.SetParamValue(id, ParameterValue(value));
    };
    set(kTumble, g.tumble);
    set(kSpin, g.spin);
    set(kRotate, g.rotation);
    set(kScaleX, g.scaleX * 100);
    set(kScaleY, g.scaleY * 100);
    set(kPositionX, g.position.x);
    set(kPositionY, g.position.y);
    set(kPositionZ, g.positionZ);
    set(kPivotX, g.pivot.x);
    set(kPivotY, g.pivot.y);
    set(kPivotZ, g.pivotZ);
    // A store into a locked record reaches its partner: unlock, then store
    // the values again.
    for (UInt32 id : {kPivotX, kPivotY, kPivotZ, kScaleX, kScaleY})
        keyFrame.FlipParamLock(id, 0);
    set(kPositionX, g.position.x);
    set(kPositionY, g.position.y);
    set(kPivotX, g.pivot.x);
    set(kPivotY, g.pivot.y);
    set(kScaleX, g.scaleX * 100);
    set(kScaleY, g.scaleY * 100);
    set(kPositionZ, g.positionZ);
    set(kPivotZ, g.pivotZ);
    // Reset first, so that nothing the caller's matrix held before is combined with this
    // placement.
    matrix.Identity();
    matrix.PostGeometry(keyFrame, 0.0f, destination);
}

// The fraction is cut off: 100 gives 256.5 and so 256, 50 gives 128.
long PercentTo256(float percent) {
    return long(percent * 2.565f);
}

// Gives the state before the first StepCopyGeometry. Scales multiply, so a source at 0.8 with a
// step of 0.5 starts at 0.4; angles, positions and pivots add up. The crop comes from the source
// alone, and opacity starts at 100 for the fades to reduce.
void InitCopyGeometry(TrailCopy& copy, const TrailsSettings& s) {
    const TrailGeometry& a = s.sourceGeometry;
    const TrailGeometry& b = s.trailStep;
    TrailGeometry& g = copy.geometry;
    g.scaleX = a.scaleX * b.scaleX;
    g.scaleY = a.scaleY * b.scaleY;
    g.rotation = a.rotation + b.rotation;
    g.tumble = a.tumble + b.tumble;
    g.spin = a.spin + b.spin;
    g.positionZ = a.positionZ + b.positionZ;
    g.pivotZ = a.pivotZ + b.pivotZ;
    g.position.x = a.position.x + b.position.x;
    g.position.y = a.position.y + b.position.y;
    g.pivot.x = a.pivot.x + b.pivot.x;
    g.pivot.y = a.pivot.y + b.pivot.y;
    copy.opacity = 100;
    g.cropLeft = a.cropLeft;
    g.cropTop = a.cropTop;
    g.cropRight = a.cropRight;
    g.cropBottom = a.cropBottom;
}

// The copy renderer.

void TrailCopyRenderer::Init(const TrailsSettings* settings, const TrailCopy& copy, Trails* owner) {
    fSettings = settings;
    fCopy = copy;
    if (fCopy.geometry.IsTransformed())
        fGeometryNeeded = true;
    // Render sizes its chain of work images by this count, so it must match the inserts that are
    // on.
    fActiveInserts = 0;
    for (const TrailInsert& insert : fCopy.inserts)
        if (IsOn(insert))
            ++fActiveInserts;
    fOwner = owner;
}

// Result is on a scale of 0 to 256, capped at 100 percent: opacity 80 at 50 percent gives 40 and
// then 102.4. Call it after Init, whose copy supplies the opacity.
void TrailCopyRenderer::SetIntensity(float p) {
    fOpacityLevel = std::min(100.0f, fCopy.opacity * p / 100.0f) * 2.56f;
}

// Changes the stored copy in place, so repeated calls add up. It must follow SetIntensity, which
// would overwrite the jittered opacity.
void TrailCopyRenderer::ApplyJitter(const JitterMaker& maker, long trail) {
    const float w = maker.GetTrailWeight(trail);
    if (w == 0)
        return;
    maker.ApplyToGeometry(fCopy.geometry, w);
    maker.ApplyToOpacity(fOpacityLevel, w);
    maker.ApplyToInserts(fCopy.inserts, w);
    // A jittered placement is no longer the identity.
    if (fCopy.geometry.IsTransformed())
        fGeometryNeeded = true;
    // Counted again from the inserts as they stand after the jitter, so that Render's stage count
    // still fits them.
    fActiveInserts = 0;
    for (const TrailInsert& insert : fCopy.inserts)
        if (IsOn(insert))
            ++fActiveInserts;
}

// Runs the active inserts one after another and then the geometry, each stage reading the previous
// stage's image. The last stage writes straight to destination.
void TrailCopyRenderer::Render(Host* host, const PixWorld& source, const PixWorld& destination) {
    // Images of different sizes cannot be copied straight across, so even an untransformed copy
    // goes through the geometry stage.
    if (source.Box() != destination.Box())
        fGeometryNeeded = true;
    const long stages = fActiveInserts + (fGeometryNeeded ? 1 : 0);
    if (stages == 0) {
        source.CopyTo(destination, nullptr, host);
        return;
    }
    std::vector<std::unique_ptr<PixWorld>> work;
    // One image fewer than there are stages: two inserts plus geometry make three stages and need
    // two work images.
    for (long i = 0; i + 1 < stages; ++i) {
        work.push_back(MakeClearedInBands(host, source.Box()));
        if (!work.back()->Valid())
            ThrowMemory();
    }
    long stage = 0;
    const PixWorld* input = &source;
    auto output = [&]() -> const PixWorld& {
        return stage + 1 == stages ? destination : *work[size_t(stage)];
    };
    const bool alphaQuality = fSettings && fSettings->insertAlphaQuality;
    for (const TrailInsert& insert : fCopy.inserts) {
        if (!IsOn(insert))
            continue;
        const PixWorld& out = output();
        ApplyTrailInsert(host, *input, out, insert, alphaQuality);
        input = &out;
        ++stage;
    }
    if (!fGeometryNeeded)
        return;
    // Cleared before the early returns below, so a copy scaled to nothing or impossible to project
    // leaves a transparent image instead of old pixels.
    FillInBands(host, destination, EnginePixel::Transparent);
    const TrailGeometry& g = fCopy.geometry;
    if (g.scaleX <= 0 || g.scaleY <= 0)
        return;
    // dd is given the matrix and both corner arrays by address, so they have to stay in scope
    // until the blur has rendered.
    DistortionData dd;
    Matrix4 matrix(host);
    Vector2 sourceQuad[4], polygon[4];
    if (!fOwner->SetupGeometryDistortion(*input, destination, g, dd, matrix, sourceQuad, polygon))
        return;
    PolygonBlur blur(host, destination, nullptr, dd, true, false);
    blur.Render(*input);
}

// The renderer.

Trails::Trails(Host* host, const TrailsSettings& settings, const PixWorld* output, bool outputEmpty,
               long frame, TrailsSettingsReader* filter)
    : HostDependent(host), fFilter(filter), fSettings(settings), fOutputEmpty(outputEmpty),
      fOutput(output), fFrame(frame) {
    // A negative trail count is treated as no trails.
    const long count = std::max(0L, fSettings.trailCount);
    fCopies.reset(new TrailCopyRenderer[size_t(count)]);
    fScratch = TransparentWorld(output->Box(), GetHost());

    TrailCopy copy;
    // Here each trail uses the settings of its own frame: at frame 100 with a separation of 5,
    // trail 2 reads frame 85.
    if (fSettings.animateAtSourceTime && fSettings.frameSeparation != 0 && fFilter) {
        TrailsSettings local;
        for (long n = 0; n < count; ++n) {
            const long copyFrame = long(float(fFrame) - float(n + 1) * fSettings.frameSeparation);
            // Restored for each trail, so that no value read for the previous trail's frame
            // carries over.
            local = fSettings;
            fFilter->GetSettingsAtFrame(copyFrame, local);
            for (long i = 0; i < 3; ++i)
                fFilter->GetInsertValuesAtFrame(copyFrame, i, local.inserts[i]);
            InitCopyGeometry(copy, local);
            PrepareCopyInserts(copy.inserts, local.inserts, n);
            // Replays all the steps from 0 to n with this frame's settings, since the previous
            // trail was built from different ones and cannot be continued.
            for (long i = 0; i <= n; ++i)
                StepCopyGeometry(copy, local, i);
            // The renderers point at the fSettings member, not at local, which changes on each
            // pass.
            fCopies[n].Init(&fSettings, copy, this);
            fCopies[n].SetIntensity(local.trailIntensity);
        }
    } else {
        InitCopyGeometry(copy, fSettings);
        // With one set of settings, copy carries over from trail to trail and needs a single step
        // each time, so the trails must be built in ascending order.
        for (long n = 0; n < count; ++n) {
            PrepareCopyInserts(copy.inserts, fSettings.inserts, n);
            StepCopyGeometry(copy, fSettings, n);
            fCopies[n].Init(&fSettings, copy, this);
            fCopies[n].SetIntensity(fSettings.trailIntensity);
        }
    }

    CompositeDataBlock& c = fBlend.fCompositeData;
    c.fMixApplyMode = fSettings.applyMode;
    c.fMixToApplyMode = fSettings.applyMixFrom;
    // Percent to a scale of 256: 50 gives 128, and anything above 100 is held at 256.
    c.fApplyMix = UInt32(double(std::min(fSettings.applyMix, 100UL)) * 2.56);
    // With no mix at all, the mode being mixed from is used on both sides.
    if (c.fApplyMix == 0)
        c.fMixApplyMode = c.fMixToApplyMode;
    // 0 applies the blend settings to trails and source, 1 to the trails only, 2 to the source
    // only.
    fApplyToTrails = fSettings.useApplySettings <= 1;
    fApplyToSource = fSettings.useApplySettings == 0 || fSettings.useApplySettings == 2;
}

Trails::~Trails() {
    FreeBuffers();
}

// Nothing may be drawn or jittered after this, because the renderers and the scratch image are
// gone.
void Trails::FreeBuffers() {
    fCopies.reset();
    fScratch.reset();
}

// Trail 0 is already one separation away. A separation of 2.5 gives offsets of 2, 5 and 7, as
// fractions are cut off.
long Trails::CopyFrameOffset(long index) const {
    return long(float(index + 1) * fSettings.frameSeparation);
}

// Advances copy from the previous trail's state to trail n. Accelerations are multiplied by n, so
// step 0 applies the feedback alone: rotation feedback 10 with acceleration 3 adds 10, 13 and 16,
// for totals of 10, 23 and 39.
void Trails::StepCopyGeometry(TrailCopy& copy, const TrailsSettings& s, long n) const {
    TrailGeometry& g = copy.geometry;
    const TrailGeometry& f = s.feedback;
    const float a = s.displacementAngleAcceleration * kPi180;
    // The angle is in degrees: 0 gives a negative y displacement and 90 a positive x one.
    const float dx = std::sin(a) * s.displacementAcceleration;
    const float dy = -std::cos(a) * s.displacementAcceleration;
    const float fn = float(n);
    // Held at 0 so that a scale cannot turn negative and mirror the copy; Render draws nothing at
    // 0.
    g.scaleX = std::max(0.0f, (fn * s.scaleAcceleration + f.scaleX) * g.scaleX);
    g.scaleY = std::max(0.0f, (fn * s.scaleAcceleration + f.scaleY) * g.scaleY);
    g.position.x += fn * dx + f.position.x;
    g.position.y += fn * dy + f.position.y;
    g.rotation += fn * s.rotationAcceleration + f.rotation;
    g.tumble += fn * s.tumbleAcceleration + f.tumble;
    g.spin += fn * s.spinAcceleration + f.spin;
    g.positionZ += f.positionZ;
    g.pivot.x += f.pivot.x;
    g.pivot.y += f.pivot.y;
    g.pivotZ += f.pivotZ;
    // The manual fade compounds: 80 gives 80, 64, 51.2. The automatic one falls evenly: four
    // trails at intensity 100 get 100, 75, 50 and 25.
    if (!fSettings.autoFade)
        copy.opacity = copy.opacity * s.manualFade / 100.0f;
    else if (fSettings.trailCount != 0)
        copy.opacity =
            float(fSettings.trailCount - n) * s.trailIntensity / float(fSettings.trailCount);
}

// Trail geometry was already worked out in the constructor, so moving the source here does not
// move the trails. Call HasSourceInserts before this, as it reloads fSourceInserts and would
// discard the jitter.
void Trails::ApplyJitter(const JitterMaker& maker) {
    const float w = maker.GetSourceWeight();
    if (w != 0) {
        maker.ApplyToGeometry(fSettings.sourceGeometry, w);
        maker.ApplyToOpacity(fSettings.sourceOpacity, w);
        maker.ApplyToInserts(fSourceInserts, w);
    }
    for (long i = 0; i < fSettings.trailCount; ++i)
        fCopies[i].ApplyJitter(maker, i);
}

// More than a query: it also loads the inserts that ApplySourceInserts and ApplyJitter work on.
bool Trails::HasSourceInserts() {
    for (int k = 0; k < 3; ++k)
        fSourceInserts[k] = fSettings.inserts[k];
    return CountSourceInserts(fSourceInserts) > 0;
}

// The callback reads an insert's values at the given frame; without a filter the insert is left as
// it is.
void Trails::ApplySourceInserts(const PixWorld& source, const PixWorld& destination, long frame) {
    ApplySourceInsertChain(GetHost(), source, destination, fSourceInserts,
                           fSettings.insertAlphaQuality,
                           [this, frame](long k, TrailInsert& insert) {
                               if (fFilter)
                                   fFilter->GetInsertValuesAtFrame(frame, k, insert);
                           });
}

// Fills dd with the mapping from the cropped source rectangle to its projected corners. Returns
// false when there is nothing to draw, and callers must then skip the blur.
bool Trails::SetupGeometryDistortion(const PixWorld& source, const PixWorld& destination,
                                     const TrailGeometry& g, DistortionData& dd, Matrix4& matrix,
                                     Vector2 sourceQuad[4], Vector2 polygon[4]) {
    PostTrailGeometry(GetHost(), g, destination.Box(), matrix);

    const float ws = float(source.Width()), hs = float(source.Height());
    sourceQuad[0] = Vector2(ws * g.cropLeft, hs * g.cropTop);
    sourceQuad[1] = Vector2(ws * g.cropRight, hs * g.cropTop);
    sourceQuad[2] = Vector2(ws * g.cropRight, hs * g.cropBottom);
    sourceQuad[3] = Vector2(ws * g.cropLeft, hs * g.cropBottom);

    // A field has half the lines of a full frame, so heights are doubled here to place the layer
    // in full-frame proportions.
    const float fields = GetFieldRendering() ? 2.0f : 1.0f;
    const float wd = float(destination.Width());
    const float hd = fields * float(destination.Height()), hs2 = fields * hs;
    // Centres the source in the destination: widths of 100 and 300 give 100 to 200, and a left
    // crop of 0.25 then moves the left edge to 125.
    const float left = (wd - ws) / 2.0f, right = (wd + ws) / 2.0f;
    const float top = (hd - hs2) / 2.0f, bottom = (hd + hs2) / 2.0f;
    const float w = right - left, h = bottom - top;
    const float l = left + g.cropLeft * w, t = top + g.cropTop * h;
    const float r = right - (1 - g.cropRight) * w, b = bottom - (1 - g.cropBottom) * h;
    polygon[0] = Vector2(l, t);
    polygon[1] = Vector2(r, t);
    polygon[2] = Vector2(r, b);
    polygon[3] = Vector2(l, b);
    // An empty crop draws nothing; a corner at or behind the eye has no
    // projection.
    bool drawable = g.cropRight > g.cropLeft && g.cropBottom > g.cropTop;
    // Has to run before TransformPoly, which replaces the flat corners with projected ones. The
    // negated test also rejects a depth that is not a number.
    for (int i = 0; i < 4; ++i) {
        const Vector3 q = matrix.TransformPoint3(Vector3(polygon[i].x, polygon[i].y, 0.0f));
        if (!(q.z + matrix.GetDistance() > 0))
            drawable = false;
    }
    matrix.TransformPoly(polygon);
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(polygon[i].x) || !std::isfinite(polygon[i].y))
            drawable = false;

    dd = DistortionData();
    dd.shutterOpenPoly = polygon;
    dd.sourceRect = sourceQuad;
    dd.camera = &matrix;
    dd.numSnapShots = 1;
    dd.layerTransparency = fSettings.insertAlphaQuality ? 1 : 0;
    dd.motionBlur = false;
    dd.motionBlurResampleType = 0;
    dd.binarySplit = 0;
    dd.lightCount = 0;
    return drawable;
}

// Returns true when the host's progress report asks to stop.
bool Trails::CompositeCopy(long index, const PixWorld& frameImage) {
    TrailCopyRenderer& copy = fCopies[index];
    // The first copy into an empty output has nothing to blend with, so it is rendered in place
    // and its opacity goes into the alpha; ScaleAlpha takes a percentage, hence the division.
    if (fOutputEmpty) {
        copy.Render(GetHost(), frameImage, *fOutput);
        fOutput->ScaleAlpha(copy.GetOpacity() / 2.56f);
        fOutputEmpty = false;
    } else {
        copy.Render(GetHost(), frameImage, *fScratch);
        if (fApplyToTrails) {
            fBlend.fLayerOpacity = copy.GetOpacity();
            LayeredComposite composite(*fOutput, *fScratch, *fOutput, fBlend, 0, nullptr,
                                       GetHost());
            composite.Render(nullptr);
        } else {
            CompositePixMaps(*fScratch, *fOutput, nullptr, copy.GetOpacity(), false, GetHost(),
                             false);
        }
    }
    return GetHost()->ProgressReport(0, 0);
}

// Leaves fOutputEmpty alone: the value given to the constructor decides whether the first copy
// replaces what is laid down here.
void Trails::LayDownSource(const PixWorld& source, bool first) const {
    if (first) {
        source.CopyTo(*fOutput, nullptr, GetHost());
        fOutput->ScaleAlpha(fSettings.sourceOpacity);
    } else {
        // Where no trail draws, nothing of the host's earlier pixels shows.
        FillInBands(GetHost(), *fOutput, EnginePixel::Transparent);
    }
}

// Returns 0 when done, kUserAborted when the host asks to stop, or the error code from checkout.
SInt32 Trails::DrawTrails(const PixWorld& currentImage, const TrailFrameCheckout& checkout) {
    const long count = fSettings.trailCount;
    for (long j = 0; j < count; ++j) {
        // Order 0 draws trail 0 first, so later trails are composited after it; any other value
        // reverses this.
        const long k = fSettings.renderOrder == 0 ? j : count - 1 - j;
        const long offset = CopyFrameOffset(k);
        // Without an offset the current image serves, and no frame has to be checked out.
        if (offset == 0) {
            if (CompositeCopy(k, currentImage))
                return kUserAborted;
            continue;
        }
        long frame = fFrame - offset;
        // At frame 3 an offset of 5 gives -2: the trail is dropped, or takes frame 0 if trails
        // before the start are allowed.
        if (frame < 0 && !fSettings.trailsBeforeStart)
            continue;
        frame = std::max(frame, 0L);
        // Declared inside the loop so that each checked-out layer is released before the next one
        // is requested.
        std::unique_ptr<ShellLayer> layer;
        if (const SInt32 error = checkout(frame, layer))
            return error;
        // Outside the clip the layer has no pixels: that trail is skipped.
        if (!layer || !layer->IsInitialized())
            continue;
        if (CompositeCopy(k, layer->GetPixWorldParam()))
            return kUserAborted;
    }
    return 0;
}

// Does not clear into, and leaves it untouched when the placement cannot be drawn, so the caller
// must pass a transparent image.
void Trails::PlaceSource(const PixWorld& source, const PixWorld& into, const TrailGeometry& g) {
    DistortionData dd;
    Matrix4 matrix(GetHost());
    Vector2 sourceQuad[4], polygon[4];
    if (!SetupGeometryDistortion(source, into, g, dd, matrix, sourceQuad, polygon))
        return;
    PolygonBlur blur(GetHost(), into, nullptr, dd, true, false);
    blur.Render(source);
}

// A setting of 2 leaves the source out, 0 composites the trails over it, and other values
// composite it over the trails.
void Trails::CompositeSource(const PixWorld& source) {
    if (fSettings.compositeTrails == 2)
        return;
    const PixWorld* image = &source;
    std::unique_ptr<PixWorld> temporary;
    // The blends below need an image that matches the output, so a source of another size or with
    // a placement is first drawn into one.
    if (source.Box() != fOutput->Box() || fSettings.sourceGeometry.IsTransformed()) {
        temporary = TransparentWorld(fOutput->Box(), GetHost());
        PlaceSource(source, *temporary, fSettings.sourceGeometry);
        image = temporary.get();
    }
    // Jitter can push the opacity out of range; holding it to 0 to 100 keeps the converted amounts
    // within 0 to 256.
    fSettings.sourceOpacity = std::min(100.0f, std::max(0.0f, fSettings.sourceOpacity));
    const float opacity = fSettings.sourceOpacity;
    if (fSettings.compositeTrails == 0) {
        if (fApplyToSource) {
            // The trails are the layer here and go on at full strength, so the source's opacity
            // has to be put into its own alpha.
            fBlend.fLayerOpacity = 256;
            if (opacity < 100) {
                // The source belongs to the caller and must not change, so its alpha is scaled in
                // a copy.
                if (!temporary) {
                    temporary = TransparentWorld(fOutput->Box(), GetHost());
                    source.CopyTo(*temporary, nullptr, GetHost());
                    image = temporary.get();
                }
                temporary->ScaleAlpha(opacity);
            }
            LayeredComposite composite(*image, *fOutput, *fOutput, fBlend, 0, nullptr, GetHost());
            composite.Render(nullptr);
        } else {
            // Layer opacity 0 adds nothing in front of the trails; the source enters through the
            // behind amount alone.
            fBlend.fLayerOpacity = 0;
            fBlend.fBehindAmount = float(PercentTo256(opacity));
            LayeredComposite composite(*fOutput, *image, *fOutput, fBlend, 0, nullptr, GetHost());
            composite.Render(nullptr);
        }
    } else if (fApplyToSource) {
        fBlend.fLayerOpacity = float(PercentTo256(opacity));
        LayeredComposite composite(*fOutput, *image, *fOutput, fBlend, 0, nullptr, GetHost());
        composite.Render(nullptr);
    } else {
        CompositePixMaps(*image, *fOutput, nullptr, float(PercentTo256(opacity)), false, GetHost(),
                         false);
    }
}

ZKT_END_NAMESPACE
