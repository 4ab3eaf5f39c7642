// Up to five paint layers stacked by height over the source (or a
// transparent base), revealed up to the viewer height, which up to three
// height maps shift per pixel; the maps' alpha may mask the result. An
// 8-bit build only.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/HeightMap.h"
#include "image/PixMapMix.h"
#include "platform/Handles.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/PaintBlend.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <new>
#include <string>

// Reads five layer blocks and three height-map blocks from the panel, feeds them to a PaintBlend,
// and finishes its output with the map mask and the pixel choosers. The height maps come before
// the paint layers because their displacements widen the range of heights that can be seen, and
// that range decides which layers need checking out. Paint layers stay checked out until the blend
// is done, while a map layer is let go as soon as its heights and alpha have been taken. Panel
// setup and reading share the same index formulas, so a change to the control layout affects both.
ZKT_BEGIN_NAMESPACE

namespace PaintBlendFilterNS {

namespace {
// Host IDs skip 14, 23, 25, 34, 36, 45, 47, 56 and 58.
constexpr SInt32 kOwnIDs[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17,
                              18, 19, 20, 21, 22, 24, 26, 27, 28, 29, 30, 31, 32, 33, 35, 37, 38,
                              39, 40, 41, 42, 43, 44, 46, 48, 49, 50, 51, 52, 53, 54, 55, 57, 59,
                              60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
static_assert(kOwnCount == 67, "67 own controls");

constexpr int kLayers = 5;
constexpr int kMaps = 3;
enum Control {
    kCtlViewerHeight = 2,
    kCtlNormalize = 3,
    kCtlBackground = 4,
    kCtlFirstLayer = 5, // nine controls per layer
    kCtlUseMaps = 50,
    kCtlMapsGroup = 51,
    kCtlMaskWithMaps = 52,
    kCtlFirstMap = 53, // four controls per map
    kCtlMapsEnd = 65,
    kCtlMix = 66
};
// Offsets inside a layer's block of controls. The nine values run from 0 to 8, which is the stride
// of 9 in LayerControlIndex; adding one means changing that stride and the indices from
// kCtlUseMaps on.
enum LayerControl {
    kOn = 0,
    kGroup,
    kSource,
    kSeparation,
    kOpacity,
    kThickness,
    kMode,
    kMix,
    kEnd
};
enum MapControl { kMapSource = 0, kMapChannel, kMapReference, kMapAmount };

// Layer counts from 0: the opacity of the second layer is 5 + 9 * 1 + 4 = 18. Five layers fill 5
// to 49, right up to kCtlUseMaps at 50.
constexpr SInt32 LayerControlIndex(int layer, int which) {
    return kCtlFirstLayer + 9 * layer + which;
}
// Map counts from 0: the amount of the third map is 53 + 4 * 2 + 3 = 64, just below kCtlMapsEnd.
constexpr SInt32 MapControlIndex(int map, int which) {
    return kCtlFirstMap + 4 * map + which;
}

// The popups name their channel and reference; the height maps count green
// and blue, white and grey the other way round.
constexpr UInt8 kChannelCodes[] = {eHeightFromLuma, eHeightFromAlpha, eHeightFromRed,
                                   eHeightFromGreen, eHeightFromBlue};
// Indexed by the popup's choice counted from 0, so the entries must keep the order Black, Gray,
// White: choice 2 gives eHeightWhiteIsZero.
constexpr UInt8 kReferenceCodes[] = {eHeightBlackIsZero, eHeightGrayIsZero, eHeightWhiteIsZero};

} // namespace

class PaintBlendFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    PaintBlendFilter() : SuiteEffect(kStrSuperBlend, kOwnIDs, kOwnCount, 58) {}
    ~PaintBlendFilter() override = default;

    UInt32 GetNumberAltLayersinAVX() const override { return 6; }
    bool HasAVXDropShadow() override { return false; }

    // Stores controls in index order: 0 to 4 here, 5 to 49 in InitLayerControls, 50 to 65 in
    // InitHeightMapControls, and 66 last before the pixel chooser's own.
    void InitParamObjects() override {
        AEControl::CollapseControls(false);
        AEControl::SetDefaultPrecision(1);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrSuperBlend, 5110, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlViewerHeight, new AECustomFixSliderControl(
                                         kCtlViewerHeight, "Viewer Height", -1000.0f, 1000.0f, 0.0f,
                                         100.0f, 15.0f, 1, nullptr, nullptr, 0, false));
        SetControl(kCtlNormalize,
                   new AECheckboxControl(kCtlNormalize, 1, "Normalize Height", "On", 0, -1));
        SetControl(kCtlBackground, new AEPopupControl(kCtlBackground, 1, "Background",
                                                      "Input|Transparent", 2, 1, -1));
        for (int n = 0; n < kLayers; ++n)
            InitLayerControls(n);
        InitHeightMapControls();
        SetControl(kCtlMix,
                   new AECustomFixSliderControl(kCtlMix, "Mix with Original", -500.0f, 500.0f, 0.0f,
                                                100.0f, 0.0f, 0, nullptr, nullptr, 0, false));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        const float viewerHeight = effectframe::FloatValue(*this, kCtlViewerHeight);
        const bool normalize = Checked(kCtlNormalize);
        // Choice 0 is Input, so a nonzero choice asks for the transparent base.
        const bool transparent = effectframe::Choice(*this, kCtlBackground) != 0;

