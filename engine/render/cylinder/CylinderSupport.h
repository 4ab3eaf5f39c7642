// The per-frame state of the cylinder renderer: the normalised inputs, the
// cylinder's centre, the distortion map that the geometry pass fills and the
// resample pass reads, an intermediate image when the result is rotated,
// fixed-point copies of what the per-pixel code uses, per-column tables and
// the lights. Line routines may run for different map lines at once.
#pragma once

#include "UntumbleColumn.h"

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/FilterUtil.h"
#include "jobs/HostDependent.h"
#include "render/layers3d/CylinderLight.h"
#include "render/resampling/CurvyZSpaceResample.h"
#include "render/resampling/DistortionMap.h"
#include "render/resampling/LineLighter.h"

#include <cstddef>
#include <memory>

ZKT_BEGIN_NAMESPACE

class PixWorld;
class XGWorld;

class CylinderSupport : public HostDependent {
public:
    // Angles in degrees (a NaN counts as 0), scales 1 = 100 %, light amounts
    // in per cent, crop edges in source pixels. faces: 0 front, 1 back.
    CylinderSupport(Host* host, FilterUtil* filterUtil, const ShortPoint* frameMiddle,
                    bool bestQuality, const XGWorld* source, const XGWorld* dest, long wrapStyle,
                    float tumble, float spin, float scaleX, float scaleY, float perspective,
                    float wrapFraction, bool horizontalAxis, long faces, float axialOffset,
                    float ambient, float diffuse, float specular, Pix32 lightColor, float lightX,
                    float lightY, float lightZ, float lightFalloff, SpecularApplyMode specularApply,
                    bool tumbleEnabled, float centerOffsetX, float centerOffsetY,
                    FilterQuality quality, float cropLeft, float cropTop, float cropRight,
                    float cropBottom, bool composite, UInt16 opacity, float rotate);
    ~CylinderSupport() override;
    CylinderSupport(const CylinderSupport&) = delete;
    CylinderSupport& operator=(const CylinderSupport&) = delete;

    // Radius, eye and the tables; constantsOnly stops before the per-column
    // tables. A radius beyond 24.8 leaves the support not valid.
    void SetupProjection(bool constantsOnly);
    void SetupLights();
    // Spans and silhouette edges of every map line of a tumbled cylinder.
    void MakeTumbleBounds();
    long MakeTumbleLine(long line, bool doingMP);
    void MakeUntumbleColumns();
    void MakeUntumbleLine(long line, bool doingMP);

    void SetTumbleSourcePoint(Fixed24Point* out, SInt32 axial, SInt32 angle,
                              Fixed24Point3 point) const;
    SInt32 TumbleSourceH(SInt32* out, SInt32 angle, const Fixed24Point3* point) const;
    SInt32 UntumbleSourceH(SInt32* out, SInt32 angle, SInt32 depth) const;

    bool Valid() const { return fValid; }
    bool Aborted() const { return fAborted; }
    const LongPoint& GetCenter() const { return fCenter; }
    const LongPoint& GetTempOrigin() const { return fTempOrigin; }
    PixWorld* GetTempPixWorld() const { return fTempPixWorld.get(); }
    float GetNudgeX() const { return fNudgeX; }
    float GetNudgeY() const { return fNudgeY; }
    bool NeedsNudge() const { return fNeedsNudge; }
    FixedDistortionMap* GetMap() const { return fMap.get(); }
    bool ColumnsVisible() const { return fColumnsVisible; }

    // What the band passes read.
    float GetTumble() const { return fTumble; }
    long MapHeight() const { return fMapHeight; }
    bool BestQuality() const { return fBestQuality; }
    bool Composites() const { return fComposite; }
    UInt16 Opacity() const { return fOpacity; }
    bool Lit() const { return fLit; }
    const LineLighter* GetLineLighter() const { return fLineLighter.get(); }
    FilterUtil* GetFilterUtil() const { return fFilterUtil; }
    const XGWorld* GetSource() const { return fSource; }
    long DestWidth() const { return fDestWidth; }
    ResampleWrapMode WrapMode() const { return fWrapMode; }
    ResampleValidityTest ValidityTest() const { return fValidityTest; }
    // The whole-pixel source rectangle.
    FloatRect SourceRect() const {
        return FloatRect(float(fCropBoxLeft), float(fCropBoxTop), float(fCropBoxRight),
                         float(fCropBoxBottom));
    }

    // The resample pass from the source into destination; nothing after an
    // abort.
    void Resample(const PixWorld& destination);
    // Transparent pixels, or none when compositing.
    void ClearPixels(EnginePixel* pixels, long count) const;
    // The light levels of a map line; null when the light has no per-point
    // levels.
    PointLightLevels* LightStart(long line) const;
    // The source pixel nearest a map point; transparent outside the source
    // rectangle.
    void SampleNearest(Fixed24Point point, EnginePixel* out) const;

protected:
    void LimitTumbleRows(long* first, long* last) const;
    void LimitFirstRow(float offset, long* first) const;
    void LimitLastRow(float offset, long* last) const;
    // Span, edge columns, coverages and offsets of a line whose silhouette
    // runs from column left to column right; answers whether it is drawn.
    bool SetTumbleLineEdges(long line, float left, float right);
    SInt32 WrapToSource(SInt32 angle) const;
    long TableOrigin() const;

