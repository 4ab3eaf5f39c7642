/*
 * Moves channels between two images in two ways. The CopySource overloads put chosen source
 * channels back into a processed destination, handing a per-line copy function to CopyRows, which
 * walks the rows; the difference choice has its own loop instead. ShiftChannels rebuilds a line by
 * deriving each output channel from a selected input, through four line buffers made by the second
 * constructor. The images are held by pointer, so they must outlive the mixer.
 */
#include "ChannelMixer.h"

#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "render/chooser/PixelChooser.h"

#include <algorithm>
#include <cstdlib>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFull = kEngineChannelMax;

// Channels whose flag is off keep the destination's value. The flags are template arguments, so
// the tests inside the loop are constant for each instantiation.
template <bool R, bool G, bool B, bool A>
void CopyChannels(const EnginePixel* src, EnginePixel* dst, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i) {
        if (R)
            dst[i].red = src[i].red;
        if (G)
            dst[i].green = src[i].green;
        if (B)
            dst[i].blue = src[i].blue;
        if (A)
            dst[i].alpha = src[i].alpha;
    }
}

// Yields null instead of throwing when memory runs out, which the constructor turns into fValid. A
// width of 0 still gets one element.
std::unique_ptr<EngineChannel[]> LineBuffer(SInt32 width) {
    return std::unique_ptr<EngineChannel[]>(new (std::nothrow)
                                                EngineChannel[size_t(std::max<SInt32>(width, 1))]);
}

} // namespace

// The flags below run red, green, blue, alpha whatever order the function's name uses: CopyBG
// passes 0, 1, 1, 0. All these functions share one signature so that CopyRows can take any of
// them.
void CopyRG(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<1, 1, 0, 0>(s, d, n);
}
void CopyRB(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<1, 0, 1, 0>(s, d, n);
}
void CopyBG(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<0, 1, 1, 0>(s, d, n);
}
void CopyRed(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<1, 0, 0, 0>(s, d, n);
}
void CopyGreen(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<0, 1, 0, 0>(s, d, n);
}
void CopyBlue(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<0, 0, 1, 0>(s, d, n);
}
void CopyAlpha(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<0, 0, 0, 1>(s, d, n);
}
void CopyRGB(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<1, 1, 1, 0>(s, d, n);
}
void CopyGBA(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<0, 1, 1, 1>(s, d, n);
}
void CopyRBA(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<1, 0, 1, 1>(s, d, n);
}
void CopyRGA(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<1, 1, 0, 1>(s, d, n);
}
void CopyGA(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<0, 1, 0, 1>(s, d, n);
}
void CopyBA(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<0, 0, 1, 1>(s, d, n);
}
void CopyRA(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    CopyChannels<1, 0, 0, 1>(s, d, n);
}

// Leaves the absolute colour difference in d and keeps its alpha. Widening to signed first lets 10
// against 200 give 190 instead of wrapping.
void Difference(const EnginePixel* s, EnginePixel* d, SInt32 n) {
    for (SInt32 i = 0; i < n; ++i) {
        d[i].red = EngineChannel(std::abs(SInt32(d[i].red) - SInt32(s[i].red)));
        d[i].green = EngineChannel(std::abs(SInt32(d[i].green) - SInt32(s[i].green)));
        d[i].blue = EngineChannel(std::abs(SInt32(d[i].blue) - SInt32(s[i].blue)));
    }
}

// Makes no line buffers: this form serves CopySource, which copies straight between image rows.
ChannelMixer::ChannelMixer(const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                           OutputChannelChoice choice)
    : fSource(&src), fDestination(&dst), fThird(&mask), fChoice(choice), fWidth(dst.Width()) {}

