// "ZKT Time Displacement": every pixel of the layer taken from another
// frame of it, chosen by a map layer (or the layer itself). The render
// fetches every frame the map can reach and keeps them all while the
// renderer writes the output.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "TimeDisplacementRenderer.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/SmartPtr.h"
#include "platform/HostKinds.h"
#include "render/chooser/PixelChooser.h"
#include "shell/HostWorld.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

// Gathers the displacement settings into a key frame, works out the span of frames needed, fetches
// that span and hands it to a renderer that produces the output. Render passes to Displace, where
// the order matters: the key frame is filled before the chooser set-up and the renderer are built
// from it, and the renderer gets its choosers and map before it is asked for the range. Frames are
// then fetched one by one into an owning structure that lives past the final render call. Mask
// view, an empty selection, an empty window and an oversized window each end the work before any
// fetching.
ZKT_BEGIN_NAMESPACE

namespace TimeDisplacementFilterNS {

namespace {

constexpr SInt32 kOwnCount = 19;
// Indexed by control position. Two entries break the run: the maker layer at position 2 has ID 18
// and the gamma at position 9 has ID 17, so the group end at position 10 goes on with 8.
constexpr SInt32 kHostIDs[kOwnCount] = {0, 1, 18, 2,  3,  4,  5,  6,  7, 17,
                                        8, 9, 10, 11, 12, 13, 14, 15, 16};

// Positions in the control list and in kHostIDs; changing one value means moving its table entry
// as well.
enum : SInt32 {
    kCtlMakerLayer = 2,
    kCtlMapLayer = 3,
    kCtlMapGroup = 4,
    kCtlPreBlur = 5,
    kCtlBlurThreshold = 6,
    kCtlBlackLevel = 7,
    kCtlWhiteLevel = 8,
    kCtlGamma = 9,
    kCtlMapGroupEnd = 10,
    kCtlViewMap = 11,
    kCtlChannel = 12,
    kCtlAmount = 13,
    kCtlReferenceLevel = 14,
    kCtlFrameBlending = 15,
    kCtlDeinterlace = 16,
    kCtlEndBehavior = 17,
    kCtlMapBehavior = 18
};

constexpr SInt32 kOutFlags = 2; // reads its input at other times
constexpr SInt16 kNameStringID = 94;
constexpr SInt16 kHeaderPicture = 5120;
constexpr UInt32 kChooserViewOption = 3050;
// The window's private frame copies may not pass this many bytes.
constexpr double kWindowByteBudget = 2.0 * 1024 * 1024 * 1024;

// The frames of the window, owned until the render ends, however it ends:
// the layer's own copies, or copies made in bands.
struct FetchedFrames {
    std::vector<std::unique_ptr<ShellLayer>> layers;
    std::vector<std::unique_ptr<HostWorld>> copies;
    // Pointers only: each filled entry refers to the image held in layers or in copies at the same
    // index, so it is valid no longer than that owner.
    std::vector<const PixWorld*> worlds;
};

} // namespace

class TimeDisplacementFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    TimeDisplacementFilter()
        : SuiteEffect(kStrTimeDisplacement, kHostIDs, kOwnCount, kNameStringID) {}
    ~TimeDisplacementFilter() override = default;

    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(0);
        SetControl(0, new AEInputLayerControl);
        AEControl::CollapseControls(false);
        SetControl(1, new AEPresetHeaderControl(1, kStrTimeDisplacement, kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlMakerLayer, new VKFOnlyLayerControl(kCtlMakerLayer));
        SetControl(kCtlMapLayer, new AELayerControl(kCtlMapLayer, "Map Layer", -1, false));
        // Opens a group that runs to the matching end control; the five map adjustments at
        // positions 5 to 9 must stay between the two.
        SetControl(kCtlMapGroup, new AEGroupStartControl(kCtlMapGroup, "Map"));
        SetControl(kCtlPreBlur, effectframe::Slider(kCtlPreBlur, "Pre Blur", 0, 200, 0, 50, 0, 1));
        SetControl(kCtlBlurThreshold,
                   effectframe::Slider(kCtlBlurThreshold, "Blur Threshold", 0, 200, 0, 50, 0, 0));
        SetControl(kCtlBlackLevel,
                   effectframe::Slider(kCtlBlackLevel, "Map Black Level", 0, 255, 0, 255, 0, 1));
        SetControl(kCtlWhiteLevel,
                   effectframe::Slider(kCtlWhiteLevel, "Map White Level", 0, 255, 0, 255, 255, 1));
        SetControl(kCtlGamma, effectframe::Slider(kCtlGamma, "Map Gamma", 0, 10, 0, 5, 1, 2));
        SetControl(kCtlMapGroupEnd, new AEGroupEndControl(kCtlMapGroupEnd));
        SetControl(kCtlViewMap, Checkbox(kCtlViewMap, "View Map", 0));
        // Eight entries, with the fourth, Luma, preset.
        SetControl(kCtlChannel,
                   new AEPopupControl(kCtlChannel, VKFKeyframeDest(1), "Displacement Channel",
                                      "Red|Green|Blue|Luma|White|Gray|Black|Alpha", 8, 4, -1));
        SetControl(kCtlAmount, effectframe::Slider(kCtlAmount, "Displacement Amount (Frames)", -100,
                                                   100, -60, 60, 2, 1));
        SetControl(kCtlReferenceLevel,
                   effectframe::Slider(kCtlReferenceLevel, "Map Reference Level", 0, 255, 0, 255,
                                       127.5f, 1));
        SetControl(kCtlFrameBlending, Checkbox(kCtlFrameBlending, "Frame Blending", 1));
        SetControl(kCtlDeinterlace, Checkbox(kCtlDeinterlace, "Deinterlace", 1));
        SetControl(kCtlEndBehavior,
                   new AEPopupControl(kCtlEndBehavior, "End Behavior",
                                      "Squeeze Map in Time|Expand Map in Time|Clip Map", 3, 1, -1,
                                      false));
        SetControl(kCtlMapBehavior,
                   new AEPopupControl(kCtlMapBehavior, "Map Behavior",
                                      "Center Map|Stretch Map to Fit", 2, 1, -1, false));
        InitPixelChooserParamObjects(0);
    }

