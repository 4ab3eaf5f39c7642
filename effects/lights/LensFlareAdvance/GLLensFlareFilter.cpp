/*
 * Declares the controls of an OpenGL lens flare and passes its render and dialog calls on to the
 * shared OpenGL helpers and the flare renderer. Build makes one ordered table of controls, each a
 * host row paired with a dictionary entry, and everything else derives from it: the row array, the
 * id lookup and the parameter dictionary. A control's place in the table is its index, so the
 * table's length has to equal kLensFlareAdvParamCount. The table is made once, on first use, and
 * stays in memory because the rows use names it owns. Rendering draws over the source or a
 * background map layer, as RenderInternal is told for each draw.
 */
#include "GLLensFlareFilter.h"

#include "EffectFrame.h"
#include "lights/common/OpenGLEffect.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "foundation/Geometry2D.h"
#include "rs3d/GLLensFlareRenderer.h"

#include <deque>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace GLLensFlareFilterNS {

namespace {

using namespace opengllight;

constexpr SInt16 kHeaderPicture = 6214;

// A point uses three ids: the control's own and one for each coordinate. Only the control's id has
// a row in the table; the coordinates get their entries in InitParameterMap.
enum : UInt32 {
    kLightSourceX = 0x4F000F,
    kLightSourceY = 0x4F0010,
    kLightSource = 0x4F0011,
    kPivotX = 0x4F000A,
    kPivotY = 0x4F000B,
    kPivot = 0x4F000C,
    kBackGroundMapLayer = 0x730013
};

// A control's row and its dictionary entry.
struct Control {
    AEParamInfo row;
    ParamDescriptor entry;
};

// Both ranges run from 0 to 1; the callers pass type 2 for an X part and 3 for a Y part.
ParamDescriptor PointPart(float def, UInt8 type) {
    return ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, def, type, 0, 0, 0);
}
ParamDescriptor Check(bool on) {
    return ParamDescriptor(on ? 1u : 0u, 17, true);
}
ParamDescriptor Colour(const Pix32& c) {
    return ParamDescriptor(c, 12, 0);
}

// Collects the controls in call order, which becomes their index order. Ids key the dictionary, so
// a repeated id would overwrite the earlier entry.
class Builder {
public:
    void Value(UInt32 id, const char* name, const ParamDescriptor& entry) {
        fControls.push_back({AEParamInfo(SInt32(id), name, 2, "", 0x20), entry});
    }
    void Popup(UInt32 id, const char* name, const char* items) {
        fControls.push_back(
            {AEParamInfo(SInt32(id), name, 2, items, 0), ParamDescriptor(0u, 18, true)});
    }
    // Each Start needs its End with an id of its own. Groups may nest, as Rays and Fog do inside
    // Flare.
    void Start(UInt32 id, const char* name) { Value(id, name, ParamDescriptor(0u, 23, false)); }
    void End(UInt32 id) { Value(id, "", ParamDescriptor(0u, 24, false)); }
    // Names made here live as long as the table.
    const char* Name(const std::string& word, const char* member) {
        // Joins the words with a blank: "Disc" and "Scale Seed" give "Disc Scale Seed".
        fNames.push_back(word + " " + member);
        return fNames.back().c_str();
    }
    std::vector<Control> fControls;

private:
    // A deque, because adding at its end never moves the strings already there, so pointers handed
    // out by Name stay good. A vector would move them as it grew. A copied Builder would hold new
    // strings, while its rows were built with pointers into the old ones.
    std::deque<std::string> fNames;
};

// One of the five groups of scattered elements; 0 where it lacks a member.
struct ElementGroup {
    const char* word;
    UInt32 start;
    const char* title;
    UInt32 on;
    const char* onName;
    bool onDefault;
    UInt32 color;
    // Read only when color is not 0, so it may be null, as it is for ChromaHoop.
    const Pix32* colorDefault;
    UInt32 intensity;
    float intensityDefault;
    UInt32 scale, position, rotation, counts;
    float countsMax, countsDefault;
    UInt32 shape, spread, scaleVariance;
    float scaleVarianceDefault;
    UInt32 scaleSeed, intensityVariance, intensitySeed, colorVariance, colorSeed, end;
};

