/*
 * Samples an image through a table of row pointers, at positions where 256 units make one pixel.
 * The constructors fix the sampling size and BuildRows fills the table; fValid is set last and
 * guards the samplers that check bounds. Nearest reads end in one bounds-checked fetch, and
 * bilinear reads split the position into a cell of four pixels and four weights. The inside
 * variants skip the bounds checks, so their callers must know that the whole cell lies in the
 * image.
 */
#include "FilterUtil.h"

#include <algorithm>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr EnginePixel kTransparent(0, 0, 0, 0);

// Keeps the colour, so that an outside neighbour contributes the edge's colour but no coverage.
EnginePixel WithoutAlpha(EnginePixel p) {
    p.alpha = 0;
    return p;
}

} // namespace

FilterUtil::FilterUtil() = default;

FilterUtil::FilterUtil(const PixWorld& image, unsigned char fieldRendering, FilterQuality quality,
                       bool opaque)
    : fOpaque(opaque), fFieldRendering(fieldRendering), fQuality(quality) {
    if (image.Valid()) {
        fWidth = image.Width();
        fHeight = image.Height();
    }
    BuildRows(image);
}

FilterUtil::FilterUtil(const PixWorld& image, SInt32 height, SInt32 width,
                       unsigned char fieldRendering, FilterQuality quality)
    : fFieldRendering(fieldRendering), fQuality(quality) {
    // A size beyond the image would read past its rows.
    if (image.Valid()) {
        fWidth = std::clamp<SInt32>(width, 0, image.Width());
        fHeight = std::clamp<SInt32>(height, 0, image.Height());
    }
    BuildRows(image);
}

// Never builds a row table, so the object stays invalid and samples are transparent, while
// PointinFrame still works from the size. The limits read fHeight and fWidth, which are declared
// earlier and therefore already initialised.
FilterUtil::FilterUtil(SInt32 height, SInt32 width, unsigned char fieldRendering,
                       FilterQuality quality, unsigned char /*extra*/)
    : fWidth(std::max<SInt32>(width, 0)), fHeight(std::max<SInt32>(height, 0)),
      fFieldRendering(fieldRendering), fQuality(quality), fMaxV(fHeight * 256),
      fMaxH(fWidth * 256) {}

FilterUtil::~FilterUtil() = default;

void FilterUtil::BuildRows(const PixWorld& image) {
    // Set before the early returns, so that PointinFrame answers even when there is no row table.
    fMaxV = fHeight * 256;
    fMaxH = fWidth * 256;
    if (fQuality == kFilterQualityNone || !image.Valid() || image.Height() <= 0 ||
        image.Width() <= 0)
        return;
    // The table covers the whole image even if the sampling size is smaller; Inside applies the
    // smaller size.
    const SInt32 rows = image.Height();
    fRows.reset(new (std::nothrow) EnginePixel*[size_t(rows)]);
    if (!fRows)
        return;
    for (SInt32 r = 0; r < rows; ++r)
        fRows[r] = image.LineStart(r);
    // A sampling size of zero leaves the object invalid although the table exists.
    fValid = fWidth > 0 && fHeight > 0;
}

void FilterUtil::Nearest(SInt32 row, SInt32 col, EnginePixel* out) const {
    *out = (fValid && Inside(row, col)) ? fRows[row][col] : kTransparent;
}

void FilterUtil::MakeDestPix(const Fixed24Point& p, EnginePixel* out) const {
    // The test also keeps out negative points, which the rounding below would pull onto the first
    // row or column: values from -383 to 127 all give index 0. A point exactly on the far limit
    // passes, but its index equals the size and Nearest makes it transparent.
    if (PointinFrame(p))
        NearestNeighbor(p, out);
    else
        *out = kTransparent;
}

void FilterUtil::NearestNeighbor(Fixed24Point p, EnginePixel* out) const {
    // In 64 bits: a point near the 24.8 limit rounds past it.
    Nearest(SInt32((SInt64(p.v) + 128) / 256), SInt32((SInt64(p.h) + 128) / 256), out);
}

