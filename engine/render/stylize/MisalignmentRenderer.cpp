#include "MisalignmentRenderer.h"

#include "jobs/LineGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr unsigned long kFull = kEngineChannelMax;

// One channel of one colour separation: where it reads and how strongly
// it is brightened or darkened.
struct Separation {
    long ox = 0, oy = 0;
    float w[4] = {};
    double k = 0;
};

constexpr long kCornerX[4] = {0, 1, 1, 0};
constexpr long kCornerY[4] = {0, 0, 1, 1};

inline EngineChannel AddWeighted(EngineChannel v, float w, EngineChannel c) {
    return EngineChannel(std::trunc(double(v) + double(w) * double(c)));
}
inline unsigned long AddWeighted(unsigned long a, float w, EngineChannel c) {
    return static_cast<unsigned long>(std::trunc(double(a) + double(w) * double(c)));
}

// One channel's shares along a row, kept apart so that every channel reads
// gathered lines without a test per corner.
struct SeparationLine {
    // The channel and alpha of the two source rows, from column ox on; 0
    // outside the source (a corner there adds exactly nothing).
    std::vector<SInt32> value[2], alpha[2];
    // The channel and the alpha share after the intensity.
    std::vector<SInt32> outValue, outAlpha;
};

template <int C> EngineChannel Separated(const EnginePixel& p) {
    return C == 0 ? p.red : C == 1 ? p.green : p.blue;
}

// A corner's share added to a partial sum and truncated is the partial sum
// plus the share truncated: the product of a float weight in 0..1 and a
// channel is exact in a double, and the sum (non-negative, within the
// channel's range) is exact too or rounds to no whole number. The four
// shares are then independent of each other.
template <int C>
void SeparateLine(const EnginePixel* const rows[2], const Separation& s, long readW, long width,
                  SeparationLine& line) {
    const long first = std::clamp<long>(-s.ox, 0, width + 1);
    const long end = std::clamp<long>(readW - s.ox, first, width + 1);
    for (int j = 0; j < 2; ++j) {
        SInt32* v = line.value[j].data();
        SInt32* a = line.alpha[j].data();
        std::fill(v, v + width + 1, 0);
        std::fill(a, a + width + 1, 0);
        if (rows[j] == nullptr)
            continue;
        for (long x = first; x < end; ++x) {
            const EnginePixel& p = rows[j][x + s.ox];
            v[x] = Separated<C>(p);
            a[x] = p.alpha;
        }
    }
    const double w0 = s.w[0], w1 = s.w[1], w2 = s.w[2], w3 = s.w[3], k = s.k;
    const SInt32 *v0 = line.value[0].data(), *v1 = line.value[1].data();
    const SInt32 *a0 = line.alpha[0].data(), *a1 = line.alpha[1].data();
    SInt32* outV = line.outValue.data();
    SInt32* outA = line.outAlpha.data();
    for (long x = 0; x < width; ++x)
        outV[x] = SInt32(w0 * double(v0[x])) + SInt32(w1 * double(v0[x + 1])) +
                  SInt32(w2 * double(v1[x + 1])) + SInt32(w3 * double(v1[x]));
    for (long x = 0; x < width; ++x)
        outA[x] = SInt32(w0 * double(a0[x])) + SInt32(w1 * double(a0[x + 1])) +
                  SInt32(w2 * double(a1[x + 1])) + SInt32(w3 * double(a1[x]));
    // Within +-1 an intensity keeps the channel within its range.
    if (k > 0) {
        for (long x = 0; x < width; ++x)
            outV[x] = SInt32(double(outV[x]) + k * double(SInt32(kFull) - outV[x]));
    } else if (k < 0) {
        for (long x = 0; x < width; ++x) {
            outV[x] = SInt32(double(outV[x]) + k * double(outV[x]));
            outA[x] = SInt32(double(outA[x]) * (1.0 + k));
        }
    }
}