// The order here is the order of the controls. The fields are filled by position, so a new member
// has to be added at the same place in all five rows.
const ElementGroup kGroups[] = {
    {"Polygon",    0x4F0030, "Polygons", 0x4F0111, "Polygon On", true,     0x4F0052,
     &Pix32::Blue, 0x4F0026, 20,         0x4F0029, 0x4F0072,     0x4F002B, 0x4F0009,
     100,          40,       0x4F002A,   0x4F006E, 0x4F006D,     50,       0x4F0071,
     0x4F0063,     0x4F0064, 0x4F0065,   0x4F0066, 0x4F0031},
    {"Disc",   0x4F003C, "Discs",  0x4F0113, "Discs On", true,     0x4F00D3, &Pix32::White,
     0x4F00D6, 25,       0x4F00D2, 0x4F00D5, 0,          0x4F00D4, 50,       2,
     0,        0x4F00D7, 0x4F00D8, 80,       0x4F00D9,   0x4F00DA, 0x4F00DB, 0x4F00DC,
     0x4F00DD, 0x4F003D},
    {"Hollow",      0x4F003E, "Hollows", 0x4F0117, "Hollow On", true, 0x4F00E1,
     &Pix32::White, 0x4F00E4, 15,        0x4F00E0, 0x4F00E3,    0,    0x4F00E2,
     100,           2,        0,         0x4F00E5, 0x4F00E6,    90,   0x4F00E7,
     0x4F00E8,      0x4F00E9, 0x4F00EA,  0x4F00EB, 0x4F003F},
    {"Glow",        0x4F0040, "Glows",  0x4F0118, "Glow On", true, 0x4F00EF,
     &Pix32::White, 0x4F00F2, 25,       0x4F00EE, 0x4F00F1,  0,    0x4F00F0,
     100,           4,        0,        0x4F00F3, 0x4F00F4,  30,   0x4F00F5,
     0x4F00F6,      0x4F00F7, 0x4F00F8, 0x4F00F9, 0x4F0041},
    {"ChromaHoop", 0x4F003A, "ChromaHoop", 0x4F0112, "ChromaHoop On", false, 0, nullptr, 0x4F00CC,
     25,           0x4F00C9, 0x4F00CB,     0,        0x4F00CA,        50,    3, 0,       0x4F00CD,
     0x4F00CE,     80,       0x4F00CF,     0x4F00D0, 0x4F00D1,        0,     0, 0x4F003B},
};

// Adds 12 rows for any group, plus one each for colour, rotation and shape and two for colour
// variance. Polygon comes to 17, Disc, Hollow and Glow to 15 each, and ChromaHoop to 12.
void AddGroup(Builder& b, const ElementGroup& g) {
    const std::string w = g.word;
    b.Start(g.start, g.title);
    b.Value(g.on, g.onName, Check(g.onDefault));
    if (g.color)
        b.Value(g.color, b.Name(w, "Color"), Colour(*g.colorDefault));
    b.Value(g.intensity, b.Name(w, "Intensity"), Slider(0, 100, g.intensityDefault));
    b.Value(g.scale, b.Name(w, "Scale"), Slider(0, 5, 1));
    b.Value(g.position, b.Name(w, "Position"), Slider(-3, 3, 0));
    if (g.rotation)
        b.Value(g.rotation, b.Name(w, "Rotation"), AngleEntry(90));
    b.Value(g.counts, b.Name(w, "Counts"), Slider(0, g.countsMax, g.countsDefault, 14));
    if (g.shape)
        b.Popup(g.shape, b.Name(w, "Shape"), "Pentagon|Hexagon");
    b.Value(g.spread, b.Name(w, "Spread"), Slider(0.1f, 50, 10));
    b.Value(g.scaleVariance, b.Name(w, "Scale Variance"), Slider(0, 100, g.scaleVarianceDefault));
    b.Value(g.scaleSeed, b.Name(w, "Scale Seed"), Slider(0, 2000, 300, 14));
    b.Value(g.intensityVariance, b.Name(w, "Intensity Variance"), Slider(0, 100, 30));
    b.Value(g.intensitySeed, b.Name(w, "Intensity Seed"), Slider(0, 2000, 300, 14));
    // This one id decides for both rows; colorSeed isn't tested by itself.
    if (g.colorVariance) {
        b.Value(g.colorVariance, b.Name(w, "Color Variance"), Slider(0, 100, 30));
        b.Value(g.colorSeed, b.Name(w, "Color Seed"), Slider(0, 2000, 300, 14));
    }
    b.End(g.end);
}

