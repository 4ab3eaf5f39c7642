/*
 * Supplies the geometry and edge irregularity that geometric wipes share. Rotated pixel offsets
 * are split into row and column arrays, so the trigonometry is done once per frame setup and not
 * per pixel. For irregular edges, SetVarianceData turns one block of options into a noise
 * description, and ApplyAngularVariance samples that noise around the circle and multiplies it
 * into the current values of the listed distance tables. That has to happen after the tables are
 * listed and their initial values saved, and before they are baked into lookups.
 */
#include "GeometricWipeRenderer.h"

#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "jobs/LensFlareTestParms.h"
#include "params/KeyFrame.h"
#include "render/noise/GeometricVariance.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

using namespace wipevariance;

GeometricWipeRenderer::GeometricWipeRenderer(Host* host, BaseKeyFrame* keyFrame,
                                             const PixWorld& foreground,
                                             const PixWorld& destination, const PixWorld& influence,
                                             ChannelProcessMap* texture, ChannelProcessMap* second,
                                             const PixWorld* background,
                                             CompositeDataBlock* composite)
    : WipeRenderer(host, keyFrame, foreground, destination, influence, texture, second, nullptr, 0,
                   background, composite) {}

GeometricWipeRenderer::~GeometricWipeRenderer() = default;

// Adding a row entry to a column entry gives a rotated offset in 24.8: fRowCos + fColumnNegSin is
// dy cos - dx sin, and fColumnCos + fRowSin is dx cos + dy sin. At angle 0 a dy of 3 gives 768 in
// fRowCos and 0 in fRowSin. The arrays depend on size, angle, centre and pixel aspect, so a change
// to one of these means building them again.
void GeometricWipeRenderer::MakeRotatedDistanceArrays() {
    const double radians = double(fAngle) * M_PI / 180.0;
    const float c = float(std::cos(radians)), s = float(std::sin(radians));
    fRowCos.resize(fHeight);
    fRowSin.resize(fHeight);
    for (UInt32 i = 0; i < fHeight; ++i) {
        const float dy = float(i) * fRowStep - fCentreY;
        fRowCos[i] = TruncToSInt32(256.0f * dy * c);
        fRowSin[i] = TruncToSInt32(256.0f * dy * s);
    }
    fColumnNegSin.resize(fWidth);
    fColumnCos.resize(fWidth);
    for (UInt32 j = 0; j < fWidth; ++j) {
        const float dx = float(j) * fPixelAspect - fCentreX;
        fColumnNegSin[j] = TruncToSInt32(-256.0f * dx * s); // negated before it saturates
        fColumnCos[j] = TruncToSInt32(256.0f * dx * c);
    }
}

// Answers from the options alone, so it needs no tables. A block counts only when both its kind
// and its amount are nonzero, and at most 16 blocks are looked at.
bool GeometricWipeRenderer::HasAnyVariances() const {
    const UInt32 blocks = GetOption(kBlockCount);
    for (UInt32 b = 0; b < blocks && b < 16; ++b) {
        const uint32_t o = b * kStride;
        if (GetOption(kKind + o) != 0 && GetParam(kAmount + o) != 0)
            return true;
    }
    return false;
}

