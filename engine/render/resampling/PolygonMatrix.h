// The projective mapping from a destination quadrilateral back to the
// source rectangle it shows, with the camera's horizon and the per-line
// spans the layer can cover. Points are (line, column): Vector2's y is the
// line, its x the column.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class FixedDistortionMap;
class Matrix4;
class MultiPlaneLayer;
class PolygonBlur;
class ResampleProcess;
class ResampleTask;
class SourceRowTable;
class ZSpaceResampleBuffer;
class ZSpaceResampleLayerBuffer;

class PolygonMatrix : public HostDependent {
public:
    enum HorizonMode : UInt8 {
        kNoHorizon = 0,
        kAllHidden = 1,
        kHideLeftOfHorizon = 2,
        kHideRightOfHorizon = 3,
        kHideAboveHorizon = 4,
        kHideBelowHorizon = 5,
    };
    // Start column of a line the quadrilateral's edges reject.
    static constexpr SInt32 kEdgeRejectedStart = 999999;
    // Where a point on the horizon maps: far outside any image.
    static constexpr float kFarAway = 8388608.0f;

    // For arrays: each element is then set up with SetupWithCamera.
    PolygonMatrix();
    PolygonMatrix(const Vector2* corners, const Vector2* sourceRect, Matrix4* camera,
                  PolygonBlur* owner, Host* host, ShortRect bounds, bool unused,
                  bool skipCameraTest);
    ~PolygonMatrix() override;
    // The corners, the source rectangle and the camera are borrowed.
    PolygonMatrix(const PolygonMatrix&) = default;
    PolygonMatrix& operator=(const PolygonMatrix&) = default;

    // bounds is the destination's box. Without a camera no corner is
    // behind and there is no horizon.
    void SetupWithCamera(const Vector2* corners, const Vector2* sourceRect, Matrix4* camera,
                         PolygonBlur* owner, Host* host, ShortRect bounds);
    // No camera test; the horizon then comes from ComputeHorizonMode.
    void Setup(const Vector2* corners, Host* host, ShortRect unused, const Vector2* sourceRect);
    void ComputeMapping(const Vector2* sourceRect);
    void MapPoint(const Vector2& destination, Vector2& source) const;
    // The source position (column, then row) of destination position
    // (line v, column h); 8388608 for both on the horizon.
    void MapPoint(float v, float h, float& sourceH, float& sourceV) const;
    void ComputeCameraHorizonMode(Matrix4* camera, ShortRect bounds);
    // For a plane without a camera: probe in the destination, reference in
    // the source.
    void ComputeHorizonMode(const Vector2& probe, const Vector2& reference, ShortRect bounds);
    void ComputeLineSpans(bool* used, SInt32* start, SInt32* end, SInt32 lineCount,
                          SInt32 width) const;
    // Narrows what the arrays hold; left and right, when given, take
    // lineCount + 1 edge positions (the top of every line, the bottom of the
    // last).
    void ComputeEdgeSpans(bool* used, SInt32* start, SInt32* end, SInt32 lineCount, float* left,
                          float* right) const;
    // A corner is behind the camera without a horizon: every line is
    // covered. A degenerate matrix answers false and draws nothing.
    bool UseFullLines() const { return !fDegenerate && fAnyCornerBehind && fHorizonMode == 0; }
    static double Hypotenuse(double a, double b);

    // The camera-space point of a source position (line v, column h).
    static Vector3 CameraPoint(Matrix4& camera, float v, float h);

    // Per destination line, on the band jobs' threads. The nearest forms
    // take source pixels for columns computeStart .. computeEnd - 1 of the
    // map line: into the task's accumulation line, or into the line. The
    // map form writes the 24.8 source corners computeStart .. computeEnd.
    // The row table is the task's process's.
    virtual void AccumulateLineNearest(SInt32 line, ResampleTask* task, FixedDistortionMap* map,
                                       const SourceRowTable* rows, bool lightSnapshot);
    virtual void ResampleLineNearest(SInt32 line, EnginePixel* destinationLine, ResampleTask* task,
                                     FixedDistortionMap* map, const SourceRowTable* rows,
                                     bool lightSnapshot);
    virtual void ComputeMapLine(SInt32 line, ResampleTask* task, FixedDistortionMap* map,
                                Fixed24Point* points, bool lightSnapshot);
    // The map's line bounds and computed ranges from the process's spans,
    // before any band starts.
    void SetMapLineBounds(ResampleProcess* process, FixedDistortionMap* map) const;
    // The 24.8 source corner of destination corner (line, column).
    Fixed24Point MapCorner(SInt32 line, SInt32 column) const;

