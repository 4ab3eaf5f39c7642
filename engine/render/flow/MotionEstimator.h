// The base of the motion estimators: the pair of frames (A and B), their
// pyramids and an optional mask pyramid, the pair's brightness statistics,
// the current level's bookkeeping and the protocol a coarse-to-fine driver
// follows (PrepareLevel, RunPass, IsLevelDone, Estimate).
#pragma once

#include "MotionMatrix.h"
#include "Pyramid.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/Float32Map.h"
#include "image/ProcessMap.h"

ZKT_BEGIN_NAMESPACE

class Host;

inline void Point2fAdd(Vector2& out, const Vector2& a, const Vector2& b) {
    out.y = a.y + b.y;
    out.x = a.x + b.x;
}

class MotionEstimator {
public:
    // The frames, the mask and the host belong to the caller. Pyramids
    // built before a failure are released and the exception passed on.
    MotionEstimator(Host* host, Float32Map* frameA, Float32Map* frameB, ProcessMap* mask,
                    UInt8 maskMode, SInt16 pad);
    virtual ~MotionEstimator();
    MotionEstimator(const MotionEstimator&) = delete;
    MotionEstimator& operator=(const MotionEstimator&) = delete;

    // true: ready.
    virtual bool PrepareLevel();
    // true: the pass failed or was aborted.
    virtual bool RunPass();
    virtual bool IsLevelDone();
    // true: the estimate failed or was aborted.
    virtual bool Estimate();
    virtual bool IsInsideA(Vector2& p);
    virtual bool IsInsideA(float x, float y);
    virtual bool IsInsideB(Vector2& p);
    virtual bool IsInsideB(float x, float y);
    virtual bool AcceptSample(SInt32 x, SInt32 y);
    virtual float MatchError();
    virtual Vector2 GetShift();
    virtual void ReleasePyramids();

    void SetPassLimit(SInt16 n) { passLimit = n; }

    SInt16 LevelCount() const { return levelCount; }
    float MeanA() const { return meanA; }
    float MeanB() const { return meanB; }
    float MeanDifference() const { return meanDifference; }
    Pyramid<Float32Map>* PyramidA() const { return pyramidA; }
    Pyramid<Float32Map>* PyramidB() const { return pyramidB; }
    Pyramid<ProcessMap>* MaskPyramid() const { return maskPyramid; }
    const MotionMatrix& Matrix() const { return matrix; }

protected:
    struct FloatPoint {
        float x = 0;
        float y = 0;
    };

    Pyramid<Float32Map>* pyramidA = nullptr;
    Pyramid<Float32Map>* pyramidB = nullptr;
    Pyramid<ProcessMap>* maskPyramid = nullptr;
    FloatPoint originA;
    FloatPoint originB;
    FloatRect regionRect;
    SInt16 levelCount = 0;
    Float32Map* levelA = nullptr;
    Float32Map* levelB = nullptr;
    Float32Map* frameA = nullptr;
    Float32Map* frameB = nullptr;
    ProcessMap* mask = nullptr;
    SInt16 passCount = 0;
    SInt16 passLimit = 0;
    bool stopFlag = false;
    Vector2 shift;
    SInt16 widthA = 0;
    SInt16 heightA = 0;
    SInt16 widthB = 0;
    SInt16 heightB = 0;
    float meanB = 0;
    float meanA = 0;
    float meanDifference = 0;
    SInt16 maxX = 0;
    SInt16 maxY = 0;
    MotionMatrix matrix;
    Host* host = nullptr;
    SInt16 flowPad = 0;
    UInt8 maskMode = 0;
};

ZKT_END_NAMESPACE
