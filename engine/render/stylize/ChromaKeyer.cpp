/*
 * Keys an image in place, pixel by pixel, with settings read once in the constructor. Process
 * blanks what lies outside the crop, gets a key amount from ComputeAlpha, removes that share of
 * the key colour, lowers the alpha and finally lets RemoveSpill cap the key channel. The strongest
 * channel of the key colour decides which channel is the key and which two are its companions.
 */
#include "ChromaKeyer.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kFull = float(kEngineChannelMax);
// The weights' divisor: the 16-bit build's full scale, 256 in 8 bits.
constexpr float kWeightScale = ZKT_IS_16BIT ? 32768.0f : 256.0f;

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The key channel's value and its two companions, in the keyer's order.
EngineChannel& KeyOf(EnginePixel& p, UInt8 key) {
    return key == 0 ? p.red : key == 1 ? p.green : p.blue;
}
// The companions are green and blue for a red key, red and blue for green, red and green for blue.
// Process picks c1 and c2 in the same order, and the two have to stay in step.
EngineChannel& FirstOf(EnginePixel& p, UInt8 key) {
    return key == 0 ? p.green : p.red;
}
EngineChannel& SecondOf(EnginePixel& p, UInt8 key) {
    return key == 2 ? p.green : p.blue;
}

} // namespace

ChromaKeyer::ChromaKeyer(Host* host, BaseKeyFrame& keyframe)
    : BaseRenderer(host, keyframe), fKeyColor(EngineChannel(kEngineChannelMax), 0, 0, 0) {
    fKeyColor = GetParamColor(59);
    // A parameter of 0 gives a weight of 0.8, 100 gives 1.0 and 1000 gives 2.8, before the
    // division by the channel scale.
    fBlueScale = (GetParam(61) * 2.0f / 1000.0f + 0.8f) / kWeightScale;
    fGreenScale = (GetParam(63) * 2.0f / 1000.0f + 0.8f) / kWeightScale;
    fRedScale = (GetParam(64) * 2.0f / 1000.0f + 0.8f) / kWeightScale;
    fOtherFactor = GetParam(62) * 2.0f / 1000.0f + 0.8f;
    fGain = GetParam(66) / 10.0f;
    fBalance = GetParam(65) * 2.0f / 1000.0f + 0.8f;
    fSpillSecond = GetParam(157) / 100.0f;
    fSpillPositive = GetParam(158) / 100.0f;
    fSpillNegative = (GetParam(159) - 100.0f) / 100.0f;
    fSpillMinimum = 1.0f - fSpillPositive;
    const auto r = fKeyColor.red, g = fKeyColor.green, b = fKeyColor.blue;
    // Ties go to blue, then to green, so a grey key colour is keyed on blue.
    if (b >= r && b >= g)
        fKeyChannel = 2;
    else if (g >= r && g >= b)
        fKeyChannel = 1;
    else
        fKeyChannel = 0;
}

// Copies field by field, so a new field has to be added here too; the defaulted copy constructor
// picks it up by itself.
ChromaKeyer& ChromaKeyer::operator=(const ChromaKeyer& other) {
    BaseRenderer::operator=(other);
    fKeyColor = other.fKeyColor;
    fRedScale = other.fRedScale;
    fGreenScale = other.fGreenScale;
    fBlueScale = other.fBlueScale;
    fOtherFactor = other.fOtherFactor;
    fGain = other.fGain;
    fBalance = other.fBalance;
    fSpillSecond = other.fSpillSecond;
    fSpillPositive = other.fSpillPositive;
    fSpillNegative = other.fSpillNegative;
    fSpillMinimum = other.fSpillMinimum;
    fKeyChannel = other.fKeyChannel;
    return *this;
}

