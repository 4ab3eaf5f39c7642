#include "Posterize.h"

#include "BlurSomePixels.h"
#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "render/chooser/PixelChooser.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr float kFull = 32768.0f;
// A level's midpoint on the table's index scale (values / 8).
constexpr float kThresholdDivisor = 16.0f;
constexpr float kSoftenFactor = 80.0f;
#else
constexpr float kFull = 255.0f;
constexpr float kThresholdDivisor = 2.0f;
constexpr float kSoftenFactor = 5.0f;
#endif
// Fifty levels and more leave the channel.
constexpr SInt32 kIdentityLevels = 50;

} // namespace

Posterize::Posterize(Host* host, const PixWorld& src, const PixWorld& dst,
                     const PosterizeParms& parms, PixelChooser** choosers, long count)
    : HostDependent(host), PixelFilter(src, dst, src, parms.mix, 1002, *choosers[0], 0), fSrc(src),
      fDst(dst), fParms(parms) {
    fChooserCount = std::clamp<long>(count, 0, 2);
    for (long i = 0; i < fChooserCount; ++i)
        fChoosers[i] = choosers[i];
    MakeLevelTables();
}

Posterize::~Posterize() = default;

SInt32 Posterize::RandomBelow(SInt32 n) {
    return SInt32(SInt64(zkt_rand()) * n / 32768);
}

void Posterize::MakeLevelTables() {
    if (fParms.lockLevels)
        fParms.levels[1] = fParms.levels[2] = fParms.levels[0];
    // One seed per channel, so that each channel's shuffle depends only on
    // the seed and its own settings.
    zkt_srand(unsigned(fParms.seed));
    unsigned seeds[3];
    for (unsigned& s : seeds)
        s = unsigned(zkt_rand());
    TableEntry* tables[3] = {fRed, fGreen, fBlue};
    for (int c = 0; c < 3; ++c) {
        zkt_srand(seeds[c]);
        MakeChannelTable(tables[c], fParms.levels[c], fParms.scramble[c], c);
    }
}

void Posterize::MakeChannelTable(TableEntry* table, SInt32 levels, SInt32 scrambles, int channel) {
    if (levels >= kIdentityLevels) {
        for (int i = 0; i < kTableSize; ++i)
            table[i] = TableEntry(TruncToSInt32(float(i) * kFull / float(kTableSize - 1)));
        return;
    }
    // The controls never go below their ranges; the table keeps to them too.
    const SInt32 n = std::max<SInt32>(levels, 2);
    const SInt32 reach = std::max<SInt32>(fParms.maximumScramble, 1);
    const float bias = fParms.bias[channel];
    float level[kIdentityLevels];
    float threshold[kIdentityLevels];
    SInt32 order[kIdentityLevels];
    for (SInt32 k = 0; k < n; ++k) {
        order[k] = k;
        float v = float(k) * kFull / float(n - 1);
        if (bias > 0.0f && v != 0.0f)
            v = kFull * powf(v / kFull, bias / 20.0f + 1.0f);
        if (bias < 0.0f && v < kFull)
            v = kFull - kFull * powf((kFull - v) / kFull, -bias / 20.0f + 1.0f);
        level[k] = std::clamp(v, 0.0f, kFull);
        if (k >= 1)
            threshold[k] = (level[k - 1] + level[k]) / kThresholdDivisor;
    }
    for (SInt32 swaps = 0; swaps < scrambles;) {
        const SInt32 a = RandomBelow(n);
        const SInt32 b = RandomBelow(n);
        if (a == b || std::abs(a - b) > reach)
            continue;
        std::swap(order[a], order[b]);
        ++swaps;
    }
    // The bands are the unshuffled levels'; a value on a threshold stays low.
    SInt32 k = 0;
    for (int j = 0; j < kTableSize; ++j) {
        while (k < n - 1 && threshold[k + 1] < float(j))
            ++k;
        table[j] = TableEntry(TruncToSInt32(level[order[k]]));
    }
    const float radius = float(fParms.soften[channel]) * kSoftenFactor / float(n) + 1.0f;
    SmoothUnwrappedColorArray(table, radius, kTableSize);
}

void Posterize::LookupImage(const PixWorld& from) {
    // The rows read only the tables.
    BandedRows(GetHost(), fHeight, 0, [&](SInt32 row) {
        const EnginePixel* s = from.LineStart(row);
        EnginePixel* d = fDst.LineStart(row);
        for (SInt32 x = 0; x < fWidth; ++x)
            LookupRGB3(s[x], d[x]);
    });
}

void Posterize::DoPosterize() {
    // The passes walk source and destination in step.
    if (!IsValid())
        return;
    Host* host = GetHost();
    const unsigned char fields = host && host->GetFieldRendering() ? 1 : 0;
    if (fParms.preBlur != 0.0f) {
        // The blur goes straight into the destination and the levels are
        // looked up there in place: a work image would end a pixel short of
        // the widest frames the host gives.
        const long a = TruncToSInt32(double(fParms.preBlur) * 128.0);
        BlurSomePixels(host, fSrc, fDst, fSrc, a, a, PcParms(), 0.0f, fields, eBlurRGB,
                       eAlphaWeighted, false, false);
        LookupImage(fDst);
    } else {
        LookupImage(fSrc);
    }
    if (fParms.postBlur != 0.0f) {
        const long a = TruncToSInt32(double(fParms.postBlur) * 128.0);
        BlurSomePixels(host, fDst, fDst, fDst, a, a, PcParms(), 0.0f, fields, eBlurRGB,
                       eAlphaWeighted, false, false);
    }
    // The mix refers to the unblurred source.
    for (long i = 0; i < fChooserCount; ++i)
        if (fChoosers[i])
            fChoosers[i]->MixPixMaps(fSrc, fDst, i == 0 ? fParms.mix : 0.0f);
}

ZKT_END_NAMESPACE
