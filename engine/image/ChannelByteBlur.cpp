// The byte members of the channel blur family: the triangle blur's passes
// on 8-bit samples and the box blur, which only bytes have. Each pass reads
// source rows and writes destination columns, one line at a time.
#include "ChannelBlurSteps.h"
#include "ChannelTriangleBlur.h"
#include "foundation/LException.h"
#include "jobs/ProgressReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

using Bytes = ChannelBuffer<unsigned char>;

constexpr int64_t kHalf30 = int64_t(1) << 29;

using channelblur::Blurs;
using channelblur::CopyTransposed;

void CheckBytePass(const Bytes* dst, const Bytes* src, float radius, float maxRadius) {
    channelblur::CheckPass(dst, src, radius, maxRadius);
}

inline int64_t Mul30(int64_t x, int64_t f) {
    return (x * f + kHalf30) >> 30;
}

// The line's samples with the edges repeated, read at any offset.
class ClampedLine {
public:
    // Needs a width of at least 1, since otherwise the clamp's upper bound would lie below its
    // lower one; the passes drop all lines when the width is 0.
    ClampedLine(const unsigned char* row, SInt32 width) : fRow(row), fLast(width - 1) {}
    int64_t operator[](int64_t i) const { return fRow[std::clamp<int64_t>(i, 0, fLast)]; }

private:
    const unsigned char* fRow;
    int64_t fLast;
};

// Slides a window of 2n + 1 samples along one line, the two end samples weighted 1 - f / 2^30 and
// the rest 1. Radius 1.5 gives n = 2 and weights 0.5, 1, 1, 1, 0.5, summing to 4.
void BoxLine(const ClampedLine& in, SInt32 width, SInt32 n, int64_t f, int64_t scale, Bytes* out,
             SInt32 line) {
    const int64_t x0 = in[0];
    int64_t s = int64_t(2 * n + 1) * x0 - 2 * Mul30(x0, f);
    // b is the part of a step held over to the next position: the sample that entered last rises
    // to full weight and the one at the trailing end goes completely.
    int64_t b = 2 * Mul30(x0, f) - x0;
    // Starts n positions early, where the window still holds only repeats of the first sample, so
    // the seeded sums are right and real samples have come in by position 0.
    for (SInt32 i = -n; i < width; ++i) {
        s += b;
        const int64_t c = in[int64_t(i) + n];
        const int64_t fc = Mul30(c, f);
        s += c - fc;
        const int64_t d = in[int64_t(i) - n];
        // A sample's rounded fraction is the same each time it is computed, so what is added on
        // entry is removed exactly on exit and no error builds up along the line.
        const int64_t fd = Mul30(d, f);
        s -= fd;
        b = fc - (d - fd);
        if (i >= 0)
            out->Row(i)[line] = static_cast<unsigned char>(
                std::clamp<int64_t>((s * scale + kHalf30) >> 30, 0, 255));
    }
}

// Weights are n + 1 - |o| - q / 2^30 for offsets |o| <= n; radius 1.5 gives 0.5, 1.5, 2.5, 1.5,
// 0.5, sum 6.5. When s is stepped, r sums the n + 1 samples from i on and f the n + 1 before i;
// their difference moves the pure triangle by one, and the q terms slide the flat part taken off
// it.
void TriangleLine(const ClampedLine& in, SInt32 width, SInt32 n, int64_t q, int64_t scale,
                  SInt32 lo, SInt32 hi, Bytes* out, SInt32 line) {
    const int64_t x0 = in[0];
    int64_t r = int64_t(n + 1) * x0;
    int64_t f = int64_t(n) * x0;
    int64_t s = int64_t(n + 1) * (n + 1) * x0 - int64_t(2 * n + 1) * Mul30(x0, q);
    for (SInt32 i = -n; i < width; ++i) {
        const int64_t c = in[int64_t(i) + n];
        r += c;
        s -= Mul30(c, q);
        const int64_t e = in[int64_t(i) - 1];
        r -= e;
        f += e;
        s += r - f;
        const int64_t d = in[int64_t(i) - n - 1];
        // Dropped only after s has used f, because the step needs all n + 1 trailing samples, d
        // included.
        f -= d;
        s += Mul30(d, q);
        if (i >= 0)
            out->Row(i)[line] = static_cast<unsigned char>(
                std::clamp<int64_t>((s * scale + kHalf30) >> 30, lo, hi));
    }
}

void TriangleLineFloat(const ClampedLine& in, SInt32 width, SInt32 n, float phi, float total,
                       Bytes* out, SInt32 line) {
    const float x0 = float(in[0]);
    float r = float(n + 1) * x0;
    float f = float(n) * x0;
    float s = x0 * total;
    const float inverse = 1.0f / total;
    for (SInt32 i = -n; i < width; ++i) {
        const float c = float(in[int64_t(i) + n]);
        const float e = float(in[int64_t(i) - 1]);
        const float d = float(in[int64_t(i) - n - 1]);
        r = r + c - e;
        // Despite its name this is the trailing sum with e added and d still in it, the value
        // subtracted from r below.
        const float rising = f + e;
        f = rising - d;
        s = s - c * phi + (r - rising) + d * phi;
        if (i >= 0) {
            // In range the mean never reaches 255.5; the clamp only keeps
            // a stray rounding from wrapping.
            const float v = std::floor(s * inverse + 0.5f);
            out->Row(i)[line] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
        }
    }
}

} // namespace

