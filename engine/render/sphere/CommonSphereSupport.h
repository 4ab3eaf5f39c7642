// The shared state of the sphere renderers: a rectangle of a texture mapped
// onto a sphere seen in perspective. Holds the image sizes, the sphere and
// camera figures, the wrapping, the texture rectangle and its fixed-point
// scales, the sphere's rotation, one span record per destination row, the
// distortion map of texture positions and the lighting buffers, and turns
// a point on the sphere given as two angles into a texture position. The
// subclasses do the per-pixel geometry through the virtual row operations.
#pragma once

#include "jobs/HostDependent.h"
#include "render/layers3d/SphereDistortionData.h"
#include "render/resampling/DistortionMap.h"

ZKT_BEGIN_NAMESPACE

class LineLighter;
class PixWorld;
class SphereMatrix;
class SphereRotation;

// The columns of one destination row that the sphere covers, and how the
// row is resampled and smoothed with its neighbours.
struct SphereRowSpan {
    UInt8 active = 0; // the row produces output
    UInt8 edge = 0;   // the row takes part in edge smoothing
    UInt8 inside = 0; // the row crosses the disc: first and last are valid
    SInt32 first = 999999;
    SInt32 last = -1;
    SInt32 fringeStart = 999999;
    SInt32 fringeEnd = -1;
    SInt32 innerStart = 0;
    UInt8 paired = 0; // resampled together with the row below
    SInt32 pairStart = 999999;
    SInt32 overlapStart = 0;
    SInt32 overlapEnd = 0;
    SInt32 pairInnerStart = 0;
    SInt32 pairInnerEnd = -1;
    SInt32 pairEnd = -1;

    void Reset();
    // Active, edge and inside, with the columns limited to +-1000000.
    void SetSpan(float firstColumn, float lastColumn);
};

// Completes a span table after rows firstRow..lastRow have their spans:
// the rows next to them, the row pairs, the fringes and the inner spans.
// minColumns and maxColumns, when given, widen the fringes.
void ExtendSphereRowSpans(SphereRowSpan* spans, long firstRow, long lastRow, long rowCount,
                          long lastColumn, long unused, const SInt32* minColumns,
                          const SInt32* maxColumns);

class CommonSphereSupport : public HostDependent {
public:
    // Sphere layers: the figures from the layer's data, whose matrix is the
    // sphere's external orientation.
    CommonSphereSupport(Host* host, const SphereDistortionData* data, PixWorld* texture,
                        PixWorld* destination, bool composite, bool externalPoints);
    // The free renderer: every figure given; the image centre holds the row
    // in its low 16 bits and the column in its high 16 bits.
    CommonSphereSupport(Host* host, float radius, float eyeDistance, long destHeight,
                        long destWidth, long textureHeight, long textureWidth, float discRadius,
                        RenderFace face, long imageCentre, float wrapFraction, float polarOffset,
                        float longitudeOffset, float rowsPerRadian, float columnsPerRadian,
                        ShapeWrapping wrapping, PixWorld* texture, float angleX, float angleY,
                        float angleZ, float left, float top, float right, float bottom,
                        PixWorld* destination, bool composite, unsigned short opacity);
    ~CommonSphereSupport() override;
    CommonSphereSupport(const CommonSphereSupport&) = delete;
    CommonSphereSupport& operator=(const CommonSphereSupport&) = delete;

    // Coverage of the pixel by the sphere's disc, 0 .. the channel's full.
    virtual EngineChannel EdgeCoverage(long row, long column) const = 0;
    virtual void MapMirroredLines(long row, long mirrorRow) = 0;
    virtual void MapLinesAboutCentre(long rowAbove, long rowBelow) = 0;
    virtual void MapLine(long row) = 0;
    virtual void MapEdgePixels() = 0;

    // angles: polar angle (0..180 from the pole of the texture's top row)
    // and longitude (0..360), 16.16 degrees; out: texture row and column,
    // 24.8.
    void AnglesToSource(const SInt32 angles[2], SInt32 out[2]) const;
    void ReleaseBuffers();

    FixedDistortionMap* GetDistortionMap() const { return fDistortionMap; }
    const SphereRowSpan* GetRowSpans() const { return fRowSpans; }
    const SphereRowSpan& GetRowSpan(long row) const { return fRowSpans[row]; }
    long GetMapWidth() const { return fMapWidth; }
    long GetMapHeight() const { return fMapHeight; }
    bool IsHighQuality() const { return fHighQuality; }
    bool GetWrapVertically() const { return fWrapVertically; }
    bool GetPartialWrap() const { return fPartialWrap; }
    bool IsCropped() const { return fCropped; }
    bool IsEmptyRectangle() const { return fEmptyRectangle; }
    float GetRadius() const { return fRadius; }
    SInt32 GetSpinReference() const { return fSpinReference; }
    long GetDestHeight() const { return fDestHeight; }
    bool IsPerLineMode() const { return fPerLineMode; }
    bool IsSymmetric() const { return fSymmetric; }
    SInt16 GetCentreRow() const { return fCentreRow; }
    SInt16 GetImageCentreRow() const { return fImageCentreRow; }
    // Set when the geometry pass stopped at the user's cancel.
    bool IsCancelled() const { return fCancelled; }
    void SetCancelled(bool cancelled) { fCancelled = cancelled; }
    const SphereRotation* GetRotation() const { return fRotation; }