// The order is a contract with the host: inserting a row shifts the index of all that follow. The
// rows add up as 7 before Flare, 32 in Flare with Rays and Fog, 74 in the five groups, 9 in Stripe
// and 3 at the end, 125 in all. kLensFlareAdvParamCount must change along with them.
Builder Build() {
    Builder b;
    // The first two rows hold the places of the input layer and the header, whose control objects
    // InitParamObjects makes by hand.
    b.Value(0, "", ParamDescriptor());
    b.Value(1, "Lens Flare Adv", ParamDescriptor());
    b.Value(0x4F000D, "Global Intensity", Slider(0, 300, 100));
    b.Value(0x4F000E, "Global Scale", Slider(0, 5, 1));
    b.Value(kLightSource, "Light Source",
            ParamDescriptor(UInt32(kLightSourceX), UInt32(kLightSourceY), Vector2()));
    // Changes the row just added, so it has to stay directly after the Light Source call. The
    // pivot keeps the usual 0x20.
    b.fControls.back().row.fFlags = 0x100;
    b.Value(kPivot, "Pivot Point", ParamDescriptor(UInt32(kPivotX), UInt32(kPivotY), Vector2()));
    b.Value(0x4F010E, "16 x 9", Check(false));
    b.Start(0x4F0032, "Flare");
    b.Value(0x4F010F, "Flare On", Check(true));
    b.Value(0x4F0002, "Flare Color", Colour(Pix32::Red));
    b.Value(0x4F0093, "Flare Intensity", Slider(0, 100, 40));
    b.Value(0x4F0003, "Flare Scale", Slider(0, 5, 1));
    b.Value(0x4F0004, "Flare Position", Slider(-3, 3, 1));
    b.Value(0x4F0114, "Draw Ring", Check(true));
    b.Value(0x4F0006, "Ring Color", Colour(Pix32::Red));
    b.Value(0x4F004B, "Ring Intensity", Slider(0, 100, 35));
    b.Value(0x4F0005, "Ring Radius", Slider(0, 5, 1));
    b.Start(0x4F0038, "Rays");
    b.Value(0x4F0110, "Ray On", Check(true));
    b.Value(0x4F001C, "Ray Color", Colour(Pix32::White));
    b.Value(0x4F004D, "Ray Intensity", Slider(0, 100, 50));
    b.Value(0x4F008B, "Ray Scale", Slider(0, 5, 1));
    b.Value(0x4F008A, "Ray Position", Slider(-3, 3, 1));
    b.Value(0x4F002F, "Ray Rotation", AngleEntry(90));
    b.Popup(0x4F0107, "Ray Shape", "Straight|Taper");
    b.Value(0x4F0106, "Ray Width", Slider(0, 20, 0.4f));
    b.Value(0x4F0108, "Ray Counts", Slider(0, 100, 12, 14));
    b.Value(0x4F0109, "Ray Scale Variance", Slider(0, 100, 0));
    b.Value(0x4F010A, "Ray Scale Seed", Slider(0, 2000, 300, 14));
    b.Value(0x4F010B, "Ray Color Variance", Slider(0, 100, 0));
    b.Value(0x4F010C, "Ray Color Seed", Slider(0, 2000, 300, 14));
    b.End(0x4F0039);
    b.Start(0x4F0042, "Fog");
    b.Value(0x4F0119, "Fog On", Check(false));
    b.Value(0x4F00FD, "Fog Intensity", Slider(0, 100, 25));
    b.Value(0x4F00FC, "Fog Scale", Slider(0, 5, 1));
    b.Value(0x4F00FE, "Fog Rotation", AngleEntry(90));
    b.End(0x4F0043);
    b.End(0x4F0033);
    for (const ElementGroup& g : kGroups)
        AddGroup(b, g);
    b.Start(0x4F0044, "Stripe");
    b.Value(0x4F0115, "Stripe On", Check(false));
    b.Value(0x4F0101, "Stripe Intensity", Slider(0, 100, 50));
    b.Value(0x4F00FF, "Stripe Length", Slider(0, 5, 1));
    b.Value(0x4F0100, "Stripe Position", Slider(-3, 3, 1));
    b.Value(0x4F0102, "Stripe Angle", AngleEntry(90));
    b.Value(0x4F0105, "Stripe Softness", Slider(0, 5, 1));
    b.Value(0x4F0103, "Stripe Color", Colour(Pix32::Blue));
    b.End(0x4F0045);
    b.Value(kBackGroundMapLayer, "Lens Flare BackGround Map Layer", ParamDescriptor(0u, 19, true));
    b.Value(0x4F011A, "Preserve Alpha", Slider(0, 100, 100));
    b.Value(0x4F010D, "Mix With Original", Slider(0, 100, 0));
    return b;
}

