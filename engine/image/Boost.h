// The boost curves: two images (or two pixels) combined channel by channel
// by an exponential soft maximum, an equal-power curve or its inverse, or a
// bias curve that favours values far from a centre, plus the plain 50/50
// average. A Boost renders whole images; the four subclasses are per-pixel
// curve holders, built once and then only read (so any number of threads
// may share one).
//
// The settings are on 8-bit scales in both builds: weights on 0..256 and
// the offset and minimum weight as 8-bit channel values. The 16-bit build
// computes its curves at full scale (0..0x8000) on the same 8-bit-scaled
// settings, so both builds agree within the depth conversion.
#pragma once

#include "PixelApplyMode.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class PixWorld;
class PixelChooser;

enum BoostMode : UInt8 {
    eBoostModeExponential = 0,
    eBoostModeEqualPowerPositve = 1,
    eBoostModeEqualPowerNegative = 2,
    eBoostModeBias = 3,
    eBoostModeOff = 4 // the 50/50 average alone
};

struct BoostDataBlock {
    SInt32 fMixBack = 0; // -256..256: toward the second image, or (negative) the first
    BoostMode fBoostMode = eBoostModeOff;
    float fExponent = 0;
    SInt32 fOffset = 0; // of the exponential curve; the centre of the bias curve
    SInt32 fBiasMinWeight = 0;
    float fEqualPowerBoostAmount = 0; // carried, not read
    SInt32 fBoostMix = 256;           // 0..256: the curve against the 50/50 average
    SInt32 fTest = 0, fTest2 = 0;     // carried, not read
};

class Boost : public HostDependent {
public:
    static constexpr long kMaxPixelChoosers = 2;
    // 8-bit square roots of (a * a + b * b) >> 1 for any two bytes.
    static constexpr long kSqrtEntries = 65026;
    // One exponential per channel value of the build.
    static constexpr long kExpEntries = kEngineChannelMax + 1;

    // The choosers are borrowed; at most two are kept, null ones skipped.
    Boost(Host* host, const BoostDataBlock& data, PixelChooser** choosers, long count);
    // No host, no choosers; a null block is the 50/50 average.
    explicit Boost(const BoostDataBlock* data);
    // The curve of a boost apply mode (29 to 33) followed by a mix back
    // toward the second image by (256 - amount) / 256.
    Boost(PixelApplyMode mode, float amount);
    ~Boost() override;
    // Each object owns its tables and line.
    Boost(const Boost&) = delete;
    Boost& operator=(const Boost&) = delete;

    // The boosted combination of the first and second images into output
    // (written through the constant reference). Works on the rows and
    // columns all three share; output may be one of the inputs. True when
    // the user stopped the render. A curve above eBoostModeOff throws
    // paramErr.
    bool Render(const PixWorld& first, const PixWorld& second, const PixWorld& output);
    // Without active choosers the rows run in bands on this host's queue
    // (not asked for aborts); null keeps them on the calling thread.
    void SetBandsHost(Host* host) { fBandsHost = host; }

    const BoostDataBlock& GetData() const { return fData; }
    bool HasActivePixelChoosers() const { return fHasActivePixelChoosers; }
    bool HasPixelChooserNone() const { return fHasPixelChooserNone; }
    bool GetMixBackAlpha() const { return fMixBackAlpha; }
    bool HasExpLookupTable() const { return fExpLookupTable != nullptr; }
    bool HasSqrtLookupTable() const { return fSqrtLookupTable != nullptr; }
    // The bias curve's centre and minimum weight, in the build's units.
    SInt32 GetBiasOffset() const { return fBiasOffset; }
    SInt32 GetBiasMinWeight() const { return fBiasMinWeight; }

    // The curves of one channel pair; each returns a when a = b. The
    // exponential and (8-bit) the equal-power curves read their tables and
    // return a without them; the bias curve reads the bias fields.
    SInt32 BoostChannelExponential(EngineChannel a, EngineChannel b) const;
    SInt32 BoostChannelEqualPowerPositive(long a, long b) const;
    SInt32 BoostChannelEqualPowerNegative(long a, long b) const;
    SInt32 BoostChannelBias(long a, long b) const;

protected:
    void BuildExpLookupTable();
    void BuildSqrtLookupTable();
    void SetBiasFields();

private:
    template <class Curve>
    void BoostLine(EnginePixel* out, const EnginePixel* second, const EnginePixel* first,
                   Curve curve) const;
    void BoostLineExponential(EnginePixel* out, const EnginePixel* second,
                              const EnginePixel* first) const;
    void BoostLineEqualPowerPositve(EnginePixel* out, const EnginePixel* second,
                                    const EnginePixel* first) const;
    void BoostLineEqualPowerNegative(EnginePixel* out, const EnginePixel* second,
                                     const EnginePixel* first) const;
    void BoostLineBias(EnginePixel* out, const EnginePixel* second, const EnginePixel* first) const;
    void BoostLine5050(EnginePixel* out, const EnginePixel* second, const EnginePixel* first) const;
    // Each chooser mixes the 50/50 line into out for the row.
    void MixPixelChoosersLine(EnginePixel* out, long row);

    BoostDataBlock fData;
    std::unique_ptr<double[]> fExpLookupTable;
    std::unique_ptr<UInt8[]> fSqrtLookupTable;
    SInt32 fWidth = 0;
    std::unique_ptr<EnginePixel[]> f5050MixLine;
    Host* fBandsHost = nullptr;
    PixelChooser* fPixelChooserList[kMaxPixelChoosers] = {};
    long fNumPixelChoosers = 0;
    bool fHasActivePixelChoosers = false;
    bool fHasPixelChooserNone = false;
    bool fMixBackAlpha = false;
    // The bias centre and weight and the exponential's offset and factor,
    // in the build's channel units.
    SInt32 fBiasOffset = 0;
    SInt32 fBiasMinWeight = 0;
    SInt32 fExpOffset = 0;
    double fExpFactor = 0;
};

// The per-pixel curve holders, for the blend modes 29 to 33.
class BoostExponential : public Boost {
public:
    // Mode 29 (exponent 0.2) or 30 (0.03).
    explicit BoostExponential(PixelApplyMode mode);
};

class BoostBias : public Boost {
public:
    BoostBias();
};

class BoostEqualPowerPositive : public Boost {
public:
    BoostEqualPowerPositive();
};

class BoostEqualPowerNegative : public Boost {
public:
    BoostEqualPowerNegative();
};

ZKT_END_NAMESPACE
