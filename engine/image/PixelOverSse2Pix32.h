// The 8-bit build's SSE2 over kernels; included by PixelOverSse2.h.
#pragma once

#if defined(__SSE2__) && !ZKT_IS_16BIT

ZKT_BEGIN_NAMESPACE

namespace sse2 {

// Eight pixels as four vectors of 16-bit lanes, one per channel.
struct Channels8 {
    __m128i a, r, g, b;
};

// From four vectors of two pixels each, channels in 16-bit lanes.
inline Channels8 Transpose(__m128i p01, __m128i p23, __m128i p45, __m128i p67) {
    const Planes lo = ToPlanes(p01, p23), hi = ToPlanes(p45, p67);
    return {_mm_unpacklo_epi64(lo.ar, hi.ar), _mm_unpackhi_epi64(lo.ar, hi.ar),
            _mm_unpacklo_epi64(lo.gb, hi.gb), _mm_unpackhi_epi64(lo.gb, hi.gb)};
}

inline Channels8 LoadEight(const Pix32* p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    return Transpose(_mm_unpacklo_epi8(v0, zero), _mm_unpackhi_epi8(v0, zero),
                     _mm_unpacklo_epi8(v1, zero), _mm_unpackhi_epi8(v1, zero));
}

inline void StoreEight(Pix32* p, const Channels8& c) {
    const __m128i ar0 = _mm_unpacklo_epi16(c.a, c.r), ar1 = _mm_unpackhi_epi16(c.a, c.r);
    const __m128i gb0 = _mm_unpacklo_epi16(c.g, c.b), gb1 = _mm_unpackhi_epi16(c.g, c.b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi16(_mm_unpacklo_epi32(ar0, gb0), _mm_unpackhi_epi32(ar0, gb0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4),
                     _mm_packus_epi16(_mm_unpacklo_epi32(ar1, gb1), _mm_unpackhi_epi32(ar1, gb1)));
}

// floor(2^23 / A) and its rounding term, each split into 16-bit halves.
struct OverReciprocalHalves {
    UInt16 e[256][4]; // q low, q high, r low, r high
    constexpr OverReciprocalHalves() : e() {
        for (UInt32 a = 0; a < 256; ++a) {
            const UInt32 q = compositedetail::kOverReciprocals.q[a];
            const UInt32 r = compositedetail::kOverReciprocals.r[a];
            e[a][0] = UInt16(q & 0xFFFF);
            e[a][1] = UInt16(q >> 16);
            e[a][2] = UInt16(r & 0xFFFF);
            e[a][3] = UInt16(r >> 16);
        }
    }
};
inline constexpr OverReciprocalHalves kReciprocalHalves{};

// (n * q + r) >> 23 in 16-bit lanes. The sum stays below 2^31, so its high
// half n * qh + hi(n * ql) + rh plus the carry of the low half fits 15 bits.
inline __m128i DivideBySum(__m128i n, const Channels8& t) {
    const __m128i sign = _mm_set1_epi16(short(0x8000));
    const __m128i low = _mm_mullo_epi16(n, t.a);
    const __m128i lowSum = _mm_add_epi16(low, t.g);
    const __m128i carry =
        _mm_cmpgt_epi16(_mm_xor_si128(low, sign), _mm_xor_si128(lowSum, sign)); // -1 on carry
    const __m128i high =
        _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(n, t.a), _mm_mullo_epi16(n, t.r)), t.b);
    return _mm_srli_epi16(_mm_sub_epi16(high, carry), 7);
}

constexpr SInt32 kOverGroup = 8;

// Every channel of a byte is in range: OverGroup takes any pixels.
inline bool OverGroupInRange(const Pix32*) {
    return true;
}

