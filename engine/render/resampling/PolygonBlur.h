// Draws a rectangular region of a source image into a destination as a
// quadrilateral. This build renders single 2D snapshots: rectangles (also
// rotated or quarter-turned) without motion blur, lights or a camera;
// perspective and motion-blurred renders draw nothing and answer false.
#pragma once

#include "DistortionData.h"
#include "image/PixWorld.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class PolygonMatrix;
class ResampleProcess;

class PolygonBlur : public HostDependent {
public:
    static constexpr SInt32 kMaxSnapShots = 16;

    PolygonBlur(Host* host, const PixWorld& destination, const PixWorld** lightWorlds,
                DistortionData& data, bool initialise, bool skipCameraTest);
    ~PolygonBlur() override;
    PolygonBlur(const PolygonBlur&) = delete;
    PolygonBlur& operator=(const PolygonBlur&) = delete;

    // Draws the source; true when the first band stopped on a user abort,
    // false when it finished or nothing was drawn.
    bool Render(const PixWorld& source);

    SInt32 GetNumSnapShots() const { return fNumSnapShots; }
    SInt32 GetBinarySplit() const { return fBinarySplit; }
    MotionBlurResampleType GetMotionBlurResampleType() const { return fMotionBlurResampleType; }
    const Vector2* GetShutterOpenPoly() const { return fShutterOpenPoly; }
    const PixWorld* GetResamplePixMap() const { return fResamplePixMap; }
    bool GetDoMotionBlur() const { return fDoMotionBlur; }
    const Vector2* GetSourceRect() const { return fSourceRect; }
    const FloatRect& GetCropRect() const { return fCropRect; }
    const QuadriLateral* GetPolygonArray() const { return fPolygons; }
    bool Is2D() const { return fIs2D; }
    const DistortionData& GetDistortionData() const { return fDistortionData; }
    UInt8 GetLayerTransparency() const { return fDistortionData.layerTransparency; }

protected:
    void Init(const Vector2* sourceRect, const PixWorld& destination, bool skipCameraTest);
    void Init1(const Vector2* sourceRect, const PixWorld& destination);
    void Init2(const PixWorld& destination);
    bool RenderRectangles(const PixWorld& source);

private:
    SInt32 fNumSnapShots = 1;
    SInt32 fBinarySplit = 0;
    MotionBlurResampleType fMotionBlurResampleType = 0;
    const Vector2* fShutterOpenPoly = nullptr;
    const PixWorld* fResamplePixMap = nullptr;
    const PixWorld* fDestinationWorld = nullptr;
    bool fAllow2D = true;
    bool fDoMotionBlur = false;
    Vector2 fSourceRect[4];
    FloatRect fCropRect;
    QuadriLateral fPolygons[kMaxSnapShots];
    bool fPerSnapshotPolygons = false;
    bool fValid = false;
    SInt32 fLightCount = 0;
    const PixWorld** fLightWorlds = nullptr;
    bool fIs2D = false;
    DistortionData fDistortionData;
};

ZKT_END_NAMESPACE
