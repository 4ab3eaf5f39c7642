/*
 * Finishes a key's matte in place and converts the corner and slider values that go with it.
 * RefineKey runs its steps one after another on the same pixels, so a step sees the result of the
 * one before, and the output mode works on the fully refined alpha. The host is polled only before
 * the post blur and before gamma; from there the work runs through to the end.
 */
#include "KeyRefinement.h"

#include "PcParms.h"
#include "image/BlurAlpha.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/compositing/AlphaProcess.h"
#include "render/filters/PixelFilter.h"

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kAborted = 517;
#if ZKT_IS_16BIT
// 32768 / 255 in single precision.
constexpr float kLevelScale = 128.50197f;
#else
constexpr float kLevelScale = 1.0f;
#endif

bool Aborted(Host* host) {
    return host && host->ProgressReport(0, 0);
}

SInt16 Corner(float v) {
    // Truncation comes before narrowing: 12.9 gives 12 and -0.5 gives 0. The value must fit 16
    // bits to survive the cast.
    return SInt16(pixdetail::TruncToInt32(v));
}

} // namespace

ShortRect KeyCornerRect(float x1, float y1, float x2, float y2) {
    return ShortRect(Corner(y1), Corner(x1), Corner(y2), Corner(x2));
}

SInt32 KeyAlphaOffset(float alphaOffset) {
    const float o = alphaOffset * kLevelScale;
    // NaN is the one value unequal to itself; it leaves here, before the integer conversion.
    if (!(o == o))
        return 0;
    // An o of -2.5 becomes -3, while 0.4 becomes 0.9 and then 0, which makes RefineKey skip the
    // step.
    return pixdetail::TruncToInt32(o > 0 ? o + 0.5f : o - 0.5f);
}

SInt32 RefineKey(Host* host, const PixWorld& matte, const KeyRefinement& r) {
    if (Aborted(host))
        return kAborted;
    if (r.postBlur != 0) {
        // The radius is 24.8 fixed point: width 256 at 20 percent gives 256, one pixel.
        const SInt32 radius = pixdetail::TruncToInt32(float(r.blurWidth) * r.postBlur / 20.0f);
        BlurAlpha(matte, radius, radius, 0, false, host);
    }
    if (Aborted(host))
        return kAborted;
    if (r.gamma != 1) {
        const float full = float(kEngineChannelMax);
        const unsigned char fields = host && host->GetFieldRendering() ? 1 : 0;
        LevelsGamma(host, matte, matte, matte, PcParms(), 0.0f, 0.0f, full, r.gamma, 0.0f, full,
                    eOutputAlpha, fields);
    }
    if (const SInt32 offset = KeyAlphaOffset(r.alphaOffset))
        AddAlphaOffset(matte, offset);
    if (r.choke != 0) {
        ShortRect area = r.chokeArea;
        AlphaProcess choke(host, matte, matte, area, r.choke, ePyramid, 0.0f);
        choke.RenderSingleChoke();
    }
    switch (r.output) {
    case eOutputCompositeInvAlpha:
        matte.InvertAlpha();
        break;
    case eOutputShowMatte:
        matte.DrawMaskAE(0);
        break;
    case eOutputShowInvertMatte:
        matte.DrawMaskAE(1);
        break;
    case eOutputGel:
        matte.SetColorChannels(r.gel);
        break;
    case eOutputGelInvAlpha:
        matte.InvertAlpha();
        matte.SetColorChannels(r.gel);
        break;
    case eOutputMaskTransparent:
        MakeRubyMask(matte);
        break;
    default:
        break; // the keyed image stays
    }
    return 0;
}

ZKT_END_NAMESPACE
