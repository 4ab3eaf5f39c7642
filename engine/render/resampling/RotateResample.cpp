/*
 * Maps each destination pixel back to a source position counted in 1/256 pixels and samples there.
 * The constructor does the trigonometry once, into tables for columns and rows, so a pixel costs
 * an addition for h, a subtraction for v and, when needed, a division by the aspect. Resample
 * spreads the rows over jobs or the calling thread, and both end in ResampleLineNoBorders. Rows
 * share the tables and the sampler, which stay unchanged while they run, and each writes its own
 * destination line.
 */
#include "RotateResample.h"

#include "BaseResample.h"
#include "RowJobs.h"
#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr EnginePixel kTransparent(0, 0, 0, 0);

// Truncations of the per-pixel mapping, saturating at the 32-bit limits.
inline SInt32 Clamp32(int64_t v) {
    return SInt32(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}
inline SInt32 Trunc32(double v) {
    // The negated test also catches NaN, for which v == v is false and the result 0; the cast
    // below sees just values that fit 32 bits.
    if (!(v > -2147483648.0))
        return v == v ? INT32_MIN : 0;
    return v < 2147483647.0 ? SInt32(v) : INT32_MAX;
}

} // namespace

void RotateResampleLine::Process() {
    if (!fHub->GetBorders())
        fHub->ResampleLineNoBorders(fLineNo, fDestLine);
}

RotateResample::RotateResample(Host* host, const PixWorld& source, const PixWorld& destination,
                               float angle, float originX, float originY, float aspect,
                               float centreX, float centreY, bool borders, bool bilinear,
                               FieldRenderMode fieldMode)
    : HostDependent(host), fDestination(&destination), fBorders(borders), fBilinear(bilinear),
      fAspect(aspect), fFieldMode(fieldMode) {
    fDestWidth = destination.Valid() ? destination.Width() : 0;
    fDestHeight = destination.Valid() ? destination.Height() : 0;
    fSourceWidth = source.Valid() ? source.Width() : 0;
    fSourceHeight = source.Valid() ? source.Height() : 0;
    fLastSourceColumn = (fSourceWidth - 1) * 256;
    fLastSourceRow = (fSourceHeight - 1) * 256;
    // The vertical centre carries the aspect because the whole vertical sum is divided by it
    // later: centre 10 at aspect 2 is stored as 5120, and the division gives back 2560, which is
    // row 10.
    fCenterV = TruncToSInt32(double(centreY) * 256.0 * aspect);
    fCenterH = TruncToSInt32(double(centreX) * 256.0);
    fOriginH = TruncToSInt32(double(originX) * 256.0);
    fOriginV = TruncToSInt32(double(originY) * 256.0);
    // The vertical mapping divides by the aspect.
    if (!(std::isfinite(aspect) && aspect != 0.0f && std::isfinite(angle)))
        return;
    // fValid is still false, so every early return from here on leaves an object that draws
    // nothing and whose Resample returns false.
    try {
        fPointSampler = std::make_shared<FilterUtil>(source, fSourceHeight, fSourceWidth, 0,
                                                     kFilterQualityBilinear);
        fColumnCos.resize(size_t(fDestWidth));
        fColumnSin.resize(size_t(fDestWidth));
        fRowCos.resize(size_t(fDestHeight));
        fRowSin.resize(size_t(fDestHeight));
        if (borders) {
            fBorderStart.resize(size_t(fDestHeight));
            fBorderEnd.resize(size_t(fDestHeight));
        }
    } catch (const std::bad_alloc&) {
        CleanUp();
        return;
    }
    if (!fPointSampler->Valid())
        return;
    const double theta = double(angle) * M_PI / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    for (SInt32 j = 0; j < fDestWidth; ++j) {
        const double u = double(originX) + (j - double(centreX));
        // At 90 degrees and u = 2 the cosine entry is 0 and the sine entry 512; as v subtracts the
        // sine, the pixel reads two source rows higher at aspect 1.
        fColumnCos[size_t(j)] = TruncToSInt32(c * u * 256.0);
        fColumnSin[size_t(j)] = TruncToSInt32(s * u * 256.0);
    }
    for (SInt32 i = 0; i < fDestHeight; ++i) {
        const double w = double(originY) + (i - double(centreY));
        // Both row tables carry the aspect: the sine part goes into h as it is, while the cosine
        // part loses the aspect again when v is divided.
        fRowCos[size_t(i)] = TruncToSInt32(double(aspect) * c * w * 256.0);
        fRowSin[size_t(i)] = TruncToSInt32(double(aspect) * s * w * 256.0);
    }
    if (host != nullptr && host->GetBankQueue() != nullptr) {
        try {
            // One job per row, sized before any is submitted, since the queue is given pointers
            // into this vector.
            fJobs.resize(size_t(fDestHeight));
        } catch (const std::bad_alloc&) {
            host->PostMemoryAlert();
            return;
        }
    }
    fValid = true;
}

