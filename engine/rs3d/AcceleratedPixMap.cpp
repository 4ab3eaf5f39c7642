/*
 * Blurs and resamples 8-bit four-channel images on the CPU, and builds a shrunken, softened copy
 * of one image's first channel inside another. The public methods wrap their worlds in Plane
 * views, check them, and hand the work to BoxBlur and Resize, which know nothing of the world
 * class. ApplyScaledAlpha runs both helpers on private one-channel planes and writes back only at
 * the end. Bad arguments are logged rather than thrown, and leave the target pixels untouched.
 */
#include "AcceleratedPixMap.h"

#include "support/CLogger.h"
#include "support/RS3dMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// An 8-bit plane of some channels per pixel over rows of rowBytes.
struct Plane {
    // Borrowed memory: whoever makes the Plane keeps the pixels alive. Rows are stepped by
    // rowBytes, not width * channels, so padded rows work.
    uint8_t* data;
    int width, height, rowBytes, channels;
    uint8_t* At(int x, int y) const { return data + y * rowBytes + x * channels; }
};

// Four one-byte channels are taken for granted here, so the world must have that layout.
Plane PlaneOf(const XGWorld& world) {
    return Plane{static_cast<uint8_t*>(world.BaseAddress()), int(world.Width()),
                 int(world.Height()), int(world.RowBytes()), 4};
}

bool Usable(const Plane& p) {
    return p.data && p.width > 0 && p.height > 0;
}

// Mirrors with the edge pixel repeated: for n = 4, -1 gives 0 and 4 gives 3. The loop handles
// windows wider than the image, where one mirroring can land outside again: 9 goes to -2, then to
// 1.
int Reflect(int i, int n) {
    if (n == 1)
        return 0;
    while (i < 0 || i >= n)
        i = i < 0 ? -i - 1 : 2 * n - i - 1;
    return i;
}

// Each output is the mean of the n x n input pixels from (x - n/2,
// y - n/2); outside pixels read 0 or reflect.
void BoxBlur(const Plane& src, const Plane& dst, int n, eBorderType border) {
    const int anchor = n / 2;
    const int c = src.channels;
    const int area = n * n;
    // Rows first into sums of n horizontally, then vertically.
    std::vector<int> rows(size_t(src.width) * src.height * c);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            for (int k = 0; k < c; ++k) {
                int sum = 0;
                for (int i = 0; i < n; ++i) {
                    int sx = x - anchor + i;
                    if (sx < 0 || sx >= src.width) {
                        if (border != 1)
                            continue;
                        sx = Reflect(sx, src.width);
                    }
                    sum += src.At(sx, y)[k];
                }
                // Sums stay undivided so that rounding happens once, in the second pass.
                rows[(size_t(y) * src.width + x) * c + k] = sum;
            }
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            for (int k = 0; k < c; ++k) {
                int sum = 0;
                for (int j = 0; j < n; ++j) {
                    int sy = y - anchor + j;
                    if (sy < 0 || sy >= src.height) {
                        if (border != 1)
                            continue;
                        sy = Reflect(sy, src.height);
                    }
                    sum += rows[(size_t(sy) * src.width + x) * c + k];
                }
                // The divisor is the full area even where outside pixels were skipped, so mode 0
                // darkens the edges. A corner pixel in a flat area of 200 with n = 2 finds one
                // pixel of four: (200 + 2) / 4 = 50.
                dst.At(x, y)[k] = uint8_t((sum + area / 2) / area);
            }
}

float Cubic(float t) {
    // Catmull-Rom.
    t = std::fabs(t);
    if (t < 1)
        return 1.5f * t * t * t - 2.5f * t * t + 1;
    if (t < 2)
        return -0.5f * t * t * t + 2.5f * t * t - 4 * t + 2;
    return 0;
}

// Source coordinate of a destination sample, pixel centres matched.
float SourceOf(int d, int dstSize, int srcSize) {
    return (float(d) + 0.5f) * float(srcSize) / float(dstSize) - 0.5f;
}

