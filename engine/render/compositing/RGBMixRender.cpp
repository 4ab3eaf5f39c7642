// The whole-image render of RGBMix: image apply and the boost curves fill
// the working image, the line rules lay it in front, then the mix back, the
// pixel choosers and the fade.
#include "image/RGBMix.h"

#include "image/ChannelProcessMap.h"
#include "image/PixMapMix.h"
#include "image/PixWorldRows.h"
#include "image/WorkImage.h"
#include "foundation/LException.h"
#include "jobs/BandedRows.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/PixMapApply.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

ZKT_BEGIN_NAMESPACE

namespace {

using CV = EngineChannel;

inline bool IsBoostMode(PixelApplyMode mode) {
    return mode >= ePixelApplyBoostExponential1 && mode <= ePixelApplyBoostEqualPowerBias1;
}

// Holds the destination's rows and width in pixels of this build.
inline bool Covers(const PixWorld* w, const PixWorld& dest) {
    return w && pixrows::HasEnginePixels(*w) && w->Width() >= dest.Width() &&
           w->Height() >= dest.Height();
}

constexpr SInt32 kAssert = ZKT_FOURCC('a', 's', 'r', 't');

// RGBMix::MakeImage's image, zero-filled in bands on the host's workers.
std::unique_ptr<PixWorld> ZeroedImage(SInt32 width, SInt32 height, Host* host, SInt32 code) {
    return MakeZeroedWorkImage(ShortRect(0, 0, SInt16(height), SInt16(width)), host, code);
}

} // namespace

void RGBMix::Render(const PixWorld* mask) {
    if (!fDest || !pixrows::HasEnginePixels(*fDest) || !Covers(fBottomLayer, *fDest) ||
        !Covers(fTopLayer, *fDest) || !Covers(fMixBackBottomLayer, *fDest))
        throw LException(paramErr);
    // The top layer's own rows go into the apply's bands only where one
    // apply of layers of the destination's height is all that reads them.
    const bool topRowsInApply = !mask && fData.fLayerMixMode != eMixLayerBehind && fSingleApply &&
                                fData.fMixBackType == eMixBackConstant && fNumPixelChoosers == 0 &&
                                fMixBack == 0 && fTopLayer->Height() == fDest->Height() &&
                                fBottomLayer->Height() == fDest->Height();
    if (fTopRows && !topRowsInApply) {
        BandedRows(fHost, fTopLayer->Height(), 0, fTopRows);
        fTopRows = nullptr;
    }
    if (mask)
        MultiplyAlpha(*mask, *fTopLayer, nullptr);
    if (fData.fLayerMixMode == eMixLayerBehind) {
        RenderBehind();
        return;
    }
    // The second pass, the mix back, the choosers and the fade read the
    // layers again after the destination has been written.
    if (!fSingleApply || fData.fMixBackType != eMixBackConstant || fNumPixelChoosers > 0 ||
        fMixBack != 0)
        UsePrivateLayers();
    const PixWorld& dest = *fDest;
    if (fSingleApply) {
        Apply(dest, fData.fMixApplyMode, fData.fApplyMix);
    } else {
        std::unique_ptr<PixWorld> second =
            ZeroedImage(fDest->Width(), fDest->Height(), fHost, kAssert);
        Apply(dest, fData.fMixApplyMode, 256);
        Apply(*second, fData.fMixToApplyMode, 256);
        const long mix = std::min<long>(fData.fApplyMix, 256);
        MixPixMapsWeighted(*second, dest, UInt32(BlendWeightFrom256(256 - mix)), fHost);
    }
    if (fData.fMixBackType != eMixBackConstant)
        DoPixelByPixelMixBack();
    if (fData.fMixBackType != eMixBackFromPixelChooser)
        for (long i = 0; i < fNumPixelChoosers; ++i)
            fPixelChooserList[i]->MixPixMaps(*fBottomLayer, dest, 0.0f);
    const SInt32 m = SInt32(fMixBack);
    if (m == 0)
        return;
    if (!fMixBackBottom) {
        // Toward the plain composite of the top layer over the bottom one.
        std::unique_ptr<PixWorld> plain =
            ZeroedImage(fTopLayer->Width(), fTopLayer->Height(), fHost, kAssert);
        fBottomLayer->CopyTo(*plain, nullptr, fHost);
        CompositePixMaps(*fTopLayer, *plain, nullptr, float(fData.fMixBackFrontOpacity), false,
                         fHost, false);
        MixPixMapsWeighted(*plain, dest, UInt32(BlendWeightFrom256(m)), fHost);
    } else {
        // Toward the bottom layer: the result laid over it at 256 - m.
        std::unique_ptr<PixWorld> result = ZeroedImage(fDest->Width(), fDest->Height(), fHost, 0);
        dest.CopyTo(*result, nullptr, fHost);
        fBottomLayer->CopyTo(dest, nullptr, fHost);
        CompositePixMaps(*result, dest, nullptr, float(256 - m), false, fHost, false);
    }
}

