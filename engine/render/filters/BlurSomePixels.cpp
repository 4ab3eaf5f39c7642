#include "BlurSomePixels.h"

#include "ChannelMixer.h"
#include "PixWorldBlur.h"
#include "PixelFilter.h"
#include "SeparableConvolution.h"
#include "image/PixWorld.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "jobs/ProgressReporter.h"
#include "render/chooser/PixelChooser.h"

#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

// Entry of the test switches that forces the exact path.
constexpr int kExactBlurParm = 2;
// Fast-path triangle radius per 24.8 amount, and its share per pass of two.
constexpr float kTriangleScale = 0.0065f;
constexpr float kTwoPassShare = 0.7037037f;

bool SameImage(const PixWorld& a, const PixWorld& b) {
    return a.BaseAddress() == b.BaseAddress();
}

void Copy(const PixWorld& from, const PixWorld& to, Host* host = nullptr) {
    if (!SameImage(from, to))
        from.CopyTo(to, nullptr, host);
}

bool Aborted(Host* host) {
    return host != nullptr && host->ProgressReport(0, 0);
}

// The amount over the pixel aspect, truncated; an aspect that is not a
// positive number leaves it.
long OverAspect(long amount, Host* host) {
    const float aspect = host ? host->GetPixelAspect() : 1.0f;
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
        return amount;
    const double v = std::trunc(double(amount) / double(aspect));
    return long(std::fmin(std::fmax(v, 0.0), double(INT32_MAX)));
}

// Whole pixels and 256ths as the convolution takes them: a fraction adds
// one pixel to the extent.
void Split(long amount, SInt32& extent, SInt32& fraction) {
    const SInt32 whole = SInt32(amount >> 8);
    fraction = SInt32(amount & 255);
    extent = fraction == 0 ? whole : whole + 1;
}

// False when a resource failed or the user aborted.
bool ExactPath(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
               long horizontal, long vertical, const PcParms& pcParms, float mix,
               unsigned char fieldRendering, BlurChannels channels,
               ConvolutionAlphaQuality quality) {
    PixWorld temporary(src.Box());
    if (!temporary.Valid())
        return false;
    PixelChooser chooser(fieldRendering, pcParms, src, nullptr, 100.0f, nullptr);
    if (!chooser.IsValid())
        return false;
    // Only proves that a filter's line buffer can be had, as every caller
    // of this blur could once rely on.
    PixelFilter filter(src, dst, mask, mix, 2, chooser, channels == eBlurAlphaOnly, &temporary,
                       horizontal, vertical);
    if (!filter.IsValid())
        return false;
    if (horizontal == 0 && vertical == 0) {
        Copy(src, dst, host);
        return true;
    }
    const bool weighted = quality == eAlphaWeighted;
    SInt32 extent = 0, fraction = 0;
    if (Aborted(host))
        return false;
    if (horizontal != 0) {
        Split(horizontal, extent, fraction);
        DoHorizontalConvolution(src, temporary, extent, fraction, weighted);
    } else {
        Copy(src, temporary, host);
    }
    if (Aborted(host))
        return false;
    if (vertical != 0) {
        Split(vertical, extent, fraction);
        DoVerticalConvolution(temporary, dst, extent, fraction, weighted);
    } else {
        Copy(temporary, dst, host);
    }
    return true;
}

// With a host the passes go in bands on its queue.
void FastPath(Host* host, const PixWorld& src, const PixWorld& dst, long horizontal, long vertical,
              BlurChannels channels, bool twoPasses) {
    ProgressReporter reporter(nullptr, 0.0f, 0.0f, 10);
    const bool blurAlpha = channels == eBlurAllChannels || channels == eBlurAlphaOnly;
    const float scale = twoPasses ? kTriangleScale * kTwoPassShare : kTriangleScale;
    // A far pixel aspect stretches a radius past the blur's reach; the blur
    // then goes as far as it can.
    const float h = std::fmin(float(horizontal) * scale, PixWorldBlur::kMaxRadius);
    const float v = std::fmin(float(vertical) * scale, PixWorldBlur::kMaxRadius);
    PixWorldTriangleBlur(reporter, dst, src, host).blur(h, v, blurAlpha, false);
    if (twoPasses)
        PixWorldTriangleBlur(reporter, dst, dst, host).blur(h, v, blurAlpha, false);
}

} // namespace

bool BlurSomePixelsWritesEveryPixel(bool exact) {
    return !exact && gLensFlareTestParms[kExactBlurParm] == 0;
}

void BlurSomePixels(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                    long horizontal, long vertical, PcParms pcParms, float mix,
                    unsigned char fieldRendering, BlurChannels channels,
                    ConvolutionAlphaQuality quality, bool exact, bool twoPasses) {
    if (!src.Valid() || !dst.Valid() || src.Width() != dst.Width() || src.Height() != dst.Height())
        return;
    horizontal = horizontal < 0 ? 0 : horizontal;
    vertical = vertical < 0 ? 0 : vertical;
    if (horizontal == 0 && vertical == 0) {
        Copy(src, dst, host);
        return;
    }
    if (fieldRendering)
        vertical = vertical >> 1;
    horizontal = OverAspect(horizontal, host);

    // Blurring in place, the channels that stay come back from a copy. The
    // fast blur keeps alpha itself, so colour alone needs none: a copy
    // would end a pixel short of the widest frame.
    const bool exactPath = !BlurSomePixelsWritesEveryPixel(exact);
    const PixWorld* source = &src;
    std::unique_ptr<PixWorld> original;
    if (channels != eBlurAllChannels && SameImage(src, dst) &&
        (exactPath || channels != eBlurRGB)) {
        original = MakeWorkImageLike(src);
        src.CopyTo(*original, nullptr, host);
        source = original.get();
    }

    if (exactPath) {
        if (!ExactPath(host, *source, dst, mask, horizontal, vertical, pcParms, mix, fieldRendering,
                       channels, quality))
            return;
    } else {
        FastPath(host, *source, dst, horizontal, vertical, channels, twoPasses);
    }
    // Blurred in place without a copy, the channels kept are dst's own.
    if (channels != eBlurAllChannels && !SameImage(*source, dst))
        ChannelMixer(*source, dst, mask, eOutputRGB).CopySource(channels, host);
}

ZKT_END_NAMESPACE
