// "ZKT Z Space II": five flat planes and a background placed in one 3D
// scene, each free, in a common container or tied to the first plane,
// casting shadows on one another and blurred along their motion.
#pragma once

#include "distortion/common/ZSpaceSceneControls.h"
#include "shell/ZSpaceFilterBase.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class KeyFrame;
class Matrix4;

namespace ZSpaceFilter2NS {

constexpr SInt32 kFilterID = 40;
constexpr SInt16 kControlCount = 118;
constexpr SInt16 kBannerPicture = 5119;

// The scene's own controls.
using namespace zspacescene;
using namespace zspacescene::withblur;

// One layer's controls by role; -1 where the layer has none. The single
// "Scale" of the smaller groups stands in both scale rows.
struct LayerControls {
    SInt32 layer, link, lockScale, scaleX, scaleY, opacity, position, positionZ, tumble, spin,
        rotate, lockPivot, pivot, pivotZ, shadows, cropTopLeft, cropBottomRight;
};
// Plane 1 to Plane 5, then the background.
extern const LayerControls kLayerControls[6];

// The persistent number of a control index; 0 outside the controls.
SInt32 ControlID(SInt16 index);
// The animatable numeric controls' numbers, ended by -1.
extern const SInt32 kCheckOutControls[61];

class ZSpaceFilter2 : public ZSpaceFilterBase {
public:
    ZSpaceFilter2() : ZSpaceFilterBase(6, 5, 0, 0, 2, 999) {}

    const char* GetFilterName() const override { return kStrZSpaceII; }
    const char* GetPresetMatchName() const override { return kStrZSpaceII; }
    SInt16 GetNumberOfParams() const override { return kControlCount; }
    SInt32 About(char* text) const override;
    UInt32 GetMyVersion() const override;
    SInt32 GetMyOutFlags() const override { return 2; }
    void InitParamObjects() override;
    SInt32 HandleUserChangedSupervisorParameter() override { return 0; }
    SInt32 MapControlID(SInt16 index) override { return ControlID(index); }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }
    UInt32 GetNumberAltLayersinAVX() const override { return 5; }

    long GetLinkControl(long layer) override { return kLayerControls[layer].link; }
    long GetLayerControl(long layer) override { return kLayerControls[layer].layer; }
    long GetFacesControl(long) override { return 0; }
    long GetMotionBlurLevel() override;
    float GetShutterAngle() override;

    void SetupSceneKeyFrame(KeyFrame& keyFrame, float time) override;
    void SetupLayerMatrix(KeyFrame& sceneKeyFrame, Matrix4& matrix, long layer, bool isBackground,
                          bool isSphere, float time) override;
    void SetupLayerKeyFrame(long layer, bool isBackground, bool isSphere, float time) override;

private:
    void InitContainerControls();
    void InitMotionBlurControls();
    void InitShadowControls();
    void InitPlane1Controls();
    void InitPlane2Controls();
    void InitPlane3Controls();
    void InitPlane4Controls();
    void InitPlane5Controls();
    void InitBackgroundControls();
    // A layer's rows from its layer control to its group end; the rows the
    // layer has none of (-1 in its table) are left out.
    void InitLayerGroup(long layer, const std::string& name, SInt32 defaultLayer,
                        const char* linkName, const char* linkItems, SInt16 linkCount,
                        SInt32 linkDefault);
};

} // namespace ZSpaceFilter2NS

ZKT_END_NAMESPACE
