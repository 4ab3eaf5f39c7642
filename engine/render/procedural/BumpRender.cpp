// Rendering a bump map: the corners of every output pixel are mapped to
// texture positions once per corner line, each pixel's footprint is
// averaged and lit, and neighbouring samples are averaged 2 x 2.
#include "BumpAvx2.h"
#include "BumpMap.h"
#include "TextureRenderer.h"

#include "foundation/ChannelMath.h"
#include "foundation/ProcessorFeatures.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFld2 = ZKT_FOURCC('F', 'l', 'd', '2');

} // namespace

#if ZKT_BUMP_AVX2
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
namespace avx2 {

using bumpavx2::Normalise;

// DirectionToLight and HalfWithFixedView of points (x stepX, y, 0), eight
// at a time; answers how many points it did (a multiple of eight).
SInt32 LightRow(Vector3 at, SInt32 width, float stepX, float y, Vector3* toLight, Vector3* half) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 step = _mm256_set1_ps(stepX), atX = _mm256_set1_ps(at.x);
    const __m256 dy = _mm256_set1_ps(at.y - y), dz = _mm256_set1_ps(at.z - 0.0f);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f),
                 halfOf = _mm256_set1_ps(0.5f);
    SInt32 x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lanes));
        __m256 lx = _mm256_sub_ps(atX, _mm256_mul_ps(fx, step)), ly = dy, lz = dz;
        Normalise(lx, ly, lz);
        __m256 hx = _mm256_mul_ps(_mm256_add_ps(lx, zero), halfOf);
        __m256 hy = _mm256_mul_ps(_mm256_add_ps(ly, zero), halfOf);
        __m256 hz = _mm256_mul_ps(_mm256_add_ps(lz, one), halfOf);
        Normalise(hx, hy, hz);
        alignas(32) float v[6][8];
        _mm256_store_ps(v[0], lx);
        _mm256_store_ps(v[1], ly);
        _mm256_store_ps(v[2], lz);
        _mm256_store_ps(v[3], hx);
        _mm256_store_ps(v[4], hy);
        _mm256_store_ps(v[5], hz);
        for (int k = 0; k < 8; ++k) {
            toLight[x + k] = Vector3(v[0][k], v[1][k], v[2][k]);
            half[x + k] = Vector3(v[3][k], v[4][k], v[5][k]);
        }
    }
    return x;
}

// What the shading of a row without an image reads besides its pixels.
struct RowShading {
    const CMaterial* material; // its factors; its colours where none is set per pixel
    FRGBColor light;           // the light's colour times its intensity
    FRGBColor base;            // the colour without texture colours
    FRGBColor stain;
    float white;
    bool colorOn, stained; // per pixel colours from surface, or from base with stains
};