// Row y of the destination from the three separations' lines.
void PlainRow(const PixWorld& source, const PixWorld& destination, const Separation sep[3],
              long readW, long readH, long writeW, bool average, long y, SeparationLine lines[3]) {
    const EnginePixel* rows[3][2];
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 2; ++j) {
            const long sy = y + sep[c].oy + j;
            rows[c][j] = sy >= 0 && sy < readH ? source.LineStart(SInt32(sy)) : nullptr;
        }
    SeparateLine<0>(rows[0], sep[0], readW, writeW, lines[0]);
    SeparateLine<1>(rows[1], sep[1], readW, writeW, lines[1]);
    SeparateLine<2>(rows[2], sep[2], readW, writeW, lines[2]);
    const SInt32 *r = lines[0].outValue.data(), *g = lines[1].outValue.data(),
                 *b = lines[2].outValue.data();
    const SInt32 *ar = lines[0].outAlpha.data(), *ag = lines[1].outAlpha.data(),
                 *ab = lines[2].outAlpha.data();
    EnginePixel* out = destination.LineStart(SInt32(y));
    for (long x = 0; x < writeW; ++x) {
        SInt32 alpha = average ? SInt32(double(ar[x] + ag[x] + ab[x]) * 0.33)
                               : std::max({ar[x], ag[x], ab[x]});
        alpha = std::min(alpha, SInt32(kFull));
        out[x] = EnginePixel(EngineChannel(alpha), EngineChannel(r[x]), EngineChannel(g[x]),
                             EngineChannel(b[x]));
    }
}

} // namespace

MisalignmentRenderer::MisalignmentRenderer(Host* host, BaseKeyFrame& keyframe, PixWorld& world)
    : BaseRenderer(host, keyframe), fWorld(&world) {}

void MisalignmentRenderer::GetChannelPixelWeight(const Vector2& offset, LongPoint& corner,
                                                 float weights[4]) {
    const float fx0 = std::floor(offset.x), fy0 = std::floor(offset.y);
    corner.h = SInt32(fx0);
    corner.v = SInt32(fy0);
    const float fx = offset.x - fx0, fy = offset.y - fy0;
    weights[0] = (1.0f - fx) * (1.0f - fy);
    weights[1] = fx * (1.0f - fy);
    weights[2] = fx * fy;
    weights[3] = fy * (1.0f - fx);
}

bool MisalignmentRenderer::GetCornerColor(const PixWorld& image, long x, long y,
                                          EnginePixel** pixel) const {
    if (x < 0 || y < 0 || x >= fWorld->Width() || y >= fWorld->Height())
        return false;
    *pixel = image.PixelPtr(SInt32(y), SInt32(x));
    return true;
}

void MisalignmentRenderer::AddConerRedColor(const EnginePixel* pixel, float weight,
                                            EngineChannel& channel, unsigned long& alpha) {
    channel = AddWeighted(channel, weight, pixel->red);
    alpha = AddWeighted(alpha, weight, pixel->alpha);
}
void MisalignmentRenderer::AddConerGreenColor(const EnginePixel* pixel, float weight,
                                              EngineChannel& channel, unsigned long& alpha) {
    channel = AddWeighted(channel, weight, pixel->green);
    alpha = AddWeighted(alpha, weight, pixel->alpha);
}
void MisalignmentRenderer::AddConerBlueColor(const EnginePixel* pixel, float weight,
                                             EngineChannel& channel, unsigned long& alpha) {
    channel = AddWeighted(channel, weight, pixel->blue);
    alpha = AddWeighted(alpha, weight, pixel->alpha);
}