ChannelMixer::ChannelMixer(const PixWorld& src, const PixWorld& dst, ChannelFrom red,
                           ChannelFrom green, ChannelFrom blue, ChannelFrom alpha,
                           unsigned long unused)
    : fSource(&src), fDestination(&dst), fThird(&src), fRedFrom(red), fGreenFrom(green),
      fBlueFrom(blue), fAlphaFrom(alpha), fWidth(std::max<SInt32>(dst.Width(), 0)),
      fUnused(unused) {
    fRedBuffer = LineBuffer(fWidth);
    fGreenBuffer = LineBuffer(fWidth);
    fBlueBuffer = LineBuffer(fWidth);
    fAlphaBuffer = LineBuffer(fWidth);
    // One missing buffer makes the whole set invalid, and ShiftChannels then leaves its output
    // line untouched.
    fValid = fRedBuffer && fGreenBuffer && fBlueBuffer && fAlphaBuffer;
#if !ZKT_IS_16BIT
    // The table rises from 0 to 254 at level 127, holds 254 at 128 and falls back to 0 at 255.
    for (int k = 0; k < 256; ++k)
        fFoldTable[k] = UInt8(k < 128 ? 2 * k : 2 * (255 - k));
#endif
}

ChannelMixer::~ChannelMixer() = default;

// Maps a level onto a triangle: low and high levels go to 0, the middle to the peak.
EngineChannel ChannelMixer::Fold(SInt32 v) {
#if ZKT_IS_16BIT
    // On eighths of the channel, as the 16-bit levels are read.
    const SInt32 k = v >> 3;
    // The shift drops the low three bits, so levels 0 to 7 all give 0. Level 8192 has k = 1024 and
    // gives 16384; level 24576 has k = 3072 and gives 16 * 1024, the same value on the falling
    // side.
    return EngineChannel(k <= 2048 ? 16 * k : 16 * (4096 - k));
#else
    return EngineChannel(v < 128 ? 2 * v : 2 * (255 - v));
#endif
}

// Fills out with fWidth values taken from one line. The source is chosen once per line, and each
// case hands fill its own small function, so the pixel loop does not repeat the switch.
void ChannelMixer::MakeChannelBuffer(EngineChannel* out, const EnginePixel* line,
                                     ChannelFrom from) const {
    const SInt32 n = fWidth;
    auto fill = [&](auto value) {
        for (SInt32 i = 0; i < n; ++i)
            out[i] = EngineChannel(value(line[i]));
    };
#if ZKT_IS_16BIT
    auto fold = [](SInt32 v) { return Fold(v); };
#else
    // The table is indexed directly, so v has to stay within 0 to 255.
    auto fold = [this](SInt32 v) { return fFoldTable[v]; };
#endif
    switch (from) {
    case eFromLuma:
        fill([](const EnginePixel& p) { return LumaOf(p); });
        break;
    case eFromRed:
        fill([](const EnginePixel& p) { return p.red; });
        break;
    case eFromGreen:
        fill([](const EnginePixel& p) { return p.green; });
        break;
    case eFromBlue:
        fill([](const EnginePixel& p) { return p.blue; });
        break;
    case eFromAlpha:
        fill([](const EnginePixel& p) { return p.alpha; });
        break;
    case eFromFull:
        fill([](const EnginePixel&) { return kFull; });
        break;
    case eFromZero:
        fill([](const EnginePixel&) { return 0; });
        break;
    // Inversion subtracts from the channel maximum, so full becomes 0 and 0 becomes full.
    case eFromInvertedLuma:
        fill([](const EnginePixel& p) { return kFull - LumaOf(p); });
        break;
    case eFromInvertedRed:
        fill([](const EnginePixel& p) { return kFull - p.red; });
        break;
    case eFromInvertedGreen:
        fill([](const EnginePixel& p) { return kFull - p.green; });
        break;
    case eFromInvertedBlue:
        fill([](const EnginePixel& p) { return kFull - p.blue; });
        break;
    case eFromFoldedLuma:
        fill([&](const EnginePixel& p) { return fold(LumaOf(p)); });
        break;
    case eFromFoldedRed:
        fill([&](const EnginePixel& p) { return fold(p.red); });
        break;
    case eFromFoldedGreen:
        fill([&](const EnginePixel& p) { return fold(p.green); });
        break;
    case eFromFoldedBlue:
        fill([&](const EnginePixel& p) { return fold(p.blue); });
        break;
    default:
        break;
    }
}