    bool fPartialWrap = false;
    std::unique_ptr<PixWorld> fTempPixWorld;
    std::unique_ptr<FixedDistortionMap> fMap;
    // Raw storage, its levels started in bands: the frame-sized table costs
    // more to clear than to light on one thread.
    std::unique_ptr<std::byte[]> fLightStorage;
    PointLightLevels* fLightLevels = nullptr;
    PointLightLevels* fActiveLightLevels = nullptr;
    ResampleWrapMode fWrapMode = 0;
    ResampleValidityTest fValidityTest = 0;
    SInt32 fSpinFixed = 0;
    SInt32 fCropCenterFix24 = 0;
    SInt32 fCropHalfFix24 = 0;
    SInt32 fAngleScaleFix4 = 0;
    SInt32 fCropStartFix24 = 0;
    SInt32 fCropLengthFix24 = 0;
    SInt32 fCropCenterAcrossFix24 = 0;
    SInt32 fAxialOffsetFix24 = 0;
    SInt32 fInvScaleYFix12 = 0;
    SInt32 fRadiusFix24 = 0;
    SInt32 fSinTumbleFixed = 0;
    SInt32 fCosTumbleFixed = 0;
    float fSinSqTumble = 0;
    float fSinCosTumble = 0;
    float fEyeCosSq = 0;
    float fQuadraticC = 0;
    long fMapWidth = 0;
    long fMapLastColumn = 0;
    Vector2 fRotationCenter;
    std::unique_ptr<LineLighter> fLineLighter;
    std::unique_ptr<CylinderLight> fLight;
    long fMapHeight = 0;
    std::unique_ptr<UntumbleColumn[]> fColumnTable;
    std::unique_ptr<float[]> fColumnLinearTerm;
    std::unique_ptr<float[]> fColumnSinSqTerm;
    std::unique_ptr<float[]> fColumnEyeCosSqTerm;
    bool fLit = false;
    bool fShaded = false;
    long fEdgeColumn = 0;
    long fFirstColumn = 0;
    long fLastColumn = 0;
    SInt32 fLeftEdgeFix24 = 0;
    SInt32 fRightEdgeFix24 = 0;
    float fEdgeOffset = 0;
    float fTwiceEyeCosSq = 0;
    float fCropWidth = 0;
    float fCropHeight = 0;
    float fCropLeft = 0, fCropTop = 0, fCropRight = 0, fCropBottom = 0;
    long fCropBoxLeft = 0, fCropBoxTop = 0, fCropBoxRight = 0, fCropBoxBottom = 0;
    float fWrapCropLeft = 0, fWrapCropTop = 0, fWrapCropRight = 0, fWrapCropBottom = 0;
    float fCropFraction = 0;
    float fCropLength = 0;
    UInt16 fOpacity = 0;
    bool fComposite = false;
    bool fCropped = false;
    bool fHasEdge = false;
    bool fColumnsVisible = false;
    long fEdgeCoverage = 0;
    float fSpin = 0;
    float fSpinRadians = 0;
    float fRotate = 0;
    float fCosTumble = 1, fSinTumble = 0;
    float fPerspective = 0;
    float fWrapFraction = 1;
    float fRadius = 0;
    float fRadiusSq = 0;
    float fWrapCorrection = 0;
    float fEyeDistance = 0;
    float fEyeDistanceSq = 0;
    bool fValid = true;
    bool fAborted = false;
    bool fCentered = false;
    bool fNeedsNudge = false;
    FilterUtil* fFilterUtil = nullptr;
    LongPoint fCenter;
    LongPoint fDestCenter;
    Vector2 fCenterF;
    float fNudgeX = 0, fNudgeY = 0;
    float fCenterOffsetX = 0, fCenterOffsetY = 0;
    const XGWorld* fSource = nullptr;
    long fDestWidth = 0, fDestHeight = 0;
    long fSourceWidth = 0, fSourceHeight = 0;
    long fColumnCount = 0;
    float fCropCenterAlong = 0, fCropCenterAcross = 0;
    float fCropStartAlong = 0;
    long fSourceAlong = 0, fSourceAcross = 0;
    float fSourceRadius = 0;
    float fScaleX = 1, fScaleY = 1;
    float fFieldScaleY = 1;
    float fTumble = 0;
    float fAxialOffset = 0;
    float fFieldAxialOffset = 0;
    float fAmbient = 0, fDiffuse = 0, fSpecular = 0;
    Pix32 fLightColor;
    float fLightX = 0, fLightY = 0, fLightZ = 0;
    float fLightFalloff = 0;
    SpecularApplyMode fSpecularApply = 0;
    long fWrapStyle = 0;
    bool fRepeat = false;
    bool fBestQuality = false;
    bool fFieldRendering = false;
    bool fHorizontalAxis = false;
    long fFaces = 0;
    FilterQuality fQuality = kFilterQualityNone;
    LongPoint fTempOrigin;
};

ZKT_END_NAMESPACE