    // Copies the control values into the key frame under the renderer's keys. A new control has to
    // be added here too, or the renderer cannot see it through the key frame.
    void StuffParamsInKeyFrame(KeyFrame& keyFrame) {
        auto slider = [&](UInt32 id, SInt32 index) {
            const AEControl* control = GetControl(index);
            // A control that does not exist counts as 0 instead of being dereferenced.
            keyFrame.SetParamValue(id, ParameterValue(control ? control->GetFloatValue() : 0.0f));
        };
        slider(kKeyAmount, kCtlAmount);
        slider(kKeyReferenceLevel, kCtlReferenceLevel);
        slider(kKeyPreBlur, kCtlPreBlur);
        slider(kKeyBlurThreshold, kCtlBlurThreshold);
        slider(kKeyBlackLevel, kCtlBlackLevel);
        slider(kKeyWhiteLevel, kCtlWhiteLevel);
        slider(kKeyGamma, kCtlGamma);
        SetKeyFrameCheckbox(keyFrame, kKeyFrameBlending, kCtlFrameBlending);
        SetKeyFrameCheckbox(keyFrame, kKeyDeinterlace, kCtlDeinterlace);
        SetKeyFrameCheckbox(keyFrame, kKeyViewMap, kCtlViewMap);
        SetKeyFrameOption(keyFrame, kKeyChannel, kCtlChannel);
        SetKeyFrameOption(keyFrame, kKeyMapBehavior, kCtlMapBehavior);
        SetKeyFrameOption(keyFrame, kKeyEndBehavior, kCtlEndBehavior);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        SInt32 status = 0;
        // Displace's result comes out through the captured status, which stays 0 if an exception
        // cuts Displace short.
        effectframe::WithEngineStatus(*this, [&] { status = Displace(src, dst); });
        return status;
    }

private:
    static AECheckboxControl* Checkbox(SInt32 index, const char* name, UInt8 def) {
        return new AECheckboxControl(index, VKFKeyframeDest(0), name, name, def, -1);
    }

