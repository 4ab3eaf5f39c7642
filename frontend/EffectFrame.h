// What the suite's effects share: the identity answers, the host parameter
// IDs of their controls (their own, then the pixel chooser's when they have
// one) and the render sequence that runs one engine colour function between
// the chooser's set-up and its application.
#pragma once

#include "controls/AEParamInfo.h"
#include "controls/AEStandardControls.h"
#include "foundation/SmartPtr.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "foundation/LException.h"
#include "params/KeyFrame.h"
#include "params/ParamDescription.h"
#include "render/chooser/PixelChooserSetup.h"
#include "render/compositing/LayeredComposite.h"
#include "shell/AEHost.h"
#include "shell/AEPixelChooserFilter.h"
#include "shell/ShellLayer.h"
#include "shell/SupervisionScope.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

constexpr UInt32 kVersion = 0x180E01; // 3.0.1, release, build 1
constexpr SInt32 kOutFlags = 0;
constexpr SInt32 kChooserControlCount = 29;
// The pixel chooser's controls, in the order they follow an effect's own.
extern const SInt32 kChooserHostIDs[kChooserControlCount];

// The host parameter ID of control index: own[index] for the effect's own
// controls, then the chooser's when withChooser; 0 beyond the table.
SInt32 MapControlID(const SInt32* own, SInt32 ownCount, SInt16 index, bool withChooser = true);
// The same with one popup of the chooser's own (popupID) after the first
// popupAt of its controls (4: after its intensity): the chooser block is
// then one control longer.
SInt32 MapControlIDWithChooserPopup(const SInt32* own, SInt32 ownCount, SInt16 index,
                                    SInt32 popupID, SInt32 popupAt = 4);

// The about text: the display name with the version, the notice, the tagline.
SInt32 About(char* text, const char* displayName);

// Control values by index; 0 when the control is missing or of another kind.
float FloatValue(FilterShell& shell, SInt32 index);
SInt32 Choice(FilterShell& shell, SInt32 index);
bool BooleanValue(FilterShell& shell, SInt32 index);
// A slider without a master control, a lock or extra parameter flags.
AECustomFixSliderControl* Slider(SInt32 index, const char* name, float validMin, float validMax,
                                 float sliderMin, float sliderMax, float def, UInt16 precision);

// The render's place on the host's time line: the current and total frame
// by the host's time step, and field time (the layers' own step twice it,
// and always under Avid), in which the time effects double their amounts.
struct TimeBase {
    SInt32 current = 0;
    SInt32 total = 0;
    bool fieldTime = false;
};
TimeBase ReadTimeBase(const FilterShell& shell);

// The apply modes of an effect's "Apply Mode", "Apply Mix" and "Apply Mix
// From" controls: the mix on 0..256; with no mix the second mode alone.
LayeredCompositeDataBlock ApplyModes(FilterShell& shell, SInt32 modeIndex, SInt32 mixIndex,
                                     SInt32 fromIndex);

// Throws the last memory error, or -108 when there is none.
[[noreturn]] void ThrowMemoryError();
// The same with why as the refusal's words.
[[noreturn]] void ThrowMemoryError(const std::string& why);

// Why the shell's pixel frame (the layer at the host's downsampling) has
// no pixel on a side ("the frame is 0 pixels wide at this downsampling (9
// pixels at 1/16)"); empty when it has pixels both ways.
std::string FrameUnderAPixel(const FilterShell& shell);

// The image an effect with the maker's layer control at position works on:
// under the maker's own host that layer, checked out at the source's size
// and held by layer; null when it has no pixels (nothing is drawn then);
// under any other host the source.
const PixWorld* WorkingSource(FilterShell& shell, SInt32 position, const PixWorld& src,
                              SmartPtr<ShellLayer>& layer);

// A colour control's colour, as the host holds it or on the engine's
// scale; black when the control is missing or of another kind.
Pix32 Colour8(FilterShell& shell, SInt32 index);
EnginePixel Colour(FilterShell& shell, SInt32 index);

// The source's width over the full-resolution width (1 when the host gives
// none): blur sizes times it cover the same share of the picture at every
// resolution.
float DownsampleRatio(const FilterShell& shell, const PixWorld& src);