// Made on first use and kept for the library's life, names included.
const Builder& Table() {
    static const Builder table = Build();
    return table;
}

// A separate copy, since sParamArray hands out a pointer that allows writing while the table is
// const. Table() finishes its construction before this vector does and is therefore destroyed
// after it, which keeps the names alive as long as the rows.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = [] {
        std::vector<AEParamInfo> r;
        for (const Control& c : Table().fControls)
            r.push_back(c.row);
        return r;
    }();
    return rows;
}

} // namespace

// The pointer stays valid because the vector isn't resized after it is made.
AEParamInfo* sParamArray() {
    return Rows().data();
}

GLLensFlareFilter::GLLensFlareFilter() {
    // The header's name is the engine's string.
    SetupStrings();
    InitParameterMap();
}

GLLensFlareFilter::~GLLensFlareFilter() = default;

void GLLensFlareFilter::InitParameterMap() {
    ParamDescription& d = GetParamInfo();
    const std::vector<Control>& controls = Table().fControls;
    // Rows 0 and 1 (the input and the header) have no entry.
    for (size_t i = 2; i < controls.size(); ++i)
        d[UInt32(controls[i].row.fParamID)] = controls[i].entry;
    // The coordinates have no rows of their own, so the loop above can't give them entries.
    d[kLightSourceX] = PointPart(0.8f, 2);
    d[kLightSourceY] = PointPart(0.2f, 3);
    d[kPivotX] = PointPart(0.5f, 2);
    d[kPivotY] = PointPart(0.5f, 3);
    // These two ids have no row either: they start at white and off, and no control in the table
    // changes them.
    d[0x4F0104] = Colour(Pix32::White);
    d[0x4F0116] = Check(false);
}

SInt32 GLLensFlareFilter::About(char* description) const {
    return effectframe::About(description, FilterShell::kStrLensFlareAdvance);
}

// An index outside the table gives 0, which is also the id in row 0. Index 2 gives 0x4F000D, the
// first real parameter.
SInt32 GLLensFlareFilter::MapControlID(SInt16 controlIndex) {
    return controlIndex >= 0 && controlIndex < kLensFlareAdvParamCount
               ? Rows()[size_t(controlIndex)].GetParamID()
               : 0;
}

void GLLensFlareFilter::InitParamObjects() {
    SetControl(0, new AEInputLayerControl);
    SetControl(
        1, new AEPresetHeaderControl(1, FilterShell::kStrLensFlareAdvance, kHeaderPicture, 0, 0));
    // Controls 0 and 1 are set above, so the array is taken from its third row and 123 controls
    // are left to make.
    InitParamObjectArray(sParamArray() + 2, 2, GetNumberOfParams() - 2);
}

// Does no drawing itself; the drawing code is in RenderInternal, while this hands the frames to
// the shared helper.
SInt32 GLLensFlareFilter::Render(PixWorld& src, PixWorld& dest) {
    return RenderOpenGLEffect(this, src, dest);
}

SInt32 GLLensFlareFilter::RenderInternal(PixWorld& src, PixWorld& dest) {
    GLLensFlareRenderer theRenderer(GetHost(), GetKeyFrame(), dest);
    // The lambda captures the renderer and the frames by reference, so it may run only while this
    // call lasts. The map switch is set before each Render, since the renderer outlives a single
    // draw.
    return DrawWithBackgroundMap(*this, src, kBackGroundMapLayer,
                                 [&](bool useMap, const PixWorld& background) {
                                     theRenderer.SetUseBackGroundMap(useMap);
                                     theRenderer.Render(src, dest, background);
                                 });
}

SInt32 GLLensFlareFilter::GlobalSetdown() {
    // The effect's OpenGL side is taken down first, while the base filter is still set up.
    SetdownOpenGLEffect(this);
    return FilterShell::GlobalSetdown();
}

SInt32 GLLensFlareFilter::DoDialog() {
    // Under Premiere Pro the dialog is sent to the engine's render thread; in other hosts it opens
    // directly.
    if (xIsRunningPRM)
        return ExecuteInRenderThread(this, eRTComDialog);
    return DoGLDialog();
}

} // namespace GLLensFlareFilterNS

ZKT_END_NAMESPACE
