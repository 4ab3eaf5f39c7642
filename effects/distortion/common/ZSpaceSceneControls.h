// The scene's controls where the Z Space effects hold them alike. Every list
// opens with the view and the container's rows from "Lock Scale" to
// "Rotate"; Z Space I and II go on with the container's pivot and motion
// blur and put the scene's shadows at 19, Z Space III its shadows at 14.
#pragma once

#include "shell/ZSpaceFilterBase.h"

ZKT_BEGIN_NAMESPACE

namespace zspacescene {

enum : SInt32 {
    kCtlView = ZSpaceFilterBase::kViewControl,
    kCtlContainerLockScale = 4,
    kCtlContainerScaleX = 5,
    kCtlContainerScaleY = 6,
    kCtlContainerPosition = 7,
    kCtlContainerPositionZ = 8,
    kCtlContainerTumble = 9,
    kCtlContainerSpin = 10,
    kCtlContainerRotate = 11
};

// Z Space I and II: the container's pivot and motion blur after its rows,
// then the scene's shadows.
namespace withblur {
enum : SInt32 {
    kCtlContainerLockPivot = 12,
    kCtlContainerPivot = 13,
    kCtlContainerPivotZ = 14,
    kCtlMotionBlur = 15,
    kCtlShutterAngle = 16,
    kCtlShadows = 19,
    kCtlShadowIntensity = 20,
    kCtlShadowColor = 21,
    kCtlShadowElevation = 22,
    kCtlShadowDirection = 23,
    kCtlShadowSoftness = 24
};
} // namespace withblur

} // namespace zspacescene

ZKT_END_NAMESPACE
