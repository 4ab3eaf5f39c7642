/*
 * Averages motion-blur samples with colours weighted by alpha. AddPixel adds a sample to a
 * record's 32-bit sums; resolving divides the colours by the summed weight and the alpha by the
 * number of samples, so transparent samples thin the result without darkening it. The line and map
 * classes apply this to rows of records, and the map can spread its rows over a host's queue.
 * Records must be zero before the first sample, and the 8-bit and 16-bit builds each have their
 * own scales.
 */
#include "MotionBlurPixel.h"

#include "jobs/BandedRows.h"

#include <algorithm>
#include <memory>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

using Channel = decltype(EnginePixel::alpha);

#if !ZKT_IS_16BIT

// One opaque sample adds 0x10000 to the weight, so the 32-bit sums hold at most 65535 opaque
// samples.
void MotionBlurPixel::AddPixel(const EnginePixel& p) {
    const UInt32 a = p.alpha;
    if (a == 0)
        return;
    if (a == 255) {
        alphaSum += 0x10000;
        weight += 0x10000;
        // The factor maps 255 to exactly 65536: 255 × 65794 >> 8. A full channel thus adds as much
        // as the weight does.
        red += (p.red * 65794u) >> 8;
        green += (p.green * 65794u) >> 8;
        blue += (p.blue * 65794u) >> 8;
        return;
    }
    alphaSum += (a * 65794u) >> 8;
    weight += a << 8;
    // Colour is premultiplied by alpha to match the weight: red 255 at alpha 128 adds 32767
    // against a weight of 32768, which resolves to 255 again.
    const UInt32 m = a * 65792u;
    red += UInt32((UInt64(p.red) * m) >> 16);
    green += UInt32((UInt64(p.green) * m) >> 16);
    blue += UInt32((UInt64(p.blue) * m) >> 16);
}

bool MotionBlurPixel::ResolveColours(EnginePixel& out) {
    if (weight == 0) {
        out = EnginePixel(0, 0, 0, 0);
        return false;
    }
    // Rounded up, so that an opaque sample of a middle value reads back one
    // higher (the add scales by 65794).
    auto colour = [this](UInt32 sum) {
        if (sum == 0)
            return Channel(0);
        return Channel(std::min<UInt64>(255, (UInt64(sum) * 255 + weight - 1) / weight));
    };
    out.red = colour(red);
    out.green = colour(green);
    out.blue = colour(blue);
    return true;
}

// The shift divides by 65536 and by the 2^binarySplit samples: 8 opaque samples out of 16
// (binarySplit 4) give 8 × 65536 × 255 >> 20 = 127.
EnginePixel MotionBlurPixel::ResolveByLevel(SInt32 binarySplit) {
    EnginePixel out;
    if (ResolveColours(out))
        out.alpha = Channel(std::min<UInt64>(255, (UInt64(alphaSum) * 255) >> (binarySplit + 16)));
    return out;
}

// Serves counts that are no power of two: 2 opaque samples of 3 give alpha 170. A count of zero or
// less keeps the colours but sets alpha to 0.
EnginePixel MotionBlurPixel::ResolveByCount(SInt32 count) {
    EnginePixel out;
    if (ResolveColours(out))
        out.alpha =
            count > 0
                ? Channel(std::min<UInt64>(255, UInt64(alphaSum) * 255 / (UInt64(count) * 65536)))
                : Channel(0);
    return out;
}

#else

// Full scale here is 0x8000, and an opaque sample adds 0x800000, so the sums hold at most 511
// opaque samples before they wrap.
void MotionBlurPixel::AddPixel(const EnginePixel& p) {
    const UInt32 a = p.alpha;
    if (a == 0)
        return;
    if (a == 0x8000) {
        alphaSum += 0x800000;
        weight += 0x800000;
        red += UInt32(p.red) * 256;
        green += UInt32(p.green) * 256;
        blue += UInt32(p.blue) * 256;
        return;
    }
    alphaSum += a * 256;
    weight += a * 256;
    // Dividing alpha by 128 puts colour on the opaque branch's scale: alpha 0x4000 adds 128 × red,
    // half of the 256 × red added there.
    red += (a / 128) * p.red;
    green += (a / 128) * p.green;
    blue += (a / 128) * p.blue;
}

bool MotionBlurPixel::ResolveColours(EnginePixel& out) {
    // This changes the record itself, so a record can be resolved only once and must be cleared
    // before it is used again. A lone sample of alpha 7 has weight 1792 and shifts to 0; alpha 8
    // has 2048 and shifts to 1.
    weight >>= 11;
    // A weight below one unit after the shift holds no colour to divide.
    if (weight == 0) {
        out = EnginePixel(0, 0, 0, 0);
        return false;
    }
    auto colour = [this](UInt32 sum) {
        // The factor 16 is 0x8000 / 2048 and makes up for the shift of the weight: one opaque full
        // channel gives 0x800000 × 16 / 4096 = 0x8000.
        return Channel(std::min<UInt64>(0x8000, (UInt64(sum) * 16 + weight - 1) / weight));
    };
    out.red = colour(red);
    out.green = colour(green);
    out.blue = colour(blue);
    return true;
}

EnginePixel MotionBlurPixel::ResolveByLevel(SInt32 binarySplit) {
    EnginePixel out;
    // 8 opaque samples out of 16 give 8 × 0x800000 >> 12 = 0x4000, half of full scale.
    if (ResolveColours(out))
        out.alpha = Channel(std::min<UInt32>(0x8000, alphaSum >> (binarySplit + 8)));
    return out;
}