// Interpolation 0 takes the nearest pixel, 1 is bilinear and 2 is cubic; higher values are refused
// before anything is written. dst is filled while src is still being read, so the two must not
// share memory.
bool Resize(const Plane& src, const Plane& dst, eInterpolationType interpolation) {
    if (interpolation > 2)
        return false;
    const int c = src.channels;
    for (int y = 0; y < dst.height; ++y) {
        const float fy = SourceOf(y, dst.height, src.height);
        for (int x = 0; x < dst.width; ++x) {
            const float fx = SourceOf(x, dst.width, src.width);
            uint8_t* out = dst.At(x, y);
            if (interpolation == 0) {
                // The min guards against float rounding that would reach one past the last pixel.
                const int sx = std::min(src.width - 1, int((x + 0.5f) * src.width / dst.width));
                const int sy = std::min(src.height - 1, int((y + 0.5f) * src.height / dst.height));
                for (int k = 0; k < c; ++k)
                    out[k] = src.At(sx, sy)[k];
                continue;
            }
            // Floor rather than a cast, because fx can be negative: -0.25 must give x0 = -1 and tx
            // = 0.75, not 0 and -0.25.
            const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
            const float tx = fx - float(x0), ty = fy - float(y0);
            // Bilinear visits offsets 0 and 1, cubic -1 to 2. Neighbours outside are clamped to
            // the edge pixel but keep their own weight.
            const int reach = interpolation == 1 ? 1 : 2;
            for (int k = 0; k < c; ++k) {
                float sum = 0, weights = 0;
                for (int j = 1 - reach; j <= reach; ++j) {
                    const float wy =
                        interpolation == 1 ? (j == 0 ? 1 - ty : ty) : Cubic(float(j) - ty);
                    const int sy = std::clamp(y0 + j, 0, src.height - 1);
                    for (int i = 1 - reach; i <= reach; ++i) {
                        const float wx =
                            interpolation == 1 ? (i == 0 ? 1 - tx : tx) : Cubic(float(i) - tx);
                        const int sx = std::clamp(x0 + i, 0, src.width - 1);
                        sum += wx * wy * src.At(sx, sy)[k];
                        weights += wx * wy;
                    }
                }
                const float v = weights != 0 ? sum / weights : 0;
                // Cubic weights can be negative, so the result may overshoot 0..255 near sharp
                // edges and would wrap without the clamp.
                out[k] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    return true;
}

} // namespace

AcceleratedPixMap::AcceleratedPixMap(XGWorld& world) : XGWorld(world) {
    init();
}

AcceleratedPixMap::AcceleratedPixMap(const XGWorld& world) : XGWorld(world) {
    init();
}

void AcceleratedPixMap::init() {
    fWidth = Width();
    fHeight = Height();
    fRowBytes = RowBytes();
    SetBorderMode(0);
}

// Values above 1 are ignored and the earlier mode stays.
void AcceleratedPixMap::SetBorderMode(eBorderType border) {
    if (border <= 1)
        fBorder = border;
}

void AcceleratedPixMap::Blur(int radius) {
    Blur(radius, *this);
}

// The window is radius + 2 pixels wide, so -1 is the smallest radius allowed and gives a plain
// copy, while 0 already averages 2 x 2. Sizes must match, since no scaling is done.
void AcceleratedPixMap::Blur(int radius, XGWorld& destination) const {
    const Plane src = PlaneOf(*this), dst = PlaneOf(destination);
    if (!Usable(src) || !Usable(dst) || dst.width != src.width || dst.height != src.height ||
        radius < -1) {
        CLogger::Log("Bad argument");
        return;
    }
    BoxBlur(src, dst, radius + 2, fBorder);
}

void AcceleratedPixMap::Scale(XGWorld& destination, eInterpolationType interpolation) const {
    const Plane src = PlaneOf(*this), dst = PlaneOf(destination);
    if (!Usable(src) || !Usable(dst) || !Resize(src, dst, interpolation))
        CLogger::Log("Bad argument");
}

void AcceleratedPixMap::ApplyScaledAlpha(XGWorld& source, int shrink, int blurRadius,
                                         eInterpolationType interpolation) {
    CLogger::Log(Timer::GetDeltaTime(), "starting ApplyScaledAlpha");
    const Plane self = PlaneOf(*this), from = PlaneOf(source);
    // A world without pixels, or a shrink below 1, is left as it is.
    if (!Usable(self) || !Usable(from) || shrink < 1 || blurRadius < -1) {
        CLogger::Log(Timer::GetDeltaTime(), "finished ApplyScaledAlpha");
        return;
    }
    const int w = self.width, h = self.height;
    const RS3dRect r = RS3dRect(0, 0, SInt16(from.width), SInt16(from.height)).Shrink(shrink);
    // Working in a separate plane leaves this image unchanged if a later step fails, and lets
    // source be this same image.
    std::vector<uint8_t> alpha(size_t(w) * h, 0);
    const Plane a{alpha.data(), w, h, w, 1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *a.At(x, y) = (x < from.width && y < from.height) ? from.At(x, y)[0] : 0;
    bool ok = true;
    if (shrink != 1) {
        const int sw = std::abs(r.right - r.left), sh = std::abs(r.bottom - r.top);
        std::vector<uint8_t> small(size_t(std::max(sw, 1)) * std::max(sh, 1), 0);
        const Plane s{small.data(), sw, sh, std::max(sw, 1), 1};
        ok = sw > 0 && sh > 0 && Resize(a, s, interpolation);
        if (ok) {
            // The full-size values must go first, or they would remain around the smaller copy.
            std::fill(alpha.begin(), alpha.end(), 0);
            for (int y = 0; y < sh; ++y)
                for (int x = 0; x < sw; ++x)
                    if (r.left + x < w && r.top + y < h && r.left + x >= 0 && r.top + y >= 0)
                        *a.At(r.left + x, r.top + y) = *s.At(x, y);
        }
    }
    // Mode 0 is used whatever fBorder says, so the alpha fades towards the frame's edges. A radius
    // of 0 means no blur here, unlike in Blur.
    if (ok && blurRadius != 0)
        BoxBlur(a, a, blurRadius + 2, 0);
    if (ok) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                self.At(x, y)[0] = *a.At(x, y);
    } else {
        CLogger::Log("Bad argument");
    }
    CLogger::Log(Timer::GetDeltaTime(), "finished ApplyScaledAlpha");
}

ZKT_END_NAMESPACE
