// A plug-in on the ray-light effect base with the smallest look: the
// family's controls, the gradient's colours, the pixel chooser, and a
// render that runs the base's set-up, the light rays renderer and the
// base's mix, as every ray effect's render does.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEParamInfo.h"
#include "render/lightrays/LightRaysRenderer.h"
#include "render/lightrays/ParametricGradient.h"
#include "shell/AEHost.h"
#include "shell/BaseLightRaysFilter.h"

#include <cstring>
#include <memory>
#include <new>

// Runs one light rays render from a table of controls. The constructor joins the ids of gRows and
// kChooserIDs into gIDs, and InitParamObjects creates the controls in that same order, so index
// and id agree. Render wraps RenderRays, which enlarges the source if needed, runs the base's
// set-up, loads the key frame values, draws the rays and lets the base mix the result.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr const char* kName = "ZKT Ray Probe";
constexpr SInt32 kMemFull = -108;

// ROW makes an entry without menu text. POPUP takes its item count from the text itself, so
// editing a menu needs no second change.
#define ROW(id, name, count) AEParamInfo(id, name, count, "", 0)
#define POPUP(id, name, text) AEParamInfo(id, name, NumMenuItems(text), text, 0)

// The probe's own controls after the input layer; the chooser's follow.
AEParamInfo gRows[] = {
    ROW(lightmaps::kLightSourceX, "Light Source", 0),
    ROW(lightmaps::kIntensity, "Intensity", 1),
    POPUP(lightmaps::kLightFrom, "Light From",
          "Luma|Unmultiplied Luma|Alpha|Luma Cartoon Edges|Alpha Cartoon Edges|Luma Edges|Alpha "
          "Edges|Red|Green|Blue|Luma Inverse|Pixel Chooser"),
    ROW(lightmaps::kRayLength, "Ray Length", 1),
    POPUP(lightmaps::kRayStyle, "Ray Style", "Thin|Fat"),
    POPUP(lightmaps::kLook, "Look",
          "Default|Custom|(-|Extended 1|Extended 2|Extended Bloom|Extend and Contract|Tight|Tight "
          "and Extend|Tight Bloom"),
    ROW(lightmaps::kExtendRays, "Extend Rays", 1),
    ROW(lightmaps::kContractRays, "Contract Rays", 1),
    ROW(lightmaps::kHoldoutRadius, "Holdout Radius", 2),
    ROW(lightmaps::kThicknessIntensity, "Thickness/Intensity", 1),
    ROW(lightmaps::kSmoothDetails, "Smooth Details", 2),
    ROW(lightmaps::kEdgeBloom, "Edge Bloom", 2),
    ROW(lightmaps::kCartoonThreshold, "Cartoon Threshold", 1),
    POPUP(lightmaps::kTexture, "Texture",
          "Off|Strings|Contracted Strings|Shimmer|Shimmer and Strings|Shimmer and Contracted "
          "Strings"),
    ROW(lightmaps::kTextureIntensity, "Texture Intensity", 1),
    ROW(lightmaps::kStringiness, "Stringiness", 1),
    ROW(lightmaps::kStringSoftness, "String Softness", 1),
    ROW(lightmaps::kStringSeed, "String Seed", 1),
    ROW(lightmaps::kStringMorphRate, "String Morph Rate", 2),
    ROW(lightmaps::kShimmerIntensity, "Shimmer Intensity", 1),
    ROW(lightmaps::kShimmerDetail, "Shimmer Detail", 1),
    ROW(lightmaps::kShimmerRotate, "Shimmer Rotate", 1),
    ROW(lightmaps::kShimmerSeed, "Shimmer Seed", 1),
    ROW(lightmaps::kShimmerMorphRate, "Shimmer Morph Rate", 1),
    POPUP(lightmaps::kColor, "Color",
          "Colorize|Image|Light Matte|Inverse Light Matte|Alpha|View Source"),
    POPUP(0x630002, "Color Space", "RGB|HSL|HSV"),
    ROW(0x631004, "Color 2 On", 2),
    ROW(0x632004, "Color 3 On", 2),
    ROW(0x633004, "Color 4 On", 2),
    ROW(0x634004, "Color 5 On", 2),
    ROW(0x630003, "Color 1", 2),
    ROW(0x631003, "Color 2", 2),
    ROW(0x632003, "Color 3", 2),
    ROW(0x633003, "Color 4", 2),
    ROW(0x634003, "Color 5", 2),
    ROW(0x635003, "Color 6", 2),
    ROW(0x630005, "Black Point", 1),
    ROW(0x630006, "White Point", 1),
    ROW(0x630007, "Squeeze", 1),
    POPUP(lightmaps::kApplyMode, "Apply Mode",
          "Behind|None|(-|In Front|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale "
          "Multiply|Scale Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft "
          "Light|Hard Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq "
          "Power+|Boost Eq Power Minus|Boost Bias|50 50 Mix"),
    ROW(lightmaps::kLightOpacity, "Light Opacity", 1),
    ROW(lightmaps::kSourceOpacity, "Source Opacity", 1),
    ROW(lightmaps::kExpandSource, "Expand Source %", 1),
    ROW(lightmaps::kMixWithOriginal, "Mix w Original", 1),
    POPUP(lightmaps::kPixelChooserTarget, "Pixel Chooser Target",
          "Light|Mix|Source Light|Attenuation|Attenuation Boost|Off"),
};

