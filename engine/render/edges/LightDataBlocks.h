// The records of the lighting code that edge lighting fills and the spot
// lights read: how one light is applied, and where one light stands. Both
// are plain values: every field starts at zero (colours opaque black) and
// the implicit copies copy every field.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "image/FilterUtil.h"
#include "image/PixelApplyMode.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// How a gel or matte shapes a light.
enum LightGelMode : SInt32 {
    kLightGelNone = 0,
    kLightGelGel = 1,
    kLightGelMatte = 2,
    kLightGelLumaGel = 3,
    kLightGelLumaMatte = 4
};

struct LightApplyDataBlock {
    SInt32 reserved0 = 0, reserved1 = 0; // not read by the lights
    EnginePixel color{};                 // opaque black
    float ambient = 0;                   // per cent; 100 leaves the unlit area as it is
    float lightIntensity = 0;            // 0..256 for 0..100 per cent
    PixelApplyMode applyMode = ePixelApplyNormal;
    float applyMix = 0;    // 0..256
    UInt8 alphaOutput = 0; // the light writes its level into alpha
    LightGelMode gelMode = kLightGelNone;
    float ambientFollow = 0; // per cent the ambient level follows the light
    UInt8 viewEdgesOnly = 0; // only the edges map is rendered
    float specularIntensity = 0;
    float specularFalloff = 0; // the specular power's exponent
    // 3D lights: other layers may shadow this light on the layer; the light
    // rays: an opaque light.
    UInt8 flag = 0;
    SInt32 shadowStrength = 0; // 0..256: a full shadow's darkness (256 black)
};

struct SpotLightDataBlock {
    SInt32 reserved0 = 0, reserved1 = 0; // not read by the lights
    float targetRow = 0, targetCol = 0;  // pixels: where the light aims
    float sourceRow = 0, sourceCol = 0;  // pixels: the light in the image plane
    float sourceHeight = 0;              // pixels above the image plane
    UInt8 lightType = 0;                 // 0 diffuse-specular, 1 spot light, 2 zorov evazu
    float coneAngle = 0;                 // degrees, the full cone
    float centerFalloff = 0;             // fraction; negative for a ring
    float edgeFalloff = 0;               // fraction
    FilterQuality gelQuality = kFilterQualityNone;
    float endKnot = 0;        // the falloff spline's last knot
    UInt8 perspectiveGel = 0; // the gel column follows the true 3D angle
    UInt8 spare0 = 0;
    UInt8 deferredSetup = 0; // a derived 3D light completes the set-up
    UInt8 spare1 = 0;
    float cameraCol = 0, cameraRow = 0, cameraHeight = 0; // pixels
    UInt8 pointAtSource = 0;
    float layerValue = 0; // cleared by the 3D layer compositor
    float sweepAngle = 0; // degrees
    float sweepWidth = 0;
    SInt32 auxValue = 0;
    UInt8 layerFlag = 0; // set by the 3D layer compositor
};

ZKT_END_NAMESPACE