        // Declared ahead of the blend, which is given this image as its base when the background
        // is transparent, so it is destroyed after the blend.
        PixWorld base;
        if (transparent) {
            base.Size(src.Box());
            if (!base.BaseAddress())
                effectframe::ThrowMemoryError();
            // The new image must be cleared before use, since the layers are stacked over whatever
            // it holds.
            base.Fill(EnginePixel(Pix32::Transparent));
        }
        const long options[2] = {0, 0};
        PaintBlend blend(host, transparent ? base : src, dst, viewerHeight, normalize, options);

        KeyFrame keyFrame(host);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        // Errors from reading the controls or setting up the choosers end the render here, before
        // a layer is checked out.
        if (const SInt32 status = GetErrorStatus())
            return status;

        const float mix = effectframe::FloatValue(*this, kCtlMix);
        PixelChooser** list = choosers.GetPixelChooserList();
        // Either chooser may be null, hence the test. The maps are made before the view branch and
        // before the mixing at the end of Render.
        for (int i = 0; i < 2; ++i)
            if (list[i])
                list[i]->MakePixelChooserMap(false, nullptr);
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }

        // The checked-out layers; their destructors check them back in on
        // every way out, exceptions included.
        std::unique_ptr<ShellLayer> paintLayers[kLayers];
        std::unique_ptr<float[]> heights;
        // Maps a position in the blend's stack to a layer number. With layers 1 and 3 on it begins
        // 0, 2 and activeCount is 2, so stack position 1 means the third layer.
        int active[kLayers] = {};
        int activeCount = 0;
        for (int n = 0; n < kLayers; ++n) {
            // Every layer's settings are read, but only the ones switched on are added, in panel
            // order. The blend's own numbering must match active[], as SetPaintLayer is later
            // called with the same positions.
            const PaintBlendLayerDataBlock block = ReadLayerParams(n);
            if (block.fLayerOn) {
                active[activeCount++] = n;
                blend.AddPaintLayer(block);
            }
        }
        // Called once the last layer has been added and ahead of the height factor and layer range
        // queries below; keep it between them.
        blend.RavararaInits();
        // The range of viewer heights a pixel may end up with. Without maps both ends stay at the
        // viewer height.
        float highest = viewerHeight, lowest = viewerHeight;

        PixWorld mask;
        bool masking = false;
        if (Checked(kCtlUseMaps)) {
            masking = Checked(kCtlMaskWithMaps);
            bool maskContent = false;
            if (masking) {
                mask.Size(dst.Box());
                if (!mask.BaseAddress())
                    effectframe::ThrowMemoryError();
            }
            // Widened before multiplying so the product is not computed in a narrower type. The
            // buffer holds one float per source pixel.
            const size_t pixels = size_t(src.Width()) * size_t(src.Height());
            for (int k = 0; k < kMaps; ++k) {
                HeightMapDataBlock block = ReadHeightMapParams(k);
                // A map with amount 0 shifts nothing and is skipped, unless masking is on, when
                // its alpha still counts.
                if (block.fAmount == 0.0f && !masking)
                    continue;
                // Brings the amount to the blend's height scale, and must happen before the
                // HeightMap is built from the block.
                block.fAmount *= blend.GetHeightFactor();
                // Lives for one pass only, so the map's image is released before the next one is
                // checked out; what is needed from it goes into mask and heights.
                ShellLayer layer(this, MapControlIndex(k, kMapSource), SInt16(src.Height()),
                                 SInt16(src.Width()));
                if (const SInt32 status = GetErrorStatus())
                    return status;
                // A map without a layer adds neither heights nor mask.
                if (!layer.IsCheckedOut())
                    continue;
                const PixWorld& image = layer.GetPixWorldParam();
                HeightMap map(block, image);
                // Must come before the two displacement reads below, which widen the height range.
                map.SetMaxDisplacements();
                if (masking) {
                    // The first map found is copied into the mask, since the mask has no content
                    // yet; later ones are screened onto it, so that a pixel opaque in one of the
                    // maps stays opaque.
                    if (!maskContent) {
                        image.CopyTo(mask, nullptr);
                        maskContent = true;
                    } else {
                        ScreenAlpha(image, mask, host);
                    }
                }
                // The limits add up over the maps. From a viewer height of 15, two maps that can
                // raise by 25 and 10 give a highest of 50, even if no pixel gets both in full.
                highest += map.GetMaxPostiveDisplacement();
                lowest -= map.GetMaxNegativeDisplacement();
                if (heights) {
                    map.AddHeights(heights.get(), host);
                } else {
                    // The new buffer is not initialised, so the first map goes through MakeHeights
                    // and only later maps may add to it.
                    heights.reset(new float[pixels]);
                    map.MakeHeights(heights.get(), host);
                }
            }
            // If no map could be checked out the mask was never filled, so masking is dropped
            // rather than multiplying the result by undefined alpha.
            if (!maskContent)
                masking = false;
        }