void RGBMix::UsePrivateLayers() {
    auto shares = [this](const PixWorld* layer) {
        return layer->BaseAddress() == fDest->BaseAddress();
    };
    auto copyOf = [this](const PixWorld& layer) {
        std::unique_ptr<PixWorld> copy = ZeroedImage(layer.Width(), layer.Height(), fHost, 0);
        layer.CopyTo(*copy, nullptr, fHost);
        return copy;
    };
    // The bottom layer is the layer as passed or its opaque copy.
    if (shares(fMixBackBottomLayer)) {
        fPrivateBottomLayer = copyOf(*fMixBackBottomLayer);
        if (fBottomLayer == fMixBackBottomLayer)
            fBottomLayer = fPrivateBottomLayer.get();
        fMixBackBottomLayer = fPrivateBottomLayer.get();
    }
    if (shares(fTopLayer)) {
        fPrivateTopLayer = copyOf(*fTopLayer);
        fTopLayer = fPrivateTopLayer.get();
    }
}

void RGBMix::Apply(const PixWorld& output, PixelApplyMode mode, UInt32 opacity) {
    if (!fMixPixWorldWanted || !fDest || !Covers(&output, *fDest) ||
        !Covers(fBottomLayer, *fDest) || !Covers(fTopLayer, *fDest))
        throw LException(paramErr);
    const bool copiesTop = !fDoingApply || (mode == ePixelApplyNormal && !fBoostData);
    const bool boosts = !copiesTop && (IsBoostMode(mode) || fBoostData);
    // Made on first use; the copy of the top layer, which covers it, and the
    // image apply, over a bottom layer of its size, write every pixel before
    // the line rules read it, so its memory need not be zero-filled first.
    if (!fMixPixWorld)
        fMixPixWorld = !boosts ? MakeWorkImageToOverwrite(fDest->Box())
                               : ZeroedImage(fDest->Width(), fDest->Height(), fHost, 0);
    const PixWorld& work = *fMixPixWorld;
    const PixWorld& bottom = *fBottomLayer;
    const PixWorld& top = *fTopLayer;
    // The top layer's rows once, before or as the pass below reads them.
    const std::function<void(SInt32)> topRows = std::move(fTopRows);
    fTopRows = nullptr;
    const auto topRowsFirst = [&] {
        if (topRows)
            BandedRows(fHost, top.Height(), 0, topRows);
    };

    void (RGBMix::*line)(long, const EnginePixel*, EnginePixel*) const;
    if (fUsesLookupArrays)
        line = fData.fIsVKFComposite ? &RGBMix::RenderLineInFrontVKFLookup
                                     : &RGBMix::RenderLineInFrontLookup;
    else
        line = fData.fIsVKFComposite ? &RGBMix::RenderLineInFrontVKF : &RGBMix::RenderLineInFront;

    if (copiesTop && top.Valid() && work.Valid() && work.Width() == fDest->Width() &&
        work.Height() == fDest->Height()) {
        // Each row of the top layer copied and laid in front while still in
        // cache: a line reads only its own row of each image, so the bands
        // give the bytes of the copy followed by the whole line pass.
        const SInt32 pixel = SInt32(sizeof(EnginePixel));
        const SInt32 n =
            std::min({top.Width() * pixel, top.RowBytes(), work.Width() * pixel, work.RowBytes()});
        if (top.Height() != fDest->Height())
            topRowsFirst();
        BandedRows(fHost, fDest->Height(), 0, [&](SInt32 y) {
            if (topRows && top.Height() == fDest->Height())
                topRows(y);
            if (n > 0)
                std::memmove(work.LineStart(y), top.LineStart(y), size_t(n));
            (this->*line)(y, work.LineStart(y), output.LineStart(y));
        });
        return;
    }
    if (copiesTop) {
        topRowsFirst();
        top.CopyTo(work, nullptr, fHost);
    } else if (IsBoostMode(mode)) {
        topRowsFirst();
        Boost boost(mode, float(opacity));
        boost.SetBandsHost(fHost);
        boost.Render(bottom, top, work);
    } else if (fBoostData) {
        topRowsFirst();
        Boost boost(fBoostData);
        boost.SetBandsHost(fHost);
        boost.Render(bottom, top, work);
    } else {
        // The layer blended onto the bottom layer, once; image apply works
        // over the bottom layer, which must then be the working image's size.
        if (bottom.Width() != work.Width() || bottom.Height() != work.Height()) {
            topRowsFirst();
            throw LException(paramErr);
        }
        PixMapApply apply(bottom, work, top, mode, BlendWeightFrom256(long(opacity)),
                          kBlendWeightFull);
        // The apply reads the top layer's rows up to the bottom layer's
        // height: the top layer's own rows go with them where the heights
        // agree.
        std::function<void(SInt32)> firstRow;
        if (top.Height() == bottom.Height())
            firstRow = topRows;
        else
            topRowsFirst();
        if (bottom.Height() == fDest->Height()) {
            // Each row laid in front as soon as the apply has written it.
            if (!apply.Apply(false, fHost, firstRow, [&](SInt32 y) {
                    (this->*line)(y, work.LineStart(y), output.LineStart(y));
                }))
                throw LException(memFullErr);
            return;
        }
        if (!apply.Apply(false, fHost, firstRow, {}))
            throw LException(memFullErr);
    }
    // The line rules only read the settings and tables.
    BandedRows(fHost, fDest->Height(), 0,
               [&](SInt32 y) { (this->*line)(y, work.LineStart(y), output.LineStart(y)); });
}

