/*
 * Works out how many particles fill a box, in which columns and rows, and how large they are. The
 * constructor derives the grid first, because the cell size sets the base size, and the particle
 * size is that base times the scale. UseShapeMap can then refit both sizes to the first shape and
 * hands the base size to fAlphaMap. It starts from the current particle size, so a second call
 * builds on the first one's fit.
 */
#include "ParticleMap.h"

#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

ParticleMap::ParticleMap(Host* host, ShortRect box, SInt32 particles, float ratio, float sizeFactor,
                         float sizeVariation, float particleScale, ScatterMode mode)
    : HostDependent(host), fBox(box), fAlphaMap(host), fSizeFactor(sizeFactor),
      fSizeVariation(sizeVariation), fQuality(host->GetQuality()), fParticleScale(particleScale),
      fMode(mode) {
    float n = float(particles);
    // The grid describes one of four sets here, so it is laid out for a quarter of the particles.
    if (mode == 3) {
        fFourSets = true;
        n = std::max(1.0f, float(particles) / 4.0f);
    } else if (mode >= 4 && mode <= 7) {
        fGridShaped = true;
    }
    if (ratio > 0) {
        // The ratio is columns to rows: 1000 particles at ratio 2 give trunc(sqrt(2000)) = 44
        // columns and trunc(1000 / 44) = 22 rows, hence 968 particles. The floor of 1 keeps the
        // divisions by columns and rows valid.
        fColumns = std::max(1, TruncToSInt32(std::sqrt(ratio * n)));
        fRows = std::max(1, TruncToSInt32(n / float(fColumns)));
    } else {
        fColumns = fRows = std::max(1, TruncToSInt32(std::sqrt(n)));
    }
    // Each factor stays within the count, but their product may not.
    fParticleCount = SInt32(std::min<SInt64>(SInt64(fColumns) * fRows, INT32_MAX));

    const float W = float(SInt16(box.right - box.left));
    const float H = float(SInt16(box.bottom - box.top));
    // One pixel is added to the cell before scaling: a box 640 wide with 20 columns gives 33, so
    // neighbours overlap at a factor of 1.
    float bw = (W / float(fColumns) + 1.0f) * sizeFactor;
    float bh = (H / float(fRows) + 1.0f) * sizeFactor;
    // A negative variation is rewritten as a smaller base with a positive one. At -0.5 a width of
    // 40 becomes 20 and the variation 0.5 / 0.5 = 1, so 20 * (1 + 1) is again 40.
    if (sizeVariation < 0) {
        float k = sizeVariation + 1.0f;
        float a = bw * k, b = bh * k;
        if (a <= 1)
            a = 1;
        if (b <= 1)
            b = 1;
        // One k for both sides keeps the proportions while neither falls below a pixel: 10 x 4 at
        // -0.9 takes k = max(0.1, 0.25) and becomes 2.5 x 1. It also lifts k above 0 for a
        // variation of -1, before k is used as a divisor.
        if (a <= 1 || b <= 1)
            k = std::max(a / bw, b / bh);
        bw *= k;
        bh *= k;
        fSizeFactor *= k;
        fSizeVariation = -sizeVariation / k;
    }
    fBoxWidth = W;
    fBoxHeight = H;
    fBaseWidth = std::max(1.0f, bw);
    fBaseHeight = std::max(1.0f, bh);
    fParticleWidth = fBaseWidth;
    fParticleHeight = fBaseHeight;
    if (particleScale != 1.0f) {
        fParticleWidth = std::max(1.0f, fParticleWidth * particleScale);
        fParticleHeight = std::max(1.0f, fParticleHeight * particleScale);
    }
}

// The assignment copies the fields, so a new field needs its line in operator=.
ParticleMap::ParticleMap(const ParticleMap& other)
    : HostDependent(other), fAlphaMap(other.fAlphaMap), fMode(other.fMode) {
    *this = other;
}

