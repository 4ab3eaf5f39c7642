// Two frames mixed by a weight on premultiplied colour.
#pragma once

#include "PixWorld.h"
#include "foundation/InvariantDivision.h"
#include "foundation/Premultiply.h"
#include "jobs/Host.h"

ZKT_BEGIN_NAMESPACE

class Host;

// a becomes weightA * a + (1 - weightA) * b; b is unchanged. From 0.999 up
// a stays, to 0.001 down it becomes a copy of b. Only the pixels inside
// both images are mixed.
void BlendFrames(const PixWorld& a, const PixWorld& b, float weightA);
// The same, the rows in bands on host's queue where it has one.
void BlendFrames(const PixWorld& a, const PixWorld& b, float weightA, Host* host);

// The mix of one row, for a pass that makes a's row and mixes it while it
// is in cache: BlendFrames, where a weight between the two ends mixes, is
// Row over every row inside both images.
class FrameBlend {
public:
    explicit FrameBlend(float weightA)
        : fWeightA(UInt32(weightA * 1024.0f)), fWeightB(UInt32((1.0f - weightA) * 1024.0f)) {}
    // Whether weightA mixes at all, rather than keeping a or copying b.
    static bool Mixes(float weightA) { return weightA < 0.999f && weightA > 0.001f; }
    void Row(EnginePixel* a, const EnginePixel* b, SInt32 columns) const;

    // Row's steps for one pixel, for a caller that mixes only some of its
    // channels at a time: the mixed alpha, and one channel mixed on
    // premultiplied values and divided back by that alpha.
    UInt32 Alpha(UInt32 alphaA, UInt32 alphaB) const { return Mix(alphaA, alphaB); }
    // The division back; a walk along a row keeps one.
    class Divider {
    public:
        UInt32 operator()(UInt32 v, UInt32 alpha) {
#if ZKT_IS_16BIT
            // Neighbours mostly share their mixed alpha (the weights' sum
            // falls short of full, so opaque pixels mix to one below it):
            // its divisor serves until it changes, each quotient the
            // division's own.
            if (alpha == 0)
                return 0;
            if (alpha != fAlpha) {
                fAlpha = alpha;
                fDivisor = InvariantDivisor(alpha);
            }
            return fDivisor.Divide(v * 0x8000);
#else
            return UnPremultiplyChannel(v, alpha);
#endif
        }

    private:
#if ZKT_IS_16BIT
        UInt32 fAlpha = 0;
        InvariantDivisor fDivisor;
#endif
    };
    UInt32 Channel(UInt32 ca, UInt32 alphaA, UInt32 cb, UInt32 alphaB, UInt32 alpha,
                   Divider& divide) const {
        return divide(Mix(PremultiplyChannel(ca, alphaA), PremultiplyChannel(cb, alphaB)), alpha);
    }

private:
    UInt32 Mix(UInt32 ca, UInt32 cb) const {
        return (cb * fWeightB + ca * fWeightA) >> 10;
    }

    UInt32 fWeightA, fWeightB;
};

ZKT_END_NAMESPACE