// Shade (without an image) on pixels x .. x + 7: the material set from
// each pixel's colour and stain as Finish sets it, then the light's
// shading core, the specular power taken lane by lane with std::pow.
void ShadeEight(const RowShading& k, const Vector3* normal, const EnginePixel* surface,
                const float* stain, const Vector3* toLight, const Vector3* half,
                const float* weight, EnginePixel* out) {
    const CMaterial& m = *k.material;
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 full = _mm256_set1_ps(float(kEngineChannelMax));
    alignas(32) float v[16][8];
    for (int i = 0; i < 8; ++i) {
        v[0][i] = normal[i].x;
        v[1][i] = normal[i].y;
        v[2][i] = normal[i].z;
        v[3][i] = toLight[i].x;
        v[4][i] = toLight[i].y;
        v[5][i] = toLight[i].z;
        v[6][i] = half[i].x;
        v[7][i] = half[i].y;
        v[8][i] = half[i].z;
        v[9][i] = weight[i];
        v[10][i] = stain[i];
        if (k.colorOn) {
            v[11][i] = float(surface[i].red);
            v[12][i] = float(surface[i].green);
            v[13][i] = float(surface[i].blue);
        }
    }
    const auto at = [&](int row) { return _mm256_load_ps(v[row]); };
    __m256 amb[3], dif[3], spe[3];
    if (k.colorOn || k.stained) {
        const float base[3] = {k.base.red, k.base.green, k.base.blue};
        const float stainColour[3] = {k.stain.red, k.stain.green, k.stain.blue};
        const __m256 s = at(10);
        const __m256 stainedLane = _mm256_cmp_ps(s, zero, _CMP_NEQ_UQ);
        for (int c = 0; c < 3; ++c) {
            __m256 a = k.colorOn ? _mm256_div_ps(at(11 + c), full) : _mm256_set1_ps(base[c]);
            // AddStain where the stain is not zero.
            __m256 b = _mm256_add_ps(_mm256_mul_ps(s, _mm256_set1_ps(stainColour[c])),
                                     _mm256_mul_ps(_mm256_sub_ps(one, s), a));
            b = _mm256_blendv_ps(b, one, _mm256_cmp_ps(b, one, _CMP_GE_OQ));
            a = _mm256_blendv_ps(a, b, stainedLane);
            dif[c] = a;
            spe[c] = _mm256_min_ps(one, _mm256_add_ps(a, _mm256_set1_ps(k.white)));
            amb[c] = _mm256_mul_ps(a, _mm256_set1_ps(m.fKa));
        }
    } else {
        const FRGBColor* colours[3] = {&m.fAmbient, &m.fDiffuse, &m.fSpecular};
        __m256* lanes[3] = {amb, dif, spe};
        for (int j = 0; j < 3; ++j) {
            lanes[j][0] = _mm256_set1_ps(colours[j]->red);
            lanes[j][1] = _mm256_set1_ps(colours[j]->green);
            lanes[j][2] = _mm256_set1_ps(colours[j]->blue);
        }
    }
    const float lightColour[3] = {k.light.red, k.light.green, k.light.blue};
    __m256 r[3] = {amb[0], amb[1], amb[2]};
    const __m256 w = at(9);
    if (m.fKd != 0.0f || m.fKs != 0.0f) {
        const __m256 lit = _mm256_cmp_ps(w, zero, _CMP_NEQ_UQ);
        if (m.fKd != 0.0f) {
            const __m256 d = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(at(3), at(0)), _mm256_mul_ps(at(4), at(1))),
                _mm256_mul_ps(at(5), at(2)));
            const __m256 on = _mm256_and_ps(lit, _mm256_cmp_ps(d, zero, _CMP_GT_OQ));
            const __m256 f = _mm256_mul_ps(_mm256_mul_ps(d, _mm256_set1_ps(m.fKd)), w);
            for (int c = 0; c < 3; ++c) {
                const __m256 t = _mm256_add_ps(
                    r[c], _mm256_mul_ps(_mm256_mul_ps(dif[c], _mm256_set1_ps(lightColour[c])), f));
                r[c] = _mm256_blendv_ps(r[c], t, on);
            }
        }
        if (m.fKs != 0.0f) {
            const __m256 sDot = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(at(0), at(6)), _mm256_mul_ps(at(1), at(7))),
                _mm256_mul_ps(at(2), at(8)));
            const __m256 on = _mm256_and_ps(lit, _mm256_cmp_ps(sDot, zero, _CMP_GT_OQ));
            const int mask = _mm256_movemask_ps(on);
            if (mask != 0) {
                alignas(32) float sv[8], pv[8] = {};
                _mm256_store_ps(sv, sDot);
                const float exponent = m.fShininess * 5.0f;
                for (int i = 0; i < 8; ++i)
                    if (mask & (1 << i))
                        pv[i] = std::pow(sv[i], exponent);
                const __m256 f =
                    _mm256_mul_ps(_mm256_mul_ps(_mm256_load_ps(pv), _mm256_set1_ps(m.fKs)), w);
                for (int c = 0; c < 3; ++c) {
                    const __m256 t = _mm256_add_ps(
                        r[c],
                        _mm256_mul_ps(_mm256_mul_ps(spe[c], _mm256_set1_ps(lightColour[c])), f));
                    r[c] = _mm256_blendv_ps(r[c], t, on);
                }
            }
        }
    }
    alignas(32) SInt32 ch[3][8];
    for (int c = 0; c < 3; ++c) {
        r[c] = _mm256_blendv_ps(r[c], one, _mm256_cmp_ps(r[c], one, _CMP_GE_OQ));
        _mm256_store_si256(reinterpret_cast<__m256i*>(ch[c]),
                           _mm256_cvttps_epi32(_mm256_mul_ps(r[c], full)));
    }
    for (int i = 0; i < 8; ++i)
        out[i] = EnginePixel(EngineChannel(kEngineChannelMax), EngineChannel(ch[0][i]),
                             EngineChannel(ch[1][i]), EngineChannel(ch[2][i]));
}

} // namespace avx2
} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