    SInt32 Displace(const PixWorld& src, PixWorld& dst) {
        Host* host = GetHost();
        const effectframe::TimeBase time = effectframe::ReadTimeBase(*this);
        const SInt32 current = time.current;

        KeyFrame keyFrame(host);
        StuffParamsInKeyFrame(keyFrame);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());

        SmartPtr<ShellLayer> makerLayer;
        // A layer opened here is owned by makerLayer until Displace returns, because source serves
        // as image, chooser input and possibly map.
        const PixWorld* source = effectframe::WorkingSource(*this, kCtlMakerLayer, src, makerLayer);
        if (!source)
            return 0;
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(*source), setup);
        // Picks up errors from building the choosers, which the constructor cannot return.
        if (const SInt32 error = GetErrorStatus())
            return error;

        TimeDisplacementRenderer renderer(host, keyFrame, time.fieldTime);
        // Stretched, the host scales the map to the source's size; centred,
        // it comes at its own size.
        const bool stretch = renderer.GetMapBehavior() == 1;
        std::unique_ptr<ShellLayer> map(
            stretch ? new ShellLayer(this, kCtlMapLayer, SInt16(src.Height()), SInt16(src.Width()))
                    : new ShellLayer(this, kCtlMapLayer, 0, 0));
        // With no map layer checked out, the source acts as its own map below.
        const bool mapPresent = map->IsCheckedOut();

        PixelChooser** list = choosers.GetPixelChooserList();
        // Held to two, the size of the active array filled further down.
        const SInt32 listed = std::min<SInt32>(choosers.GetPixelChooserCount(), 2);
        bool apply = true;
        for (SInt32 i = 0; i < listed; ++i)
            if (list[i] && list[i]->GetChooseNone())
                apply = false;
        // The mask view is served before the apply test, so it also works when a chooser selects
        // nothing.
        if (keyFrame.GetOption(kChooserViewOption) != 0) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        if (!apply) {
            source->CopyTo(dst, nullptr);
            return 0;
        }

        PixelChooser* active[2] = {nullptr, nullptr};
        unsigned long activeCount = 0;
        // Choosers that select everything restrict nothing and are left out. The rest are packed
        // to the front: if the first selects all and the second does not, active[0] is the second
        // and the count is 1.
        for (SInt32 i = 0; i < listed; ++i) {
            if (!list[i] || list[i]->GetChooseAll())
                continue;
            // The map is made now, before the renderer is given the chooser.
            list[i]->MakePixelChooserMap(false, nullptr);
            active[activeCount++] = list[i];
        }
        renderer.SetPixelChoosers(active, activeCount);
        // Only a pointer is passed, so the map layer has to stay alive until the renderer has
        // finished.
        renderer.SetMapWorld(mapPresent ? &map->GetPixWorldParam() : source);

        const long count = renderer.ComputeFrameRange(current, time.total);
        // A current time outside the clip has no window: the source stands.
        if (count == 0 && !renderer.GetViewMap()) {
            // Reached only when the map is not being viewed. A map view goes on with a count of 0:
            // the fetch loop does nothing and the renderer runs without frames.
            source->CopyTo(dst, nullptr);
            return 0;
        }
        // Every frame of the window is kept at once: refuse a window whose
        // copies would pass the budget before anything is fetched.
        const double bytes = double(count) * double(source->Width()) * double(source->Height()) *
                             double(sizeof(EnginePixel));
        // The size is computed in doubles, as an integer product could overflow for a long window.
        // If a pixel took 4 bytes, a 1920 by 1080 frame would need 8294400 bytes, so 258 frames
        // would fit and 259 would be refused.
        if (bytes > kWindowByteBudget) {
            // Bounded by snprintf, which cuts a longer text and still ends it with a null.
            // Megabytes are units of 1048576 bytes, so the budget prints as 2048.
            char why[256];
            std::snprintf(why, sizeof why,
                          "the time window of %ld frames needs %.0f MB to keep its frames; at "
                          "most %.0f MB are kept: lower the displacement or the frame size",
                          count, bytes / 1048576.0, double(kWindowByteBudget) / 1048576.0);
            return ErrorMessage(why, memFullErr);
        }

        // Field-stepped windows use every second frame number; the same step is used to compute t
        // in the loop.
        const long frameStep = renderer.IsFieldStepped() ? 2 : 1;
        AEControl* layer = GetControl(xIsRunningVKF ? kCtlMakerLayer : 0);
        // A missing control matters only if there is something to fetch; with a count of 0 it is
        // never touched.
        if (!layer && count > 0)
            return kEffectErrBadCallbackParam;
        // Field-rendering hosts repair a copied frame's other field by the
        // frame's parity, which only the layer's own copy does.
        const PF_InData* in = GetInData();
        const bool layerCopies = (xIsRunningFCP || xIsRunningPRM) && in && in->field != 0;
        FetchedFrames frames;
        // All slots exist from the start, so the loop can fill them by index and the vectors never
        // grow while pointers are being collected.
        frames.layers.resize(size_t(count));
        frames.copies.resize(size_t(count));
        frames.worlds.resize(size_t(count), nullptr);
        for (long i = 0; i < count; ++i) {
            // With a first frame of 8 and a step of 2, index 3 asks for frame 14.
            const SInt32 t = SInt32(renderer.GetFirstFrame() + i * frameStep);
            // A refused check-out leaves a record the host did not fill: the
            // render ends with the host's answer, dst untouched.
            if (const SInt32 refused = layer->CheckOut(t)) {
                layer->CheckIn();
                return refused;
            }
            // The distance from the current frame goes along as the last argument and is negative
            // for earlier frames.
            frames.layers[size_t(i)] = std::make_unique<ShellLayer>(
                this, layer->GetParamDef().u.ld, layerCopies, nullptr, t - current);
            if (const SInt32 error = GetErrorStatus())
                return error;
            if (!layerCopies) {
                // The checked-out frame is the host's until the next
                // check-out: its rows are copied on the workers now.
                const PixWorld& shown = frames.layers[size_t(i)]->GetPixWorld();
                // Takes the size of the fetched frame, which need not be that of the source.
                auto copy = std::make_unique<HostWorld>(*this);
                if (!copy->Make(shown.Width(), shown.Height()))
                    return ErrorMessage("no memory for a frame of the time window", memFullErr);
                copy->Image().Duplicate(shown, host);
                // The layer is let go once its rows are copied, and the copy takes over the slot.
                // With layerCopies set the layer itself stays as the owner.
                frames.layers[size_t(i)].reset();
                frames.copies[size_t(i)] = std::move(copy);
            }
            // Any nonzero answer stops the fetching. A recorded error is returned in preference to
            // the answer itself; the frames held so far are freed as the function returns.
            if (const SInt32 answer = ProgressReport(SInt32(i), SInt32(count), true)) {
                const SInt32 error = GetErrorStatus();
                return error != 0 ? error : answer;
            }
            // The address stays good although the copy was moved into the vector, since moving a
            // unique_ptr does not move what it points to.
            frames.worlds[size_t(i)] = frames.copies[size_t(i)]
                                           ? &frames.copies[size_t(i)]->Image()
                                           : &frames.layers[size_t(i)]->GetPixWorld();
        }
        // The renderer receives the bare array, so worlds must not be resized from here on and
        // frames must outlive the render call.
        renderer.SetFrameWorlds(frames.worlds.data());
        // A true result means the render was interrupted and is reported as a cancel.
        return renderer.Render(dst) ? kEffectErrInterruptCancel : 0;
    }
};

} // namespace TimeDisplacementFilterNS

FilterShell* InstantiateFilter() {
    // Gives null when the allocation fails, which the caller has to check.
    return new (std::nothrow) TimeDisplacementFilterNS::TimeDisplacementFilter;
}

// Must differ from the ID of any other effect; the temporal blur uses 163.
const SInt32 gPluginFilterID = 164;

ZKT_END_NAMESPACE
