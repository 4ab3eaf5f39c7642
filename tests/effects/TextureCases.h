// What the texture effects' case tables share: an opaque scene, the cases
// every effect on the texture frame answers (opacity 0 shows the source,
// the scale lock, the apply mix under "Normal", the offset point, bump
// shading and fields) and colour models.
#pragma once

#include "LightCases.h"

#include <string>
#include <vector>

namespace texturecases {

using effectbench::Colour;
using effectbench::EffectCase;
using effectbench::InputFrame;
using lightcases::Other;
using lightcases::Same;

constexpr int32_t kWidth = 24, kHeight = 16;

// Opaque, every colour channel changing across it.
inline const InputFrame kScene{
    kWidth, kHeight, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(30 + 9 * x), uint8_t(20 + 11 * y), uint8_t(200 - 5 * x)};
    }};

inline EffectCase TextureCase(const std::string& effect, const char* name,
                              std::vector<std::string> settings,
                              std::vector<EffectCase::Reference> references = {},
                              const InputFrame& input = kScene) {
    EffectCase c;
    c.name = name;
    c.effect = effect;
    c.settings = std::move(settings);
    c.input = input;
    c.references = std::move(references);
    // The textures are drawn in floats and cut to each build's channel.
    c.tolerance = 1;
    c.deepTolerance = 2;
    return c;
}

inline EffectCase WithModel(EffectCase c, effectbench::Model model) {
    c.model = std::move(model);
    return c;
}

inline Colour SceneAt(int32_t x, int32_t y, int) {
    return kScene.pixel(x, y);
}

// The shading's heights are finer at 16 bits.
constexpr int kShadedTolerance = 6;
inline EffectCase Shaded(EffectCase c) {
    c.deepTolerance = kShadedTolerance;
    return c;
}

// How an effect differs from the frame's usual rows: the lock's name, and
// whether it has the bump-mapping group.
struct FrameRows {
    std::string lock = "Lock to Scale X";
    bool bump = true;
};

// The cases of the frame itself; opacity names the overall opacity slider.
inline std::vector<EffectCase> FrameCases(const std::string& effect, const std::string& opacity,
                                          const FrameRows& rows = {}) {
    std::vector<EffectCase> cases = {
        // The scale lock makes Scale Y follow Scale X; unlocked it counts.
        TextureCase(effect, "Defaults", {},
                    {Same({"Scale Y=300"}), Same({"Apply Mix=30"}),
                     Other({rows.lock + "=0", "Scale Y=300"}), Other({"Offset XY=3,5"}),
                     Other({"Apply Mode=Multiply"})}),
        WithModel(TextureCase(effect, "OpacityZeroIsTheSource", {opacity + "=0"}), SceneAt),
        TextureCase(effect, "HalfOpacity", {opacity + "=50"}, {Other({opacity + "=60"})}),
        TextureCase(effect, "ApplyBoost", {"Apply Mode=Boost Expo 1", "Apply Mix=50"}, {Other({})}),
    };
    if (rows.bump) {
        cases.push_back(
            WithModel(TextureCase(effect, "OpacityZeroWithBumpAndApplyIsTheSource",
                                  {opacity + "=0", "Use Bump Map=1", "Apply Mode=Screen"}),
                      SceneAt));
        // The shading reads the offset point's ID as no colour.
        cases.push_back(
            Shaded(TextureCase(effect, "BumpShading", {"Use Bump Map=1", "Offset XY=3,5"},
                               {Other({"Use Bump Map=1"}), Other({"Offset XY=3,5"})})));
        cases.push_back(
            Shaded(TextureCase(effect, "SpotLight", {"Use Bump Map=1", "Light Type=Spot"},
                               {Other({"Use Bump Map=1"})})));
    } else {
        cases.push_back(WithModel(TextureCase(effect, "OpacityZeroWithApplyIsTheSource",
                                              {opacity + "=0", "Apply Mode=Screen"}),
                                  SceneAt));
    }
    // The textures sample fields themselves; the shading shows them apart.
    for (int32_t field : {PF_Field_UPPER, PF_Field_LOWER}) {
        if (!rows.bump)
            break;
        EffectCase c = TextureCase(effect, field == PF_Field_UPPER ? "UpperField" : "LowerField",
                                   {"Use Bump Map=1"}, {Other({})});
        c.deepTolerance = kShadedTolerance;
        c.field = field;
        cases.push_back(c);
    }
    return cases;
}

// The frame's cases followed by the effect's own.
inline std::vector<EffectCase> WithFrameCases(const std::string& effect, const std::string& opacity,
                                              const std::vector<EffectCase>& own,
                                              const FrameRows& rows = {}) {
    std::vector<EffectCase> cases = FrameCases(effect, opacity, rows);
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

// A solid colour over everything.
inline effectbench::Model Solid(Colour c) {
    return [c](int32_t, int32_t, int) { return c; };
}

} // namespace texturecases