// A balance of 1 compares the key with the larger companion, and less mixes in the smaller one.
// With balance, factor and gain all 1, a key of 0.75 against 0.25 and 0.5 gives 0.25.
float ChromaKeyer::ComputeAlpha(float key, float first, float second) const {
    const float lo = std::min(first, second), hi = std::max(first, second);
    const float mix = lo * (1.0f - fBalance) + hi * fBalance;
    return Clamp((key - mix * fOtherFactor) * fGain, 0.0f, 1.0f);
}

// Takes second before first. The limit can only lower the key channel: with companions first = 100
// and second = 60, fSpillPositive and fSpillMinimum 0.5 and the other factors 0, it is 30, so a
// key of 200 drops to 30 and one of 20 stays.
void ChromaKeyer::RemoveSpill(EngineChannel alpha, EngineChannel& key, long second,
                              long first) const {
    if (long(alpha) <= kSpillAlphaFloor)
        return;
    const float p = float(first), q = float(second);
    const float limit = std::max(q - p, 0.0f) * fSpillPositive + std::min(p, q) * fSpillMinimum +
                        q * fSpillSecond + std::max(p - q, 0.0f) * fSpillNegative;
    if (limit < 0.0f)
        key = 0;
    else
        key = EngineChannel(std::min<long>(long(key), long(limit)));
}

void ChromaKeyer::Process(const PixWorld& image) {
    const SInt32 w = image.Width(), h = image.Height();
    // The crop parameters are fractions of the size: 0.25 on a width of 200 cuts 50 columns.
    const long left = long(float(w) * GetParam(24));
    const long right = w - long(float(w) * GetParam(26));
    const long top = long(float(h) * GetParam(25));
    const long bottom = h - long(float(h) * GetParam(27));
    const float scale[3] = {fRedScale, fGreenScale, fBlueScale};
    const float kr = fKeyColor.red, kg = fKeyColor.green, kb = fKeyColor.blue;

    EnginePixel working(EngineChannel(kEngineChannelMax), 0, 0, 0);
    for (SInt32 y = 0; y < h; ++y) {
        EnginePixel* line = image.LineStart(y);
        for (SInt32 x = 0; x < w; ++x) {
            EnginePixel& px = line[x];
            if (x < left || x >= right || y < top || y >= bottom) {
                // Pixels outside the crop take the colour of the last working pixel with alpha 0;
                // their own colour is overwritten.
                working.alpha = 0;
                px = working;
                continue;
            }
            working = px;
            const float sc[3] = {float(px.red) * scale[0], float(px.green) * scale[1],
                                 float(px.blue) * scale[2]};
            const int k = fKeyChannel;
            const int c1 = k == 0 ? 1 : 0, c2 = k == 2 ? 1 : 2;
            const float f = ComputeAlpha(sc[k], sc[c1], sc[c2]);
            const float t = 1.0f - f;
            // A fully keyed pixel keeps its colour and loses its alpha, which also avoids dividing
            // by zero below.
            if (t == 0.0f) {
                px.alpha = 0;
                working = px;
                continue;
            }
            EnginePixel out;
            // Solves pixel = f * key + t * out for out. A green of 200 with a key green of 255 and
            // f = 0.5 gives (200 - 127.5) / 0.5 = 145. A small t can push the quotient out of
            // range, hence the clamp.
            out.red = EngineChannel(Clamp((float(px.red) - f * kr) / t, 0.0f, kFull));
            out.green = EngineChannel(Clamp((float(px.green) - f * kg) / t, 0.0f, kFull));
            out.blue = EngineChannel(Clamp((float(px.blue) - f * kb) / t, 0.0f, kFull));
            out.alpha = EngineChannel(float(px.alpha) * t);
            // Runs on the new colours and the reduced alpha, so a pixel keyed down to the alpha
            // floor is left alone.
            RemoveSpill(out.alpha, KeyOf(out, fKeyChannel), long(SecondOf(out, fKeyChannel)),
                        long(FirstOf(out, fKeyChannel)));
            px = out;
            working = out;
        }
    }
}

ZKT_END_NAMESPACE
