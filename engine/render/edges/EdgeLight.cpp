/*
 * Turns the edges of a source image into light. The constructor with a block works out the gain
 * and allocates the map; ComputeEdgesMap then fills it by an optional pre blur, the edge search, a
 * threshold and an optional post blur. After that, MixLight blends edge levels handed in by the
 * caller into a light's levels and colours, and AddEdgeLightAlpha reads the map itself to raise
 * the destination's alpha. Without a map, the search and the alpha step do nothing.
 */
#include "EdgeLight.h"

#include "EdgeMapBlurs.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "render/filters/FindEdges.h"

#include <algorithm>
#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

// The edge map's values past the threshold step, and the largest value
// its blurs keep.
constexpr SInt32 kEdgeScale = 64;

#if ZKT_IS_16BIT
// The balance threshold on the 16-bit scale: 6.4 * 32768 / 255.
constexpr float kBalanceScale = 128.50197f;
// The map holds 16-bit levels, so its largest value is 1024 carried to that
// scale; 1024 itself would clip the pyramid blurs to a level of 8 bits.
constexpr SInt32 kEdgeMaximum = 1024 * 32768 / 255;
#else
constexpr float kBalanceScale = 6.4f;
constexpr SInt32 kEdgeMaximum = 1024;
#endif

Pix32 OpaqueBlack() {
    return Pix32(255, 0, 0, 0);
}

} // namespace

// Both images are held by address and must outlive this object. The map and the line buffers take
// their size from the destination.
EdgeLight::EdgeLight(const PixWorld& source, const PixWorld& destination)
    : fSource(&source), fDestination(&destination), fWidth(destination.Width()),
      fHeight(destination.Height()) {
    fFindEdgesData.edgeColor = OpaqueBlack();
}

EdgeLight::EdgeLight(Host* host, const PixWorld& source, const PixWorld& destination,
                     const FindEdgesDataBlock* block)
    : EdgeLight(source, destination) {
    fFieldRendering = host != nullptr && host->GetFieldRendering();
    if (block == nullptr || block->edgeIntensity == 0)
        return;
    fFindEdgesData = *block;
    // A source without width gives the gain its plain intensity rather
    // than a division by zero.
    const SInt32 w = source.Width();
    // The gain grows with the post blur's share of the source width: an intensity of 20 with a
    // post blur of 50 on 1000 pixels gives 20 times (1 + 40 * 50 / 1000), which is 60.
    const double widen = w > 0 ? 1.0 + 40.0 * double(block->postBlur) / double(w) : 1.0;
    fEdgesLightFactor = TruncToSInt32(widen * double(block->edgeIntensity));
    fIndependentEdgeLight = block->edgeLightMode != 0;
    try {
        if (fIndependentEdgeLight && fWidth > 0) {
            fEdgeLightBuffer = new UInt32[size_t(fWidth)];
            fLightColorBuffer = new Pix32[size_t(fWidth)];
            std::fill_n(fLightColorBuffer, fWidth, Pix32(255, 255, 255, 255));
        }
        fEdgesMap = new ProcessMap(fHeight, fWidth, fFieldRendering, true, kProcessMapChannel);
    } catch (...) {
        // The delegated constructor has finished by now, so the throw also runs the destructor;
        // CleanUp nulls each pointer, which keeps that second call from freeing anything twice.
        CleanUp();
        throw;
    }
}

EdgeLight::~EdgeLight() {
    CleanUp();
}

void EdgeLight::CleanUp() {
    delete fEdgesMap;
    fEdgesMap = nullptr;
    delete[] fEdgeLightBuffer;
    fEdgeLightBuffer = nullptr;
    delete[] fLightColorBuffer;
    fLightColorBuffer = nullptr;
}

