// The "Pattern" choice turned into the pattern blocks of this render's key
// frame: the block count, each block's shape and values, combined with the
// few visible pattern controls.
#include "BaseWipeFilter.h"

#include "jobs/LensFlareTestParms.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

using namespace wipebase;

namespace {

// Halves away from zero.
float Round(float x) {
    return std::round(x);
}

} // namespace

void BaseWipeFilter::SetPresetPatternKeyframeValues() {
    const UInt32 choice = GetOption(kPattern);
    const float A = KeyValue(kBlockAmount);
    const float D = KeyValue(kBlockDetail);
    const float R = KeyValue(kBlockRotation);
    const float V = KeyValue(kPatternVariation);
    const float v = V * 0.01f;
    const float phi = KeyValue(kPatternPhase);
    const bool T2 = gLensFlareTestParms[2].load() != 0;
    const float U0 = gLensFlareTuningParms[0].load(), U3 = gLensFlareTuningParms[3].load();

    auto block = [](UInt32 id, UInt32 k) { return id + k * kStride; };
    auto shape = [&](UInt32 k, UInt32 s) { SetOption(block(kBlockShape, k), s); };
    auto phase = [&](UInt32 k, float x) { SetParam(block(kBlockPhase, k), x); };
    auto variation = [&](UInt32 k, float x) { SetParam(block(kBlockVariation, k), x); };
    auto amount = [&](UInt32 k, float x) { SetParam(block(kBlockAmount, k), x); };
    auto detail = [&](UInt32 k, float x) { SetParam(block(kBlockDetail, k), x); };
    auto rotation = [&](UInt32 k, float x) { SetParam(block(kBlockRotation, k), x); };
    auto count = [&](UInt32 n) { SetOption(kPatternCount, n); };

    amount(1, A);
    amount(2, A);
    SetOption(kCustomFourier, 0);

    // The symmetric noises' harmonics, choices 1 to 8.
    static constexpr UInt32 kHarmonicsOf[8] = {0, 2, 6, 7, 8, 9, 10, 11};
    const float s = v < 0 ? 1.8f : 5.0f;
    switch (choice) {
    case 0:
        count(0);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        count(1);
        shape(0, 8);
        SetOption(kHarmonics, kHarmonicsOf[choice - 1]);
        phase(0, phi * 0.1f);
        variation(0, V * 0.1f);
        break;
    case 9:
    case 10:
        count(1);
        shape(0, choice == 9 ? 1 : 3);
        phase(0, phi);
        variation(0, V * 0.1f);
        break;
    case 11:
    case 12:
    case 13: {
        static constexpr float kDetails[3] = {10, 30, 100};
        static constexpr float kScales[3] = {0.3f, 1, 3};
        count(4);
        shape(0, 12);
        rotation(0, R + phi);
        amount(3, V * 0.5f);
        shape(3, 8);
        detail(3, T2 ? D * kScales[choice - 11] : kDetails[choice - 11]);
        rotation(3, R + phi);
        SetOption(kLastVariance, 0);
        break;
    }
    case 14:
        count(1);
        shape(0, 13);
        rotation(0, R + phi);
        amount(3, V * 0.5f);
        shape(3, 8);
        detail(3, T2 ? D : 40);
        rotation(3, R + phi);
        SetOption(kLastVariance, 0);
        break;
    case 15:
        count(1);
        shape(0, 100);
        rotation(0, R + phi);
        variation(0, V);
        break;
    case 16:
        count(2);
        shape(0, 8);
        shape(1, 8);
        phase(0, phi * 0.1f);
        phase(1, phi * -0.05f);
        detail(1, D * (2 + v * s));
        break;
    case 17:
        count(2);
        shape(0, 12);
        shape(1, 12);
        rotation(0, R + phi * 0.2f);
        rotation(1, R - phi * 0.1f);
        detail(1, D * (2 + v * s));
        break;
    case 18:
        count(4);
        shape(0, 12);
        rotation(0, R + phi);
        amount(3, (U0 + 1) * 10);
        shape(3, 8);
        detail(3, std::fabs(V + 100) * 0.02f * D);
        rotation(3, R + phi);
        SetOption(kLastVariance, 0);
        break;
    case 19:
    case 21:
    case 20:
    case 22: {
        const bool noise = choice == 20 || choice == 22;
        count(noise ? 4 : 3);
        if (noise) {
            shape(0, 14);
            shape(1, 20);
            shape(2, 25);
        } else {
            shape(0, 12);
            shape(1, 12);
            shape(2, 12);
        }
        rotation(0, R + phi * 0.2f);
        rotation(1, R - phi * 0.1f);
        rotation(2, 0);
        detail(1, D * (1 + v));
        detail(2, D * (1 + v) * (1 + v));
        if (noise) {
            amount(3, std::min(std::fabs(v) * 12, 7.0f));
            shape(3, 8);
            detail(3, D * 2 + 25);
            rotation(3, 0);
            SetOption(kLastVariance, 0);
        }
        break;
    }
    case 23:
        count(1);
        SetOption(kCustomFourier, 1);
        SetParam(kFourierFirst, Round(D + 2));
        SetParam(kFourierBand, (V + 100) * (V + 100) / 500);
        shape(0, 8);
        phase(0, phi * 0.1f);
        variation(0, 0);
        break;
    case 24:
    case 25:
    case 26: {
        static constexpr float kBase[3] = {5, 20, 80};
        count(1);
        SetOption(kCustomFourier, 1);
        SetParam(kFourierFirst, Round(D + 2));
        SetParam(kFourierBand, kBase[choice - 24] + (D + 2) * (U3 + 0.1f));
        shape(0, 8);
        phase(0, phi * 0.1f);
        variation(0, V);
        break;
    }
    default: // past the table: the key frame stays as it is
        break;
    }
}

ZKT_END_NAMESPACE
