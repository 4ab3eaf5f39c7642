// The Z Space render: every drawn layer of the effect into one 3D scene,
// placed by the effect's key frames and transform, with the scene's own
// snapshots when it blurs motion, then the scene drawn into the output.
#include "ZSpaceFilterBase.h"

#include "AEHost.h"
#include "ShellLayer.h"
#include "controls/AEStandardControls.h"
#include "image/Matrix4.h"
#include "params/KeyFrame.h"
#include "platform/HostKinds.h"
#include "render/layers3d/DVE.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/SphereRenderer.h"
#include "render/layers3d/ZSpaceLayer.h"

#include <algorithm>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// The 0-based choice of a popup; 0 for a control that is none.
long PopupChoice(FilterShell& shell, long control) {
    auto* popup = dynamic_cast<AEPopupControl*>(shell.GetControl(SInt32(control)));
    return popup ? long(popup->GetChoice()) : 0;
}

} // namespace

SInt32 ZSpaceFilterBase::Render(PixWorld&, PixWorld& destination) {
    // The layer images and key frames live for this call alone: released on
    // every way out, also when a step throws (the entry frame turns the
    // exception into the call's status).
    struct LayerObjects {
        ZSpaceFilterBase& base;
        ~LayerObjects() { base.ReleaseLayerObjects(); }
    };

    mDestination = &destination;
    const UInt32 timeScale = GetTimeScale();
    const float t = timeScale != 0 ? float(GetTickCount()) / float(timeScale) : 0.0f;
    mCurrentTime = t;
    Host* host = GetHost();

    KeyFrame sceneKeyFrame(host);
    ReleaseLayerObjects();
    const LayerObjects release{*this};
    const size_t count = mLayerOn.size();
    for (size_t i = 0; i < count; ++i)
        mLayerKeyFrames[i] = new KeyFrame(host);
    SetupSceneKeyFrame(sceneKeyFrame, t);

    const long view = PopupChoice(*this, kViewControl);
    std::vector<short> viewFlag(count);
    for (size_t i = 0; i < count; ++i)
        viewFlag[i] = view == 0 || long(i) + 1 == view ? 1 : 0;
    std::vector<SInt32> sceneIndex(count, -1);

    // A sphere renderer may keep a resampled back picture that the scene
    // reads when it draws, so the renderers outlive the scene.
    std::vector<std::unique_ptr<SphereRenderer>> sphereRenderers;
    MultiPlane scene(host, &destination, sceneKeyFrame);

    for (size_t i = 0; i < count; ++i) {
        mLayerImages[i] = nullptr;
        const long linkControl = GetLinkControl(long(i));
        const long selection = linkControl > 0 ? PopupChoice(*this, linkControl) : 0;
        // A plane's or sphere's popup starts at Free, a background's at
        // Background.
        mLinkMode[i] = UInt8(IsBackgroundLayer(long(i)) ? selection : selection + 1);
        mLayerOn[i] = viewFlag[i];
    }

    Matrix4 matrix(host);
    std::vector<long> faces(count, 0);
    std::vector<short> sphereAdded(count, 0);

    bool anyAdded = false;
    for (size_t i = 0; i < count; ++i) {
        const long layer = long(i);
        if (mLayerOn[i] == 1) {
            mLayerImages[i] = new ShellLayer(this, SInt32(GetLayerControl(layer)), 0, 0);
            if (GetErrorStatus() != 0)
                return GetErrorStatus();
            ShellLayer& image = *mLayerImages[i];
            if (image.IsCheckedOut()) {
                const bool isSphere = IsSphereLayer(layer);
                SetupLayerMatrix(sceneKeyFrame, matrix, layer, IsBackgroundLayer(layer), isSphere,
                                 t);
                // Only a layer that grew the scene has a scene layer of its
                // own: an invisible one adds nothing.
                const SInt32 before = scene.GetLayerCount();
                if (isSphere) {
                    auto renderer = std::make_unique<SphereRenderer>(
                        host, *mLayerKeyFrames[i], matrix, destination,
                        PopupChoice(*this, GetFacesControl(layer - mFirstSphere)));
                    renderer->AddSphereToMultiPlane(scene, image.GetPixWorld(), image.GetPixWorld(),
                                                    destination);
                    faces[i] = renderer->GetFaces();
                    sphereAdded[i] =
                        renderer->IsVisible() && scene.GetLayerCount() > before ? 1 : 0;
                    sphereRenderers.push_back(std::move(renderer));
                } else {
                    // The layer renderer moves the key frame it reads back
                    // to the host's time, which empties it; the layer's own
                    // key frame stays filled for the layers linked to it.
                    KeyFrame added(*mLayerKeyFrames[i]);
                    DVE dve(host, added, matrix, destination, false);
                    dve.AddLayerToMultiPlane(scene, image.GetPixWorld(), destination, false,
                                             eFaceFlipNone, false);
                }
                if (scene.GetLayerCount() > before) {
                    sceneIndex[i] = before;
                    anyAdded = true;
                }
            } else {
                mLayerOn[i] = 0;
            }
        }
        // Layers linked to the first layer read its key frame.
        if (i == 0 && mLayerOn[0] == 0)
            SetupLayerKeyFrame(0, false, false, t);
    }

    if (!anyAdded || scene.GetLayerCount() == 0)
        return 0;

    if (const long level = GetMotionBlurLevel(); level != 0)
        scene.SetMotionBlur(SInt32(level));

    float angle = GetShutterAngle();
    if (xIsRunningAVX)
        angle *= 2.0f;
    const float span =
        timeScale != 0
            ? float(double(GetLocalTimeStep()) * double(angle) / (double(timeScale) * 360.0))
            : 0.0f;

    if (scene.HasMotionBlur()) {
        // Every scene layer keeps a fixed number of snapshot records.
        const SInt32 n =
            std::min<SInt32>(scene.GetNumSnapShots(), SInt32(ZSpaceLayer::kMaxSnapShots));
        for (SInt32 s = 0; s < n; ++s) {
            const float ts = t + float(s) * span / float(n);
            KeyFrame snapshotKeyFrame(host);
            SetupSceneKeyFrame(snapshotKeyFrame, ts);
            scene.SetSnapShotData(s, snapshotKeyFrame);
            for (size_t i = 0; i < count; ++i) {
                const long layer = long(i);
                if (mLayerOn[i] != 1) {
                    if (i == 0)
                        SetupLayerKeyFrame(0, false, false, ts);
                    continue;
                }
                const bool isSphere = IsSphereLayer(layer);
                SetupLayerMatrix(snapshotKeyFrame, matrix, layer, IsBackgroundLayer(layer),
                                 isSphere, ts);
                const PixWorld& image = mLayerImages[i]->GetPixWorld();
                if (isSphere) {
                    ZSpaceLayer* added = sphereAdded[i] ? scene.GetLayer(sceneIndex[i]) : nullptr;
                    if (added != nullptr) {
                        SphereRenderer renderer(host, *mLayerKeyFrames[i], matrix, destination,
                                                faces[i]);
                        renderer.AddSphereSnapShot(image, destination, added, s);
                    }
                } else if (sceneIndex[i] >= 0) {
                    DVE dve(host, *mLayerKeyFrames[i], matrix, destination, false);
                    dve.AddMBSnapshotMultiPlane(scene, image, destination, false, sceneIndex[i], s);
                }
                if (GetErrorStatus() != 0)
                    return GetErrorStatus();
            }
        }
    }

    if (GetErrorStatus() != 0)
        return GetErrorStatus();
    scene.Process();
    return 0;
}

ZKT_END_NAMESPACE