// An effect's own dictionary entries are made once per process: an ID the
// dictionary already holds keeps its entry.
struct OwnEntry {
    SInt32 id;
    ParamDescriptor descriptor;
};
template <size_t N> void DescribeIfAbsent(ParamDescription& dictionary, const OwnEntry (&own)[N]) {
    for (const OwnEntry& e : own)
        if (dictionary.count(e.id) == 0)
            dictionary[e.id] = e.descriptor;
}

// The process-wide control defaults every builder starts from: nothing
// collapsed, no default flags, one decimal.
void ResetControlDefaults();

// Rows of an effect's parameter table: third is a slider's decimals (the
// item count of a checkbox), flags the row's default host flags; a popup
// row counts its items and has flags 0.
AEParamInfo TableRow(SInt32 id, const char* name, SInt32 third, SInt32 flags = 0x20);
AEParamInfo TablePopup(SInt32 id, const char* name, const char* items);

// The dictionary forms the table effects use most: a slider (or, by type,
// an angle or a point's coordinate) without a master, an animatable popup,
// a checkbox.
ParamDescriptor SliderEntry(float min, float max, float sliderMin, float sliderMax, float def,
                            UInt8 type = 0);
ParamDescriptor PopupEntry(UInt32 def);
ParamDescriptor CheckboxEntry(UInt32 def, bool animatable);
// Stores descriptor under id unless the dictionary holds id already.
void DescribeIfAbsent(ParamDescription& dictionary, SInt32 id, const ParamDescriptor& descriptor);
// The engine's test parameters, which have no control and keep these
// defaults in every key frame.
void DescribeTestParams(ParamDescription& dictionary);

// The wrapper versions the chooser's table effects accept: 0x40003 and
// 0xE000F.
UInt8 KnownVKFVersion(const VKF_Version_Info& info);

// Runs work; an engine exception with a numeric code leaves it as the
// shell's status on its way to the entry point, so that a failed allocation
// answers -108 (four-character codes do not fit a status).
template <class Work> void WithEngineStatus(FilterShell& shell, Work work) {
    try {
        work();
    } catch (const LException& e) {
        const SInt32 code = e.GetErrorCode();
        if (code >= -32768 && code <= 32767)
            shell.SetErrorStatus(SInt16(code));
        throw;
    }
}

// What an effect's supervision starts with: the host's parameter utilities
// (version 1), a working copy of its parameter definitions and the current
// parameter state in the module's state record. Without an effect reference
// or the suite, Suite() is null and nothing is to change.
class Supervision {
public:
    explicit Supervision(FilterShell& shell);
    Supervision(const Supervision&) = delete;
    Supervision& operator=(const Supervision&) = delete;
    const PF_ParamUtilsSuite1* Suite() const { return fScope.Suite(); }
    PF_ParamDef* Copies() { return fScope.Copies(); }
    // The answer of the state request.
    SInt32 Result() const { return fScope.Result(); }
    // Shows control index live, or greys it out under its own name.
    void Live(SInt32 index, bool on);
    // Shows control index live titled name, or greys it out titled "Unused".
    void Titled(SInt32 index, const char* name, bool on);

private:
    FilterShell* fShell;
    SupervisionScope fScope;
};

// The standard render: the chooser's set-up from a key frame of its own,
// the chooser view when one is asked for, else engine(chooserWorld, parms,
// mixArgument) followed by the chooser's mix with the source. An error
// status once the choosers are built leaves dst untouched and is returned.
// olderChooserBranch: with the older chooser parameters the engine mixes by
// itself and the choosers are not applied.
template <class Engine>
SInt32 StandardRender(AEPixelChooserFilter& effect, const PixWorld& src, const PixWorld& dst,
                      float mix, bool olderChooserBranch, Engine engine) {
    Host* host = effect.GetHost();
    KeyFrame keyFrame(host);
    effect.StuffPixelChooserParmsInKeyframe(keyFrame);
    PixelChooserSetup setup(host, keyFrame, dst, effect.GetMaskPaths());
    const PixWorld& chooserWorld = effect.GetPixelChooserWorld(src);
    FilterPixelChoosers choosers(host, chooserWorld, setup);
    if (const SInt32 status = effect.GetErrorStatus())
        return status;
    if (olderChooserBranch && !setup.GetUseNewPixelChooser()) {
        engine(chooserWorld, setup.GetSinglePcParms(), mix);
        return 0;
    }
    if (setup.GetViewPixelChoosers()) {
        choosers.MaskPixelChooser(dst);
        return 0;
    }
    engine(chooserWorld, setup.GetSinglePcParms(), 0.0f);
    choosers.ApplyPixelChoosers(src, dst, mix);
    return 0;
}

