// The Sphere Transition through its plug-in files: the faces with and
// without a back layer, the unwrapping at its ends, the crop, the drop
// shadow's switch and the square-pixel drawing of non-square frames.
// Edges of the sphere are resampled at each build's precision: there the
// depths agree by alpha and colour times alpha, within 4 levels.
#include "ShapeCases.h"

#include <algorithm>
#include <vector>

namespace {

using namespace effectbench;
using shapecases::WithBack;

constexpr char kEffect[] = "ZKT SphereTran";
constexpr int32_t kAlternateBack = 15; // host parameter of the "Alternate Back" layer

EffectCase Case(const char* name, std::vector<std::string> settings) {
    return shapecases::Case(kEffect, name, std::move(settings));
}
EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    return shapecases::Compared(kEffect, name, std::move(settings), std::move(references));
}
EffectCase Transparent(const char* name, std::vector<std::string> settings) {
    return shapecases::Transparent(kEffect, name, std::move(settings));
}

EffectCase Aspect(EffectCase c, PF_RationalScale aspect) {
    c.pixelAspect = aspect;
    return c;
}

// The drawn pixels' columns and rows: the sphere's outline as the frame
// shows it.
struct Extent {
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Extent Drawn(int32_t w, int32_t h, const std::function<Colour(int32_t, int32_t)>& at) {
    Extent e;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (at(x, y).alpha > 128) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

// The sphere unlit and unshadowed: drawn in
// square pixels of aspect 3/2 it shows two thirds as wide as it is high;
// with the box off (or square pixels) it is round.
EffectCase Outline(const char* name, PF_RationalScale aspect, bool correct, double ratio) {
    EffectCase c = Aspect(
        Case(name, {"Scale=50", "Drop Shadow On=0", "Ambient Light=100", "Diffuse Light=0",
                    "Specular Light=0",
                    correct ? "Correct Non-Square Pixels=1" : "Correct Non-Square Pixels=0"}),
        aspect);
    c.input.width = 96;
    c.input.height = 64;
    c.checkFrame = [ratio](int, int32_t w, int32_t h,
                           const std::function<Colour(int32_t, int32_t)>& at) {
        const Extent e = Drawn(w, h, at);
        ASSERT_GE(e.right, e.left);
        const double across = e.right - e.left + 1, down = e.bottom - e.top + 1;
        EXPECT_NEAR(ratio, across / down, 0.05) << across << " x " << down;
    };
    return c;
}

const EffectCase kCases[] = {
    // Faces: the back faces alone are the source's without a back layer.
    Compared("FacesTellApart", {"Tumble=30"},
             {OtherThan({"Tumble=30", "Faces=Front"}), OtherThan({"Tumble=30", "Faces=Back"})}),
    // One pass replaces the output whatever the opacity of the back faces
    // of a back layer; the front of Both is laid at its opacity.
    WithBack(Compared("BackLayerAtFullOpacity", {"Faces=Back", "Front Opacity=40"},
                      {SameAs({"Faces=Back", "Front Opacity=100"})}),
             {{kAlternateBack, 0}}),
    Compared("OnePassReplacesTheOutputAtAnyOpacity", {"Faces=Back", "Front Opacity=40"},
             {SameAs({"Faces=Back", "Front Opacity=100"}), OtherThan({"Faces=Front"})}),
    WithBack(Compared("FrontChecksOutNoBackLayer", {"Faces=Front"}, {SameAs({"Faces=Front"})}), {}),
    WithBack(Compared("BothWithABackLayer", {"Faces=Both", "Tumble=150", "Front Opacity=70"},
                      {OtherThan({"Faces=Both", "Tumble=150"})}),
             {{kAlternateBack, 0}}),
    Compared("BothLaysTheFrontAtItsOpacity", {"Faces=Both", "Front Opacity=40"},
             {OtherThan({"Faces=Both", "Front Opacity=100"})}),
    // Unwrapping: at no wrap the angles and the perspective take their rest
    // values whatever their settings; without unwrapping they stand.
    Compared("UnwrapAtNoWrap",
             {"Wrap Percentage=0", "Tumble=40", "Spin=30", "Rotate=20", "Perspective=30"},
             {SameAs({"Wrap Percentage=0", "Unwrap as Transition=0", "Perspective=100"}),
              OtherThan({"Wrap Percentage=0", "Unwrap as Transition=0", "Tumble=40", "Spin=30",
                         "Rotate=20", "Perspective=30"})}),
    Compared("UnwrapAtFullWrap", {"Tumble=40", "Spin=30", "Perspective=30"},
             {SameAs({"Unwrap as Transition=0", "Tumble=40", "Spin=30", "Perspective=30"})}),
    // The crop: a symmetrical one mirrors its top-left corner; an empty one
    // is transparent, shadow and all.
    Compared("SymmetricalCropMirrorsTheTopLeft",
             {"Symmetrical Crop=1", "Crop Top-Left=4,2", "Crop Bot-Right=6,7"},
             {SameAs({"Crop Top-Left=4,2", "Crop Bot-Right=20,14"}),
              OtherThan({"Crop Top-Left=4,2", "Crop Bot-Right=6,7"})}),
    Transparent("EmptyCropIsTransparent", {"Crop Top-Left=12,0", "Crop Bot-Right=12,16"}),
    Transparent("ScaleZeroIsTransparent", {"Scale=0"}),
    // The shadow's switch, and its controls only while it is on.
    Compared("DropShadowOff", {"Drop Shadow On=0", "Shadow Distance=5"},
             {SameAs({"Drop Shadow On=0"}), OtherThan({"Drop Shadow On=1", "Shadow Distance=5"})}),
    Compared("DropShadowFollowsItsControls", {"Shadow Distance=3", "Shadow Color=0,0,255"},
             {OtherThan({"Shadow Distance=3"})}),
    // Square pixels: the box and the aspect.
    Outline("SquarePixelsAreRound", {1, 1}, true, 1.0),
    Outline("AspectThreeHalvesIsNarrowed", {3, 2}, true, 2.0 / 3),
    Outline("UncorrectedAspectStaysRound", {3, 2}, false, 1.0),
    Aspect(Compared("AspectOneDrawsAsTheBoxOff", {"Tumble=20"},
                    {SameAs({"Tumble=20", "Correct Non-Square Pixels=0"})}),
           {1, 1}),
    Aspect(Compared("TheBoxChangesANonSquareFrame", {"Tumble=20"},
                    {OtherThan({"Tumble=20", "Correct Non-Square Pixels=0"})}),
           {3, 2}),
};

} // namespace

ZKT_EFFECT_CASES(SphereTran, kCases);
