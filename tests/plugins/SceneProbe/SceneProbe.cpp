// A plug-in built like a deliverable that renders a scene of up to three
// flat layers: its input and two layer parameters, each placed by its own
// move and turn about the vertical axis, with its opacity, transparency
// mode and composite mode, handed to the scene through the layer renderer;
// one white light and motion blur come from the scene's controls. The
// moves are followed at every time the renderer asks for, so motion blur
// sees the layers travel. With its sphere on, the input is wrapped round a
// sphere instead (Layer 3, when given, is its inner face's picture), with
// its radius, centre, turn, wrapping, face mode and inner opacity. The
// scene shadow (its intensity, colour, angles, softness and method) falls
// from the layers that cast it on those that receive it; with "Lights Cast
// Shadows" the light's shadows fall the same way, at its shadow strength
// and through its shadow-source blur; a shadow-only layer shows nothing.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "image/Matrix4.h"
#include "image/PixWorld.h"
#include "params/BaseKeyFrame.h"
#include "render/layers3d/DVE.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/ZSpaceSphereLayer.h"
#include "render/lighting/SceneLights.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kMemFull = -108;
constexpr int kLayers = 3;

// Per layer: move X, Y, Z, turn, opacity, transparency, composite.
enum LayerControl : SInt32 {
    kMoveX,
    kMoveY,
    kMoveZ,
    kTurn,
    kOpacity,
    kTransparency,
    kComposite,
    kCastsShadows,
    kReceivesShadows,
    kShadowOnly,
    kPerLayer
};

enum Control : SInt32 {
    kInput,
    kLayer2,
    kLayer3,
    kFirstLayerControl,
    kShutterAngle = kFirstLayerControl + kLayers * kPerLayer,
    kMotionBlur,
    kSmoothness,
    kAmbient,
    kLightIntensity,
    kLightHeight,
    kLightCone,
    kSphere,
    kSphereRadius,
    kSphereX,
    kSphereY,
    kSphereZ,
    kSphereTurn,
    kWrap,
    kInnerOpacity,
    kShadow,
    kShadowIntensity,
    kShadowElevation,
    kShadowDirection,
    kShadowSoftness,
    kShadowColour,
    kShadowMethod,
    kLightsCastShadows,
    kLightShadowStrength,
    kLightShadowBlur,
    kLightX,
    kControlCount
};

constexpr SInt32 LayerControlAt(int layer, LayerControl c) {
    return kFirstLayerControl + layer * kPerLayer + c;
}

class SceneProbeFilter;

// The key frame of the scene (layer -1) or of one layer: the controls at
// the key frame's time.
class ProbeKeyFrame : public BaseKeyFrame {
public:
    ProbeKeyFrame(SceneProbeFilter& filter, int layer, const Matrix4& rest, float time)
        : fFilter(filter), fLayer(layer), fRest(rest), fTime(time) {}
    ParameterValue GetParamValue(uint32_t id) override;
    void SetParamValue(uint32_t, ParameterValue) override {}
    void ResetParameters(float t) override { fTime = t; }
    void UpdateMatrix(Matrix4* m) override;
    float Slider(SInt32 c);
    SInt32 Popup(SInt32 c);

private:
    SceneProbeFilter& fFilter;
    int fLayer;
    Matrix4 fRest;
    float fTime;
};

class SceneProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Scene Probe"; }
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Scene Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E02; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(kInput, new AEInputLayerControl);
        SetControl(kLayer2, new AELayerControl(kLayer2, "Layer 2", 0, false));
        SetControl(kLayer3, new AELayerControl(kLayer3, "Layer 3", 0, false));
        const auto slider = [this](SInt32 c, const char* name, float lo, float hi, float def) {
            SetControl(c, new AECustomFixSliderControl(c, name, lo, hi, lo, hi, def, 2, nullptr,
                                                       nullptr, 0, false));
        };
        static const char* const kNames[kLayers][kPerLayer] = {
            {"Move X 1", "Move Y 1", "Move Z 1", "Turn 1", "Opacity 1", "Transparency 1",
             "Composite 1", "Casts Shadows 1", "Receives Shadows 1", "Shadow Only 1"},
            {"Move X 2", "Move Y 2", "Move Z 2", "Turn 2", "Opacity 2", "Transparency 2",
             "Composite 2", "Casts Shadows 2", "Receives Shadows 2", "Shadow Only 2"},
            {"Move X 3", "Move Y 3", "Move Z 3", "Turn 3", "Opacity 3", "Transparency 3",
             "Composite 3", "Casts Shadows 3", "Receives Shadows 3", "Shadow Only 3"}};
        for (int l = 0; l < kLayers; ++l) {
            slider(LayerControlAt(l, kMoveX), kNames[l][kMoveX], -1000, 1000, 0);
            slider(LayerControlAt(l, kMoveY), kNames[l][kMoveY], -1000, 1000, 0);
            slider(LayerControlAt(l, kMoveZ), kNames[l][kMoveZ], -1000, 1000, 0);
            slider(LayerControlAt(l, kTurn), kNames[l][kTurn], -180, 180, 0);
            slider(LayerControlAt(l, kOpacity), kNames[l][kOpacity], 0, 100, 100);
            const SInt32 t = LayerControlAt(l, kTransparency);
            SetControl(
                t, new AEPopupControl(t, kNames[l][kTransparency], "Guess|Opaque", 2, 1, 0, false));
            const SInt32 m = LayerControlAt(l, kComposite);
            SetControl(m,
                       new AEPopupControl(m, kNames[l][kComposite],
                                          "Normal|Lighten|Darken|Multiply|Screen", 5, 1, 0, false));
            for (LayerControl k : {kCastsShadows, kReceivesShadows, kShadowOnly}) {
                const SInt32 b = LayerControlAt(l, k);
                SetControl(b, new AECheckboxControl(b, kNames[l][k], "On", 0, 0, 0, 0));
            }
        }
        slider(kShutterAngle, "Shutter Angle", 0, 720, 0);
        SetControl(kMotionBlur,
                   new AECheckboxControl(kMotionBlur, "Motion Blur", "On", 0, 0, 0, 0));
        SetControl(kSmoothness,
                   new AEPopupControl(kSmoothness, "Smoothness", "Rough|Medium|Smooth|Smoothest", 4,
                                      1, 0, false));
        slider(kAmbient, "Ambient", 0, 100, 100);
        slider(kLightIntensity, "Light Intensity", 0, 200, 0);
        slider(kLightHeight, "Light Height", 0, 4, 1);
        slider(kLightCone, "Light Cone", 0, 180, 0);
        SetControl(kSphere, new AEPopupControl(kSphere, "Sphere", "Off|Front|Back|Front and Back",
                                               4, 1, 0, false));
        slider(kSphereRadius, "Sphere Radius", 0, 1000, 4);
        slider(kSphereX, "Sphere X", -1000, 1000, 0);
        slider(kSphereY, "Sphere Y", -1000, 1000, 0);
        slider(kSphereZ, "Sphere Z", -1000, 1000, 0);
        slider(kSphereTurn, "Sphere Turn", -180, 180, 0);
        SetControl(kWrap,
                   new AEPopupControl(kWrap, "Wrap",
                                      "Around|One Way Repeat|Back and Forth Repeat|Front|Tile", 5,
                                      1, 0, false));
        slider(kInnerOpacity, "Inner Opacity", 0, 100, 100);
        SetControl(kShadow, new AECheckboxControl(kShadow, "Shadow", "On", 0, 0, 0, 0));
        slider(kShadowIntensity, "Shadow Intensity", 0, 100, 100);
        slider(kShadowElevation, "Shadow Elevation", -90, 90, 90);
        slider(kShadowDirection, "Shadow Direction", -180, 180, 0);
        slider(kShadowSoftness, "Shadow Softness", 0, 100, 0);
        auto* colour = new AEColorControl(kShadowColour, "Shadow Colour", 17);
        colour->SetDefault(Pix32(255, 0, 0, 0));
        SetControl(kShadowColour, colour);
        SetControl(kShadowMethod,
                   new AEPopupControl(kShadowMethod, "Shadow Method",
                                      "Faster # 1|Faster # 2|Better", 3, 1, 0, false));
        SetControl(
            kLightsCastShadows,
            new AECheckboxControl(kLightsCastShadows, "Lights Cast Shadows", "On", 0, 0, 0, 0));
        slider(kLightShadowStrength, "Light Shadow Strength", 0, 100, 100);
        slider(kLightShadowBlur, "Light Shadow Blur", 0, 100, 0);
        slider(kLightX, "Light X", 0, 1, 0.5f);
    }

    // The sphere at a time: centred on the frame's middle plus its move,
    // seen from twice the frame's width like the flat layers, the texture
    // once round it.
    SphereDistortionData Sphere(float t, const ShortRect& box, const PixWorld& texture) {
        typedef SphereDistortionData D;
        ProbeKeyFrame key(*this, 0, Matrix4(), t);
        const float w = float(box.Width()), h = float(box.Height());
        SphereDistortionData s;
        s.SetFloat(D::kWrapFraction, 1);
        s.SetWrapping(ShapeWrapping(Popup(kWrap) - 1));
        s.SetFloat(D::kCropLeft, 0);
        s.SetFloat(D::kCropTop, 0);
        s.SetFloat(D::kCropRight, float(texture.Width()));
        s.SetFloat(D::kCropBottom, float(texture.Height()));
        s.SetFloat(D::kOpacity, 256);
        s.SetFloat(D::kOuterOpacity, key.Slider(LayerControlAt(0, kOpacity)) * 2.56f);
        s.SetFloat(D::kInnerOpacity, key.Slider(kInnerOpacity) * 2.56f);
        s.SetFaceMode(RenderFace(Popup(kSphere) - 2));
        const Vector3 camera(w / 2, h / 2, -2 * w);
        const Vector3 centre(w / 2 + key.Slider(kSphereX), h / 2 + key.Slider(kSphereY),
                             key.Slider(kSphereZ));
        const float radius = key.Slider(kSphereRadius);
        const float dx = centre.x - camera.x, dy = centre.y - camera.y, dz = centre.z - camera.z;
        s.SetFloat(D::kCameraDistance, std::sqrt(dx * dx + dy * dy + dz * dz));
        s.SetVector(D::kCameraPosition, camera);
        s.SetVector(D::kCentre, centre);
        s.SetFloat(D::kRadius, radius);
        s.SetFloat(D::kDiscRadius, radius);
        s.SetFloat(D::kRowsPerRadian, float(texture.Height()) / 3.14159265f);
        s.SetFloat(D::kColumnsPerRadian, float(texture.Width()) / 6.28318531f);
        s.matrix = Matrix4(GetHost(), 0, key.Slider(kSphereTurn), 0, box);
        return s;
    }

    void AddSphere(MultiPlane& scene, PixWorld& outer, PixWorld& inner, const ShortRect& box,
                   float t0) {
        SphereDistortionData sphere = Sphere(t0, box, outer);
        ZSpaceLayerData data;
        scene.ExtractLightData(data, -1);
        long index[kZSpaceLightCount] = {0, 1, 2};
        data.lightCount =
            SInt32(RemoveUnusedLights(data.spotLights, data.lightApply, data.findEdges, index));
        for (int i = 0; i < kZSpaceLightCount; ++i)
            data.lightIndex[i] = SInt32(index[i]);
        data.fOpacity = 256;
        data.fCastsShadows = GetControl(LayerControlAt(0, kCastsShadows))->GetBooleanValue();
        ZSpaceSphereLayer* layer = scene.AddSphereLayer(outer, inner, &sphere, &data, false);
        if (GetControl(LayerControlAt(0, kShadowOnly))->GetBooleanValue()) {
            layer->fShadowOnly = true;
            if (layer->GetBackTwin() != nullptr)
                layer->GetBackTwin()->fShadowOnly = true;
        }
        if (!scene.HasMotionBlur())
            return;
        const SInt32 n = scene.GetNumSnapShots();
        for (SInt32 i = 0; i < n; ++i) {
            SphereDistortionData at = Sphere(
                std::min(1.0f, t0 + float(i) * scene.GetShutterTime() / float(n)), box, outer);
            layer->SetSphereSnapShot(&at, &data, i, false, false);
        }
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        try {
            Host* host = GetHost();
            const ShortRect box = destination.Box();
            destination.Fill(EnginePixel(Pix32(0, 0, 0, 0)));
            const float t0 = host->GetTime();
            ProbeKeyFrame sceneKey(*this, -1, Matrix4(), t0);
            MultiPlane scene(host, &destination, sceneKey);
            if (scene.HasMotionBlur()) {
                // The layer array and the snapshot records come first: each
                // layer added then takes its own snapshots.
                scene.SetMotionBlur(Popup(kSmoothness));
                const SInt32 n = scene.GetNumSnapShots();
                for (SInt32 i = 0; i < n; ++i) {
                    sceneKey.ResetParameters(
                        std::min(1.0f, t0 + float(i) * scene.GetShutterTime() / float(n)));
                    scene.SetSnapShotData(i, sceneKey);
                }
                sceneKey.ResetParameters(t0);
            }
            ShellLayer second(this, kLayer2, SInt16(source.Height()), SInt16(source.Width()));
            ShellLayer third(this, kLayer3, SInt16(source.Height()), SInt16(source.Width()));
            PixWorld* layers[kLayers] = {&source,
                                         second.IsCheckedOut() ? &second.GetPixWorld() : nullptr,
                                         third.IsCheckedOut() ? &third.GetPixWorld() : nullptr};
            const bool sphere = Popup(kSphere) > 1;
            if (sphere)
                AddSphere(scene, source, layers[2] != nullptr ? *layers[2] : source, box, t0);
            for (int l = 0; l < kLayers; ++l) {
                if (layers[l] == nullptr || !layers[l]->Valid() || (sphere && l != 1))
                    continue;
                // Each layer seen straight on from twice the width, turned
                // about its vertical axis; the move is added for each time.
                const float turn =
                    static_cast<AEFixSliderControl*>(GetControl(LayerControlAt(l, kTurn)))
                        ->GetValueAtTime(Seconds(t0));
                const Matrix4 rest(nullptr, 0, turn, 0, box, 0, 0, 0, false);
                ProbeKeyFrame key(*this, l, rest, t0);
                Matrix4 matrix(rest);
                key.UpdateMatrix(&matrix);
                DVE dve(host, key, matrix, destination, false);
                const bool opaque = key.Popup(LayerControlAt(l, kTransparency)) == 2;
                const SInt32 before = scene.GetLayerCount();
                dve.AddLayerToMultiPlane(scene, *layers[l], destination, opaque, eFaceFlipNone,
                                         scene.HasMotionBlur());
                // No renderer of the system draws a layer as its shadow
                // alone; the probe marks the layer it added.
                if (scene.GetLayerCount() > before &&
                    GetControl(LayerControlAt(l, kShadowOnly))->GetBooleanValue()) {
                    ZSpaceLayer* added = scene.GetAddedLayer(scene.GetLayerCount() - 1);
                    if (added != nullptr)
                        added->fShadowOnly = true;
                }
            }
            scene.Process();
        } catch (const LException& e) {
            return e.GetErrorCode();
        } catch (const std::bad_alloc&) {
            return kMemFull;
        }
        return 0;
    }

    SInt32 Popup(SInt32 c) { return GetControl(c)->GetLongValue(); }

    // A time of the clip (0..1) in seconds.
    float Seconds(float t) {
        const PF_InData* in = GetInData();
        if (in == nullptr || in->time_scale == 0)
            return 0.0f;
        return float(double(t) * double(in->total_time) / double(in->time_scale));
    }
};