RotateResample::~RotateResample() {
    CleanUp();
}

void RotateResample::CleanUp() {
    fJobs.clear();
    fColumnCos.clear();
    fColumnSin.clear();
    fRowCos.clear();
    fRowSin.clear();
    fBorderStart.clear();
    fBorderEnd.clear();
    fPointSampler.reset();
}

void RotateResample::ResampleLine(SInt32 row, EnginePixel* line) const {
    if (!fBorders)
        ResampleLineNoBorders(row, line);
}

// Weighted by alpha; pixels of the cell outside the source are transparent.
EnginePixel RotateResample::Bilinear(SInt32 h, SInt32 v) const {
    const Fixed24InterpMatrix m = MakeInterpMatrix(h, v);
    const FilterUtil& f = *fPointSampler;
    EnginePixel p[4];
    if (m.first >= 0 && m.firstNext < fSourceHeight && m.second >= 0 &&
        m.secondNext < fSourceWidth) {
        p[0] = f.Pixel(m.first, m.second);
        p[1] = f.Pixel(m.first, m.secondNext);
        p[2] = f.Pixel(m.firstNext, m.second);
        p[3] = f.Pixel(m.firstNext, m.secondNext);
    } else {
        // Returns early when the whole cell lies outside. A cell with second -1 and secondNext 0
        // goes on and mixes transparent pixels with column 0, which softens the image's edge.
        if (m.firstNext < 0 || m.first >= fSourceHeight || m.secondNext < 0 ||
            m.second >= fSourceWidth)
            return kTransparent;
        auto at = [&](SInt32 r, SInt32 c) {
            return (r >= 0 && r < fSourceHeight && c >= 0 && c < fSourceWidth) ? f.Pixel(r, c)
                                                                               : kTransparent;
        };
        p[0] = at(m.first, m.second);
        p[1] = at(m.first, m.secondNext);
        p[2] = at(m.firstNext, m.second);
        p[3] = at(m.firstNext, m.secondNext);
    }
    const UInt32 w[4] = {UInt32(m.w00), UInt32(m.w01), UInt32(m.w10), UInt32(m.w11)};
    UInt32 s = 0;
    for (int k = 0; k < 4; ++k)
        s += w[k] * p[k].alpha;
    const UInt32 k8 = s >> 8;
    EnginePixel out;
    // At full blended alpha the plain weighted sums are already the result, so the division by
    // alpha is skipped.
    if (k8 == UInt32(kEngineChannelMax)) {
        out.alpha = EngineChannel(kEngineChannelMax);
        out.red = EngineChannel(
            (w[0] * p[0].red + w[1] * p[1].red + w[2] * p[2].red + w[3] * p[3].red) >> 8);
        out.green = EngineChannel(
            (w[0] * p[0].green + w[1] * p[1].green + w[2] * p[2].green + w[3] * p[3].green) >> 8);
        out.blue = EngineChannel(
            (w[0] * p[0].blue + w[1] * p[1].blue + w[2] * p[2].blue + w[3] * p[3].blue) >> 8);
        return out;
    }
    // Here k8 would be 0, so this return also keeps the quotients below from dividing by zero.
    if (s <= 255)
        return kTransparent;
    // Weight, alpha and colour multiplied together outgrow 32 bits with 16-bit channels: 256 x
    // 0x8000 x 0x8000 is 2^38.
    UInt64 wa[4];
    for (int k = 0; k < 4; ++k)
        wa[k] = UInt64(w[k]) * p[k].alpha;
    // One reciprocal for the three quotients; the numerators stay far
    // below 2^52, where the reciprocal quotient is exact.
    const double inverse = fReferencePath ? 0.0 : 1.0 / double(k8);
    auto quotient = [&](UInt64 n) {
        if (fReferencePath)
            return n / k8;
        return ReciprocalQuotient(n, k8, inverse);
    };
    auto channel = [&](EngineChannel EnginePixel::*c) {
        const UInt64 sum =
            (wa[0] * (p[0].*c) + wa[1] * (p[1].*c) + wa[2] * (p[2].*c) + wa[3] * (p[3].*c)) >> 8;
#if ZKT_IS_16BIT
        return EngineChannel(std::min<UInt64>(0x8000, quotient(sum)));
#else
        // k8 has lost its fraction, so the quotient can pass the channel's range: with s = 511, k8
        // is 1, a colour of 255 gives a sum of 509 and v = 129795, and the channel saturates at
        // 255.
        const UInt64 v = quotient(sum * 255);
        return EngineChannel(v < 0x10000 ? v >> 8 : 255);
#endif
    };
    out.alpha = EngineChannel(k8);
    out.red = channel(&EnginePixel::red);
    out.green = channel(&EnginePixel::green);
    out.blue = channel(&EnginePixel::blue);
    return out;
}

