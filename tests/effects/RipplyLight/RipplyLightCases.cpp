// Rays Ripply through its real plug-in files: waves that travel one period
// per second at the default speed and stand still at speed 0, the ripple's
// targets and shape, a wave width of 0, and the default look.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}, int32_t frame = 0) {
    EffectCase c = DimLightCase("ZKT Ripply Light", kScene, name,
                                {"Intensity=30", "Ray Length=10", "Wave Width=8"},
                                std::move(settings), std::move(references));
    c.frame = frame;
    return c;
}

EffectCase::Reference At(int32_t frame, bool differs, std::vector<std::string> settings = {}) {
    EffectCase::Reference r = differs ? Other(std::move(settings)) : Same(std::move(settings));
    r.frame = frame;
    return r;
}

// At half resolution the waves are half as many pixels wide: the pass runs
// at both depths and in bands, and the wave width still shapes it.
EffectCase AtHalfResolution(EffectCase c) {
    c.input = RayScene(64, 32);
    c.downsampleX = {1, 2};
    c.downsampleY = {1, 2};
    return c;
}

const EffectCase kCases[] = {
    // 30 frames a second: a period later the waves are back, a third of
    // one later they are not.
    Case("WavesTravelAPeriodASecond", {}, {At(40, false), At(20, true)}, 10),
    Case("SpeedZeroHoldsThePattern", {"Ripple Speed=0"}, {At(0, false, {"Ripple Speed=0"})}, 17),
    Case("PhaseMovesTheWaves", {"Ripple Speed=0", "Ripple Phase=0"},
         {Same({"Ripple Speed=0", "Ripple Phase=360"}), Other({"Ripple Speed=0"})}),
    Case("RippleOff", {"Ripple=Off"},
         {Other({}), Same({"Ripple=Off", "Wave Width=20", "Ripple Intensity=300"})}),
    Case("Textures", {"Ripple=Texture 1"}, {Other({"Ripple=Texture 2"}), Other({})}),
    Case("Thickness", {"Ripple Thickness=0"},
         {Other({"Ripple Thickness=50"}), Other({"Ripple Thickness=100"})}),
    Case("Waveform", {"Waveform=Square"}, {Other({})}),
    // No wavelength: the phase alone, the same at every radius.
    Case("WaveWidthZero", {"Wave Width=0"}, {Other({})}),
    AtHalfResolution(Case("HalfResolution", {}, {Other({"Wave Width=16"}), Other({"Ripple=Off"})})),
    AtHalfResolution(Case("HalfResolutionWaveWidthZero", {"Wave Width=0"}, {Other({})})),
    Case("DefaultLook", {},
         {Same({"Look=Custom", "Extend Rays=100", "Contract Rays=3", "Holdout Radius=1"})}),
};

ZKT_EFFECT_CASES(RipplyLight, kCases);

} // namespace