EngineChannel FilterUtil::NearestNeighborAlpha(Fixed24Point p) const {
    EnginePixel q;
    NearestNeighbor(p, &q);
    return q.alpha;
}

void FilterUtil::NearestNeighbor(SInt32 h, SInt32 v, EnginePixel* out) const {
    Nearest(v / 256, h / 256, out);
}

void FilterUtil::NearestNeighborShift(Fixed24Point p, EnginePixel* out) const {
    Nearest(p.v / 256, p.h / 256, out);
}

void FilterUtil::Bilinear(SInt32 v, SInt32 h, EnginePixel* out) const {
    Fixed24InterpMatrix m;
    m.SetFixed(v, h);
    const SInt32 r0 = m.first, r1 = m.firstNext, c0 = m.second, c1 = m.secondNext;
    // Rejects cells that lie wholly outside. What remains has at least one row and one column
    // inside, which the edge branches below rely on when they index fRows.
    if (!fValid || c1 < 0 || c0 >= fWidth || r1 < 0 || r0 >= fHeight) {
        *out = kTransparent;
        return;
    }
    EnginePixel p00, p01, p10, p11;
    if (r0 >= 0 && r1 < fHeight && c0 >= 0 && c1 < fWidth) {
        p00 = fRows[r0][c0];
        p01 = fRows[r0][c1];
        p10 = fRows[r1][c0];
        p11 = fRows[r1][c1];
    } else if (c0 < 0) {
        // At a corner the row can be missing as well, so the pixel comes from the other row
        // without alpha. The inside column must be filled first, because the outside column is
        // copied from it.
        p01 = r0 >= 0 ? fRows[r0][c1] : WithoutAlpha(fRows[r1][c1]);
        p11 = r1 < fHeight ? fRows[r1][c1] : WithoutAlpha(p01);
        p00 = WithoutAlpha(p01);
        p10 = WithoutAlpha(p11);
    } else if (c1 >= fWidth) {
        p00 = r0 >= 0 ? fRows[r0][c0] : WithoutAlpha(fRows[r1][c0]);
        p10 = r1 < fHeight ? fRows[r1][c0] : WithoutAlpha(p00);
        p01 = WithoutAlpha(p00);
        p11 = WithoutAlpha(p10);
    } else if (r0 < 0) {
        p10 = fRows[r1][c0];
        p11 = fRows[r1][c1];
        p00 = WithoutAlpha(p10);
        p01 = WithoutAlpha(p11);
    } else {
        p00 = fRows[r0][c0];
        p01 = fRows[r0][c1];
        p10 = WithoutAlpha(p00);
        p11 = WithoutAlpha(p01);
    }
    const UInt32 w00 = UInt32(m.w00), w01 = UInt32(m.w01), w10 = UInt32(m.w10), w11 = UInt32(m.w11);
    // The shift by 8 takes the four weights to add up to 256. Half a pixel off the left edge of an
    // opaque area of colour 200, with weights of 64 and alpha 255, alpha is 128 * 255 >> 8 = 127
    // and the colour stays 200.
    auto mix = [&](UInt32 a, UInt32 b, UInt32 c, UInt32 d) {
        return EngineChannel((a * w00 + b * w01 + c * w10 + d * w11) >> 8);
    };
    out->alpha = mix(p00.alpha, p01.alpha, p10.alpha, p11.alpha);
    out->red = mix(p00.red, p01.red, p10.red, p11.red);
    out->green = mix(p00.green, p01.green, p10.green, p11.green);
    out->blue = mix(p00.blue, p01.blue, p10.blue, p11.blue);
}

// Makes no check of fValid: unless the sampler is opaque, the row table must exist.
EngineChannel FilterUtil::LinearInterpInsideAlpha(const Fixed24InterpMatrix& m) const {
    if (fOpaque)
        return EngineChannel(kEngineChannelMax);
    const EnginePixel* a = fRows[m.first];
    const EnginePixel* b = fRows[m.firstNext];
    const UInt32 sum = UInt32(m.w00) * a[m.second].alpha + UInt32(m.w01) * a[m.secondNext].alpha +
                       UInt32(m.w10) * b[m.second].alpha + UInt32(m.w11) * b[m.secondNext].alpha;
    return EngineChannel(sum >> 8);
}