void RotateResample::ResampleLineNoBorders(SInt32 row, EnginePixel* line) const {
    if (!fValid)
        return;
    // Added in 64 bits, as the centre and a table entry may together exceed 32 bits; position
    // clamps the final values.
    const int64_t v0 = int64_t(fCenterV) + fRowCos[size_t(row)];
    const int64_t h0 = int64_t(fCenterH) + fRowSin[size_t(row)];
    const double aspect = fAspect;
    const FilterUtil& f = *fPointSampler;
    const SInt32* columnCos = fColumnCos.data();
    const SInt32* columnSin = fColumnSin.data();
    // Dividing by an aspect of 1 changes nothing, and the whole number (far
    // below 2^53) then truncates as it clamps.
    const bool unitAspect = aspect == 1.0 && !fReferencePath;
    auto position = [&](SInt32 j, SInt32& h, SInt32& v) {
        h = Clamp32(h0 + columnCos[j]);
        const int64_t d = v0 - columnSin[j];
        v = unitAspect ? Clamp32(d) : Trunc32(double(d) / aspect);
    };
    if (fBilinear) {
        for (SInt32 j = 0; j < fDestWidth; ++j) {
            SInt32 h, v;
            position(j, h, v);
            line[j] = Bilinear(h, v);
        }
        return;
    }
    const UInt32 width = UInt32(fSourceWidth), height = UInt32(fSourceHeight);
    for (SInt32 j = 0; j < fDestWidth; ++j) {
        SInt32 h, v;
        position(j, h, v);
        // Division rounds towards zero, so h from -255 to 255 gives column 0 and -256 is the first
        // to give -1. A shift would round down and change the pixels along the left and top edges.
        const SInt32 c = h / 256, r = v / 256;
        // One unsigned compare per axis also refuses the negatives.
        line[j] = (UInt32(c) < width && UInt32(r) < height) ? f.Pixel(r, c) : kTransparent;
    }
}

bool RotateResample::Resample() {
    if (!fValid)
        return false;
    if (fBorders)
        return true;
    Host* host = GetHost();
    BankQueue* queue = host != nullptr ? host->GetBankQueue() : nullptr;
    // The jobs hold a pointer to this object and to destination lines; RunRowJobs waits for them,
    // so both need to live just until it returns.
    return RunRowJobs(
        host, queue, fJobs, fDestHeight,
        [this](RotateResampleLine& job, SInt32 i) {
            job.SetHub(this);
            job.SetLineNo(i);
            job.SetDestLine(fDestination->LineStart(i));
        },
        [this](SInt32 i) { ResampleLineNoBorders(i, fDestination->LineStart(i)); });
}

ZKT_END_NAMESPACE