float ProbeKeyFrame::Slider(SInt32 c) {
    auto* control = static_cast<AEFixSliderControl*>(fFilter.GetControl(c));
    return control->GetValueAtTime(fFilter.Seconds(fTime));
}

SInt32 ProbeKeyFrame::Popup(SInt32 c) {
    return fFilter.Popup(c);
}

ParameterValue ProbeKeyFrame::GetParamValue(uint32_t id) {
    const int l = std::max(fLayer, 0);
    switch (id) {
    case 1: // the scale
    case 2:
    case 703: // the composite's mix
        return ParameterValue(100.0f);
    case 3:
        return ParameterValue(fLayer < 0 ? 100.0f : Slider(LayerControlAt(l, kOpacity)));
    case 2105: // the layer casts and receives the scene shadow
        return ParameterValue(
            UInt32(fLayer >= 0 &&
                   fFilter.GetControl(LayerControlAt(l, kCastsShadows))->GetBooleanValue()));
    case 2097:
        return ParameterValue(
            UInt32(fLayer >= 0 &&
                   fFilter.GetControl(LayerControlAt(l, kReceivesShadows))->GetBooleanValue()));
    case 2094: // the scene shadow, black
        return ParameterValue(UInt32(fFilter.GetControl(kShadow)->GetBooleanValue()));
    case 14:
        return ParameterValue(Slider(kShadowIntensity));
    case 562:
        return ParameterValue(Slider(kShadowElevation));
    case 561:
        return ParameterValue(Slider(kShadowDirection));
    case 567:
        return ParameterValue(Slider(kShadowSoftness));
    case 17:
        return ParameterValue(
            static_cast<AEColorControl*>(fFilter.GetControl(kShadowColour))->GetPix32Value());
    case 2104: // the soft light's shape
        return ParameterValue(UInt32(Popup(kShadowMethod) - 1));
    case 2130:
        return ParameterValue(UInt32(fFilter.GetControl(kLightsCastShadows)->GetBooleanValue()));
    case 717: // the first light's shadow strength and shadow-source blur
        return ParameterValue(Slider(kLightShadowStrength));
    case 723:
        return ParameterValue(Slider(kLightShadowBlur));
    case 2122: // the composite mode
        return ParameterValue(UInt32(fLayer < 0 ? 0 : Popup(LayerControlAt(l, kComposite)) - 1));
    case 53:
    case 713: // the layer's ambient light, the first light's ambient
        return ParameterValue(Slider(kAmbient));
    case 283:
        return ParameterValue(Slider(kShutterAngle));
    case 2055:
        return ParameterValue(UInt32(fFilter.GetControl(kMotionBlur)->GetBooleanValue()));
    case 2059:
        return ParameterValue(UInt32(Popup(kSmoothness) - 1));
    case 457: // the first light above its point of the middle row, aimed at the centre
        return ParameterValue(Slider(kLightX));
    case 458:
    case 460:
    case 461:
        return ParameterValue(0.5f);
    case 459:
        return ParameterValue(Slider(kLightHeight));
    case 463:
        return ParameterValue(Slider(kLightCone));
    case 464:
        return ParameterValue(Slider(kLightIntensity));
    case 456: // the light at full mix
        return ParameterValue(100.0f);
    case 466:
        return ParameterValue(Pix32(255, 255, 255, 255));
    case 2084: // a cone makes the light a spot
        return ParameterValue(UInt32(Slider(kLightCone) > 0 ? 1 : 0));
    case 2091: // the first light is on
    case 2124: // and reaches every layer
    case 2125:
    case 2126:
        return ParameterValue(1u);
    default:
        return ParameterValue(0u);
    }
}

void ProbeKeyFrame::UpdateMatrix(Matrix4* m) {
    if (fLayer < 0)
        return;
    const Vector2 centring = m->GetCenterOffset();
    *m = fRest;
    float move[4][4] = {{1, 0, 0, 0},
                        {0, 1, 0, 0},
                        {0, 0, 1, 0},
                        {Slider(LayerControlAt(fLayer, kMoveX)),
                         Slider(LayerControlAt(fLayer, kMoveY)),
                         Slider(LayerControlAt(fLayer, kMoveZ)), 1}};
    m->CancatenateMatrixToWorld(move);
    m->SetCenterOffset(centring);
}

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) SceneProbeFilter;
}

const SInt32 gPluginFilterID = 9977;

ZKT_END_NAMESPACE
