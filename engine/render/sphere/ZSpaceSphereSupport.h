// The sphere support of a Z-space sphere layer: a NewSphereSupport that
// maps a position on the sphere, as polar angle and longitude in 24.8
// degrees, to a 24.8 texture position in every wrapping mode, and answers
// the point queries of the sphere layer and the sphere shadow casters.
// Every query only reads what construction built, from any thread.
#pragma once

#include "NewSphereSupport.h"

ZKT_BEGIN_NAMESPACE

class ZSpaceResampleBuffer;
class ZSpaceResampleLayerBuffer;
class ZSpaceSphereLayer;

class ZSpaceSphereSupport : public NewSphereSupport {
public:
    // 24.8 degrees.
    static constexpr SInt32 kQuarterTurn = 0x5A00;
    static constexpr SInt32 kHalfTurn = 0xB400;
    static constexpr SInt32 kFullTurn = 0x16800;

    ZSpaceSphereSupport(Host* host, const SphereDistortionData* data, const PixWorld& texture,
                        const PixWorld& destination, ZSpaceSphereLayer* owner);

    // angles: polar angle, then longitude, 24.8 degrees.
    void AnglesToTexture(const SInt32 angles[2], Fixed24Point& out) const;
    // A point already in the texture frame, in pixels.
    void LocalPointToAngles(const float point[3], SInt32 angles[2]) const;
    // A vector from a point of the sphere to its centre, 24.8 pixels.
    void VectorToAngles(const SInt32 d[3], SInt32 angles[2]) const;
    void PointToTexture(const Vector3& point, Fixed24Point& out) const;
    // Alpha of the texel under the point, 0 outside the texture.
    UInt32 TextureAlphaAtPoint(const Vector3& point) const;
    bool IsSameSphere(const ZSpaceSphereSupport& other) const;

    // The sight lines of grid row y into the layers' next rows: texture
    // positions, depths, surface points, the vectors from the surface to
    // the centre and the coverage masks, for the front face and, with
    // both faces drawn, the back face; the front face takes the corners it
    // is nearest at in the depth line. With both faces drawn and no back
    // buffer nothing is written.
    void MapLayerLine(SInt32 y, ZSpaceResampleLayerBuffer& front, ZSpaceResampleLayerBuffer* back,
                      ZSpaceResampleBuffer& depthLine) const;
    using CommonSphereSupport::GetRowSpan;
    // The columns [first, end) of a row that the sphere covers.
    void GetRowSpan(long row, bool* active, long* first, long* end) const;
    // Where the sight line through a destination position meets the
    // sphere: the nearer meeting, or the farther one with lower.
    void HitPointAtPixel(Vector3* out, float row, float column, bool lower) const;

    ZSpaceSphereLayer* GetOwner() const { return fOwner; }
    void SetOwner(ZSpaceSphereLayer* owner) { fOwner = owner; }

    // An angle difference scaled on one axis (0 rows, 1 columns) to 24.8
    // pixels, by the arithmetic its size allows.
    SInt32 ScaleRows(SInt32 v) const { return Scale(fRows, v); }
    SInt32 ScaleColumns(SInt32 v) const { return Scale(fColumns, v); }
    SInt64 GetRowBound(int which) const { return fRows.bounds[which]; }
    SInt64 GetColumnBound(int which) const { return fColumns.bounds[which]; }
    SInt32 GetPolarOffset24() const { return fPolarOffset24; }
    SInt32 GetLongitudeOffset24() const { return fLongitudeOffset24; }

private:
    // Texture position, surface point, depth and vector of one root at one
    // grid point into a buffer's next row; exact puts the vector on the
    // sphere and maps it by the float path.
    void StoreRoot(SInt32 y, SInt32 x, float t, bool exact,
                   ZSpaceResampleLayerBuffer& buffer) const;

    struct Axis {
        SInt32 multiplier = 0; // 20.12
        float floatMultiplier = 0;
        // Where the integer, the shifted and the float products stop; 64
        // bits, since 2^31 over a multiplier of 1 does not fit 32.
        SInt64 bounds[3] = {};
    };
    static Axis MakeAxis(SInt32 scale16, float perRadian);
    static SInt32 Scale(const Axis& axis, SInt32 v);

    ZSpaceSphereLayer* fOwner = nullptr;
    Axis fRows;
    Axis fColumns;
    SInt32 fPolarOffset24 = 0;
    SInt32 fLongitudeOffset24 = 0;
};

ZKT_END_NAMESPACE
