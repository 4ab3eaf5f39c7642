// "ZKT Film Grain": seeded grain per colour channel or monochromatic, laid
// by the engine's grain renderer, an optional film tint through a black,
// tint, white ramp, the whole confined by the pixel chooser. Only the
// "Monochromatic" and "Film Tint On" checkboxes are supervised.
#include "ConfinedRender.h"
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneRows.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "image/PixWorldBands.h"
#include "image/WorkImage.h"
#include "params/ParamDescriptionOwner.h"
#include "render/filters/PixelFilter.h"
#include "render/stylize/FilmGrain.h"

ZKT_BEGIN_NAMESPACE

// The standalone frame's record: only its shell-based effects read it.
const StandalonePluginConstants gStandalonePlugin = {"ZKT Film Grain", 4, 5220};

namespace FilmGrainFilterNS {

namespace {

constexpr char kName[] = "ZKT Film Grain";
// The flags, the name and the picture number repeat the values in gStandalonePlugin above; a
// change to one place needs the same change in the other.
constexpr SInt32 kOwnOutFlags = 4;
constexpr SInt16 kNameStringID = 106;
constexpr SInt16 kHeaderPicture = 5220;

// These ids are the keys that tie a table row, its description entry and the reads in Render
// together. Their numeric order is not the panel order, which the table below sets.
enum : SInt32 {
    kFilmGrainMonochromatic = 0x510804,
    kFilmGrainRedAmount = 0x510001,
    kFilmGrainGreenAmount = 0x510002,
    kFilmGrainBlueAmount = 0x510003,
    kFilmGrainRedGrainSize = 0x510004,
    kFilmGrainGreenGrainSize = 0x510005,
    kFilmGrainBlueGrainSize = 0x510006,
    kFilmGrainBlurQuality = 0x510805,
    kFilmGrainRandomSeed = 0x510007,
    kFilmGrainAutoAnimate = 0x510806,
    kFilmGrainFilmTintOn = 0x510810,
    kFilmGrainFilmTint = 0x510008,
    kFilmGrainTintAmount = 0x510009,
};

// Seven items parted by bars. After Effects keeps a popup's choice as an item number, so moving or
// inserting an item changes what an already saved choice means.
constexpr char kBlurQualityItems[] = "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                     "Higher|Gaussian Highest|Pyramid|Pyramid Smoother";

// A row's position is its parameter index: MapControlID looks ids up by it, and InitParamObjects
// builds controls from row 2 on. Rows 0 and 1 stand for the input layer and the preset header,
// which are created by hand.
AEParamInfo gFilmGrainParamInfo[] = {
    ZKT_SROW(0, "", 2, 0x20),
    ZKT_SROW(1, "Film Grain", 2, 0x20),
    ZKT_SROW(kFilmGrainMonochromatic, "Monochromatic", 2, 0),
    ZKT_SROW(kFilmGrainRedAmount, "Red Amount", 2, 0x20),
    ZKT_SROW(kFilmGrainGreenAmount, "Green Amount", 2, 0x20),
    ZKT_SROW(kFilmGrainBlueAmount, "Blue Amount", 2, 0x20),
    ZKT_SROW(kFilmGrainRedGrainSize, "Red Grain Size", 2, 0x20),
    ZKT_SROW(kFilmGrainGreenGrainSize, "Green Grain Size", 2, 0x20),
    ZKT_SROW(kFilmGrainBlueGrainSize, "Blue Grain Size", 2, 0x20),
    ZKT_SPOPUP(kFilmGrainBlurQuality, "Blur Quality", kBlurQualityItems, 0),
    ZKT_SROW(kFilmGrainRandomSeed, "Random Seed", 2, 0x20),
    ZKT_SROW(kFilmGrainAutoAnimate, "Auto Animate", 2, 0x20),
    ZKT_SROW(kFilmGrainFilmTintOn, "Film Tint On", 2, 0x20),
    ZKT_SROW(kFilmGrainFilmTint, "Film Tint", 2, 0x20),
    ZKT_SROW(kFilmGrainTintAmount, "Tint Amount", 2, 0x20),
    ZKT_MOTION_TRACKER_ROWS,
    ZKT_PIXEL_CHOOSER_ROWS,
};
constexpr SInt32 kParamCount = SInt32(sizeof gFilmGrainParamInfo / sizeof gFilmGrainParamInfo[0]);
// Two leading rows, 13 of the effect's own and 39 from the two shared macros make 54. A new
// control needs a row here, an entry in InitParameterMap and a new number in both assertions.
static_assert(kParamCount == 54, "the input, the preset header and 52 rows");

// Takes the accepted range first, then the narrower range the slider shows, then the default. Red
// Amount, for example, accepts 0..1000, shows 0..100 and starts at 15.
ParamDescriptor Slider(float min, float max, float smin, float smax, float def) {
    return ParamDescriptor(min, max, smin, smax, def, 0, 0);
}
ParamDescriptor Option(UInt32 def, UInt8 type) {
    return ParamDescriptor(def, type, false);
}
constexpr UInt8 kCheckboxType = 17, kPopupType = 18, kColourType = 12;

} // namespace

// Derives from the pixel chooser filter directly and not from SFilterShell, so it supplies for
// itself the parameter table lookup, the control set-up, the supervision and the Render call that
// the shell-based effects leave to their shell.
class ZKTFilmGrainFilter : public AEPixelChooserFilter, public ParamDescriptionOwner {
public:
    ZKTFilmGrainFilter() { InitParameterMap(GetParamInfo()); }
    ~ZKTFilmGrainFilter() override = default;