#undef ROW
#undef POPUP

// One more than the rows, for the input layer at index 0: 45 rows give 46.
constexpr SInt32 kOwnCount = SInt32(sizeof gRows / sizeof gRows[0]) + 1;
// The chooser group of the new scheme, in the order the base builds it.
constexpr SInt32 kChooserIDs[] = {0x610021, 0x610001, 0x610002, 0x61001D, 0x610003, 0x610023,
                                  0x610004, 0x610005, 0x610007, 0x610009, 0x61000A, 0x61001F,
                                  0x61000C, 0x61000B, 0x61000D, 0x61000E, 0x61000F, 0x610010,
                                  0x610011, 0x610012, 0x610013, 0x610014, 0x610015, 0x610016,
                                  0x610017, 0x610018, 0x610019, 0x61001A, 0x61001C};
constexpr SInt32 kChooserCount = SInt32(sizeof kChooserIDs / sizeof kChooserIDs[0]);
// 46 own controls and 29 chooser ids give 75, with the chooser at indices 46 to 74.
constexpr SInt32 kParamCount = kOwnCount + kChooserCount;
// Control index to parameter id, read by MapControlID. It is shared by all instances, and each
// constructor writes the same values again.
SInt32 gIDs[kParamCount];

// The source laid into an image of the destination's size at the origin
// the frame growth answered.
void PlaceSource(const PixWorld& source, const PixWorld& working, const LongPoint& origin) {
    // Clears everything to transparent first, so the margin around the source holds no stale
    // pixels. The image is const here, yet its pixels are written through Fill and LineStart.
    working.Fill(working.Box(), EnginePixel(Pix32(0, 0, 0, 0)));
    for (SInt32 row = 0; row < source.Height(); ++row) {
        const SInt32 y = row + origin.v;
        if (y < 0 || y >= working.Height())
            continue;
        for (SInt32 column = 0; column < source.Width(); ++column) {
            // Pixels that fall outside the working image are dropped. With an origin of 10, a
            // source 100 wide fills x 10 to 109 of an image 120 wide; with an origin of -5,
            // columns 0 to 4 are skipped.
            const SInt32 x = column + origin.h;
            if (x >= 0 && x < working.Width())
                working.LineStart(y)[x] = source.LineStart(row)[column];
        }
    }
}