    // The texture through the distortion map into destination (the
    // destination's size); nothing once the geometry pass was cancelled.
    void ResampleTexture(Host* host, PixWorld& destination);
    PixWorld* GetTexture() const { return fTexture; }
    // The texture rectangle in whole pixels.
    void GetTextureRect(long& left, long& top, long& right, long& bottom) const {
        left = fTextureLeft;
        top = fTextureTop;
        right = fTextureRight;
        bottom = fTextureBottom;
    }
    long GetTextureWidth() const { return fTextureWidth; }
    long GetTextureHeight() const { return fTextureHeight; }
    ShapeWrapping GetWrapMode() const { return fWrapMode; }
    bool IsComposite() const { return fComposite; }
    long GetOpacity() const { return fOpacity; }
    bool IsLightingNeeded() const { return fLightingNeeded; }
    bool HasPerPixelLighting() const { return fPerPixelLighting; }
    const LineLighter* GetLineLighter() const { return fLineLighter; }
    const PointLightLevels* GetLightLevels() const { return fLightLevels; }
    bool AsksForSubPixelCentre() const { return fSubPixelCentre; }
    const SphereMatrix* GetSphereMatrix() const { return fSphereMatrix; }

protected:
    void Setup(PixWorld* texture, PixWorld* destination);

    bool fHighQuality = false;
    long fTextureWidth = 0, fTextureHeight = 0;
    ShapeWrapping fWrapMode = kWrapAround;
    bool fWrapVertically = false;
    bool fComposite = false;
    long fDestWidth = 0, fDestHeight = 0;
    long fTextureTop = 0, fTextureLeft = 0, fTextureBottom = 0, fTextureRight = 0;
    bool fLightingNeeded = false;
    bool fPerPixelLighting = false;
    PointLightLevels* fLightLevels = nullptr;
    long fOpacity = 0;
    LineLighter* fLineLighter = nullptr;
    SphereRowSpan* fRowSpans = nullptr;
    const EnginePixel** fTextureRows = nullptr;
    long fTextureRowCount = 0; // rows with pixels
    long fMapWidth = 0, fMapHeight = 0;
    float fRadius = 0;
    float fEdgeRadius = 0;
    float fNegativeRadius = 0;
    float fRadiusSquare = 0;
    float fEyeDistance = 0;
    float fEyeDistanceSquare = 0;
    float fEyeTerm = 0;
    bool fFieldRendering = false;
    bool fPerLineMode = false;
    float fDiscRadius = 0;
    float fNewSupportFloats[2] = {};
    bool fCancelled = false;
    bool fSymmetric = false;
    bool fSubPixelCentre = false;
    SInt16 fCentreRow = 0, fCentreColumn = 0;
    SInt16 fImageCentreRow = 0, fImageCentreColumn = 0;
    long fLastColumn = 0, fLastRow = 0;
    RenderFace fRenderFace = kRenderFront;
    float fWrapFraction = 0;
    float fPolarOffset = 0, fLongitudeOffset = 0;
    SInt32 fPolarOffset16 = 0, fLongitudeOffset16 = 0;
    PixWorld* fTexture = nullptr;
    PixWorld* fDestination = nullptr;
    float fRowsPerRadian = 0, fColumnsPerRadian = 0;
    SphereMatrix* fSphereMatrix = nullptr;
    SphereRotation* fRotation = nullptr;
    float fRectWidth = 0, fRectHeight = 0;
    float fRectLeft = 0, fRectTop = 0, fRectRight = 0, fRectBottom = 0;
    float fOriginX = 0, fOriginY = 0;
    FixedDistortionMap* fDistortionMap = nullptr;
    bool fPartialWrap = false;
    bool fWrapModeAround = false;
    SInt32 fSpinReference = 0;
    SInt32 fRectLeft24 = 0, fRectTop24 = 0;
    SInt32 fOriginX24 = 0, fOriginY24 = 0;
    SInt32 fTextureWidth24 = 0, fHalfWidth24 = 0, fTextureHeight24 = 0;
    SInt32 fTextureRight24 = 0, fTextureBottom24 = 0;
    SInt32 fRectBottomLimit24 = 0;
    SInt32 fEdgeRadius24 = 0;
    SInt32 fRectWidth24 = 0, fRectHeight24 = 0;
    bool fCropped = false;
    SInt32 fPolarScale = 0, fLongitudeScale = 0;
    bool fEmptyRectangle = false;
    long fFirstRow = 0, fLastDiscRow = 0;
    float fDiscRadiusSquare = 0;
    float fAngleX = 0, fAngleY = 0, fAngleZ = 0;
    bool fExternalPoints = false;
    const Matrix4* fExternalMatrix = nullptr;
};

ZKT_END_NAMESPACE