EnginePixel MotionBlurPixel::ResolveByCount(SInt32 count) {
    EnginePixel out;
    if (ResolveColours(out))
        out.alpha = count > 0 ? Channel(std::min<UInt64>(0x8000, alphaSum / (UInt64(count) * 256)))
                              : Channel(0);
    return out;
}

#endif

MotionBlurPixelLine::MotionBlurPixelLine(SInt32 width)
    : fAccumulators(size_t(std::max<SInt32>(width, 0))), fWidth(std::max<SInt32>(width, 0)) {}

// Resolving does not empty the records, so a line must be cleared before it collects new samples.
void MotionBlurPixelLine::Clear() {
    std::fill(fAccumulators.begin(), fAccumulators.end(), MotionBlurPixel());
}

// The output must have room for the line's full width.
void MotionBlurPixelLine::ResolveByLevel(EnginePixel* out, SInt32 binarySplit) {
    for (SInt32 i = 0; i < fWidth; ++i)
        out[i] = fAccumulators[size_t(i)].ResolveByLevel(binarySplit);
}

void MotionBlurPixelLine::ResolveByCount(EnginePixel* out, SInt32 count) {
    for (SInt32 i = 0; i < fWidth; ++i)
        out[i] = fAccumulators[size_t(i)].ResolveByCount(count);
}

MotionBlurPixMap::MotionBlurPixMap(SInt32 rows, SInt32 columns)
    : MotionBlurPixMap(rows, columns, nullptr) {}

MotionBlurPixMap::MotionBlurPixMap(SInt32 rows, SInt32 columns, Host* host)
    : fRows(std::max<SInt32>(rows, 0)), fColumns(std::max<SInt32>(columns, 0)),
      fRowTable(size_t(fRows)) {
    // RawDelete frees the block without running destructors, which is valid only while the record
    // has none that matter.
    static_assert(std::is_trivially_destructible_v<MotionBlurPixel>);
    const size_t width = size_t(fColumns);
    fBlock.reset(static_cast<MotionBlurPixel*>(
        ::operator new[](std::max<size_t>(size_t(fRows) * width, 1) * sizeof(MotionBlurPixel))));
    // The row table must be complete before zeroing starts, because the bands find their rows
    // through it.
    for (SInt32 i = 0; i < fRows; ++i)
        fRowTable[size_t(i)] = fBlock.get() + size_t(i) * width;
    // Both bounds are inclusive, and rows lie end to end, so a band is one run: rows 4 to 7 of 100
    // columns are 400 records.
    auto zero = [&](SInt32 first, SInt32 last) {
        std::uninitialized_value_construct_n(fRowTable[size_t(first)],
                                             size_t(last - first + 1) * width);
    };
    // The row check keeps an empty map from indexing its empty table. A false result means the
    // bands were not run, so this thread zeroes everything.
    if (fRows > 0 && !QueuedBands(host, fRows, zero))
        zero(0, fRows - 1);
}

void MotionBlurPixMap::AccumulateImage(const PixWorld& image) {
    const SInt32 rows = std::min(fRows, image.Height());
    const SInt32 columns = std::min(fColumns, image.Width());
    for (SInt32 i = 0; i < rows; ++i) {
        const EnginePixel* src = image.LineStart(i);
        MotionBlurPixel* sums = fRowTable[size_t(i)];
        for (SInt32 j = 0; j < columns; ++j)
            sums[j].AddPixel(src[j]);
    }
}

// Pixels of the image beyond the map keep their old values.
void MotionBlurPixMap::ResolveByLevel(PixWorld& image, SInt32 binarySplit) {
    const SInt32 rows = std::min(fRows, image.Height());
    const SInt32 columns = std::min(fColumns, image.Width());
    for (SInt32 i = 0; i < rows; ++i) {
        EnginePixel* dst = image.LineStart(i);
        MotionBlurPixel* sums = fRowTable[size_t(i)];
        for (SInt32 j = 0; j < columns; ++j)
            dst[j] = sums[j].ResolveByLevel(binarySplit);
    }
}

void MotionBlurPixMap::AccumulateImage(const PixWorld& image, Host* host) {
    const SInt32 rows = std::min(fRows, image.Height());
    const SInt32 columns = std::min(fColumns, image.Width());
    // The fallback is right only if false means that no band ran, since a second pass would add
    // every sample twice. The lambda refers to locals, so the bands must be finished when the call
    // returns.
    if (!QueuedBands(host, rows, [&](SInt32 first, SInt32 last) {
            for (SInt32 i = first; i <= last; ++i) {
                const EnginePixel* src = image.LineStart(i);
                MotionBlurPixel* sums = fRowTable[size_t(i)];
                for (SInt32 j = 0; j < columns; ++j)
                    sums[j].AddPixel(src[j]);
            }
        }))
        AccumulateImage(image);
}

// Bands write separate rows of both the image and the records, so they need no lock between them.
void MotionBlurPixMap::ResolveByLevel(PixWorld& image, SInt32 binarySplit, Host* host) {
    const SInt32 rows = std::min(fRows, image.Height());
    const SInt32 columns = std::min(fColumns, image.Width());
    if (!QueuedBands(host, rows, [&](SInt32 first, SInt32 last) {
            for (SInt32 i = first; i <= last; ++i) {
                EnginePixel* dst = image.LineStart(i);
                MotionBlurPixel* sums = fRowTable[size_t(i)];
                for (SInt32 j = 0; j < columns; ++j)
                    dst[j] = sums[j].ResolveByLevel(binarySplit);
            }
        }))
        ResolveByLevel(image, binarySplit);
}

ZKT_END_NAMESPACE
