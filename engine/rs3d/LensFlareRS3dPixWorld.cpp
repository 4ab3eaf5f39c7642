/*
 * Builds the pixels of one lens flare element on first demand and keeps them in a cache world.
 * PixMap checks the cache and calls LoadTexture, which computes the stripe, blends the glare ring
 * from two stored pictures, or reads and converts the single picture that GetRes names. The
 * FlareInfo is held by pointer and read when the pixels are built, so it must live until then, and
 * changing it later does not alter pixels already cached.
 */
#include "LensFlareRS3dPixWorld.h"

#include "image/PixWorld.h"
#include "platform/StResPicture.h"

#include "zktport/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr int kRingSide = 256;
constexpr int kStripeSide = 512;

// Device-independent blue, green, red, unused becomes opaque Pix32.
void ConvertPicture(const XGWorld& world) {
    if (!world.BaseAddress())
        return;
    for (SInt32 row = 0; row < world.Height(); ++row) {
        auto* p = static_cast<UInt8*>(world.BaseAddress()) + ptrdiff_t(row) * world.RowBytes();
        for (SInt32 x = 0; x < world.Width(); ++x, p += 4) {
            // All three colours are read before any byte is written, as the new order overlaps the
            // old: 10, 20, 30 becomes 255, 30, 20, 10. A second pass over the same pixels would
            // scramble them.
            const UInt8 b0 = p[0], b1 = p[1], b2 = p[2];
            p[0] = 255;
            p[1] = b2;
            p[2] = b1;
            p[3] = b0;
        }
    }
}

// The stripe's own generator, in the manner of the runtime's rand, so
// that the texture is the same whichever thread builds it.
class StripeRandom {
public:
    // The state wraps at 32 bits and the result lies in 0 .. 32767; the first number is 16838.
    int Next() {
        fState = fState * 1103515245u + 12345u;
        return int((fState >> 16) & 0x7FFF);
    }

private:
    uint32_t fState = 1;
};

} // namespace

LensFlareRS3dPixWorld::LensFlareRS3dPixWorld(FlareInfo* info, const RenderKey& key,
                                             unsigned long kind, unsigned long timeId,
                                             const RS3dTextureParam& param)
    : RS3dPixWorld(key, uint32_t(kind), uint32_t(timeId), param), fInfo(info) {}

LensFlareRS3dPixWorld::~LensFlareRS3dPixWorld() = default;

XGWorld LensFlareRS3dPixWorld::PixMap() const {
    if (!fCacheWorld.GetImage() || !fCacheWorld.BaseAddress())
        LoadTexture(ID(), GetRes(ID()));
    return fCacheWorld;
}

// Kinds past the table give 0. LoadTexture handles the stripe and the ring before it uses this
// number.
short LensFlareRS3dPixWorld::GetRes(unsigned long kind) {
    static const short kPictures[] = {6201, 6202, 6205, 6211, 6203, 6200, 6204, 6212,
                                      6206, 6207, 6208, 6213, 6209, 6210, 6215, 0};
    return kind < sizeof kPictures / sizeof kPictures[0] ? kPictures[kind] : 0;
}

// Rises smoothly from 0 to 1 between the edges; halfway gives 0.5. Equal edges make a plain step,
// since the two tests then catch x before the division.
float LensFlareRS3dPixWorld::SmoothStep(float edge0, float edge1, float x) {
    if (x < edge0)
        return 0.0f;
    if (x >= edge1)
        return 1.0f;
    const float t = (x - edge0) / (edge1 - edge0);
    return t * t * (3.0f - 2.0f * t);
}

void LensFlareRS3dPixWorld::LoadTexture(unsigned long kind, short bitmapId) const {
    if (kind == kStripe)
        return DrawStripe();
    if (kind == kGlareRing)
        return DrawGlareRing();
    StResPicture picture(bitmapId);
    BITMAP description;
    std::memset(&description, 0, sizeof description);
    // The size is needed before the cache world can be made, so a picture that cannot be described
    // ends here.
    if (!picture || GetObjectA(picture, int(sizeof description), &description) == 0) {
        // The image layer reports the unreadable picture.
        PixWorld nowhere;
        nowhere.ReadPicHandle(picture);
        return;
    }
    PixWorld world(GetXGWorldForPureCache(std::abs(int(description.bmWidth)),
                                          std::abs(int(description.bmHeight))));
    world.ReadPicHandle(picture);
    ConvertPicture(fCacheWorld);
}

void LensFlareRS3dPixWorld::LoadGlareRingTexture(PixWorld& world, short bitmapId) const {
    StResPicture picture(bitmapId);
    world.ReadPicHandle(picture);
    ConvertPicture(world);
}

void LensFlareRS3dPixWorld::DrawGlareRingBlend(float t, PixWorld& from, PixWorld& to) const {
    PixWorld result(GetXGWorldForPureCache(kRingSide, kRingSide));
    if (!result.BaseAddress() || !from.BaseAddress() || !to.BaseAddress())
        return;
    for (SInt32 row = 0; row < kRingSide; ++row) {
        Pix32* r = result.LineStart(row);
        const Pix32* a = from.LineStart(row);
        const Pix32* b = to.LineStart(row);
        for (SInt32 x = 0; x < kRingSide; ++x) {
            // Truncates: 100 and 201 at t 0.5 give 150.
            auto mix = [t](int p, int q) { return UInt8(float(p) * (1.0f - t) + float(q) * t); };
            r[x] = Pix32(255, mix(a[x].red, b[x].red), mix(a[x].green, b[x].green),
                         mix(a[x].blue, b[x].blue));
        }
    }
}