// The render of an effect that hands the chooser list to its engine: the
// same set-up, error status and view as StandardRender, then
// engine(choosers), which mixes by the choosers itself.
template <class Engine>
SInt32 ChooserListRender(AEPixelChooserFilter& effect, const PixWorld& src, const PixWorld& dst,
                         Engine engine) {
    Host* host = effect.GetHost();
    KeyFrame keyFrame(host);
    effect.StuffPixelChooserParmsInKeyframe(keyFrame);
    PixelChooserSetup setup(host, keyFrame, dst, effect.GetMaskPaths());
    FilterPixelChoosers choosers(host, effect.GetPixelChooserWorld(src), setup);
    if (const SInt32 status = effect.GetErrorStatus())
        return status;
    if (setup.GetViewPixelChoosers())
        choosers.MaskPixelChooser(dst);
    else
        engine(choosers);
    return 0;
}

// The identity answers of an effect on Base (the pixel chooser's, the
// tracker's or the plain shell): its name, which is also its preset match
// name, its own controls' host IDs (the chooser's follow on a chooser
// filter), its about text, version, flags and name string.
template <class Base> class SuiteEffect : public Base {
public:
    static constexpr bool kWithChooser = std::is_base_of<AEPixelChooserFilter, Base>::value;

    SuiteEffect(const char* name, const SInt32* ownIDs, SInt32 ownCount, SInt16 nameStringID)
        : fName(name), fOwnIDs(ownIDs), fOwnCount(ownCount), fNameStringID(nameStringID) {}

    const char* GetFilterName() const override { return fName; }
    const char* GetPresetMatchName() const override { return fName; }
    SInt16 GetNumberOfParams() const override {
        return SInt16(fOwnCount + (kWithChooser ? kChooserControlCount : 0));
    }
    SInt32 About(char* text) const override { return effectframe::About(text, fName); }
    UInt32 GetMyVersion() const override { return kVersion; }
    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override {
        return effectframe::MapControlID(fOwnIDs, fOwnCount, index, kWithChooser);
    }
    bool NeedsTransparentDestImage() const override { return false; }
    virtual SInt16 GetFilterNameStringID() const { return fNameStringID; }

private:
    const char* fName;
    const SInt32* fOwnIDs;
    SInt32 fOwnCount;
    SInt16 fNameStringID;
};

// A suite effect whose controls are the rows of its parameter table: row N
// is control N, its parameter ID the control's host ID.
template <class Base> class TableEffect : public SuiteEffect<Base> {
public:
    TableEffect(const char* name, std::vector<AEParamInfo>& rows, SInt16 nameStringID)
        : SuiteEffect<Base>(name, nullptr, 0, nameStringID), fRows(&rows) {}

    SInt16 GetNumberOfParams() const override { return SInt16(fRows->size()); }
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && size_t(index) < fRows->size() ? (*fRows)[size_t(index)].GetParamID()
                                                           : 0;
    }

protected:
    // The input layer, the preset header showing header with its banner,
    // then (collapsed when asked) the table's controls from row 2, all from
    // the process-wide control defaults.
    void BuildTableControls(const char* header, SInt16 banner, bool collapsed);

private:
    std::vector<AEParamInfo>* fRows;
};

void StartTableControls(FilterShell& shell, const char* header, SInt16 banner, bool collapsed);

template <class Base>
void TableEffect<Base>::BuildTableControls(const char* header, SInt16 banner, bool collapsed) {
    StartTableControls(*this, header, banner, collapsed);
    this->InitParamObjectArray(fRows->data() + 2, 2, GetNumberOfParams() - 2);
}

} // namespace effectframe

ZKT_END_NAMESPACE