void BumpMap::LightRow(SInt32 width, float stepX, float y, Vector3* toLight, Vector3* half,
                       float* weight) const {
    if (std::holds_alternative<CDistantLight>(fLightStore)) {
        std::fill(toLight, toLight + width, fLight->fDirection);
        std::fill(half, half + width, fLight->fHalfVector);
        std::fill(weight, weight + width, 1.0f);
        return;
    }
    const Vector3 at = fLight->fPosition;
    SInt32 x = 0;
#if ZKT_BUMP_AVX2
    if (ProcessorHasAvx2())
        x = avx2::LightRow(at, width, stepX, y, toLight, half);
#endif
    for (; x < width; ++x) {
        toLight[x] = DirectionToLight(at, Vector3(float(x) * stepX, y, 0.0f));
        half[x] = HalfWithFixedView(toLight[x]);
    }
    const bool spot = std::holds_alternative<CSpotLight>(fLightStore);
    for (x = 0; x < width; ++x)
        weight[x] = spot ? fLight->GetAttenuation(toLight[x]) : 1.0f;
}

float BumpMap::GetModAngle(float angle) {
    const float a = angle / 45.0f;
    const float k = std::floor(a);
    float f = a - k;
    if (std::fmod(k, 2.0f) != 0.0f)
        f = 1.0f - f;
    return 45.0f * f;
}

void BumpMap::Render(const PixWorld& dst) {
    RenderFrame(nullptr, dst);
}

void BumpMap::Render(const PixWorld& src, const PixWorld& dst) {
    RenderFrame(&src, dst);
}