void LensFlareRS3dPixWorld::DrawGlareRing() const {
    float s = fInfo ? fInfo->fRingSaturation : 0.0f;
    // Written as a negated test so that a NaN also ends up at -2.
    if (!(s >= -2.0f))
        s = -2.0f;
    if (s > 2.0f)
        s = 2.0f;
    short a, b;
    float t;
    // Five pictures stand at the whole saturations, 6220 at -2 up to 6216 at 2, and t is the
    // distance from the lower one. Saturation 0.5 mixes 6218 and 6217 equally; 0 takes the fourth
    // branch with t 1, which is 6218 alone.
    if (s > 1.0f) {
        a = 6217, b = 6216, t = s - 1.0f;
    } else if (s > 0.0f) {
        a = 6218, b = 6217, t = s;
    } else if (s > -1.0f) {
        a = 6219, b = 6218, t = s + 1.0f;
    } else {
        a = 6220, b = 6219, t = s + 2.0f;
    }
    PixWorld from(kRingSide, kRingSide), to(kRingSide, kRingSide);
    LoadGlareRingTexture(from, a);
    LoadGlareRingTexture(to, b);
    DrawGlareRingBlend(t, from, to);
}

void LensFlareRS3dPixWorld::DrawStripe() const {
    PixWorld world(GetXGWorldForPureCache(kStripeSide, kStripeSide));
    if (!world.BaseAddress())
        return;
    // Row 0 and column 0 are never drawn: transparent black.
    for (SInt32 row = 0; row < kStripeSide; ++row)
        std::fill_n(world.LineStart(row), kStripeSide, EnginePixel(0, 0, 0, 0));
    const float v = fInfo ? fInfo->fStripeIntensity : 0.0f;
    const int cr = fInfo ? fInfo->fStripeColor.red : 0;
    const int cg = fInfo ? fInfo->fStripeColor.green : 0;
    const int cb = fInfo ? fInfo->fStripeColor.blue : 0;

    const float a = SmoothStep(0.5f, 0.8f, v);
    const float s1 = SmoothStep(0.5f, 1.0f, v);
    const float s2 = SmoothStep(0.0f, 0.3f, v);
    const double K = 0.8 + 0.2 * (1.0 - s1);
    const float G = 0.3f * s1;

    // T holds the stripe's half-thickness per column. A cubic falls from Pc at the centre to 5.12
    // at Rk, arriving with zero slope, and a straight line then runs down to 0 at column 255.
    // Intensity 1 gives Pc 158.72 and Rk 204.8; up to 0.5 the core stays flat at 5.12.
    const float Pc = (30.0f * a + 1.0f) * 5.12f;
    const float Rk = (3.0f * a + 1.0f) * 512.0f * 0.1f;
    const float Bc = 3.0f * (5.12f - Pc) / (Rk * Rk);
    const float Cc = -2.0f * Bc / (3.0f * Rk);
    const float Dl = -5.12f / (255.0f - Rk);
    const float El = 5.12f - Dl * Rk;
    std::vector<float> T(256);
    for (int i = 0; i < 256; ++i) {
        const float fi = float(i);
        const float value = fi < Rk ? (Cc * fi + Bc) * fi * fi + Pc : Dl * fi + El;
        T[size_t(i)] = std::max(value, 0.0f);
    }

    StripeRandom random;
    float k = 0.8f;
    for (int y = 0; y < 256; ++y) {
        // Rows 0 to 5 each draw their own falloff between 0.8 and 1, which gives the core a
        // streaky look; later rows keep the value of row 5.
        if (float(y) <= 5.12f)
            k = float(random.Next()) * 0.2f * (1.0f / 32767.0f) + 0.8f;
        for (int x = 0; x < 256; ++x) {
            float q;
            // Row 0 is the axis and counts as fully inside even where the thickness is 0, which
            // avoids 0 / 0. Elsewhere a zero thickness gives infinity, which SmoothStep turns into
            // 1, so the texel is black.
            if (y == 0)
                q = 0.0f;
            else if (T[size_t(x)] == 0.0f)
                q = std::numeric_limits<float>::infinity();
            else
                q = float(y) / T[size_t(x)];
            const float u = float(x * K / 256.0);
            const float e = SmoothStep(230.4f, 256.0f, float(x));
            const float w = SmoothStep(G, 1.0f, q);
            // Brightness fades towards the end of the stripe, towards its edge and with distance
            // from the centre; squaring it below sharpens the falloff.
            const float I = float((1.0f - e) * (1.0f - w) * std::exp(-k * u * u));
            const float L = s2 * I * I;
            Pix32 texel(255, 255, 255, 255);
            if (L != 1.0f) {
                const float m = 1.0f - L;
                const int n = int(255.0f * L);
                // The colour moves towards white as L grows and is then dimmed by L: channel 200
                // at L 0.5 gives (100 + 127) * 0.5, so 113.
                auto channel = [&](int c) { return UInt8(std::min(255, int((c * m + n) * L))); };
                texel = Pix32(255, channel(cr), channel(cg), channel(cb));
            }
            // One computed quadrant is mirrored about row and column 256. Offsets reach 255, so
            // the indices run from 1 to 511.
            world.LineStart(256 + y)[256 + x] = texel;
            world.LineStart(256 - y)[256 + x] = texel;
            world.LineStart(256 + y)[256 - x] = texel;
            world.LineStart(256 - y)[256 - x] = texel;
        }
    }
}

ZKT_END_NAMESPACE
