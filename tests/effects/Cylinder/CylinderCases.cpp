// The Cylinder through its plug-in files: the faces and the back layer,
// full turns that change nothing, the crop and scale edge cases, the locks,
// the unwrapping transition at its ends, draft and fields, the light at
// full ambient and the drop shadow's switch. Edges of the silhouette are
// resampled at each build's precision: there the depths agree by alpha and
// colour times alpha, within 4 levels.
#include "ShapeCases.h"

#include <vector>

namespace {

using namespace effectbench;
using shapecases::WithBack;

constexpr char kEffect[] = "ZKT Cylinder";
constexpr int32_t kAlternateBack = 18; // host parameter of the "Alternate Back" layer

EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    return shapecases::Compared(kEffect, name, std::move(settings), std::move(references));
}
EffectCase Transparent(const char* name, std::vector<std::string> settings) {
    return shapecases::Transparent(kEffect, name, std::move(settings));
}

EffectCase Draft(EffectCase c) {
    c.quality = PF_Quality_LO;
    return c;
}

EffectCase Field(EffectCase c, int32_t field) {
    c.field = field;
    return c;
}

const std::vector<std::string> kTurned = {"Tumble=25", "Spin=40", "Faces=Front"};

std::vector<std::string> Turned(std::vector<std::string> more) {
    more.insert(more.begin(), kTurned.begin(), kTurned.end());
    return more;
}