void GeometricWipeRenderer::SetVarianceData(UInt8 kind, UInt32 block,
                                            AngularVarianceDataBlock& data) {
    const uint32_t o = block * kStride;
    // Both parameters are percentages: a detail of 50 with a factor of 200 gives a frequency of 1.
    data.frequency = GetParam(kDetail + o) / 100.0f * GetParam(kDetailFactor) / 100.0f;
    data.rotation = GetParam(kRotation + o) - GetParam(kMasterRotation);
    data.seed = GetParam(kShapeA + o);
    data.phase = GetParam(kShapeB + o);
    data.evolution = GetParam(kPhase + o);
    data.startStep = RoundHalfAwayToSInt32(GetParam(kSeed + o));
    // Kind 0 leaves with the amplitude not computed and fHasVariance untouched.
    if (kind == 0)
        return;
    // Kinds 1 to 5 are the same noise with that many octaves. Kinds without a branch of their own
    // map by offset, so 10 becomes VarianceType 1; a new kind must not collide with that range.
    if (kind >= 1 && kind <= 5) {
        data.type = kVarianceNoise;
        data.octaves = kind;
    } else if (kind == 6) {
        data.type = kVarianceTurbulence;
        data.octaves = 1;
    } else if (kind == 7) {
        data.type = kVarianceTurbulence;
        data.octaves = 3;
    } else if (kind == 8) {
        data.type = kVarianceFourier;
    } else if (kind == 9) {
        data.type = kVarianceRandom;
        data.irregular = true;
    } else if (kind == 100) {
        data.type = kVarianceMorph;
    } else {
        data.type = VarianceType(kind - 9);
    }
    if (kind == 8) {
        FourierNoiseDataBlock& f = data.fourier;
        f.seed = GetParam(kShapeA + o) + data.evolution;
        const float detail = data.frequency;
        if (GetOption(kCustomFourier + o) != 0) {
            // Six floats, the seventh and the byte, in the order stored.
            f.frequency = GetParam(0x71007A + o);
            f.lowWidth = GetParam(0x71007C + o);
            f.bandWidth = GetParam(0x71007B + o);
            f.highWidth = GetParam(0x71007D + o);
            f.falloff = GetParam(0x71007E + o);
            f.shift = GetParam(0x710080 + o);
            f.threshold = GetParam(0x710081 + o);
            f.harmonics = UInt8(GetOption(0x71007F + o));
        } else {
            // The falloff drops as detail rises: 3 at detail 0, 0.1875 at detail 1.
            f.falloff = 3.0f / (10.0f * detail * detail + 5.0f * detail + 1.0f);
            f.harmonics = UInt8(GetOption(0x71007F + o));
            f.frequency = 4.0f;
            f.lowWidth = 0;
            f.highWidth = 0;
            float width = 200.0f;
            const float t0 = gLensFlareTuningParms[0].load(), t1 = gLensFlareTuningParms[1].load();
            // The tuning values narrow the band for low detail, and a t0 of 2 or more switches
            // that off. With t0 = 1, t1 = 0.5 and detail 0.5, R is 100 and the width 200 - 25 =
            // 175; the step for detail above 0.3 then adds 40, giving 215.
            const float R = 200.0f - 100.0f * t0;
            if (R > 0)
                width -= R * std::min(t1, 1.0f) * (1.0f - std::min(detail, 1.0f));
            if (detail > 0.3f)
                width += (detail - 0.3f) * 200.0f;
            f.bandWidth = width;
        }
    }
    const float A = GetParam(kAmount + o) / 100.0f;
    // The amount bends upward: 50 gives 0.3125 and 100 gives 0.75. The flag is only ever raised
    // here, so one active block is enough to set it.
    data.amplitude = A * A / 4.0f + A / 2.0f;
    if (data.amplitude != 0)
        fHasVariance = true;
}

// A negative second means there is no modulating block. The second block has no effect on its own:
// if the first block's kind is 0, nothing is applied.
void GeometricWipeRenderer::ApplyAngularVariance(UInt32 block, SInt32 second) {
    const UInt8 kind = UInt8(GetOption(kKind + block * kStride));
    if (kind == 0)
        return;
    KeyFrame* keyFrame = dynamic_cast<KeyFrame*>(fKeyFrame);
    AngularVarianceDataBlock a;
    SetVarianceData(kind, block, a);
    auto va =
        std::make_unique<AngularVarianceTable>(fAngleSteps, a, nullptr, 0, GetHost(), keyFrame);
    std::unique_ptr<AngularVarianceTable> vb;
    if (second >= 0) {
        const UInt8 secondKind = UInt8(GetOption(kKind + UInt32(second) * kStride));
        if (secondKind != 0) {
            AngularVarianceDataBlock b;
            SetVarianceData(secondKind, UInt32(second), b);
            if (b.amplitude != 0)
                vb = std::make_unique<AngularVarianceTable>(fAngleSteps, b, nullptr, 0, GetHost(),
                                                            keyFrame);
        }
    }
    // Two entries beyond the angle steps continue past the full turn, because an interpolating
    // lookup also reads the entry after the one addressed.
    const UInt32 entries = fAngleSteps + 2;
    for (UInt32 i = 0; i < entries; ++i) {
        const float angle = float(i) * kTwoPi / float(fAngleSteps);
        va->ComputeValue(i, angle);
        if (vb)
            vb->ComputeValue(i, angle);
    }
    const SInt32* A = va->GetValues();
    const SInt32* B = vb ? vb->GetValues() : nullptr;
    for (UInt32 i = 0; i < entries; ++i) {
        // Table values are 16.16 deviations from 1. The second block scales the first one's
        // deviation, not the whole factor: A = 32768 gives fa = 1.5, B = -32768 gives fb = 0.5,
        // and f is 1.25.
        const float fa = std::fabs(float(A[i]) / 65536.0f + 1.0f);
        float f = fa;
        if (B != nullptr) {
            const float fb = std::fabs(float(B[i]) / 65536.0f + 1.0f);
            f = 1.0f + (fa - 1.0f) * fb;
        }
        // Every listed table gets the same factor at an angle, so the edges vary together; tables
        // with fewer values are scaled only as far as they reach.
        for (DistanceTable* table : fDistanceTables)
            if (i < table->Count())
                table->ScaleValue(int(i), f);
    }
}

ZKT_END_NAMESPACE
