// Small geometry records and solvers of the lighting, pixel-chooser and wipe
// renderers: bases from a direction, ramp lines, rays, conics, quadratic and
// 3x3 linear solves and bisection root finding. All float unless stated.
#pragma once

#include "Geometry2D.h"

ZKT_BEGIN_NAMESPACE

// Three rows of three.
struct Matrix3 {
    float m[3][3] = {};
};

// Row 2 becomes the direction; rows 0 and 1 are perpendicular to it. A
// direction along z (within 0.00001) gives the identity.
void Matrix3FromDirection(Matrix3& matrix, const Vector3& direction);
void Matrix3MultiplyVector(const Matrix3& matrix, const Vector3& in, Vector3& out);
Vector3& Matrix3TransposeMultiplyVector(const Matrix3& matrix, const Vector3& in, Vector3& out);

// Components in the point type's storage order (Vector2: y, then x).
struct RampLine {
    float direction[2] = {};
    float origin[2] = {};
    float length = 0;
};

// The ramp from a toward b; a = b gives direction (1, 0) and length 0.
void InitRampLine(RampLine& ramp, const Vector2& a, const Vector2& b);
// Distance of p from the ramp's line.
float RampLineDistance(const RampLine& ramp, const Vector2& p);
// Position of p along the ramp from a (0) to b (1024), clamped.
SInt32 RampLinePosition(const RampLine& ramp, const Vector2& p);

struct UnitRay {
    Vector3 direction;
    Vector3 origin;
};

// A zero direction becomes (0, 0, 1).
void MakeUnitRay(UnitRay& ray, const Vector3& from, const Vector3& to);
// Distance of p from the ray's line.
float RayPointDistance(const UnitRay& ray, const Vector3& p);

enum ConicKind : UInt8 { kConicEllipse = 0, kConicParabola = 1, kConicHyperbola = 2 };

// ayy y^2 + axx x^2 + axy x y + ay y + ax x + a0 = 0.
struct Conic {
    UInt8 kind = kConicEllipse;
    UInt8 reserved = 0;
    float ayy = 0, axx = 0, axy = 0, ay = 0, ax = 0, a0 = 0;
    float axisSlope = 0;
    float centreX = 0;
    float negatedCentreY = 0;
    UInt8 hasCentre = 0;
};

void InitConic(Conic& conic, float ayy, float axx, float axy, float ay, float ax, float a0);
// The y values at x, smaller first; without real roots both are the vertex
// and the answer is false.
bool ConicRootsAtX(const Conic& conic, float x, float& y1, float& y2, bool& real);

void SolveQuadratic(double a, double b, double c, double& r1, double& r2, bool& real);

// 1 when d is to be reported before c on the line from a toward b.
SInt32 SecondPointFirstOnLine(const Vector3& a, const Vector3& b, const Vector3& c,
                              const Vector3& d);

// p = (y, x) relative to the rectangle's top-left corner.
float RectDistance(const FloatRect& rect, const Vector2& p);
float MaxCornerDistance(const FloatRect& rect, const Vector2& p);

// Bisection over integers, driven by the caller's evaluations.
struct IntegerBisection {
    float target = 0;
    float lowValue = 0;
    float highValue = 0;
    SInt32 low = 0;
    SInt32 high = 0;
    SInt32 mid = 0;
    bool increasing = false;
};

void InitBisection(IntegerBisection& b, SInt32 low, SInt32 high, float lowValue, float highValue,
                   float target);
// Narrows by the value at the midpoint; answers the new midpoint.
SInt32 BisectionStep(IntegerBisection& b, float value);

struct LinearSystem3 {
    float a[3][3] = {};
    float rhs[3] = {};
};

// Rows outside 0 .. 2 are ignored.
void LinearSystem3SetRow(LinearSystem3& s, SInt32 row, float a, float b, float c);
void LinearSystem3CopyRow(LinearSystem3& s, SInt32 row, const float* values);
void LinearSystem3SetRightSide(LinearSystem3& s, float a, float b, float c);
// Cramer's rule; false (out untouched) when the determinant is exactly 0.
bool LinearSystem3Solve(const LinearSystem3& s, Vector3& out);

// Root finding by bisection after widening the interval until it brackets
// a sign change. Subclasses supply the function and set the fields.
class BisectionMethod {
public:
    virtual ~BisectionMethod() = default;
    virtual float ComputeValue(float x);

    float FindRoot(bool& failed);

    float low = 0;
    float high = 0;
    float tolerance = 0;
    SInt32 iterationLimit = 0;
};

ZKT_END_NAMESPACE