const EffectCase kCases[] = {
    // Faces: the back face alone is the input without a back layer.
    Compared("FacesTellApart", {"Faces=Both"},
             {{{"Faces=Front"}, 0, true}, {{"Faces=Back"}, 0, true}}),
    // A single pass replaces the output, so its opacity changes nothing;
    // the front pass of Both lays the front over the back at it.
    Compared("SinglePassesReplaceTheOutput", {"Faces=Back", "Front Opacity=40"},
             {{{"Faces=Back", "Front Opacity=100"}, 0, false}}),
    Compared("BothLaysTheFrontAtItsOpacity", {"Faces=Both", "Front Opacity=40"},
             {{{"Faces=Both", "Front Opacity=100"}, 0, true}}),
    WithBack(Compared("FrontChecksOutNoBackLayer", {"Faces=Front"}, {{{"Faces=Front"}, 0, false}}),
             {}),
    WithBack(Compared("BackLayerCheckedOutForTheBackFace", {"Faces=Back", "Front Opacity=40"},
                      {{{"Faces=Back", "Front Opacity=100"}, 0, false}}),
             {{kAlternateBack, 0}}),
    WithBack(Compared("BothWithBackLayer", {"Faces=Both", "Tumble=20", "Front Opacity=70"},
                      {{{"Faces=Both", "Tumble=20"}, 0, true}}),
             {{kAlternateBack, 0}}),
    // Full turns are none; rotate goes through its own pass.
    Compared("RotateFullTurnIsNone", {"Rotate=360"},
             {{{"Rotate=0"}, 0, false}, {{"Rotate=30"}, 0, true}}),
    Compared("RotateNormalised", {"Rotate=-330", "Front Opacity=60"},
             {{{"Rotate=30", "Front Opacity=60"}, 0, false}}),
    // Both composites its front pass after a rotation or a nudge too.
    Compared("BothRotated", {"Faces=Both", "Rotate=30", "Front Opacity=60"},
             {{{"Faces=Front", "Rotate=30"}, 0, true}, {{"Faces=Back", "Rotate=30"}, 0, true}}),
    Compared("BothNudged", {"Faces=Both", "Position=12.4,7.7", "Front Opacity=60"},
             {{{"Faces=Both", "Position=12,8", "Front Opacity=60"}, 0, true}}),
    Compared("TumbleFullTurnIsNone", Turned({"Tumble=360"}), {{Turned({"Tumble=0"}), 0, false}}),
    Compared("TumbleNormalised", Turned({"Tumble=-335", "Diffuse Light=60"}),
             {{Turned({"Diffuse Light=60"}), 0, false}}),
    // The crop: empty is transparent, also with Both; mirrored when
    // symmetrical.
    Transparent("EmptyCropIsTransparent", {"Crop Top-Left=12,0", "Crop Bot-Right=12,16"}),
    Transparent("EmptyCropOfBothIsTransparent",
                {"Faces=Both", "Crop Top-Left=0,9", "Crop Bot-Right=24,9"}),
    Compared("SymmetricalCropMirrorsTheTopLeft",
             {"Symmetrical Crop=1", "Crop Top-Left=3,2", "Crop Bot-Right=5,6"},
             {{{"Crop Top-Left=3,2", "Crop Bot-Right=21,14"}, 0, false},
              {{"Crop Top-Left=3,2", "Crop Bot-Right=5,6"}, 0, true}}),
    // Scale 0 is transparent; in Both the front pass leaves the back's.
    Transparent("ScaleXZeroIsTransparent", {"Faces=Front", "Scale X=0"}),
    Transparent("ScaleZeroLeavesTheBackPass", {"Faces=Both", "Lock to Scale X=0", "Scale Y=0"}),
    Compared("LockToScaleX", {"Scale X=70", "Scale Y=150"},
             {{{"Scale X=70", "Scale Y=70"}, 0, false},
              {{"Lock to Scale X=0", "Scale X=70", "Scale Y=150"}, 0, true}}),
    // Unwrapping: at 100 % the values stand, at 0 % axial, tumble and spin
    // take their defaults and the perspective 100.
    Compared("UnwrapAtFullWrap",
             {"Unwrap as Transition=1", "Tumble=20", "Spin=30", "Axial Displacement=10",
              "Perspective=40"},
             {{{"Unwrap as Transition=0", "Tumble=20", "Spin=30", "Axial Displacement=10",
                "Perspective=40"},
               0,
               false}}),
    Compared("UnwrapAtNoWrap",
             {"Wrap Percentage=0", "Unwrap as Transition=1", "Tumble=20", "Spin=30",
              "Axial Displacement=10", "Perspective=40"},
             {{{"Wrap Percentage=0", "Unwrap as Transition=0", "Perspective=100"}, 0, false},
              {{"Wrap Percentage=0", "Unwrap as Transition=0", "Tumble=20", "Spin=30",
                "Axial Displacement=10", "Perspective=40"},
               0,
               true}}),
    // A fractional centre moves by a nudge at high quality; draft rounds it.
    Compared("FractionalCentreNudged", {"Position=12.4,8"}, {{{"Position=12,8"}, 0, true}}),
    Draft(Compared("FractionalCentreRoundedInDraft", {"Position=12.3,8"},
                   {{{"Position=12,8"}, 0, false}})),
    Draft(Compared("DraftTumbledAndRotated", Turned({"Rotate=15", "Specular Light=50"}),
                   {{Turned({"Rotate=15"}), 0, true}})),
    // Fields halve the vertical values.
    Field(Compared("UpperFieldRotated", {"Rotate=20", "Light XY=4,4", "Diffuse Light=50"},
                   {{{"Rotate=0", "Light XY=4,4", "Diffuse Light=50"}, 0, true}}),
          PF_Field_UPPER),
    Field(Compared("LowerFieldCropped", {"Crop Top-Left=2,3", "Crop Bot-Right=20,12"},
                   {{{"Crop Top-Left=2,3", "Crop Bot-Right=20,14"}, 0, true}}),
          PF_Field_LOWER),
    // Full ambient alone is the unlit wrap; other lights change it.
    Compared("FullAmbientIsUnlit",
             {"Ambient Light=100", "Diffuse Light=0", "Specular Light=0", "Light Z=2"},
             {{{"Ambient Light=100"}, 0, false},
              {{"Ambient Light=50"}, 0, true},
              {{"Diffuse Light=80", "Specular Apply=Difference"}, 0, true}}),
    // The shadow's switch, and its controls only while it is on.
    Compared("DropShadowOff", {"Drop Shadow On=0", "Shadow Distance=5"},
             {{{"Drop Shadow On=0"}, 0, false}, {{"Drop Shadow On=1"}, 0, true}}),
    Compared("DropShadowFollowsItsControls",
             {"Drop Shadow On=1", "Shadow Distance=3", "Shadow Color=0,0,255"},
             {{{"Drop Shadow On=1", "Shadow Distance=3"}, 0, true}}),
    Compared("WrapStyles", {"Wrap=One Way Repeat", "Wrap Percentage=60"},
             {{{"Wrap=Back & Forth Repeat", "Wrap Percentage=60"}, 0, true},
              {{"Wrap=Front", "Wrap Percentage=60"}, 0, true}}),
};

} // namespace

ZKT_EFFECT_CASES(Cylinder, kCases);