void BumpMap::RenderFrame(const PixWorld* src, const PixWorld& dst) {
    fWithSource = src != nullptr;
    GetStainInfo();
    const SInt32 width = dst.Width();
    const SInt32 outRows = dst.Height();
    if (!fIsSet() || !dst.Valid() || width < 1 || outRows < 1)
        return;

    const float angle1 = Param(kRotation);
    const float s1 = float(std::sin(double(angle1) * -kDegree));
    const float c1 = float(std::cos(double(angle1) * -kDegree));
    const float angle2 = src != nullptr ? Param(kImageRotation) : 0.0f;
    const float s2 = float(std::sin(double(angle2) * -kDegree));
    const float c2 = float(std::cos(double(angle2) * -kDegree));

    bool fields = false;
    SInt32 firstLine = 0;
    SInt32 lines = outRows;
    float aspect1 = 1.0f, aspect2 = 1.0f;
    if (fHost != nullptr) {
        fHost->ProgressReport(0, 0);
        fields = fHost->GetFieldRendering();
        const float pixelAspect = fHost->GetPixelAspect();
        aspect1 = (GetModAngle(angle1) / 1000.0f + 1.0f) * pixelAspect;
        aspect2 = (GetModAngle(angle2) / 1000.0f + 1.0f) * pixelAspect;
        if (!fields) {
            fScaleX = fScaleX / aspect1;
        } else {
            firstLine = fHost->GetVideoFormat() == kFld2 ? 1 : 0;
            lines *= 2;
            fScaleX = fType == SurfaceImage ? fScaleX * 2.0f / aspect1 : fScaleX / aspect1;
        }
    }

    const float offsetX = Param(kOffsetX);
    const float offsetY = Param(kOffsetY);
    const float frameAspect = float(lines) / float(width);
    fScaleX = fScaleX * float(fHeight) / float(fWidth);
    const float stepY = 1.0f / float(lines);
    float stepX1, offsetX1;
    float stepX2 = 0, imageAspect = 1, posX = 0, posY = 0, imageScaleX = 0, imageScaleY = 0,
          mix = 0;
    if (src == nullptr) {
        fAspect = frameAspect;
        offsetX1 = offsetX / fAspect * aspect1;
        stepX1 = stepY * aspect1;
    } else {
        fAspect = frameAspect / aspect1;
        imageAspect = frameAspect / aspect2;
        offsetX1 = offsetX / fAspect;
        stepX1 = stepY * aspect1;
        stepX2 = stepY * aspect2;
        posX = Param(kImagePositionX) / imageAspect;
        posY = Param(kImagePositionY);
        imageScaleX = (100.0f / Param(kImageScaleX)) * imageAspect;
        imageScaleY = 100.0f / Param(kImageScaleY);
        mix = Param(kImageOpacity) * 0.01f;
    }

    fGetShadingInfo();
    // The stains' noise tables are built on this thread, not in a band.
    if (fStainAmount != 0.0f)
        InitNoiseTables();

    const bool stains = fStainAmount != 0.0f;
    const size_t corners = size_t(width) + 1;
    const EngineChannel full = EngineChannel(kEngineChannelMax);
    const EnginePixel opaqueBlack(full, 0, 0, 0);

    // Row r is shaded at frame line firstLine + 1 + r * lineStep from the
    // corners of that line and the line above (with fields, every other
    // line's).
    const SInt32 lineStep = fields ? 2 : 1;
    const SInt32 drawn = lines - firstLine - 1 < 0
                             ? 0
                             : std::min<SInt32>(outRows, (lines - firstLine - 1) / lineStep + 1);
    if (drawn == 0)
        return;

    // A frame line's corners: on the map, on the stain texture, on the image.
    struct CornerLine {
        std::vector<Vector2> map, stain, image;
    };
    const auto makeLine = [&] {
        CornerLine l;
        l.map.resize(corners);
        if (stains)
            l.stain.resize(corners);
        if (src != nullptr)
            l.image.resize(corners);
        return l;
    };
    const auto cornerLine = [&](SInt32 y, CornerLine& l) {
        const float v = float(y) * stepY + offsetY;
        // The image's vertical position counts upwards, as the offset's
        // does: the effects hand it over negated, so -0.5 centres the image.
        const float vImage = float(y) * stepY + posY;
        for (size_t x = 0; x < corners; ++x) {
            const float u = float(x) * stepX1 - offsetX1;
            const float a = u * c1 - v * s1;
            const float b = u * s1 + v * c1;
            l.map[x] = MapPosition(fScaleY * b + 0.5f, fScaleX * a + 0.5f);
            if (stains)
                l.stain[x] = MapPosition(fStainScaleY * b + 0.5f, fStainScaleX * a + 0.5f);
            if (src != nullptr) {
                const float uImage = float(x) * stepX2 - posX;
                l.image[x] = MapPosition(imageScaleY * (uImage * s2 + vImage * c2) + 0.5f,
                                         imageScaleX * (uImage * c2 - vImage * s2) + 0.5f);
            }
        }
    };
    // The footprint's normal; surface takes its colour where the footprint
    // has one and keeps the last one otherwise.
    const auto footprint = [&](const CornerLine& prev, const CornerLine& cur, SInt32 x,
                               EnginePixel& surface, CornerMemo* memo) {
        return Footprint(prev.map.data(), cur.map.data(), x, surface, memo);
    };
    // The colour the serial walk carries into row r: that of the last
    // footprint before it with a colour of its own (one whose colour does
    // not depend on what it was handed).
    const auto carriedColour = [&](SInt32 r) {
        if (!fColorOn)
            return opaqueBlack;
        CornerLine prev = makeLine(), cur = makeLine();
        for (SInt32 row = r - 1; row >= 0; --row) {
            const SInt32 y = firstLine + 1 + row * lineStep;
            cornerLine(y - 1, prev);
            cornerLine(y, cur);
            for (SInt32 x = width - 1; x >= 0; --x) {
                EnginePixel low(0, 0, 0, 0), high(full, full, full, full);
                (void)footprint(prev, cur, x, low, nullptr);
                (void)footprint(prev, cur, x, high, nullptr);
                if (low.alpha == high.alpha && low.red == high.red && low.green == high.green &&
                    low.blue == high.blue)
                    return low;
            }
        }
        return opaqueBlack;
    };

    // Each output pixel is the mean of its shaded sample and the three
    // above and to its left (the first row and column their samples alone).
    // Rows first .. last are shaded into lineOf(row), done(row) called after
    // each; with poll the abort test is asked before each frame line up to
    // a row's, as the serial walk asks. Answers the rows shaded.
    const auto shadeRows = [&](SInt32 first, SInt32 last, bool poll, auto&& lineOf, auto&& done) {
        CornerLine prev = makeLine(), cur = makeLine();
        CMaterial material = fMaterial;
        EnginePixel surface = carriedColour(first);
        CornerMemo memo;
        std::vector<Vector3> toLight(static_cast<size_t>(width)), half(static_cast<size_t>(width));
        std::vector<float> weight(static_cast<size_t>(width));
#if ZKT_BUMP_AVX2
        // Without an image the shading may take eight pixels at a time.
        const bool wide = src == nullptr && ProcessorHasAvx2();
        std::vector<Vector3> normals(wide ? size_t(width) : 0);
        std::vector<EnginePixel> surfaces(wide ? size_t(width) : 0);
        std::vector<float> strengths(wide ? size_t(width) : 0);
        const avx2::RowShading rowShading{&material,
                                          fLight->fColor,
                                          fBaseColor,
                                          fStainColor,
                                          fWhiteInSpecular,
                                          fColorOn,
                                          !fColorOn && fStainAmount != 0.0f};
#endif
        SInt32 have = -1;              // the frame line prev holds
        SInt32 polled = firstLine - 1; // the last frame line polled at
        for (SInt32 row = first; row <= last; ++row) {
            const SInt32 y = firstLine + 1 + row * lineStep;
            // The serial walk asks before every frame line it reaches.
            for (; poll && fHost != nullptr && polled < y; ++polled)
                if (fHost->ProgressReport(0, 0))
                    return row - first;
            if (have != y - 1)
                cornerLine(y - 1, prev);
            cornerLine(y, cur);
            EnginePixel* out = lineOf(row);
            LightRow(width, stepX1, float(y) * stepY, toLight.data(), half.data(), weight.data());
            SInt32 x = 0;
#if ZKT_BUMP_AVX2
            if (wide) {
                // The footprints first, then the shading eight pixels at a time.
                FootprintRow(prev.map.data(), cur.map.data(), width, surface, &memo, normals.data(),
                             surfaces.data());
                if (stains)
                    StainRow(cur.stain.data(), width, strengths.data());
                else
                    std::fill(strengths.begin(), strengths.end(), 0.0f);
                for (; x + 8 <= width; x += 8) {
                    const size_t i = size_t(x);
                    avx2::ShadeEight(rowShading, &normals[i], &surfaces[i], &strengths[i],
                                     &toLight[i], &half[i], &weight[i], out + x);
                }
                for (; x < width; ++x) {
                    const size_t i = size_t(x);
                    out[x] = Shade(material, normals[i], toLight[i], half[i], weight[i],
                                   surfaces[i], strengths[i]);
                }
            }
#endif
            for (; x < width; ++x) {
                EnginePixel source(full, 0, 0, 0);
                float coverage = 0.0f;
                if (src != nullptr)
                    coverage =
                        fGetPixelValue(*src, prev.image[size_t(x)], prev.image[size_t(x) + 1],
                                       cur.image[size_t(x)], cur.image[size_t(x) + 1], source);
                const Vector3 normal = footprint(prev, cur, x, surface, &memo);
                const float strength = stains ? GetStainTexture(cur.stain[size_t(x)]) : 0.0f;
                const size_t i = size_t(x);
                out[x] = src == nullptr ? Shade(material, normal, toLight[i], half[i], weight[i],
                                                surface, strength)
                                        : Shade(material, normal, toLight[i], half[i], weight[i],
                                                coverage * mix, surface, source, strength);
            }
            done(row);
            std::swap(prev, cur);
            have = y;
        }
        return last - first + 1;
    };
    // Output row row from its samples and those of the row above (none on
    // the first).
    const auto averageRow = [&](SInt32 row, const EnginePixel* line, const EnginePixel* above) {
        EnginePixel* out = dst.LineStart(row);
        if (above == nullptr) {
            std::copy(line, line + width, out);
            return;
        }
        out[0] = line[0];
        for (SInt32 x = 1; x < width; ++x) {
            const EnginePixel &a = line[x], &b = line[x - 1], &c = above[x - 1], &d = above[x];
            out[x] = EnginePixel(full, EngineChannel((a.red + b.red + c.red + d.red) >> 2),
                                 EngineChannel((a.green + b.green + c.green + d.green) >> 2),
                                 EngineChannel((a.blue + b.blue + c.blue + d.blue) >> 2));
        }
    };

    // A coloured map small beside the frame is read through its cell sums:
    // each lookup's cells whole in one line of memory.
    if (fColorOn && 2.0 * double(fWidth) * double(fHeight) <= double(width) * double(drawn))
        (void)MakeCellSums();
    TextureRowBands bands(fHost, drawn);
    if (!bands.Queued()) {
        // One walk down the rows averages each as soon as it is shaded,
        // two rows of samples at hand.
        std::vector<EnginePixel> lines(2 * size_t(width));
        const auto lineOf = [&](SInt32 row) { return lines.data() + size_t(row & 1) * width; };
        (void)shadeRows(0, drawn - 1, true, lineOf, [&](SInt32 row) {
            averageRow(row, lineOf(row), row > 0 ? lineOf(row - 1) : nullptr);
        });
        FreeCellSums();
        return;
    }
    // The shaded samples first, then the means. Each sample is shaded
    // before it is read: the buffer is not filled here, so that its pages
    // are first touched in the bands.
    static_assert(std::is_trivially_copyable<EnginePixel>::value, "samples are plain pixels");
    struct FreeSamples {
        void operator()(EnginePixel* p) const { std::free(p); }
    };
    const std::unique_ptr<EnginePixel, FreeSamples> samples(static_cast<EnginePixel*>(
        std::malloc(size_t(width) * size_t(drawn) * sizeof(EnginePixel))));
    if (samples == nullptr) {
        FreeCellSums();
        if (fHost != nullptr)
            fHost->PostMemoryAlert();
        return;
    }
    const auto lineOf = [&](SInt32 row) { return samples.get() + size_t(row) * size_t(width); };
    (void)bands.Run([&](SInt32 first, SInt32 last) {
        (void)shadeRows(first, last, false, lineOf, [](SInt32) {});
    });
    FreeCellSums();
    if (!TextureRowBands(fHost, drawn).Run([&](SInt32 first, SInt32 last) {
            for (SInt32 row = first; row <= last; ++row)
                averageRow(row, lineOf(row), row > 0 ? lineOf(row - 1) : nullptr);
        }))
        for (SInt32 row = 0; row < drawn; ++row)
            averageRow(row, lineOf(row), row > 0 ? lineOf(row - 1) : nullptr);
}

ZKT_END_NAMESPACE