void RGBMix::RenderBehind() {
    if (!fDest || !pixrows::HasEnginePixels(*fDest) || !Covers(fBottomLayer, *fDest) ||
        !Covers(fTopLayer, *fDest))
        throw LException(paramErr);
    BandedRows(fHost, fDest->Height(), 0, [this](SInt32 y) { RenderLineBehind(y); });
}

void RGBMix::DoPixelByPixelMixBack() {
    MixBackType type = fData.fMixBackType;
    if (type == eMixBackConstant)
        return;
    if (!fDest || !pixrows::HasEnginePixels(*fDest) || !Covers(fBottomLayer, *fDest) ||
        !Covers(fTopLayer, *fDest) || !Covers(fMixBackBottomLayer, *fDest))
        throw LException(paramErr);
    // The layer's true alpha has no source of its own: its alpha as passed.
    if (type == eMixBackFromTrueAlpha)
        type = eMixBackFromAlpha;
    const bool fromChooser = type == eMixBackFromPixelChooser;
    // Chooser weights run in 10 bits, alpha weights in 8 over every alpha
    // value of the build.
    const SInt32 n = fromChooser ? 1025 : kEngineChannelMax;
    const int shift = fromChooser ? 10 : 8;
    const double scale = fromChooser ? 1024.0 / 256.0 : 1.0;
    const SInt32 lo = SInt32(double(fData.fMixBackMin) * scale);
    const SInt32 hi = SInt32(double(fData.fMixBackMax) * scale);
    fMixBackAmount.assign(size_t(n) + 1, 0);
    for (SInt32 i = 0; i < n; ++i)
        fMixBackAmount[size_t(i)] = SInt32(std::lround(lo + double(hi - lo) * i / n));
    fMixBackAmount[size_t(n)] = hi;

    const PixWorld& dest = *fDest;
    const SInt32 rows = dest.Height(), width = dest.Width();
    if (fromChooser) {
        fCombinedPixelChooserMap = std::make_unique<ChannelProcessMap>(rows, width, false, true);
        fCombinedPixelChooserMap->Set(ChannelProcessMap::kMapFull, fHost);
        for (long i = 0; i < fNumPixelChoosers; ++i)
            if (!fPixelChooserList[i]->GetChooseAll())
                fPixelChooserList[i]->ScaleProcessMap(false, fCombinedPixelChooserMap.get());
    }
    const SInt32 frontOpacity = SInt32(fData.fMixBackFrontOpacity);
    const SInt32 one = 1 << shift;
    BandedRows(fHost, rows, 0, [&](SInt32 y) {
        const EnginePixel* bottom = fBottomLayer->LineStart(y);
        const EnginePixel* top = fTopLayer->LineStart(y);
        const EnginePixel* weights = fMixBackBottomLayer->LineStart(y);
        EnginePixel* out = dest.LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            const SInt32 index =
                fromChooser ? fCombinedPixelChooserMap->MapValue(y, x) : SInt32(weights[x].alpha);
            const SInt32 u = fMixBackAmount[size_t(std::clamp(index, SInt32(0), n))];
            const EnginePixel b = bottom[x], f = top[x];
            EnginePixel d = out[x];
            if (u < 0) {
                d.alpha = CV(((u + one) * SInt32(d.alpha)) >> shift);
                CompositePixelInFront(&b, &d, &d);
            } else {
                EnginePixel plain = b;
                const SInt32 coverage =
                    frontOpacity > 255 ? SInt32(f.alpha) : (SInt32(f.alpha) * frontOpacity) >> 8;
                CompositePixelWithOpacity(&plain, &f, UInt32(coverage));
                auto toward = [u, shift](SInt32 from, SInt32 to) {
                    return CV(from + (((to - from) * u) >> shift));
                };
                d.alpha = toward(d.alpha, plain.alpha);
                d.red = toward(d.red, plain.red);
                d.green = toward(d.green, plain.green);
                d.blue = toward(d.blue, plain.blue);
            }
            out[x] = d;
        }
    });
}

ZKT_END_NAMESPACE