template <> void ChannelTriangleBlur<unsigned char>::Blur(float hRadius, float vRadius) {
    // The integer pass clamps to its destination's limits, so the work buffer carries the final
    // buffer's maximum; otherwise the first pass could cut at another level.
    fWork.SetMaxValue(fDst->MaxValue());
    channelblur::TwoPasses(fSrc, fDst, &fWork, hRadius, vRadius, kMaxRadius,
                           [this](Bytes* dst, Bytes* src, float r) { BlurPass(dst, src, r); });
}

template <>
void ChannelTriangleBlur<unsigned char>::BlurPassInt(Bytes* dst, Bytes* src, float radius,
                                                     SInt32 first, SInt32 end) {
    CheckBytePass(dst, src, radius, kMaxRadius);
    const SInt32 n = SInt32(std::ceil(double(radius)));
    const double phi = double(n) - double(radius);
    const int64_t q = int64_t(phi * 1073741824.0 + 0.5);
    const int64_t t = int64_t(
        (double(n + 1) * (n + 1) - double(2 * n + 1) * double(q) / 1073741824.0) * 65536.0 + 0.5);
    // t is the weight sum in 16.16, so 2^46 / t is 2^30 over that sum, rounded; for radius 1.5, t
    // = 6.5 * 65536 = 425984.
    const int64_t scale = ((int64_t(1) << 46) + (std::abs(t) >> 1)) / t;
    const SInt32 width = src->Width(), lines = src->Height();
    // The line range is cut to the source. Each line writes only its own destination column, so
    // separate ranges do not write the same samples.
    end = width > 0 ? std::min(end, lines) : 0;
    for (SInt32 line = std::max<SInt32>(first, 0); line < end; ++line) {
        ReportRow(line, lines);
        TriangleLine(ClampedLine(src->Row(line), width), width, n, q, scale, dst->MinValue(),
                     dst->MaxValue(), dst, line);
    }
}

template <>
void ChannelTriangleBlur<unsigned char>::BlurPassFloat(Bytes* dst, Bytes* src, float radius,
                                                       SInt32 first, SInt32 end) {
    CheckBytePass(dst, src, radius, kMaxRadius);
    const SInt32 n = SInt32(std::ceil(double(radius)));
    const float phi = float(n) - radius;
    const float total = float(n + 1) * float(n + 1) - float(2 * n + 1) * phi;
    const SInt32 width = src->Width(), lines = src->Height();
    end = width > 0 ? std::min(end, lines) : 0;
    for (SInt32 line = std::max<SInt32>(first, 0); line < end; ++line) {
        ReportRow(line, lines);
        TriangleLineFloat(ClampedLine(src->Row(line), width), width, n, phi, total, dst, line);
    }
}

template <class T> void ChannelBoxBlur<T>::Blur(float hRadius, float vRadius) {
    channelblur::TwoPasses(
        this->fSrc, this->fDst, &this->fWork, hRadius, vRadius, kMaxRadius,
        [this](ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float r) { BlurPass(dst, src, r); });
}

template <class T>
void ChannelBoxBlur<T>::BlurPass(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius) {
    CheckBytePass(dst, src, radius, kMaxRadius);
    this->RunPass(dst, src, radius);
}

template <class T>
void ChannelBoxBlur<T>::BlurPassLines(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius,
                                      SInt32 first, SInt32 end) {
    BlurPassInt(dst, src, radius, first, end);
}

template <class T>
void ChannelBoxBlur<T>::BlurPassInt(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius,
                                    SInt32 first, SInt32 end) {
    CheckBytePass(dst, src, radius, kMaxRadius);
    const SInt32 n = SInt32(std::ceil(double(radius)));
    const int64_t f = int64_t((double(n) - double(radius)) * 1073741824.0);
    // d is the window sum of an all-255 line with the same rounding as BoxLine, so dividing by it
    // brings such a line out at 255 again.
    const int64_t d = 255 * int64_t(2 * n + 1) - 2 * Mul30(255, f);
    const int64_t scale = (255 * (int64_t(1) << 30) + (std::abs(d) >> 1)) / d;
    const SInt32 width = src->Width(), lines = src->Height();
    end = width > 0 ? std::min(end, lines) : 0;
    for (SInt32 line = std::max<SInt32>(first, 0); line < end; ++line) {
        if (!this->fUseQueue)
            this->fProgress->progress(line, lines, 0.0f, 1.0f);
        BoxLine(ClampedLine(src->Row(line), width), width, n, f, scale, dst, line);
    }
}

// CheckBytePass takes byte buffers only, so no other element type would compile.
template class ChannelBoxBlur<unsigned char>;

ZKT_END_NAMESPACE