class RayProbeFilter : public BaseLightRaysFilter {
public:
    RayProbeFilter() {
        gIDs[0] = 0;
        // Rows are shifted by one because index 0 belongs to the input layer: gIDs[1] comes from
        // gRows[0].
        for (SInt32 i = 1; i < kOwnCount; ++i)
            gIDs[i] = gRows[i - 1].GetParamID();
        for (SInt32 i = 0; i < kChooserCount; ++i)
            gIDs[kOwnCount + i] = kChooserIDs[i];
        // Comes after the loops so that the id table is complete before the base builds its map.
        InitParameterMap(GetParamInfo(), 0);
    }

    const char* GetFilterName() const override { return kName; }
    SInt16 GetNumberOfParams() const override { return SInt16(kParamCount); }
    SInt32 About(char* text) const override { return effectframe::About(text, kName); }
    UInt32 GetMyVersion() const override { return effectframe::kVersion; }
    SInt32 GetMyOutFlags() const override { return 0; }
    SInt32 MapControlID(SInt16 index) override {
        // An index out of range answers 0, the same id as the input layer.
        return index >= 0 && index < kParamCount ? gIDs[index] : 0;
    }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        // Places the 45 rows at index 1 onwards. The chooser's controls follow, matching the order
        // in gIDs; a different order here would pair controls with the wrong ids.
        InitParamObjectArray(gRows, 1, kOwnCount - 1);
        InitPixelChooserParamObjects(0);
        SetSupervisorParameters();
    }
    // The radiant spotlight's look.
    void SetDefaultLookValues() override {
        mExtendRays = 10;
        mContractRays = 0;
        mHoldoutRadius = 1;
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        SInt32 status = 0;
        try {
            // The lambda hands the result out through status, which stays 0 until RenderRays
            // returns. Running out of memory inside becomes kMemFull.
            effectframe::WithEngineStatus(*this, [&] { status = RenderRays(source, destination); });
        } catch (const std::bad_alloc&) {
            return kMemFull;
        }
        return status;
    }

private:
    SInt32 RenderRays(const PixWorld& source, const PixWorld& destination) {
        const LongPoint origin = ExtentOriginOffset();
        // A grown frame renders from the source laid into the larger image.
        std::unique_ptr<PixWorld> grown;
        // Points at the source itself or at the enlarged copy. The copy is owned by grown until
        // the function returns, so it is still there for the final mix.
        const PixWorld* working = &source;
        if (source.Box() != destination.Box()) {
            grown.reset(new PixWorld(destination.Box()));
            // A missing base address means the pixels could not be allocated, so this is checked
            // before PlaceSource writes to them.
            if (!grown->BaseAddress())
                return kMemFull;
            PlaceSource(source, *grown, origin);
            working = grown.get();
        }
        // A nonzero answer only signals failure; the code returned is the shell's error status.
        if (RenderSetup(*working, destination))
            return GetErrorStatus();
        // Both calls come before the renderer is built, since it is handed the address of the key
        // frame.
        SetTextureKeyFrameValues();
        SetRayKeyFrameValues();
        {
            // The renderer gets the original source box and the origin besides the working image,
            // so it can tell the real source from the added margin. The block ends its life before
            // the mix.
            LightRaysRenderer renderer(GetHost(), &GetKeyFrame(), *working, destination,
                                       GetLightRaysChooserMap(), working, source.Box(), origin,
                                       GetNoiseVarianceTable(), GetNoiseVarianceCount());
            // The gradient is kept in a member, so it outlives the renderer, which is given only
            // what Get returns. It must be set before Render is called.
            mGradientHolder.Reset(
                CreateParametricGradient(kGradientIndex, kGradientColors, kGradientStride));
            renderer.SetGradient(mGradientHolder.Get());
            renderer.Render();
        }
        // Uses the working image, not the raw source, so that both images have the destination's
        // size.
        ApplyPixelChoosersAndMix(*working, destination);
        return GetErrorStatus();
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) RayProbeFilter;
}

const SInt32 gPluginFilterID = 9907;

ZKT_END_NAMESPACE