void MisalignmentRenderer::Render(const PixWorld& source, const PixWorld& destination) {
    fWidth = fWorld->Width();
    fHeight = fWorld->Height();
    const float w = float(fWidth), h = float(fHeight);

    static constexpr uint32_t kOffsetX[3] = {2, 5, 8};
    static constexpr uint32_t kIntensity[3] = {10, 11, 12};
    Separation sep[3];
    for (int c = 0; c < 3; ++c) {
        const float dx = -(GetParam(Param(kOffsetX[c])) - 0.5f) * w;
        const float dy = -(GetParam(Param(kOffsetX[c] + 1)) - 0.5f) * h;
        LongPoint corner;
        GetChannelPixelWeight(Vector2(dx, dy), corner, sep[c].w);
        sep[c].ox = corner.h;
        sep[c].oy = corner.v;
        sep[c].k = double(GetParam(Param(kIntensity[c]))) * 0.01;
    }
    const bool average = GetOption(Param(13)) == 0;
    if (fHeight < 1)
        return;

    // Reads stop at the world and at the source, whichever is smaller.
    const long readW = std::min<long>(fWidth, source.Width());
    const long readH = std::min<long>(fHeight, source.Height());
    const long writeW = std::min<long>(fWidth, destination.Width());
    const long writeH = std::min<long>(fHeight, destination.Height());

    // Within +-1 an intensity keeps every partial sum within the channel's
    // range; beyond it, or with weights that are not numbers, each corner
    // is tested and truncated as it comes.
    bool plain = true;
    for (const Separation& s : sep) {
        plain = plain && std::fabs(s.k) <= 1.0;
        for (float weight : s.w)
            plain = plain && weight >= 0.0f && weight <= 1.0f;
    }
    // Rows in bands on the host's queue, unless a row written could be one
    // still to be read.
    const bool apart =
        source.BaseAddress() == nullptr || source.BaseAddress() != destination.BaseAddress();
    if (plain && writeW > 0) {
        const HostBands bands(apart ? GetHost() : nullptr, 0, SInt32(writeH),
                              LineGroup::kMaxSequences);
        bands.Run(kNoAbortPolling, [&](SInt32, SInt32 firstRow, SInt32 lastRow) {
            SeparationLine lines[3];
            for (SeparationLine& line : lines) {
                for (int j = 0; j < 2; ++j) {
                    line.value[j].resize(size_t(writeW) + 1);
                    line.alpha[j].resize(size_t(writeW) + 1);
                }
                line.outValue.resize(size_t(writeW));
                line.outAlpha.resize(size_t(writeW));
            }
            for (long y = firstRow; y <= lastRow; ++y)
                PlainRow(source, destination, sep, readW, readH, writeW, average, y, lines);
        });
        return;
    }

    for (long y = 0; y < writeH; ++y) {
        EnginePixel* out = destination.LineStart(SInt32(y));
        // The two source rows of each channel, null outside the source.
        const EnginePixel* rows[3][2];
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 2; ++j) {
                const long sy = y + sep[c].oy + j;
                rows[c][j] = sy >= 0 && sy < readH ? source.LineStart(SInt32(sy)) : nullptr;
            }
        for (long x = 0; x < writeW; ++x) {
            EngineChannel v[3] = {0, 0, 0};
            unsigned long a[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                const Separation& s = sep[c];
                for (int i = 0; i < 4; ++i) {
                    const EnginePixel* row = rows[c][kCornerY[i]];
                    const long sx = x + s.ox + kCornerX[i];
                    // A corner of weight 0 adds nothing, even after truncation.
                    if (s.w[i] == 0.0f || row == nullptr || sx < 0 || sx >= readW)
                        continue;
                    const EnginePixel& p = row[sx];
                    const EngineChannel value = c == 0 ? p.red : c == 1 ? p.green : p.blue;
                    v[c] = AddWeighted(v[c], s.w[i], value);
                    a[c] = AddWeighted(a[c], s.w[i], p.alpha);
                }
                if (s.k > 0) {
                    v[c] = EngineChannel(std::trunc(double(v[c]) + s.k * double(kFull - v[c])));
                } else if (s.k < 0) {
                    v[c] = EngineChannel(std::trunc(double(v[c]) + s.k * double(v[c])));
                    a[c] = static_cast<unsigned long>(std::trunc(double(a[c]) * (1.0 + s.k)));
                }
            }
            unsigned long alpha;
            if (average) {
                alpha = static_cast<unsigned long>(std::trunc(double(a[0] + a[1] + a[2]) * 0.33));
            } else {
                alpha = a[0];
                if (a[1] > alpha)
                    alpha = a[1];
                if (a[2] > alpha)
                    alpha = a[2];
            }
            out[x] = EnginePixel(EngineChannel(std::min(alpha, kFull)), v[0], v[1], v[2]);
        }
    }
}

ZKT_END_NAMESPACE