    // A flat layer of the 3D compositor: its map's line bounds, then per
    // corner row the corners, depths and coverage into the layer's next
    // rows, with the per-corner front-layer test.
    void SetDistortionMapLineBounds(MultiPlaneLayer* layer) const;
    void ResampleLayerLine(MultiPlaneLayer* layer, SInt32 line, ZSpaceResampleLayerBuffer* buffer,
                           ZSpaceResampleBuffer* corners) const;
    // Columns from .. to, both included; nothing when from >= to.
    void ResampleLayerSpan(MultiPlaneLayer* layer, SInt32 line, ZSpaceResampleLayerBuffer* buffer,
                           ZSpaceResampleBuffer* corners, SInt32 from, SInt32 to) const;
    void ResampleLayerSpanWithCamera(MultiPlaneLayer* layer, SInt32 line,
                                     ZSpaceResampleLayerBuffer* buffer,
                                     ZSpaceResampleBuffer* corners, SInt32 from, SInt32 to) const;

    bool IsDegenerate() const { return fDegenerate; }
    bool IsAffine() const { return fAffine; }
    double GetDeterminant() const { return fDeterminant; }
    UInt8 GetHorizonMode() const { return fHorizonMode; }
    void SetHorizonMode(UInt8 mode) { fHorizonMode = mode; }
    bool AnyCornerBehind() const { return fAnyCornerBehind; }
    bool CornerBehind(SInt32 i) const { return fCornerBehind[i]; }
    SInt32 GetBehindCount() const { return fBehindCount; }
    const Vector3& GetCameraCorner(SInt32 i) const { return fCameraCorners[i]; }
    PolygonBlur* GetOwner() const { return fOwner; }
    Matrix4* GetCamera() const { return fCamera; }
    SInt32 GetMinH() const { return fMinH; }
    SInt32 GetMaxH() const { return fMaxH; }
    SInt32 GetMinV() const { return fMinV; }
    SInt32 GetMaxV() const { return fMaxV; }

protected:
    // The unlimited source position of corner (line, column).
    void MapCornerFloat(SInt32 line, SInt32 column, float& v, float& h) const;
    // The truncated source pixel of destination pixel (line, column), and
    // that pixel when it lies in the source (null outside).
    void NearestPosition(SInt32 line, SInt32 column, SInt32& v, SInt32& h) const;
    const EnginePixel* SourcePixel(SInt32 v, SInt32 h, const SourceRowTable& rows) const;

    // Single precision, for the per-pixel formulas.
    float fSH = 0, fTH = 0, fSV = 0, fTV = 0, fSK = 0, fTK = 0, fQH = 0, fQV = 0, fQK = 0;
    float fQHplusQV = 0;
    // Double precision, for the horizon positions.
    double fDSH = 0, fDTH = 0, fDSV = 0, fDTV = 0, fDSK = 0, fDTK = 0, fDQH = 0, fDQV = 0, fDQK = 0;
    bool fDegenerate = false;
    double fDeterminant = 0;
    bool fAffine = false;
    const Vector2* fCorners = nullptr;
    Vector3 fCameraCorners[4];
    const Vector2* fSourceRect = nullptr;
    UInt8 fHorizonMode = kNoHorizon;
    float fExtentH = 0, fExtentV = 0;
    float fOriginH = 0, fOriginV = 0;
    SInt32 fMinH = 0, fMaxH = 0, fMinV = 0, fMaxV = 0;
    float fOffsetH = 0, fOffsetV = 0;
    float fInvQ0 = 0, fH0OverQ0 = 0, fV0OverQ0 = 0;
    PolygonBlur* fOwner = nullptr;
    Matrix4* fCamera = nullptr;
    bool fAnyCornerBehind = false;
    bool fCornerBehind[4] = {false, false, false, false};
    SInt32 fBehindCount = 0;
    bool fSkipCameraTest = false;

private:
    // The source pixel of destination pixel (line, column); false outside
    // the source.
    const EnginePixel* NearestSource(SInt32 line, SInt32 column, const SourceRowTable& rows) const;
    void CameraTest();
    void LayerSpan(MultiPlaneLayer* layer, SInt32 line, ZSpaceResampleLayerBuffer* buffer,
                   ZSpaceResampleBuffer* corners, SInt32 from, SInt32 to, bool withCamera) const;
    // Depth of the source point that a destination point maps to.
    float MappedDepth(double v, double h) const;
};

// out[i] = a[i] (1 - t) + b[i] t, for count points.
void InterpolatePolygon(const Vector2* a, const Vector2* b, Vector2* out, float t, SInt32 count);

ZKT_END_NAMESPACE