        // The range is half open: bottom is included, top is not. Layers outside it are never
        // checked out, which saves fetching images the viewer height cannot reveal.
        const SInt32 top = blend.GetTopLayerNeeded(highest);
        const SInt32 bottom = blend.GetBottomLayerNeeded(lowest);
        for (SInt32 m = bottom; m < top; ++m) {
            // Kept in the array rather than a loop variable because the blend is given pointers to
            // these images and uses them after the loop has ended.
            paintLayers[m] =
                std::make_unique<ShellLayer>(this, LayerControlIndex(active[m], kSource),
                                             SInt16(dst.Height()), SInt16(dst.Width()));
            if (const SInt32 status = GetErrorStatus())
                return status;
            // A layer that could not be checked out is passed as null, so its position in the
            // stack is kept.
            blend.SetPaintLayer(
                m, paintLayers[m]->IsCheckedOut() ? &paintLayers[m]->GetPixWorldParam() : nullptr);
        }
        if (const SInt32 status = GetErrorStatus())
            return status;

        // The buffer pointer is null when no map contributed. A nonzero result is reported as a
        // cancelled render, and the mask and mix steps are skipped.
        if (blend.Render(heights.get()))
            return kEffectErrInterruptCancel;
        // The mask goes on before the source is mixed back, so it cuts the blended layers but not
        // the source added afterwards.
        if (masking)
            MultiplyAlpha(mask, dst, host);
        // The first chooser carries the mix setting, scaled so that 100 becomes 255; the slider's
        // valid range of -500 to 500 is not clamped here. The second then mixes the source into
        // that result without a strength of its own.
        if (list[0])
            list[0]->MixPixMaps(src, dst, float(double(mix) * 2.55));
        if (list[1])
            list[1]->MixPixMaps(src, dst);
        return 0;
    }

