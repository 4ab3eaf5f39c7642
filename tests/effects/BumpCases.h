// What the lit relief effects' case tables share (Brick, Rock, Bump Map,
// Steel Plate, all 8-bit plug-ins): the opacity, apply and alpha cases, the
// scale locks, the light type, the offset point and the image layer.
#pragma once

#include "TextureCases.h"

#include <string>
#include <vector>

namespace bumpcases {

using namespace texturecases;

// A layer for "Image Layer", unlike the scene.
inline const InputFrame kImage{
    kWidth, kHeight, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(240 - 8 * y), uint8_t(60 + 7 * x), uint8_t((x * y) % 200)};
    }};

// The scene with its alpha cleared.
inline const InputFrame kClearScene{kWidth, kHeight, [](int32_t x, int32_t y) {
                                        Colour c = kScene.pixel(x, y);
                                        c.alpha = 0;
                                        return c;
                                    }};

inline EffectCase BumpCase(const std::string& effect, const char* name,
                           std::vector<std::string> settings,
                           std::vector<EffectCase::Reference> references = {},
                           const InputFrame& input = kScene) {
    EffectCase c = TextureCase(effect, name, std::move(settings), std::move(references), input);
    // Built for 8 bits alone: a 16-bit frame is the 8-bit render, widened.
    c.extension = ".ab8";
    c.tolerance = 0;
    c.deepTolerance = 0;
    return c;
}

struct Names {
    std::string effect;
    std::string scaleLock; // the effect's first "Lock to X Scale"
    std::string stainLock; // empty without stains
    std::string imageLock;
};

inline std::vector<EffectCase> BumpFrameCases(const Names& n) {
    const std::string& e = n.effect;
    std::vector<EffectCase> cases = {
        // Locked, Scale Y is the X scale's; "Normal" skips the apply at any
        // mix; the offset and the light type reach the surface.
        BumpCase(e, "Defaults", {},
                 {Same({"Scale Y=300"}), Same({"Apply Mix=30"}),
                  Other({n.scaleLock + "=0", "Scale Y=300"}), Other({"Offset XY=3,5"}),
                  Other({"Light Type=Spot"}), Other({"Light Type=Distant"}),
                  Other({"Apply Mode=Multiply"}), Other({"Opacity=99"})}),
        WithModel(BumpCase(e, "OpacityZeroIsTheSource", {"Opacity=0"}), SceneAt),
        WithModel(BumpCase(e, "OpacityZeroWithApplyIsTheSource",
                           {"Opacity=0", "Apply Mode=Screen", "Light Type=Spot"}),
                  SceneAt),
        BumpCase(e, "HalfOpacity", {"Opacity=50"}, {Other({"Opacity=60"}), Other({})}),
        BumpCase(e, "MixCountsUnderAMode", {"Apply Mode=Multiply", "Apply Mix=50"},
                 {Other({"Apply Mode=Multiply"}), Other({})}),
        // The last item is the even mix, not the boost before it.
        BumpCase(e, "FiftyFiftyMix", {"Apply Mode=50 50 Mix"},
                 {Other({"Apply Mode=Boost Bias"}), Other({})}),
        BumpCase(e, "SpotLight", {"Light Type=Spot", "Spot XY=4,4"},
                 {Other({"Light Type=Spot"}), Other({"Light Type=Spot", "Spotlight Angle=20"})}),
        // The source's alpha is taken into the surface's, or not.
        BumpCase(e, "SourceAlphaOverAClearSource", {"Source Alpha=1"}, {Other({"Source Alpha=0"})},
                 kClearScene),
    };
    // Only the image layer's own lock makes its Scale Y follow.
    EffectCase image =
        BumpCase(e, "ImageLayer", {},
                 {Same({"Scale Y#2=300"}), Other({n.imageLock + "=0", "Scale Y#2=300"}),
                  Other({"Position XY=3,5"}), Other({"Image Opacity=0"})});
    image.layers.emplace_back("Image Layer", kImage);
    cases.push_back(image);
    if (!n.stainLock.empty())
        cases.push_back(BumpCase(
            e, "StainLock", {"Stain Amout=80"},
            {Same({"Stain Amout=80", "Stain Scale Y=300"}),
             Other({"Stain Amout=80", n.stainLock + "=0", "Stain Scale Y=300"}), Other({})}));
    return cases;
}

inline std::vector<EffectCase> WithBumpFrameCases(const Names& n,
                                                  const std::vector<EffectCase>& own) {
    std::vector<EffectCase> cases = BumpFrameCases(n);
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

} // namespace bumpcases