ParticleMap& ParticleMap::operator=(const ParticleMap& other) {
    if (this == &other)
        return *this;
    HostDependent::operator=(other);
    fParticleCount = other.fParticleCount;
    fColumns = other.fColumns;
    fRows = other.fRows;
    fOffsetX = other.fOffsetX;
    fOffsetY = other.fOffsetY;
    fCentred = other.fCentred;
    fBox = other.fBox;
    // Each map holds its own RandomOrder, so the object is duplicated and not shared.
    fRandomOrder.reset(other.fRandomOrder ? new RandomOrder(*other.fRandomOrder) : nullptr);
    fGridPoints = other.fGridPoints;
    fGridStride = other.fGridStride;
    fAlphaMap = other.fAlphaMap;
    fShapeChoice = other.fShapeChoice;
    fUseJobs = other.fUseJobs;
    fBaseWidth = other.fBaseWidth;
    fBaseHeight = other.fBaseHeight;
    fParticleWidth = other.fParticleWidth;
    fParticleHeight = other.fParticleHeight;
    fSizeFactor = other.fSizeFactor;
    fSizeVariation = other.fSizeVariation;
    fBufferWidth = other.fBufferWidth;
    fBufferHeight = other.fBufferHeight;
    fBufferArea = other.fBufferArea;
    fMaxWidth = other.fMaxWidth;
    fMaxHeight = other.fMaxHeight;
    fBoxWidth = other.fBoxWidth;
    fBoxHeight = other.fBoxHeight;
    fQuality = other.fQuality;
    fTransition = other.fTransition;
    fParticleScale = other.fParticleScale;
    fFourSets = other.fFourSets;
    fGridShaped = other.fGridShaped;
    fBaseOpacity = other.fBaseOpacity;
    fResizeMode = other.fResizeMode;
    fMode = other.fMode;
    fErrorCode = other.fErrorCode;
    fFailures = other.fFailures;
    return *this;
}

bool ParticleMap::UseShapeMap(Host*, PixWorld* shapes, SInt32 count, bool useAlpha, bool invert,
                              float, float choke, ParticleShapeMode shapeMode, SInt32 cutMode,
                              SInt32 shapeChoice) {
    fShapeChoice = shapeChoice;
    bool ok = shapes != nullptr && count > 0;
    for (SInt32 k = 0; ok && k < count; ++k)
        ok = shapes[k].Valid() && shapes[k].Width() > 0 && shapes[k].Height() > 0;
    float rx = 0, ry = 0;
    if (ok) {
        rx = fParticleWidth / float(shapes[0].Width());
        ry = fParticleHeight / float(shapes[0].Height());
    }
    float w = fParticleWidth, h = fParticleHeight;
    // Raised before the base size is divided by it below.
    if (fParticleScale < 1e-17f)
        fParticleScale = 1e-17f;
    if (ok && (shapeMode == 1 || shapeMode == 2)) {
        // Mode 1 covers the particle's box and mode 2 fits inside it, both keeping the first
        // shape's proportions. A 100 x 100 shape in a 40 x 20 box becomes 40 x 40 or 20 x 20.
        // Other modes leave the box size as it is.
        const float s = shapeMode == 1 ? std::max(rx, ry) : std::min(rx, ry);
        w = float(shapes[0].Width()) * s;
        h = float(shapes[0].Height()) * s;
        fBaseWidth = w / fParticleScale;
        fBaseHeight = h / fParticleScale;
    }
    fParticleWidth = w;
    fParticleHeight = h;
    fTransition = choke;
    // Reached even when the shapes were rejected; the return value alone reports that.
    fAlphaMap.InitProperties(shapes, count, fBaseWidth, fBaseHeight, useAlpha, invert,
                             TruncToSInt32(double(choke) * 65536.0), cutMode);
    return ok;
}

SInt32 ParticleMap::GetTransitionState(SInt32 t) const {
    // Falls from 65536 at t = 0 to 0 at fTransition: with 4, t = 1 gives 49152. A transition of 0
    // fails the test at t = 0 and never reaches the division there.
    if (float(t) < fTransition)
        return TruncToSInt32(65536.0f * (fTransition - float(t)) / fTransition);
    return 0;
}

void ParticleMap::SetOffset(SInt32 dx, SInt32 dy) {
    fOffsetX = dx;
    fOffsetY = dy;
    // Set by an offset on either axis, and cleared again by (0, 0).
    fCentred = dx != 0 || dy != 0;
}

void ParticleMap::CancelRender() {
    // The count stops at INT16_MAX so that it can't wrap round.
    if (fFailures < INT16_MAX)
        ++fFailures;
}

ZKT_END_NAMESPACE