private:
    bool Checked(SInt32 index) {
        const AEControl* control = GetControl(index);
        return control && control->GetBooleanValue();
    }

    // Takes n from 0 while the labels count from 1, so n = 0 makes Layer 1. The first two layers
    // start switched on, the other three off.
    void InitLayerControls(int n) {
        const std::string number = std::to_string(n + 1);
        const std::string on = "Layer " + number + " On", group = "Layer " + number,
                          separation = "Separation Layer " + number,
                          opacity = "Opacity Layer " + number,
                          thickness = "Thickness Layer " + number,
                          mix = "Apply Mix Layer " + number;
        SetControl(LayerControlIndex(n, kOn),
                   new AECheckboxControl(LayerControlIndex(n, kOn), 1, on.c_str(), "On",
                                         n < 2 ? 1 : 0, -1));
        SetControl(LayerControlIndex(n, kGroup),
                   new AEGroupStartControl(LayerControlIndex(n, kGroup), group.c_str()));
        SetControl(LayerControlIndex(n, kSource),
                   new AELayerControl(LayerControlIndex(n, kSource), "Source", -1, false));
        SetControl(LayerControlIndex(n, kSeparation),
                   new AECustomFixSliderControl(LayerControlIndex(n, kSeparation),
                                                separation.c_str(), 0.0f, 1000.0f, 0.0f, 100.0f,
                                                0.0f, 1, nullptr, nullptr, 0, false));
        SetControl(LayerControlIndex(n, kOpacity),
                   new AEFixSliderControl(LayerControlIndex(n, kOpacity), 1, opacity.c_str(), 3, 0,
                                          nullptr, nullptr, 0));
        SetControl(LayerControlIndex(n, kThickness),
                   new AECustomFixSliderControl(LayerControlIndex(n, kThickness), thickness.c_str(),
                                                0.0f, 1000.0f, 0.0f, 100.0f, 20.0f, 1, nullptr,
                                                nullptr, 0, false));
        SetControl(LayerControlIndex(n, kMode),
                   new AEPopupControl(LayerControlIndex(n, kMode), 1, "Apply Mode",
                                      "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|"
                                      "Darker|Scale Multiply|Scale Screen|Difference X 2|"
                                      "Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
                                      "Light|Hue|Saturation|Color|Lightness",
                                      21, 1, -1));
        SetControl(LayerControlIndex(n, kMix),
                   new AECustomFixSliderControl(LayerControlIndex(n, kMix), mix.c_str(), 0.0f,
                                                100.0f, 0.0f, 100.0f, 100.0f, 0, nullptr, nullptr,
                                                0, false));
        SetControl(LayerControlIndex(n, kEnd), new AEGroupEndControl(LayerControlIndex(n, kEnd)));
    }

    void InitHeightMapControls() {
        SetControl(kCtlUseMaps,
                   new AECheckboxControl(kCtlUseMaps, "Use Height Maps", "On", 1, -1, 0, 0));
        SetControl(kCtlMapsGroup, new AEGroupStartControl(kCtlMapsGroup, "Height Maps"));
        SetControl(kCtlMaskWithMaps, new AECheckboxControl(kCtlMaskWithMaps, 1,
                                                           "Mask with Height Maps", "On", 0, -1));
        // Sets only the slider's reach. Typed values may go to 30000 either way, so where the host
        // holds values to the slider a wider one is offered.
        const float range = ValuesLimitedToSliderRange() ? 300.0f : 100.0f;
        const char* amounts[kMaps] = {"Amount Map 1", "Amount Map 2", "Amount Map 3"};
        for (int k = 0; k < kMaps; ++k) {
            SetControl(MapControlIndex(k, kMapSource),
                       new AELayerControl(MapControlIndex(k, kMapSource), "Source", k == 0 ? -1 : 0,
                                          false));
            SetControl(MapControlIndex(k, kMapChannel),
                       new AEPopupControl(MapControlIndex(k, kMapChannel), 1, "Channel",
                                          "Luma|Alpha|Red|Green|Blue", 5, 1, -1));
            SetControl(MapControlIndex(k, kMapReference),
                       new AEPopupControl(MapControlIndex(k, kMapReference), 1,
                                          k == 0 ? "Reference " : "Reference", "Black|Gray|White",
                                          3, 1, -1));
            // The first map starts at an amount of 25, the others at 10.
            SetControl(MapControlIndex(k, kMapAmount),
                       new AECustomFixSliderControl(
                           MapControlIndex(k, kMapAmount), amounts[k], -30000.0f, 30000.0f, -range,
                           range, k == 0 ? 25.0f : 10.0f, 1, nullptr, nullptr, 0, false));
        }
        SetControl(kCtlMapsEnd, new AEGroupEndControl(kCtlMapsEnd));
    }

    PaintBlendLayerDataBlock ReadLayerParams(int n) {
        PaintBlendLayerDataBlock block;
        block.fOpacity = effectframe::FloatValue(*this, LayerControlIndex(n, kOpacity));
        block.fThickness = effectframe::FloatValue(*this, LayerControlIndex(n, kThickness));
        block.fSeparation = effectframe::FloatValue(*this, LayerControlIndex(n, kSeparation));
        // The popup's choice is cast straight to CompositeApplyMode, so the item order in
        // InitLayerControls has to follow that enum. It is then converted to the mode type the
        // block uses.
        block.fApplyMode = ConvertCompositeApplyMode(
            CompositeApplyMode(effectframe::Choice(*this, LayerControlIndex(n, kMode))));
        block.fApplyMix = effectframe::FloatValue(*this, LayerControlIndex(n, kMix));
        // Fixed, as the panel has no control for a second mode.
        block.fSecondApplyMode = ePixelApplyNormal;
        block.fLayerOn = Checked(LayerControlIndex(n, kOn)) ? 1 : 0;
        return block;
    }

    HeightMapDataBlock ReadHeightMapParams(int k) {
        HeightMapDataBlock block;
        const SInt32 channel = effectframe::Choice(*this, MapControlIndex(k, kMapChannel));
        const SInt32 reference = effectframe::Choice(*this, MapControlIndex(k, kMapReference));
        // Checked before indexing: a choice outside the table falls back to luma here and to black
        // for the reference below, so an odd stored value cannot read past the arrays.
        block.fChannel =
            channel >= 0 && channel < 5 ? kChannelCodes[channel] : UInt8(eHeightFromLuma);
        block.fReference = reference >= 0 && reference < 3 ? kReferenceCodes[reference]
                                                           : UInt8(eHeightBlackIsZero);
        // Still in slider units; Render applies the height factor afterwards, once it has tested
        // for 0.
        block.fAmount = effectframe::FloatValue(*this, MapControlIndex(k, kMapAmount));
        return block;
    }
};

} // namespace PaintBlendFilterNS

// Gives null if memory runs out, without throwing.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) PaintBlendFilterNS::PaintBlendFilter;
}

const SInt32 gPluginFilterID = 22;

ZKT_END_NAMESPACE