// CompositePixelWithOpacity on eight pixels; coverage already cut to 255.
inline void OverGroup(Pix32* dst, const Pix32* src, const UInt16* coverage) {
    const Channels8 d = LoadEight(dst), s = LoadEight(src);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage));
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i sr = _mm_mullo_epi16(s.r, a), sg = _mm_mullo_epi16(s.g, a),
                  sb = _mm_mullo_epi16(s.b, a);

    // General: k = (255 - a) * D.alpha >> 8, A = a + k, and each channel
    // (a * S + k * D) through A's reciprocal and rounding term.
    const __m128i k = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), d.a), 8);
    const __m128i sum = _mm_add_epi16(a, k);
    alignas(16) UInt16 index[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), sum);
    auto entries = [&](int i) {
        return _mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kReciprocalHalves.e[index[i]])),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kReciprocalHalves.e[index[i + 1]])));
    };
    const Channels8 t = Transpose(entries(0), entries(2), entries(4), entries(6));
    Channels8 out = {sum, DivideBySum(_mm_add_epi16(sr, _mm_mullo_epi16(k, d.r)), t),
                     DivideBySum(_mm_add_epi16(sg, _mm_mullo_epi16(k, d.g)), t),
                     DivideBySum(_mm_add_epi16(sb, _mm_mullo_epi16(k, d.b)), t)};

    const __m128i noCover = _mm_cmpeq_epi16(a, zero), fullCover = _mm_cmpeq_epi16(a, full);
    const __m128i clear = _mm_cmpeq_epi16(d.a, zero), opaque = _mm_cmpeq_epi16(d.a, full);
    const __m128i other =
        _mm_or_si128(_mm_or_si128(noCover, fullCover), _mm_or_si128(clear, opaque));
    if (_mm_movemask_epi8(other) != 0) {
        // Opaque: (d * (256 - a) + s * a) >> 8 is d + ((s - d) * a >> 8).
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), a);
        auto blend = [&](__m128i dc, __m128i sa) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dc, inv), sa), 8);
        };
        out.a = Select(opaque, full, out.a);
        out.r = Select(opaque, blend(d.r, sr), out.r);
        out.g = Select(opaque, blend(d.g, sg), out.g);
        out.b = Select(opaque, blend(d.b, sb), out.b);
        // A clear destination takes the source at the coverage, full
        // coverage the source whole, none leaves the destination.
        out.a = Select(clear, a, out.a);
        const __m128i source = _mm_or_si128(clear, fullCover);
        out.r = Select(source, s.r, out.r);
        out.g = Select(source, s.g, out.g);
        out.b = Select(source, s.b, out.b);
        out.a = Select(fullCover, s.a, out.a);
        out = {Select(noCover, d.a, out.a), Select(noCover, d.r, out.r),
               Select(noCover, d.g, out.g), Select(noCover, d.b, out.b)};
    }
    StoreEight(dst, out);
}

// Four pixels by their own alpha over opaque destinations dv: there
// d + ((s - d) * a >> 8) equals (d * (256 - a) + s * a) >> 8, and with 255
// counted as 256 that also copies an opaque source and leaves a
// transparent one.
inline void OverOpaqueFour(Pix32* d, const Pix32* s, __m128i dv) {
    const __m128i alphaMask = _mm_set1_epi32(0xFF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    auto blend = [&](__m128i s16, __m128i d16) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0), 0);
        a = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, k255));
        const __m128i inv = _mm_sub_epi16(k256, a);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, inv), _mm_mullo_epi16(s16, a)), 8);
    };
    const __m128i lo = blend(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
    const __m128i hi = blend(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
    const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), alphaMask);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

// Eight pixels over by their own alpha when all eight destinations are
// opaque; false, with nothing written, when they are not.
inline bool OverOpaqueBySourceAlpha(Pix32* d, const Pix32* s) {
    const __m128i alphaMask = _mm_set1_epi32(0xFF);
    const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4));
    const __m128i opaque = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(d0, alphaMask), alphaMask),
                                         _mm_cmpeq_epi32(_mm_and_si128(d1, alphaMask), alphaMask));
    if (_mm_movemask_epi8(opaque) != 0xFFFF)
        return false;
    OverOpaqueFour(d, s, d0);
    OverOpaqueFour(d + 4, s + 4, d1);
    return true;
}

} // namespace sse2

ZKT_END_NAMESPACE

#endif
