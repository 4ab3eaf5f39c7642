// After a colour filter or blur has written a whole destination, puts back
// from the source the channels the caller did not choose (or leaves the
// difference under the pixel chooser); and, as a channel shifter, builds
// each output channel from a chosen input channel, a constant, an inverted
// or a folded channel.
//
// Channel values are the build's: 0..255, or 0..0x8000 in the 16-bit build
// (where the fold is computed, not tabled).
#pragma once

#include "Convolution.h"
#include "foundation/PixTypes.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class PixelChooser;

// Which channels of a colour filter's result stay.
enum OutputChannelChoice : SInt32 {
    eOutputRGB = 0,
    eOutputRed = 1,
    eOutputGreen = 2,
    eOutputBlue = 3,
    eOutputRedGreen = 4,
    eOutputRedBlue = 5,
    eOutputGreenBlue = 6,
    eOutputDifference = 7,
    eOutputAlpha = 8
};

// What a channel buffer takes from each pixel.
enum ChannelFrom : SInt32 {
    eFromLuma = 0,
    eFromRed = 1,
    eFromGreen = 2,
    eFromBlue = 3,
    eFromAlpha = 4,
    eFromFull = 5,
    eFromZero = 6,
    eFromInvertedLuma = 7,
    eFromInvertedRed = 8,
    eFromInvertedGreen = 9,
    eFromInvertedBlue = 10,
    eFromFoldedLuma = 11,
    eFromFoldedRed = 12,
    eFromFoldedGreen = 13,
    eFromFoldedBlue = 14
};

class ChannelMixer {
public:
    ChannelMixer(const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                 OutputChannelChoice choice);
    // The shifter: valid only when its four line buffers were had.
    ChannelMixer(const PixWorld& src, const PixWorld& dst, ChannelFrom red, ChannelFrom green,
                 ChannelFrom blue, ChannelFrom alpha, unsigned long unused);
    virtual ~ChannelMixer();
    // The buffers serve one mixer only.
    ChannelMixer(const ChannelMixer&) = delete;
    ChannelMixer& operator=(const ChannelMixer&) = delete;

    bool IsValid() const { return fValid; }
    bool operator!() const { return !fValid; }
    ChannelFrom GetAlphaShiftMode() const { return fAlphaFrom; }
    EngineChannel* GetAlphaBuffer() const { return fAlphaBuffer.get(); }

    // The width (the destination's) values of `out` from `line`; other
    // choices leave `out` as it was.
    void MakeChannelBuffer(EngineChannel* out, const EnginePixel* line, ChannelFrom from) const;
    // One line through the four choices; needs a valid shifter.
    void ShiftChannels(const EnginePixel* src, EnginePixel* dst);

    // Every destination row by the output choice.
    void CopySource(PixelChooser& chooser);
    // Every destination row: the channels `channels` does not blur come back,
    // in bands on the host's queue where there is one.
    void CopySource(BlurChannels channels, Host* host = nullptr);

    // The fold: rising at twice the slope to half scale, falling back to 0.
    static EngineChannel Fold(SInt32 v);

private:
    using LineCopy = void (*)(const EnginePixel*, EnginePixel*, SInt32);
    void CopyRows(LineCopy copy, Host* host = nullptr) const;

    bool fValid = false;
    std::unique_ptr<EngineChannel[]> fRedBuffer;
    std::unique_ptr<EngineChannel[]> fGreenBuffer;
    std::unique_ptr<EngineChannel[]> fBlueBuffer;
    std::unique_ptr<EngineChannel[]> fAlphaBuffer;
    const PixWorld* fSource;
    const PixWorld* fDestination;
    const PixWorld* fThird;
    OutputChannelChoice fChoice = eOutputRGB;
    ChannelFrom fRedFrom = eFromRed;
    ChannelFrom fGreenFrom = eFromGreen;
    ChannelFrom fBlueFrom = eFromBlue;
    ChannelFrom fAlphaFrom = eFromAlpha;
    SInt32 fWidth;
    unsigned long fUnused = 0;
#if !ZKT_IS_16BIT
    UInt8 fFoldTable[256];
#endif
};

// The line helpers: the named channels of `count` pixels from src to dst.
void CopyRG(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyRB(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyBG(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyRed(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyGreen(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyBlue(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyAlpha(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyRGB(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyGBA(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyRBA(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyRGA(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyGA(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyBA(const EnginePixel* src, EnginePixel* dst, SInt32 count);
void CopyRA(const EnginePixel* src, EnginePixel* dst, SInt32 count);
// Each colour channel of dst becomes |dst - src|; alpha stays.
void Difference(const EnginePixel* src, EnginePixel* dst, SInt32 count);

// (77 R + 150 G + 29 B) >> 8.
inline SInt32 LumaOf(const EnginePixel& p) {
    return (77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue)) >> 8;
}

ZKT_END_NAMESPACE