    void InitParameterMap(ParamDescription& dictionary) {
        const effectframe::OwnEntry own[] = {
            {kFilmGrainRedAmount, Slider(0, 1000, 0, 100, 15)},
            {kFilmGrainGreenAmount, Slider(0, 1000, 0, 100, 0)},
            {kFilmGrainBlueAmount, Slider(0, 1000, 0, 100, 0)},
            {kFilmGrainRedGrainSize, Slider(0, 20, 0, 10, 0)},
            {kFilmGrainGreenGrainSize, Slider(0, 20, 0, 10, 0)},
            {kFilmGrainBlueGrainSize, Slider(0, 20, 0, 10, 0)},
            {kFilmGrainRandomSeed, Slider(0, 10000, 0, 100, 50)},
            {kFilmGrainMonochromatic, Option(1, kCheckboxType)},
            {kFilmGrainBlurQuality, Option(5, kPopupType)},
            {kFilmGrainAutoAnimate, Option(1, kCheckboxType)},
            {kFilmGrainFilmTint, ParamDescriptor(Pix32(255, 191, 128, 45), kColourType, 0)},
            {kFilmGrainTintAmount, Slider(0, 100, 0, 100, 0)},
            {kFilmGrainFilmTintOn, Option(1, kCheckboxType)},
        };
        static_assert(sizeof own / sizeof own[0] == 13, "the effect's own entries");
        effectframe::DescribeIfAbsent(dictionary, own);
        // The qualified name picks the base version, which adds the chooser's own entries after
        // the effect's. Declaring InitParameterMap in this class hides the base overloads, hence
        // the using declaration that follows.
        AEPixelChooserFilter::InitParameterMap(dictionary, 0x40);
    }
    using AEPixelChooserFilter::InitParameterMap;

    const char* GetFilterName() const override { return kName; }
    SInt16 GetNumberOfParams() const override { return SInt16(kParamCount); }
    SInt32 About(char* text) const override { return effectframe::About(text, kName); }
    // The version number is shared with the SFilterShell effects although this class is not one of
    // them.
    UInt32 GetMyVersion() const override { return SFilterShell::kVersion; }
    SInt32 GetMyOutFlags() const override { return kOwnOutFlags; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override {
        // An index outside the table yields 0, which is also the id of row 0, so a caller cannot
        // tell the two cases apart by the result.
        return index >= 0 && index < kParamCount ? gFilmGrainParamInfo[index].GetParamID() : 0;
    }
    bool UsesNewPCScheme() const override { return true; }
    virtual SInt16 GetFilterNameStringID() const { return kNameStringID; }
    bool CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed) override {
        // Both calls are qualified to choose the level that handles the event: the motion
        // tracker's handler when the effect has a tracker, otherwise the plain FilterShell one.
        if (HasMotionTracker())
            return AEMotionTrackerFilter::CustomControlEventFilter(event, command, changed);
        return FilterShell::CustomControlEventFilter(event, command, changed);
    }