bool EdgeLight::ComputeEdgesMap(Host* host) {
    if (fEdgesMap == nullptr)
        return false;
    const FindEdgesDataBlock& d = fFindEdgesData;
    std::unique_ptr<PixWorld> blurred;
    if (d.preBlur != 0)
        blurred = PreBlurForEdges(host, *fSource, *fSource, d.preBlur, fFieldRendering);
    {
        FindEdges edges(host, blurred ? *blurred : *fSource, *fDestination, &fFindEdgesData,
                        fEdgesMap);
        if (edges.RenderEdges())
            return true;
    }
    blurred.reset();

    // Only the edges of one polarity stay.
    fEdgesMap->ScaleAndThreshold(kEdgeScale, TruncToSInt32(double(d.balance * kBalanceScale)),
                                 kSignNegative, 0);

    if (d.postBlur != 0 && PostBlurEdgeMap(host, fEdgesMap, d.postBlur, d.blurQuality, *fSource,
                                           *fDestination, fSource->Box(), kEdgeMaximum))
        return true;
    return false;
}

// Weights the two colours by their levels: a light of 100 and an edge of 50 make 150, and an edge
// red of 255 over a light red of 0 gives 255 * 50 / 150 = 85. In that mixed case the alpha in
// colors is left as it came.
void EdgeLight::MixLight(UInt32* levels, Pix32 lightColor, const UInt32* edgeLevels, Pix32* colors,
                         SInt32 start, SInt32 end) const {
    const Pix32 edge = fFindEdgesData.edgeColor;
    const bool keepLarger = fFindEdgesData.edgeLightMode == 2;
    for (SInt32 i = start; i < end; ++i) {
        const uint64_t e = edgeLevels[i];
        uint64_t l = levels[i];
        if (e == 0) {
            colors[i] = lightColor;
            continue;
        }
        if (l == 0) {
            colors[i] = edge;
            levels[i] = UInt32(e);
            continue;
        }
        // Makes the sum below the larger of the two levels: 100 and 50 mix as 50 + 50, while 30
        // and 50 leave the edge alone at 50. As e is not 0 here, the divisions are by at least 1.
        if (keepLarger)
            l = l > e ? l - e : 0;
        const uint64_t s = l + e;
        levels[i] = UInt32(s);
        colors[i].red = UInt8((edge.red * e + lightColor.red * l) / s);
        colors[i].green = UInt8((edge.green * e + lightColor.green * l) / s);
        colors[i].blue = UInt8((edge.blue * e + lightColor.blue * l) / s);
    }
}

// The product is formed in 64 bits, since a map value times the gain can pass the 32-bit range.
int64_t EdgeLight::EdgeStrengthOf(SInt32 mapValue) const {
    const int64_t p = int64_t(mapValue) * fEdgesLightFactor;
#if ZKT_IS_16BIT
    return p * 255 / 0x8000;
#else
    return p;
#endif
}

void EdgeLight::AddEdgeLightAlpha(SInt32 row, SInt32 start, SInt32 end) const {
    if (fEdgesMap == nullptr || row < 0 || row >= fEdgesMap->Height() ||
        row >= fDestination->Height())
        return;
    start = std::max<SInt32>(start, 0);
    end = std::min({end, fEdgesMap->Width(), fDestination->Width()});
    const SInt32* edges = (*fEdgesMap)[row];
    EnginePixel* line = fDestination->LineStart(row);
    for (SInt32 x = start; x < end; ++x) {
        int64_t add = EdgeStrengthOf(edges[x]) >> 6;
#if ZKT_IS_16BIT
        // The 8-bit increment carried to the 0x8000 scale.
        add = add * 0x8000 / 255;
#endif
        // A map value giving a strength of 6400 adds 6400 / 64 = 100 on the 8-bit scale, so an
        // alpha of 200 stops at 255.
        const int64_t a = std::clamp<int64_t>(line[x].alpha + add, 0, kEngineChannelMax);
        line[x].alpha = EngineChannel(a);
    }
}

ZKT_END_NAMESPACE
