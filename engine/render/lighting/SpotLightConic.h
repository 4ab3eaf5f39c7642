// Where the cone of a spot light meets the image plane: an ellipse, or one
// branch of a hyperbola when the cone reaches past the horizon, with the
// span of lit columns of every row. Positions are (row, column), rows in
// frame rows; with field rendering table row i is frame row 2 * i.
#pragma once

#include "ZktConfig.h"
#include "foundation/MathSolvers.h"
#include "zktport/MacTypes.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class SpotLightConic {
public:
    // Only the three row tables (lineCount + 1 entries, contents undefined);
    // the spans come from elsewhere.
    SpotLightConic(bool fieldRendering, SInt32 lineCount);
    SpotLightConic(SInt32 lineCount, SInt32 lineWidth, bool fieldRendering, float sourceRow,
                   float sourceCol, float targetRow, float targetCol, float sourceHeight,
                   float coneAngleDegrees, bool skipLineSpans, SInt32 unused,
                   bool allowBeyondHorizon, bool stopAfterNearReach);
    virtual ~SpotLightConic();
    // The row tables belong to one conic.
    SpotLightConic(const SpotLightConic&) = delete;
    SpotLightConic& operator=(const SpotLightConic&) = delete;

    // Fills lineLeft, lineRight and lineLit for rows 0 .. lineCount.
    void ComputeLineSpans();

    bool fieldRendering = false;
    SInt32 rowStep = 1;
    float semiMinorAxis = 0;
    float axisRatio = 0;
    SInt32 lineCount = 0;
    SInt32 lineWidth = 0;
    ConicKind conicKind = kConicEllipse; // never the parabola
    float sourceHeight = 0;
    float coneAngle = 0; // full angle, radians
    float minorAxis = 0;
    float axisCol = 0, axisRow = 0, axisZ = 0; // unit vector target -> light
    std::unique_ptr<SInt32[]> lineLeft;        // first lit column
    std::unique_ptr<SInt32[]> lineRight;       // end of the lit span, exclusive
    std::unique_ptr<bool[]> lineLit;
    float tilt = 0;
    float direction = 0;
    float sourceRow = 0, sourceCol = 0; // kept together: GetLightPoint hands them out
    float majorAxisSquared = 0;
    float majorAxis = 0;
    float centerRow = 0, centerCol = 0;
    SInt32 tilt1616 = 0;
    float directionDegrees = 0;
    float semiMajorAxis = 0, semiMinorLength = 0;
    float minorAxisSquared = 0, semiMajorSquared = 0, semiMinorSquared = 0;
    SInt32 direction248 = 0;
    float cosDirection = 0, sinDirection = 0;
    float targetRow = 0, targetCol = 0;
    float farReach = 0;
    float nearReach = 0;
    float centerDistance = 0;
    float slantDistance = 0;
    float groundDistance = 0;
    float hyperbolaA = 0, hyperbolaB = 0;
    float hyperbolaCenterDistance = 0;
};

// The largest squared 3D distance from (row, col, z) to the four corners of
// a height x width frame.
float MaxCornerDistanceSquared(SInt32 height, SInt32 width, float row, float col, float z);

struct EllipseGeometryDataBlock {
    SInt32 reserved0 = 0, reserved1 = 0;
    float centerRow = 0, centerCol = 0;
    float length = 0; // along the ellipse's direction, px
    float width = 0;  // px
    float angle = 0;  // degrees, direction of the length axis
};

struct SpotLightGeometryDataBlock {
    SInt32 reserved0 = 0, reserved1 = 0;
    float sourceRow = 0, sourceCol = 0;
    float targetRow = 0, targetCol = 0;
    float sourceHeight = 0;
    float coneAngle = 0; // degrees
};

// Places a light of a given height so that its cone lights a wanted
// ellipse: bisects the light's distance from its target.
class SpotLightGeometry : public BisectionMethod {
public:
    SpotLightGeometry(const EllipseGeometryDataBlock& ellipse, float sourceHeight);

    // The lit ellipse's length minus the wanted one, for a light at this
    // distance from its target.
    float ComputeValue(float distance) override;
    void GetSpotLightGeometryDataBlock(SpotLightGeometryDataBlock& out, bool& failed);

    float GetHalfAngle() const { return fHalfAngle; }

private:
    float fSourceHeight;
    EllipseGeometryDataBlock fEllipse;
    float fCenterRow = 0, fCenterCol = 0;
    float fMajorAxis = 0, fMinorAxis = 0;
    float fDirectionDegrees = 0;
    float fHalfAngle = 0;
};

ZKT_END_NAMESPACE