// Does not consult fOpaque, so an opaque image still fades at its border: one inside pixel of
// alpha 255 with weight 64 gives 64 * 255 >> 8 = 63.
EngineChannel FilterUtil::LinearInterpEdgeAlpha(const Fixed24InterpMatrix& m) const {
    if (!fValid)
        return 0;
    auto alpha = [&](SInt32 row, SInt32 col) -> UInt32 {
        return Inside(row, col) ? fRows[row][col].alpha : 0;
    };
    const UInt32 sum = UInt32(m.w00) * alpha(m.first, m.second) +
                       UInt32(m.w01) * alpha(m.first, m.secondNext) +
                       UInt32(m.w10) * alpha(m.firstNext, m.second) +
                       UInt32(m.w11) * alpha(m.firstNext, m.secondNext);
    return EngineChannel(sum >> 8);
}

void FilterUtil::LinearInterpInsidePixel(SInt32 h, SInt32 v, EnginePixel* out) const {
    if (!fValid) {
        *out = kTransparent;
        return;
    }
    Fixed24InterpMatrix m;
    m.SetFixed(v, h);
    const EnginePixel* a = fRows[m.first];
    const EnginePixel* b = fRows[m.firstNext];
    const EnginePixel px[4] = {a[m.second], a[m.secondNext], b[m.second], b[m.secondNext]};
    // 64 bits because the translucent path multiplies a weight by a colour and an alpha, which at
    // 16 bits per channel can pass 32 bits.
    const UInt64 w[4] = {UInt64(m.w00), UInt64(m.w01), UInt64(m.w10), UInt64(m.w11)};
    UInt64 alphaSum = 0;
    for (int i = 0; i < 4; ++i)
        alphaSum += w[i] * px[i].alpha;
    const UInt64 alpha = alphaSum >> 8;
    // Also keeps the division by alpha below from dividing by zero.
    if (alpha == 0) {
        *out = kTransparent;
        return;
    }
    // Opaque mixes stay plain averages; translucent ones weight each colour
    // by its alpha and divide the mixed alpha out again.
    const bool opaque = alpha == UInt64(kEngineChannelMax);
    auto channel = [&](EngineChannel EnginePixel::*c) {
        UInt64 sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += opaque ? w[i] * px[i].*c : w[i] * px[i].*c * px[i].alpha;
        if (opaque)
            return EngineChannel(sum >> 8);
        // Four pixels of colour 200 and alpha 128 sum to 25600 after the shift; times 255, divided
        // by 128 and shifted again, that gives 199.
        const UInt64 value = (((sum >> 8) * 255) / alpha) >> 8;
        // The mixed alpha was rounded down, so the quotient can pass the maximum: an alpha sum of
        // 511 becomes 1, and colour 255 would come out as 507 without the cap.
        return EngineChannel(std::min<UInt64>(value, UInt64(kEngineChannelMax)));
    };
    out->alpha = EngineChannel(alpha);
    out->red = channel(&EnginePixel::red);
    out->green = channel(&EnginePixel::green);
    out->blue = channel(&EnginePixel::blue);
}

bool FilterUtil::GuessPixelTransparent(SInt32 h, SInt32 v) const {
    // The division truncates toward zero, so a position between -255 and -1 is judged by the cell
    // at index 0.
    const SInt32 col0 = h / 256, row0 = v / 256;
    if (!fValid || row0 >= fHeight || col0 >= fWidth || row0 + 1 < 0 || col0 + 1 < 0)
        return true;
    const SInt32 rows[4] = {row0, row0, row0 + 1, row0 + 1};
    const SInt32 cols[4] = {col0, col0 + 1, col0, col0 + 1};
    // Neighbours outside the image are passed over, so a cell on the border is judged by its
    // inside pixels alone.
    for (int i = 0; i < 4; ++i)
        if (Inside(rows[i], cols[i]) && fRows[rows[i]][cols[i]].alpha != 0)
            return false;
    return true;
}

ZKT_END_NAMESPACE
