// Rendering a bump map: the corners of every output pixel are mapped to
// texture positions once per corner line, each pixel's footprint is
// averaged and lit, and neighbouring samples are averaged 2 x 2.
#include "BumpMap.h"

#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFld2 = ZKT_FOURCC('F', 'l', 'd', '2');

} // namespace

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

    const bool stains = fStainAmount != 0.0f;
    const size_t corners = size_t(width) + 1;
    std::vector<Vector2> cur, prev, stain, imageCur, imagePrev;
    std::vector<EnginePixel> lineCur, linePrev;
    try {
        cur.resize(corners);
        prev.resize(corners);
        if (stains)
            stain.resize(corners);
        if (src != nullptr) {
            imageCur.resize(corners);
            imagePrev.resize(corners);
        }
        lineCur.resize(size_t(width));
        linePrev.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        if (fHost != nullptr)
            fHost->PostMemoryAlert();
        return;
    }

    const EngineChannel full = EngineChannel(kEngineChannelMax);
    EnginePixel surface(full, 0, 0, 0);
    SInt32 row = 0;
    bool firstShaded = true;
    for (SInt32 y = firstLine; y <= lines; ++y) {
        if (fHost != nullptr && fHost->ProgressReport(0, 0))
            break;
        const float v = float(y) * stepY + offsetY;
        // The image's vertical position counts upwards, as the offset's
        // does: the effects hand it over negated, so -0.5 centres the image.
        const float vImage = float(y) * stepY + posY;
        for (size_t x = 0; x < corners; ++x) {
            const float u = float(x) * stepX1 - offsetX1;
            const float a = u * c1 - v * s1;
            const float b = u * s1 + v * c1;
            cur[x] = MapPosition(fScaleY * b + 0.5f, fScaleX * a + 0.5f);
            if (stains)
                stain[x] = MapPosition(fStainScaleY * b + 0.5f, fStainScaleX * a + 0.5f);
            if (src != nullptr) {
                const float uImage = float(x) * stepX2 - posX;
                imageCur[x] = MapPosition(imageScaleY * (uImage * s2 + vImage * c2) + 0.5f,
                                          imageScaleX * (uImage * c2 - vImage * s2) + 0.5f);
            }
        }
        const bool shaded = y > firstLine && (!fields || (y % 2) != firstLine);
        if (shaded && row < outRows) {
            EnginePixel* out = dst.LineStart(row);
            for (SInt32 x = 0; x < width; ++x) {
                const Vector2 p0 = prev[size_t(x)], p1 = prev[size_t(x) + 1], p2 = cur[size_t(x)],
                              p3 = cur[size_t(x) + 1];
                EnginePixel source(full, 0, 0, 0);
                float coverage = 0.0f;
                if (src != nullptr)
                    coverage = fGetPixelValue(*src, imagePrev[size_t(x)], imagePrev[size_t(x) + 1],
                                              imageCur[size_t(x)], imageCur[size_t(x) + 1], source);
                const Vector3 normal = IsSameModule(p0, p1, p2, p3)
                                           ? fGetValue(p0, p1, p2, p3, surface)
                                           : GetValueAtBoundary(p0, p1, p2, p3, surface);
                const float strength = stains ? GetStainTexture(stain[size_t(x)]) : 0.0f;
                const Vector3 position(float(x) * stepX1, float(y) * stepY, 0.0f);
                const EnginePixel sample =
                    src == nullptr
                        ? fGetShaded(normal, position, surface, strength)
                        : fGetShaded(normal, position, coverage * mix, surface, source, strength);
                lineCur[size_t(x)] = sample;
                if (firstShaded || x == 0) {
                    out[x] = sample;
                } else {
                    const EnginePixel &a = lineCur[size_t(x)], &b = lineCur[size_t(x) - 1],
                                      &c = linePrev[size_t(x) - 1], &d = linePrev[size_t(x)];
                    out[x] =
                        EnginePixel(full, EngineChannel((a.red + b.red + c.red + d.red) >> 2),
                                    EngineChannel((a.green + b.green + c.green + d.green) >> 2),
                                    EngineChannel((a.blue + b.blue + c.blue + d.blue) >> 2));
                }
            }
            std::swap(lineCur, linePrev);
            firstShaded = false;
            ++row;
        }
        std::swap(cur, prev);
        if (src != nullptr)
            std::swap(imageCur, imagePrev);
    }
}

ZKT_END_NAMESPACE
