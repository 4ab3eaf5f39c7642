// Image apply: a layer blended onto a source image in one blend mode, with
// an opacity for the mode and a final mix with the untouched source; and
// the unsharp-mask compositing of a source against its blurred copy.
//
// Opacity and mix are on the build's blend-weight scale (kBlendWeightFull:
// 256, or 0x8000 in the 16-bit build; callers convert amounts on 0..256
// with BlendWeightFrom256). Thresholds and limits are channel values.
#pragma once

#include "image/PixelApply.h"

#include <functional>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;
class PixelChooser;

// 0 the choosers scale the amount, 1 they raise the threshold, 2 both.
enum UnSharpPixelChooserOption : UInt8 {
    eUnSharpChoosersScaleAmount = 0,
    eUnSharpChoosersScaleThreshold = 1,
    eUnSharpChoosersScaleBoth = 2
};

// A limit of this value or more means no limit.
constexpr long kThresholdNoLimit = kBlendWeightFull;

// Per channel (alpha included): differences to the reference of at most
// threshold vanish, larger ones shrink by it, and the result stays within
// limit of the reference.
void ThresholdPixelLine(const EnginePixel* reference, EnginePixel* target, int count, int threshold,
                        int limit);
// A threshold raised where the map (0..1024) does not choose the pixel.
void ThresholdPixelLineByMap(const EnginePixel* reference, EnginePixel* target, int count,
                             int threshold, const SInt32* map);
void ThresholdPixelLineByTwoMaps(const EnginePixel* reference, EnginePixel* target, int count,
                                 int threshold, const SInt32* map1, const SInt32* map2);
class Host;

// The threshold line over every row, in bands on host's queue when it has
// one; threshold and limit rounded.
void MixPixMapsThreshold(const PixWorld& reference, const PixWorld& target, float threshold,
                         float limit, Host* host = nullptr);
// Row y of that threshold, for a caller that bands it with other row work.
void MixPixMapsThresholdRow(const PixWorld& reference, const PixWorld& target, float threshold,
                            float limit, SInt32 y);

class PixMapApply {
public:
    // The layer is the destination's content.
    PixMapApply(const PixWorld& source, const PixWorld& dest, PixelApplyMode mode, long opacity,
                long mix);
    // The layer is a third image; the destination's content is replaced.
    PixMapApply(const PixWorld& source, const PixWorld& dest, const PixWorld& layer,
                PixelApplyMode mode, long opacity, long mix);
    // Unsharp mask: dest holds the blurred source; opacity is the threshold
    // control and mix the amount.
    PixMapApply(const PixWorld& source, const PixWorld& dest, long opacity, long mix,
                UnSharpPixelChooserOption option, PixelChooser** choosers, long count);
    PixMapApply(const PixMapApply&) = default;
    PixMapApply& operator=(const PixMapApply&) { return *this; }

    // False only when the working image cannot be allocated (or, in the
    // boost modes, when the destination is larger than the source).
    // The rows run in bands on host's queue when it has one (the boost
    // modes stay on this thread).
    bool Apply(bool screenAlpha, Host* host = nullptr);
    // Apply with thenRow(y) run after row y of the destination is final, in
    // the same band where the rows are banded (the row still in cache), or
    // over every row in bands after the whole apply otherwise. thenRow may
    // read only row y of the images and write only row y.
    bool Apply(bool screenAlpha, Host* host, const std::function<void(SInt32)>& thenRow);
    // And firstRow(y) run before anything reads row y (over every row in
    // bands first where the apply is not banded by rows); it too may touch
    // only row y of the images.
    bool Apply(bool screenAlpha, Host* host, const std::function<void(SInt32)>& firstRow,
               const std::function<void(SInt32)>& thenRow);
    // The rows in bands on host's queue when it has one.
    bool ApplyUnSharpMask(Host* host = nullptr);

    PixelApplyMode GetApplyMode() const { return fApplyMode; }
    long GetNumActiveChoosers() const { return fNumActiveChoosers; }
    long GetActiveChooser() const { return fActiveChooser; }

private:
    // The boost modes (29 to 33) through the image mixer.
    bool ApplyBoostMode();
    // One row of the unsharp mask: the sharpening and its threshold.
    void UnSharpMaskRow(SInt32 y, int threshold, int width);
    void ScreenAlphaLine(const EnginePixel* source, EnginePixel* dest, int count) const;
    void UnSharpMaskLinePixelChoosers(const EnginePixel* source, EnginePixel* dest, long row);
    // Row `row` of a chooser's map; null when there is none.
    const SInt32* MapLine(long chooser, long row) const;
    // The rows of an image in image order, whatever its memory order.
    static EnginePixel* Row(const PixWorld& w, SInt32 row);

    const PixWorld* fSource;
    PixWorld* fDest;
    const PixWorld* fLayer = nullptr;
    PixelApplyMode fApplyMode;
    long fOpacity;
    long fMix;
    std::vector<PixelChooser*> fPixelChoosers;
    long fNumPixelChoosers = 0;
    long fNumActiveChoosers = 0;
    long fActiveChooser = -1;
    UnSharpPixelChooserOption fChooserOption = eUnSharpChoosersScaleAmount;
    bool fChoosersScaleAmount = false;
    bool fChoosersScaleThreshold = false;
    long fWidth;
    bool fLayerIsDest;
};

ZKT_END_NAMESPACE