// Both lines must hold fWidth pixels, the destination's width at construction.
void ChannelMixer::ShiftChannels(const EnginePixel* src, EnginePixel* dst) {
    if (!fValid)
        return;
    // All four buffers are complete before the first pixel is written, so src and dst may be the
    // same line; writing while reading would feed changed channels into later ones.
    MakeChannelBuffer(fRedBuffer.get(), src, fRedFrom);
    MakeChannelBuffer(fGreenBuffer.get(), src, fGreenFrom);
    MakeChannelBuffer(fBlueBuffer.get(), src, fBlueFrom);
    MakeChannelBuffer(fAlphaBuffer.get(), src, fAlphaFrom);
    // The pixel constructor takes alpha first, then red, green and blue.
    for (SInt32 i = 0; i < fWidth; ++i)
        dst[i] = EnginePixel(fAlphaBuffer[i], fRedBuffer[i], fGreenBuffer[i], fBlueBuffer[i]);
}

// Source and destination rows in step; a pair of images of different sizes
// is walked over their common part.
void ChannelMixer::CopyRows(LineCopy copy, Host* host) const {
    if (!fSource->Valid() || !fDestination->Valid())
        return;
    const SInt32 rows = std::min(fSource->Height(), fDestination->Height());
    // For a source 100 wide and a destination 80 wide, 80 pixels a row are copied and the rest of
    // the source is ignored.
    const SInt32 width = std::min({fSource->Width(), fDestination->Width(), fWidth});
    BandedRows(host, rows, 0,
               [&](SInt32 y) { copy(fSource->LineStart(y), fDestination->LineStart(y), width); });
}

// The choice names what the destination keeps, so each case copies the other colours back:
// eOutputRed restores blue and green, leaving the destination's red. The single and paired colour
// choices and eOutputAlpha do not write the destination's alpha. The chooser matters only to the
// difference choice.
void ChannelMixer::CopySource(PixelChooser& chooser) {
    switch (fChoice) {
    case eOutputRed:
        CopyRows(CopyBG);
        break;
    case eOutputGreen:
        CopyRows(CopyRB);
        break;
    case eOutputBlue:
        CopyRows(CopyRG);
        break;
    case eOutputRedGreen:
        CopyRows(CopyBlue);
        break;
    case eOutputRedBlue:
        CopyRows(CopyGreen);
        break;
    case eOutputGreenBlue:
        CopyRows(CopyRed);
        break;
    case eOutputAlpha:
        CopyRows(CopyRGB);
        break;
    case eOutputDifference: {
        if (!fSource->Valid() || !fDestination->Valid())
            return;
        const SInt32 rows = std::min(fSource->Height(), fDestination->Height());
        const SInt32 width = std::min({fSource->Width(), fDestination->Width(), fWidth});
        // The chooser mixes lines of its own width: only where both rows hold it.
        const bool mix = chooser.GetWidth() <= width;
        // The difference must be in d before MixLine is given the line. The rows run in order in
        // this loop, without CopyRows or its bands, as they share the one chooser.
        for (SInt32 y = 0; y < rows; ++y) {
            const EnginePixel* s = fSource->LineStart(y);
            EnginePixel* d = fDestination->LineStart(y);
            Difference(s, d, width);
            if (mix)
                chooser.MixLine(s, d, y);
        }
        break;
    }
    default:
        break;
    }
}

// Works like the other overload but takes its selection from the argument and ignores fChoice.
// BlurSomePixels calls it after blurring, with the unblurred image as source. Codes 3, 4 and 5
// keep a single destination colour and also restore alpha; 6, 7 and 8 keep two colours. Code 3,
// for instance, restores green, blue and alpha, so only the blurred red remains.
void ChannelMixer::CopySource(BlurChannels channels, Host* host) {
    switch (SInt32(channels)) {
    case 1:
        CopyRows(CopyAlpha, host);
        break;
    case 2:
        CopyRows(CopyRGB, host);
        break;
    case 3:
        CopyRows(CopyGBA, host);
        break;
    case 4:
        CopyRows(CopyRBA, host);
        break;
    case 5:
        CopyRows(CopyRGA, host);
        break;
    case 6:
        CopyRows(CopyBA, host);
        break;
    case 7:
        CopyRows(CopyGA, host);
        break;
    case 8:
        CopyRows(CopyRA, host);
        break;
    // Other codes restore nothing, leaving the destination as it was.
    default:
        break;
    }
}

ZKT_END_NAMESPACE