    void InitParamObjects() override {
        // A control that cannot be had ends the set-up; no index stays empty.
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, kHeaderPicture, 0, 0));
        // The pointer and the start index both skip the two controls made above, and the count
        // drops by the same two: 54 - 2 = 52. The three numbers must change together.
        InitParamObjectArray(gFilmGrainParamInfo + 2, 2, GetNumberOfParams() - 2);
        AEPixelChooserFilter::SetSupervisorParameters();
        // Supervision is requested for these two because HandleUserChangedSupervisorParameter
        // derives the state of other controls from them. It comes after the array call, when their
        // controls have been set up.
        SuperviseParameterControl(kFilmGrainMonochromatic);
        SuperviseParameterControl(kFilmGrainFilmTintOn);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        // The chooser updates its own controls first, and does so even when no parameter suite can
        // be had and the rest is skipped.
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        const char* const none = nullptr;
        const SInt32 others[] = {kFilmGrainGreenAmount, kFilmGrainBlueAmount,
                                 kFilmGrainGreenGrainSize, kFilmGrainBlueGrainSize};
        // In monochromatic mode the red pair serves as the single amount and size: it stays
        // enabled and only changes its label, while the green and blue pairs are disabled. Leaving
        // the mode restores the "Red" labels.
        const bool mono = IsParameterChecked(kFilmGrainMonochromatic);
        EnableParameter(kFilmGrainRedAmount, copies, suite, mono ? "Amount" : "Red Amount");
        EnableParameter(kFilmGrainRedGrainSize, copies, suite,
                        mono ? "Grain Size" : "Red Grain Size");
        for (SInt32 id : others) {
            if (mono)
                DisableParameter(id, copies, suite, false);
            else
                EnableParameter(id, copies, suite, none);
        }
        const bool tint = IsParameterChecked(kFilmGrainFilmTintOn);
        // The colour and amount matter only to ApplyTint, which Render calls only when this same
        // checkbox is on.
        for (SInt32 id : {kFilmGrainFilmTint, kFilmGrainTintAmount}) {
            if (tint)
                EnableParameter(id, copies, suite, none);
            else
                DisableParameter(id, copies, suite, false);
        }
        return 0;
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        KeyFrame& keys = GetKeyFrame();
        long frameOffset = 0;
        // With Auto Animate on, the offset is the tick count in whole time steps: 2500 ticks at a
        // step of 1000 give 2. Otherwise it stays 0, so every frame hands the grain renderer the
        // same offset.
        if (keys.GetParamValue(kFilmGrainAutoAnimate).GetLong() == 1)
            frameOffset = long(GetTickCount() / GetTimeStep());
        AEHost* host = GetHost();
        // The chooser map takes the source's size; the mix reads only the
        // pixels inside the map and both images.
        return effectframe::ConfinedRender(
            *this, src, dst, src, false,
            [&](PixelChooserSetup& setup, const ChannelProcessMap* map) {
                // The order matters: dst starts as the plain source, receives the grain, then the
                // tint, and is confined last. The tint therefore colours the grain too, and the
                // chooser limits both at once.
                src.CopyTo(dst, nullptr, host);
                FilmGrain grain(host, &keys, frameOffset, &src, &dst);
                grain.Render();
                if (keys.GetParamValue(kFilmGrainFilmTintOn).GetLong() != 0)
                    ApplyTint(dst, setup);
                // Without a map the processed frame stands as it is. With one, src is mixed back
                // into dst, so src must still hold the untouched image at this point.
                if (map)
                    map->MixPixMaps(src, dst, 0);
            });
    }

private:
    void ApplyTint(PixWorld& dst, PixelChooserSetup& setup) {
        KeyFrame& keys = GetKeyFrame();
        // Filled in bands below.
        PixWorld toned = ImageToOverwrite(dst.Box());
        // Throwing is the only way out here, since the function returns nothing; dst already
        // carries the grain by then.
        if (!toned.Valid())
            throw LException(memFullErr);
        // The new image's contents are not defined, so it is set to transparent black before
        // Tritone writes its result there.
        FillInBands(GetHost(), toned, EnginePixel(0, 0, 0, 0));
        const EnginePixel colour = keys.GetParamValue(kFilmGrainFilmTint).GetColor();
        // Reads dst and writes toned, leaving dst unchanged so that the composite below can still
        // weigh the tinted frame against the untinted one.
        Tritone(GetHost(), dst, toned, GetPixelChooserWorld(dst), setup.GetSinglePcParms(), 0,
                EnginePixel::Black, colour, EnginePixel::White, 128, 1, ColorLoopMode(0),
                InputChannelChoice(0), OutputChannelChoice(0), 0);
        const float amount = keys.GetParamValue(kFilmGrainTintAmount).GetFloat();
        // Scales the 0..100 slider to a weight of 0..256: 50 becomes 128. At the default of 0 the
        // weight is 0, so switching the tint on shows no colour until the amount is raised.
        CompositePixMaps(toned, dst, nullptr, amount * 2.56f, false, GetHost(), false);
    }
};

} // namespace FilmGrainFilterNS

FilterShell* InstantiateFilter() {
    return new FilmGrainFilterNS::ZKTFilmGrainFilter;
}

ZKT_END_NAMESPACE
